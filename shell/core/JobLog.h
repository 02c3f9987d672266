// The log of the whole-image jobs and what a job needs of the main window.
//
// JobLog holds the lines the log window shows: 8-bit text (node names,
// listings and the output of Zetra) shown through Latin-1, with our own
// texts (UTF-8 messages) put in as Latin-1 bytes. Output of a child process
// comes in pieces: a line cut between two pieces is joined and NUL bytes
// are dropped. The window's Stop button sets the stop request that the jobs
// poll between nodes and steps.
#pragma once

#include <cstdint>
#include <filesystem>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "base/process/ChildRunner.h"

namespace vespera {
class TTreeNode;
}

namespace vespera::shell {

class JobLog {
 public:
  // Empties the log (a job begins).
  void Clear();
  // One line, bytes as they are.
  void Add(std::string line);
  // A text of ours (UTF-8) as one line of Latin-1 bytes (a character
  // beyond Latin-1 becomes "?").
  void AddText(std::string_view utf8);
  // Adds several lines.
  void AddLines(const std::vector<std::string>& lines);
  // A piece of a child's output; the lines it completes go in at once.
  void AddOutput(std::string_view piece);
  // The child ended: the text after its last line end becomes a line.
  void EndOutput();

  const std::vector<std::string>& Lines() const { return lines_; }
  // Grows by one with every Clear, so a view knows to start again.
  std::uint64_t Generation() const { return generation_; }

  // Writes every line followed by CR LF to `file` (created or replaced);
  // false with the reason in `error` when it cannot be written.
  bool Save(const std::filesystem::path& file, std::string* error) const;

  void RequestStop() { stopRequested_ = true; }
  void ResetStop() { stopRequested_ = false; }
  bool StopRequested() const { return stopRequested_; }

  // Called after lines were added or the log was cleared.
  std::function<void()> Changed;

 private:
  void Notify();
  std::vector<std::string> lines_;
  OutputLineJoiner joiner_;
  std::uint64_t generation_ = 0;
  bool stopRequested_ = false;
};

// What a job needs of the main window.
class JobHost {
 public:
  virtual ~JobHost() = default;
  // True when an editor window edits `node` (or a node below it).
  virtual bool NodeInUse(const TTreeNode* node) const = 0;
  // Enables Save: the job changed the image.
  virtual void MarkModified() = 0;
  // Status panel 1: the job's progress ("" clears it).
  virtual void SetProgressText(const std::string& text) = 0;
  // Handles the window messages that wait (the log repaints, Stop is heard).
  virtual void Pump() {}
};

}  // namespace vespera::shell
