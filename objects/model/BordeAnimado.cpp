/*
 * Draws the marching-ants frame and steps its dash phases. The constructor fixes the rectangle,
 * the dash length and the outline length. Draw numbers each visible outline pixel clockwise and
 * asks PatternAt for its shade under the current phases. It calls step only after painting, so a
 * picture always shows the phases from before the advance.
 */
#include "objects/model/BordeAnimado.h"

#include <algorithm>

namespace vespera {

TBordeAnimado::TBordeAnimado(PixelRect bounds, int dashLength)
    : dashLength_(dashLength & 0xFF),
      perimeter_(2 * ((std::int64_t{bounds.Right} - bounds.Left) + (std::int64_t{bounds.Bottom} - bounds.Top))),
      bounds_(bounds) {
  // With a dash length of 3 the phases start as 2, 1, 0; a length of 0 leaves the list empty.
  phases_.resize(static_cast<std::size_t>(dashLength_));
  for (int j = 0; j < dashLength_; ++j)
    phases_[static_cast<std::size_t>(j)] = static_cast<std::uint8_t>((2 - j) & 0xFF);
}

void TBordeAnimado::step() {
  for (std::uint8_t& phase : phases_) {
    ++phase;
    // For a length of 3 a phase runs through 0 to 6 and then wraps to 0.
    if (phase > 2 * dashLength_) phase = 0;
  }
}

std::uint8_t TBordeAnimado::PatternAt(std::int64_t position) const {
  // The floor of 1 keeps the division defined for a dash length of 0; then no position is lit and
  // the shade only alternates from one position to the next.
  const std::int64_t n = std::max(dashLength_, 1);
  const std::int64_t block = position / n, j = position % n;
  const bool lit = j < dashLength_ && phases_[static_cast<std::size_t>(j)] < 3;
  return lit != (block % 2 == 1) ? 255 : 0;
}

void TBordeAnimado::Draw(bool advance, Raster24& picture) {
  const PixelRect& r = bounds_;
  if (perimeter_ <= 0 || r.Right < r.Left || r.Bottom < r.Top) return;
  const auto put = [&](int x, int y, std::int64_t position) {
    if (position >= perimeter_) return;
    const std::uint8_t v = PatternAt(position);
    picture.SetPixel(x, y, Rgb{v, v, v});
  };
  // Only the part of the outline inside the picture is walked.
  const std::int64_t width = std::int64_t{r.Right} - r.Left, height = std::int64_t{r.Bottom} - r.Top;
  const int xFrom = std::max(r.Left, 0), xTo = std::min(r.Right, picture.Width() - 1);
  const int yFrom = static_cast<int>(std::max<std::int64_t>(std::int64_t{r.Top} + 1, 0));
  const int yTo = static_cast<int>(std::min<std::int64_t>(std::int64_t{r.Bottom} - 1, picture.Height() - 1));
  // Example: bounds (0,0)-(4,2) give a perimeter of 12: the top row is 0 to 4, the right column at
  // y=1 is 5, the bottom row from x=4 to x=0 is 6 to 10, and the left column at y=1 is 11.
  if (picture.Contains(0, r.Top))
    for (int x = xFrom; x <= xTo; ++x) put(x, r.Top, x - std::int64_t{r.Left});
  if (picture.Contains(r.Right, 0))
    for (int y = yFrom; y <= yTo; ++y) put(r.Right, y, width + (y - std::int64_t{r.Top}));
  if (picture.Contains(0, r.Bottom))
    for (int x = xTo; x >= xFrom; --x) put(x, r.Bottom, width + height + (std::int64_t{r.Right} - x));
  if (picture.Contains(r.Left, 0))
    for (int y = yTo; y >= yFrom; --y) put(r.Left, y, 2 * width + height + (std::int64_t{r.Bottom} - y));
  if (advance) step();
}

}  // namespace vespera
