// What the job tests share: a host that records what the jobs ask of the
// main window, and a runner that plays scripted runs.
#pragma once

#include <deque>
#include <functional>
#include <set>
#include <string>
#include <vector>

#include "base/process/ChildRunner.h"
#include "shell/core/JobLog.h"

namespace vespera::job_testing {

class RecordingHost : public JobHost {
 public:
  bool NodeInUse(const TTreeNode* node) const override { return inUse.count(node) > 0; }
  void MarkModified() override { modified = true; }
  void SetProgressText(const std::string& text) override { progress.push_back(text); }
  void Pump() override {
    ++pumps;
    if (onPump) onPump();
  }

  std::set<const TTreeNode*> inUse;
  bool modified = false;
  std::vector<std::string> progress;
  int pumps = 0;
  std::function<void()> onPump;
};

// Plays one scripted step per run: its output pieces and what it leaves on
// disk; a run without a step finishes with no output.
class ScriptedRunner : public ChildRunner {
 public:
  struct Step {
    std::vector<std::string> pieces;
    std::function<void(const ChildCommand&)> effect;
    ChildOutcome::End end = ChildOutcome::End::Finished;
  };

  ChildOutcome Run(const ChildCommand& command, const ChildOutputFn& output) override {
    commands.push_back(command);
    ChildOutcome outcome;
    outcome.end = ChildOutcome::End::Finished;
    outcome.exitCode = 0;
    if (steps.empty()) return outcome;
    Step step = std::move(steps.front());
    steps.pop_front();
    running_ = true;
    if (step.effect) step.effect(command);
    for (const std::string& piece : step.pieces)
      if (output) output(piece);
    running_ = false;
    outcome.end = step.end;
    if (step.end == ChildOutcome::End::FailedToStart) outcome.error = "scripted failure";
    return outcome;
  }
  void Stop() override {}
  bool Running() const override { return running_; }

  std::deque<Step> steps;
  std::vector<ChildCommand> commands;

 private:
  bool running_ = false;
};

// True when a line of `lines` contains `text`.
inline bool HasLine(const std::vector<std::string>& lines, const std::string& text) {
  for (const std::string& l : lines)
    if (l.find(text) != std::string::npos) return true;
  return false;
}

}  // namespace vespera::job_testing
