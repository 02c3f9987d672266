// Letter case in the names Zetra matches (files, modules, classes, extensions): names are 8-bit
// text compared without regard to case, and only the ASCII letters have a case.
#pragma once
#include <cctype>
#include <string>
#include <string_view>

namespace zetra {

inline bool SameLetter(char a, char b) {
  return std::tolower(static_cast<unsigned char>(a)) == std::tolower(static_cast<unsigned char>(b));
}

// Whether two names are the same when case is ignored.
inline bool SameLetters(std::string_view a, std::string_view b) {
  if (a.size() != b.size()) return false;
  for (std::size_t k = 0; k < a.size(); ++k)
    if (!SameLetter(a[k], b[k])) return false;
  return true;
}

// `text` in lower case.
inline std::string LowerCase(std::string text) {
  for (char& c : text) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  return text;
}

}  // namespace zetra
