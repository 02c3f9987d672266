/*
 * Checks both 32-bit colour packings against hand-written words: each case packs its three bytes
 * both ways, unpacks each word back to the same bytes, and swaps red and blue in both directions.
 */
#include <gtest/gtest.h>

#include <cstdint>

#include "base/colour/ColourWord.h"

namespace vespera {
namespace {

TEST(ColourWord, BothPackingsPutEachByteInItsPlaceAndComeBack) {
  struct Case {
    ColourBytes bytes;
    std::uint32_t bgr;  // 0x00BBGGRR
    std::uint32_t rgb;  // 0x00RRGGBB
  };
  const Case cases[] = {
      {{0x00, 0x00, 0x00}, 0x000000, 0x000000},
      {{0xFF, 0x00, 0x00}, 0x0000FF, 0xFF0000},
      {{0x00, 0xFF, 0x00}, 0x00FF00, 0x00FF00},
      {{0x00, 0x00, 0xFF}, 0xFF0000, 0x0000FF},
      {{0x12, 0x34, 0x56}, 0x563412, 0x123456},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(BgrWord(c.bytes), c.bgr) << std::hex << c.bgr;
    EXPECT_EQ(RgbWord(c.bytes), c.rgb) << std::hex << c.rgb;
    EXPECT_EQ(BytesOfBgrWord(c.bgr), c.bytes);
    EXPECT_EQ(BytesOfRgbWord(c.rgb), c.bytes);
    EXPECT_EQ(SwapRedBlue(c.rgb), c.bgr);
    EXPECT_EQ(SwapRedBlue(c.bgr), c.rgb);
  }
  // The byte above the colour is no part of it.
  EXPECT_EQ(BytesOfRgbWord(0xAB123456), (ColourBytes{0x12, 0x34, 0x56}));
  // The high byte AB is dropped, and the bytes 12, 34, 56 repack with red lowest, giving 0x563412.
  EXPECT_EQ(SwapRedBlue(0xAB123456), 0x563412u);
}

}  // namespace
}  // namespace vespera
