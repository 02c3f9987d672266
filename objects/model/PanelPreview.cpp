/*
 * Draws a panel through PanelRenderer at the panel's own size, keeps a copy of the composite in
 * picture_, and draws the selection frame and the grid dots onto that copy. Restore and
 * FrameRefresh only show something useful after Render has filled the renderer's composite.
 * FrameRefresh draws straight onto picture_, so the old frame's dashes stay until Restore or
 * Render copies the composite back.
 */
#include "objects/model/PanelPreview.h"

#include <algorithm>
#include <limits>

#include "objects/model/Panel.h"

namespace vespera {

namespace {

constexpr int kFrameDash = 3;

int ClampToInt(std::int64_t v) {
  return static_cast<int>(
      std::clamp<std::int64_t>(v, std::numeric_limits<int>::min(), std::numeric_limits<int>::max()));
}

}  // namespace

void PanelPreview::Render(const TMHWPanel& panel, std::span<const int> items, const PaletteEntries& palette) {
  View.TargetWidth = View.BackgroundWidth = panel.PanelWidth;
  View.TargetHeight = View.BackgroundHeight = panel.PanelHeight;
  renderer_.Render(panel, items, palette, View);
  if (picture_.Width() != panel.PanelWidth || picture_.Height() != panel.PanelHeight)
    picture_.Resize(panel.PanelWidth, panel.PanelHeight);
  renderer_.CopyComposite(picture_);
}

void PanelPreview::Restore() { renderer_.CopyComposite(picture_); }

// A rectangle with X2 < X1 or Y2 < Y1 drops the frame. Otherwise each coordinate is clamped into
// the int range before the new frame is built, so an off-canvas rectangle still yields a frame.
void PanelPreview::Reframe(const ElementRect& r) {
  if (r.X2 < r.X1 || r.Y2 < r.Y1) {
    frame_.reset();
    return;
  }
  frame_ = std::make_unique<TBordeAnimado>(
      PixelRect{ClampToInt(r.X1), ClampToInt(r.Y1), ClampToInt(r.X2), ClampToInt(r.Y2)}, kFrameDash);
}

void PanelPreview::FrameRefresh(bool advance) {
  if (frame_) frame_->Draw(advance, picture_);
  drawGrid();
}

void PanelPreview::drawGrid() {
  // Besides the sizes 1 and 2, this also catches zero and negative sizes, which would never move
  // the loops forward.
  if (!GridShown || GridSize < 3) return;
  for (int y = 0; y < picture_.Height(); y += GridSize)
    for (int x = 0; x < picture_.Width(); x += GridSize) picture_.SetPixel(x, y, GridColour);
}

void PanelPreview::SetBackground(Raster24 still) {
  renderer_.BackgroundBitmap = std::move(still);
  View.UseBackground = true;
}

void PanelPreview::ClearBackground() {
  View.UseBackground = false;
  // The white replacement takes the background size that the last Render set from the panel.
  renderer_.BackgroundBitmap = Raster24(View.BackgroundWidth, View.BackgroundHeight);
  renderer_.BackgroundBitmap.Fill(Rgb{255, 255, 255});
}

}  // namespace vespera
