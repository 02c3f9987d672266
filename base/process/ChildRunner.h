// Running a console program as a child process and taking its output as it
// comes. The jobs of the main window and the Zetra driver of the script
// object describe what to run (a program and its arguments, never a command
// line for a shell, and the folder it works in); a runner starts it with its
// standard input on the null device and its standard output and error
// merged, hands every piece of output to the caller as soon as it arrives,
// and says how the child ended. A child that cannot be started is an
// outcome of its own, with the reason, never a silent success.
//
// The program's runner is Qt's (uikit/ChildProcessRunner.h: the window stays
// live while the child runs); tests without a display use the one of
// base/testing/SpawnChildRunner.h.
#pragma once

#include <filesystem>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

namespace vespera {

struct ChildCommand {
  std::filesystem::path program;
  std::vector<std::string> arguments;
  std::filesystem::path workingDir;  // empty: the caller's current folder
};

struct ChildOutcome {
  enum class End {
    Finished,       // the child ran and exited
    FailedToStart,  // it could not be started (error says why)
    Stopped,        // Stop ended it
    Crashed,        // it ended by a signal
  };
  End end = End::FailedToStart;
  int exitCode = -1;
  std::string error;
  bool Ran() const { return end == End::Finished; }
};

// Receives each piece of output in the order it came (bytes as the child
// wrote them; a line may be cut between two pieces).
using ChildOutputFn = std::function<void(std::string_view chunk)>;

class ChildRunner {
 public:
  virtual ~ChildRunner() = default;
  // Runs `command` to its end; `output` gets every piece of output as it
  // arrives. One child at a time: a Run while another runs fails to start.
  virtual ChildOutcome Run(const ChildCommand& command, const ChildOutputFn& output) = 0;
  // Ends the child that runs now (from an output callback or from an event
  // handled while Run waits); nothing when none runs.
  virtual void Stop() = 0;
  virtual bool Running() const = 0;
};

// Joins the pieces of a child's output into lines: a line ends at LF (a CR
// before it is dropped, as is a lone CR at the end of a piece joined with
// the LF of the next); a line cut between two pieces is joined; NUL bytes
// are dropped. Bytes are kept as they are (8-bit text).
class OutputLineJoiner {
 public:
  // Adds a piece; the lines it completes are appended to `lines`.
  void Feed(std::string_view chunk, std::vector<std::string>& lines);
  // The text after the last line end, as a last line (nothing when empty).
  void Finish(std::vector<std::string>& lines);
  // The part of a line received so far.
  const std::string& Pending() const { return pending_; }

 private:
  std::string pending_;
};

// Runs `command` and collects its output as lines.
struct CapturedRun {
  ChildOutcome outcome;
  std::vector<std::string> lines;
};
CapturedRun RunCaptured(ChildRunner& runner, const ChildCommand& command);

// A text for the log that says how a run ended when it did not simply
// finish: "" for a finished run.
std::string DescribeFailedRun(const ChildCommand& command, const ChildOutcome& outcome);

}  // namespace vespera
