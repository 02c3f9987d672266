// The drawing rule of 4-bit pictures (images and icons): each nibble is a
// palette index whose colour is blended over the background with the
// weight of the entry's opacity code. Rows hold width div 2 bytes, high
// nibble left; bytes missing at the end leave their pixels unpainted, and
// the last column of an odd width (which has no stored nibble) is left
// unpainted too.
#pragma once

#include <cstddef>
#include <cstdint>

#include "firmware/raster/Blend.h"
#include "firmware/raster/Raster24.h"

namespace vespera {

// The plain background of the image and icon views.
constexpr Rgb kPlainBackground{212, 208, 200};
// The largest picture drawn (a 4096 × 4096 raster); larger ones are refused
// so that a damaged header cannot make a raster of many gigabytes.
constexpr std::uint64_t kMaxDrawPixels = 4096ull * 4096ull;

// Pixel rows of a picture: `available` bytes at `data`, Width × Height pixels.
struct NibbleRows {
  const std::uint8_t* data = nullptr;
  std::size_t available = 0;
  std::uint32_t width = 0;
  std::uint32_t height = 0;
  std::size_t RowBytes() const { return width / 2; }
};

// Makes `out` width × height over the plain background and draws the
// pixels. False (and `out` untouched) when the picture is larger than kMaxDrawPixels.
bool DrawNibbles(const NibbleRows& rows, const PaletteEntries& palette, Raster24& out);
// Makes `target` width × height and draws the pixels blended over the
// pixels of `background` from (x, y) on. Target pixels whose background
// position lies outside `background` stay black and are not computed;
// unpainted pixels inside show the background.
bool DrawNibblesOver(const NibbleRows& rows, const PaletteEntries& palette, Raster24& target,
                     const Raster24& background, int x, int y);

}  // namespace vespera
