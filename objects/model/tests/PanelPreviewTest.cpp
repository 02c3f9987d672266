/*
 * Checks PanelPreview on a two-element panel. Render draws the panel into a picture of the panel's
 * size, and FrameRefresh lays a selection frame and an optional dot grid over that picture.
 * Restore brings back the plain rendering. A still picture set with SetBackground shows wherever
 * no drawn element covers the panel, until ClearBackground takes it away.
 */
#include <gtest/gtest.h>

#include <vector>

#include "objects/model/Panel.h"
#include "objects/model/PanelPreview.h"

using namespace vespera;

namespace {

// A red Panbox inside a 40 x 30 panel, with a blue Frame inside the box, both at absolute
// positions. The frame starts as a copy of the box and then gets its own type, rectangle and
// style.
struct Fixture {
  Fixture() {
    panel.PanelWidth = 40;
    panel.PanelHeight = 30;
    panel.BackgroundRed = 1, panel.BackgroundGreen = 2, panel.BackgroundBlue = 3;
    TElemento box;
    TMHWPanel::InitElement(box, 0, kPanbox);
    box.X1 = 2, box.Y1 = 2, box.X2 = 37, box.Y2 = 27;
    box.Styles = {{4, 4, 0, kBorderLine, 0, 0}};
    TElemento frame = box;
    frame.WidgetType = kFrame;
    frame.X1 = 3, frame.Y1 = 3, frame.X2 = 12, frame.Y2 = 9;
    frame.Styles = {{5, 5, 0, kBorderLine, 0, 0}};
    panel.RelativePositions = false;
    panel.Elements = {box, frame};
    palette[4] = {200, 0, 0, 1};
    palette[5] = {0, 0, 200, 1};
  }
  TMHWPanel panel;
  PaletteEntries palette{};
  std::vector<int> items{0, 1};
};

// Frame pixels are checked only for being black or white, not for which of the two each pixel
// gets.
bool BlackOrWhite(Rgb p) { return p == Rgb{0, 0, 0} || p == Rgb{255, 255, 255}; }

TEST(PanelPreview, RenderFrameAndGridAndRestore) {
  Fixture f;
  PanelPreview preview;
  preview.Render(f.panel, f.items, f.palette);
  ASSERT_EQ(preview.Picture().Width(), 40);
  ASSERT_EQ(preview.Picture().Height(), 30);
  // (0, 0) lies outside both elements and shows the panel colour; (20, 20) lies only inside the
  // box; (5, 5) lies inside the frame too.
  EXPECT_EQ(preview.Picture().Pixel(0, 0), (Rgb{1, 2, 3}));
  EXPECT_EQ(preview.Picture().Pixel(20, 20), (Rgb{200, 0, 0}));
  EXPECT_EQ(preview.Picture().Pixel(5, 5), (Rgb{0, 0, 200}));

  preview.Reframe(ElementRect{3, 3, 12, 9});
  preview.FrameRefresh(true);
  // These loops check the outline along the rectangle's bottom row and right column; (13, 9), one
  // pixel to the right, keeps the box red.
  for (int x = 3; x <= 12; ++x) EXPECT_TRUE(BlackOrWhite(preview.Picture().Pixel(x, 9))) << x;
  for (int y = 3; y <= 9; ++y) EXPECT_TRUE(BlackOrWhite(preview.Picture().Pixel(12, y))) << y;
  EXPECT_EQ(preview.Picture().Pixel(13, 9), (Rgb{200, 0, 0}));
  preview.GridShown = true;
  preview.GridSize = 3;
  preview.GridColour = Rgb{9, 9, 9};
  preview.FrameRefresh(true);
  // Both coordinates of (6, 6) and (30, 0) divide by 3, and those of (7, 6) do not. (30, 0) lies
  // outside the box, so the grid spans the whole picture.
  EXPECT_EQ(preview.Picture().Pixel(6, 6), (Rgb{9, 9, 9}));    // a grid dot
  EXPECT_EQ(preview.Picture().Pixel(7, 6), (Rgb{0, 0, 200}));  // between the dots
  EXPECT_EQ(preview.Picture().Pixel(30, 0), (Rgb{9, 9, 9}));

  // Grid size 2 draws no dots; restoring shows the rendered panel without the frame.
  preview.GridSize = 2;
  preview.Restore();
  preview.FrameRefresh(false);
  EXPECT_EQ(preview.Picture().Pixel(6, 6), (Rgb{0, 0, 200}));
  preview.ClearFrame();
  preview.Restore();
  preview.FrameRefresh(false);
  EXPECT_EQ(preview.Picture().Pixel(3, 9), (Rgb{0, 0, 200}));
}

// Only element 1 is rendered, so (30, 20) shows the green still rather than the panel colour;
// after ClearBackground the same render shows (1, 2, 3).
TEST(PanelPreview, AStillLiesBehindThePanelUntilItIsTakenAway) {
  Fixture f;
  PanelPreview preview;
  Raster24 still(64, 48);
  still.Fill(Rgb{0, 255, 0});
  preview.SetBackground(still);
  preview.Render(f.panel, std::vector<int>{1}, f.palette);
  EXPECT_EQ(preview.Picture().Pixel(30, 20), (Rgb{0, 255, 0}));
  EXPECT_EQ(preview.Picture().Pixel(5, 5), (Rgb{0, 0, 200}));
  preview.ClearBackground();
  preview.Render(f.panel, std::vector<int>{1}, f.palette);
  EXPECT_EQ(preview.Picture().Pixel(30, 20), (Rgb{1, 2, 3}));
}

}  // namespace
