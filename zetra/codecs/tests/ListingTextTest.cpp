/*
 * Checks that words quoted by ListWord and texts wrapped by AngleText read back through
 * LineScanner byte for byte, and that angle texts decode backslash pairs. It also checks that
 * SplitBlocks groups listing lines into blocks, keeps each line's number and marks a block left
 * open.
 */
#include <gtest/gtest.h>

#include "zetra/codecs/ListingBlocks.h"
#include "zetra/codecs/ListingText.h"

namespace {

TEST(ListingText, QuotedWordsAndTextsReadBackByteForByte) {
  // The cases cover an empty text, quotes, backslashes and control or high bytes. The NUL case
  // passes its length, 5, so the string keeps the byte.
  const std::string cases[] = {"", "@", "two words", "a\"b\\c", std::string("nul\0x", 5), "tab\tcr\rlf\n", "\x7F\xE9>"};
  for (const std::string& text : cases) {
    std::string back;
    const std::string wordLine = zetra::ListWord(text) + " next";
    const std::string textLine = "Key " + zetra::AngleText(text) + " ; after";
    zetra::LineScanner words(wordLine);
    ASSERT_TRUE(words.Word(back));
    EXPECT_EQ(back, text);
    ASSERT_TRUE(words.Word(back));
    EXPECT_EQ(back, "next");
    zetra::LineScanner texts(textLine);
    // Skips "Key" so that Text starts at the angle text.
    texts.Word(back);
    ASSERT_TRUE(texts.Text(back));
    EXPECT_EQ(back, text);
  }
  // A word with no blank is left unquoted, even with a high byte, and a blank inside an angle text
  // needs no escape.
  EXPECT_EQ(zetra::ListWord("plain\xE9"), "plain\xE9");
  EXPECT_EQ(zetra::AngleText("a b"), "<a b>");
}

TEST(ListingText, AngleTextsWithBackslashPairs) {
  std::string text;
  zetra::LineScanner scanner("L1_STR_0000 <a\\nb\\fc\\d>  // 0000");
  scanner.Word(text);
  ASSERT_TRUE(scanner.Text(text, true));
  // Traced: "\n" becomes a line break, "\f" becomes '>', and "\d" is kept as written.
  EXPECT_EQ(text, "a\nb>c\\d");
}

TEST(ListingBlocks, AWordThatEndsItsLineDoesNotSkipTheNext) {
  // The ";" ending a line is the end of that line only; the next line is read.
  const auto lines = zetra::SplitListingLines("X a {\r\nINTEGER  v1   ;\nINTEGER  v2 ;\n; comment\n}\nX b {\n");
  const auto blocks = zetra::SplitBlocks(lines, [](const std::string& w) { return w == "X"; });
  ASSERT_EQ(blocks.size(), 2u);
  ASSERT_EQ(blocks[0].Lines.size(), 2u);
  EXPECT_EQ(blocks[0].Lines[1].Text, "INTEGER  v2 ;");
  EXPECT_EQ(blocks[0].Lines[1].Number, 3);
  EXPECT_TRUE(blocks[0].Closed);
  EXPECT_FALSE(blocks[1].Closed);  // cut short: never built
}

}  // namespace
