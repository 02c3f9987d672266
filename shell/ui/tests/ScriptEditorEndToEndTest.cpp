// A user's round trip through the main window with a script: a new script
// from the Insert menu, a statement typed into its editor, compiled with the
// built-in compiler and stored, the image saved, opened again and the
// script read back from the file.
#include <gtest/gtest.h>

#include <QAction>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QPushButton>
#include <QTest>
#include <QToolButton>
#include <algorithm>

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

TEST(ScriptEditorEndToEnd, ANewScriptWrittenCompiledStoredSavedAndReopened) {
  ResetWindowSettings();
  TestDir folder("script_e2e");
  UseProgramFolder(folder.path() / "program");
  std::filesystem::create_directories(Folders().HighlightersDir);
  std::filesystem::copy_file(VESPERA_TEST_SOURCE_DIR "/data/Highlighters/VesperaQuillet.hgl",
                             Folders().HighlightersDir / "VesperaQuillet.hgl");
  ResetInstructionTable();
  ASSERT_TRUE(LoadInstructionTable(VESPERA_TEST_SOURCE_DIR "/data/INIs/asm_inst.ini").ok);
  LoadVariableTypes(VESPERA_TEST_SOURCE_DIR "/data/INIs/Var.ini");
  ScriptedPrompter prompter;
  ScopedPrompter installed{&prompter};
  testimage::ImageOptions options;
  options.spareFileEntries = 4;
  const std::filesystem::path image = folder.path() / "sat.bin";
  testimage::BuildTestImage(2, testimage::SampleModules(), options).WriteTo(image);
  auto form = std::make_unique<MainWindow>();
  form->resize(1000, 700);
  form->show();
  ASSERT_TRUE(form->OpenFirmware(QString::fromStdString(image.string()), 2));
  auto module = [&] { return form->HETreeView1()->Items().GetFirstNode()->GetFirstChild(); };

  form->HETreeView1()->SetSelected(module());
  form->UpdateActions();
  prompter.inputs = {std::string("tune")};
  form->Action("NuovoCpi1")->trigger();
  ASSERT_NE(form->MdiArea()->activeSubWindow(), nullptr);
  auto* editor = qobject_cast<ScriptEditorWindow*>(form->MdiArea()->activeSubWindow()->widget());
  ASSERT_NE(editor, nullptr);
  EXPECT_EQ(editor->windowTitle().toStdString(), "Script editor - " + module()->Text() + ":tune.cpi");
  editor->Editor().setCursorPosition(1, 1);  // after "{"
  QTest::keyClick(&editor->Editor(), Qt::Key_Return);
  QTest::keyClicks(&editor->Editor(), "Write_Trace($TraceMessCat_01, \"tuned\");");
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
  ReleaseWindow(form);
}

}  // namespace
}  // namespace vespera::ui
