/*
 * Keeps the option lines read from a file in a shared list, takes each line's option word from
 * between its "-" and first blank, marks the lines whose words make up a given option word, and
 * joins the marked lines' words back into one word in list order.
 */
#include "shell/core/ZetraOptions.h"

#include "base/files/SafeFile.h"
#include "base/text/TextCodec.h"
#include "base/text/TextLines.h"

namespace vespera::shell {

std::vector<std::string> ZetraOptionList;

bool LoadZetraOptionList(const std::filesystem::path& file, std::string* error) {
  // Cleared first, so a failed read leaves the list empty.
  ZetraOptionList.clear();
  std::string bytes;
  if (!ReadWholeFile(file, bytes, error)) return false;
  ZetraOptionList = SplitLines(DecodeTextFile(bytes));
  return true;
}

std::string ZetraOptionWordOf(const std::string& line) {
  if (line.empty() || line[0] != '-') return {};
  const std::size_t blank = line.find(' ');
  if (blank == std::string::npos) return {};
  // For "-bv x", blank is 3 and the word is "bv"; for "- x", blank is 1 and the word is "".
  return line.substr(1, blank - 1);
}

std::vector<bool> MarkZetraOptions(const std::vector<std::string>& list, const std::string& word) {
  std::vector<bool> marked(list.size(), false);
  std::vector<std::string> words;
  words.reserve(list.size());
  for (const std::string& line : list) words.push_back(ZetraOptionWordOf(line));
  std::size_t at = 0;
  while (at < word.size()) {
    std::size_t step = 1;
    for (std::size_t i = 0; i < words.size(); ++i) {
      // Empty words are skipped: one would match at every place with a step of 0, and the loop
      // would never end.
      if (words[i].empty() || word.compare(at, words[i].size(), words[i]) != 0) continue;
      marked[i] = true;
      step = words[i].size();
      break;
    }
    // The first match in list order wins: with words "b", "bv", "c", the word "bvc" marks "b" and
    // "c", and the "v" is dropped.
    at += step;
  }
  return marked;
}

std::string JoinZetraOptions(const std::vector<std::string>& list, const std::vector<bool>& marked) {
  std::string word;
  for (std::size_t i = 0; i < list.size() && i < marked.size(); ++i)
    if (marked[i]) word += ZetraOptionWordOf(list[i]);
  return word;
}

}  // namespace vespera::shell
