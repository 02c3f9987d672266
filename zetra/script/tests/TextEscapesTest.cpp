// The one rule of the script listings' texts, held to bytes written out by hand: what each
// spelling stands for, and that every text the writers write reads back as its bytes.
#include <gtest/gtest.h>

#include <random>
#include <string>

#include "zetra/script/TextEscapes.h"

namespace zetra {
namespace {

TEST(TextEscapes, EachSpellingStandsForItsBytes) {
  const struct {
    std::string Written, Bytes;
  } cases[] = {
      {"plain", "plain"},
      {"a\\nb", "a\nb"},
      {"5 \\f 4", "5 > 4"},
      {"5 > 4", "5 > 4"},  // a ">" written as it is (the source listing's texts)
      {"\\0x22q\\0x22", "\"q\""},
      {"\\0x3e\\0x3E", ">>"},  // either case
      {"\\0x00", std::string(1, '\0')},
      {"\\0xFF\\0x7f", "\xFF\x7F"},
      {"\\0x5C", "\\"},
      {"a\tb\x01", "a\tb\x01"},  // control bytes written as they are
      {"C:\\dir", "C:\\dir"},    // a backslash before a character of no escape
      {"\\t\\r\\\"", "\\t\\r\\\""},
      {"\\\\n", "\\\\n"},        // two backslashes, each for itself, then "n"
      {"\\\\0x41", "\\\\0x41"},  // the second backslash is taken with the first
      {"\\0x4", "\\0x4"},        // an escape cut short
      {"\\0xG1", "\\0xG1"},
      {"\\0X41", "\\0X41"},
      {"ends \\", "ends \\"},
  };
  for (const auto& c : cases) EXPECT_EQ(TextBytes(c.Written), c.Bytes) << c.Written;
  EXPECT_EQ(EscapeAt("\\0x41 and on")->Length, 5u);
  EXPECT_EQ(EscapeAt("\\n")->Byte, '\n');
  EXPECT_FALSE(EscapeAt("\\"));
  EXPECT_FALSE(EscapeAt("n"));
}

TEST(TextEscapes, TheWritersWriteTextsThatReadBackAsTheirBytes) {
  EXPECT_EQ(EscapedText("the \"start\" > a\tb\n\\"), "the \"start\" \\f a\\0x09b\\n\\0x5C");
  EXPECT_EQ(EscapedText("C:\\dir \\n \\0"), "C:\\dir \\0x5Cn \\0x5C0");
  // Every byte after every byte, and random texts.
  for (int a = 0; a < 256; ++a)
    for (const int b : {int{'n'}, int{'f'}, int{'0'}, int{'\\'}, int{'>'}, int{'"'}, int{'x'}, 0, 0x41}) {
      const std::string bytes{static_cast<char>(a), static_cast<char>(b)};
      EXPECT_EQ(TextBytes(EscapedText(bytes)), bytes) << a << " " << b;
      EXPECT_EQ(EscapedText(bytes).find('>'), std::string::npos) << a << " " << b;
    }
  // A text of the source as the assembly listing writes it: the same bytes, and no ">" that
  // would end it early.
  std::mt19937 random(7);
  const std::string alphabet = "\\>0xAfn\"\t a";
  for (int k = 0; k < 20000; ++k) {
    std::string written;
    for (int n = static_cast<int>(random() % 9); n > 0; --n) written += alphabet[random() % alphabet.size()];
    const std::string assembly = AssemblyText(written);
    EXPECT_EQ(TextBytes(assembly), TextBytes(written)) << written;
    EXPECT_EQ(assembly.find('>'), std::string::npos) << written;
    const std::string bytes = TextBytes(written);
    EXPECT_EQ(TextBytes(EscapedText(bytes)), bytes) << written;
  }
  EXPECT_EQ(AssemblyText("a\\>b \\0x22 > \\"), "a\\0x5C\\fb \\0x22 \\f \\0x5C");
}

}  // namespace
}  // namespace zetra
