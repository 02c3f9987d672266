// The strings editor's texts: what an edit stores and what a text import makes.
#include <gtest/gtest.h>

#include "objects/model/StringsText.h"

namespace vespera {
namespace {

// CR LF becomes one LF. The cut flag says whether the limit shortened the text. The limit is the
// table's length field, 255 or 65535.
TEST(StringsText, AnEditedTextKeepsOneLineFeedPerBreakAndIsCutAtTheLimit) {
  bool cut = true;
  EXPECT_EQ(StringFromEditedText("one\r\ntwo", 255, &cut), "one\ntwo");
  EXPECT_FALSE(cut);
  EXPECT_EQ(StringFromEditedText(std::string(300, 'x'), 255, &cut), std::string(255, 'x'));
  EXPECT_TRUE(cut);
  EXPECT_EQ(StringFromEditedText(std::string(300, 'x'), 65535, &cut).size(), 300u);
  EXPECT_FALSE(cut);
  EXPECT_EQ(StringFromEditedText("\xE9\xFF", 255), "\xE9\xFF") << "bytes stay as they are";
}

// A trailing line end adds no empty string, and an empty file gives no strings. Backslash-n in
// either case becomes LF, while other escapes such as \x are kept. A backslash is not joined with
// the next line's n.
TEST(StringsText, AnImportTakesEveryKindOfLineEnd) {
  struct Case {
    const char* what;
    std::string file;
    std::vector<std::string> strings;
  };
  const Case cases[] = {
      {"CR LF", "a\r\nb\r\n", {"a", "b"}},
      {"LF", "a\nb\n", {"a", "b"}},
      {"lone CR", "a\rb", {"a", "b"}},
      {"mixed, with an empty line", "a\r\n\nb\rc", {"a", "", "b", "c"}},
      {"LF then CR: two ends", "a\n\rb", {"a", "", "b"}},
      {"backslash n in either case", "a\\nb\\Nc\\x", {"a\nb\nc\\x"}},
      {"a backslash at a line's end", "a\\\nn", {"a\\", "n"}},
      {"Latin-1 bytes", "\xE9t\xE9", {"\xE9t\xE9"}},
      {"empty file", "", {}},
  };
  for (const Case& c : cases) EXPECT_EQ(SplitImportedStrings(c.file, 255), c.strings) << c.what;

  std::size_t cuts = 0;
  // 300 and 256 bytes are both cut to 255, and cuts counts both lines.
  const auto lines = SplitImportedStrings(std::string(300, 'x') + "\nshort\n" + std::string(256, 'y'), 255, &cuts);
  ASSERT_EQ(lines.size(), 3u);
  EXPECT_EQ(lines[0].size(), 255u);
  EXPECT_EQ(lines[2].size(), 255u);
  EXPECT_EQ(cuts, 2u);
}

}  // namespace
// UTF-8 input is turned into Latin-1 bytes with its line ends kept and a leading BOM dropped.
// Input that is not UTF-8 is taken byte for byte. If any character has no Latin-1 byte, the whole
// file is refused and its 1-based line numbers are listed, with a lone CR counting as a line end.
TEST(StringsText, AnImportedUtf8FileBecomesLatin1OrNamesTheLinesThatCannot) {
  const struct {
    std::string file;
    bool taken;
    std::string bytes;
    std::vector<std::size_t> badLines;
  } cases[] = {
      {"na\xC3\xAFve\r\n\xC3\xA9t\xC3\xA9", true, "na\xEFve\r\n\xE9t\xE9", {}},
      {"\xEF\xBB\xBF" "abc\n", true, "abc\n", {}},
      {"na\xEFve", true, "na\xEFve", {}},  // not UTF-8: byte for byte
      {"a\rb\xE2\x82\xAC\r\nc\n\xC5\x93", false, "", {2, 4}},
  };
  for (const auto& c : cases) {
    std::string bytes;
    std::vector<std::size_t> bad;
    EXPECT_EQ(ImportedTextBytes(c.file, bytes, bad), c.taken) << c.file;
    if (c.taken) {
      EXPECT_EQ(bytes, c.bytes) << c.file;
    }
    EXPECT_EQ(bad, c.badLines) << c.file;
  }
}

}  // namespace vespera
