/*
 * Computes CRC-32 with eight lookup tables built on first use, and writes the two checksum layouts
 * that images carry. Table() builds the tables lazily through a function-local static, so Crc32
 * works even if InitCrc32Table was never called. Crc32 takes eight bytes per step through the
 * slice tables and finishes the remaining bytes one at a time with table 0. Both writers call
 * Crc32 and store each result big-endian with PutBE32.
 */
#include "firmware/crc/Crc32.h"

#include <array>
#include <cstring>

namespace vespera {
namespace {

using Tables = std::array<std::array<std::uint32_t, 256>, 8>;

// Table 0 is the byte-wise table; table k gives the CRC of a byte followed
// by k zero bytes, so that eight bytes are taken in one step.
Tables MakeTables() {
  Tables t{};
  for (std::uint32_t n = 0; n < 256; ++n) {
    std::uint32_t c = n;
    // Eight shift-and-XOR rounds over the reflected polynomial give the CRC register after the one
    // byte n; for example, n 0 stays 0, so t[0][0] is 0.
    for (int k = 0; k < 8; ++k) c = (c & 1) ? 0xEDB88320u ^ (c >> 1) : c >> 1;
    t[0][n] = c;
  }
  // Table k is table k-1 advanced by one more zero byte: the low byte is shifted out and folded
  // back in through table 0.
  for (std::size_t k = 1; k < t.size(); ++k)
    for (std::uint32_t n = 0; n < 256; ++n) t[k][n] = (t[k - 1][n] >> 8) ^ t[0][t[k - 1][n] & 0xFF];
  return t;
}

const Tables& Table() {
  // A function-local static is built on the first call only, and C++ makes that first construction
  // thread-safe.
  static const Tables tables = MakeTables();
  return tables;
}

std::uint32_t LoadLE32(const std::uint8_t* p) {
  return static_cast<std::uint32_t>(p[0]) | static_cast<std::uint32_t>(p[1]) << 8 |
         static_cast<std::uint32_t>(p[2]) << 16 | static_cast<std::uint32_t>(p[3]) << 24;
}

void PutBE32(std::uint8_t* p, std::uint32_t v) {
  p[0] = static_cast<std::uint8_t>(v >> 24);
  p[1] = static_cast<std::uint8_t>(v >> 16);
  p[2] = static_cast<std::uint8_t>(v >> 8);
  p[3] = static_cast<std::uint8_t>(v);
}

}  // namespace

void InitCrc32Table() { (void)Table(); }

std::uint32_t Crc32(std::uint32_t Len, const std::uint8_t* Data) {
  const Tables& t = Table();
  std::uint32_t c = 0xFFFFFFFFu;
  std::uint32_t k = 0;
  // Len - k cannot wrap because k never passes Len. For example, Len 13 takes one eight-byte step
  // and leaves five bytes for the byte loop.
  for (; Len - k >= 8; k += 8) {
    // The register is XORed into the first four bytes read little-endian, matching the reflected
    // bit order; the oldest byte goes through table 7 because seven more bytes follow it in the
    // step.
    const std::uint32_t one = LoadLE32(Data + k) ^ c, two = LoadLE32(Data + k + 4);
    c = t[7][one & 0xFF] ^ t[6][(one >> 8) & 0xFF] ^ t[5][(one >> 16) & 0xFF] ^ t[4][one >> 24] ^
        t[3][two & 0xFF] ^ t[2][(two >> 8) & 0xFF] ^ t[1][(two >> 16) & 0xFF] ^ t[0][two >> 24];
  }
  for (; k < Len; ++k) c = t[0][(c ^ Data[k]) & 0xFF] ^ (c >> 8);
  return c ^ 0xFFFFFFFFu;
}

bool BuildBlockCrcTable(const std::uint8_t* Image, std::size_t ImageLen, std::uint8_t Count,
                        std::uint8_t Out[kCrcOutSize]) {
  // Four bytes per entry must fit in Out: 24 entries fill the 96 bytes, so 25 is refused.
  if (Image == nullptr || Count < 1 || static_cast<std::size_t>(Count) * 4 > kCrcOutSize) return false;
  // Both checks run before anything is written, so a refused call leaves Out as it was; for
  // example, Count 2 needs 0x10000 + 0xFC00 = 0x1FC00 bytes.
  if (ImageLen < (Count - 1u) * kCrcBlockSize + kCrcLastBlockCovered) return false;
  for (std::size_t i = 0; i < Count; ++i) {
    const std::size_t length = i + 1 == Count ? kCrcLastBlockCovered : kCrcBlockSize;
    PutBE32(Out + 4 * i, Crc32(static_cast<std::uint32_t>(length), Image + i * kCrcBlockSize));
  }
  return true;
}

bool BuildNdsHeaderCrc(const std::uint8_t* Image, std::size_t ImageLen, std::uint8_t Count,
                       std::uint8_t Out[kCrcOutSize]) {
  (void)Count;
  if (Image == nullptr || ImageLen < kNdsCrcEnd) return false;
  std::memset(Out, 0, kCrcOutSize);
  PutBE32(Out, Crc32(static_cast<std::uint32_t>(kNdsCrcEnd - kNdsCrcStart), Image + kNdsCrcStart));
  // The check byte is the XOR of the four big-endian CRC bytes and 0x26, and Out[5] is its
  // complement to 0xFF.
  Out[4] = static_cast<std::uint8_t>(Out[0] ^ Out[1] ^ Out[2] ^ Out[3] ^ 0x26);
  Out[5] = static_cast<std::uint8_t>(0xFF - Out[4]);
  return true;
}

}  // namespace vespera
