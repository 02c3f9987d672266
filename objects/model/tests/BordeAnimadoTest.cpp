#include <gtest/gtest.h>

#include <climits>
#include <vector>

#include "objects/model/BordeAnimado.h"

using namespace vespera;

namespace {

// The outline pixels of r clockwise from the top-left corner.
std::vector<std::pair<int, int>> Outline(const PixelRect& r) {
  std::vector<std::pair<int, int>> at;
  for (int x = r.Left; x <= r.Right; ++x) at.emplace_back(x, r.Top);
  for (int y = r.Top + 1; y < r.Bottom; ++y) at.emplace_back(r.Right, y);
  for (int x = r.Right; x >= r.Left; --x) at.emplace_back(x, r.Bottom);
  for (int y = r.Bottom - 1; y > r.Top; --y) at.emplace_back(r.Left, y);
  return at;
}

TEST(BordeAnimado, DashesRunClockwiseAndMoveOnAtEveryAdvancingDraw) {
  const PixelRect r{0, 0, 9, 4};
  TBordeAnimado frame(r, 3);
  EXPECT_EQ(frame.Perimeter(), 26);
  Raster24 picture(12, 6);
  picture.Fill(Rgb{10, 20, 30});
  frame.Draw(true, picture);
  // First draw: blocks of three, white, black, white ... clockwise from the top-left corner.
  const auto outline = Outline(r);
  ASSERT_EQ(outline.size(), 26u);
  for (std::size_t p = 0; p < outline.size(); ++p) {
    const std::uint8_t v = (p / 3) % 2 == 0 ? 255 : 0;
    EXPECT_EQ(picture.Pixel(outline[p].first, outline[p].second), (Rgb{v, v, v})) << p;
  }
  EXPECT_EQ(picture.Pixel(5, 2), (Rgb{10, 20, 30}));  // inside: untouched
  EXPECT_EQ(picture.Pixel(10, 0), (Rgb{10, 20, 30}));
  // After two steps block 0 reads black, black, white.
  frame.Draw(true, picture);
  EXPECT_EQ(frame.PatternAt(0), 0);
  EXPECT_EQ(frame.PatternAt(1), 0);
  EXPECT_EQ(frame.PatternAt(2), 255);
  // A draw without advancing leaves the dashes where they are; seven steps bring them round.
  frame.Draw(false, picture);
  EXPECT_EQ(frame.PatternAt(0), 0);
  for (int i = 0; i < 5; ++i) frame.Draw(true, picture);
  for (int p = 0; p < 26; ++p) EXPECT_EQ(frame.PatternAt(p), (p / 3) % 2 == 0 ? 255 : 0) << p;
}

TEST(BordeAnimado, EmptyInvertedAndFarRectanglesDrawOnlyInsideThePicture) {
  const Rgb fill{10, 20, 30};
  Raster24 picture(20, 10);
  picture.Fill(fill);
  const auto untouched = [&](int y) {
    for (int x = 0; x < 20; ++x)
      if (picture.Pixel(x, y) != fill) return false;
    return true;
  };
  for (const PixelRect& r : {PixelRect{5, 5, 4, 8}, PixelRect{5, 5, 8, 4}, PixelRect{3, 3, 3, 3}}) {
    TBordeAnimado(r, 3).Draw(true, picture);
    for (int y = 0; y < 10; ++y) EXPECT_TRUE(untouched(y)) << r.Left << "," << r.Top << " row " << y;
  }
  // A frame reaching far outside draws the rows that cross the picture, and nothing else.
  TBordeAnimado far(PixelRect{INT_MIN / 2, 2, INT_MAX / 2, 7}, 3);
  far.Draw(true, picture);
  for (int y : {2, 7})
    for (int x = 0; x < 20; ++x) {
      const Rgb p = picture.Pixel(x, y);
      EXPECT_TRUE(p == (Rgb{0, 0, 0}) || p == (Rgb{255, 255, 255})) << x << "," << y;
    }
  for (int y : {0, 1, 3, 4, 5, 6, 8, 9}) EXPECT_TRUE(untouched(y)) << y;
}

}  // namespace
