// The two ways colours are packed into a 32-bit word here: the colour
// dialog's 0x00BBGGRR (red in the low byte, the Prompter's ChooseColor)
// and 0x00RRGGBB (red in the high byte, the colouring rules, the print
// settings), and the three bytes of each.
#pragma once

#include <cstdint>

namespace vespera {

struct ColourBytes {
  std::uint8_t R = 0;
  std::uint8_t G = 0;
  std::uint8_t B = 0;
  bool operator==(const ColourBytes&) const = default;
};

// 0x00BBGGRR.
constexpr std::uint32_t BgrWord(ColourBytes c) {
  return std::uint32_t{c.R} | std::uint32_t{c.G} << 8 | std::uint32_t{c.B} << 16;
}
constexpr ColourBytes BytesOfBgrWord(std::uint32_t word) {
  return {static_cast<std::uint8_t>(word), static_cast<std::uint8_t>(word >> 8), static_cast<std::uint8_t>(word >> 16)};
}

// 0x00RRGGBB.
constexpr std::uint32_t RgbWord(ColourBytes c) {
  return std::uint32_t{c.R} << 16 | std::uint32_t{c.G} << 8 | std::uint32_t{c.B};
}
constexpr ColourBytes BytesOfRgbWord(std::uint32_t word) {
  return {static_cast<std::uint8_t>(word >> 16), static_cast<std::uint8_t>(word >> 8), static_cast<std::uint8_t>(word)};
}

// The one word as the other (the swap of red and blue is its own inverse);
// the high byte is dropped.
constexpr std::uint32_t SwapRedBlue(std::uint32_t word) { return BgrWord(BytesOfRgbWord(word)); }

}  // namespace vespera
