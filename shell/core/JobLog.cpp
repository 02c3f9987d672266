/*
 * Holds the log's lines and calls Changed after each change. A child's output passes through an
 * OutputLineJoiner, which keeps the unfinished line between pieces.
 */
#include "shell/core/JobLog.h"

#include "base/files/SafeFile.h"
#include "base/text/TextCodec.h"

namespace vespera::shell {

void JobLog::Notify() {
  if (Changed) Changed();
}

void JobLog::Clear() {
  lines_.clear();
  // A fresh joiner drops a partial line left by an earlier child, so it cannot be glued onto the
  // next job's output.
  joiner_ = OutputLineJoiner();
  ++generation_;
  Notify();
}

void JobLog::Add(std::string line) {
  lines_.push_back(std::move(line));
  Notify();
}

void JobLog::AddText(std::string_view utf8) { Add(Utf8ToLatin1Lossy(utf8)); }

void JobLog::AddLines(const std::vector<std::string>& lines) {
  if (lines.empty()) return;
  lines_.insert(lines_.end(), lines.begin(), lines.end());
  Notify();
}

void JobLog::AddOutput(std::string_view piece) {
  const std::size_t before = lines_.size();
  joiner_.Feed(piece, lines_);
  // Notifies only when the piece completed a line, so pieces inside one line cause no repaint.
  if (lines_.size() != before) Notify();
}

void JobLog::EndOutput() {
  const std::size_t before = lines_.size();
  joiner_.Finish(lines_);
  if (lines_.size() != before) Notify();
}

bool JobLog::Save(const std::filesystem::path& file, std::string* error) const {
  std::string text;
  for (const std::string& line : lines_) {
    text += line;
    text += "\r\n";
  }
  return WriteFileReplacing(file, text, error);
}

}  // namespace vespera::shell
