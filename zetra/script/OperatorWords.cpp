#include "zetra/script/OperatorWords.h"

#include <algorithm>
#include <cctype>

#include "zetra/tables/BytecodeTables.h"

namespace zetra {
namespace {

struct OperatorWord {
  std::string Word;
  int Number = 0;
};

// The operator's name in its C template: the word before its "(" ("max" of "max(%s, %s)"), or a
// cast's type ("float" of "(float)%s", which the decompile writes "float(x)"); "" for a template
// written with signs ("(%s + %s)", "%s[%s] = %s ;").
std::string OwnName(const OperatorRow& row) {
  std::string_view text = row.CTemplate;
  const bool cast = text.starts_with('(') && text.ends_with(")%s") && text.size() > 4;
  if (cast) text = text.substr(1, text.size() - 4);
  const std::size_t open = text.find('(');
  if (open == 0 || (open == std::string_view::npos && !cast)) return {};
  const std::string_view name = text.substr(0, open);
  const bool word = std::all_of(name.begin(), name.end(), [](char c) {
    return std::isalnum(static_cast<unsigned char>(c)) || c == '_' || c == '$';
  });
  return word ? std::string(name) : std::string();
}

// The operators the built-in compiler takes as calls by their names.
bool CalledByName(int number) {
  return (number >= 105 && number <= 107) || (number >= 109 && number <= 126) || (number >= 141 && number <= 168);
}

std::string Lower(std::string_view text) {
  std::string lower(text);
  for (char& c : lower) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  return lower;
}

// Every word that names an operator: the own names first, then the built-in compiler's names
// that no own name takes. Rows of no C template are no operator of the source.
const std::vector<OperatorWord>& Words() {
  static const std::vector<OperatorWord> words = [] {
    std::vector<OperatorWord> out;
    for (int k = 0; k < kOperatorCount; ++k)
      if (std::string name = OwnName(OperatorTable[k]); !name.empty())
        out.push_back({std::move(name), kFirstOperatorNumber + k});
    const std::size_t own = out.size();
    for (int k = 0; k < kOperatorCount; ++k) {
      const int number = kFirstOperatorNumber + k;
      if (!CalledByName(number) || OperatorTable[k].CTemplate[0] == '\0') continue;
      std::string alias = Lower(OperatorTable[k].Mnemonic);
      const auto named = [&](const OperatorWord& w) { return w.Word == alias; };
      if (std::none_of(out.begin(), out.begin() + static_cast<std::ptrdiff_t>(own), named))
        out.push_back({std::move(alias), number});
    }
    return out;
  }();
  return words;
}

}  // namespace

std::optional<int> OperatorOfWord(std::string_view word) {
  for (const OperatorWord& w : Words())
    if (w.Word == word) return w.Number;
  return std::nullopt;
}

std::vector<std::string> OperatorWordsLike(std::string_view word) {
  const std::string part = Lower(word);
  std::vector<std::pair<int, std::string>> like;
  for (const OperatorWord& w : Words())
    if (!part.empty() && Lower(w.Word).find(part) != std::string::npos) like.emplace_back(w.Number, w.Word);
  std::stable_sort(like.begin(), like.end(), [](const auto& a, const auto& b) { return a.first < b.first; });
  std::vector<std::string> out;
  for (auto& [number, name] : like) out.push_back(std::move(name));
  return out;
}

}  // namespace zetra
