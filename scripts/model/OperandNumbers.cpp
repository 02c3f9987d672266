#include "scripts/model/OperandNumbers.h"

#include <algorithm>
#include <cinttypes>
#include <cmath>
#include <cstdio>

namespace vespera {

bool IntegerOperandHolds(std::int64_t value, int bytes) {
  if (bytes >= 8) return true;
  if (bytes <= 0) return value == 0;
  if (bytes < 4 && value >= std::int64_t{1} << 31 && value < std::int64_t{1} << 32) value -= std::int64_t{1} << 32;
  const int bits = 8 * bytes;
  return value >= -(std::int64_t{1} << (bits - 1)) && value <= (std::int64_t{1} << bits) - 1;
}

std::string IntegerOperandProblem(std::string_view written, int bytes) {
  const int bits = 8 * std::min(std::max(bytes, 1), 7);
  char range[64];
  std::snprintf(range, sizeof range, " is not a number from -0x%" PRIX64 " to 0x%" PRIX64,
                std::uint64_t{1} << (bits - 1), (std::uint64_t{1} << bits) - 1);
  return "Number Too Large: " + std::string(written) + range;
}

RealRange RealRangeOf(std::string_view written, double value) {
  if (std::isinf(value)) return RealRange::TooLarge;
  if (value != 0) return RealRange::Within;
  for (const char c : written) {
    if (c == 'e' || c == 'E') break;
    if (c >= '1' && c <= '9') return RealRange::TooSmall;
  }
  return RealRange::Within;
}

std::string RealRangeProblem(std::string_view written, RealRange range) {
  return std::string(range == RealRange::TooSmall ? "Number Too Small: " : "Number Too Large: ") +
         std::string(written) + " is past the range of a double";
}

}  // namespace vespera
