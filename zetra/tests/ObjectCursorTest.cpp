/*
 * Checks ObjectCursor, which reads length-prefixed strings and integers from a byte span, and
 * ObjectBuilder, which writes them, along with the Align helpers and ReadRect10. Sized reads and
 * writes add the string's length plus its prefix, rounded up to a multiple of four, to a caller's
 * 16-bit counter. A read that would pass the end fails and leaves the counter untouched. The
 * cursor then stays failed for every later read.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "zetra/core/ObjectCursor.h"

namespace {

using zetra::ObjectCursor;

TEST(ObjectCursor, StringsAndSizeCounters) {
  const std::vector<std::uint8_t> bytes = {0x00, 0x00,                 // ReadStr16: empty
                                      0x00, 0x03, 'a', 'b', 'c',  // ReadStr16: "abc"
                                      0x00, 0x04, 'w', 'x', 'y', 'z',  // ReadStr16B: "wxyz"
                                      0x05, '1', '2', '3', '4', '5',   // ReadStr8: "12345"
                                      0x00};                           // ReadStr8: empty
  ObjectCursor cursor(bytes.data(), bytes.size());
  std::uint16_t counter = 0;
  std::string_view text;
  ASSERT_TRUE(cursor.ReadStr16(text, &counter));
  EXPECT_EQ(text, "");
  // An empty string adds nothing to the counter, though its two prefix bytes are still consumed.
  EXPECT_EQ(counter, 0);
  EXPECT_EQ(cursor.Position(), 2u);
  ASSERT_TRUE(cursor.ReadStr16(text, &counter));
  EXPECT_EQ(text, "abc");
  EXPECT_EQ(counter, 8);  // (3 + 5) & ~3
  ASSERT_TRUE(cursor.ReadStr16B(text, &counter));
  EXPECT_EQ(text, "wxyz");
  EXPECT_EQ(counter, 16);  // + (4 + 4) & ~3
  ASSERT_TRUE(cursor.ReadStr8(text, &counter));
  EXPECT_EQ(text, "12345");
  EXPECT_EQ(counter, 24);  // + (5 + 4) & ~3
  ASSERT_TRUE(cursor.ReadStr8(text, &counter));
  EXPECT_EQ(counter, 24);
  EXPECT_EQ(cursor.Remaining(), 0u);
  EXPECT_FALSE(cursor.Failed());
}

// Each case is cut short: the length prefix is incomplete or declares more bytes than follow, or
// the U32 has only three of its four bytes.
TEST(ObjectCursor, ReadsNothingPastTheObject) {
  struct Case {
    std::vector<std::uint8_t> bytes;
    int reader;  // 0 Str16, 1 Str16B, 2 Str8, 3 U32
  } cases[] = {
      {{0x00, 0x05, 'a', 'b'}, 0}, {{0x00}, 0}, {{0x01, 0x00, 'a'}, 1}, {{0x09, 'a'}, 2}, {{}, 2}, {{1, 2, 3}, 3},
  };
  for (const Case& c : cases) {
    ObjectCursor cursor(c.bytes.data(), c.bytes.size());
    std::string_view text;
    std::uint32_t value = 0;
    std::uint16_t counter = 7;
    const bool ok = c.reader == 0   ? cursor.ReadStr16(text, &counter)
                    : c.reader == 1 ? cursor.ReadStr16B(text, &counter)
                    : c.reader == 2 ? cursor.ReadStr8(text, &counter)
                                    : cursor.ReadU32(value);
    EXPECT_FALSE(ok);
    EXPECT_TRUE(cursor.Failed());
    // A failed read keeps the counter at the 7 it held before.
    EXPECT_EQ(counter, 7);
    std::uint8_t next;
    EXPECT_FALSE(cursor.ReadU8(next));  // a failed cursor stays failed
  }
}

TEST(ObjectCursor, WritersAndAlignment) {
  zetra::ObjectBuilder out;
  std::uint16_t counter = 0;
  out.WriteStr16("");
  // "abcd" takes 2 + 4 bytes and adds (4 + 2 + 3) & ~3 = 8 to the counter; "xy" then adds (2 + 1 +
  // 3) & ~3 = 4.
  out.WriteStr16Sized("abcd", &counter);
  EXPECT_TRUE(out.WriteStr8Sized("xy", &counter));
  const std::string tooLong(300, 'q');
  // The 300-byte string is cut to 255 bytes and is still written and counted, (255 + 1 + 3) & ~3 =
  // 256, but the call returns false.
  EXPECT_FALSE(out.WriteStr8Sized(tooLong, &counter));
  EXPECT_EQ(counter, 8 + 4 + 256);
  // Offsets checked below: the empty string's prefix at 0, the "abcd" prefix at 2, the "xy" length
  // byte at 8 and the cut string's length byte at 11.
  ASSERT_EQ(out.Bytes().size(), 2u + 6u + 3u + 256u);
  EXPECT_EQ(out.Bytes()[0], 0);
  EXPECT_EQ(out.Bytes()[3], 4);
  EXPECT_EQ(out.Bytes()[8], 2);
  EXPECT_EQ(out.Bytes()[11], 255);  // the length byte tells the bytes written

  // Align4 works in 16 bits, so 0xFFFE rounds up to 0x10000 and wraps to 0.
  EXPECT_EQ(zetra::Align4(0), 0);
  EXPECT_EQ(zetra::Align4(5), 8);
  EXPECT_EQ(zetra::Align4(0xFFFE), 0);  // 16 bits
  EXPECT_EQ(zetra::Align2(7), 8u);
  EXPECT_EQ(zetra::Align2(8), 8u);
}

// Each rectangle takes five bytes, and the second argument gives the element kind (1 for the
// windows, 2 for the button here). The first window sets the panel origin; later elements get
// positions relative to it.
TEST(ObjectCursor, ReadRect10) {
  const std::vector<std::uint8_t> bytes = {0xE4, 0x10, 0x20, 0x30, 0x40,   // window: the panel's origin
                                      0x00, 0x20, 0x30, 0x40, 0x50,   // button
                                      0x00, 0x00, 0x00, 0x05, 0x05};  // a second window: no new origin
  ObjectCursor cursor(bytes.data(), bytes.size());
  zetra::PanelOrigin origin;
  zetra::ElementRect rect;
  EXPECT_EQ(zetra::ReadRect10(cursor, 1, origin, rect), "(010,120)-(230,340)");
  EXPECT_EQ(rect.X1, 0x010);
  EXPECT_EQ(rect.Y1, 0x120);
  EXPECT_EQ(rect.X2, 0x230);
  EXPECT_EQ(rect.Y2, 0x340);
  EXPECT_EQ(rect.Width, 0x220);
  EXPECT_EQ(rect.Height, 0x220);
  // The first window keeps its own coordinates as its relative position, because the origin is
  // taken from it.
  EXPECT_EQ(rect.RelX, 0x010);
  EXPECT_EQ(rect.RelY, 0x120);
  EXPECT_TRUE(origin.Taken);
  EXPECT_EQ(zetra::ReadRect10(cursor, 2, origin, rect), "(020,030)-(040,050)");
  EXPECT_EQ(rect.RelX, 0x20 - 0x10);
  EXPECT_EQ(rect.RelY, 0x30 - 0x120);
  // The origin is already taken, so this window is measured against the first one: 0 - 0x10 =
  // -0x10.
  EXPECT_EQ(zetra::ReadRect10(cursor, 1, origin, rect), "(000,000)-(005,005)");
  EXPECT_EQ(rect.RelX, -0x10);
  EXPECT_EQ(zetra::ReadRect10(cursor, 1, origin, rect), "");  // no bytes left
}

}  // namespace
