/*
 * Picks the reader for an image kind's font table, and builds, compares and lists font tables.
 * FontSourceOfKind maps each kind to big-endian image reading, little-endian image reading or the
 * external files. FontTableKeyName and LoadFontTable both dispatch on that mapping, so a kind
 * changed there changes both. LoadFontTable wraps the opened firmware in a FontImage and, after a
 * big-endian read, copies the cleared glyph area back into the firmware. FirstFontDifference and
 * FontDumpLine compare and fingerprint tables through GlyphBits.
 */
#include "firmware/fonts/FirmwareFonts.h"

#include <vector>

#include "base/text/HexText.h"
#include "firmware/crc/Crc32.h"
#include "firmware/image/TFirmware.h"

namespace vespera {

FontSource FontSourceOfKind(int fwType, bool useExternalFiles) {
  // The external-files option overrides every kind, including the kinds whose image carries fonts.
  if (useExternalFiles) return FontSource::FontFiles;
  switch (fwType) {
    case 1: case 5: case 6: case 32: case 34: case 35: case 36: case 37: case 38: case 39: case 40: case 41:
      return FontSource::ImageBigEndian;
    case 2: case 10: case 11: case 14: case 15: case 17: case 18: case 20: case 25: case 26: case 27: case 29:
    case 30:
      return FontSource::ImageLittleEndian;
    default:
      return FontSource::FontFiles;
  }
}

std::string FontTableKeyName(int fwType) {
  switch (FontSourceOfKind(fwType, false)) {
    // Among the big-endian kinds, only kind 6 finds its table by the "eurost" name.
    case FontSource::ImageBigEndian: return fwType == 6 ? kFontKeyEurost : kFontKeyFudemi;
    case FontSource::ImageLittleEndian: return kFontKeyLittleEndian;
    case FontSource::FontFiles: break;
  }
  return {};
}

FontImage FontImageOf(TFirmware& firmware) {
  // The font readers clear the glyphs they read out of the image.
  firmware.OwnImageBytes();
  // An empty Data gives nullptr, which BoundedReader turns into a zero limit, so every read fails.
  return FontImage{firmware.Data.empty() ? nullptr : firmware.Data.data(),
                   firmware.ImageLength(),
                   firmware.FileSize,
                   firmware.ImageSize,
                   firmware.BaseAddr,
                   firmware.FwType,
                   firmware.ModuleCount,
                   firmware.FileTableListPos};
}

bool LoadFontTable(TMHWFont& table, TFirmware& firmware, bool useExternalFiles, const std::string& fontFolder,
                   bool widthTableFirst) {
  switch (FontSourceOfKind(firmware.FwType, useExternalFiles)) {
    case FontSource::ImageBigEndian: {
      const bool read = table.LoadFromImageBE(FontImageOf(firmware));
      // A save that does not write the fonts puts the cleared glyphs back.
      firmware.GlyphAreaPos = table.ClearedGlyphPos;
      firmware.GlyphAreaAsRead = table.ClearedGlyphBytes;
      return read;
    }
    // Only the big-endian reader fills ClearedGlyphPos and ClearedGlyphBytes, so nothing is copied
    // back after a little-endian read.
    case FontSource::ImageLittleEndian: return table.LoadFromImageLE(FontImageOf(firmware));
    case FontSource::FontFiles: break;
  }
  return table.LoadFromFontFiles(fontFolder, widthTableFirst);
}

std::string FirstFontDifference(const TMHWFont& a, const TMHWFont& b) {
  // The counts are compared first, so the loop below indexes both tables over the same range.
  if (a.LoadedFonts() != b.LoadedFonts())
    return std::to_string(a.LoadedFonts()) + " fonts read back as " + std::to_string(b.LoadedFonts());
  for (int i = 0; i < a.LoadedFonts(); ++i) {
    const TFuente& fa = a.Fonts[static_cast<std::size_t>(i)];
    const TFuente& fb = b.Fonts[static_cast<std::size_t>(i)];
    const std::string font = "font " + std::to_string(i);
    if (fa.Name != fb.Name) return font + ": its name";
    if (fa.Size != fb.Size || fa.Height != fb.Height || fa.HeaderByte8 != fb.HeaderByte8) return font + ": its header";
    for (int c = 0; c < 256; ++c) {
      const bool width = fa.Chars[static_cast<std::size_t>(c)].Width != fb.Chars[static_cast<std::size_t>(c)].Width;
      // For a font that shares its low glyphs, characters 0..31 are compared by width only; for
      // example, a bit difference in character 10 of such a font is not reported.
      if (width || (!(c < 32 && fa.SharesLowGlyphs()) && a.GlyphBits(i, c) != b.GlyphBits(i, c)))
        return font + ": character " + std::to_string(c);
    }
  }
  return {};
}

bool FontTablesEqual(const TMHWFont& a, const TMHWFont& b) { return FirstFontDifference(a, b).empty(); }

std::string FontDumpLine(const TMHWFont& table, int fontIndex) {
  if (!table.ValidFont(fontIndex)) return {};
  const TFuente& f = table.Fonts[static_cast<std::size_t>(fontIndex)];
  std::vector<std::uint8_t> bits;
  int glyphs = 0;
  for (int c = 0; c < 256; ++c) {
    if (f.Chars[static_cast<std::size_t>(c)].Glyph) ++glyphs;
    const std::vector<std::uint8_t> g = table.GlyphBits(fontIndex, c);
    bits.insert(bits.end(), g.begin(), g.end());
  }
  // The CRC covers all 256 glyphs' bits joined in character order, so a change to any glyph
  // changes it; it is formatted as eight upper-case hex digits.
  const std::string crc = UpperHexText(Crc32(static_cast<std::uint32_t>(bits.size()), bits.data()), 8);
  return "font " + std::to_string(fontIndex) + " " + f.Name + " " + std::to_string(f.Height) + " " +
         std::to_string(glyphs) + " " + crc;
}

}  // namespace vespera
