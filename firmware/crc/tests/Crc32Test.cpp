/*
 * Tests CRC-32 against fixed check values and checks both checksum writers against direct Crc32
 * calls on a synthetic image. Image gives each byte a value taken from its position, so that
 * blocks differ, and BE reads back the big-endian entries the writers store. The block-table and
 * NDS tests flip bytes just inside and just outside the covered ranges to pin down exactly which
 * bytes each CRC covers. The refusal cases check that a false result leaves the output buffer
 * untouched.
 */
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "firmware/crc/Crc32.h"

using namespace vespera;

namespace {

std::uint32_t Crc(const std::string& s) {
  return Crc32(static_cast<std::uint32_t>(s.size()), reinterpret_cast<const std::uint8_t*>(s.data()));
}

std::uint32_t BE(const std::uint8_t* p) {
  return (std::uint32_t{p[0]} << 24) | (std::uint32_t{p[1]} << 16) | (std::uint32_t{p[2]} << 8) | p[3];
}

// An image whose every byte depends on its position.
std::vector<std::uint8_t> Image(std::size_t size) {
  std::vector<std::uint8_t> img(size);
  // k * 131 alone repeats every 256 bytes; adding k >> 9 makes blocks 0x10000 apart differ, which
  // the check that entries 0 and 1 differ relies on.
  for (std::size_t k = 0; k < size; ++k) img[k] = static_cast<std::uint8_t>((k * 131u) ^ (k >> 9));
  return img;
}

}  // namespace

TEST(Crc32, PublishedCheckValues) {
  InitCrc32Table();
  EXPECT_EQ(Crc("123456789"), 0xCBF43926u);
  EXPECT_EQ(Crc("a"), 0xE8B7BE43u);
  EXPECT_EQ(Crc("The quick brown fox jumps over the lazy dog"), 0x414FA339u);
  EXPECT_EQ(Crc(""), 0u);
}

TEST(Crc32, BlockTableCoversEachBlockAndStopsBeforeTheTable) {
  const std::uint8_t count = 24;
  std::vector<std::uint8_t> img = Image(count * kCrcBlockSize);
  std::uint8_t out[kCrcOutSize];
  ASSERT_TRUE(BuildBlockCrcTable(img.data(), img.size(), count, out));
  for (std::size_t i = 0; i < count; ++i) {
    const std::uint32_t len = i + 1 == count ? 0xFC00 : 0x10000;
    EXPECT_EQ(BE(out + 4 * i), Crc32(len, img.data() + i * kCrcBlockSize)) << "block " << i;
  }
  EXPECT_NE(BE(out), BE(out + 4));

  // The last 0x400 bytes (0x10000 - 0xFC00) of the final block hold the table, so flipping every
  // 0x55th byte there must leave every entry unchanged.
  const std::size_t tablePos = count * kCrcBlockSize - 0x400;
  std::uint8_t again[kCrcOutSize];
  for (std::size_t k = tablePos; k < count * kCrcBlockSize; k += 0x55) img[k] ^= 0xFF;
  ASSERT_TRUE(BuildBlockCrcTable(img.data(), img.size(), count, again));
  EXPECT_EQ(0, std::memcmp(out, again, sizeof out)) << "the table area lies outside every CRC";

  // Flipping the last covered byte of the final block may change only the last entry; the first
  // count - 1 entries must stay equal.
  img[tablePos - 1] ^= 1;
  ASSERT_TRUE(BuildBlockCrcTable(img.data(), img.size(), count, again));
  EXPECT_EQ(0, std::memcmp(out, again, 4 * (count - 1)));
  EXPECT_NE(BE(out + 4 * (count - 1)), BE(again + 4 * (count - 1))) << "the byte before the table is the last one covered";
}

TEST(Crc32, BlockTableRefusesShortImagesAndBadCounts) {
  const std::vector<std::uint8_t> img = Image(2 * kCrcBlockSize);
  std::uint8_t out[kCrcOutSize];
  std::memset(out, 0xAB, sizeof out);
  struct Case {
    std::size_t len;
    std::uint8_t count;
    bool ok;
  };
  // Each length lies exactly at, or one byte below, (Count - 1) * 0x10000 + 0xFC00. Count 0 and
  // count 25 fall outside 1..24, since 25 * 4 exceeds 96.
  const Case cases[] = {
      {kCrcBlockSize + 0xFC00, 2, true}, {kCrcBlockSize + 0xFBFF, 2, false}, {0xFC00, 1, true},
      {0xFBFF, 1, false},                {img.size(), 0, false},            {img.size(), 25, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::to_string(c.len) + "/" + std::to_string(c.count));
    std::uint8_t probe[kCrcOutSize];
    std::memset(probe, 0xAB, sizeof probe);
    EXPECT_EQ(BuildBlockCrcTable(img.data(), c.len, c.count, probe), c.ok);
    if (!c.ok) {
      // out was filled with the same 0xAB bytes and never passed to a writer, so it serves as the
      // untouched reference.
      EXPECT_EQ(0, std::memcmp(probe, out, sizeof out)) << "nothing written";
    }
  }
}

TEST(Crc32, NdsHeaderCrcAndCheckBytes) {
  std::vector<std::uint8_t> img = Image(kNdsCrcEnd + 0x100);
  std::uint8_t out[kCrcOutSize];
  std::memset(out, 0xAB, sizeof out);
  ASSERT_TRUE(BuildNdsHeaderCrc(img.data(), img.size(), 1, out));
  // 0x15FFC0 is kNdsCrcEnd - kNdsCrcStart, which is 0x1E0000 - 0x80040.
  const std::uint32_t c = Crc32(0x15FFC0, img.data() + 0x80040);
  EXPECT_EQ(BE(out), c);
  EXPECT_EQ(out[4], static_cast<std::uint8_t>((c >> 24) ^ (c >> 16) ^ (c >> 8) ^ c ^ 0x26));
  // Out[5] is 0xFF minus Out[4], so the two bytes, promoted to int, sum to exactly 0xFF.
  EXPECT_EQ(out[4] + out[5], 0xFF);
  for (std::size_t k = 6; k < kCrcOutSize; ++k) ASSERT_EQ(out[k], 0) << k;

  // Writing the six bytes into the header does not change them, nor do bytes
  // outside 0x80040..0x1DFFFF.
  std::memcpy(img.data() + kNdsHeaderCrcPos, out, 6);
  // 0x8003F lies one byte before the covered range and kNdsCrcEnd one byte after it; the six
  // header bytes at 0x8001E also lie before the range.
  img[0x8003F] ^= 0xFF;
  img[kNdsCrcEnd] ^= 0xFF;
  std::uint8_t again[kCrcOutSize];
  ASSERT_TRUE(BuildNdsHeaderCrc(img.data(), img.size(), 1, again));
  EXPECT_EQ(0, std::memcmp(out, again, 6));
  // The last covered byte, 0x1DFFFF, must change the CRC.
  img[kNdsCrcEnd - 1] ^= 0xFF;
  ASSERT_TRUE(BuildNdsHeaderCrc(img.data(), img.size(), 1, again));
  EXPECT_NE(BE(out), BE(again));

  // An image one byte shorter than kNdsCrcEnd is refused.
  EXPECT_FALSE(BuildNdsHeaderCrc(img.data(), kNdsCrcEnd - 1, 1, again));
}
