// The built program: exit status, output and the key poll, run as a child process.
#include "zetra/tests/RunFixture.h"

#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <map>

#include "zetra/core/Console.h"
#include "zetra/core/Options.h"
#include "zetra/core/TextFormat.h"

extern char** environ;

namespace {

class Program : public zetra_test::ScratchFolder {
 protected:
  // Runs Zetra with `arguments`, stdin from /dev/null, stdout into a file; returns the exit status.
  int Start(std::vector<std::string> arguments, std::string& output) {
    const std::string program = std::string(VESPERA_TEST_BIN_DIR) + "/Zetra";
    arguments.insert(arguments.begin(), program);
    std::vector<char*> argv;
    for (auto& a : arguments) argv.push_back(a.data());
    argv.push_back(nullptr);
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, 0, "/dev/null", O_RDONLY, 0);
    posix_spawn_file_actions_addopen(&actions, 1, "stdout.txt", O_WRONLY | O_CREAT | O_TRUNC, 0644);
    pid_t child = 0;
    const int spawned = posix_spawn(&child, program.c_str(), &actions, nullptr, argv.data(), environ);
    posix_spawn_file_actions_destroy(&actions);
    EXPECT_EQ(spawned, 0) << program;
    int status = -1;
    waitpid(child, &status, 0);
    output = ReadText("stdout.txt");
    std::filesystem::remove("stdout.txt");
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
  }
};

// The status is 1 exactly when the run reported an error; the closing lines stay as they were.
TEST_F(Program, ExitStatusIsOneWhenTheRunReportedAnError) {
  std::string output;
  EXPECT_EQ(Start({}, output), 0);
  EXPECT_EQ(output, zetra::UsageText());
  EXPECT_EQ(Start({"vol"}, output), 0);
  EXPECT_EQ(output, zetra::UsageText());
  WriteText("vol/m/bad.bin", "\x01\x02");
  // The error left out of the output still fails the run: leaving a message out never turns a
  // refusal into success.
  EXPECT_EQ(Start({"vol", "kE0011"}, output), 1);
  EXPECT_NE(output.find("  0 Errors\n"), std::string::npos);
  EXPECT_EQ(output.find("E0011"), std::string::npos);
  EXPECT_EQ(Start({"vol", "k"}, output), 1);
  EXPECT_NE(output.find("  1 Errors\n"), std::string::npos);
  EXPECT_EQ(Start({"vol", "BOq"}, output), 0);  // a build without its source listing
  EXPECT_EQ(output, "");
  EXPECT_EQ(Start({"missing", "s"}, output), 1);  // "volume folder not found"
  EXPECT_NE(output.find("  1 Errors\n"), std::string::npos);
  // A data listing with a byte that is no hexadecimal byte: an error, and status 1.
  WriteText("vol.dat", "File    x {\n#Volume vol\n#Module m\n#File   x.dat\n#CRC32  0\nHEX  10 EF ZZ 01 ;\n}\n");
  EXPECT_EQ(Start({"vol", "dsq"}, output), 1);
  EXPECT_NE(output.find("  1 Errors\n"), std::string::npos);
}

// A panel block of a window and `methods` text boxes with a method each, as a listing gives it.
std::string PanelWithMethods(const std::string& name, int methods) {
  std::string block = "PanF    " + name + "\n{\n#Volume vol\n#Module m\n#File   " + name +
                      ".pan\n\nWidget 01  $PANBOX\nOrigen     000,000\nWidth      2CF\nHigth      23F\n"
                      "ColorSt 0  1 2 3 $BORDER_RECT 1 1\n";
  for (int k = 0; k < methods; ++k)
    block += zetra::Format(
        "\nWidget %02X  $TEXTBOX\nOrigen     00A,00A\nWidth      050\nHigth      020\n"
        "ColorSt 0  1 2 3 $BORDER_RECT 1 1\nMethode    %X\n",
        k + 2, k);
  return block + "\nFONTS 0    Arial\n}\n\n";
}

// A run whose panels would pass the run's 1,024 methods once written (two copies of a panel added
// ahead of four the user never touched) reports E0017, writes no panel and ends with status 1: the
// volume is as it was, and lists again without an error.
TEST_F(Program, ARunPastTheMethodListChangesNoPanel) {
  std::string output;
  WriteText("vol.pas", PanelWithMethods("p1", 200) + PanelWithMethods("p2", 200) + PanelWithMethods("p3", 200) +
                           PanelWithMethods("p4", 200) + PanelWithMethods("z", 20));
  std::filesystem::create_directories("vol");
  ASSERT_EQ(Start({"vol", "psqx"}, output), 0) << output;
  ASSERT_EQ(Entries("vol/m"), (std::vector<std::string>{"p1.pan", "p2.pan", "p3.pan", "p4.pan", "z.pan"}));
  ASSERT_EQ(Start({"vol", "pq"}, output), 0) << output;
  std::map<std::string, std::vector<std::uint8_t>> volume;
  for (const std::string& name : Entries("vol/m")) volume[name] = ReadFile("vol/m/" + name);
  WriteText("vol.pas", PanelWithMethods("a1", 200) + PanelWithMethods("a2", 200) + ReadText("vol.pas"));
  EXPECT_EQ(Start({"vol", "psqx"}, output), 1) << output;
  EXPECT_NE(output.find("Error    E0017"), std::string::npos) << output;
  std::map<std::string, std::vector<std::uint8_t>> after;
  for (const std::string& name : Entries("vol/m")) after[name] = ReadFile("vol/m/" + name);
  EXPECT_EQ(after, volume);
  EXPECT_FALSE(Exists("Nuevo"));
  EXPECT_EQ(Start({"vol", "pq"}, output), 0) << output;
}

TEST(ConsoleKey, OnlyATerminalIsPolled) {
  int fds[2];
  ASSERT_EQ(pipe(fds), 0);
  ASSERT_EQ(write(fds[1], "k", 1), 1);
  const int saved = dup(STDIN_FILENO);
  dup2(fds[0], STDIN_FILENO);
  const bool pressed = zetra::ConsoleKeyPressed();
  dup2(saved, STDIN_FILENO);
  close(saved);
  char left = 0;
  EXPECT_EQ(read(fds[0], &left, 1), 1);  // the waiting byte was not taken
  close(fds[0]);
  close(fds[1]);
  EXPECT_FALSE(pressed);
  EXPECT_EQ(left, 'k');
}

}  // namespace
