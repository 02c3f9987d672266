// The main window with the sample image open (scripts/tools/SampleObjects.h):
// an image of kind 1 with fonts that holds a file for every editor (panel,
// text strings, image, icon library, palette, class, script, application),
// the built-in compiler chosen, and a program folder with the highlighter
// rules and the tables the script editor reads.
#pragma once

#include <QApplication>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <filesystem>
#include <memory>
#include <string>

#include "base/tables/InstructionTable.h"
#include "base/tables/VariableTypes.h"
#include "base/testing/TestDir.h"
#include "firmware/tree/TreeHelpers.h"
#include "scripts/tools/SampleObjects.h"
#include "shell/core/AppFolders.h"
#include "shell/ui/EditorDispatch.h"
#include "shell/ui/MainWindow.h"
#include "shell/ui/THETreeView.h"
#include "shell/ui/tests/MainWindowState.h"

namespace vespera::ui::testing {

class SampleImageWindow {
 public:
  // Writes the image and opens it in a new main window (not shown yet);
  // false, with `error` set, when the image cannot be made or opened.
  bool Open(std::string* error) {
    ResetWindowSettings();
    UseProgramFolder(folder_.path() / "program");
    std::filesystem::create_directories(shell::Folders().HighlightersDir);
    for (const char* rules : {"VesperaQuillet.hgl", "Class.hgl"})
      std::filesystem::copy_file(std::filesystem::path(VESPERA_TEST_SOURCE_DIR "/data/Highlighters") / rules,
                                 shell::Folders().HighlightersDir / rules,
                                 std::filesystem::copy_options::overwrite_existing);
    const std::filesystem::path table = VESPERA_TEST_SOURCE_DIR "/data/INIs/asm_inst.ini";
    ResetInstructionTable();
    if (!LoadInstructionTable(table).ok) {
      *error = "the instruction table does not load";
      return false;
    }
    LoadVariableTypes(VESPERA_TEST_SOURCE_DIR "/data/INIs/Var.ini");
    const auto modules = samples::SampleObjectModules(table, error);
    if (modules.empty()) return false;
    testimage::ImageOptions options;
    options.fonts = true;
    image_ = folder_.path() / "sample.bin";
    testimage::BuildTestImage(1, modules, options).WriteTo(image_);
    form = std::make_unique<MainWindow>();
    if (!form->OpenFirmware(QString::fromStdString(image_.string()), 1)) {
      *error = "the sample image does not open";
      return false;
    }
    return true;
  }
  ~SampleImageWindow() {
    if (form) form->Editors().DestroyAll();
    ReleaseWindow(form);
  }

  // The file `name` of the module `module`.
  TTreeNode* File(const std::string& module, const std::string& name) const {
    TTreeNode* root = form->HETreeView1()->Items().GetFirstNode();
    TTreeNode* m = root ? FindSiblingNamed(root->GetFirstChild(), module) : nullptr;
    return m ? FindSiblingNamed(m->GetFirstChild(), name) : nullptr;
  }
  // Opens `node` in its editor (or, with `hex`, in the hex editor, unpacked)
  // and returns the frame that comes forward.
  QMdiSubWindow* OpenEditor(TTreeNode* node, bool hex = false) const {
    if (hex)
      form->Editors().OpenHexEditor(node, true);
    else
      form->Editors().AbreHijo(node);
    QApplication::processEvents();
    return form->MdiArea()->activeSubWindow();
  }

  // The test's folder, where the sample image lies and copies may go.
  const std::filesystem::path& Folder() const { return folder_.path(); }

  std::unique_ptr<MainWindow> form;

 private:
  TestDir folder_{"sample_window"};
  std::filesystem::path image_;
};

}  // namespace vespera::ui::testing
