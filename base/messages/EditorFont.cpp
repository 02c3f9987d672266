#include "base/messages/EditorFont.h"

#include <cstdint>

namespace vespera {

namespace {
// a * b / c rounded to the nearest integer, halves away from zero, kept
// within +-INT32_MAX so that it can be negated.
std::int32_t MulDiv(std::int32_t a, std::int32_t b, std::int32_t c) {
  const std::int64_t p = static_cast<std::int64_t>(a) * b;
  const std::int64_t half = c / 2;
  const std::int64_t q = p >= 0 ? (p + half) / c : (p - half) / c;
  constexpr std::int64_t kLimit = INT32_MAX;
  return static_cast<std::int32_t>(q > kLimit ? kLimit : (q < -kLimit ? -kLimit : q));
}
}  // namespace

std::int32_t TEditorFont::Size() const { return -MulDiv(Height, 72, kFontPixelsPerInch); }

void TEditorFont::SetSize(std::int32_t points) { Height = -MulDiv(points, kFontPixelsPerInch, 72); }

}  // namespace vespera
