// Drawing glyphs onto a 24-bit picture.
#include <algorithm>

#include "firmware/fonts/MHWFont.h"

namespace vespera {

void TMHWFont::DrawCharBlended(Raster24& picture, std::uint8_t charCode, const PaletteEntries& palette,
                               int colourIndex, int x, int y, int fontIndex) const {
  // A bad font index or a colour index outside the palette draws nothing.
  if (!ValidFont(fontIndex) || colourIndex < 0 || colourIndex >= static_cast<int>(palette.size())) return;
  const TFuente& f = Fonts[static_cast<std::size_t>(fontIndex)];
  const PaletteEntry& e = palette[static_cast<std::size_t>(colourIndex)];
  // Each inked pixel is blended with the palette entry's colour at the weight that entry's mode
  // gives.
  const double weight = OpacityWeight(e.Mode);
  const Rgb colour{e.R, e.G, e.B};
  const int width = f.Chars[charCode].Width;
  // Rows and columns outside the picture are skipped; row 0 is drawn.
  for (int r = 0; r < f.Height; ++r) {
    if (y + r < 0 || y + r >= picture.Height()) continue;
    for (int c = 0; c < width; ++c)
      if (f.Ink(charCode, r, c)) BlendPixel(picture, x + c, y + r, colour, weight);
  }
}

void TMHWFont::DrawText(Raster24& picture, std::string_view text, const PaletteEntries& palette, int colourIndex,
                        int x, int y, int fontIndex, const PixelRect& clip) const {
  if (!ValidFont(fontIndex)) return;
  const TFuente& f = Fonts[static_cast<std::size_t>(fontIndex)];
  for (unsigned char ch : text) {
    const int width = f.Chars[ch].Width;
    // A character is drawn only when its whole cell fits inside clip, but x always advances by its
    // width, so a clipped character still leaves its gap.
    if (x >= clip.Left && x + width <= clip.Right && y >= clip.Top && y + f.Height <= clip.Bottom)
      DrawCharBlended(picture, ch, palette, colourIndex, x, y, fontIndex);
    x += width;
  }
}

void TMHWFont::FillBlack(Raster24& picture, const PixelRect& rect) {
  // Right and Bottom are inclusive, as the <= loops show: a rectangle from 0 to 3 fills four
  // columns. Both are also clamped to the last pixel of the picture.
  const int left = std::max(rect.Left, 0), right = std::min(rect.Right, picture.Width() - 1);
  const int top = std::max(rect.Top, 0), bottom = std::min(rect.Bottom, picture.Height() - 1);
  for (int y = top; y <= bottom; ++y)
    for (int x = left; x <= right; ++x) picture.SetPixel(x, y, Rgb{0, 0, 0});
}

void TMHWFont::DrawGlyphZoomed(Raster24& picture, int fontIndex, int charCode, int zoom) const {
  // Zoom must lie in 1..1 << 22; any other zoom, font or character code draws nothing.
  if (!ValidFont(fontIndex) || charCode < 0 || charCode > 255 || zoom <= 0 || zoom > (1 << 22)) return;
  const TFuente& f = Fonts[static_cast<std::size_t>(fontIndex)];
  const int width = f.Chars[static_cast<std::size_t>(charCode)].Width;
  // Each inked pixel becomes a zoom-by-zoom square; for example, with zoom 3, column 2 and row 1
  // fill x 6..8 and y 3..5.
  for (int r = 0; r < f.Height; ++r)
    for (int c = 0; c < width; ++c)
      if (f.Ink(charCode, r, c)) FillBlack(picture, {zoom * c, zoom * r, zoom * c + zoom - 1, zoom * r + zoom - 1});
}

}  // namespace vespera
