// Builds small images that carry a font table laid out as each family of
// receiver images holds it, with known fonts to compare against.
#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <vector>

#include "firmware/fonts/MHWFont.h"

namespace vespera::fixtures {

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

// Where PlaceFontTable put the parts of a font table.
struct FontTablePlacement {
  std::vector<std::uint32_t> HeaderPos, WidthTablePos;
  std::uint32_t TablePos = 0, GlyphSlotsPos = 0, GlyphAreaStart = 0, GlyphAreaEnd = 0;
  std::uint32_t End = 0;  // first byte behind everything placed (the fixed tables of types 14 and 17 aside)
};

// Lays the font table of `fonts` out in `image` from `regionStart` on, the
// way kind `fwType` holds it: glyphs, headers and width tables, the glyph
// address slots and the table. Big-endian kinds get `fillWords` zero bytes
// behind the last glyph (types 5, 6 and 32, whose saver checks each font
// against its own header: behind each font's glyphs, which lie below its
// header). Types 14 and 17 keep their table at its fixed
// offset, which `image` must hold. Type 38 needs exactly two fonts.
FontTablePlacement PlaceFontTable(std::vector<std::uint8_t>& image, std::uint8_t fwType, std::uint32_t baseAddr,
                                  std::uint32_t regionStart, const std::vector<FixtureFont>& fonts,
                                  std::uint32_t fillWords = 8);
// True for the kinds whose font table is little-endian.
bool LittleEndianFontKind(int fwType);
// The fixed offset of the font table of types 14 and 17 (0 for the other
// kinds, whose table is found by the address of font 0's header).
std::uint32_t FixedFontTablePos(int fwType);

// An image holding one font table; the placement says where the builder put things.
struct FixtureImage : FontTablePlacement {
  std::vector<std::uint8_t> Bytes;  // the image, plus one zero byte
  std::uint32_t BaseAddr = 0;
  std::uint8_t FwType = 0;
  std::uint32_t FileSize = 0;
  std::uint32_t ImageSize = 0;
  std::uint32_t ModuleCount = 0;
  std::uint32_t FileTableListPos = 0;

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

// Writes the low `bytes` bytes of v at b[at], most significant first.
void PutBE(std::vector<std::uint8_t>& b, std::uint32_t at, std::uint32_t v, int bytes = 4);

// The stored bytes of a glyph text (rows of GlyphRowBytes(width) bytes).
std::vector<std::uint8_t> PackGlyphText(const std::string& text, int width, int height);

}  // namespace vespera::fixtures
