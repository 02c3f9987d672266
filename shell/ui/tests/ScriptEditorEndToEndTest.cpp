// A user's round trip through the main window with a script: a new script
// from the Insert menu, a statement typed into its editor, compiled with the
// built-in compiler and stored, the image saved, opened again and the
// script read back from the file; and a save that a script's edit not yet
// stored stops, saying so.
#include <gtest/gtest.h>

#include <QAction>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QPushButton>
#include <QTest>
#include <QToolButton>
#include <algorithm>

#include "base/files/SafeFile.h"
#include "base/messages/LangMessages.h"
#include "base/messages/MessageIds.h"
#include "base/messages/Prompter.h"
#include "base/tables/InstructionTable.h"
#include "base/tables/VariableTypes.h"
#include "base/testing/TestDir.h"
#include "firmware/testing/TestImageBuilder.h"
#include "firmware/tree/TreeHelpers.h"
#include "scripts/model/Decompiler.h"
#include "scripts/ui/ScriptEditControl.h"
#include "scripts/ui/ScriptEditorWindow.h"
#include "shell/ui/THETreeView.h"
#include "shell/ui/MainWindow.h"
#include "shell/ui/tests/MainWindowState.h"

using namespace vespera::shell;

namespace vespera::ui {
namespace {

using namespace vespera::ui::testing;

class ScriptEditorEndToEnd : public ::testing::Test {
 protected:
  void SetUp() override {
    ResetWindowSettings();
    UseProgramFolder(folder.path() / "program");
    std::filesystem::create_directories(Folders().HighlightersDir);
    std::filesystem::copy_file(VESPERA_TEST_SOURCE_DIR "/data/Highlighters/VesperaQuillet.hgl",
                               Folders().HighlightersDir / "VesperaQuillet.hgl");
    ResetInstructionTable();
    ASSERT_TRUE(LoadInstructionTable(VESPERA_TEST_SOURCE_DIR "/data/INIs/asm_inst.ini").ok);
    LoadVariableTypes(VESPERA_TEST_SOURCE_DIR "/data/INIs/Var.ini");
    testimage::ImageOptions options;
    options.spareFileEntries = 4;
    image = folder.path() / "sat.bin";
    testimage::BuildTestImage(2, testimage::SampleModules(), options).WriteTo(image);
    form = std::make_unique<MainWindow>();
    form->resize(1000, 700);
    form->show();
    ASSERT_TRUE(form->OpenFirmware(QString::fromStdString(image.string()), 2));
  }
  void TearDown() override { ReleaseWindow(form); }

  TTreeNode* module() { return form->HETreeView1()->Items().GetFirstNode()->GetFirstChild(); }
  // A new script `name` from the Insert menu, open in its editor, with a
  // statement typed into it.
  ScriptEditorWindow* NewScriptWithAStatement(const std::string& name) {
    form->HETreeView1()->SetSelected(module());
    form->UpdateActions();
    prompter.inputs = {name};
    form->Action("NuovoCpi1")->trigger();
    if (!form->MdiArea()->activeSubWindow()) return nullptr;
    auto* editor = qobject_cast<ScriptEditorWindow*>(form->MdiArea()->activeSubWindow()->widget());
    if (!editor) return nullptr;
    editor->Editor().setCursorPosition(1, 1);  // after "{"
    QTest::keyClick(&editor->Editor(), Qt::Key_Return);
    QTest::keyClicks(&editor->Editor(), "Write_Trace($TraceMessCat_01, \"tuned\");");
    return editor;
  }

