// The whole-image jobs through the main window's menus, the log window
// JobLogWindow and the Zetra option picker ZetraOptionsDialog, on the offscreen platform;
// the Zetra jobs run the real Zetra built beside the tests.
#include <gtest/gtest.h>

#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QLineEdit>
#include <QListWidget>
#include <QScrollBar>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QPushButton>
#include <QTimer>
#include <filesystem>
#include <fstream>

#include "base/files/SafeFile.h"
#include "base/messages/MessageIds.h"
#include "base/messages/Prompter.h"
#include "base/testing/TestDir.h"
#include "firmware/image/TFirmware.h"
#include "scripts/model/testing/JobImage.h"
#include "scripts/ui/ScriptEditControl.h"
#include "scripts/ui/ScriptEditorWindow.h"
#include "shell/core/FileCommands.h"
#include "shell/core/ZetraOptions.h"
#include "shell/ui/JobCommands.h"
#include "shell/ui/THETreeView.h"
#include "shell/ui/SettingsWindow.h"
#include "shell/ui/JobLogWindow.h"
#include "shell/ui/ZetraOptionsDialog.h"
#include "shell/ui/tests/MainWindowState.h"
#include "uikit/testing/ChildControls.h"

using namespace vespera::shell;

namespace vespera::ui {
namespace {

namespace fs = std::filesystem;
using namespace vespera::ui::testing;

// Whole contents of a file as a string, so callers can compare or search it.
std::string ReadText(const fs::path& p) {
  std::string s;
  ReadWholeFile(p, s);
  return s;
}

// Matches a substring of any row, so a row with text around the wanted words also counts.
bool HasItem(const QListWidget* list, const QString& text) {
  for (int i = 0; i < list->count(); ++i)
    if (list->item(i)->text().contains(text)) return true;
  return false;
}

// Each test gets a fresh program folder holding the copied INI files and highlighters, a main
// window with the job image built into its tree and the root selected, and Zetra pointed at the
// test build.
class JobWindows : public ::testing::Test {
 protected:
  void SetUp() override {
    ResetWindowSettings();
    UseProgramFolder(folder.path());
    const fs::path data = fs::path(VESPERA_TEST_SOURCE_DIR) / "data";
    for (const char* ini : {"asm_inst.ini", "Var.ini", "ZetraOpt.ini"})
      fs::copy_file(data / "INIs" / ini, folder.path() / "INIs" / ini);
    fs::copy(data / "Highlighters", folder.path() / "Highlighters");
    // No session export folder is carried over from an earlier test in the same process.
    SessionExportDir().clear();
    form = std::make_unique<MainWindow>();
    form->FormCreate();
    // Zetra is configured as a folder: the parent of the test program's path.
    Configuration().Zetra = fs::path(job_testing::ZetraProgram()).parent_path().string();
    root = job_testing::BuildJobImage(form->HETreeView1()->Items());
    delete CurrentFirmware;
    CurrentFirmware = new TFirmware;
    CurrentFirmware->FileName = "genimage.bin";
    CurrentFirmware->Loaded = true;
    // Applies the open-image command state with the compiler kind currently checked, so the job
    // commands can be enabled.
    form->ApplyChanges(OpenCommandChanges(true, 13, false, false, form->CheckedCompilerKind()));
    form->HETreeView1()->SetSelected(root);
  }
  void TearDown() override { ReleaseWindow(form); }

  QAction* A(const char* name) { return form->Action(name); }
  JobLogWindow* Log() { return form->Jobs().LogWindow(); }
  // Handles events until the log window's job ended (its Close button comes back).
  void WaitForJob() {
    // Waits at most 20000 passes; the log must also be visible, so a call made before the job has
    // shown its window keeps waiting instead of passing at once.
    for (int round = 0; round < 20000; ++round) {
      QApplication::processEvents(QEventLoop::AllEvents, 20);
      if (Log()->isVisible() && !Log()->Running() && In<QPushButton>(Log(), "Button1")->isEnabled()) return;
    }
    ADD_FAILURE() << "the job did not end";
  }
  // Script editor sub-windows in listing mode, in the MDI area's own order; the tests take the
  // first one as the CCC listing and check its caption.
  std::vector<ScriptEditorWindow*> ListingWindows() {
    std::vector<ScriptEditorWindow*> out;
    for (QMdiSubWindow* w : form->MdiArea()->subWindowList())
      if (auto* f = qobject_cast<ScriptEditorWindow*>(w->widget()); f && f->ListingMode()) out.push_back(f);
    return out;
  }

