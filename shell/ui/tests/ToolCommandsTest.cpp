/*
 * Drives the main window's image tools through their named actions and the child windows they
 * open. Each test gets a fresh MainWindow built after a settings reset, with a scripted prompter
 * installed for the fixture's lifetime. OpenNokiaImage writes a built type-5 image into a scratch
 * folder and loads it into the global CurrentFirmware over the window's own tree. The tests then
 * trigger actions, find the tool windows among the form's children and click their buttons. They
 * check the image fields, the tree, the modified flag and the questions asked.
 */
#include <gtest/gtest.h>

#include <QAction>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTest>

#include <fstream>
#include <memory>

#include "base/messages/LangMessages.h"
#include "base/messages/Prompter.h"
#include "firmware/image/TFirmware.h"
#include "firmware/testing/LoaderTestSupport.h"
#include "firmware/testing/TestImageBuilder.h"
#include "firmware/tree/TreeHelpers.h"
#include "firmware/ui/FirmwareCompareWindow.h"
#include "firmware/ui/ProcHdlPatchWindow.h"
#include "firmware/ui/ProcedureTableWindow.h"
#include "firmware/ui/AreaAddressesDialog.h"
#include "base/tables/InstructionTable.h"
#include "scripts/model/Compiler.h"
#include "scripts/model/testing/ScriptGenerator.h"
#include "scripts/model/testing/ScriptTree.h"
#include "shell/core/Configuration.h"
#include "shell/ui/EditorDispatch.h"
#include "shell/ui/THETreeView.h"
#include "uikit/EditorWindow.h"
#include "shell/ui/MainWindow.h"
#include "shell/ui/tests/MainWindowState.h"

using namespace vespera::shell;

namespace vespera::ui {
namespace {

using namespace vespera::testimage;
using namespace vespera::ui::testing;

// Commands that need an open image: they must start disabled, and OpenNokiaImage enables them
// after the load.
constexpr const char* kImageCommands[] = {"ModificaFATaddresses1", "NuovaprocHDL1", "ToolButton31"};

class ToolCommands : public ::testing::Test {
 protected:
  void SetUp() override {
    // Reset before the window is built, so the window reads default settings rather than those
    // left by an earlier test.
    ResetWindowSettings();
    form = std::make_unique<MainWindow>();
  }
  void TearDown() override {
    ReleaseWindow(form);
    // StillFileList is a global, so it is emptied to keep entries from leaking into the next test.
    StillFileList.clear();
  }
  // A type-5 test image with its HDL branch in the window's tree, and the
  // image commands enabled as opening it leaves them.
  void OpenNokiaImage() {
    // The fonts and hdl options give the image its HDL branch, which becomes the tree's second
    // root, so the later tests expect RootCount 2 with Root(1) holding the procedures.
    const BuiltImage img = BuildTestImage(5, SampleModules(), ImageOptions{.fonts = true, .hdl = true});
    const std::string path = dir.Path("nokia.bin").string();
    img.WriteTo(path);
    // The loader fills the window's own tree, so the tree and CurrentFirmware describe the same
    // image.
    CurrentFirmware = new TFirmware(path, 5, form->HETreeView1()->Items(), true);
    ASSERT_TRUE(CurrentFirmware->Loaded);
    for (const char* name : kImageCommands) form->Action(name)->setEnabled(true);
  }

