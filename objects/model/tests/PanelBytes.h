// Panel files written byte by byte for the tests, independently of the
// model's writer: a header, element records and the font names.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace vespera::fixtures {

using Bytes = std::vector<std::uint8_t>;

// Appends big-endian fields to `bytes`; every method returns *this so calls chain. U8 casts to one
// byte, so any wider value keeps only its low 8 bits.
class PanelBytes {
 public:
  PanelBytes& U8(std::uint32_t v) {
    bytes.push_back(static_cast<std::uint8_t>(v));
    return *this;
  }
  // High byte first: U16(0x1234) appends 0x12 then 0x34. U32 builds on this the same way, giving
  // four bytes, most significant first.
  PanelBytes& U16(std::uint32_t v) { return U8(v >> 8).U8(v); }
  PanelBytes& U32(std::uint32_t v) { return U16(v >> 16).U16(v); }
  // A one-byte length, then the characters with no terminator. The length goes through U8, so only
  // its low 8 bits are written.
  PanelBytes& Str8(const std::string& s) {
    U8(static_cast<std::uint32_t>(s.size()));
    bytes.insert(bytes.end(), s.begin(), s.end());
    return *this;
  }
  // The same layout as Str8, but with a two-byte length.
  PanelBytes& Str16(const std::string& s) {
    U16(static_cast<std::uint32_t>(s.size()));
    bytes.insert(bytes.end(), s.begin(), s.end());
    return *this;
  }

  // Header up to and including the element count.
  PanelBytes& Header(std::uint16_t init, std::uint16_t refresh, std::uint16_t fin, std::uint16_t mask,
                     std::uint8_t defaultLanguage, const std::string& className, const std::string& iconLibrary,
                     std::uint16_t nameTable, const std::uint16_t (&textSizes)[5], std::uint16_t count) {
    // With empty class and icon names the header is 25 bytes: four 16-bit methods and mask (8),
    // the language (1), two empty strings (2), the name table (2), five text sizes (10) and the
    // count (2). The name table then sits at offset 11.
    U16(init).U16(refresh).U16(fin).U16(mask).U8(defaultLanguage).Str8(className).Str8(iconLibrary).U16(nameTable);
    for (std::uint16_t s : textSizes) U16(s);
    return U16(count);
  }

  struct Element {
    std::uint8_t Type = 4;
    // The low 8 bits of each corner get their own byte; bits 8 and 9 go into the shared byte that
    // Add packs.
    std::uint32_t X1 = 0, Y1 = 0, X2 = 10, Y2 = 10;  // 10 bits each
    std::uint8_t FontId = 0, Group = 0, Shift = 0, Priority = 1, Status = 0, Position = 2, FontIndex = 0;
    // 17 sits above the two low bits, which stay 0.
    std::uint8_t AlignAndSize = 17 << 2;
    // The style count that Add writes is the size divided by three, rounded down.
    std::vector<std::uint8_t> StyleBytes = {0x00, 0x10, 0x00};  // three bytes a style
    std::uint32_t ScreenValue = 1;
    std::uint16_t Key = 0, Idx0 = 0, Idx1 = 0, Method = 0xFFFF;
    std::string Name, Variable, NextPanel;
    // Each text is written with Str16. An empty vector writes no text at all.
    std::vector<std::string> Texts = {""};  // as stored, in file order (none for an InputBox)
  };

  PanelBytes& Add(const Element& e) {
    U8(e.Type);
    // Bits 8-9 of X1 go to bits 0-1, those of Y1 to bits 2-3, those of X2 to 4-5 and those of Y2
    // to 6-7. For example X2 = 700 (0x2BC) puts 2 into bits 4-5, which gives 0x20, and its own
    // byte gets 0xBC.
    U8(((e.X1 >> 8) & 3) | (((e.Y1 >> 8) & 3) << 2) | (((e.X2 >> 8) & 3) << 4) | (((e.Y2 >> 8) & 3) << 6));
    U8(e.X1).U8(e.Y1).U8(e.X2).U8(e.Y2);
    U8(e.FontId).U8(e.Group).U8(e.Shift).U8(e.Priority).U8(e.Status).U8(e.Position).U8(e.FontIndex);
    U8(e.AlignAndSize);
    U8(static_cast<std::uint32_t>(e.StyleBytes.size() / 3));
    bytes.insert(bytes.end(), e.StyleBytes.begin(), e.StyleBytes.end());
    // Styles start at record offset 15. After them come a 32-bit screen value and then four 16-bit
    // fields, so Idx0 sits at offset 21 + 3 × style count.
    U32(e.ScreenValue).U16(e.Key).U16(e.Idx0).U16(e.Idx1).U16(e.Method);
    Str8(e.Name).Str8(e.Variable).Str8(e.NextPanel);
    for (const std::string& t : e.Texts) Str16(t);
    return *this;
  }

  // A one-byte count, then each name as a Str8.
  PanelBytes& Fonts(const std::vector<std::string>& names) {
    U8(static_cast<std::uint32_t>(names.size()));
    for (const std::string& n : names) Str8(n);
    return *this;
  }

  Bytes bytes;
};

}  // namespace vespera::fixtures
