/*
 * Starts a shell script through StartDetachedTool and reads back the report the script writes, to
 * check that arguments arrive literally, that the tool runs in workingDir and that it gets no
 * input. Starting a program that does not exist must return false.
 */
#include "shell/ui/ToolLauncher.h"

#include <gtest/gtest.h>

#include <QTest>
#include <filesystem>
#include <fstream>

#include "base/testing/TestDir.h"

using namespace vespera::shell;

namespace vespera::ui {
namespace {

namespace fs = std::filesystem;

std::string ReadText(const fs::path& file) {
  std::ifstream in(file, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), {});
}

TEST(ToolLauncher, ArgumentsArriveWholeInTheToolFolderWithStdinClosed) {
  const TestDir folder("tool");
  const fs::path& dir = folder.path();
  fs::create_directories(dir / "exe");
  const fs::path script = dir / "exe" / "run.exe";
  // Writes each argument on its own line, the working folder, and what it
  // read from standard input, then renames the report into place.
  std::ofstream(script) << "#!/bin/sh\n"
                           "for a in \"$@\"; do echo \"arg:$a\"; done > report.tmp\n"
                           "echo \"pwd:$(pwd)\" >> report.tmp\n"
                           "echo \"stdin:$(cat)\" >> report.tmp\n"
                           "mv report.tmp report\n";
  // Gives the owner execute permission, without which the script could not be run.
  fs::permissions(script, fs::perms::owner_all);

  ToolLaunch launch;
  launch.program = script.string();
  // The space, semicolon and "$HOME" must reach the script as two literal arguments, neither split
  // nor expanded by any shell.
  launch.arguments = {dir.string() + "/direct/tool kit;rm -rf x.vol", "$HOME"};
  launch.workingDir = (dir / "exe").string();
  ASSERT_TRUE(StartDetachedTool(launch));
  const fs::path report = dir / "exe" / "report";
  // The report appears only through the final mv, so once it exists it is complete. The wait gives
  // up after 20 seconds.
  ASSERT_TRUE(QTest::qWaitFor([&] { return fs::exists(report); }, 20000));
  // The empty "stdin:" line shows cat read nothing and ended at once, so standard input was closed
  // rather than left waiting.
  EXPECT_EQ(ReadText(report), "arg:" + dir.string() + "/direct/tool kit;rm -rf x.vol\narg:$HOME\npwd:" +
                                  (dir / "exe").string() + "\nstdin:\n");

  launch.program = (dir / "missing").string();
  EXPECT_FALSE(StartDetachedTool(launch));
}

}  // namespace
}  // namespace vespera::ui
