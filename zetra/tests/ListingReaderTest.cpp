#include <gtest/gtest.h>

#include <cstdio>
#include <string>

#include "zetra/core/ListingReader.h"

namespace {

// A listing in memory, read through a real FILE.
struct Listing {
  explicit Listing(const std::string& text) : file(std::tmpfile()) {
    std::fwrite(text.data(), 1, text.size(), file);
    std::rewind(file);
  }
  ~Listing() { std::fclose(file); }
  std::FILE* file;
};

TEST(ListingReader, TokensWordsLinesWithLfAndCrLf) {
  for (const char* eol : {"\n", "\r\n"}) {
    const std::string e = eol;
    Listing listing("  Class   Menu {" + e + "   " + e + "#Volume /tmp/my vol" + e + "; comment" + e + "last");
    int line = 1;
    zetra::ListingReader reader(listing.file, line);
    std::string word;
    EXPECT_EQ(reader.ReadToken(word), 5u);
    EXPECT_EQ(word, "Class");
    reader.ReadToken(word);
    EXPECT_EQ(word, "Menu");
    reader.ReadToken(word);  // "{" and its line end
    EXPECT_EQ(word, "{");
    EXPECT_EQ(line, 2);
    reader.ReadWord(word);  // a line of blanks gives an empty word and counts the line
    EXPECT_EQ(word, "");
    EXPECT_EQ(line, 3);
    reader.ReadWord(word);
    EXPECT_EQ(word, "#Volume");
    std::string rest;
    reader.ReadRestOfLine(rest);
    EXPECT_EQ(rest, "/tmp/my vol\n");
    EXPECT_EQ(zetra::HeaderValue("#Volume " + rest, "#Volume"), "/tmp/my vol");
    EXPECT_EQ(line, 4);
    EXPECT_TRUE(reader.SkipLine());
    EXPECT_EQ(line, 5);
    reader.ReadWord(word);  // a word cut by the end of the file is kept
    EXPECT_EQ(word, "last");
    EXPECT_EQ(reader.ReadToken(word), 0u);
    EXPECT_FALSE(reader.SkipLine());
    EXPECT_EQ(line, 5) << "line ends " << (e == "\n" ? "LF" : "CRLF");
  }
}

TEST(ListingReader, HeaderValueTakesTheRestOfTheLine) {
  EXPECT_EQ(zetra::HeaderValue("#Volume C:\\My Exports\\vol 1\r\n", "#Volume"), "C:\\My Exports\\vol 1");
  EXPECT_EQ(zetra::HeaderValue("#Volume\t \tvol\n", "#Volume"), "vol");
  EXPECT_EQ(zetra::HeaderValue("#Module\n", "#Module"), "");
  EXPECT_EQ(zetra::HeaderValue("#File   a.pan", "#Volume"), "");
}

}  // namespace