  TestDir folder{"script_e2e"};
  std::filesystem::path image;
  ScriptedPrompter prompter;
  ScopedPrompter installed{&prompter};
  std::unique_ptr<MainWindow> form;
};

TEST_F(ScriptEditorEndToEnd, ANewScriptWrittenCompiledStoredSavedAndReopened) {
  ScriptEditorWindow* editor = NewScriptWithAStatement("tune");
  ASSERT_NE(editor, nullptr);
  EXPECT_EQ(editor->windowTitle().toStdString(), "Script editor - " + module()->Text() + ":tune.cpi");
  editor->findChild<QToolButton*>("SpeedButton1")->click();
  ASSERT_TRUE(editor->findChild<QToolButton*>("SpeedButton4")->isEnabled());
  editor->findChild<QToolButton*>("SpeedButton4")->click();
  editor->findChild<QPushButton*>("Button1")->click();  // OK: stored, nothing to ask
  QApplication::processEvents();
  EXPECT_TRUE(form->MdiArea()->subWindowList().isEmpty());
  ASSERT_TRUE(form->Action("Salva1")->isEnabled());
  form->Action("Salva1")->trigger();
  EXPECT_FALSE(form->Action("Salva1")->isEnabled());

  ASSERT_TRUE(form->OpenFirmware(QString::fromStdString(image.string()), 2));
  const TTreeNode* stored = FindSiblingNamed(module()->GetFirstChild(), "tune.cpi");
  ASSERT_NE(stored, nullptr);
  const std::vector<std::string> source = DecompileToSource(*stored);
  EXPECT_TRUE(std::any_of(source.begin(), source.end(), [](const std::string& line) {
    return line.find("Write_Trace($TraceMessCat_01, \"tuned\");") != std::string::npos;
  })) << source.size();
  EXPECT_TRUE(prompter.asked.empty()) << prompter.asked.front().text;
}

// Save or Save As answered Yes for a script editor whose edit is not
// stored: a script is stored only by the editor's own commands, so the
// save stops, and a box names the window and what stores the script and
// says that nothing was saved. No file dialog shows, the image's file
// stays as it was, the editor keeps its edit.
TEST_F(ScriptEditorEndToEnd, ASaveAScriptsEditStopsSaysWhichWhyAndWritesNothing) {
  struct Case {
    const char* command;
    bool compiled;  // compiled without errors, not stored
  };
  const Case cases[] = {{"Salva1", false}, {"FileSaveAsItem", false}, {"Salva1", true}, {"FileSaveAsItem", true}};
  std::string bytes;
  ASSERT_TRUE(ReadWholeFile(image, bytes));
  int n = 0;
  for (const Case& c : cases) {
    const std::string what = std::string(c.command) + (c.compiled ? ", compiled" : ", not compiled");
    ScriptEditorWindow* editor = NewScriptWithAStatement("t" + std::to_string(n++));
    ASSERT_NE(editor, nullptr) << what;
    if (c.compiled) {
      editor->findChild<QToolButton*>("SpeedButton1")->click();
      ASSERT_TRUE(editor->StoreAllowed()) << what;
    }
    ASSERT_TRUE(form->Action(c.command)->isEnabled()) << what;
    prompter.asked.clear();
    prompter.fileRequests.clear();
    prompter.answers = {Answer::Yes};
    prompter.files = {FileChoice{true, {(folder.path() / "copy.bin").string()}, 2}};
    form->Action(c.command)->trigger();
    QApplication::processEvents();

    ASSERT_EQ(prompter.asked.size(), 2u) << what;
    EXPECT_EQ(prompter.asked[0].text, editor->CaptionText().toStdString() + "\n\r" + Msg(kMsgSaveChanges)) << what;
    EXPECT_EQ(prompter.asked[1].messageId, kMsgNothingSavedUnstoredEdit) << what;
    EXPECT_EQ(prompter.asked[1].text, FormatMsg(kMsgNothingSavedUnstoredEdit, {editor->CaptionText().toStdString()}) +
                                          "\r\n" +
                                          FormatMsg(c.compiled ? kMsgScriptCompileNotStored : kMsgScriptTextNotCompiled,
                                                    {Msg(kMsgSaveModifications)}))
        << what;
    EXPECT_TRUE(prompter.fileRequests.empty()) << what;
    EXPECT_FALSE(std::filesystem::exists(folder.path() / "copy.bin")) << what;
    std::string now;
    ASSERT_TRUE(ReadWholeFile(image, now));
    EXPECT_TRUE(now == bytes) << what;
    EXPECT_TRUE(form->IsModified()) << what;
    EXPECT_TRUE(editor->Modificado()) << what;
    EXPECT_EQ(editor->StoreAllowed(), c.compiled) << what;
    editor->SetModificado(false);
    editor->CloseWindow();
  }
}

// File > Open and closing the main window ask every editor window about
// its edit, one after the other. Yes for a script editor whose edit is not
// stored stops the command with a box naming the window and why; Cancel
// ends it with nothing more said. Either way the next editor is not asked,
// no file dialog shows and every window stays open.
TEST_F(ScriptEditorEndToEnd, OpenAndCloseStoppedByAnEditorSayWhichAndWhyAndAskNoFurtherEditor) {
  ScriptEditorWindow* first = NewScriptWithAStatement("first");
  ScriptEditorWindow* second = NewScriptWithAStatement("second");
  ASSERT_NE(first, nullptr);
  ASSERT_NE(second, nullptr);
  const std::string why = FormatMsg(kMsgScriptTextNotCompiled, {Msg(kMsgSaveModifications)});
  struct Case {
    const char* what;
    bool close;  // closing the main window, else File > Open
    Answer answer;
    int box;  // the box after the question, -1: none
  };
  const Case cases[] = {{"open, Yes", false, Answer::Yes, kMsgNothingOpenedUnstoredEdit},
                        {"open, Cancel", false, Answer::Cancel, -1},
                        {"close, Yes", true, Answer::Yes, kMsgNotClosedUnstoredEdit},
                        {"close, Cancel", true, Answer::Cancel, -1}};
  for (const Case& c : cases) {
    prompter.asked.clear();
    prompter.fileRequests.clear();
    prompter.answers = {c.answer, Answer::No, Answer::No};
    prompter.files = {FileChoice{true, {image.string()}, 2}};
    if (c.close)
      form->close();
    else
      form->Action("FileOpenItem")->trigger();
    QApplication::processEvents();

    ASSERT_EQ(prompter.asked.size(), c.box < 0 ? 1u : 2u) << c.what;
    EXPECT_EQ(prompter.asked[0].text, first->CaptionText().toStdString() + "\n\r" + Msg(kMsgSaveChanges)) << c.what;
    if (c.box >= 0) {
      EXPECT_EQ(prompter.asked[1].messageId, c.box) << c.what;
      EXPECT_EQ(prompter.asked[1].text,
                FormatMsg(c.box, {first->CaptionText().toStdString()}) + "\r\n" + why)
          << c.what;
    }
    EXPECT_TRUE(prompter.fileRequests.empty()) << c.what;
    EXPECT_TRUE(form->isVisible()) << c.what;
    EXPECT_EQ(form->MdiArea()->subWindowList().size(), 2) << c.what;
    EXPECT_TRUE(first->Modificado()) << c.what;
    EXPECT_TRUE(second->Modificado()) << c.what;
  }
  for (ScriptEditorWindow* editor : {first, second}) {
    editor->SetModificado(false);
    editor->CloseWindow();
  }
}

}  // namespace
}  // namespace vespera::ui
