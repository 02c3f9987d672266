// File › Open through the window's own menu item and tool button, with a
// scripted file dialog: the image's tree appears, the caption names it, the
// commands follow, and an editor that refuses to close stops the open.
#include <gtest/gtest.h>

#include <QAction>
#include <QCloseEvent>
#include <QLabel>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QMenu>
#include <QTest>
#include <QToolBar>

#include <filesystem>
#include <fstream>
#include <unistd.h>

#include "base/messages/LangMessages.h"
#include "base/messages/Prompter.h"
#include "firmware/image/TFirmware.h"
#include "firmware/testing/TestImageBuilder.h"
#include "firmware/testing/TestPatchBuilder.h"
#include "firmware/tree/TreeHelpers.h"
#include "shell/core/AppFolders.h"
#include "shell/core/Configuration.h"
#include "shell/core/SessionFolder.h"
#include "uikit/NodeEditor.h"
#include "shell/ui/EditorDispatch.h"
#include "shell/ui/THETreeView.h"
#include "uikit/EditorWindow.h"
#include "shell/ui/MainWindow.h"

using namespace vespera::shell;

namespace vespera::ui {
namespace {

namespace fs = std::filesystem;

// An editor window whose close question was answered with Cancel.
class StubbornEditor : public QLabel, public NodeEditor {
 public:
  // Keeps the node pointer without owning it; nodoAbierto reports it so the window can tell which
  // tree node this editor has open.
  explicit StubbornEditor(TTreeNode* node) : QLabel("editor"), node_(node) {}
  TTreeNode* nodoAbierto() const override { return node_; }

 protected:
  // Every close attempt is ignored, as a Cancel answer to the close question would be, so the
  // subwindow stays open whatever the window asks of it.
  void closeEvent(QCloseEvent* event) override { event->ignore(); }

 private:
  TTreeNode* node_;
};

class FileOpenWindow : public ::testing::Test {
 protected:
  // Each test gets its own temporary directory, named from the process id and the test name, so
  // runs in parallel or one after another never share files. The folders, configuration, session
  // names and StillFileList are all reset before the MainWindow is built, so nothing a previous
  // test left there reaches the new window.
  void SetUp() override {
    ResetMessagesToDefaults();
    dir = fs::temp_directory_path() / ("vespera_open_" + std::to_string(::getpid()) + "_" +
                                       ::testing::UnitTest::GetInstance()->current_test_info()->name());
    // Clears anything left from an earlier run with the same process id and test name before the
    // directory is recreated.
    fs::remove_all(dir);
    fs::create_directories(dir / "INIs");
    Folders() = ResolveAppFolders(dir, true, dir / "config", dir / "cache");
    Configuration() = TConfiguration{};
    SessionName().clear();
    SessionExportDir().clear();
    StillFileList.clear();
    form = std::make_unique<MainWindow>();
    form->resize(900, 600);
    form->show();
  }
  // The window is destroyed before its directory is removed. The error_code overload keeps a
  // failed removal from throwing out of TearDown.
  void TearDown() override {
    form.reset();
    std::error_code ec;
    fs::remove_all(dir, ec);
  }

  // Writes the bytes raw to dir/name, replacing any file already there, and returns the full path
  // for the scripted dialog.
  fs::path Write(const std::string& name, const std::vector<std::uint8_t>& bytes) {
    const fs::path p = dir / name;
    std::ofstream(p, std::ios::binary).write(reinterpret_cast<const char*>(bytes.data()),
                                             static_cast<std::streamsize>(bytes.size()));
    return p;
  }

  // Queues one accepted file-dialog answer: the prompter's next file request returns this single
  // path with filter index kind. The tests pass 2 for a firmware image and 44 for a patch file.
  void ScriptOpen(const fs::path& file, int kind) {
    FileChoice c;
    c.accepted = true;
    c.paths = {file.string()};
    c.filterIndex = kind;
    prompter.files.push_back(c);
  }

