/*
 * Checks the byte order and bounds rules of Raster24 and the weights and rounding of the blend.
 */
#include <gtest/gtest.h>

#include "firmware/raster/Blend.h"
#include "firmware/raster/Raster24.h"

using namespace vespera;

TEST(Raster24, PixelsAreStoredBlueGreenRedRowByRow) {
  Raster24 r(3, 2);
  r.SetPixel(1, 1, Rgb{10, 20, 30});
  const std::uint8_t* row = r.Row(1);
  ASSERT_NE(row, nullptr);
  // Pixel 1 of a row starts at byte 3, and its bytes come in the reverse of Rgb's R, G, B order.
  EXPECT_EQ(row[3], 30);  // blue
  EXPECT_EQ(row[4], 20);  // green
  EXPECT_EQ(row[5], 10);  // red
  EXPECT_EQ(r.Pixel(1, 1), (Rgb{10, 20, 30}));
  EXPECT_EQ(r.Pixel(0, 0), (Rgb{0, 0, 0}));
}

TEST(Raster24, AccessOutsideThePictureIsIgnored) {
  Raster24 r(2, 2);
  r.Fill(Rgb{1, 2, 3});
  // Each point lies one step past one of the four edges. The later loop shows that none of them
  // touched the filled pixels.
  for (auto [x, y] : {std::pair{-1, 0}, {0, -1}, {2, 0}, {0, 2}}) {
    r.SetPixel(x, y, Rgb{9, 9, 9});
    EXPECT_EQ(r.Pixel(x, y), (Rgb{0, 0, 0}));
    BlendPixel(r, x, y, Rgb{9, 9, 9}, 1.0);
  }
  EXPECT_EQ(r.Row(2), nullptr);
  for (int y = 0; y < 2; ++y)
    for (int x = 0; x < 2; ++x) EXPECT_EQ(r.Pixel(x, y), (Rgb{1, 2, 3}));
  r.Resize(-4, 3);
  EXPECT_EQ(r.Width(), 0);
  EXPECT_EQ(r.Row(0), nullptr);
}

TEST(Blend, OpacityWeightsOfEveryCode) {
  // Codes 6, 200 and 255 are not listed in OpacityWeight and fall to the default weight of 1.
  const struct { std::uint8_t mode; double w; } cases[] = {
      {0, 0.0}, {1, 1.0}, {2, 0.75}, {3, 0.5}, {4, 0.25}, {5, 0.1}, {6, 1.0}, {200, 1.0}, {255, 1.0}};
  for (const auto& c : cases) EXPECT_EQ(OpacityWeight(c.mode), c.w) << int(c.mode);
}

TEST(Blend, RoundsTiesToEvenInExtendedPrecision) {
  const struct { std::uint8_t background, colour; double w; std::uint8_t expected; } cases[] = {
      {255, 0, 0.5, 128},   // 127.5 → 128
      {1, 0, 0.5, 0},       // 0.5 → 0
      {2, 0, 0.25, 2},      // 1.5 → 2
      {0, 5, 0.1, 1},       // 5 × double 0.1 lies just above 0.5
      {5, 0, 0.1, 4},       // 0.9 × 5 lies just below 4.5
      {0, 200, 0.5, 100},
      {100, 0, 0.5, 50},
      {212, 1, 0.5, 106},   // 106.5 → 106
      {200, 1, 0.5, 100},   // 100.5 → 100
      {212, 255, 0.75, 244},
      {37, 99, 0.0, 37},
      {37, 99, 1.0, 99},
      {255, 255, 0.1, 255},
  };
  for (const auto& c : cases)
    EXPECT_EQ(BlendChannel(c.background, c.colour, c.w), c.expected)
        << int(c.background) << " " << int(c.colour) << " " << c.w;
}

// White is 255 in every channel. Red at weight 0.5 leaves R at 255 and gives 127.5 in G and B,
// which rounds to the even 128.
TEST(Blend, HalfRedOverWhite) {
  Raster24 r(1, 1);
  r.Fill(Rgb{255, 255, 255});
  BlendPixel(r, 0, 0, Rgb{255, 0, 0}, OpacityWeight(3));
  EXPECT_EQ(r.Pixel(0, 0), (Rgb{255, 128, 128}));
  r.SetPixel(0, 0, Rgb{0, 0, 100});
  // Over (0, 0, 100), R becomes 0.5 × 0 + 0.5 × 200 = 100 and B becomes 0.5 × 100 = 50.
  BlendPixel(r, 0, 0, Rgb{200, 0, 0}, OpacityWeight(3));
  EXPECT_EQ(r.Pixel(0, 0), (Rgb{100, 0, 50}));
}
