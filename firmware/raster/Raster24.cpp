/*
 * Keeps the picture as one vector of width × height × 3 bytes, laid out row after row. Each pixel
 * is stored blue, green, red, while Rgb values are read and written as R, G, B. Row finds where a
 * row starts, and the pixel accessors check Contains before using it.
 */
#include "firmware/raster/Raster24.h"

#include <cstddef>

namespace vespera {

void Raster24::Resize(int width, int height) {
  // A zero size also empties the picture.
  if (width <= 0 || height <= 0) {
    width_ = height_ = 0;
    bytes_.clear();
    return;
  }
  width_ = width;
  height_ = height;
  // The size is computed in std::size_t, not in int.
  bytes_.assign(static_cast<std::size_t>(width) * static_cast<std::size_t>(height) * 3, 0);
}

void Raster24::Fill(Rgb colour) {
  // On an empty picture the loop does not run.
  for (std::size_t i = 0; i + 2 < bytes_.size(); i += 3) {
    bytes_[i] = colour.B;
    bytes_[i + 1] = colour.G;
    bytes_[i + 2] = colour.R;
  }
}

std::uint8_t* Raster24::Row(int y) {
  if (y < 0 || y >= height_) return nullptr;
  return bytes_.data() + static_cast<std::size_t>(y) * static_cast<std::size_t>(width_) * 3;
}

const std::uint8_t* Raster24::Row(int y) const {
  if (y < 0 || y >= height_) return nullptr;
  return bytes_.data() + static_cast<std::size_t>(y) * static_cast<std::size_t>(width_) * 3;
}

Rgb Raster24::Pixel(int x, int y) const {
  if (!Contains(x, y)) return {};
  const std::uint8_t* p = Row(y) + static_cast<std::size_t>(x) * 3;
  return Rgb{p[2], p[1], p[0]};
}

void Raster24::SetPixel(int x, int y, Rgb colour) {
  if (!Contains(x, y)) return;
  std::uint8_t* p = Row(y) + static_cast<std::size_t>(x) * 3;
  p[0] = colour.B;
  p[1] = colour.G;
  p[2] = colour.R;
}

}  // namespace vespera