  QAction* A(const char* name) { return form->Action(name); }

  fs::path dir;
  // Members are destroyed in reverse order. The window goes first, then the scope that installs
  // this prompter, then the prompter itself, so the scripted prompter outlives everything that may
  // call it.
  ScriptedPrompter prompter;
  ScopedPrompter scope{&prompter};
  std::unique_ptr<MainWindow> form;
};

TEST_F(FileOpenWindow, TheMenuItemOpensAnImageIntoTheTree) {
  const fs::path image = Write("sat.bin", testimage::BuildTestImage(2, testimage::SampleModules()).bytes);
  ScriptOpen(image, 2);
  QMenu* file = form->Menu("File1");
  ASSERT_TRUE(file->actions().contains(A("FileOpenItem")));
  ASSERT_TRUE(A("FileOpenItem")->isEnabled());
  A("FileOpenItem")->trigger();

  // Exactly one dialog was shown. On a fresh configuration it starts on filter index 1 with the
  // filter text Msg(20).
  ASSERT_EQ(prompter.fileRequests.size(), 1u);
  EXPECT_EQ(prompter.fileRequests[0].filter, Msg(20));
  EXPECT_EQ(prompter.fileRequests[0].filterIndex, 1);
  TTreeModel& tree = form->HETreeView1()->Items();
  ASSERT_NE(tree.GetFirstNode(), nullptr);
  EXPECT_EQ(tree.GetFirstNode()->Text(), "sat.bin");
  // An image built from the sample modules gives the root three children.
  EXPECT_EQ(tree.GetFirstNode()->Count(), 3);
  EXPECT_TRUE(form->HETreeView1()->isExpanded(form->HETreeView1()->ItemModel().IndexOf(tree.GetFirstNode())));
  EXPECT_EQ(form->windowTitle(), "Vespera - sat.bin");
  // The kind chosen in the dialog, 2 here, is stored in the configuration.
  EXPECT_EQ(Configuration().LastFirmwareTypeOpened, 2);
  EXPECT_TRUE(A("FileSaveAsItem")->isEnabled());
  EXPECT_TRUE(A("ToolButton19")->isEnabled());
  // Save stays off because nothing has changed since the open.
  EXPECT_FALSE(A("Salva1")->isEnabled());
  EXPECT_TRUE(A("Informacin1")->isEnabled());
  ASSERT_NE(CurrentFirmware, nullptr);
  EXPECT_TRUE(CurrentFirmware->Loaded);

  // The tool button opens a patch file; its section rules take over.
  const fs::path patch = Write("p.rsc", testimage::BuildTestPatch(44, {{0, testimage::SampleModules(), {}}}));
  ScriptOpen(patch, 44);
  A("ToolButton1")->trigger();
  EXPECT_EQ(tree.GetFirstNode()->Text(), "p.rsc");
  EXPECT_EQ(form->windowTitle(), "Vespera - p.rsc");
  EXPECT_FALSE(A("ToolButton19")->isEnabled());
  EXPECT_EQ(prompter.fileRequests.back().filterIndex, 2);  // the last kind opened
}

TEST_F(FileOpenWindow, AnEditorThatRefusesToCloseStopsTheOpen) {
  const fs::path image = Write("sat.bin", testimage::BuildTestImage(2, testimage::SampleModules()).bytes);
  ScriptOpen(image, 2);
  A("FileOpenItem")->trigger();
  TTreeNode* module = form->HETreeView1()->Items().GetFirstNode()->GetFirstChild();
  // The MDI area takes ownership of the editor's subwindow. The editor sits on a node inside the
  // first module.
  QMdiSubWindow* w = form->MdiArea()->addSubWindow(new StubbornEditor(module->GetFirstChild()));
  w->show();

  ScriptOpen(image, 2);
  A("FileOpenItem")->trigger();
  EXPECT_EQ(prompter.fileRequests.size(), 1u);  // no second dialog
  // The tree was not rebuilt: the same module pointer is still the first child.
  EXPECT_EQ(form->HETreeView1()->Items().GetFirstNode()->GetFirstChild(), module);
  EXPECT_TRUE(w->isVisible());

  // The same editor keeps its module from being deleted.
  form->HETreeView1()->SetSelected(module);
  // Forced on so the trigger reaches the delete handler whatever the window's own enabling rules
  // say. The handler reports a message and leaves the module in place while an editor inside it is
  // open.
  A("Borrarnodo1")->setEnabled(true);
  A("Borrarnodo1")->trigger();
  EXPECT_EQ(prompter.LastMessageId(), 11);
  EXPECT_EQ(form->HETreeView1()->Items().GetFirstNode()->GetFirstChild(), module);
}

// Opening without the dialogs (the start option) replaces the tree too: a
// changed editor asks its question first; Cancel keeps the editor, the tree
// and the image, No closes it and the new image comes.
TEST_F(FileOpenWindow, OpeningWithoutDialogsClosesTheEditorsThroughTheirQuestion) {
  const fs::path image = Write("sat.bin", testimage::BuildTestImage(2, testimage::SampleModules()).bytes);
  const fs::path other = Write("two.bin", testimage::BuildTestImage(2, testimage::SampleModules()).bytes);
  // Calls OpenFirmware directly, as the start option does, so no file dialog is involved. It
  // returns true when the image replaced the tree.
  ASSERT_TRUE(form->OpenFirmware(QString::fromStdString(image.string()), 2));
  TTreeModel& tree = form->HETreeView1()->Items();
  TTreeNode* root = tree.GetFirstNode();
  TTreeNode* file = root->GetFirstChild()->GetFirstChild();
  form->Editors().OpenHexEditor(file, false);
  ASSERT_EQ(form->Editors().Windows().size(), 1u);
  EditorWindow* editor = form->Editors().Windows().front();
  // A modified editor must ask its YesNoCancel question before it can close.
  editor->MarkModified();
  const TFirmware* firmware = CurrentFirmware;

  // One scripted answer is consumed per question. Cancel aborts the open, so the root node and the
  // firmware object keep their exact pointers.
  prompter.answers = {Answer::Cancel};
  EXPECT_FALSE(form->OpenFirmware(QString::fromStdString(other.string()), 2));
  ASSERT_EQ(prompter.asked.size(), 1u);
  EXPECT_EQ(prompter.asked[0].buttons, Buttons::YesNoCancel);
  EXPECT_EQ(tree.GetFirstNode(), root);
  EXPECT_EQ(root->Text(), "sat.bin");
  EXPECT_EQ(CurrentFirmware, firmware);
  ASSERT_EQ(form->Editors().Windows().size(), 1u);
  EXPECT_EQ(form->Editors().Windows().front()->nodoAbierto(), file);

  prompter.answers = {Answer::No};
  // No discards the editor's changes. The editor closes and the tree is rebuilt from two.bin.
  EXPECT_TRUE(form->OpenFirmware(QString::fromStdString(other.string()), 2));
  EXPECT_TRUE(form->Editors().Windows().empty());
  EXPECT_EQ(tree.GetFirstNode()->Text(), "two.bin");
}

TEST_F(FileOpenWindow, DeleteThenSaveWritesThePatchFileBackToItsOwnPath) {
  const fs::path patch = Write("p.rsc", testimage::BuildTestPatch(44, {{0, testimage::SampleModules(), {}}}));
  ScriptOpen(patch, 44);
  A("FileOpenItem")->trigger();
  TTreeNode* section = form->HETreeView1()->Items().GetFirstNode()->GetFirstChild();
  // The count before the delete; the reopen at the end compares against it.
  const int modules = section->Count();
  form->HETreeView1()->SetSelected(section->GetFirstChild());
  // UpdateActions is rerun after the selection changes, so the delete button's state matches the
  // selected module.
  form->UpdateActions();
  ASSERT_TRUE(A("ToolButton8")->isEnabled());
  A("ToolButton8")->trigger();
  EXPECT_EQ(section->Count(), modules - 1);
  ASSERT_TRUE(A("Salva1")->isEnabled());
  // Saving clears the modified state, so Save turns off again.
  A("ToolButton2")->trigger();
  EXPECT_FALSE(A("Salva1")->isEnabled());

  ScriptOpen(patch, 44);
  A("FileOpenItem")->trigger();
  // Reopening the same path shows one module fewer, which proves the save wrote p.rsc itself.
  EXPECT_EQ(form->HETreeView1()->Items().GetFirstNode()->GetFirstChild()->Count(), modules - 1);
}

TEST_F(FileOpenWindow, CloseNodeEditorClosesOnlyTheEditorOfThatNode) {
  const fs::path image = Write("sat.bin", testimage::BuildTestImage(2, testimage::SampleModules()).bytes);
  ScriptOpen(image, 2);
  A("FileOpenItem")->trigger();
  TTreeNode* module = form->HETreeView1()->Items().GetFirstNode()->GetFirstChild();
  TTreeNode* first = module->GetFirstChild();
  TTreeNode* second = first->GetNextSibling();
  // Unlike StubbornEditor, this editor accepts close events.
  class Editor : public QLabel, public NodeEditor {
   public:
    explicit Editor(TTreeNode* n) : node(n) {}
    TTreeNode* nodoAbierto() const override { return node; }
    TTreeNode* node;
  };
  QMdiSubWindow* w = form->MdiArea()->addSubWindow(new Editor(first));
  // With delete-on-close off, w stays valid after it closes, so its visibility can still be
  // checked.
  w->setAttribute(Qt::WA_DeleteOnClose, false);
  w->show();
  // A node with no editor reports success and closes nothing.
  EXPECT_TRUE(form->CloseNodeEditor(second));  // no editor there: nothing closes
  EXPECT_TRUE(w->isVisible());
  // The module counts as in use because an editor is open on one of its children. The sibling has
  // no editor, so it is not in use.
  EXPECT_TRUE(form->NodeInUse(module));
  EXPECT_FALSE(form->NodeInUse(second));
  EXPECT_TRUE(form->CloseNodeEditor(first));
  EXPECT_FALSE(w->isVisible());
}

TEST_F(FileOpenWindow, CommandsWithoutTheirWindowStayDisabled) {
  const fs::path image = Write("sat.bin", testimage::BuildTestImage(2, testimage::SampleModules()).bytes);
  ScriptOpen(image, 2);
  A("FileOpenItem")->trigger();
  TTreeModel& tree = form->HETreeView1()->Items();
  // Each node in turn is selected, and after UpdateActions every action that NotYetAvailable lists
  // must still be disabled; the object name labels any failure.
  for (TTreeNode* n = tree.GetFirstNode(); n; n = n->GetNext()) {
    form->HETreeView1()->SetSelected(n);
    form->UpdateActions();
    for (QAction* a : form->findChildren<QAction*>())
      if (form->NotYetAvailable(a->objectName())) {
        EXPECT_FALSE(a->isEnabled()) << a->objectName().toStdString();
      }
  }
  // The new class and application open in their editors.
  EXPECT_FALSE(form->NotYetAvailable("NuovaCla1"));
  EXPECT_FALSE(form->NotYetAvailable("NuovaApp1"));
  // These commands have their own windows, so they are not on the not-yet-available list.
  EXPECT_FALSE(form->NotYetAvailable("Ordinalevariabilipernome1"));
  EXPECT_FALSE(form->NotYetAvailable("Buscar1"));
  EXPECT_FALSE(form->NotYetAvailable("FileOpenItem"));
}

}  // namespace
}  // namespace vespera::ui
