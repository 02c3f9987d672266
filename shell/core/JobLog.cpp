#include "shell/core/JobLog.h"

#include <algorithm>

#include "base/files/SafeFile.h"

namespace vespera {

std::string Latin1OfUtf8(std::string_view utf8) {
  std::string out;
  out.reserve(utf8.size());
  for (std::size_t i = 0; i < utf8.size();) {
    const auto c = static_cast<unsigned char>(utf8[i]);
    if (c < 0x80) {
      out += static_cast<char>(c);
      ++i;
      continue;
    }
    // The length of the sequence from its lead byte; a stray byte counts as one.
    const std::size_t length = (c & 0xE0) == 0xC0 ? 2 : (c & 0xF0) == 0xE0 ? 3 : (c & 0xF8) == 0xF0 ? 4 : 1;
    if (length == 2 && i + 1 < utf8.size() && c <= 0xC3 && c >= 0xC2 &&
        (static_cast<unsigned char>(utf8[i + 1]) & 0xC0) == 0x80) {
      out += static_cast<char>(((c & 0x03) << 6) | (static_cast<unsigned char>(utf8[i + 1]) & 0x3F));
    } else {
      out += '?';
    }
    i += std::min(length, utf8.size() - i);
  }
  return out;
}

void JobLog::Notify() {
  if (Changed) Changed();
}

void JobLog::Clear() {
  lines_.clear();
  joiner_ = OutputLineJoiner();
  ++generation_;
  Notify();
}

void JobLog::Add(std::string line) {
  lines_.push_back(std::move(line));
  Notify();
}

void JobLog::AddText(std::string_view utf8) { Add(Latin1OfUtf8(utf8)); }

void JobLog::AddLines(const std::vector<std::string>& lines) {
  if (lines.empty()) return;
  lines_.insert(lines_.end(), lines.begin(), lines.end());
  Notify();
}

void JobLog::AddOutput(std::string_view piece) {
  const std::size_t before = lines_.size();
  joiner_.Feed(piece, lines_);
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

}  // namespace vespera
