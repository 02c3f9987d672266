/*
 * Turns the five area bounds of a TFirmware into upper-case hexadecimal texts and back, and
 * filters typed text down to hexadecimal digits while keeping the caret at the same place.
 */
#include "firmware/tools/AreaAddresses.h"

#include "base/text/HexText.h"
#include "firmware/image/TFirmware.h"

namespace vespera {

namespace {

bool IsUpperHexDigit(char c) { return (c >= '0' && c <= '9') || (c >= 'A' && c <= 'F'); }

// The low 32 bits of the hexadecimal digits of `text`.
std::uint32_t HexLow32(std::string_view text) {
  // Digits shifted out above bit 31 are lost, so "123456789" becomes 0x23456789, and a text with
  // no digits gives 0.
  std::uint32_t v = 0;
  for (char c : text) {
    const int digit = HexDigitValue(c);
    if (digit >= 0) v = (v << 4) | static_cast<std::uint32_t>(digit);
  }
  return v;
}

}  // namespace

AreaAddressTexts ReadAreaAddresses(const TFirmware& firmware) {
  return {UpperHexNumber(firmware.MhwStart), UpperHexNumber(firmware.MhwEnd), UpperHexNumber(firmware.DirPos),
          UpperHexNumber(firmware.Mhw2Start), UpperHexNumber(firmware.Mhw2End)};
}

void StoreAreaAddresses(TFirmware& firmware, const AreaAddressTexts& texts) {
  firmware.MhwStart = HexLow32(texts[0]);
  firmware.MhwEnd = HexLow32(texts[1]);
  firmware.DirPos = HexLow32(texts[2]);
  firmware.Mhw2Start = HexLow32(texts[3]);
  firmware.Mhw2End = HexLow32(texts[4]);
}

std::string CleanHexEditText(std::string_view text, int& caret) {
  std::string out;
  int newCaret = 0;
  for (std::size_t i = 0; i < text.size(); ++i) {
    char c = text[i];
    if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
    if (!IsUpperHexDigit(c)) continue;
    out.push_back(c);
    // The caret advances only for kept characters that stood before it: "1g2" with caret 3 gives
    // "12" with caret 2, since 'G' is not a hexadecimal digit.
    if (static_cast<int>(i) < caret) ++newCaret;
  }
  caret = newCaret;
  return out;
}

}  // namespace vespera
