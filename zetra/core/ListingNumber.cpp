/*
 * Reads the numbers and reals of a listing's words and builds the messages that refuse them.
 * ReadNumber picks a base from the field's form, lets Whole read the digits, and then checks the
 * field's range. ReadReal checks that strtod took the whole word and that no nonzero value was
 * lost to overflow or underflow.
 */
#include "zetra/core/ListingNumber.h"

#include <cctype>
#include <charconv>
#include <cmath>
#include <cstdlib>

#include "zetra/core/TextFormat.h"

namespace zetra {
namespace {

// The digits of `word` from `begin` read in `base` with an optional sign in front; no value when
// anything else stands in the word or the value passes 64 bits.
std::optional<std::int64_t> Whole(std::string_view word, int base) {
  bool negative = false;
  std::size_t at = 0;
  // Only one sign is taken here. A leading "0x" is skipped only in base 16, so in base 10 "+0x1F"
  // stops at the "x" and is refused.
  if (at < word.size() && (word[at] == '-' || word[at] == '+')) negative = word[at++] == '-';
  if (base == 16 && word.size() - at > 2 && word[at] == '0' && (word[at + 1] == 'x' || word[at + 1] == 'X')) at += 2;
  const char* begin = word.data() + at;
  const char* end = word.data() + word.size();
  // A second sign ("--5", "-+5") or none of the digits is no number.
  if (begin == end || *begin == '-' || *begin == '+') return std::nullopt;
  std::uint64_t magnitude = 0;
  // from_chars reports a value past 64 bits as an error, and a stop short of the end means a stray
  // character, as in "12g".
  const auto [stop, error] = std::from_chars(begin, end, magnitude, base);
  if (error != std::errc() || stop != end) return std::nullopt;
  constexpr std::uint64_t kLimit = std::uint64_t{1} << 63;
  // A negative value may reach 2^63, one more than a positive one. "-9223372036854775808" gives a
  // magnitude of 2^63 and returns INT64_MIN directly, because negating 2^63 as a signed value
  // would overflow.
  if (magnitude > (negative ? kLimit : kLimit - 1)) return std::nullopt;
  if (negative) return magnitude == kLimit ? INT64_MIN : -static_cast<std::int64_t>(magnitude);
  return static_cast<std::int64_t>(magnitude);
}

bool HexPrefixed(std::string_view word) {
  const std::size_t at = !word.empty() && word[0] == '-' ? 1 : 0;
  return word.size() > at + 1 && word[at] == '0' && (word[at + 1] == 'x' || word[at + 1] == 'X');
}

std::string Bound(std::int64_t value, NumberForm form) {
  if (form == NumberForm::Decimal) return Format("%lld", static_cast<long long>(value));
  const char* sign = value < 0 ? "-" : "";
  const auto magnitude = static_cast<unsigned long long>(value < 0 ? -value : value);
  // With kShortOperand the low bound shows as "-0x8000". With kHexByte the high bound shows as
  // "FF".
  return Format(form == NumberForm::CStyle ? "%s0x%llX" : "%s%llX", sign, magnitude);
}

}  // namespace

std::optional<std::int64_t> ReadNumber(std::string_view word, const NumberField& field) {
  std::optional<std::int64_t> value;
  switch (field.Form) {
    case NumberForm::Decimal: value = Whole(word, 10); break;
    case NumberForm::Hex:
      // Hexadecimal digits only: no sign, and "0x" belongs to the C form.
      if (!word.empty() && word[0] != '-' && word[0] != '+' && !HexPrefixed(word)) value = Whole(word, 16);
      break;
    case NumberForm::CStyle: value = Whole(word, HexPrefixed(word) ? 16 : 10); break;
  }
  // The range is checked only after the word is read: "100" for kHexByte reads as 256 and is
  // refused.
  if (!value || *value < field.Low || *value > field.High) return std::nullopt;
  return value;
}

std::optional<double> ReadReal(std::string_view word) {
  if (word.empty()) return std::nullopt;
  const std::string text(word);
  char* end = nullptr;
  const double value = std::strtod(text.c_str(), &end);
  if (end != text.c_str() + text.size()) return std::nullopt;
  // Where the digits stop counting: the exponent, "e" in decimal and "p" in hexadecimal.
  const bool hexadecimal = HexPrefixed(word[0] == '+' ? word.substr(1) : word);
  bool digits = false, nonZero = false;
  for (std::size_t k = hexadecimal ? word.find_first_of("xX") + 1 : 0; k < word.size(); ++k) {
    const char c = word[k];
    if (hexadecimal ? (c == 'p' || c == 'P') : (c == 'e' || c == 'E')) break;
    const bool digit = hexadecimal ? std::isxdigit(static_cast<unsigned char>(c)) != 0 : (c >= '0' && c <= '9');
    digits = digits || digit;
    nonZero = nonZero || (digit && c != '0');
  }
  // "1e-400" reads as 0 with a nonzero digit and is refused, and "1e400" reads as an infinity and
  // is refused. "0e-999" holds only zeros and is kept, and "inf" has no digit, so its infinity
  // stands. A value that underflows only to a subnormal is not zero and is kept.
  if (digits && (std::isinf(value) || (value == 0 && nonZero))) return std::nullopt;
  return value;
}

std::string RealProblem(std::string_view word) {
  const std::string text(word);
  char* end = nullptr;
  std::strtod(text.c_str(), &end);
  // Whether strtod took the whole word picks the message. "1e-400" parses through, so it is out of
  // range; "1.5.2" stops at the second dot.
  const bool number = !text.empty() && end == text.c_str() + text.size();
  return Shown(word) + (number ? ": not a real number within the range of a double" : ": not a real number");
}

std::string_view WithoutValueMarker(std::string_view word) {
  for (const std::string_view marker : {std::string_view("_UNKNOW_ATTRIB"), std::string_view("_ERROR_")})
    if (word.size() > marker.size() && word.ends_with(marker)) return word.substr(0, word.size() - marker.size());
  return word;
}

std::string NumberProblem(std::string_view word, const NumberField& field) {
  const char* form = field.Form == NumberForm::Hex       ? "a hexadecimal number"
                     : field.Form == NumberForm::Decimal ? "a decimal number"
                                                         : "a number";
  return Format("%s: not %s from %s to %s", Shown(word).c_str(), form, Bound(field.Low, field.Form).c_str(),
                Bound(field.High, field.Form).c_str());
}

}  // namespace zetra
