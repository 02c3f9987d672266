// The program's ChildRunner: QProcess with a program and an argument vector
// (never a shell), standard input from the null device, standard output and
// error merged. While the child runs, Run waits in a local event loop, so
// every piece of output reaches the caller as it comes and the windows keep
// painting (the log fills live); Stop kills the child.
//
// Re-entry: a window whose command runs a child disables what could start
// another run or close it (the log window, the script editor); the main
// window hears of every run through ChildRunNotifier and keeps its job
// commands disabled and its close put off until the last run ended.
#pragma once

#include <QObject>

#include "base/process/ChildRunner.h"

class QProcess;

namespace vespera::ui {

// Tells the windows when child processes start and end (one instance).
class ChildRunNotifier : public QObject {
  Q_OBJECT

 public:
  static ChildRunNotifier& Instance();
  // Children running now, in any window.
  int Active() const { return active_; }
  void RunStarted();
  void RunEnded();

 signals:
  void ActiveChanged(int active);

 private:
  int active_ = 0;
};

class ChildProcessRunner : public ChildRunner {
 public:
  // Input: what the windows take from the user while the child runs. The log
  // window takes all (its Stop button); a script editor's short runs take
  // none (the windows still paint), so nothing can open, delete or close
  // what the run works on meanwhile.
  enum class Input { Taken, Held };
  explicit ChildProcessRunner(Input input = Input::Taken) : input_(input) {}
  ChildProcessRunner(const ChildProcessRunner&) = delete;
  ChildProcessRunner& operator=(const ChildProcessRunner&) = delete;
  ~ChildProcessRunner() override;

  ChildOutcome Run(const ChildCommand& command, const ChildOutputFn& output) override;
  void Stop() override;
  bool Running() const override { return process_ != nullptr; }

 private:
  Input input_;
  QProcess* process_ = nullptr;
  bool stopRequested_ = false;
};

}  // namespace vespera::ui
