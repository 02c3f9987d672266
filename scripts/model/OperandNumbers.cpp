/*
 * Checks integers against an operand's byte width and builds the refusal message. It also reads a
 * written real into a double. A real outside the double's range is sorted into too large or too
 * small by the power of ten of its leading digit.
 */
#include "scripts/model/OperandNumbers.h"

#include <algorithm>
#include <charconv>
#include <cinttypes>
#include <cstdio>

namespace vespera {

bool IntegerOperandHolds(std::int64_t value, int bytes) {
  if (bytes >= 8) return true;
  if (bytes <= 0) return value == 0;
  // Example for 2 bytes: 0xFFFF8000 = 4294934528 lies in [2^31, 2^32) and becomes -32768, which
  // the 16-bit range -32768..65535 takes.
  if (bytes < 4 && value >= std::int64_t{1} << 31 && value < std::int64_t{1} << 32) value -= std::int64_t{1} << 32;
  const int bits = 8 * bytes;
  return value >= -(std::int64_t{1} << (bits - 1)) && value <= (std::int64_t{1} << bits) - 1;
}

std::string IntegerOperandProblem(std::string_view written, int bytes) {
  // The width is clamped to 1..7 bytes so neither shift reaches 64 bits.
  const int bits = 8 * std::min(std::max(bytes, 1), 7);
  char range[64];
  std::snprintf(range, sizeof range, " is not a number from -0x%" PRIX64 " to 0x%" PRIX64,
                std::uint64_t{1} << (bits - 1), (std::uint64_t{1} << bits) - 1);
  return "Number Too Large: " + std::string(written) + range;
}

namespace {

bool IsDigit(char c) { return c >= '0' && c <= '9'; }

// The power of ten of the first digit other than 0 of `digits` (a point
// among them) times ten to `exponent`: where a number too large or too
// small for a double lies. `digits` holds such a digit.
long long LeadingPowerOfTen(std::string_view digits, long long exponent) {
  // Example: "0.00123" has its point at 1 and its first nonzero digit at 4, giving 1-4 = -3.
  // "123.4" gives 3-0-1 = 2. With no point, the end of the digits stands in for it.
  const std::size_t point = std::min(digits.find('.'), digits.size());
  const std::size_t first = digits.find_first_not_of("0.");
  const auto power = first < point ? static_cast<long long>(point - first) - 1
                                   : static_cast<long long>(point) - static_cast<long long>(first);
  return power + exponent;
}

}  // namespace

WrittenReal ReadReal(std::string_view text, bool sign) {
  std::size_t p = 0;
  if (sign && p < text.size() && (text[p] == '-' || text[p] == '+')) ++p;
  const std::size_t digitsStart = p;
  std::size_t digits = 0;
  bool point = false;
  for (; p < text.size() && (IsDigit(text[p]) || (text[p] == '.' && !point)); ++p) {
    if (text[p] == '.')
      point = true;
    else
      ++digits;
  }
  // A bare point, or no digit at all, is no real, and Length stays 0.
  if (digits == 0) return {};
  const std::string_view mantissa = text.substr(digitsStart, p - digitsStart);
  long long exponent = 0;
  if (p < text.size() && (text[p] == 'e' || text[p] == 'E')) {
    std::size_t q = p + 1;
    const bool negative = q < text.size() && text[q] == '-';
    if (q < text.size() && (text[q] == '-' || text[q] == '+')) ++q;
    if (q < text.size() && IsDigit(text[q])) {
      for (; q < text.size() && IsDigit(text[q]); ++q)
        exponent = std::min(exponent * 10 + (text[q] - '0'), 1'000'000'000LL);
      if (negative) exponent = -exponent;
      // An e without digits after it is not consumed: "2.5e" reads as 2.5 with Length 3.
      p = q;
    }
  }
  WrittenReal real;
  real.Length = p;
  // from_chars takes no "+" and reads in the C locale's way whatever the
  // program's locale is.
  const std::size_t from = text[0] == '+' ? 1 : 0;
  const auto [end, error] = std::from_chars(text.data() + from, text.data() + p, real.Value);
  if (error == std::errc::result_out_of_range)
    real.Range = LeadingPowerOfTen(mantissa, exponent) > 0 ? RealRange::TooLarge : RealRange::TooSmall;
  else if (error != std::errc() || end != text.data() + p)
    return {};
  return real;
}

std::string RealRangeProblem(std::string_view written, RealRange range) {
  return std::string(range == RealRange::TooSmall ? "Number Too Small: " : "Number Too Large: ") +
         std::string(written) + " is past the range of a double";
}

}  // namespace vespera
