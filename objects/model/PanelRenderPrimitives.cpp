// Drawing steps of the panel preview, each clipped to the picture.
#include "objects/model/PanelRenderPrimitives.h"

#include <algorithm>

namespace vespera {

namespace {

// Background pixels outside the background picture read as black.
constexpr std::uint8_t kBlack[3] = {0, 0, 0};

// The part of r inside a picture of w x h pixels; false when none is.
bool ClipToPicture(const ElementRect& r, int w, int h, int& x0, int& y0, int& x1, int& y1) {
  // With r (-5,10)-(700,20) on 640x480 the result is (0,10)-(639,20); a picture of width 0 makes
  // right -1 and clips everything away.
  const std::int64_t left = std::max<std::int64_t>(r.X1, 0), top = std::max<std::int64_t>(r.Y1, 0);
  const std::int64_t right = std::min<std::int64_t>(r.X2, w - 1), bottom = std::min<std::int64_t>(r.Y2, h - 1);
  if (left > right || top > bottom) return false;
  x0 = static_cast<int>(left), y0 = static_cast<int>(top), x1 = static_cast<int>(right), y1 = static_cast<int>(bottom);
  return true;
}

// The background's pixel at (x, y) of a row: black outside the background.
const std::uint8_t* BackgroundPixel(const std::uint8_t* row, int width, int x) {
  // A null row stands for a row outside the background, and a column past its width is read as
  // black as well; callers pass only clipped, non-negative x.
  return row && x < width ? row + static_cast<std::size_t>(x) * 3 : kBlack;
}

// Writes the colour as it is, with no blending, in blue, green, red order, only on the part of the
// row inside the picture.
void SetSpan(Raster24& picture, std::int64_t y, std::int64_t x1, std::int64_t x2, Rgb colour) {
  int cx0, cy0, cx1, cy1;
  if (!ClipToPicture({x1, y, x2, y}, picture.Width(), picture.Height(), cx0, cy0, cx1, cy1)) return;
  std::uint8_t* row = picture.Row(cy0);
  for (int x = cx0; x <= cx1; ++x) {
    std::uint8_t* p = row + static_cast<std::size_t>(x) * 3;
    p[0] = colour.B, p[1] = colour.G, p[2] = colour.R;
  }
}

// One layer of a rounded rectangle: the shape on box in the blend, only
// over pixels that do not already hold its colour.
void RoundLayer(Raster24& picture, const Raster24& background, const ElementRect& box, const ColourBlend& blend) {
  // Width and height come from the whole box, not its clipped part, so the corners follow the full
  // shape even when it reaches past the picture.
  const std::int64_t w = box.X2 - box.X1 + 1, h = box.Y2 - box.Y1 + 1;
  if (w <= 0 || h <= 0) return;
  int x0, y0, x1, y1;
  if (!ClipToPicture(box, picture.Width(), picture.Height(), x0, y0, x1, y1)) return;
  const Rgb c = blend.Colour();
  for (int y = y0; y <= y1; ++y) {
    const std::int64_t inset = RoundRectInset(w, h, y - box.Y1);
    const int from = static_cast<int>(std::max<std::int64_t>(x0, box.X1 + inset));
    const int to = static_cast<int>(std::min<std::int64_t>(x1, box.X2 - inset));
    std::uint8_t* row = picture.Row(y);
    const std::uint8_t* bg = background.Row(y);
    for (int x = from; x <= to; ++x) {
      std::uint8_t* p = row + static_cast<std::size_t>(x) * 3;
      // The pixel is compared with the blend's own colour, not with the value the blend would
      // write there.
      if (p[0] == c.B && p[1] == c.G && p[2] == c.R) continue;
      blend.Apply(BackgroundPixel(bg, background.Width(), x), p);
    }
  }
}

}  // namespace

// All 256 results of each channel are computed here, so Apply costs three lookups. Weight 0 gives
// tables that return the background value, weight 1 the colour itself, and any other weight
// BlendChannel's mix.
ColourBlend::ColourBlend(Rgb colour, std::uint8_t mode) : colour_(colour) {
  const double weight = OpacityWeight(mode);
  opaque_ = weight == 1.0;
  for (int v = 0; v < 256; ++v) {
    const auto b = static_cast<std::uint8_t>(v);
    if (weight == 0.0) {
      red_[v] = green_[v] = blue_[v] = b;
    } else if (opaque_) {
      red_[v] = colour.R, green_[v] = colour.G, blue_[v] = colour.B;
    } else {
      red_[v] = BlendChannel(b, colour.R, weight);
      green_[v] = BlendChannel(b, colour.G, weight);
      blue_[v] = BlendChannel(b, colour.B, weight);
    }
  }
}

PaletteBlends MakePaletteBlends(const PaletteEntries& palette) {
  PaletteBlends blends;
  for (std::size_t i = 0; i < palette.size(); ++i)
    blends[i] = ColourBlend(Rgb{palette[i].R, palette[i].G, palette[i].B}, palette[i].Mode);
  return blends;
}

void FillBlended(Raster24& picture, const Raster24& background, const ElementRect& r, const ColourBlend& colour) {
  int x0, y0, x1, y1;
  if (!ClipToPicture(r, picture.Width(), picture.Height(), x0, y0, x1, y1)) return;
  // An opaque blend writes its colour straight away and never reads the background.
  if (colour.Opaque()) {
    for (int y = y0; y <= y1; ++y) SetSpan(picture, y, x0, x1, colour.Colour());
    return;
  }
  for (int y = y0; y <= y1; ++y) {
    std::uint8_t* row = picture.Row(y);
    const std::uint8_t* bg = background.Row(y);
    for (int x = x0; x <= x1; ++x)
      colour.Apply(BackgroundPixel(bg, background.Width(), x), row + static_cast<std::size_t>(x) * 3);
  }
}

void DrawFrame(Raster24& picture, const Raster24& background, const ElementRect& r, const ColourBlend& colour,
               int width) {
  // With r (0,0)-(9,9) and width 2: rows 0-1 and 8-9 across the whole width, then columns 0-1 and
  // 8-9 on rows 2-7. A band wider than r stops at its edge, and side bands with no rows between
  // clip away.
  if (r.Y2 - r.Y1 <= 0 || r.X2 - r.X1 <= 0 || width <= 0) return;
  FillBlended(picture, background, {r.X1, r.Y1, r.X2, std::min(r.Y1 + width - 1, r.Y2)}, colour);
  FillBlended(picture, background, {r.X1, std::max(r.Y2 - width + 1, r.Y1), r.X2, r.Y2}, colour);
  const std::int64_t top = r.Y1 + width, bottom = r.Y2 - width;
  FillBlended(picture, background, {r.X1, top, std::min(r.X1 + width - 1, r.X2), bottom}, colour);
  FillBlended(picture, background, {std::max(r.X2 - width + 1, r.X1), top, r.X2, bottom}, colour);
}

void DrawBevel(Raster24& picture, const ElementRect& r, int width, bool raised) {
  if (width <= 0 || r.X2 < r.X1 || r.Y2 < r.Y1) return;
  const Rgb white{255, 255, 255}, black{0, 0, 0};
  const Rgb light = raised ? white : black, dark = raised ? black : white;
  // The left and right bands are drawn only on rows inside the picture; SetSpan clips their
  // columns.
  const std::int64_t firstRow = std::max<std::int64_t>(r.Y1, 0);
  const std::int64_t lastRow = std::min<std::int64_t>(r.Y2, picture.Height() - 1);
  for (std::int64_t y = firstRow; y <= lastRow; ++y) {
    SetSpan(picture, y, r.X1, std::min(r.X1 + width - 1, r.X2), light);
    SetSpan(picture, y, std::max(r.X2 - width + 1, r.X1), r.X2, dark);
  }
  // Top row k runs from X1+k to X2-k and is drawn after the side bands, so with width 3 the pixel
  // (X1, Y1+1) stays light and (X2, Y1+1) stays dark, splitting each corner along its diagonal.
  // The bottom rows are drawn last, in dark.
  for (int k = 0; k < width && r.Y1 + k <= r.Y2; ++k) SetSpan(picture, r.Y1 + k, r.X1 + k, r.X2 - k, light);
  for (int k = 0; k < width && r.Y2 - k >= r.Y1; ++k) SetSpan(picture, r.Y2 - k, r.X1 + k, r.X2 - k, dark);
}

int RoundRectInset(std::int64_t w, std::int64_t h, std::int64_t y) {
  const std::int64_t a = std::min<std::int64_t>(14, w), b = std::min<std::int64_t>(14, h);
  if (a <= 0 || b <= 0 || y < 0 || y >= h) return 0;
  // Doubled vertical distance of the pixel centre from the corner ellipse's centre.
  std::int64_t dy;
  // Distances are doubled so that pixel centres fall on whole numbers. Rows within the top or
  // bottom b/2 lie in a corner; rows between have inset 0.
  if (2 * y + 1 < b)
    dy = b - (2 * y + 1);
  else if (2 * (h - 1 - y) + 1 < b)
    dy = b - (2 * (h - 1 - y) + 1);
  else
    return 0;
  int i = 0;
  // The first column whose centre lies inside the ellipse (dx²/a² + dy²/b² <= 1) wins. For a
  // 100x100 box, row 0 has dy 13 and the columns with dx 13, 11, 9 and 7 fail, so the inset is 4.
  // The loop ends at the latest when dx reaches 0.
  for (;; ++i) {
    const std::int64_t dx = a - (2 * i + 1);
    if (dx <= 0 || dx * dx * b * b + dy * dy * a * a <= a * a * b * b) return i;
  }
}

void DrawRoundFrame(Raster24& picture, const Raster24& background, const ElementRect& r, const ColourBlend& border,
                    const ColourBlend& fill, int width) {
  // The colours are compared without their modes, so border and fill of one colour but different
  // opacity draw a single layer.
  if (width > 0 && !(border.Colour() == fill.Colour())) {
    RoundLayer(picture, background, r, border);
    RoundLayer(picture, background, r.Inset(width), fill);
  } else {
    RoundLayer(picture, background, r, fill);
  }
}

void DrawIndexedPicture(Raster24& picture, const IndexedPicture& source, std::int64_t x, std::int64_t y,
                        std::int64_t maxX, std::int64_t maxY, const PaletteBlends& blends) {
  if (source.Width <= 0 || source.Height <= 0) return;
  // An odd width loses its last column, because a row holds Width / 2 bytes.
  const std::size_t rowBytes = static_cast<std::size_t>(source.Width / 2);
  const std::int64_t right = std::min<std::int64_t>(maxX, picture.Width() - 1);
  const std::int64_t bottom = std::min<std::int64_t>(maxY, picture.Height() - 1);
  for (int r = 0; r < source.Height; ++r) {
    const std::int64_t py = y + r;
    // Rows are drawn top down, so the first row past the bottom ends the picture; rows above the
    // picture are skipped.
    if (py > bottom) break;
    if (py < 0) continue;
    std::uint8_t* row = picture.Row(static_cast<int>(py));
    for (std::size_t k = 0; k < rowBytes; ++k) {
      const std::size_t at = static_cast<std::size_t>(r) * rowBytes + k;
      // Drawing stops at the first missing byte, leaving the rest of the picture's pixels as they
      // are.
      if (at >= source.Pixels.size()) return;
      const std::uint8_t byte = source.Pixels[at];
      for (int half = 0; half < 2; ++half) {
        const std::int64_t px = x + static_cast<std::int64_t>(2 * k) + half;
        if (px < 0 || px > right) continue;
        std::uint8_t* p = row + static_cast<std::size_t>(px) * 3;
        // For byte 0x3A the left pixel takes palette entry 3 and the right entry 10, each blended
        // over the pixel already in the picture.
        blends[half == 0 ? byte >> 4 : byte & 0x0F].Apply(p, p);
      }
    }
  }
}

}  // namespace vespera
