#include <gtest/gtest.h>

#include <cstdint>
#include <cstdio>
#include <string>
#include <vector>

#include "zetra/script/ListingText.h"
#include "zetra/tests/RunFixture.h"

namespace {

class ListingTextFile : public zetra_test::ScratchFolder {
 protected:
  // A listing of several pieces: words of every length up to one longer than a piece, runs of
  // blanks, LF and CRLF line ends, lone carriage returns and control characters.
  static std::string MakeListing() {
    std::string text;
    std::uint32_t seed = 2026;
    auto next = [&seed] { return (seed = seed * 1103515245u + 12345u) >> 8; };
    while (text.size() < 300000) {
      switch (next() % 7) {
        case 0: text += "\r\n"; break;
        case 1: text += '\n'; break;
        case 2: text.append(next() % 30, ' '); break;
        case 3: text += '\r'; break;
        case 4: text += '\t'; break;
        default: text.append(1 + next() % 12, static_cast<char>('A' + next() % 26)); break;
      }
    }
    text.append(70000, 'W');  // a word longer than a piece
    text += "\r\nend";
    return text;
  }
  struct Read {
    std::vector<std::string> Words;
    std::vector<int> Lines;
    std::vector<bool> Ended;
    friend bool operator==(const Read&, const Read&) = default;
  };
  static Read Words(zetra::ListingText& text) {
    Read read;
    std::string word;
    while (!text.AtEnd()) {
      text.ReadWord(word);
      read.Words.push_back(word);
      read.Lines.push_back(text.Line);
      read.Ended.push_back(text.WordEndedLine());
    }
    return read;
  }
};

// A listing file read a piece at a time gives the words, line counts and line ends of the same
// text held in memory.
TEST_F(ListingTextFile, WordsFromTheFileAreThoseOfTheText) {
  const std::string listing = MakeListing();
  WriteText("t.cod", listing);
  zetra::ListingText inMemory(listing);
  const Read expected = Words(inMemory);
  std::FILE* file = std::fopen("t.cod", "rb");
  ASSERT_NE(file, nullptr);
  zetra::ListingText pieces(file);
  const Read read = Words(pieces);
  std::fclose(file);
  EXPECT_FALSE(pieces.Failed());
  EXPECT_GT(expected.Words.size(), 10000u);
  EXPECT_EQ(read.Words.size(), expected.Words.size());
  EXPECT_TRUE(read == expected);
  EXPECT_EQ(read.Words.back(), "end");
}

// Characters, a look ahead and a character given back read alike across the pieces.
TEST_F(ListingTextFile, CharactersPeeksAndUngetsAcrossPieces) {
  const std::string listing = MakeListing();
  WriteText("t.ccc", listing);
  std::FILE* file = std::fopen("t.ccc", "rb");
  ASSERT_NE(file, nullptr);
  zetra::ListingText inMemory(listing), pieces(file);
  std::size_t count = 0;
  for (;;) {
    ASSERT_EQ(pieces.Peek(0), inMemory.Peek(0)) << count;
    ASSERT_EQ(pieces.Peek(2), inMemory.Peek(2)) << count;
    const int c = inMemory.Get();
    ASSERT_EQ(pieces.Get(), c) << count;
    if (c == zetra::ListingText::kEnd) break;
    if (++count % 3 == 0) {
      inMemory.Unget();
      pieces.Unget();
      ASSERT_EQ(pieces.Get(), inMemory.Get()) << count;
    }
  }
  std::fclose(file);
  EXPECT_GT(count, listing.size() - 60000);
}

}  // namespace
