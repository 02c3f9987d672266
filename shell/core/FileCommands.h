// The main window's commands that move whole files between the disk and the
// workspace tree: Open (the open dialog's file-type row is the kind), Save
// and Save As, insert packed or as stored, extract as stored or unpacked,
// the files-order lists (".def", ".glu", ".upg", with "NotFound.txt"), the
// fonts list, the segment and section imports, new directory and delete.
//
// Headless: dialogs and messages go through the Prompter, and what the
// commands need of the window (editor windows, the unsaved flag, the status
// bar, the caption, the command states) through a FileCommandHost. The
// commands are the one owner of the opened image and its font table; the
// program-wide CurrentFirmware and FontTable only point at them, and are
// cleared when the commands free them (at the next open, in CloseImage and
// when they are destroyed).
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "firmware/fonts/MHWFont.h"
#include "firmware/image/TFirmware.h"
#include "firmware/tree/TreeModel.h"
#include "shell/core/CommandRules.h"
#include "shell/core/Configuration.h"
#include "shell/core/TreeEdits.h"

namespace vespera::shell {

// The window's check items the commands read.
struct FileOptions {
  bool lowercaseFiles = false;     // Cambiaraminusculascuandoseimportanarchivos1
  bool compressFromList = false;   // Comprimirinsertandoarchivosdesdedefoglu1
  bool deleteOldData = true;       // Puliscisporciziadurantesalvataggio1
  bool useExternalFonts = false;   // Usararchivosexternos1
  bool widthTableFirst = false;    // abladelongitudesalprincipio1
  int compilerKind = kInternalCompiler;
};

// What became of the edits the editor windows hold, asked about before a
// save (SettleEditorEdits).
struct SettledEdits {
  bool settled = true;  // each stored, or left out of the save: the save goes on
  // Else, when Yes left an edit unstored: the caption of its window and why
  // ("" where the window told it in a box of its own). Both empty after a
  // Cancel, which the user chose and needs no word.
  std::string unstoredIn;
  std::string why;
};

class FileCommandHost : public InsertHost {
 public:
  virtual FileOptions Options() const = 0;
  virtual bool IsModified() const = 0;
  // Status panel 1: the progress of long work ("" clears it).
  virtual void SetProgressText(const std::string& text) = 0;
  // The window caption and the application title.
  virtual void SetCaption(const std::string& caption) = 0;
  // Asks every editor window to close, one after the other; the first that
  // stays open (Cancel to its question, or Yes that left its edit unstored)
  // ends it with no later window asked, and is not settled (named with why,
  // as SettleEditorEdits names it): its edits are kept.
  virtual SettledEdits CloseAllEditors() = 0;
  // True when an editor window edits `node` or a node below it.
  virtual bool NodeInUse(const TTreeNode* node) const = 0;
  // Before a save: every editor window that holds an edit not yet stored
  // asks "Save changes?" as it does when it closes (Yes stores the edit, No
  // leaves it out of the save and in the window); not settled when one was
  // answered Cancel or its edit could not be stored, and nothing is saved.
  virtual SettledEdits SettleEditorEdits() { return {}; }
  virtual void ApplyChanges(const CommandChanges& changes) = 0;
  // Command states and status text for the selected node.
  virtual void UpdateActions() = 0;
  // A loaded image wants its fonts from the external files: the window
  // checks that option (and keeps the font editor disabled).
  virtual void ForceExternalFonts() {}
  // The caption of the Insert menu (the title of the folder dialog of the
  // segment and section imports).
  virtual std::string InsertMenuCaption() const { return {}; }
};

// Where editors' edits were not settled (SettledEdits): when Yes left an
// edit unstored, a box with `messageId` ("Nothing was saved", "opened", ..:
// "%1" the window's caption) and the window's reason on a line of its own.
// After a Cancel nothing is said. False when not settled.
bool TellUnsettled(const SettledEdits& edits, int messageId);

// Command states after an open: `loaded` true gives those of a loaded image
// of `kind`, false those of an open that failed.
CommandChanges OpenCommandChanges(bool loaded, int kind, bool hasFonts, bool isPatch, int compilerKind);

// The files-order list of the image under `root` (CR LF lines): a
// "SECTION name" line per module, a "FILE    name ~image\module\file" line
// per file.
std::string FileOrderText(const TTreeNode* root);

// Files counted for the progress of an extraction: from `node` on through
// its following siblings, descending into every directory with children.
int CountFilesForProgress(const TTreeNode* node, int start);

class FileCommands {
 public:
  FileCommands(TTreeModel& tree, FileCommandHost& host, TConfiguration& config);
  ~FileCommands();
  FileCommands(const FileCommands&) = delete;
  FileCommands& operator=(const FileCommands&) = delete;

  TFirmware* Firmware() const { return firmware_.get(); }
  // Frees the image and its font table; the tree stays as it is.
  void CloseImage();
  // Takes `image` as the open image in place of the one it had (an image
  // made without loading, as the window tests build theirs).
  TFirmware& AdoptImage(std::unique_ptr<TFirmware> image);
  // The full path the image was opened from or last saved to.
  const std::string& ImagePath() const { return imagePath_; }

  // File › Open: closes the editors, asks about unsaved changes, asks for
  // the file and its kind, then OpenFile. False when nothing was opened.
  bool Open();
  // Closes the editors (false, nothing changed, when one stays open), then
  // opens `path` as `kind` (1..47) into the emptied tree; true when it loaded.
  bool OpenFile(const std::string& path, int kind);
  // Save (false) to the image's own path, Save As (true) to a chosen one;
  // the editors' edits not yet stored are settled first (SettleEditorEdits):
  // an edit that could not be stored stops the save with a box naming its
  // window and why, saying that nothing was saved.
  bool SaveFirmware(bool askName);
  bool SaveAs();

  void Insert(bool pack);
  void Extract(bool unpack);
  // Writes the files-order list of the tree to `path`; false when it could not.
  bool ExportFileOrder(const std::string& path);
  void ExportFileOrderCommand();
  void ImportFileOrder();
  // Imports the list at `path` (update mode for ".upg").
  void ImportFileOrderFrom(const std::string& path);
  void ExportFontsList();
  void ImportFontsList();
  void ImportSegment();
  void ImportSection();
  // Adds every file of `folder` under `node` / every subfolder of `folder`
  // as a directory of `section`.
  void InsertSection(TTreeNode* node, const std::string& folder);
  void InsertSegment(TTreeNode* section, const std::string& folder);
  void NewDirectoryCommand();
  void DeleteSelected();

 private:
  TTreeNode* Selected() const { return tree_.Selected; }
  TTreeNode* Root() const { return tree_.GetFirstNode(); }
  void DeleteTree();
  void ShowProgress(int messageId, int percent);

  TTreeModel& tree_;
  FileCommandHost& host_;
  TConfiguration& config_;
  std::unique_ptr<TFirmware> firmware_;
  std::unique_ptr<TMHWFont> fonts_;
  std::string imagePath_;
};

}  // namespace vespera::shell
