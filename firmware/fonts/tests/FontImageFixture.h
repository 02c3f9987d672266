// Builds small images that carry a font table laid out as each family of
// receiver images holds it, with known fonts to compare against.
#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <vector>

#include "fonts/MHWFont.h"

namespace vespera::testing {

struct FixtureFont {
  std::string Name;
  std::uint8_t StoredHeight = 0;  // as written in the header (0 reads as 12)
  std::uint8_t Size = 0;
  std::uint8_t Byte8 = 0;
  std::array<std::uint8_t, 256> Widths{};
  std::array<std::string, 256> Glyphs;  // glyph text, Height × Width
  int Height() const { return StoredHeight == 0 ? 12 : StoredHeight; }
};

// A font whose widths and ink follow `seed`; some characters have width 0.
FixtureFont MakeFont(const std::string& name, std::uint8_t height, std::uint8_t size, int seed);

struct FixtureImage {
  std::vector<std::uint8_t> Bytes;  // the image, plus one zero byte
  std::uint32_t BaseAddr = 0;
  std::uint8_t FwType = 0;
  std::uint32_t FileSize = 0;
  std::uint32_t ImageSize = 0;
  std::uint32_t ModuleCount = 0;
  std::uint32_t FileTableListPos = 0;
  // Where the builder put things.
  std::vector<std::uint32_t> HeaderPos, WidthTablePos;
  std::uint32_t TablePos = 0, GlyphSlotsPos = 0, GlyphAreaStart = 0, GlyphAreaEnd = 0;

  FontImage View() {
    return FontImage{Bytes.data(), static_cast<std::uint32_t>(Bytes.size() - 1), FileSize, ImageSize, BaseAddr,
                     FwType, ModuleCount, FileTableListPos};
  }
};

// Little-endian family (types 2, 10, 11, 14, 15, 17, 18, 20, 25, 26, 27, 29, 30).
FixtureImage BuildLittleEndianFontImage(std::uint8_t fwType, std::uint32_t baseAddr,
                                        const std::vector<FixtureFont>& fonts);
// Big-endian family (types 1, 5, 6, 32, 34..41). `fillWords` zero bytes
// follow the last glyph before the next data.
FixtureImage BuildBigEndianFontImage(std::uint8_t fwType, std::uint32_t baseAddr,
                                     const std::vector<FixtureFont>& fonts, std::uint32_t fillWords = 8);

// The stored bytes of a glyph text (rows of GlyphRowBytes(width) bytes).
std::vector<std::uint8_t> PackGlyphText(const std::string& text, int width, int height);

}  // namespace vespera::testing
