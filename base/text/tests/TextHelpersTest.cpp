#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

#include "base/text/AsciiCase.h"
#include "base/text/HexText.h"
#include "base/text/TextCodec.h"
#include "base/text/TextLines.h"

using namespace vespera;

TEST(AsciiCase, ChangesOnlyTheAsciiLetters) {
  // The characters next to the letter ranges and Latin-1 letters stay.
  const std::string mixed = "@AZ[`az{09.\xC0\xC9\xE0\xE9\xFF";
  EXPECT_EQ(AsciiLower(mixed), "@az[`az{09.\xC0\xC9\xE0\xE9\xFF");
  EXPECT_EQ(AsciiUpper(mixed), "@AZ[`AZ{09.\xC0\xC9\xE0\xE9\xFF");
  EXPECT_EQ(AsciiLower(""), "");
  EXPECT_EQ(AsciiUpper(std::string("a\0b", 3)), std::string("A\0B", 3));
  // The compare without copies agrees with comparing the upper-cased copies.
  const char* const words[] = {"", "a", "A", "ab", "aB", "b", "@", "`", "[", "{", "\xE0", "\xC0", "main.Var", "MAIN.VAR"};
  for (const char* a : words)
    for (const char* b : words) EXPECT_EQ(AsciiEqualNoCase(a, b), AsciiUpper(a) == AsciiUpper(b)) << a << " " << b;
}

TEST(HexText, UpperHexNumberHasNoLeadingZerosBeyondTheMinimum) {
  struct Case {
    std::uint32_t value;
    std::size_t minDigits;
    const char* text;
  };
  for (const Case& c : {Case{0, 1, "0"}, Case{0, 0, "0"}, Case{0, 3, "000"}, Case{0xAB, 1, "AB"}, Case{5, 2, "05"},
                        Case{0xABC, 2, "ABC"}, Case{0x10, 1, "10"}, Case{0xFFFFFFFF, 1, "FFFFFFFF"},
                        Case{0x1F, 10, "000000001F"}})
    EXPECT_EQ(UpperHexNumber(c.value, c.minDigits), c.text) << c.value << " " << c.minDigits;
}

TEST(HexText, HexDigitValueTakesBothCasesAndNothingElse) {
  const std::string digits = "0123456789abcdefABCDEF";
  for (std::size_t i = 0; i < digits.size(); ++i)
    EXPECT_EQ(HexDigitValue(digits[i]), static_cast<int>(i < 16 ? i : i - 6)) << digits[i];
  for (char c : std::string("/:@G`g \xC1\x00", 9)) EXPECT_EQ(HexDigitValue(c), -1) << static_cast<int>(c);
}

TEST(TextCodec, Latin1AndUtf8TurnIntoEachOther) {
  std::string every;
  for (int c = 0; c < 256; ++c) every += static_cast<char>(c);
  const std::string utf8 = Latin1ToUtf8(every);
  EXPECT_TRUE(IsValidUtf8(utf8));
  EXPECT_EQ(Utf8Length(utf8), 256u);
  EXPECT_EQ(Utf8ToLatin1(utf8), every);
  // Beyond U+00FF (the euro sign, a CJK character) and malformed UTF-8 have no Latin-1 form.
  for (const char* bad : {"\xE2\x82\xAC", "a\xE4\xB8\x80", "\xC3", "\xFF"})
    EXPECT_EQ(Utf8ToLatin1(bad), std::nullopt) << bad;
  // The lossy form gives every character of Latin-1 and "?" for each of the others.
  EXPECT_EQ(Utf8ToLatin1Lossy(utf8), every);
  EXPECT_EQ(Utf8ToLatin1Lossy("\xE2\x82\xAC 5 \xC3\xA8 a\xE4\xB8\x80\xFF\xC3"), "? 5 \xE8 a???");
}

TEST(TextCodec, NamesFromImagesReachMessagesAsUtf8WithoutControlCharacters) {
  EXPECT_EQ(vespera::NameForMessage("a\x01"
                                    "b\r\n\xE9\x7F"),
            "a\\x01b\\x0D\\x0A\xC3\xA9\\x7F");
}

TEST(TextLines, JoinedLinesSplitBackAndEveryLineEndsWithCrLf) {
  const std::vector<std::vector<std::string>> cases = {{}, {""}, {"a"}, {"one", "", "three"}, {"tab\there", " "}};
  for (const auto& lines : cases) {
    const std::string text = vespera::JoinCrLf(lines);
    std::string expected;
    for (const std::string& l : lines) expected += l + "\r\n";
    EXPECT_EQ(text, expected);
    EXPECT_EQ(vespera::SplitLines(text), lines) << text;
  }
  // A line feed alone ends a line too; the carriage return before it goes with it.
  EXPECT_EQ(vespera::SplitLines("a\nb\r\nc"), (std::vector<std::string>{"a", "b", "c"}));
}

// Only the pair ends a line: a bare line feed or carriage return is part of
// it (a string of a script holds them), and nothing after a final pair
// makes a line. Appending keeps the lines already there.
TEST(TextLines, CrLfSplitEndsLinesAtThePairOnly) {
  EXPECT_EQ(vespera::SplitCrLf("a\r\n\r\nb\nc\r\n"), (std::vector<std::string>{"a", "", "b\nc"}));
  EXPECT_EQ(vespera::SplitCrLf("a\rb"), std::vector<std::string>{"a\rb"});
  EXPECT_EQ(vespera::SplitCrLf("a\r\r\nb"), (std::vector<std::string>{"a\r", "b"}));
  EXPECT_TRUE(vespera::SplitCrLf("").empty());
  std::vector<std::string> lines{"kept"};
  vespera::AppendCrLfLines("x\r\ny", lines);
  EXPECT_EQ(lines, (std::vector<std::string>{"kept", "x", "y"}));
}

TEST(TextLines, TrimmedTakesBlanksOffBothEndsAndTrimmedEndOffTheEndOnly) {
  struct Case {
    const char* line;
    const char* trimmed;
    const char* trimmedEnd;
  };
  static constexpr Case kCases[] = {
      {"", "", ""},
      {" \t \r", "", ""},
      {"\t a b \t\r", "a b", "\t a b"},
      {"a\r b", "a\r b", "a\r b"},
      {"\ra ", "\ra", "\ra"},  // a carriage return at the start is no blank
  };
  for (const Case& c : kCases) {
    EXPECT_EQ(vespera::Trimmed(c.line), c.trimmed) << c.line;
    EXPECT_EQ(vespera::TrimmedEnd(c.line), c.trimmedEnd) << c.line;
  }
}
