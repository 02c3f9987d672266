// The three runs of the IDE's batch jobs over a generated volume of every family: decompile
// ("-sqOTW0012Q"), build ("-BOqT") and rebuild ("-bvcq").
#include <gtest/gtest.h>

#include <spawn.h>
#include <sys/wait.h>

#include <fcntl.h>
#include <filesystem>
#include <memory>

#include "zetra/codecs/tests/EveryFamily.h"

// Declared here so posix_spawn below can hand the child this process's own environment.
extern char** environ;

namespace zetra_test {
namespace {

using IdeRunsTest = EveryFamilyTest;

TEST_F(IdeRunsTest, UntouchedListingsRebuildNothing) {
  const std::string decompiled = Ide("-sqOTW0012Q");
  for (const char* extension : {".dat", ".var", ".pas", ".aps", ".ccc", ".cod"})
    EXPECT_TRUE(Exists(std::string("vol") + extension)) << extension;
  EXPECT_NE(decompiled.find("  0 Errors"), std::string::npos) << decompiled;
  const std::string built = Ide("-BOqT");
  EXPECT_NE(built.find("  0 Errors"), std::string::npos) << built;
  const std::string rebuilt = Ide("-bvcq");
  EXPECT_NE(rebuilt.find("  0 Errors"), std::string::npos) << rebuilt;
  EXPECT_FALSE(Exists("Nuevo")) << built << rebuilt;
}

TEST_F(IdeRunsTest, OneClassVariableAndOnePanelTextRewriteExactlyThoseTwo) {
  Ide("-sqOTW0012Q");
  std::string classes = ReadText("vol.var");
  // Replacing the first 23 characters swaps the type through the x; the pattern's spacing must
  // match the listing exactly.
  const std::size_t variable = classes.find("INTEGER               x ");
  ASSERT_NE(variable, std::string::npos) << classes;
  classes.replace(variable, 23, "INTEGER_04            x ");
  WriteText("vol.var", classes);
  std::string panels = ReadText("vol.pas");
  const std::size_t text = panels.find("<Main menu>");
  ASSERT_NE(text, std::string::npos) << panels;
  // 11 is the length of "<Main menu>", so the angle brackets are replaced along with the text.
  panels.replace(text, 11, "<Main menu, edited>");
  WriteText("vol.pas", panels);

  const std::string built = Ide("-BOqT");
  const std::string rebuilt = Ide("-bvcq");
  EXPECT_NE(rebuilt.find("  0 Errors"), std::string::npos) << rebuilt;
  ASSERT_TRUE(Exists("Nuevo/main")) << built << rebuilt;
  // Only the two objects whose listing blocks changed may be rewritten: one module directory
  // holding exactly those two files.
  EXPECT_EQ(Entries("Nuevo"), std::vector<std::string>{"main"});
  EXPECT_EQ(Entries("Nuevo/main"), (std::vector<std::string>{"basic.cla", "main.pan"}));
  // Both are unpacked before comparison against the fixture's expected bytes, the class with 4 to
  // match the _04 type written above.
  EXPECT_EQ(Unpacked(ReadFile("Nuevo/main/basic.cla")), BasicClass(4));
  EXPECT_EQ(Unpacked(ReadFile("Nuevo/main/main.pan")), PanelFile("Main menu, edited"));
}

// The built program, started as the IDE starts it: two arguments, no input, its output captured.
TEST_F(IdeRunsTest, TheProgramRunsTheThreeWordsOverEveryFamily) {
  // Runs Zetra with the volume and one option word, stdin from /dev/null and stdout into out.txt,
  // expects exit status 0 and returns the captured text, removing the file so the next start sees
  // none.
  auto start = [](const std::string& word) {
    const std::string program = std::string(VESPERA_TEST_BIN_DIR) + "/Zetra";
    std::vector<std::string> arguments = {program, "vol", word};
    std::vector<char*> argv;
    // argv needs mutable char pointers into strings that stay alive until posix_spawn returns; the
    // array ends with nullptr.
    for (std::string& a : arguments) argv.push_back(a.data());
    argv.push_back(nullptr);
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, 0, "/dev/null", O_RDONLY, 0);
    posix_spawn_file_actions_addopen(&actions, 1, "out.txt", O_WRONLY | O_CREAT | O_TRUNC, 0644);
    pid_t child = 0;
    EXPECT_EQ(posix_spawn(&child, program.c_str(), &actions, nullptr, argv.data(), environ), 0);
    posix_spawn_file_actions_destroy(&actions);
    int status = -1;
    waitpid(child, &status, 0);
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
    const std::string output = ReadText("out.txt");
    std::filesystem::remove("out.txt");
    return output;
  };
  const std::string decompiled = start("-sqOTW0012Q");
  for (const char* extension : {".dat", ".var", ".pas", ".aps", ".ccc"}) {
    EXPECT_TRUE(Exists(std::string("vol") + extension)) << extension;
  }
  EXPECT_NE(ReadText("vol.var").find("Class   Basic {"), std::string::npos);
  EXPECT_NE(ReadText("vol.pas").find("<Main menu>"), std::string::npos);
  EXPECT_NE(ReadText("vol.aps").find("Coment   05  <a comment>"), std::string::npos);
  EXPECT_NE(ReadText("vol.dat").find("L1_STR_0000 <Hello>"), std::string::npos);
  const std::string rebuilt = start("-bvcq");
  EXPECT_NE(rebuilt.find("  0 Errors"), std::string::npos) << decompiled << rebuilt;
  EXPECT_FALSE(Exists("Nuevo")) << rebuilt;
}

}  // namespace
}  // namespace zetra_test
