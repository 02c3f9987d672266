// Both child runners (the program's QProcess one and the one of the tests
// without a display) against the same contract, with the real Zetra built
// beside these tests: an argument vector never read by a shell, the working
// folder, standard input on the null device, output and errors merged and
// handed over while the child still runs, a program that cannot start, and
// Stop.
#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QTimer>
#include <filesystem>
#include <string>
#include <vector>

#include "base/process/ChildRunner.h"
#include "base/testing/SpawnChildRunner.h"
#include "base/testing/TestDir.h"
#include "uikit/ChildProcessRunner.h"

namespace vespera::ui {
namespace {

const std::filesystem::path kZetra = std::filesystem::path(VESPERA_TEST_BIN_DIR) / "Zetra";

template <class Runner>
class ChildRunnerContract : public ::testing::Test {
 protected:
  Runner runner;
};

using Runners = ::testing::Types<ChildProcessRunner, SpawnChildRunner>;
TYPED_TEST_SUITE(ChildRunnerContract, Runners);

TYPED_TEST(ChildRunnerContract, ArgumentsReachTheProgramAsTheyAreInItsWorkingFolder) {
  TestDir dir("runner");
  std::filesystem::create_directories(dir.path() / "vol ume");
  // A shell would split this word, expand the "$(...)" and run the "; ...".
  const std::string odd = "no such; $(touch hacked) 'x'";
  const CapturedRun missing = RunCaptured(this->runner, {kZetra, {odd, "s"}, dir.path()});
  ASSERT_TRUE(missing.outcome.Ran()) << missing.outcome.error;
  bool named = false;
  for (const std::string& line : missing.lines) named = named || line.find("<" + odd + ">") != std::string::npos;
  EXPECT_TRUE(named);
  EXPECT_FALSE(std::filesystem::exists(dir.path() / "hacked"));

  const CapturedRun run = RunCaptured(this->runner, {kZetra, {"vol ume", "sq", "base"}, dir.path()});
  ASSERT_TRUE(run.outcome.Ran());
  EXPECT_TRUE(std::filesystem::exists(dir.path() / "base.ccc"));
  ASSERT_FALSE(run.lines.empty());
  EXPECT_EQ(run.lines.back(), "  0 Errors");
}

TYPED_TEST(ChildRunnerContract, InputIsTheNullDeviceAndErrorsAreMerged) {
  // cat would wait for ever on any other input.
  const CapturedRun cat = RunCaptured(this->runner, {"/bin/cat", {}, {}});
  EXPECT_TRUE(cat.outcome.Ran());
  EXPECT_TRUE(cat.lines.empty());
  const CapturedRun ls = RunCaptured(this->runner, {"/bin/ls", {"/no/such/folder"}, {}});
  ASSERT_TRUE(ls.outcome.Ran());
  EXPECT_NE(ls.outcome.exitCode, 0);
  ASSERT_EQ(ls.lines.size(), 1u);
  EXPECT_NE(ls.lines[0].find("/no/such/folder"), std::string::npos);
}

TYPED_TEST(ChildRunnerContract, OutputArrivesWhileTheChildRuns) {
  int piecesWhileRunning = 0;
  std::string all;
  const ChildOutcome outcome = this->runner.Run({kZetra, {}, {}}, [&](std::string_view piece) {
    if (this->runner.Running()) ++piecesWhileRunning;
    all += piece;
  });
  EXPECT_TRUE(outcome.Ran());
  EXPECT_GT(piecesWhileRunning, 0);
  EXPECT_EQ(all.rfind("Zetra path options", 0), 0u);
  EXPECT_FALSE(this->runner.Running());
}

TYPED_TEST(ChildRunnerContract, AProgramThatCannotStartIsAFailureWithItsReason) {
  const ChildCommand command{"/no/such/folder/Zetra", {"x", "s"}, {}};
  const ChildOutcome outcome = this->runner.Run(command, {});
  EXPECT_EQ(outcome.end, ChildOutcome::End::FailedToStart);
  EXPECT_FALSE(outcome.error.empty());
  EXPECT_NE(DescribeFailedRun(command, outcome).find("/no/such/folder/Zetra"), std::string::npos);
}

TEST(ChildProcessRunner, StopEndsTheChildAndTheWindowsHearOfEveryRun) {
  ChildProcessRunner runner;
  std::vector<int> active;
  QObject guard;
  QObject::connect(&ChildRunNotifier::Instance(), &ChildRunNotifier::ActiveChanged, &guard,
                   [&](int n) { active.push_back(n); });
  // The event loop of the run handles the timer, as it handles the Stop
  // button of a window; sleep would otherwise run for ten minutes.
  QTimer::singleShot(50, &guard, [&] { runner.Stop(); });
  const ChildOutcome outcome = runner.Run({"/bin/sleep", {"600"}, {}}, {});
  EXPECT_EQ(outcome.end, ChildOutcome::End::Stopped);
  EXPECT_EQ(active, (std::vector<int>{1, 0}));
  EXPECT_EQ(ChildRunNotifier::Instance().Active(), 0);
}

TEST(SpawnChildRunner, StopFromTheOutputEndsTheChild) {
  SpawnChildRunner runner;
  // yes writes for ever; the first piece stops it.
  const ChildOutcome outcome = runner.Run({"/usr/bin/yes", {}, {}}, [&](std::string_view) { runner.Stop(); });
  EXPECT_EQ(outcome.end, ChildOutcome::End::Stopped);
}

}  // namespace
}  // namespace vespera::ui
