// Blending a palette colour over a 24-bit picture with the palette's
// opacity codes. Shared by the font drawing and the panel preview.
#pragma once

#include <array>
#include <cstdint>

#include "firmware/raster/Raster24.h"

namespace vespera {

// One palette entry as stored: colour bytes and the opacity code.
struct PaletteEntry {
  std::uint8_t R = 0;
  std::uint8_t G = 0;
  std::uint8_t B = 0;
  std::uint8_t Mode = 1;
};
using PaletteEntries = std::array<PaletteEntry, 16>;

// Weight of an opacity code: 0 → 0, 1 → 1, 2 → 0.75, 3 → 0.5, 4 → 0.25,
// 5 → 0.1, any other code → 1.
double OpacityWeight(std::uint8_t mode);

// round((1 − w) × background + w × colour), the sum formed in 80-bit
// extended precision with w as given (0.1 stays the inexact double 0.1),
// rounded to the nearest integer with ties to even.
std::uint8_t BlendChannel(std::uint8_t background, std::uint8_t colour, double weight);
Rgb Blend(Rgb background, Rgb colour, double weight);

// Blends `colour` over the pixel at (x, y) in place; nothing outside the picture.
void BlendPixel(Raster24& picture, int x, int y, Rgb colour, double weight);

}  // namespace vespera
