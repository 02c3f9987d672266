/*
 * Turns user text into string bytes. StringFromEditedText undoes the carriage returns a memo
 * shows. SplitImportedStrings cuts an imported file into strings at line ends and expands
 * backslash-n escapes. ImportedTextBytes converts a UTF-8 file to Latin-1 line by line, counting
 * lines the way SplitImportedStrings does.
 */
#include "objects/model/StringsText.h"

#include <algorithm>
#include <optional>

#include "base/text/TextCodec.h"

namespace vespera {

std::string StringFromEditedText(std::string_view text, std::size_t maxLength, bool* cut) {
  std::string out;
  out.reserve(text.size());
  // Every carriage return is dropped, not only those before a line feed.
  for (char c : text)
    if (c != '\r') out += c;
  const bool longer = out.size() > maxLength;
  // Cut by bytes: with maxLength 255, a 300-byte text keeps its first 255.
  if (longer) out.resize(maxLength);
  if (cut) *cut = longer;
  return out;
}

std::vector<std::string> SplitImportedStrings(std::string_view file, std::size_t maxLength, std::size_t* cutCount) {
  std::vector<std::string> lines;
  std::size_t cuts = 0;
  std::size_t pos = 0;
  while (pos < file.size()) {
    // With no line end left, find_first_of gives npos, and min turns that into the end of the
    // file.
    const std::size_t end = std::min(file.find_first_of("\r\n", pos), file.size());
    std::string line;
    for (std::size_t i = pos; i < end; ++i) {
      // A backslash at the end of a line, or before any other character, is kept as it stands.
      if (file[i] == '\\' && i + 1 < end && (file[i + 1] == 'n' || file[i + 1] == 'N')) {
        line += '\n';
        ++i;
      } else {
        line += file[i];
      }
    }
    if (line.size() > maxLength) {
      line.resize(maxLength);
      ++cuts;
    }
    lines.push_back(std::move(line));
    pos = end;
    // "\r\n" counts as one line end, but "\n\r" counts as two, with an empty string between them.
    if (pos < file.size() && file[pos] == '\r') ++pos;
    if (pos < file.size() && file[pos] == '\n') ++pos;
  }
  if (cutCount) *cutCount = cuts;
  return lines;
}

bool ImportedTextBytes(std::string_view file, std::string& bytes, std::vector<std::size_t>& badLines) {
  badLines.clear();
  const bool ascii = std::all_of(file.begin(), file.end(), [](char c) { return static_cast<unsigned char>(c) < 0x80; });
  // ASCII needs no conversion, and a file that is not valid UTF-8 is copied unchanged.
  if (ascii || !IsValidUtf8(file)) {
    bytes.assign(file);
    return true;
  }
  constexpr std::string_view kByteOrderMark = "\xEF\xBB\xBF";
  if (file.substr(0, kByteOrderMark.size()) == kByteOrderMark) file.remove_prefix(kByteOrderMark.size());
  // Line by line, with the line ends of SplitImportedStrings, so that a
  // refused line is named as the user counts it.
  std::string out;
  std::size_t line = 0;
  std::size_t pos = 0;
  while (pos < file.size()) {
    ++line;
    const std::size_t end = std::min(file.find_first_of("\r\n", pos), file.size());
    // Each line converts on its own, and conversion goes on past a bad line so that every bad line
    // is listed.
    if (const std::optional<std::string> latin1 = Utf8ToLatin1(file.substr(pos, end - pos)))
      out += *latin1;
    else
      badLines.push_back(line);
    std::size_t next = end;
    if (next < file.size() && file[next] == '\r') ++next;
    if (next < file.size() && file[next] == '\n') ++next;
    // Line-end bytes are copied unchanged, so the converted text splits into the same lines.
    out.append(file.substr(end, next - end));
    pos = next;
  }
  // When any line is refused, `bytes` keeps its old content.
  if (!badLines.empty()) return false;
  bytes = std::move(out);
  return true;
}

}  // namespace vespera
