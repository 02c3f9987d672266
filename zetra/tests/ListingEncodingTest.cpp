#include "zetra/core/ListingEncoding.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <string>
#include <vector>

namespace {

TEST(ListingEncoding, TheHeadTellsAMarkToSkipAndUtf16) {
  struct Case {
    std::string Head;
    std::size_t Mark;
    bool Utf16;
  };
  // clang-format off
  const Case cases[] = {
      {"Clas", 0, false},
      {"\xEF\xBB\xBF" "C", 3, false},          // UTF-8 mark
      {"\xFF\xFE" "C\0", 0, true},             // UTF-16, little-endian mark
      {"\xFE\xFF\0C", 0, true},                // UTF-16, big-endian mark
      {std::string("C\0l\0", 4), 0, true},     // UTF-16 without a mark
      {std::string("\0C\0l", 4), 0, true},
      {std::string("\0\0\0\0", 4), 0, false},  // no letter beside the 0 bytes: a line's 0 byte, refused there
      {"\xEF\xBB", 0, false},                  // half a mark is text
      {"", 0, false},
      {"P", 0, false},
  };
  // clang-format on
  for (const Case& c : cases) {
    const zetra::ListingHead head = zetra::ReadListingHead(c.Head);
    EXPECT_EQ(head.MarkLength, c.Mark) << c.Head.size();
    EXPECT_EQ(head.Utf16, c.Utf16) << c.Head.size();
  }
}

TEST(ListingEncoding, EveryLineEndBecomesOneLineFeedAcrossPieces) {
  struct Case {
    std::string Text;
    std::string Folded;
  };
  // clang-format off
  const Case cases[] = {
      {"a\nb\n", "a\nb\n"},
      {"a\r\nb\r\n", "a\nb\n"},
      {"a\rb\r", "a\nb\n"},
      {"a\r\rb", "a\n\nb"},        // two bare CRs: two lines
      {"a\r\n\r\nb", "a\n\nb"},    // two CR LF pairs
      {"a\n\rb", "a\n\nb"},        // LF then CR: two line ends
      {"\r\n", "\n"},
  };
  // clang-format on
  for (const Case& c : cases) {
    // Whole, and cut into pieces at every place: a CR ending one piece and its LF beginning the next
    // make one line end.
    for (std::size_t cut = 0; cut <= c.Text.size(); ++cut) {
      zetra::LineEndFolder folder;
      std::string first = c.Text.substr(0, cut), second = c.Text.substr(cut);
      first.resize(folder.Fold(first.data(), first.size()));
      second.resize(folder.Fold(second.data(), second.size()));
      EXPECT_EQ(first + second, c.Folded) << "cut at " << cut;
    }
  }
}

// A text held whole splits into the lines the folded text holds: every line end of the folder ends
// a line, and text after the last end is a line.
TEST(ListingEncoding, LinesOfAWholeTextEndWhereTheFolderEndsThem) {
  struct Case {
    std::string Text;
    std::vector<std::string> Lines;
  };
  // clang-format off
  const Case cases[] = {
      {"", {}},
      {"a", {"a"}},
      {"a\nb\n", {"a", "b"}},
      {"a\r\nb", {"a", "b"}},
      {"a\rb\r", {"a", "b"}},
      {"a\r\rb", {"a", "", "b"}},
      {"a\r\n\r\nb", {"a", "", "b"}},
      {"a\n\rb", {"a", "", "b"}},
      {"\r\n", {""}},
      {"\n\n", {"", ""}},
      {"a \t\r", {"a \t"}},
  };
  // clang-format on
  for (const Case& c : cases) {
    EXPECT_EQ(zetra::SplitLines(c.Text), c.Lines) << c.Text.size();
    std::string folded = c.Text;
    folded.resize(zetra::LineEndFolder().Fold(folded.data(), folded.size()));
    std::vector<std::string> byFolder;
    for (std::size_t at = 0; at < folded.size();) {
      const std::size_t end = std::min(folded.find('\n', at), folded.size());
      byFolder.push_back(folded.substr(at, end - at));
      at = end + 1;
    }
    EXPECT_EQ(zetra::SplitLines(c.Text), byFolder) << c.Text.size();
  }
}

TEST(ListingEncoding, AListingFileIsReadPastItsMarkOrRefusedAsUtf16) {
  auto file = [](const std::string& text) {
    std::FILE* f = std::tmpfile();
    std::fwrite(text.data(), 1, text.size(), f);
    std::rewind(f);
    return f;
  };
  std::string problem;
  std::FILE* marked = file("\xEF\xBB\xBFPanF x\n");
  EXPECT_TRUE(zetra::SkipListingHead(marked, problem));
  char word[5] = {};
  EXPECT_EQ(std::fread(word, 1, 4, marked), 4u);
  EXPECT_STREQ(word, "PanF");
  std::fclose(marked);

  std::FILE* plain = file("PanF x\n");
  EXPECT_TRUE(zetra::SkipListingHead(plain, problem));
  EXPECT_EQ(std::ftell(plain), 0);
  std::fclose(plain);

  std::FILE* wide = file(std::string("\xFF\xFEP\0a\0", 6));
  EXPECT_FALSE(zetra::SkipListingHead(wide, problem));
  EXPECT_NE(problem.find("UTF-16"), std::string::npos);
  std::fclose(wide);

  std::string text = std::string("\xEF\xBB\xBF") + "a\rb\r\nc";
  EXPECT_TRUE(zetra::DecodeListingText(text, problem));
  EXPECT_EQ(text, "a\nb\nc");
  text = std::string("a\0b\0", 4);
  EXPECT_FALSE(zetra::DecodeListingText(text, problem));
}

}  // namespace
