#include "objects/model/StringsText.h"

#include <algorithm>

namespace vespera {

std::string StringFromEditedText(std::string_view text, std::size_t maxLength, bool* cut) {
  std::string out;
  out.reserve(text.size());
  for (char c : text)
    if (c != '\r') out += c;
  const bool longer = out.size() > maxLength;
  if (longer) out.resize(maxLength);
  if (cut) *cut = longer;
  return out;
}

std::vector<std::string> SplitImportedStrings(std::string_view file, std::size_t maxLength, std::size_t* cutCount) {
  std::vector<std::string> lines;
  std::size_t cuts = 0;
  std::size_t pos = 0;
  while (pos < file.size()) {
    const std::size_t end = std::min(file.find_first_of("\r\n", pos), file.size());
    std::string line;
    for (std::size_t i = pos; i < end; ++i) {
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
    if (pos < file.size() && file[pos] == '\r') ++pos;
    if (pos < file.size() && file[pos] == '\n') ++pos;
  }
  if (cutCount) *cutCount = cuts;
  return lines;
}

}  // namespace vespera
