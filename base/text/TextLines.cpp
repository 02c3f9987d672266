/*
 * Splits text into lines at line feeds, or at CR LF pairs only, joins lines with CR LF, and trims
 * blanks; an empty text gives no lines in both splits.
 */
#include "base/text/TextLines.h"

namespace vespera {

std::vector<std::string> SplitLines(std::string_view text) {
  std::vector<std::string> lines;
  std::size_t pos = 0;
  while (pos < text.size()) {
    std::size_t end = text.find('\n', pos);
    const bool last = end == std::string_view::npos;
    if (last) end = text.size();
    std::string_view line = text.substr(pos, end - pos);
    if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
    lines.emplace_back(line);
    // Moving past the final feed ends the loop, so "a\n" gives only "a" while "a\n\n" gives "a"
    // and an empty line.
    pos = last ? text.size() : end + 1;
  }
  return lines;
}

std::string JoinCrLf(const std::vector<std::string>& lines) {
  std::string text;
  for (const std::string& l : lines) {
    text += l;
    text += "\r\n";
  }
  return text;
}

void AppendCrLfLines(std::string_view text, std::vector<std::string>& lines) {
  std::size_t count = 0;
  // Counting the pairs first lets one reserve cover every line appended.
  for (std::size_t p = text.find("\r\n"); p != std::string_view::npos; p = text.find("\r\n", p + 2)) ++count;
  lines.reserve(lines.size() + count + 2);
  std::size_t start = 0;
  while (start < text.size()) {
    const std::size_t end = text.find("\r\n", start);
    if (end == std::string_view::npos) {
      lines.emplace_back(text.substr(start));
      break;
    }
    lines.emplace_back(text.substr(start, end - start));
    // The search restarts after the pair, so "a\r\r\nb" gives "a\r" and "b".
    start = end + 2;
  }
}

std::vector<std::string> SplitCrLf(std::string_view text) {
  std::vector<std::string> lines;
  AppendCrLfLines(text, lines);
  return lines;
}

std::string TrimmedEnd(std::string_view line) {
  std::size_t end = line.size();
  while (end > 0 && (line[end - 1] == ' ' || line[end - 1] == '\t' || line[end - 1] == '\r')) --end;
  return std::string(line.substr(0, end));
}

std::string Trimmed(std::string_view line) {
  std::size_t start = 0;
  while (start < line.size() && (line[start] == ' ' || line[start] == '\t')) ++start;
  // A leading carriage return is not trimmed; TrimmedEnd then takes blanks, tabs and carriage
  // returns off the end.
  return TrimmedEnd(line.substr(start));
}

}  // namespace vespera
