// Under the program's own application object: a job whose work throws ends
// at the event loop in a box that names the reason, the log window can be
// closed, the job commands come back and the image stays as it was.
#include <gtest/gtest.h>

#include <clocale>
#include <cstdio>

#include <QAction>
#include <QPushButton>
#include <QTest>
#include <filesystem>
#include <fstream>
#include <functional>
#include <memory>
#include <stdexcept>

#include "base/messages/LangMessages.h"
#include "base/messages/MessageIds.h"
#include "base/messages/Prompter.h"
#include "base/testing/TestDir.h"
#include "firmware/image/TFirmware.h"
#include "firmware/testing/TreeFixture.h"
#include "shell/core/FileCommands.h"
#include "shell/ui/GuardedApplication.h"
#include "shell/ui/JobCommands.h"
#include "shell/ui/THETreeView.h"
#include "shell/ui/JobLogWindow.h"
#include "shell/ui/tests/MainWindowState.h"

using namespace vespera::shell;

namespace vespera::ui {
namespace {

namespace fs = std::filesystem;
using namespace vespera::ui::testing;

class GuardedEnvironment : public ::testing::Environment {
 public:
  void SetUp() override {
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
    // A user's numbers of another form than the C library's own.
    qputenv("LC_NUMERIC", "C.UTF-8");
    app_ = std::make_unique<GuardedApplication>(argc_, argv_);
  }
  void TearDown() override { app_.reset(); }

 private:
  int argc_ = 1;
  char name_[16] = "guard_tests";
  char* argv_[2] = {name_, nullptr};
  std::unique_ptr<GuardedApplication> app_;
};

const auto* const kEnvironment = ::testing::AddGlobalTestEnvironment(new GuardedEnvironment);

// Answers as scripted, but the question about a script that is already
// there fails with `fault`.
class FailingPrompter : public ScriptedPrompter {
 public:
  std::function<void()> fault;
  Answer Ask(BoxKind kind, Buttons buttons, int messageId, const std::string& text) override {
    if (messageId == kMsgAlreadyThere && fault) fault();
    return ScriptedPrompter::Ask(kind, buttons, messageId, text);
  }
};

// Reals are written and read with a point whatever the user's locale says.
TEST(GuardedApplication, KeepsTheNumbersOfTheCLibrary) {
  EXPECT_STREQ(std::setlocale(LC_NUMERIC, nullptr), "C");
  char text[16];
  std::snprintf(text, sizeof text, "%.1f", 1.5);
  EXPECT_STREQ(text, "1.5");
}

struct FaultCase {
  const char* name;
  std::function<void()> fault;
  std::string told;  // what the box says after the message's own words
};

TEST(GuardedApplication, AJobThatThrowsEndsInABoxAndLeavesTheLogClosableAndTheImageAsItWas) {
  ResetMessagesToDefaults();
  const FaultCase cases[] = {
      {"a standard exception", [] { throw std::runtime_error("disk on fire"); }, "disk on fire"},
      {"anything else", [] { throw 42; }, Msg(kMsgUnknownErrorKind)},
  };
  for (const FaultCase& c : cases) {
    SCOPED_TRACE(c.name);
    ResetWindowSettings();
    TestDir dir("guard");
    FailingPrompter prompter;
    prompter.fault = c.fault;
    ScopedPrompter installed(&prompter);
    auto form = std::make_unique<MainWindow>();
    TTreeModel& tree = form->HETreeView1()->Items();
    TTreeNode* root = Dir(tree, nullptr, "fw.bin");
    TTreeNode* module = Dir(tree, root, "MOD1");
    TTreeNode* script = FileOfSize(tree, module, "a.cpi", 10);
    const std::vector<std::uint8_t> before(script->Data()->data(), script->Data()->data() + script->Data()->Size);
    delete CurrentFirmware;
    CurrentFirmware = new TFirmware;
    CurrentFirmware->FileName = "fw.bin";
    CurrentFirmware->Loaded = true;
    form->ApplyChanges(OpenCommandChanges(true, 13, false, false, form->CheckedCompilerKind()));
    form->SetModified(false);
    form->HETreeView1()->SetSelected(module);
    const bool recompileBefore = form->Action("Ricompilatutto1")->isEnabled();

    const fs::path source = dir.path() / "a.cpi";
    std::ofstream(source) << "#Script a()\n{\n}\n";
    FileChoice chosen;
    chosen.accepted = true;
    chosen.paths = {source.string()};
    prompter.files.push_back(chosen);
    form->Jobs().ImportAndCompile();

    JobLogWindow* log = form->Jobs().LogWindow();
    auto* close = log->findChild<QPushButton*>("Button1");
    ASSERT_NE(close, nullptr);
    for (int round = 0; round < 2000 && !prompter.WasAsked(kMsgUnexpectedError); ++round)
      QApplication::processEvents(QEventLoop::AllEvents, 20);
    ASSERT_TRUE(prompter.WasAsked(kMsgUnexpectedError));
    EXPECT_EQ(prompter.asked.back().kind, BoxKind::Error);
    EXPECT_EQ(prompter.asked.back().text, FormatMsg(kMsgUnexpectedError, {c.told}));

    EXPECT_FALSE(log->Running());
    EXPECT_TRUE(close->isEnabled());
    EXPECT_FALSE(form->Jobs().Busy());
    EXPECT_EQ(form->Action("Ricompilatutto1")->isEnabled(), recompileBefore) << "the held job commands are back";
    QTest::mouseClick(close, Qt::LeftButton);
    EXPECT_FALSE(log->isVisible());

    EXPECT_FALSE(form->IsModified());
    ASSERT_EQ(module->Count(), 1);
    EXPECT_EQ(module->GetFirstChild(), script);
    EXPECT_EQ(std::vector<std::uint8_t>(script->Data()->data(), script->Data()->data() + script->Data()->Size),
              before);
    ReleaseWindow(form);
  }
}

}  // namespace
}  // namespace vespera::ui
