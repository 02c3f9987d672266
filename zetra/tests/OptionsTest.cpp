#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "zetra/core/Options.h"

namespace {

using zetra::Options;

// Letters set by a word, sorted, for compact expectations.
std::string SetLetters(const Options& o) {
  // Scans printable ASCII 33 to 126 in code order, so the result comes out sorted to match
  // Sorted's expectation.
  std::string letters;
  for (int c = 33; c < 127; ++c)
    if (o.Has(static_cast<char>(c))) letters += static_cast<char>(c);
  return letters;
}

std::string Sorted(std::string text) {
  std::sort(text.begin(), text.end());
  return text;
}

// In these cases an uppercase family letter such as P, S, C, A, D or V also sets its lowercase. B
// does not set b. Digits, '-' and unknown letters set nothing, and W or T alone sets nothing.
TEST(Options, LettersSetByWords) {
  struct Case {
    const char* word;
    const char* letters;
  } cases[] = {
      {"", ""},
      {"W", ""},
      {"T", ""},
      {"TT", ""},
      {"zZ!-", ""},
      {"P", "pP"},
      {"ps", "ps"},
      {"S", "sS"},
      {"B", "B"},  // B does not set b
      {"CADVP", "pPaAvVdDcC"},
      {"s0", "s"},
      {"sqOW0012Q", "sqOQ"},  // "W" is no option; W0012 only suppresses a warning
      {"bavcdpqx", "padcvbxq"},
      {"-bvcq", "vcbq"},
      {"sE0012", "sE"},
      {"sW0012", "s"},
      {"nM#gUuetfoOhiIjrkxqQwEF", "nM#guUetfoOhiIkxjrqQwEF"},
  };
  for (const Case& c : cases) EXPECT_EQ(SetLetters(Options::Parse(c.word)), Sorted(c.letters)) << c.word;
}

TEST(Options, SuppressionWordsAndTwoLetterOptions) {
  // W0012 turns warning 12 off, and E0099 and E0007 turn errors 99 and 7 off. W0100 lies past the
  // 100 entries the loop checks.
  const Options o = Options::Parse("sW0012E0099W0100E0007xW12");
  for (int k = 0; k < 100; ++k) {
    EXPECT_EQ(o.WarningOff()[static_cast<std::size_t>(k)], k == 12 ? 1 : 0) << k;
    EXPECT_EQ(o.ErrorOff()[static_cast<std::size_t>(k)], (k == 99 || k == 7) ? 1 : 0) << k;
  }
  EXPECT_TRUE(o.Has('E'));
  EXPECT_FALSE(o.PipeLineBreaks());
  EXPECT_FALSE(o.DropClassPrefix());
  // TT written together turns on PipeLineBreaks; in "T0sT" the two T's stand apart and it stays
  // off.
  const Options two = Options::Parse("-sqOTTs0");
  EXPECT_TRUE(two.PipeLineBreaks());
  EXPECT_TRUE(two.DropClassPrefix());
  EXPECT_FALSE(Options::Parse("T0sT").PipeLineBreaks());
}

TEST(Options, FamilyRule) {
  struct Case {
    const char* word;
    const char* compiled;    // families compiled, in d v p a c order
    const char* decompiled;  // families decompiled
  } cases[] = {
      {"P", "", "p"},
      {"ps", "p", "dvac"},
      {"s", "", "dvpac"},
      {"s0", "", "dvpac"},
      {"-bvcq", "vc", "dpa"},
      {"bavcdpqx", "dvpac", ""},
      {"sqOW0012Q", "", "dvpac"},
      {"dv", "", "dv"},
      {"BOq", "", ""},
      {"k", "", ""},
  };
  for (const Case& c : cases) {
    const Options o = Options::Parse(c.word);
    std::string compiled, decompiled;
    for (char f : std::string("dvpac")) {
      EXPECT_FALSE(o.Compiles(f) && o.Decompiles(f));
      if (o.Compiles(f)) compiled += f;
      if (o.Decompiles(f)) decompiled += f;
    }
    EXPECT_EQ(compiled, c.compiled) << c.word;
    EXPECT_EQ(decompiled, c.decompiled) << c.word;
  }
}

// BaseName takes the fourth word if there is one, else the volume path. It drops trailing
// separators and keeps what follows the last slash or backslash, or the first colon, so "a:b:c"
// gives "b:c".
TEST(Options, BaseNameAndVolumePath) {
  struct Case {
    std::vector<std::string> words;
    const char* baseName;
  } cases[] = {
      {{"Zetra", "C:\\exp\\vol1", "s"}, "vol1"},
      {{"Zetra", "C:\\exp\\vol1", "s", "x1"}, "x1"},
      {{"Zetra", "D:vol1", "s"}, "vol1"},
      {{"Zetra", "/home/u/exp/vol1", "s"}, "vol1"},
      {{"Zetra", "/home/u/exp/vol1/", "s"}, "vol1"},
      {{"Zetra", "exp\\vol1\\\\", "s"}, "vol1"},
      {{"Zetra", "vol1", "s"}, "vol1"},
      {{"Zetra", "vol1", "s", "out/name"}, "name"},
      {{"Zetra", "vol1", "s", "a:b:c"}, "b:c"},
  };
  for (const Case& c : cases) EXPECT_EQ(zetra::BaseName(c.words), c.baseName) << c.words[1];
  // VolumePath drops trailing slashes but keeps a lone root "/".
  EXPECT_EQ(zetra::VolumePath("/tmp/vol/"), "/tmp/vol");
  EXPECT_EQ(zetra::VolumePath("vol//"), "vol");
  EXPECT_EQ(zetra::VolumePath("/"), "/");
  EXPECT_EQ(zetra::VolumePath("vol"), "vol");
}

}  // namespace
