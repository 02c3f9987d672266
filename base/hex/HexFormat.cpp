/*
 * Converts between bytes and the texts the hex editor shows or accepts, and works out search
 * ranges and histories. The parsers take digit values from HexDigitValue. No function here keeps
 * state.
 */
#include "base/hex/HexFormat.h"

#include <algorithm>
#include <cstdio>
#include <limits>

#include "base/text/HexText.h"

namespace vespera {

std::string BytesToHexText(std::span<const std::uint8_t> bytes) {
  static constexpr char kDigits[] = "0123456789ABCDEF";
  std::string out;
  out.reserve(bytes.size() * 2);
  for (std::uint8_t b : bytes) {
    // High nibble first, so byte 0xA1 gives 'A' and then '1'.
    out += kDigits[b >> 4];
    out += kDigits[b & 15];
  }
  return out;
}

std::vector<std::uint8_t> HexTextToBytes(std::string_view text) {
  std::vector<std::uint8_t> out;
  // high holds the pending first digit of a pair, or -1 when there is none; "A1b" gives the single
  // byte 0xA1 and drops the lone b.
  int high = -1;
  for (char c : text) {
    const int v = HexDigitValue(c);
    if (v < 0) continue;
    if (high < 0) {
      high = v;
    } else {
      out.push_back(static_cast<std::uint8_t>(high * 16 + v));
      high = -1;
    }
  }
  return out;
}

std::string KeepHexDigits(std::string_view text) {
  std::string out;
  for (char c : text)
    if (HexDigitValue(c) >= 0) out += c;
  return out;
}

std::vector<std::uint8_t> HexSearchPattern(std::string_view text) {
  std::string digits = KeepHexDigits(text);
  // An odd count gets a leading zero, so "ABC" becomes 0x0A, 0xBC.
  if (digits.size() % 2) digits.insert(digits.begin(), '0');
  return HexTextToBytes(digits);
}

std::optional<std::uint64_t> ParseGoToPosition(std::string_view text) {
  const bool hex = text.size() >= 2 && text[0] == '0' && (text[1] == 'x' || text[1] == 'X');
  if (hex) text.remove_prefix(2);
  if (text.empty()) return std::nullopt;
  const std::uint64_t radix = hex ? 16 : 10;
  std::uint64_t value = 0;
  for (char c : text) {
    const int v = hex ? HexDigitValue(c) : (c >= '0' && c <= '9' ? c - '0' : -1);
    if (v < 0) return std::nullopt;
    // Refuses before value * radix + v could pass the 64-bit maximum.
    if (value > (std::numeric_limits<std::uint64_t>::max() - static_cast<std::uint64_t>(v)) / radix)
      return std::nullopt;
    value = value * radix + static_cast<std::uint64_t>(v);
  }
  return value;
}

std::string OffsetText(std::uint64_t offset) {
  char text[24];
  // At least 8 digits, more for larger offsets; 24 chars hold "0x", 16 digits and the terminator.
  std::snprintf(text, sizeof text, "0x%08llX", static_cast<unsigned long long>(offset));
  return text;
}

std::int32_t SelectionValueBE(std::span<const std::uint8_t> bytes) {
  std::uint32_t v = 0;
  // Starts four bytes from the end, so only the last four count: 01 02 03 04 05 gives 0x02030405.
  for (std::size_t i = bytes.size() > 4 ? bytes.size() - 4 : 0; i < bytes.size(); ++i) v = (v << 8) | bytes[i];
  return static_cast<std::int32_t>(v);
}

std::uint32_t SelectionValueLE(std::span<const std::uint8_t> bytes) {
  std::uint32_t v = 0;
  const std::size_t n = std::min<std::size_t>(bytes.size(), 4);
  // Byte i fills bits 8i and up, so 01 02 gives 0x0201.
  for (std::size_t i = 0; i < n; ++i) v |= static_cast<std::uint32_t>(bytes[i]) << (8 * i);
  return v;
}

std::vector<std::string> NextSearchHistory(const std::string& text, const std::vector<std::string>& shown) {
  std::vector<std::string> out{text};
  out.insert(out.end(), shown.begin(),
             shown.begin() + static_cast<std::ptrdiff_t>(std::min<std::size_t>(shown.size(), 10)));
  return out;
}

std::optional<HexSearchRange> SearchRange(const HexSearchPlace& place, bool fromCursor, bool selectedOnly) {
  if (place.Size == 0) return std::nullopt;
  const std::uint64_t lastByte = place.Size - 1;
  // The ends of the selection may be in either order, and the higher end is clamped to the last
  // byte.
  if (selectedOnly && place.HasSelection)
    return HexSearchRange{std::min(place.SelectionStart, place.SelectionEnd),
                          std::min(std::max(place.SelectionStart, place.SelectionEnd), lastByte)};
  std::uint64_t start = 0;
  if (fromCursor) {
    // Size 10 with a selection from 2 to 5 searches from 6 to 9; a selection that ends on the last
    // byte falls back to the cursor.
    if (place.HasSelection && place.SelectionEnd < lastByte)
      start = place.SelectionEnd + 1;
    else
      start = place.Cursor;
  }
  return HexSearchRange{start, lastByte};
}

}  // namespace vespera
