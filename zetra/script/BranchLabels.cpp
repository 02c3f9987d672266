/*
 * Rewrites a script's assembly text in place so that each label is defined once and each branch to
 * an undefined numbered label names a position. CodeWords splits the text into word spans, passing
 * over comments and STR texts. PlaceBranchTargets then finds the last definition of each label,
 * overwrites the earlier ones with spaces, and turns the "L" of an OF7 target that no line defines
 * into "@". Every edit keeps the text's length, so the spans found once stay valid through all of
 * them.
 */
#include "zetra/script/BranchLabels.h"

#include <string_view>
#include <unordered_map>
#include <vector>

namespace zetra {
namespace {

// Controls and space count as blank; the char is read unsigned, so bytes above 0x7F are word
// characters.
bool IsBlank(char c) { return static_cast<unsigned char>(c) <= ' '; }

// The words of the code: a comment runs to its line's end, a STR operand to its closing ">".
struct WordSpan {
  std::size_t At;
  std::size_t Size;
};

// After a word "STR", a "<" opens a text that runs to its ">" or its line's end and yields no
// word. A backslash skips the next character unless that is a line end, so "\>" does not close the
// text.
std::vector<WordSpan> CodeWords(const std::string& text) {
  std::vector<WordSpan> words;
  std::size_t at = 0;
  bool stringNext = false;
  while (at < text.size()) {
    if (IsBlank(text[at])) {
      ++at;
      continue;
    }
    if (text[at] == ';') {
      while (at < text.size() && text[at] != '\n') ++at;
      continue;
    }
    if (stringNext && text[at] == '<') {
      stringNext = false;
      for (++at; at < text.size() && text[at] != '>' && text[at] != '\n'; ++at)
        if (text[at] == '\\' && at + 1 < text.size() && text[at + 1] != '\n') ++at;
      continue;
    }
    const std::size_t start = at;
    while (at < text.size() && !IsBlank(text[at])) ++at;
    words.push_back({start, at - start});
    // Only the word "STR" arms the text; any other word disarms it, while blanks and comments
    // leave it armed.
    stringNext = std::string_view(text).substr(start, at - start) == "STR";
  }
  return words;
}

// "L" and then at least one digit: "L0005" passes, "L" and "L5a" do not.
bool IsNumberedLabel(std::string_view name) {
  if (name.size() < 2 || name[0] != 'L') return false;
  for (const char c : name.substr(1))
    if (c < '0' || c > '9') return false;
  return true;
}

}  // namespace

void PlaceBranchTargets(std::string& assembly) {
  const std::vector<WordSpan> words = CodeWords(assembly);
  // The last definition of each label.
  std::unordered_map<std::string_view, std::size_t> last;
  // The views stored in `last` point into `assembly`, so the text must not change until both loops
  // are done.
  const std::string_view text(assembly);
  for (std::size_t k = 0; k < words.size(); ++k) {
    const std::string_view word = text.substr(words[k].At, words[k].Size);
    // A later definition overwrites the index, leaving the last one; a lone ":" is no label.
    if (word.size() > 1 && word.back() == ':') last[word.substr(0, word.size() - 1)] = k;
  }
  std::vector<std::size_t> blanks;
  std::vector<std::size_t> positions;  // OF7 operands to a label no line defines
  for (std::size_t k = 0; k < words.size(); ++k) {
    const std::string_view word = text.substr(words[k].At, words[k].Size);
    // A definition that is not the last of its name is blanked.
    if (word.size() > 1 && word.back() == ':' && last[word.substr(0, word.size() - 1)] != k) blanks.push_back(k);
    // The target is the next word; an OF7 that is the text's last word has none and is left alone.
    if (word == "OF7" && k + 1 < words.size()) {
      const std::string_view target = text.substr(words[k + 1].At, words[k + 1].Size);
      if (IsNumberedLabel(target) && last.find(target) == last.end()) positions.push_back(k + 1);
    }
  }
  // Same length, so the spans stay where they are: "L0005" becomes "@0005".
  for (const std::size_t k : blanks) assembly.replace(words[k].At, words[k].Size, words[k].Size, ' ');
  // Only the first character changes, so the digits stay as written.
  for (const std::size_t k : positions) assembly[words[k].At] = '@';
}

}  // namespace zetra
