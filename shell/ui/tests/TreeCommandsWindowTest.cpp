// The tree commands of the main window through their menu items, popup
// items and the tree's drag and label-edit hooks, with scripted answers.
#include <gtest/gtest.h>

#include <QAction>
#include <QLabel>
#include <QLineEdit>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QMenu>
#include <QTest>

#include "base/messages/LangMessages.h"
#include "base/messages/MessageIds.h"
#include "base/messages/Prompter.h"
#include "base/testing/TestDir.h"
#include "firmware/image/TFirmware.h"
#include "firmware/testing/TreeFixture.h"
#include "firmware/tree/TreeHelpers.h"
#include "scripts/model/testing/ScriptTree.h"
#include "shell/core/AppFolders.h"
#include "shell/core/Configuration.h"
#include "shell/core/FileCommands.h"
#include "shell/core/SessionFolder.h"
#include "uikit/NodeEditor.h"
#include "shell/ui/THETreeView.h"
#include "shell/ui/MainWindow.h"
#include "shell/ui/tests/MainWindowState.h"

using namespace vespera::shell;

namespace vespera::ui {
namespace {

using namespace vespera::ui::testing;
using V = std::vector<std::string>;

// Texts of a node's direct children, in tree order.
std::vector<std::string> Names(const TTreeNode* parent) {
  std::vector<std::string> out;
  for (const TTreeNode* n = parent->GetFirstChild(); n; n = n->GetNextSibling()) out.push_back(n->Text());
  return out;
}

// A minimal MDI window that reports a node as open, which lets the main window's in-use checks
// find that node.
class NodeWindow : public QLabel, public NodeEditor {
 public:
  explicit NodeWindow(TTreeNode* node) : QLabel("editor"), node_(node) {}
  TTreeNode* nodoAbierto() const override { return node_; }

 private:
  TTreeNode* node_;
};

class TreeCommandsWindow : public ::testing::Test {
 protected:
  // Each test gets a shown window whose tree holds fw.bin, then MOD1, then a 10-byte menu.cpz.
  void SetUp() override {
    ResetWindowSettings();
    UseProgramFolder(folder.path());
    form = std::make_unique<MainWindow>();
    form->resize(900, 600);
    form->show();
    TTreeModel& tree = form->HETreeView1()->Items();
    root = Dir(tree, nullptr, "fw.bin");
    mod = Dir(tree, root, "MOD1");
    file = FileOfSize(tree, mod, "menu.cpz", 10);
    // The global firmware is replaced by an empty TFirmware marked as a loaded type-5 fw.bin, and
    // ApplyChanges then sets the commands up as after an open.
    delete CurrentFirmware;
    CurrentFirmware = new TFirmware;
    CurrentFirmware->FileName = "fw.bin";
    CurrentFirmware->Loaded = true;
    CurrentFirmware->FwType = 5;
    form->ApplyChanges(OpenCommandChanges(true, 5, false, false, kInternalCompiler));
    // Cleared so each test sees only the changes its own commands make.
    form->SetModified(false);
    form->HETreeView1()->expandAll();
  }
  void TearDown() override { ReleaseWindow(form); }
  QAction* A(const char* name) { return form->Action(name); }
  void Select(TTreeNode* n) { form->HETreeView1()->SetSelected(n); }

