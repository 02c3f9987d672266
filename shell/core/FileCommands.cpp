/*
 * Carries out the file commands of the shell on the loaded firmware image and its tree: open,
 * save, insert, extract, the files-order list, the font list, folder imports, new directory and
 * delete. FileCommands owns the TFirmware and the font table and publishes them through the
 * program-wide CurrentFirmware and FontTable, which CloseImage clears only while they point at its
 * own objects. Every command reaches the window through FileCommandHost (progress text, caption,
 * modified flag, editors, command enabling through CommandChanges) and keeps its chosen folders in
 * TConfiguration. Commands that replace or save the tree first settle or close the open editors
 * through TellUnsettled, and stop when one refuses.
 */
#include "shell/core/FileCommands.h"
#include "base/messages/MessageIds.h"

#include <algorithm>
#include <cctype>
#include <cmath>
#include <filesystem>
#include <fstream>
#include <optional>
#include <system_error>

#include "base/files/IniFile.h"
#include "base/files/SafeFile.h"
#include "base/messages/LangMessages.h"
#include "base/messages/Prompter.h"
#include "base/text/AsciiCase.h"
#include "base/text/HexText.h"
#include "base/text/TextLines.h"
#include "base/text/PlainName.h"
#include "firmware/fonts/FirmwareFonts.h"
#include "firmware/fonts/MHWFont.h"
#include "firmware/pack/Pack.h"
#include "firmware/tree/TreeHelpers.h"
#include "shell/core/AppFolders.h"
#include "shell/core/SessionFolder.h"

