/*
 * Splits a child's raw output into lines across chunk boundaries, collects a whole run's output
 * that way, and words a run that did not finish for the log.
 */
#include "base/process/ChildRunner.h"

namespace vespera {

void OutputLineJoiner::Feed(std::string_view chunk, std::vector<std::string>& lines) {
  for (char c : chunk) {
    if (c == '\0') continue;
    if (c == '\n') {
      // The CR may have come at the end of the previous chunk; it waits in pending_ until this LF
      // drops it.
      if (!pending_.empty() && pending_.back() == '\r') pending_.pop_back();
      lines.push_back(std::move(pending_));
      // Cleared after the move, since a moved-from string is left valid but unspecified.
      pending_.clear();
      continue;
    }
    pending_ += c;
  }
}

void OutputLineJoiner::Finish(std::vector<std::string>& lines) {
  if (!pending_.empty() && pending_.back() == '\r') pending_.pop_back();
  if (!pending_.empty()) lines.push_back(std::move(pending_));
  pending_.clear();
}

CapturedRun RunCaptured(ChildRunner& runner, const ChildCommand& command) {
  CapturedRun run;
  OutputLineJoiner joiner;
  run.outcome = runner.Run(command, [&](std::string_view chunk) { joiner.Feed(chunk, run.lines); });
  // Text after the last LF is flushed only once Run has returned.
  joiner.Finish(run.lines);
  return run;
}

std::string DescribeFailedRun(const ChildCommand& command, const ChildOutcome& outcome) {
  const std::string program = command.program.string();
  switch (outcome.end) {
    case ChildOutcome::End::Finished: return {};
    case ChildOutcome::End::FailedToStart:
      return "Cannot start " + program + (outcome.error.empty() ? "" : ": " + outcome.error);
    case ChildOutcome::End::Stopped: return program + " was stopped.";
    case ChildOutcome::End::Crashed:
      return program + " ended abnormally" + (outcome.error.empty() ? "." : ": " + outcome.error);
  }
  return {};
}

}  // namespace vespera
