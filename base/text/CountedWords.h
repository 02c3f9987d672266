// Counted words: a number and the word it counts agree. One takes the
// singular, every other number (0 too) the plural; each language of the
// message table has the two forms of such a word, and our own English
// texts follow the same rule.
#pragma once

#include <string>
#include <string_view>

namespace vespera {

constexpr bool TakesSingular(long long count) { return count == 1 || count == -1; }

// "1 error", "2 errors", "0 errors".
inline std::string Counted(long long count, std::string_view singular, std::string_view plural) {
  return std::to_string(count) + " " + std::string(TakesSingular(count) ? singular : plural);
}

// The message of the word `count` counts: `singular` or `plural`.
constexpr int CountedMessage(long long count, int singular, int plural) {
  return TakesSingular(count) ? singular : plural;
}

}  // namespace vespera