  ScratchDir dir;
  ScriptedPrompter prompter;
  // Declared after the prompter, so the scope is built after it and destroyed before it, and never
  // points at a destroyed prompter.
  ScopedPrompter scope{&prompter};
  std::unique_ptr<MainWindow> form;
};

TEST_F(ToolCommands, ImageToolsStayDisabledWhileNoImageIsOpen) {
  for (const char* name : kImageCommands) EXPECT_FALSE(form->Action(name)->isEnabled()) << name;
  // This editor and both compare commands stay enabled with no image, while the three image
  // commands are disabled.
  EXPECT_TRUE(form->Action("DuzIdeded1")->isEnabled()) << "the procedure-table editor works on files";
  for (const char* name : {"Compararfirmwares1", "ToolButton28"})
    EXPECT_TRUE(form->Action(name)->isEnabled()) << name << ": the compare loads both files itself";
  // Triggering opens a visible ProcedureTableWindow as a child of the form and opens no
  // AreaAddressesDialog.
  form->Action("DuzIdeded1")->trigger();
  ASSERT_NE(form->findChild<ProcedureTableWindow*>(), nullptr);
  EXPECT_TRUE(form->findChild<ProcedureTableWindow*>()->isVisible());
  EXPECT_EQ(form->findChild<ProcedureTableWindow*>()->windowTitle(), "DuzIdeded");
  EXPECT_EQ(form->findChild<AreaAddressesDialog*>(), nullptr);
}

// The compare window the main window opens decompiles scripts that differ
// in their bytes and compares their source.
TEST_F(ToolCommands, CompareWindowComparesScriptsByTheirDecompiledSource) {
  ResetInstructionTable();
  // Compiling and turning bytes back into source both need the instruction table, so it is reset
  // and loaded from the test data first.
  ASSERT_TRUE(LoadInstructionTable(VESPERA_TEST_SOURCE_DIR "/data/INIs/asm_inst.ini").ok);
  // The compare tool's comparer must carry a source function; without one, files could only be
  // compared by their bytes.
  const ScriptSourceFn& source = form->CompareTool()->Comparer().ScriptSource();
  ASSERT_TRUE(source);
  script_testing::GeneratedTree g;
  script_testing::BuildGeneratedTree(g);
  // A .cpi file in the first tree that the compiler uses as the place the script belongs to.
  TTreeNode* place = script_testing::PackedFile(g.tree, g.module, "s.cpi", {0});
  auto compile = [&](const std::string& statement) {
    // Wraps the one statement in a script body with the class directives the compiler expects.
    const CompileOutcome out =
        CompileScript(place, "s", {"#Script s()", "{", "#Default Class Gen", "#Private Class Gen", statement, "}"});
    EXPECT_FALSE(out.Assembled.Bytes.empty());
    return out.Assembled.Bytes;
  };
  const std::vector<std::uint8_t> bytes = compile("COUNT = 4242;");
  std::vector<std::uint8_t> padded = bytes;
  // Twenty extra bytes after the code change the file's size but not the source read back from it.
  for (std::uint8_t i = 1; i <= 20; ++i) padded.push_back(i);  // past the code: other bytes, the same source
  // The two images of a compare: the same script name in each.
  script_testing::GeneratedTree g2, g3;
  script_testing::BuildGeneratedTree(g2);
  script_testing::BuildGeneratedTree(g3);
  // a and b sit in separate trees with the same name. c holds a script whose constant differs by
  // one, so its source differs.
  TTreeNode* a = script_testing::PackedFile(g.tree, g.module, "s.cpz", bytes);
  TTreeNode* b = script_testing::PackedFile(g2.tree, g2.module, "s.cpz", padded);
  TTreeNode* c = script_testing::PackedFile(g3.tree, g3.module, "s.cpz", compile("COUNT = 4243;"));
  ASSERT_NE(a->Data()->Size, b->Data()->Size);  // equal stored sizes would decide by bytes alone
  ASSERT_FALSE(source(*a).empty());
  EXPECT_EQ(source(*a), source(*b));
  // By bytes alone a and b differ, with the source function they compare equal, and a and c still
  // differ because their source does.
  EXPECT_FALSE(FilesCompareEqual(*a, *b));
  EXPECT_TRUE(FilesCompareEqual(*a, *b, source));
  EXPECT_FALSE(FilesCompareEqual(*a, *c, source));
}

TEST_F(ToolCommands, CompareAndAreaWindowsOpenFromTheirCommands) {
  OpenNokiaImage();
  Configuration().LastFirmwareTypeOpened = 2;  // the compare starts with the kind last opened
  form->Action("ToolButton28")->trigger();
  FirmwareCompareWindow* compare = form->findChild<FirmwareCompareWindow*>();
  ASSERT_NE(compare, nullptr);
  EXPECT_TRUE(compare->isVisible());
  // The compare window takes its title from the tooltip of the action that opened it.
  EXPECT_EQ(compare->windowTitle(), form->Action("ToolButton28")->toolTip());
  // Compare two other images: the open image and its tree are not touched.
  std::vector<TestModule> other = SampleModules();
  // The two compared images differ only in one packed file of the third module, and the report in
  // Memo1 is expected to name GAMES:game.cpz.
  other[2].files[0].bytes = PackedObject(77, 200);
  const std::string a = dir.Path("a.bin").string(), b = dir.Path("b.bin").string();
  BuildTestImage(2, SampleModules()).WriteTo(a);
  BuildTestImage(2, other).WriteTo(b);
  compare->findChild<QLineEdit*>("Edit1")->setText(QString::fromStdString(a));
  compare->findChild<QLineEdit*>("Edit2")->setText(QString::fromStdString(b));
  // The title is spoiled on purpose. After the compare it must again read from the open nokia.bin,
  // not from a or b.
  form->setWindowTitle("changed");
  QTest::mouseClick(compare->findChild<QPushButton*>("Button1"), Qt::LeftButton);
  EXPECT_TRUE(compare->findChild<QPlainTextEdit*>("Memo1")->toPlainText().contains("GAMES:game.cpz"));
  EXPECT_EQ(form->windowTitle(), "Vespera - nokia.bin");
  // The compare loads its own images, and the window's tree keeps the open image's two roots.
  EXPECT_EQ(form->HETreeView1()->Items().RootCount(), 2);
  EXPECT_EQ(form->HETreeView1()->Items().GetFirstNode()->Text(), "nokia.bin");
  compare->close();

  form->Action("ModificaFATaddresses1")->trigger();
  AreaAddressesDialog* areas = form->findChild<AreaAddressesDialog*>();
  ASSERT_NE(areas, nullptr);
  ASSERT_TRUE(areas->isVisible());
  auto* edit3 = areas->findChild<QLineEdit*>("Edit3");
  // Edit3 shows DirPos in hex. Typing "ABC" and pressing Button1 stores 0xABC.
  EXPECT_EQ(edit3->text().toUInt(nullptr, 16), CurrentFirmware->DirPos);
  edit3->setText("ABC");
  QTest::mouseClick(areas->findChild<QPushButton*>("Button1"), Qt::LeftButton);
  EXPECT_EQ(CurrentFirmware->DirPos, 0xABCu);
  EXPECT_FALSE(form->IsModified()) << "the bounds take effect at the next save";
}

TEST_F(ToolCommands, ProcToolEditsTheOpenImageMarksItModifiedAndRebuildsTheBranch) {
  OpenNokiaImage();
  TTreeModel& tree = form->HETreeView1()->Items();
  ASSERT_EQ(tree.RootCount(), 2);
  // Cleared first, so the modified flag checked after the tool runs can only come from the tool.
  form->SetModified(false);
  const std::string code = dir.Path("code.bin").string();
  // A four-byte code file for the tool to patch into the image.
  std::ofstream(code, std::ios::binary) << "ABCD";

  form->Action("ToolButton31")->trigger();
  ProcHdlPatchWindow* tool = form->findChild<ProcHdlPatchWindow*>();
  ASSERT_NE(tool, nullptr);
  ASSERT_TRUE(tool->isVisible());
  tool->findChild<QLineEdit*>("Edit1")->setText(QString::fromStdString(code));
  QTest::mouseClick(tool->findChild<QPushButton*>("Button2"), Qt::LeftButton);
  // The message is built only when the check fails, so front() is reached only when a question was
  // asked, and it then shows its text.
  EXPECT_TRUE(prompter.asked.empty()) << prompter.asked.front().text;
  EXPECT_TRUE(form->IsModified());
  EXPECT_EQ(CurrentFirmware->FileSize, 0x100004u);
  // Closing the tool rebuilds the HDL branch, so the children are read only after the close.
  tool->close();
  ASSERT_EQ(tree.RootCount(), 2);
  const TTreeNode* first = tree.Root(1)->GetFirstChild();
  // proc_0133 (no code) was the first in the list and is now at the end of the image.
  EXPECT_EQ(tree.Root(1)->GetLastChild()->Text().substr(0, 9), "proc_0133");
  EXPECT_NE(first->Text().substr(0, 9), "proc_0133");
}

// The tool builds the "HDL" branch anew when it closes: a hex editor on a
// procedure closes before the tool opens, through its own question; Cancel
// keeps the editor and the tool shut.
TEST_F(ToolCommands, ProcToolClosesTheEditorsOfTheBranchFirst) {
  OpenNokiaImage();
  TTreeModel& tree = form->HETreeView1()->Items();
  ASSERT_EQ(tree.RootCount(), 2);
  // The first procedure of the HDL branch, which the hex editor opens.
  TTreeNode* proc = tree.Root(1)->GetFirstChild();
  ASSERT_NE(proc, nullptr);
  form->Editors().OpenHexEditor(proc, false);
  ASSERT_EQ(form->Editors().Windows().size(), 1u);
  EditorWindow* editor = form->Editors().Windows().front();
  // Marked modified, so closing this editor asks its own Yes/No/Cancel question.
  editor->MarkModified();

  // Cancel on the editor's question keeps the editor open. The tool then explains with message 11
  // and does not open.
  prompter.answers = {Answer::Cancel};
  form->Action("ToolButton31")->trigger();
  ASSERT_EQ(prompter.asked.size(), 2u) << "the editor's own question, then why the tool stays shut";
  EXPECT_EQ(prompter.asked[0].buttons, Buttons::YesNoCancel);
  EXPECT_EQ(prompter.LastMessageId(), 11);
  ASSERT_EQ(form->Editors().Windows().size(), 1u);
  EXPECT_EQ(form->Editors().Windows().front(), editor);
  const ProcHdlPatchWindow* tool = form->findChild<ProcHdlPatchWindow*>();
  EXPECT_TRUE(tool == nullptr || !tool->isVisible());

  // No discards the editor's changes, so the editor closes and the tool opens.
  prompter.answers = {Answer::No};
  form->Action("ToolButton31")->trigger();
  EXPECT_TRUE(form->Editors().Windows().empty());
  ASSERT_NE(form->findChild<ProcHdlPatchWindow*>(), nullptr);
  EXPECT_TRUE(form->findChild<ProcHdlPatchWindow*>()->isVisible());
  form->findChild<ProcHdlPatchWindow*>()->close();
}

}  // namespace
}  // namespace vespera::ui
