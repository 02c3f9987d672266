/*
 * Reads and writes hexadecimal digits: one digit of either case, a whole upper-case number, and
 * numbers written at a fixed or a minimum width.
 */
#include "base/text/HexText.h"

namespace vespera {

int HexDigitValue(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  return -1;
}

std::optional<std::uint32_t> UpperHexValue(std::string_view text) {
  // At most 8 digits keep value * 16 + d within 32 bits; "1F" gives 1 * 16 + 15 = 31.
  if (text.empty() || text.size() > 8) return std::nullopt;
  std::uint32_t value = 0;
  for (char c : text) {
    std::uint32_t d;
    if (c >= '0' && c <= '9')
      d = static_cast<std::uint32_t>(c - '0');
    else if (c >= 'A' && c <= 'F')
      d = static_cast<std::uint32_t>(c - 'A' + 10);
    else
      return std::nullopt;
    value = value * 16 + d;
  }
  return value;
}

std::string UpperHexText(std::uint32_t value, int digits) {
  static constexpr char kDigits[] = "0123456789ABCDEF";
  std::string text(static_cast<std::size_t>(digits), '0');
  // Fills from the last digit leftwards, four bits at a time; bits above the width are dropped, so
  // 0x1ABC at 3 digits gives "ABC".
  for (auto at = text.rbegin(); at != text.rend(); ++at, value >>= 4) *at = kDigits[value & 0xF];
  return text;
}

std::string UpperHexNumber(std::uint32_t value, std::size_t minDigits) {
  static constexpr char kDigits[] = "0123456789ABCDEF";
  std::string text;
  // The do-while writes one digit even for 0.
  do {
    text.insert(text.begin(), kDigits[value & 0xF]);
    value >>= 4;
  } while (value != 0);
  if (text.size() < minDigits) text.insert(text.begin(), minDigits - text.size(), '0');
  return text;
}

}  // namespace vespera
