/*
 * Turns NibbleRows into a Raster24 through one walk over the stored bytes, ForEachStoredPixel,
 * which both drawing modes use. DrawNibbles paints over the plain background with 16 colours
 * blended once. DrawNibblesOver first copies the covered background area, then blends each stored
 * pixel over the background pixel under it. Both refuse pictures above kMaxDrawPixels before
 * resizing their target.
 */
#include "objects/model/ImageDraw.h"

#include <array>

namespace vespera {

namespace {

bool Drawable(const NibbleRows& rows) {
  // The product is taken in 64 bits, so sides such as 65535 × 65535 compare correctly instead of
  // wrapping.
  return static_cast<std::uint64_t>(rows.width) * rows.height <= kMaxDrawPixels;
}

// Calls paint(column, row, entry) for every stored pixel.
template <typename Paint>
void ForEachStoredPixel(const NibbleRows& rows, Paint&& paint) {
  const std::size_t rowBytes = rows.RowBytes();
  for (std::uint32_t r = 0; r < rows.height; ++r) {
    const std::size_t rowStart = static_cast<std::size_t>(r) * rowBytes;
    // A short buffer ends the walk at the first row that starts past it, and the row before is
    // painted only up to its last byte present. Example: width 6, height 3 and 5 bytes: row 0 is
    // whole, row 1 gets columns 0 to 3, and row 2 is skipped.
    if (rowStart >= rows.available) return;
    for (std::size_t k = 0; k < rowBytes && rowStart + k < rows.available; ++k) {
      const std::uint8_t b = rows.data[rowStart + k];
      paint(static_cast<int>(2 * k), static_cast<int>(r), b >> 4);
      paint(static_cast<int>(2 * k + 1), static_cast<int>(r), b & 0x0F);
    }
  }
}

Rgb Colour(const PaletteEntry& e) { return Rgb{e.R, e.G, e.B}; }

}  // namespace

bool DrawNibbles(const NibbleRows& rows, const PaletteEntries& palette, Raster24& out) {
  if (!Drawable(rows)) return false;
  out.Resize(static_cast<int>(rows.width), static_cast<int>(rows.height));
  out.Fill(kPlainBackground);
  // Over the plain background every entry gives one colour: each is blended once.
  std::array<Rgb, 16> colours;
  for (std::size_t k = 0; k < colours.size(); ++k)
    colours[k] = Blend(kPlainBackground, Colour(palette[k]), OpacityWeight(palette[k].Mode));
  ForEachStoredPixel(rows, [&](int c, int r, int index) { out.SetPixel(c, r, colours[static_cast<std::size_t>(index)]); });
  return true;
}

bool DrawNibblesOver(const NibbleRows& rows, const PaletteEntries& palette, Raster24& target,
                     const Raster24& background, int x, int y) {
  if (!Drawable(rows)) return false;
  target.Resize(static_cast<int>(rows.width), static_cast<int>(rows.height));
  auto inside = [&](int c, int r, int& bx, int& by) {
    // Positions are summed in 64 bits so that a large x or y cannot overflow int before the bounds
    // test.
    const std::int64_t px = static_cast<std::int64_t>(x) + c, py = static_cast<std::int64_t>(y) + r;
    if (px < 0 || py < 0 || px >= background.Width() || py >= background.Height()) return false;
    bx = static_cast<int>(px);
    by = static_cast<int>(py);
    return true;
  };
  int bx = 0, by = 0;
  for (int r = 0; r < target.Height(); ++r)
    for (int c = 0; c < target.Width(); ++c)
      if (inside(c, r, bx, by)) target.SetPixel(c, r, background.Pixel(bx, by));
  ForEachStoredPixel(rows, [&](int c, int r, int index) {
    if (!inside(c, r, bx, by)) return;
    const PaletteEntry& e = palette[static_cast<std::size_t>(index)];
    target.SetPixel(c, r, Blend(background.Pixel(bx, by), Colour(e), OpacityWeight(e.Mode)));
  });
  return true;
}

}  // namespace vespera
