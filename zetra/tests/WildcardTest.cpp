#include <gtest/gtest.h>

#include <cctype>
#include <random>
#include <string>

#include "zetra/core/Wildcard.h"

namespace {

TEST(Wildcard, FolderListingPatterns) {
  struct Case {
    const char* pattern;
    const char* name;
    bool matches;
  } cases[] = {
      {"*.*", "menu.pan", true},
      {"*.*", "README", true},
      {"*.*", ".profile", true},
      {"*.cl?", "main.cla", true},
      {"*.cl?", "MAIN.CLZ", true},
      {"*.cl?", "main.cl", true},  // "?" may take nothing at the end
      {"*.cl?", "main.clas", false},
      {"*.cl?", "main.pan", false},
      {"*.cl?", "cla", false},
      {"*.pa?", "a.b.pan", true},
      {"*.pa?", "pan", false},
      {"*.ap?", "boot.app", true},
      {"*.cp?", "x.cpi", true},
      {"*.cp?", "x.cpz", true},
      {"*.cp?", "x.c", false},
      {"a?c.*", "abc.txt", true},
      {"a?c.*", "ac.txt", false},
      {"a?.*", "a.txt", true},  // "?" before a dot may take nothing
      {"x.*", "x", true},
  };
  for (const Case& c : cases)
    EXPECT_EQ(zetra::MatchesPattern(c.pattern, c.name), c.matches) << c.pattern << " " << c.name;
}

// The matcher as it was, trying every split of every "*" (exponential in the number of stars):
// the reference the linear one must agree with.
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

bool ReferenceMatch(const std::string& pattern, const std::string& name) {
  if (pattern == "*.*" || pattern == "*") return true;
  return Match(pattern.c_str(), name.c_str());
}

TEST(Wildcard, AgreesWithTheTryEverySplitMatcher) {
  std::mt19937 random(12345);
  const char patternLetters[] = {'a', 'B', '.', '*', '?', '*', 'b'};
  const char nameLetters[] = {'a', 'b', 'A', '.'};
  for (int round = 0; round < 200000; ++round) {
    std::string pattern, name;
    for (std::size_t k = random() % 8; k > 0; --k) pattern += patternLetters[random() % sizeof patternLetters];
    for (std::size_t k = random() % 9; k > 0; --k) name += nameLetters[random() % sizeof nameLetters];
    ASSERT_EQ(zetra::MatchesPattern(pattern, name), ReferenceMatch(pattern, name)) << pattern << " " << name;
  }
}

TEST(Wildcard, ManyStarsAgainstALongName) {
  const std::string name(103, 'a');
  EXPECT_FALSE(zetra::MatchesPattern("******K", name));  // took seconds when every split was tried
  EXPECT_TRUE(zetra::MatchesPattern("******K", name + "k"));
  EXPECT_TRUE(zetra::MatchesPattern("*a*a*a*a*a*a*a*a*a*a*?", name));
  EXPECT_FALSE(zetra::MatchesPattern(std::string(60, '*') + "b" + std::string(60, '*') + "c", name + "b"));
}

}  // namespace
