// The drawing steps of the panel preview on a headless 24-bit picture:
// blended fills, frames, bevels, rounded rectangles and 4-bit pictures.
//
// A fill or frame blends its colour over the pixel of the background
// picture at the same place (never over what is already drawn), so the same
// colour blended twice gives the same pixel. Rectangles are inclusive and
// given in 64-bit coordinates, so that element corners far outside the
// picture (or moved by the Panbox's corner) cannot overflow; every step
// writes only the pixels that lie inside the picture.
#pragma once

#include <array>
#include <cstdint>
#include <vector>

#include "firmware/raster/Blend.h"
#include "firmware/raster/Raster24.h"

namespace vespera {

struct ElementRect {
  std::int64_t X1 = 0;
  std::int64_t Y1 = 0;
  std::int64_t X2 = -1;
  std::int64_t Y2 = -1;
  ElementRect Inset(std::int64_t by) const { return {X1 + by, Y1 + by, X2 - by, Y2 - by}; }
};

// One colour with the weight of its opacity code, as three tables that give
// the blended channel for every background value.
class ColourBlend {
 public:
  ColourBlend() : ColourBlend(Rgb{}, 1) {}
  ColourBlend(Rgb colour, std::uint8_t mode);

  Rgb Colour() const { return colour_; }
  bool Opaque() const { return opaque_; }
  // pixel and background: three bytes blue, green, red.
  void Apply(const std::uint8_t* background, std::uint8_t* pixel) const {
    pixel[0] = blue_[background[0]];
    pixel[1] = green_[background[1]];
    pixel[2] = red_[background[2]];
  }

 private:
  Rgb colour_;
  bool opaque_ = true;
  std::array<std::uint8_t, 256> red_{}, green_{}, blue_{};
};

// The blends of the 16 entries of a palette.
using PaletteBlends = std::array<ColourBlend, 16>;
PaletteBlends MakePaletteBlends(const PaletteEntries& palette);

// Every pixel of r := the blend over the background's pixel.
void FillBlended(Raster24& picture, const Raster24& background, const ElementRect& r, const ColourBlend& colour);

// A ring of `width` pixels inside r: the rows Y1..Y1+width-1 and
// Y2-width+1..Y2 over the whole width, the columns X1..X1+width-1 and
// X2-width+1..X2 on the rows between; bands that would reach past r stop at
// its edge. Nothing for a rectangle one pixel high or wide or less.
void DrawFrame(Raster24& picture, const Raster24& background, const ElementRect& r, const ColourBlend& colour,
               int width);

// White and black bevel of `width` pixels inside r, light on the left and
// top when raised (dark when sunken), the corners split along the
// diagonals: first the left and right column bands on every row, then the
// top rows (light) from X1+k to X2-k, then the bottom rows (dark). No
// blending; bands stop at r's edges.
void DrawBevel(Raster24& picture, const ElementRect& r, int width, bool raised);

// The columns a filled rounded rectangle of w x h pixels covers on row y
// (0 at its top), its corners quarters of an ellipse of min(14, w) x
// min(14, h) pixels: a pixel belongs to the shape when its centre lies
// inside the ellipse. Returns the first column; the last is w - 1 - first.
int RoundRectInset(std::int64_t w, std::int64_t h, std::int64_t y);

// Rounded rectangle on r. With width > 0 and border and fill of different
// colours, two layers: the whole shape in the border's blend, then the
// shape inset by width in the fill's blend; otherwise the whole shape in
// the fill's blend. A layer changes only the pixels that do not already
// hold its colour.
void DrawRoundFrame(Raster24& picture, const Raster24& background, const ElementRect& r, const ColourBlend& border,
                    const ColourBlend& fill, int width);

// A 4-bit picture: rows of width / 2 bytes, the high nibble the left pixel.
// Pixels may hold fewer bytes than the rows need.
struct IndexedPicture {
  int Width = 0;
  int Height = 0;
  std::vector<std::uint8_t> Pixels;
};

// Blends the picture's pixels over `picture` with their top-left corner at
// (x, y), only those in columns <= maxX and rows <= maxY. Pixels without a
// stored byte, and the last column of an odd width, are left as they are.
void DrawIndexedPicture(Raster24& picture, const IndexedPicture& source, std::int64_t x, std::int64_t y,
                        std::int64_t maxX, std::int64_t maxY, const PaletteBlends& blends);

}  // namespace vespera
