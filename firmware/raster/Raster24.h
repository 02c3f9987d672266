// A headless picture of 24-bit pixels: rows numbered from 0 at the top,
// each row consecutive 3-byte pixels in the order blue, green, red.
#pragma once

#include <cstdint>
#include <vector>

#include "base/colour/ColourWord.h"

namespace vespera {

// A pixel's three bytes (packed into words by base/colour/ColourWord.h).
using Rgb = ColourBytes;

// Inclusive bounds: Left..Right, Top..Bottom.
struct PixelRect {
  int Left = 0;
  int Top = 0;
  int Right = -1;
  int Bottom = -1;
};

class Raster24 {
 public:
  Raster24() = default;
  Raster24(int width, int height) { Resize(width, height); }

  int Width() const { return width_; }
  int Height() const { return height_; }
  bool Contains(int x, int y) const { return x >= 0 && y >= 0 && x < width_ && y < height_; }

  // New size; every pixel becomes black. Negative sizes give an empty picture.
  void Resize(int width, int height);
  void Fill(Rgb colour);

  // Bytes of row y (3 × Width of them); nullptr outside the picture.
  std::uint8_t* Row(int y);
  const std::uint8_t* Row(int y) const;

  // Black outside the picture.
  Rgb Pixel(int x, int y) const;
  // Ignored outside the picture.
  void SetPixel(int x, int y, Rgb colour);

 private:
  int width_ = 0;
  int height_ = 0;
  std::vector<std::uint8_t> bytes_;
};

}  // namespace vespera
