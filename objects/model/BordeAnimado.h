// The animated selection frame of the panel editor: black and white dashes
// laid clockwise around an element's rectangle that move on by one step at
// every draw that advances them ("marching ants").
//
// The outline positions are numbered clockwise from the top-left corner:
// the top row left to right, the right column downwards, the bottom row
// right to left, the left column upwards. Cut into blocks of n (the dash
// length), position b × n + j is white when (phase j < 3) differs from (b is
// odd), else black; the n phases start at 2, 1, 0 ... and each step raises
// them by one, back to 0 after 2n.
#pragma once

#include <cstdint>
#include <vector>

#include "firmware/raster/Raster24.h"

namespace vespera {

class TBordeAnimado {
 public:
  // A frame on the inclusive rectangle `bounds` with dashes of `dashLength`
  // pixels (its low byte; 3 in the editor).
  TBordeAnimado(PixelRect bounds, int dashLength);

  // Draws the frame onto the outline of its rectangle, each pixel black or
  // white, then moves the dashes on by one step when `advance` is set.
  // Nothing is drawn for an empty or inverted rectangle; pixels outside the
  // picture are passed over.
  void Draw(bool advance, Raster24& picture);

  const PixelRect& Bounds() const { return bounds_; }
  // 2 × (width − 1 + height − 1): the number of outline positions.
  std::int64_t Perimeter() const { return perimeter_; }
  // 255 (white) or 0 (black) at an outline position, with the phases as they are now.
  std::uint8_t PatternAt(std::int64_t position) const;

 private:
  void step();

  std::vector<std::uint8_t> phases_;  // one counter per dash position
  int dashLength_;
  std::int64_t perimeter_;
  PixelRect bounds_;
};

}  // namespace vespera
