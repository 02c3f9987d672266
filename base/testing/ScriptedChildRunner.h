// A ChildRunner for tests that plays scripted runs: each run takes the next
// step (its output pieces, what it leaves on disk, how it ends) and records
// the command it was given; a run without a step finishes with no output.
#pragma once

#include <deque>
#include <functional>
#include <string>
#include <vector>

#include "base/process/ChildRunner.h"

namespace vespera {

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

}  // namespace vespera
