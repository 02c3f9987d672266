/*
 * Pins the CRC-32 of four byte strings, among them the empty string and a single zero byte.
 */
#include <gtest/gtest.h>

#include <string>

#include "zetra/core/Crc32.h"

namespace {

// Passes the string's own size, so zero bytes inside the string are hashed too.
std::uint32_t CrcOf(const std::string& text) {
  return zetra::Crc32(reinterpret_cast<const std::uint8_t*>(text.data()), text.size());
}

TEST(Crc32, KnownValues) {
  EXPECT_EQ(CrcOf("abc"), 0x352441C2u);
  EXPECT_EQ(CrcOf("123456789"), 0xCBF43926u);
  EXPECT_EQ(CrcOf(""), 0u);
  // One NUL byte, which a plain "" literal would not hold; its CRC differs from the empty input's
  // 0.
  EXPECT_EQ(CrcOf(std::string(1, '\0')), 0xD202EF8Du);
}

}  // namespace
