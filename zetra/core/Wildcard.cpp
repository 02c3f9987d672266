#include "zetra/core/Wildcard.h"

#include "zetra/core/Letters.h"

namespace zetra {
namespace {

// Walks pattern and name once. Everything but "*" matches in one way only, so on a mismatch it is
// enough to let the last "*" take one more character and go on from there: the time grows with the
// product of the two lengths at worst, never with the number of stars.
bool Match(const std::string& pattern, const std::string& name) {
  const std::size_t patternSize = pattern.size(), nameSize = name.size();
  auto at = [&pattern, patternSize](std::size_t i) { return i < patternSize ? pattern[i] : '\0'; };
  std::size_t p = 0, n = 0;
  std::size_t starP = 0, starN = 0;
  bool star = false;
  for (;;) {
    bool mismatch = false;
    if (p == patternSize) {
      if (n == nameSize) return true;
      mismatch = true;
    } else {
      const char c = pattern[p];
      if (c == '*') {
        star = true;
        starP = ++p;
        starN = n;
        continue;
      }
      if (c == '?') {
        // "?" may take nothing at the end of the name or before a dot.
        if (n == nameSize || (name[n] == '.' && at(p + 1) == '.')) {
          ++p;
        } else {
          ++p;
          ++n;
        }
        continue;
      }
      // "x.*" also takes a name without an extension.
      if (c == '.' && n == nameSize && at(p + 1) == '*' && p + 2 == patternSize) return true;
      if (n < nameSize && SameLetter(c, name[n])) {
        ++p;
        ++n;
        continue;
      }
      mismatch = true;
    }
    if (mismatch) {
      if (!star || starN >= nameSize) return false;
      p = starP;
      n = ++starN;
    }
  }
}

}  // namespace

bool MatchesPattern(const std::string& pattern, const std::string& name) {
  if (pattern == "*.*" || pattern == "*") return true;
  return Match(pattern, name);
}

}  // namespace zetra
