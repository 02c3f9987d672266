// Running a built program from a test: an argument vector (no shell), stdin
// from /dev/null, its standard output and error captured through two files
// the caller names, and its exit status (-1 when it did not start or did not
// exit normally).
#pragma once

#include <fcntl.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

extern char** environ;

namespace vespera {

struct ProgramRun {
  int status = -1;
  std::string out, err;
};

inline std::string ReadCapturedOutput(const std::filesystem::path& p) {
  std::ifstream in(p, std::ios::binary);
  std::stringstream s;
  s << in.rdbuf();
  return s.str();
}

// Runs `program` with `args`; stdout goes to `outPath`, stderr to `errPath`.
// With `limitSeconds` above 0 a program still running after that long is
// killed (a hang guard, not a measure: the status is then -1).
inline ProgramRun RunProgram(const std::string& program, const std::vector<std::string>& args,
                             const std::filesystem::path& outPath, const std::filesystem::path& errPath,
                             int limitSeconds = 0) {
  const std::string out = outPath.string(), err = errPath.string();
  posix_spawn_file_actions_t fa;
  posix_spawn_file_actions_init(&fa);
  posix_spawn_file_actions_addopen(&fa, 0, "/dev/null", O_RDONLY, 0);
  posix_spawn_file_actions_addopen(&fa, 1, out.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
  posix_spawn_file_actions_addopen(&fa, 2, err.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
  std::vector<std::string> argv = {program};
  argv.insert(argv.end(), args.begin(), args.end());
  std::vector<char*> cargv;
  for (std::string& a : argv) cargv.push_back(a.data());
  cargv.push_back(nullptr);
  pid_t pid = -1;
  ProgramRun r;
  if (posix_spawn(&pid, program.c_str(), &fa, nullptr, cargv.data(), environ) == 0) {
    int st = 0;
    if (limitSeconds > 0) {
      // Polled in tenths of a second; past the limit the program is killed.
      for (int tenths = 0; waitpid(pid, &st, WNOHANG) == 0; ++tenths) {
        if (tenths >= limitSeconds * 10) {
          kill(pid, SIGKILL);
          waitpid(pid, &st, 0);
          break;
        }
        usleep(100000);
      }
    } else {
      waitpid(pid, &st, 0);
    }
    r.status = WIFEXITED(st) ? WEXITSTATUS(st) : -1;
  }
  posix_spawn_file_actions_destroy(&fa);
  r.out = ReadCapturedOutput(outPath);
  r.err = ReadCapturedOutput(errPath);
  return r;
}

}  // namespace vespera