  TestDir folder{"jobwindows"};
  ScriptedPrompter prompter;
  // Built after prompter, whose address it takes, and destroyed before it.
  ScopedPrompter installed{&prompter};
  std::unique_ptr<MainWindow> form;
  TTreeNode* root = nullptr;
};

TEST_F(JobWindows, ZetraJobsRunInTheLogAndTakeBackTheEditOfAListingWindow) {
  A("UsaZetra1")->trigger();
  ASSERT_TRUE(A("ToolButton42")->isEnabled());
  A("ToolButton42")->trigger();
  WaitForJob();
  JobLogWindow* log = Log();
  EXPECT_EQ(log->windowTitle(), "Log");
  EXPECT_EQ(In<QPushButton>(log, "Button2")->text(), "Save the log");
  EXPECT_EQ(In<QPushButton>(log, "Button3")->text(), "Cancel");
  EXPECT_EQ(In<QPushButton>(log, "Button1")->text(), "Close");
  EXPECT_FALSE(In<QPushButton>(log, "Button3")->isEnabled());
  EXPECT_TRUE(In<QPushButton>(log, "Button2")->isEnabled());
  auto* list = In<QListWidget>(log, "ListBox1");
  // One list row per line of the log model; the last row is current, so the list ends on the final
  // summary.
  EXPECT_EQ(list->count(), static_cast<int>(log->Log().Lines().size()));
  EXPECT_TRUE(HasItem(list, "-sqOTW0012Q ~genima"));
  EXPECT_EQ(list->currentRow(), list->count() - 1);
  EXPECT_EQ(list->currentItem()->text(), "  0 Errors");
  EXPECT_TRUE(A("ToolButton41")->isEnabled());
  EXPECT_TRUE(A("ToolButton44")->isEnabled());
  // This command is enabled only once the listings have been opened, as the checks below show.
  EXPECT_FALSE(A("ToolButton45")->isEnabled());
  EXPECT_FALSE(form->IsModified());
  In<QPushButton>(log, "Button1")->click();
  EXPECT_FALSE(log->isVisible());

  A("ToolButton44")->trigger();
  ASSERT_EQ(ListingWindows().size(), 2u);
  EXPECT_TRUE(form->Jobs().CccListingOpen());
  EXPECT_TRUE(A("ToolButton45")->isEnabled());
  // While the listings are open no job runs.
  A("ToolButton45")->trigger();
  QApplication::processEvents();
  EXPECT_FALSE(log->isVisible());

  ScriptEditorWindow* ccc = ListingWindows()[0];
  EXPECT_TRUE(ccc->CaptionText().endsWith(" - CCC"));
  std::vector<std::string> lines = ccc->Editor().Lines();
  // Editing the first constant gives the CCC listing a change to take back; with no constant there
  // is nothing to test.
  ASSERT_TRUE(job_testing::AddOneToFirstConstant(lines));
  ccc->Editor().SetLines(lines);
  prompter.answers = {Answer::Yes};  // "Save changes?" of the edited listing
  form->MdiArea()->closeAllSubWindows();
  QApplication::processEvents();
  // Closed sub-windows are deleted later; plain processEvents does not deliver deferred deletes
  // posted from the same loop level, so without this the closed listings would still be found.
  QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
  EXPECT_TRUE(ListingWindows().empty());
  EXPECT_FALSE(form->Jobs().CccListingOpen());
  EXPECT_FALSE(form->Jobs().VarListingOpen());

  A("ToolButton45")->trigger();
  WaitForJob();
  // Compile and update took back the edited script s000.cpi from the saved listing, and the image
  // is now modified.
  EXPECT_TRUE(HasItem(list, "Taken back: mod0/s000.cpi"));
  EXPECT_TRUE(HasItem(list, "1 object taken back."));
  EXPECT_TRUE(form->IsModified());
}

// File > Save As under a new name renames the image (its root and its file name) after the
// listings were made: Find/Replace opens the listings of the session, and the edit of the CCC
// listing comes back through Compile and update.
TEST_F(JobWindows, AfterSaveAsTheListingJobsKeepTheirSession) {
  A("UsaZetra1")->trigger();
  A("ToolButton42")->trigger();
  WaitForJob();
  In<QPushButton>(Log(), "Button1")->click();
  // What a Save As under "renamed.bin" does to the image and its tree.
  CurrentFirmware->FileName = "renamed.bin";
  root->SetText("renamed.bin");

  A("ToolButton44")->trigger();
  // front() is read only when the check fails, that is when asked is not empty.
  EXPECT_TRUE(prompter.asked.empty()) << prompter.asked.front().text;
  ASSERT_EQ(ListingWindows().size(), 2u);
  ScriptEditorWindow* ccc = ListingWindows()[0];
  std::vector<std::string> lines = ccc->Editor().Lines();
  ASSERT_TRUE(job_testing::AddOneToFirstConstant(lines));
  ccc->Editor().SetLines(lines);
  prompter.answers = {Answer::Yes};  // "Save changes?" of the edited listing
  form->MdiArea()->closeAllSubWindows();
  QApplication::processEvents();
  QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
  ASSERT_TRUE(ListingWindows().empty());

  A("ToolButton45")->trigger();
  WaitForJob();
  auto* list = In<QListWidget>(Log(), "ListBox1");
  // The log line still carries the session's name from before the rename, so the jobs find the
  // listings made under the old name.
  EXPECT_TRUE(HasItem(list, "-BOqT ~genima"));
  EXPECT_TRUE(HasItem(list, "Taken back: mod0/s000.cpi"));
  EXPECT_TRUE(form->IsModified());
}

TEST_F(JobWindows, AfterAZetraJobTheBuiltInCompilersJobsComeBackWithIt) {
  const char* recompile[] = {"ToolButton47", "ToolButton48", "ToolButton49", "Ricompilatutto1",
                             "Ricompilaedeliminacommenti1", "RicompilaedeliminaWriteTraces1"};
  for (const char* name : recompile) EXPECT_TRUE(A(name)->isEnabled()) << name;
  A("UsaZetra1")->trigger();
  A("ToolButton42")->trigger();
  WaitForJob();
  In<QPushButton>(Log(), "Button1")->click();
  // Switching back to the built-in compiler after a Zetra job must show and enable its recompile
  // commands again.
  A("UsaCompilatoreInterno1")->trigger();
  ASSERT_EQ(form->CheckedCompilerKind(), kInternalCompiler);
  for (const char* name : recompile) {
    EXPECT_TRUE(A(name)->isVisible()) << name;
    EXPECT_TRUE(A(name)->isEnabled()) << name;
  }
}

TEST_F(JobWindows, BuiltInDecompileAllOpensAListingWindowOnItsLines) {
  ASSERT_EQ(form->CheckedCompilerKind(), kInternalCompiler);
  A("ToolButton42")->trigger();
  WaitForJob();
  EXPECT_TRUE(HasItem(In<QListWidget>(Log(), "ListBox1"), "Script: s003.cpi"));
  const auto windows = ListingWindows();
  ASSERT_EQ(windows.size(), 1u);
  const std::vector<std::string> text = windows[0]->Editor().Lines();
  EXPECT_NE(std::find(text.begin(), text.end(), "Script: s003.cpi"), text.end());
  EXPECT_FALSE(form->Jobs().CccListingOpen());
}

TEST_F(JobWindows, WhileAJobRunsItsCommandsAreHeldAndTheWindowsCloseOnlyAfterIt) {
  bool checked = false;
  QTimer probe;
  probe.setInterval(0);
  // A zero-interval timer fires on every event-loop pass, so it also runs inside the job's own
  // event handling; it waits for the first pass where the job is running and checks only once.
  QObject::connect(&probe, &QTimer::timeout, form.get(), [&] {
    // The job is running: it handles events between the scripts.
    if (!Log()->Running()) return;
    probe.stop();
    checked = true;
    EXPECT_TRUE(Log()->Running());
    EXPECT_FALSE(A("ToolButton47")->isEnabled());
    EXPECT_FALSE(A("UsaZetra1")->isEnabled());
    EXPECT_FALSE(In<QPushButton>(Log(), "Button1")->isEnabled());
    // Esc, close and closing the main window are all refused while the job runs: the log stays
    // visible and the main window's close is postponed.
    Log()->reject();  // Esc
    Log()->close();
    EXPECT_TRUE(Log()->isVisible());
    EXPECT_FALSE(form->close());  // put off until the job ended
  });
  probe.start();
  // The close that runs after the job asks whether to save the changed image; No lets it close
  // without writing.
  prompter.answers = {Answer::No};  // the image changed: no saving at the close
  A("ToolButton47")->trigger();
  WaitForJob();
  ASSERT_TRUE(checked);
  EXPECT_TRUE(A("ToolButton47")->isEnabled());
  EXPECT_TRUE(A("UsaZetra1")->isEnabled());
  // The postponed close empties the tree, which may take a few event passes once the job has
  // ended.
  for (int i = 0; i < 50 && form->HETreeView1()->Items().GetFirstNode(); ++i) QApplication::processEvents();
  EXPECT_EQ(form->HETreeView1()->Items().GetFirstNode(), nullptr);  // the close came after the job
}

TEST_F(JobWindows, TheLogRunsItsJobOncePerShowingAndStopEndsTheChild) {
  JobLogWindow* log = Log();
  int runs = 0;
  ChildOutcome outcome;
  log->Start([&] {
    ++runs;
    log->Log().Add("first");
    // Output arrives in pieces: the partial line waits until a newline ends it, so the two pieces
    // make one row "half a line", and the second line becomes a row of its own.
    log->Log().AddOutput("half a li");
    log->Log().AddOutput("ne\n\xe8t\xe9\n");
    // Showing and activating the window again neither runs the job again nor clears a Stop.
    log->Log().RequestStop();
    log->Start([&] { ++runs; });
    log->activateWindow();
    QApplication::processEvents();
    EXPECT_TRUE(log->Log().StopRequested());
    // The Cancel click is queued to arrive while Run waits on the child; it must end the
    // 600-second sleep, and Run reports the outcome as Stopped.
    QTimer::singleShot(0, log, [&] { In<QPushButton>(log, "Button3")->click(); });
    outcome = log->Runner().Run({"/bin/sleep", {"600"}, {}}, {});
  });
  WaitForJob();
  EXPECT_EQ(runs, 1);
  EXPECT_EQ(outcome.end, ChildOutcome::End::Stopped);
  auto* list = In<QListWidget>(log, "ListBox1");
  ASSERT_EQ(list->count(), 3);
  EXPECT_EQ(list->item(1)->text(), "half a line");
  // The bytes of this line are read as Latin-1, as the expected text shows.
  EXPECT_EQ(list->item(2)->text(), QString::fromLatin1("\xe8t\xe9"));

  const fs::path saved = folder.path() / "log.txt";
  prompter.files.push_back(FileChoice{true, {saved.string()}, 1});
  In<QPushButton>(log, "Button2")->click();
  EXPECT_EQ(prompter.fileRequests.back().filter, Msg(kMsgTextFileFilter));
  // Saving writes every row ended by CR LF, the last one included.
  EXPECT_EQ(ReadText(saved), "first\r\nhalf a line\r\n\xe8t\xe9\r\n");
  // A path inside folders that do not exist cannot be written: the user is told, and the message
  // names the path.
  prompter.files.push_back(FileChoice{true, {(folder.path() / "no" / "such" / "log.txt").string()}, 1});
  In<QPushButton>(log, "Button2")->click();
  ASSERT_FALSE(prompter.asked.empty());
  EXPECT_EQ(prompter.asked.back().messageId, kMsgCannotWriteFile);
  EXPECT_NE(prompter.asked.back().text.find((folder.path() / "no" / "such" / "log.txt").string()), std::string::npos);
}

// A line longer than the first one is shown whole, the list scrolling sideways to it: a message
// of a job (Zetra's error naming a line and what to fix) is never cut short to the first line's width.
TEST_F(JobWindows, TheLogShowsALongLineWhole) {
  JobLogWindow* log = Log();
  const std::string line = "Error    E0019 ~sample.ccc      19: Sintax               script <game.cpz>: `else {` "
                           "does not stand right after the } of its if: a statement between them belongs to neither";
  log->Start([&] {
    log->Log().Add("> Zetra");
    // Processing events here lays the list out while it holds only the short first line, so the
    // long line must widen the scroll range afterwards.
    QApplication::processEvents();  // the list laid out with its first line alone
    log->Log().Add(line);
  });
  WaitForJob();
  auto* list = In<QListWidget>(log, "ListBox1");
  ASSERT_EQ(list->count(), 2);
  const int needed = list->fontMetrics().horizontalAdvance(QString::fromStdString(line));
  // Scrolled across, the list shows the line to its end; no part of it is elided.
  QApplication::processEvents();
  // Scroll range plus visible width must cover the line's full pixel width, so scrolling to the
  // end reaches its last character.
  EXPECT_GE(list->horizontalScrollBar()->maximum() + list->viewport()->width(), needed);
  EXPECT_EQ(list->textElideMode(), Qt::ElideNone);
}

TEST_F(JobWindows, EditMenuExtractsCodeAndDecompilesToSourceFiles) {
  ASSERT_TRUE(A("Extraertodoelcdigo1")->isEnabled());
  prompter.files.push_back(FileChoice{true, {folder.path().string()}, 1});
  A("ToolButton26")->trigger();
  // Extracting code writes Scripts.txt into the chosen folder and remembers that folder as the
  // last export directory.
  EXPECT_NE(ReadText(folder.path() / "Scripts.txt").find("Script: s002.cpi"), std::string::npos);
  EXPECT_EQ(Configuration().LastExportDirectory, folder.path().string());

  // Refreshes the actions' enabled states before the next command is checked.
  form->UpdateActions();
  ASSERT_TRUE(A("Estraiedecompila1")->isEnabled());
  prompter.files.push_back(FileChoice{true, {folder.path().string()}, 1});
  A("Estraiedecompila1")->trigger();
  WaitForJob();
  EXPECT_EQ(ReadText(folder.path() / "genimage" / "mod2" / "s002.cpi").rfind("#Script s002(", 0), 0u);
}

TEST_F(JobWindows, OptionPickerMarksTheWordsLinesAndGivesBackTheCheckedOnes) {
  ZetraOptionsDialog picker(form.get());
  std::vector<std::string> list;
  // Twelve lines from "-a option" to "-l option"; a page shows ten, so the second page holds only
  // k and l.
  for (int i = 0; i < 12; ++i) list.push_back("-" + std::string(1, static_cast<char>('a' + i)) + " option");
  // Each line whose option letter is in the word starts checked: c on the first page and k on the
  // second; z has no line.
  picker.Prepare("kcz", list);
  EXPECT_EQ(picker.windowTitle(), "Zetra Options");
  EXPECT_EQ(In<QPushButton>(&picker, "Button1")->text(), "Previous");
  EXPECT_EQ(In<QPushButton>(&picker, "Button2")->text(), "Next");
  EXPECT_TRUE(In<QCheckBox>(&picker, "CheckBox3")->isChecked());
  EXPECT_EQ(In<QCheckBox>(&picker, "CheckBox3")->text(), "-c option");
  EXPECT_FALSE(In<QPushButton>(&picker, "Button1")->isEnabled());
  In<QCheckBox>(&picker, "CheckBox1")->setChecked(true);
  In<QPushButton>(&picker, "Button2")->click();
  EXPECT_EQ(picker.Page(), 1);
  EXPECT_TRUE(In<QCheckBox>(&picker, "CheckBox1")->isChecked());  // k, the 11th line
  EXPECT_TRUE(In<QCheckBox>(&picker, "CheckBox3")->isHidden());
  EXPECT_FALSE(In<QPushButton>(&picker, "Button2")->isEnabled());
  In<QCheckBox>(&picker, "CheckBox2")->setChecked(true);
  In<QPushButton>(&picker, "Button3")->click();
  // The result lists the checked letters in list order: a and l checked by hand, c and k from the
  // word, and z dropped, giving "ackl".
  EXPECT_EQ(picker.Result(), "ackl");

  // An empty list says so and gives the word back as it was.
  ZetraOptionsDialog empty(form.get());
  // With no option lines the picker reports the count to the user, and OK returns the word
  // unchanged.
  empty.Prepare("sq", {});
  EXPECT_EQ(prompter.LastMessageId(), kMsgZetraOptionCount);
  In<QPushButton>(&empty, "Button3")->click();
  EXPECT_EQ(empty.Result(), "sq");

  // The settings window's option buttons open it on their field.
  form->Action("Settings1")->trigger();
  SettingsWindow* settings = form->SettingsPanel();
  // Queued to run inside the modal picker's own event loop, which the settings button opens, so it
  // can uncheck -s and press OK.
  QTimer::singleShot(0, form.get(), [&] {
    auto* open = qobject_cast<ZetraOptionsDialog*>(QApplication::activeModalWidget());
    ASSERT_NE(open, nullptr);
    EXPECT_TRUE(In<QCheckBox>(open, "CheckBox1")->isChecked());  // -s
    In<QCheckBox>(open, "CheckBox1")->setChecked(false);
    In<QPushButton>(open, "Button3")->click();
  });
  In<QPushButton>(settings, "Button3")->click();
  EXPECT_EQ(In<QLineEdit>(settings, "Edit2")->text(), "OqQW0012");  // list order, -s gone
}

}  // namespace
}  // namespace vespera::ui
