#pragma once
// The words of the source that name operators written as calls ("max(a, b)", "chr$(a)").
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace zetra {

// The operator number a word before "(" names: an operator's own name, the word its C template
// begins with ("max", "chr$", "Event_Set", "HexToInt") or a cast's type ("float" of "(float)%s"),
// or the name the built-in compiler takes
// for the same operator, in lower case ("chr", "fra", "poke", "tan"), where that is no other
// operator's own name. A word that is only part of a name ("ma", "s", "lo") names none: nullopt.
[[nodiscard]] std::optional<int> OperatorOfWord(std::string_view word);

// The words that name operators and hold `word`, without regard to case, in the order of the
// operator table ("ma": max, smode, gmode); empty when none holds it.
[[nodiscard]] std::vector<std::string> OperatorWordsLike(std::string_view word);

}  // namespace zetra
