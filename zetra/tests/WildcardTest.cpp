#include <gtest/gtest.h>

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

}  // namespace
