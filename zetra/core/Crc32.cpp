/*
 * Computes the reflected CRC-32 a byte at a time from a 256-entry table that BuildTable fills from
 * the polynomial on the first call.
 */
#include "zetra/core/Crc32.h"

#include <array>

namespace zetra {
namespace {

std::array<std::uint32_t, 256> BuildTable() {
  std::array<std::uint32_t, 256> table{};
  for (std::uint32_t n = 0; n < 256; ++n) {
    std::uint32_t c = n;
    for (int k = 0; k < 8; ++k) c = (c & 1) ? 0xEDB88320u ^ (c >> 1) : c >> 1;
    table[n] = c;
  }
  return table;
}

}  // namespace

std::uint32_t Crc32(const std::uint8_t* data, std::size_t length) {
  static const std::array<std::uint32_t, 256> table = BuildTable();
  std::uint32_t crc = 0xFFFFFFFFu;
  for (std::size_t i = 0; i < length; ++i) crc = table[(crc ^ data[i]) & 0xFF] ^ (crc >> 8);
  // For zero bytes the all-ones start and the final xor cancel, so the result is 0.
  return crc ^ 0xFFFFFFFFu;
}

}  // namespace zetra