  TestDir folder{"treecmd"};
  ScriptedPrompter prompter;
  ScopedPrompter installed{&prompter};
  std::unique_ptr<MainWindow> form;
  TTreeNode *root = nullptr, *mod = nullptr, *file = nullptr;
};

TEST_F(TreeCommandsWindow, PopupCopyAndPasteAFile) {
  Select(file);
  EXPECT_EQ(form->PopupNode(), file);
  EXPECT_TRUE(A("Copia1")->isEnabled());
  EXPECT_FALSE(A("Incolla1")->isEnabled());
  A("Copia1")->trigger();
  EXPECT_TRUE(A("Incolla1")->isEnabled());
  // Copying changes nothing in the image.
  EXPECT_FALSE(form->IsModified());
  A("Incolla1")->trigger();
  A("Incolla1")->trigger();
  // Each paste makes a new 8-character name by putting a digit in place of the stem's last letter,
  // and the later copy lands ahead of the earlier one.
  EXPECT_EQ(Names(mod), (V{"menu.cpz", "men1.cpz", "men0.cpz"}));
  EXPECT_TRUE(form->IsModified());
}

TEST_F(TreeCommandsWindow, PopupIsNotOfferedForRootsAndCopyNeedsAFile) {
  Select(root);
  EXPECT_EQ(form->PopupNode(), root);
  // The image root gets no popup.
  EXPECT_FALSE(form->EnablePopUpMenuRules(root));
  Select(mod);
  // A folder cannot be copied or cut, and the disabled trigger leaves the clipboard empty.
  EXPECT_FALSE(A("Copia1")->isEnabled());
  EXPECT_FALSE(A("Taglia1")->isEnabled());
  A("Copia1")->trigger();  // disabled: nothing happens
  EXPECT_FALSE(form->Clipboard().HasRecord());
}

TEST_F(TreeCommandsWindow, CutRefusesAFileAnEditorUses) {
  // The open editor makes the file in use, so the cut is refused with kMsgNodeInUse and MOD1 keeps
  // its child.
  auto* w = form->MdiArea()->addSubWindow(new NodeWindow(file));
  w->show();
  Select(file);
  A("Taglia1")->trigger();
  EXPECT_EQ(prompter.LastMessageId(), kMsgNodeInUse);
  EXPECT_EQ(mod->Count(), 1);
  w->close();
  // Deleted so that no window still holds the file when the cut is tried again.
  delete w;
  Select(file);
  A("Taglia1")->trigger();
  EXPECT_EQ(mod->Count(), 0);
  EXPECT_EQ(form->PopupNode(), form->HETreeView1()->Selected());  // never the removed node
  EXPECT_TRUE(A("Incolla1")->isEnabled());
  EXPECT_TRUE(form->IsModified());
}

TEST_F(TreeCommandsWindow, PopupCommandsForgetANodeThatLeftTheTree) {
  Select(file);
  ASSERT_EQ(form->PopupNode(), file);
  // Another command (delete, open, files-order import) removes the folder
  // of the node the popup was last offered for; the popup's shortcuts stay.
  DeleteNode(mod);
  // The popup node is cleared once its node leaves the tree, so the shortcuts find nothing to copy
  // or cut.
  EXPECT_EQ(form->PopupNode(), nullptr);
  A("Copia1")->trigger();
  A("Taglia1")->trigger();
  EXPECT_FALSE(form->Clipboard().HasRecord());
  // Only the deletion removed anything, so root is empty and nothing else was cut.
  EXPECT_EQ(root->Count(), 0);
}

TEST_F(TreeCommandsWindow, SortsRunFromTheOptionsMenu) {
  TTreeModel& tree = form->HETreeView1()->Items();
  Dir(tree, root, "A");
  Dir(tree, root, "BOOT");
  FileOfSize(tree, mod, "a.ico", 2);
  for (const char* name : {"Ordinaimodulipernome1", "OrdinaifileperTipo1", "Ordinaifilepernome1",
                           "OrdinaprocHDLpernome1", "OrdinaprocHDLperIndirizzo1", "Espandituttiimoduli1",
                           "Ordinalevariabilipernome1"})
    EXPECT_TRUE(A(name)->isEnabled()) << name;
  A("Ordinaimodulipernome1")->trigger();
  // Sorting modules by name puts BOOT ahead of the others.
  EXPECT_EQ(Names(root), (V{"BOOT", "A", "MOD1"}));
  A("OrdinaifileperTipo1")->trigger();
  // Sorting by type puts the .cpz ahead of the .ico, and sorting by name then reverses that pair.
  EXPECT_EQ(Names(mod), (V{"menu.cpz", "a.ico"}));
  A("Ordinaifilepernome1")->trigger();
  EXPECT_EQ(Names(mod), (V{"a.ico", "menu.cpz"}));
  EXPECT_TRUE(form->IsModified());
  A("Compattatuttiimoduli1")->trigger();
  // The collapse and expand commands act on the view, checked through the index of MOD1.
  EXPECT_FALSE(form->HETreeView1()->isExpanded(form->HETreeView1()->ItemModel().IndexOf(mod)));
  A("Espandituttiimoduli1")->trigger();
  EXPECT_TRUE(form->HETreeView1()->isExpanded(form->HETreeView1()->ItemModel().IndexOf(mod)));
}

TEST_F(TreeCommandsWindow, VariableSortSortsEveryClassAndMarksTheImageModified) {
  TTreeModel& tree = form->HETreeView1()->Items();
  // A class file whose two variables are stored as b and then a.
  TTreeNode* cls = script_testing::PackedFile(
      tree, mod, "menu.cla",
      script_testing::ClassBytes("menu", {script_testing::Variable("b"), script_testing::Variable("a")}));
  EXPECT_FALSE(form->IsModified());
  A("Ordinalevariabilipernome1")->trigger();
  // The class is read back from the node's bytes, which shows the sorted order was written into
  // the file.
  auto sorted = TMHWClass::Create(cls, nullptr);
  ASSERT_TRUE(sorted);
  ASSERT_EQ(sorted->Variables.size(), 2u);
  EXPECT_EQ(sorted->Variables[0].Name, "a");
  EXPECT_TRUE(form->IsModified());
  // The sort sets no status text and asks no question.
  EXPECT_TRUE(form->StatusText(1).isEmpty());
  EXPECT_TRUE(prompter.asked.empty());
}

TEST_F(TreeCommandsWindow, ProcedureSortKeepsEditorWindowsOnLivingNodes) {
  TTreeModel& tree = form->HETreeView1()->Items();
  // A separate HDL root with two procedures, and an editor open on proc_a.
  TTreeNode* hdl = Dir(tree, nullptr, "HDL");
  Proc(tree, hdl, "proc_b", 4, 0);
  TTreeNode* a = Proc(tree, hdl, "proc_a", 4, 0);
  auto* w = form->MdiArea()->addSubWindow(new NodeWindow(a));
  w->show();
  A("OrdinaprocHDLpernome1")->trigger();
  EXPECT_EQ(Names(hdl), (V{"proc_a", "proc_b"}));
  // After the sort the editor's node still sits under hdl, and the branch still counts as in use.
  EXPECT_EQ(dynamic_cast<NodeEditor*>(w->widget())->nodoAbierto()->Parent(), hdl);
  EXPECT_TRUE(form->NodeInUse(hdl));
}

TEST_F(TreeCommandsWindow, LabelEditRenamesThroughTheRules) {
  Select(file);
  A("Rinomina1")->trigger();
  THETreeView* view = form->HETreeView1();
  EXPECT_NE(view->findChild<QLineEdit*>(), nullptr);  // the label editor is open
  const QModelIndex index = view->ItemModel().IndexOf(file);
  // Setting data through the model commits the label edit. The name is cut to an 8-character stem,
  // and the .pan extension sets the panel image type.
  view->ItemModel().setData(index, "verylongname.pan");
  EXPECT_EQ(file->Text(), "verylong.pan");
  EXPECT_EQ(file->ImageIndex, kTypePanel);
  EXPECT_TRUE(form->IsModified());
  // A name with a space is refused with kMsgNameNotValid, and the file keeps its last good name.
  view->ItemModel().setData(index, "bad name");
  EXPECT_EQ(prompter.LastMessageId(), kMsgNameNotValid);
  EXPECT_EQ(file->Text(), "verylong.pan");
  // The image root cannot be edited.
  EXPECT_FALSE(view->ItemModel().flags(view->ItemModel().IndexOf(root)) & Qt::ItemIsEditable);
}

TEST_F(TreeCommandsWindow, DragHooksMoveNodesAndMarkTheImage) {
  TTreeModel& tree = form->HETreeView1()->Items();
  TTreeNode* other = Dir(tree, root, "MOD2");
  THETreeView* view = form->HETreeView1();
  ASSERT_TRUE(view->OnDragOver && view->OnDragDrop);
  // A file cannot be dropped on the image root but can be dropped on another module, and the drop
  // moves it and marks the image modified.
  EXPECT_FALSE(view->OnDragOver(file, root));
  EXPECT_TRUE(view->OnDragOver(file, other));
  view->OnDragDrop(file, other);
  EXPECT_EQ(file->Parent(), other);
  EXPECT_TRUE(form->IsModified());
}

}  // namespace
}  // namespace vespera::ui
