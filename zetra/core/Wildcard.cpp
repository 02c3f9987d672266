#include "zetra/core/Wildcard.h"

#include <cctype>

namespace zetra {
namespace {

bool SameLetter(char a, char b) {
  return std::tolower(static_cast<unsigned char>(a)) == std::tolower(static_cast<unsigned char>(b));
}

bool Match(const char* p, const char* n) {
  for (;; ++p) {
    switch (*p) {
      case '\0':
        return *n == '\0';
      case '*':
        for (const char* rest = n;; ++rest) {
          if (Match(p + 1, rest)) return true;
          if (*rest == '\0') return false;
        }
      case '?':
        // "?" may take nothing at the end of the name or before a dot.
        if (*n == '\0' || (*n == '.' && p[1] == '.')) continue;
        ++n;
        break;
      case '.':
        // "x.*" also takes a name without an extension.
        if (*n == '\0' && p[1] == '*' && p[2] == '\0') return true;
        [[fallthrough]];
      default:
        if (!SameLetter(*p, *n)) return false;
        ++n;
        break;
    }
  }
}

}  // namespace

bool MatchesPattern(const std::string& pattern, const std::string& name) {
  if (pattern == "*.*" || pattern == "*") return true;
  return Match(pattern.c_str(), name.c_str());
}

}  // namespace zetra
