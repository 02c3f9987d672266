#include "firmware/raster/Blend.h"

#include <cmath>
#include <limits>

// The tie cases of the blend (5 × 0.1 lies just above 0.5 only when the sum
// keeps more bits than a double) need an extended type of 64 mantissa bits.
static_assert(std::numeric_limits<long double>::digits >= 64,
              "blending needs an extended-precision long double");

#ifdef __FAST_MATH__
#error "the blend's ties to even need exact floating point: build without -ffast-math"
#endif

namespace vespera {

double OpacityWeight(std::uint8_t mode) {
  switch (mode) {
    case 0: return 0.0;
    case 2: return 0.75;
    case 3: return 0.5;
    case 4: return 0.25;
    case 5: return 0.1;
    default: return 1.0;
  }
}

std::uint8_t BlendChannel(std::uint8_t background, std::uint8_t colour, double weight) {
  const long double w = weight;
  const long double sum = (1.0L - w) * static_cast<long double>(background) + w * static_cast<long double>(colour);
  // nearbyintl rounds in the current mode; the program never leaves the
  // default round-to-nearest-even, which is the rounding wanted here.
  long double r = std::nearbyintl(sum);
  if (r < 0.0L) r = 0.0L;
  if (r > 255.0L) r = 255.0L;
  return static_cast<std::uint8_t>(r);
}

Rgb Blend(Rgb background, Rgb colour, double weight) {
  return Rgb{BlendChannel(background.R, colour.R, weight), BlendChannel(background.G, colour.G, weight),
             BlendChannel(background.B, colour.B, weight)};
}

void BlendPixel(Raster24& picture, int x, int y, Rgb colour, double weight) {
  if (!picture.Contains(x, y)) return;
  picture.SetPixel(x, y, Blend(picture.Pixel(x, y), colour, weight));
}

}  // namespace vespera
