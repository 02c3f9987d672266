// A ChildRunner for tests without a display: posix_spawn with an argument
// vector (no shell), standard input from /dev/null, standard output and
// error on one pipe, read as it comes. Stop from an output callback ends the
// child. The program uses the Qt runner of uikit/ChildProcessRunner.h.
#pragma once

#include <fcntl.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <string>
#include <vector>

#include "base/process/ChildRunner.h"

extern char** environ;

namespace vespera {

class SpawnChildRunner : public ChildRunner {
 public:
  // Pieces are read at most `readSize` bytes at a time (small sizes cut lines).
  explicit SpawnChildRunner(std::size_t readSize = 4096) : readSize_(readSize) {}

  ChildOutcome Run(const ChildCommand& command, const ChildOutputFn& output) override {
    ChildOutcome outcome;
    if (pid_ > 0) {
      outcome.error = "another child is running";
      return outcome;
    }
    int fds[2];
    if (::pipe2(fds, O_CLOEXEC) != 0) {
      outcome.error = std::strerror(errno);
      return outcome;
    }
    posix_spawn_file_actions_t fa;
    posix_spawn_file_actions_init(&fa);
    posix_spawn_file_actions_addopen(&fa, 0, "/dev/null", O_RDONLY, 0);
    posix_spawn_file_actions_adddup2(&fa, fds[1], 1);
    posix_spawn_file_actions_adddup2(&fa, fds[1], 2);
    const std::string dir = command.workingDir.string();
    if (!dir.empty()) posix_spawn_file_actions_addchdir_np(&fa, dir.c_str());
    std::vector<std::string> argv{command.program.string()};
    argv.insert(argv.end(), command.arguments.begin(), command.arguments.end());
    std::vector<char*> cargv;
    for (std::string& a : argv) cargv.push_back(a.data());
    cargv.push_back(nullptr);
    pid_t pid = -1;
    const int rc = posix_spawn(&pid, argv[0].c_str(), &fa, nullptr, cargv.data(), environ);
    posix_spawn_file_actions_destroy(&fa);
    ::close(fds[1]);
    if (rc != 0) {
      ::close(fds[0]);
      outcome.error = std::strerror(rc);
      return outcome;
    }
    pid_ = pid;
    stopped_ = false;
    std::vector<char> buffer(readSize_);
    for (;;) {
      const ssize_t got = ::read(fds[0], buffer.data(), buffer.size());
      if (got > 0) {
        if (output) output(std::string_view(buffer.data(), static_cast<std::size_t>(got)));
        continue;
      }
      if (got < 0 && errno == EINTR) continue;
      break;
    }
    ::close(fds[0]);
    int status = 0;
    while (::waitpid(pid, &status, 0) < 0 && errno == EINTR) {
    }
    pid_ = -1;
    if (stopped_) {
      outcome.end = ChildOutcome::End::Stopped;
    } else if (WIFEXITED(status)) {
      outcome.end = ChildOutcome::End::Finished;
      outcome.exitCode = WEXITSTATUS(status);
      // posix_spawn reports a program that cannot be run as exit status 127.
      if (outcome.exitCode == 127 && ::access(argv[0].c_str(), X_OK) != 0) {
        outcome.end = ChildOutcome::End::FailedToStart;
        outcome.error = "no such program";
      }
    } else {
      outcome.end = ChildOutcome::End::Crashed;
      outcome.error = "signal " + std::to_string(WTERMSIG(status));
    }
    return outcome;
  }

  void Stop() override {
    if (pid_ > 0) {
      stopped_ = true;
      ::kill(pid_, SIGKILL);
    }
  }
  bool Running() const override { return pid_ > 0; }

 private:
  std::size_t readSize_;
  pid_t pid_ = -1;
  bool stopped_ = false;
};

}  // namespace vespera
