#include <gtest/gtest.h>

#include <cstdint>
#include <string>

#include "zetra/core/ListingFile.h"
#include "zetra/tests/RunFixture.h"

namespace {

class ListingFileWrite : public zetra_test::ScratchFolder {};

// Writes of every size (lines, a piece exactly, more than a piece, filling the buffer to its last
// byte) reach the file in their order, byte for byte; nothing is there before the commit.
TEST_F(ListingFileWrite, WritesOfEverySizeReachTheFileInOrder) {
  std::string expected;
  zetra::ListingFile listing;
  ASSERT_TRUE(listing.Create("out.cod"));
  std::uint32_t seed = 7;
  auto next = [&seed] { return seed = seed * 1103515245u + 12345u; };
  for (const std::size_t size : {std::size_t{1}, std::size_t{65535}, std::size_t{1}, std::size_t{65536},
                                 std::size_t{200000}, std::size_t{17}, std::size_t{131072}, std::size_t{0}}) {
    std::string text(size, '\0');
    for (char& c : text) c = static_cast<char>(next() >> 24);
    listing.Write(text);
    expected += text;
  }
  for (int line = 0; line < 20000; ++line) {
    const std::string text = "       PUSHV    HND <Basic.x>" + std::string(next() % 40, ' ') + "\n";
    listing.Write(text.data(), text.size());
    expected += text;
  }
  EXPECT_FALSE(Exists("out.cod"));
  ASSERT_TRUE(listing.Commit());
  const std::string written = ReadText("out.cod");
  EXPECT_EQ(written.size(), expected.size());
  EXPECT_TRUE(written == expected);
}

// The same object writes a second listing after the first, and one never committed leaves no file.
TEST_F(ListingFileWrite, SecondListingAndDiscard) {
  zetra::ListingFile listing;
  ASSERT_TRUE(listing.Create("a.ccc"));
  listing.Write(std::string(70000, 'a'));
  ASSERT_TRUE(listing.Commit());
  ASSERT_TRUE(listing.Create("b.ccc"));
  listing.Write("b\n");
  ASSERT_TRUE(listing.Commit());
  ASSERT_TRUE(listing.Create("c.ccc"));
  listing.Write(std::string(100000, 'c'));
  listing.Discard();
  EXPECT_EQ(ReadText("a.ccc"), std::string(70000, 'a'));
  EXPECT_EQ(ReadText("b.ccc"), "b\n");
  EXPECT_FALSE(Exists("c.ccc"));
  EXPECT_FALSE(Exists("c.ccc.tmp~"));
}

}  // namespace