namespace vespera::shell {

namespace fs = std::filesystem;

namespace {
// The last argument PackBytes gets for every file packed while a files-order list is imported.
constexpr int kPackDefault = 7;

// Ends the lines of the order list and of NotFound.txt, and separates a message from its error
// detail.
const char* const kCrLf = "\r\n";

bool StartsWith(const std::string& s, std::string_view head) { return s.compare(0, head.size(), head) == 0; }

// The size test comes first so that s.size() - tail.size() cannot wrap below zero.
bool EndsWith(const std::string& s, std::string_view tail) {
  return s.size() >= tail.size() && s.compare(s.size() - tail.size(), tail.size(), tail) == 0;
}

// Every byte up to and including the space, control characters too, is cut from both ends; bytes
// are read as unsigned so those above 127 stay, and an all-blank text gives "".
std::string Trim(std::string_view s) {
  std::size_t b = 0, e = s.size();
  while (b < e && static_cast<unsigned char>(s[b]) <= ' ') ++b;
  while (e > b && static_cast<unsigned char>(s[e - 1]) <= ' ') --e;
  return std::string(s.substr(b, e - b));
}

// The folder of a chosen file, with its trailing separator (the form the
// settings that remember a folder keep).
std::string FolderOf(const std::string& path) {
  // A bare file name has no parent and gives "" with nothing appended; "/data/fw.bin" gives
  // "/data/".
  std::string folder = fs::path(path).parent_path().string();
  if (!folder.empty() && folder.back() != '/') folder += '/';
  return folder;
}

// A path of a files-order list relative to the list's folder: every
// component one plain name ("\" or "/" between them); nullopt otherwise.
std::optional<fs::path> RelativeListPath(const std::string& text) {
  if (text.empty()) return std::nullopt;
  fs::path out;
  std::size_t start = 0;
  while (true) {
    // Both separators are taken, so "Mod\a.bin" and "Mod/a.bin" give the same relative path.
    const std::size_t sep = text.find_first_of("\\/", start);
    const std::string part = text.substr(start, sep == std::string::npos ? std::string::npos : sep - start);
    // One part that is not a plain name rejects the whole path.
    if (!IsPlainFileName(part)) return std::nullopt;
    out /= part;
    if (sep == std::string::npos) return out;
    start = sep + 1;
  }
}

// A "FILE" line of a files-order list: the node's name (shortened to what a
// node may hold) and the file's path as listed, with its safe relative form.
struct ListedFile {
  std::string nodeName;
  std::string listed;
  std::optional<fs::path> relative;
};

ListedFile ParseFileLine(const std::string& line) {
  // Callers pass only lines starting with "FILE"; the four letters are skipped and the rest
  // trimmed.
  const std::string rest = Trim(std::string_view(line).substr(4));
  const std::size_t blank = rest.find(' ');
  ListedFile f;
  f.nodeName = RecortaNombre(rest.substr(0, blank));
  // Without a blank after the name, listed stays "" and relative becomes nullopt, so the line
  // counts as unreadable.
  f.listed = blank == std::string::npos ? std::string() : Trim(rest.substr(blank + 1));
  f.relative = RelativeListPath(f.listed);
  return f;
}

bool IsReadableFile(const fs::path& path) {
  std::error_code ec;
  // The error_code form keeps a missing or inaccessible path from throwing; it just gives false.
  return fs::is_regular_file(path, ec) && std::ifstream(path, std::ios::binary).is_open();
}

// True when the list names files and none of them can be read from `folder`
// (a list taken away from the files it names).
bool NoListedFileReadable(const std::vector<std::string>& lines, const fs::path& folder) {
  bool anyFile = false;
  for (const std::string& line : lines) {
    if (!StartsWith(line, "FILE")) continue;
    anyFile = true;
    const ListedFile f = ParseFileLine(line);
    // One readable listed file is enough to accept the list; a list with no FILE line at all
    // returns false through anyFile.
    if (IsPlainFileName(NodeTextOf(f.nodeName)) && f.relative && IsReadableFile(folder / *f.relative)) return false;
  }
  return anyFile;
}

int RoundedPercent(std::int64_t done, std::int64_t total) {
  // A total of zero or less gives 0 instead of dividing by zero; otherwise 1 of 3 gives 33 and 2
  // of 3 gives 67.
  if (total <= 0) return 0;
  return static_cast<int>(std::llround(static_cast<double>(done) * 100.0 / static_cast<double>(total)));
}

std::vector<std::uint8_t> StoredBytes(const std::string& bytes, bool pack) {
  const auto* p = reinterpret_cast<const std::uint8_t*>(bytes.data());
  // An empty file is never packed: it is stored as an empty byte vector.
  if (pack && !bytes.empty()) return PackBytes(p, bytes.size(), kPackDefault);
  return std::vector<std::uint8_t>(p, p + bytes.size());
}

// Entries of a folder (plain files or folders), not those whose name
// begins with ".", in name order.
std::vector<fs::directory_entry> FolderEntries(const std::string& folder, bool folders) {
  std::vector<fs::directory_entry> out;
  std::error_code ec;
  // With the error_code form a missing or unreadable folder yields no entries instead of throwing.
  for (fs::directory_iterator it(folder, ec), end; !ec && it != end; it.increment(ec)) {
    const std::string name = it->path().filename().string();
    if (name.empty() || name[0] == '.') continue;
    std::error_code typeError;
    // An entry whose type cannot be read counts as neither file nor folder.
    if (folders ? it->is_directory(typeError) : it->is_regular_file(typeError)) out.push_back(*it);
  }
  // The directory iterator gives no fixed order, so the entries are sorted by path, which within
  // one folder is name order.
  std::sort(out.begin(), out.end(),
            [](const fs::directory_entry& a, const fs::directory_entry& b) { return a.path() < b.path(); });
  return out;
}

// A font that shares the low glyphs lists codes 32..255 (224 glyphs), any other font 0..255 (256).
int FirstListedChar(const TFuente& font) { return font.SharesLowGlyphs() ? 32 : 0; }

// Glyph code in upper-case hex, used both in the bitmap file name and in its "Char-" key.
std::string TwoHex(int code) { return UpperHexText(static_cast<std::uint32_t>(code), 2); }

// Every dialog opened here starts on the first filter.
FileChoice AskFile(FileRequest::Mode mode, const std::string& title, const std::string& filter,
                   const std::string& initialDir, const std::string& defaultExt = {}) {
  FileRequest request;
  request.mode = mode;
  request.title = title;
  request.filter = filter;
  request.filterIndex = 1;
  request.initialDir = initialDir;
  request.defaultExt = defaultExt;
  return CurrentPrompter().ChooseFile(request);
}

// The Zetra job commands lose their listings when the export folder goes.
constexpr const char* kZetraJobCommands[] = {
    "ToolButton41", "AggiornatuttigliscriptallenuoveclassiconZetra1", "ToolButton42",
    "DecompilatuttigliscripteclassiconZetra1", "ToolButton44", "CercaSostituiscinelfirmwarecompletoconZetra1",
    "ToolButton45", "Compilatuttoilfirmwaremodificato1"};

}  // namespace

// Builds only Enabled changes, in the order the host applies them.
CommandChanges OpenCommandChanges(bool loaded, int kind, bool hasFonts, bool isPatch, int compilerKind) {
  CommandChanges out;
  auto set = [&out](std::initializer_list<const char*> names, bool value) {
    for (const char* n : names) out.push_back({n, CommandChange::Property::Enabled, value});
  };
  const std::initializer_list<const char*> fontCommands = {
      "ToolButton10", "Editordetiposdeletra1", "ToolButton29", "Inseriscilistadeifont1", "ToolButton30",
      "Estrailistadeifont1"};
  const std::initializer_list<const char*> orderCommands = {"ToolButton19", "Importarordendearchivos1",
                                                            "ToolButton20", "Exportarordendearchivos1"};
  const std::initializer_list<const char*> nodeCommands = {
      "ToolButton4", "Insertarsincompresin1", "ToolButton5", "Extraersindescompresion1",
      "ToolButton7", "Nuevodirectorio1", "ToolButton8", "Borrarnodo1",
      "ToolButton11", "Insertarconcompresin1", "ToolButton12", "Extraercondescompresion1"};
  const std::initializer_list<const char*> imageCommands = {
      "Espandituttiimoduli1", "Compattatuttiimoduli1", "Ordinaifilepernome1", "Ordinaimodulipernome1",
      "OrdinaifileperTipo1", "ModificaFATaddresses1", "Ordinalevariabilipernome1", "FileSaveAsItem",
      "ToolButton22", "Informacin1", "ToolButton24", "Buscar1", "ToolButton26", "Extraertodoelcdigo1"};
  const std::initializer_list<const char*> hdlCommands = {"ToolButton31", "NuovaprocHDL1", "OrdinaprocHDLpernome1",
                                                          "OrdinaprocHDLperIndirizzo1"};
  const std::initializer_list<const char*> recompile = {"ToolButton47", "ToolButton48", "ToolButton49",
                                                        "Ricompilatutto1", "Ricompilaedeliminacommenti1",
                                                        "RicompilaedeliminaWriteTraces1"};
  // With an image the recompile, ToolButton1 and image commands go on, the HDL ones only for kind
  // 5, the font ones only with fonts and the order ones only for a non-patch image; the node
  // commands go off in both branches. Of the job commands only the ToolButton42 pair is touched,
  // enabled for the internal or Zetra compiler.
  if (loaded) {
    set(recompile, true);
    set({"ToolButton1"}, true);
    set(imageCommands, true);
    set(hdlCommands, kind == 5);
    set(nodeCommands, false);
    set(fontCommands, hasFonts);
    set(orderCommands, !isPatch);
    if (compilerKind == kInternalCompiler || compilerKind == kZetraCompiler)
      set({"ToolButton42", "DecompilatuttigliscripteclassiconZetra1"}, true);
  } else {
    set(recompile, false);
    set({"ToolButton41", "ToolButton42", "ToolButton44", "ToolButton45",
         "AggiornatuttigliscriptallenuoveclassiconZetra1", "DecompilatuttigliscripteclassiconZetra1",
         "CercaSostituiscinelfirmwarecompletoconZetra1", "Compilatuttoilfirmwaremodificato1"},
        false);
    set(imageCommands, false);
    set(hdlCommands, false);
    set(nodeCommands, false);
    set(fontCommands, false);
    set(orderCommands, false);
  }
  return out;
}

std::string FileOrderText(const TTreeNode* root) {
  std::string text;
  if (!root) return text;
  // The paths are those the extraction writes (ChildDiskNames: names that
  // would meet on disk are written under others).
  const std::vector<std::string> modules = ChildDiskNames(root);
  // ChildDiskNames is indexed in sibling order, one name per child, so mi and fi advance with the
  // walk.
  std::size_t mi = 0;
  for (const TTreeNode* m = root->GetFirstChild(); m; m = m->GetNextSibling(), ++mi) {
    text += "SECTION " + m->Text() + kCrLf;
    const std::vector<std::string> files = ChildDiskNames(m);
    std::size_t fi = 0;
    for (const TTreeNode* f = m->GetFirstChild(); f; f = f->GetNextSibling(), ++fi) {
      std::string name = f->Text();
      // Names shorter than 13 are padded with blanks so the "~" column lines up; longer names are
      // kept whole.
      if (name.size() < 13) name.append(13 - name.size(), ' ');
      text += "FILE    " + name + "~" + root->Text() + "\\" + modules[mi] + "\\" + files[fi] + kCrLf;
    }
  }
  return text;
}

// Counts the non-directory nodes of node, of the siblings after it and of everything below any of
// them, added to start; an empty directory adds nothing. A directory with two files followed by
// one file sibling gives start + 3.
int CountFilesForProgress(const TTreeNode* node, int start) {
  for (const TTreeNode* n = node; n; n = n->GetNextSibling()) {
    if (n->IsDirectory()) {
      if (n->HasChildren()) start = CountFilesForProgress(n->GetFirstChild(), start);
    } else {
      ++start;
    }
  }
  return start;
}

// Keeps references only: the tree, the host and the settings must outlive this object.
FileCommands::FileCommands(TTreeModel& tree, FileCommandHost& host, TConfiguration& config)
    : tree_(tree), host_(host), config_(config) {}

// Clears the program-wide pointers so they never point at the freed image or fonts.
FileCommands::~FileCommands() { CloseImage(); }

void FileCommands::CloseImage() {
  // The program-wide pointers are cleared only where they show ours.
  if (FontTable == fonts_.get()) FontTable = nullptr;
  if (CurrentFirmware == firmware_.get()) CurrentFirmware = nullptr;
  // The pointers are cleared before the objects go, so they never hold a freed address.
  fonts_.reset();
  firmware_.reset();
  imagePath_.clear();
}

// Leaves no font table and no image path, since CloseImage cleared both; the caller fills them if
// needed.
TFirmware& FileCommands::AdoptImage(std::unique_ptr<TFirmware> image) {
  CloseImage();
  firmware_ = std::move(image);
  CurrentFirmware = firmware_.get();
  return *firmware_;
}

void FileCommands::DeleteTree() {
  while (tree_.RootCount() > 0) DeleteSubtree(tree_.Root(tree_.RootCount() - 1));
  // Selected pointed into the deleted nodes, so it is cleared after them.
  tree_.Selected = nullptr;
}

void FileCommands::ShowProgress(int messageId, int percent) {
  // Percent 42 shows the message text followed by " 42%".
  host_.SetProgressText(Msg(messageId) + " " + std::to_string(percent) + "%");
}

// True when the editors are settled; otherwise false, with an error shown only when unstoredIn
// names where the edits are, and the reason added on a new line when there is one.
bool TellUnsettled(const SettledEdits& edits, int messageId) {
  if (edits.settled) return true;
  if (!edits.unstoredIn.empty())
    ShowError(messageId, FormatMsg(messageId, {edits.unstoredIn}) + (edits.why.empty() ? "" : kCrLf + edits.why));
  return false;
}

bool FileCommands::Open() {
  // An editor that refuses to close keeps its edits: the open stops here.
  if (!TellUnsettled(host_.CloseAllEditors(), kMsgNothingOpenedUnstoredEdit)) return false;
  // Yes saves under a name asked for, and the open goes on only if the save cleared the modified
  // flag; No drops the changes; any other answer stops.
  if (host_.IsModified()) {
    const Answer answer = Confirm(kMsgSaveChanges, Buttons::YesNoCancel);
    if (answer == Answer::Yes) {
      SaveFirmware(true);
      if (host_.IsModified()) return false;
    } else if (answer != Answer::No) {
      return false;
    }
  }
  FileRequest request;
  request.mode = FileRequest::Mode::Open;
  request.filter = Msg(kMsgFirmwareFilter);
  // The kind chosen last time is offered again, and the filter index the user picks becomes the
  // kind given to OpenFile.
  request.filterIndex = config_.LastFirmwareTypeOpened;
  // A set default folder wins over the folder of the last opened file.
  request.initialDir = config_.IsDefaultDir ? config_.DefaultDir : config_.LastOpenedDirectory;
  const FileChoice choice = CurrentPrompter().ChooseFile(request);
  if (!choice.accepted || choice.path().empty()) return false;
  return OpenFile(choice.path(), choice.filterIndex);
}

bool FileCommands::OpenFile(const std::string& path, int kind) {
  // The editor windows point into the tree that goes: each closes first,
  // asking about its changes; one kept open keeps the tree and the image.
  if (!TellUnsettled(host_.CloseAllEditors(), kMsgNothingOpenedUnstoredEdit)) return false;
  // The old tree goes before the new TFirmware fills tree_ with the nodes of the new image.
  DeleteTree();
  host_.SetModified(false);
  // Only a kind within 1..47 is remembered; any other leaves the previous value.
  if (kind >= 1 && kind <= 47) config_.LastFirmwareTypeOpened = static_cast<std::uint8_t>(kind);
  config_.LastOpenedDirectory = FolderOf(path);
  StillFileList.clear();
  CloseImage();

  FileOptions options = host_.Options();
  firmware_ = std::make_unique<TFirmware>(path, kind, tree_, kind == 5, options.deleteOldData);
  CurrentFirmware = firmware_.get();
  TFirmware& fw = *firmware_;
  // An export folder left by an earlier session is removed with its files, and the job commands
  // that used it go off.
  if (!SessionExportDir().empty()) {
    RemoveFolderTree(SessionExportDir(), SessionFolderPath());
    SessionExportDir().clear();
    CommandChanges jobs;
    for (const char* name : kZetraJobCommands) jobs.push_back({name, CommandChange::Property::Enabled, false});
    host_.ApplyChanges(jobs);
  }
  // On a failed load the caption is reset, any nodes the loader added are deleted and the image
  // commands go off; the unloaded image stays owned and published, and SaveFirmware refuses it
  // through its Loaded check.
  if (!fw.Loaded) {
    host_.SetCaption("Vespera");
    DeleteTree();
    host_.ApplyChanges(OpenCommandChanges(false, kind, false, false, options.compilerKind));
    return false;
  }
  imagePath_ = path;
  fw.SavePath = path;
  host_.SetCaption("Vespera - " + fw.FileName);
  // A forced external font use is passed to the host and to the local options copy, so the font
  // commands stay off and LoadFontTable reads the external fonts.
  if (fw.ForceExternalFonts) {
    host_.ForceExternalFonts();
    options.useExternalFonts = true;
  }
  host_.ApplyChanges(
      OpenCommandChanges(true, kind, fw.HasFonts && !fw.ForceExternalFonts, fw.IsPatch, options.compilerKind));
  // The font table is made only for a loaded image and published as FontTable before it is filled.
  fonts_ = std::make_unique<TMHWFont>();
  FontTable = fonts_.get();
  LoadFontTable(*fonts_, fw, options.useExternalFonts, Folders().ExeDirText(), options.widthTableFirst);
  return true;
}

bool FileCommands::SaveFirmware(bool askName) {
  // Works on the published image, which outside AdoptImage and OpenFile is firmware_.
  TFirmware* fw = CurrentFirmware;
  if (!fw || !fw->Loaded) return false;
  // What an open editor shows and has not stored is asked about first, as
  // an open asks before the editors close.
  if (!TellUnsettled(host_.SettleEditorEdits(), kMsgNothingSavedUnstoredEdit)) return false;
  if (askName) {
    // The dialog starts beside the image, where a copy of it most likely goes.
    const std::string folder = imagePath_.empty() ? config_.LastSavedDirectory : FolderOf(imagePath_);
    const FileChoice choice = AskFile(FileRequest::Mode::Save, "", fw->SaveFilter, folder, fw->SaveExtension());
    if (!choice.accepted || choice.path().empty()) return false;
    fw->SavePath = choice.path();
  } else {
    // The image's own file, whatever other dialogs did to the folders.
    fw->SavePath = imagePath_;
  }
  // The options as they stand now decide: the fonts go back into the image
  // only while the image's own fonts are in use, and "Delete old data when
  // saving" clears the old data of this save.
  const FileOptions options = host_.Options();
  fw->UseExternalFonts = options.useExternalFonts;
  fw->DeleteOldData = options.deleteOldData;
  // An empty save path or a failed Save returns false with the modified flag kept, which is what
  // stops Open after a Yes.
  if (fw->SavePath.empty() || !fw->Save(false, fonts_.get())) return false;
  host_.SetModified(false);
  // After a save both remembered folders move to the saved file's folder, and the image path
  // becomes the new file so later plain saves go there.
  config_.LastSavedDirectory = FolderOf(fw->SavePath);
  config_.LastOpenedDirectory = config_.LastSavedDirectory;
  imagePath_ = fw->SavePath;
  fw->FilePath = fw->SavePath;
  fw->FileName = fs::path(fw->SavePath).filename().string();
  // The root node shows the file name, so it is renamed along with the caption.
  if (TTreeNode* root = Root()) {
    root->SetText(fw->FileName);
    tree_.NotifyChanged(root);
  }
  host_.SetCaption("Vespera - " + fw->FileName);
  return true;
}

bool FileCommands::SaveAs() { return SaveFirmware(true); }

void FileCommands::Insert(bool pack) {
  TFirmware* fw = CurrentFirmware;
  if (!fw || !Selected()) return;
  const FileChoice choice = AskFile(FileRequest::Mode::OpenMany, Msg(kMsgFilesSelection), Msg(kMsgInsertFilter),
                                    config_.LastInsertDirectory);
  if (!choice.accepted || choice.paths.empty()) return;
  InsertRequest request;
  request.tree = &tree_;
  request.selected = Selected();
  request.paths = choice.paths;
  request.pack = pack;
  request.lowercase = host_.Options().lowercaseFiles;
  request.sectionWord = Msg(kMsgSection);
  // A patch image takes the sectioned insert, any other the plain one.
  if (fw->IsPatch)
    InsertFilesSectioned(request, host_);
  else
    InsertFiles(request, host_);
  // The folder of the first chosen file is remembered for the next insert.
  config_.LastInsertDirectory = FolderOf(choice.paths.front());
}

void FileCommands::Extract(bool unpack) {
  TFirmware* fw = CurrentFirmware;
  TTreeNode* node = Selected();
  if (!fw || !node) return;
  const FileChoice choice =
      AskFile(FileRequest::Mode::Folder, Msg(kMsgDirectorySelection), "", config_.LastExportDirectory);
  if (!choice.accepted || choice.path().empty()) return;
  config_.LastExportDirectory = choice.path();
  // The total is counted before the extraction so each callback can turn the files written into a
  // percent.
  ProgressTotal = CountFilesForProgress(node, 0);
  ProgressCount = 0;
  ShowProgress(kMsgSavingFiles, 0);
  ExtractNodeToDir(node, choice.path(), unpack, fw->FileName,
                   [this](int percent) { ShowProgress(kMsgSavingFiles, percent); });
  // Only extracting the root writes the order list, beside the files as "<FileName>.def"
  // ("/out/fw.bin.def" for "fw.bin" into "/out"), and never for a patch image.
  if (node == Root()) {
    host_.SetProgressText(Msg(kMsgExportingOrder));
    if (!fw->IsPatch) ExportFileOrder((fs::path(choice.path()) / (fw->FileName + ".def")).string());
  }
  host_.SetProgressText("");
}

bool FileCommands::ExportFileOrder(const std::string& path) {
  std::string error;
  // With no root the list is written empty.
  if (WriteFileReplacing(path, FileOrderText(Root()), &error, Durability::NoSync)) return true;
  ShowError(kMsgCannotWriteFile,
            FormatMsg(kMsgCannotWriteFile, {path}) + (error.empty() ? "" : kCrLf + error));
  return false;
}

void FileCommands::ExportFileOrderCommand() {
  if (!CurrentFirmware) return;
  // Starts in the last save folder and does not change it.
  const FileChoice choice =
      AskFile(FileRequest::Mode::Save, "", Msg(kMsgOrderFilter), config_.LastSavedDirectory, "def");
  if (!choice.accepted || choice.path().empty()) return;
  host_.SetProgressText(Msg(kMsgExportingOrder));
  ExportFileOrder(choice.path());
  host_.SetProgressText("");
}

void FileCommands::ImportFileOrder() {
  if (!CurrentFirmware) return;
  const FileChoice choice =
      AskFile(FileRequest::Mode::Open, "", Msg(kMsgOrderFilter), config_.LastOpenedDirectory);
  if (!choice.accepted || choice.path().empty()) return;
  ImportFileOrderFrom(choice.path());
}

void FileCommands::ImportFileOrderFrom(const std::string& path) {
  TFirmware* fw = CurrentFirmware;
  TTreeNode* root = Root();
  if (!fw || !root) return;
  std::string text, error;
  // A list that cannot be read shows the error and leaves the tree as it was.
  if (!ReadWholeFile(path, text, &error)) {
    ShowFileError(kMsgCannotOpenFile, path, error);
    return;
  }
  const std::vector<std::string> lines = SplitLines(text);
  // A list ending in ".upg" updates the modules in place; any other list deletes every module
  // first and rebuilds them.
  const bool update = EndsWith(path, ".upg");
  // Listed paths are resolved against the list's own folder, not the current directory.
  const fs::path listFolder = fs::path(path).parent_path();
  std::vector<std::string> missing;
  // A list whose files are all out of reach would only empty the modules: refused, nothing changes.
  if (NoListedFileReadable(lines, listFolder)) {
    ShowError(kMsgNoListedFileReadable, FormatMsg(kMsgNoListedFileReadable, {listFolder.string()}));
    return;
  }
  // More SECTION lines than the image has directory entries are refused unless FwType is 5.
  const auto sections = std::count_if(lines.begin(), lines.end(),
                                      [](const std::string& l) { return StartsWith(l, "SECTION"); });
  if (sections > static_cast<std::int64_t>(fw->DirEntryCount) && fw->FwType != 5) {
    ShowError(kMsgTooManyDirectories);
  } else {
    bool go = true;
    if (!update) {
      // Every module goes: the editors of their nodes close first.
      for (TTreeNode* n = root->GetFirstChild(); n && go; n = n->GetNext()) {
        if (n->Parent() == nullptr) break;  // past the image root (the "HDL" branch)
        go = CloseEditorsOf(host_, n);
      }
      if (go)
        while (TTreeNode* child = root->GetFirstChild()) DeleteNode(child);
    }
    TTreeNode* current = root;
    // Until the first SECTION line, FILE lines go straight under the root.
    bool currentUsable = go;
    const std::int64_t total = static_cast<std::int64_t>(lines.size());
    // A refused editor leaves go false, so no line is read and nothing is added.
    for (std::int64_t i = 0; go && i < total; ++i) {
      const std::string& line = lines[static_cast<std::size_t>(i)];
      if (StartsWith(line, "SECTION")) {
        const std::string name = Trim(std::string_view(line).substr(7));
        // The name is checked as the tree will hold it: "~." would be ".".
        currentUsable = IsPlainFileName(NodeTextOf(name));
        // After a bad section name every FILE line up to the next usable SECTION goes into
        // missing.
        if (!currentUsable) continue;
        // In update mode a directory of the same name is reused; otherwise, or when the clash is a
        // file, a new module node is added under the root.
        TTreeNode* found =
            update && root->HasChildren() ? FindClash(root->GetFirstChild(), NodeTextOf(name)) : nullptr;
        current = found && found->IsDirectory() ? found : AddFileNode(nullptr, 0, name, root, tree_);
        ShowProgress(kMsgInsertingFiles, RoundedPercent(i + 1, total));
      } else if (StartsWith(line, "FILE")) {
        const auto [nodeName, listed, relative] = ParseFileLine(line);
        std::string bytes;
        if (!currentUsable || !IsPlainFileName(NodeTextOf(nodeName)) || !relative ||
            !ReadWholeFile(listFolder / *relative, bytes)) {
          // In update mode the node of a file that cannot be read stays.
          missing.push_back(listed);
          continue;
        }
        TTreeNode* found =
            update && current->HasChildren() ? FindClash(current->GetFirstChild(), NodeTextOf(nodeName)) : nullptr;
        // In update mode a clashing directory, or a file whose editor stays open, keeps its old
        // node, and the listed file is skipped without going into missing.
        if (found && (found->IsDirectory() || !CloseEditorsOf(host_, found))) continue;
        // Names ending in ".fnu" are always stored unpacked, whatever the option says.
        const bool pack = host_.Options().compressFromList && !EndsWith(nodeName, ".fnu");
        const std::vector<std::uint8_t> stored = StoredBytes(bytes, pack);
        AddFileNodeOfFile(stored.data(), static_cast<std::int32_t>(stored.size()), nodeName, current, tree_);
        // The new node is added before the old one is deleted, so the replacement stays under the
        // same parent.
        if (found) DeleteNode(found);
      }
    }
  }
  // Whichever branch ran, progress is cleared and the image marked modified.
  host_.SetProgressText("");
  host_.SetModified(true);
  if (!missing.empty()) {
    const fs::path notFound = listFolder / "NotFound.txt";
    std::string list;
    for (const std::string& m : missing) list += m + kCrLf;
    // Unread files are listed one per line in NotFound.txt beside the list, with no error detail
    // asked for, and the message names that file.
    WriteFileReplacing(notFound, list, nullptr, Durability::NoSync);
    ShowError(kMsgFilesNotFound, Msg(kMsgFilesNotFound) + kCrLf + kCrLf + Msg(kMsgLostFilesHere) + kCrLf +
                                     notFound.string());
  }
}

void FileCommands::ExportFontsList() {
  if (!CurrentFirmware || !FontTable) return;
  const FileChoice choice =
      AskFile(FileRequest::Mode::Save, "", Msg(kMsgFontsFilter), config_.LastSavedDirectory, "ini");
  if (!choice.accepted || choice.path().empty()) return;
  host_.SetProgressText(Msg(kMsgSavingFiles));
  const fs::path iniPath = choice.path();
  // The ini is built in memory from empty text and written once, by UpdateFile at the end.
  TIniFile ini = TIniFile::FromText("");
  ini.SetFileName(iniPath);
  const int fonts = FontTable->LoadedFonts();
  ini.WriteInteger("General", "FontsNumber", fonts);
  std::int64_t total = 0, done = 0;
  // The total is the glyph count of every font: two fonts, one sharing the low glyphs, give 224 +
  // 256 = 480.
  for (int i = 0; i < fonts; ++i) total += 256 - FirstListedChar(FontTable->Fonts[static_cast<std::size_t>(i)]);
  for (int i = 0; i < fonts; ++i) {
    const TFuente& font = FontTable->Fonts[static_cast<std::size_t>(i)];
    const int first = FirstListedChar(font);
    // Each font's bitmaps go in a folder named "<Name>-<Size>", such as "Sans-12", beside the ini.
    const std::string folderName = font.Name + "-" + std::to_string(font.Size);
    if (!IsPlainFileName(folderName)) {  // a font name from the image that is no plain folder name
      // A skipped font still counts its glyphs so the percent reaches its end.
      done += 256 - first;
      continue;
    }
    const fs::path folder = iniPath.parent_path() / folderName;
    std::error_code ec;
    fs::create_directories(folder, ec);
    // The key holds the slot index in hex: slot 10 gives "Dir-A".
    ini.WriteString("General", "Dir-" + UpperHexText(static_cast<std::uint32_t>(i), 1), folderName);
    for (int code = first; code <= 255; ++code) {
      const fs::path file = folder / (TwoHex(code) + ".bmp");
      // Each "Char-" key holds the full bitmap path, which the import reads back as it stands.
      ini.WriteString(folderName, "Char-" + TwoHex(code), file.string());
      FontTable->ExportGlyphBitmap(file.string(), i, code);
      // The progress text changes only every 20 glyphs.
      if (++done % 20 == 0) ShowProgress(kMsgSavingFiles, RoundedPercent(done, total));
    }
  }
  std::string error;
  if (!ini.UpdateFile(&error))
    ShowError(kMsgCannotWriteFile,
              FormatMsg(kMsgCannotWriteFile, {iniPath.string()}) + (error.empty() ? "" : kCrLf + error));
  host_.SetProgressText(Msg(kMsgSavingFiles) + " 100%");
  host_.SetProgressText("");
}

void FileCommands::ImportFontsList() {
  if (!CurrentFirmware || !FontTable) return;
  const FileChoice choice =
      AskFile(FileRequest::Mode::Open, "", Msg(kMsgFontsFilter), config_.LastOpenedDirectory);
  if (!choice.accepted || choice.path().empty()) return;
  // The image is marked modified before anything is read, even if no entry matches a font.
  host_.SetModified(true);
  host_.SetProgressText(Msg(kMsgInsertingFiles));
  const TIniFile ini{fs::path(choice.path())};
  const int entries = ini.ReadInteger("General", "FontsNumber", 0);
  const int fonts = FontTable->LoadedFonts();
  std::int64_t total = 0, done = 0;
  for (int i = 0; i < fonts; ++i) total += 256 - FirstListedChar(FontTable->Fonts[static_cast<std::size_t>(i)]);
  // At most 256 entries are read, whatever FontsNumber says.
  for (int k = 0; k < entries && k < 256; ++k) {
    const std::string dir = ini.ReadString("General", "Dir-" + UpperHexText(static_cast<std::uint32_t>(k), 1), "");
    const std::size_t dash = dir.find('-');
    // "Sans-12" splits at the first dash into the name "Sans" and the size 12; without a dash or a
    // number the entry matches no font.
    const auto size = dash == std::string::npos ? std::nullopt : TIniFile::ParseInteger(dir.substr(dash + 1));
    int slot = -1;
    // The first loaded font with the same name and size takes the glyphs.
    for (int j = 0; size && j < fonts && slot < 0; ++j) {
      const TFuente& font = FontTable->Fonts[static_cast<std::size_t>(j)];
      if (font.Name == dir.substr(0, dash) && font.Size == *size) slot = j;
    }
    if (slot < 0) {
      // An entry with no matching font adds 224 to done, the count of a font listed from 32.
      done += 224;
      continue;
    }
    // The glyphs go into the slot of the font that matched.
    for (int code = FirstListedChar(FontTable->Fonts[static_cast<std::size_t>(slot)]); code <= 255; ++code) {
      const std::string file = ini.ReadString(dir, "Char-" + TwoHex(code), "");
      std::error_code ec;
      // A missing key or a path that is no plain file leaves that glyph as it was.
      if (!file.empty() && fs::is_regular_file(file, ec)) FontTable->ImportGlyphBitmap(file, slot, code);
      if (++done % 20 == 0) ShowProgress(kMsgInsertingFiles, RoundedPercent(done, total));
    }
  }
  host_.SetProgressText("");
}

// Every plain, non-hidden file of folder, in name order, becomes an unpacked file node under node
// named by its file name; an unreadable file is skipped.
void FileCommands::InsertSection(TTreeNode* node, const std::string& folder) {
  for (const fs::directory_entry& entry : FolderEntries(folder, false)) {
    std::string bytes;
    if (!ReadWholeFile(entry.path(), bytes)) continue;
    AddFileNodeOfFile(reinterpret_cast<const std::uint8_t*>(bytes.data()), static_cast<std::int32_t>(bytes.size()),
                      entry.path().filename().string(), node, tree_);
  }
}

// Each subfolder becomes a directory under section holding its files; the first subfolder past
// kMaxSectionDirectories or refused by SectionRefusal stops the rest, and those added before it
// stay.
void FileCommands::InsertSegment(TTreeNode* section, const std::string& folder) {
  for (const fs::directory_entry& entry : FolderEntries(folder, true)) {
    if (section->Count() >= kMaxSectionDirectories) {
      ShowError(kMsgTooMuchSections);
      return;
    }
    if (const int refusal = SectionRefusal(section, entry.path().filename().string(), true)) {
      ShowSectionRefusal(refusal, section, entry.path().filename().string());
      return;
    }
    TTreeNode* dir = AddDirectoryNode(tree_, section, entry.path().filename().string());
    InsertSection(dir, entry.path().string());
  }
}

void FileCommands::ImportSegment() {
  TTreeNode* section = Selected();
  if (!CurrentFirmware || !section) return;
  const FileChoice choice =
      AskFile(FileRequest::Mode::Folder, host_.InsertMenuCaption(), "", config_.LastInsertDirectory);
  if (!choice.accepted || choice.path().empty()) return;
  // The chosen folder itself, not its parent, is remembered for the next insert.
  config_.LastInsertDirectory = choice.path();
  InsertSegment(section, choice.path());
  host_.SetModified(true);
  host_.RefreshNodeStatus();
}

void FileCommands::ImportSection() {
  TTreeNode* node = Selected();
  // The new directory goes beside the selected node, so a node without a parent cannot take it.
  if (!CurrentFirmware || !node || !node->Parent()) return;
  const FileChoice choice =
      AskFile(FileRequest::Mode::Folder, host_.InsertMenuCaption(), "", config_.LastInsertDirectory);
  if (!choice.accepted || choice.path().empty()) return;
  config_.LastInsertDirectory = choice.path();
  // For a chosen path with a trailing separator filename is empty, so the name comes from the
  // normalised path: "/a/b/" and "/a/b" both give "b".
  const std::string name = fs::path(choice.path()).lexically_normal().parent_path().filename().string();
  const std::string last = fs::path(choice.path()).filename().string();
  const std::string dirName = last.empty() ? name : last;
  TTreeNode* parent = node->Parent();
  if (CurrentFirmware->IsPatch) {
    // The section rules, refused as the save would refuse them: a folder
    // beside the sections is one section more than the file has.
    if (parent == Root()) {
      ShowError(kMsgTooMuchSections, Msg(kMsgTooMuchSections) + "\r\n" + dirName);
      return;
    }
    if (parent->Parent() == Root()) {
      if (const int refusal = SectionRefusal(parent, dirName, true)) {
        ShowSectionRefusal(refusal, parent, dirName);
        return;
      }
    }
  }
  TTreeNode* dir = AddDirectoryNode(tree_, parent, dirName);
  InsertSection(dir, choice.path());
  host_.SetModified(true);
  host_.RefreshNodeStatus();
}

void FileCommands::NewDirectoryCommand() {
  TFirmware* fw = CurrentFirmware;
  if (!fw || !Selected()) return;
  // A patch image takes the section rules for a new directory, any other the plain ones.
  if (fw->IsPatch)
    NewSectionDirectory(tree_, Selected(), host_);
  else
    NewDirectory(tree_, Selected(), host_);
  host_.UpdateActions();
}

void FileCommands::DeleteSelected() {
  TFirmware* fw = CurrentFirmware;
  TTreeNode* node = Selected();
  // MayDelete decides first, so the null and root cases are left to it.
  if (!fw || !MayDelete(node, fw->FileName, Msg(kMsgSection))) return;
  // A node in use by an open window is not deleted, since the window still points at it.
  if (host_.NodeInUse(node)) {
    ShowError(kMsgNodeInUse);
    return;
  }
  // A directory with children goes with its whole subtree, anything else as one node.
  if (node->IsDirectory() && node->HasChildren())
    DeleteSubtree(node);
  else
    DeleteNode(node);
  host_.UpdateActions();
  host_.SetModified(true);
}

}  // namespace vespera::shell
