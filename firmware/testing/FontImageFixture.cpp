/*
 * Builds firmware images for font tests. MakeFont derives widths and dot patterns from a seed, and
 * PackGlyphText turns a glyph's 'o' and '.' text into bitmap rows. PlaceFontTable writes glyphs,
 * 16-byte headers, 256-byte width tables, 1024-byte glyph slot arrays and the font table, and
 * returns where each landed. Every pointer written is baseAddr plus an image offset, stored with
 * IntToBytesLE for little-endian kinds and with PutBE otherwise; the layout follows from fwType
 * alone.
 */
#include "firmware/testing/FontImageFixture.h"

#include <algorithm>

#include "firmware/bytes/ByteHelpers.h"
#include "firmware/fonts/FirmwareFonts.h"

namespace vespera::fixtures {

namespace {

void PutLE(std::vector<std::uint8_t>& b, std::uint32_t at, std::uint32_t v) { IntToBytesLE(b.data() + at, v, 4); }
// Rounds v up to a multiple of a, which must be nonzero: Align(0x1005, 16) = 0x1010, and a value
// that is already aligned stays the same.
std::uint32_t Align(std::uint32_t v, std::uint32_t a) { return (v + a - 1) / a * a; }

void PutHeader(std::vector<std::uint8_t>& b, std::uint32_t at, const FixtureFont& f) {
  // Names longer than 8 characters are cut and shorter ones are padded with zeros. Bytes 11 to 15
  // of the 16-byte slot are left as they are.
  for (std::size_t i = 0; i < 8; ++i) b[at + i] = i < f.Name.size() ? static_cast<std::uint8_t>(f.Name[i]) : 0;
  b[at + 8] = f.Byte8;
  b[at + 9] = f.StoredHeight;
  b[at + 10] = f.Size;
}

// Writes every glyph of every font from `at` on, each taking its stored
// length; returns the glyph offsets [font][char] and the end.
std::vector<std::array<std::uint32_t, 256>> PutGlyphs(std::vector<std::uint8_t>& b, std::uint32_t& at,
                                                      const std::vector<FixtureFont>& fonts) {
  std::vector<std::array<std::uint32_t, 256>> pos(fonts.size());
  for (std::size_t i = 0; i < fonts.size(); ++i)
    for (int c = 0; c < 256; ++c) {
      const FixtureFont& f = fonts[i];
      // The recorded values are offsets into the image, not addresses. Font i's 256 glyphs follow
      // those of font i − 1.
      pos[i][static_cast<std::size_t>(c)] = at;
      const auto bits = PackGlyphText(f.Glyphs[static_cast<std::size_t>(c)], f.Widths[static_cast<std::size_t>(c)], f.Height());
      std::copy(bits.begin(), bits.end(), b.begin() + at);
      // The step is the glyph's stored length, not the size of the packed bits.
      at += GlyphStoredLength(f.Widths[static_cast<std::size_t>(c)], f.Height(), true);
    }
  return pos;
}

// The kinds whose saver checks each "fudemi" or "eurost" font against its
// own header: in their images a font's glyphs lie below its header.
bool EachFontBelowItsHeader(std::uint8_t fwType) { return fwType == 5 || fwType == 6 || fwType == 32; }

}  // namespace

void PutBE(std::vector<std::uint8_t>& b, std::uint32_t at, std::uint32_t v, int bytes) {
  // Writes the most significant byte first: 0x12345678 with 4 bytes gives 12 34 56 78, and with 2
  // bytes only 56 78.
  for (int i = 0; i < bytes; ++i) b[at + i] = static_cast<std::uint8_t>(v >> (8 * (bytes - 1 - i)));
}

std::vector<std::uint8_t> PackGlyphText(const std::string& text, int width, int height) {
  const int rowBytes = GlyphRowBytes(width);
  std::vector<std::uint8_t> bits(static_cast<std::size_t>(rowBytes * height), 0);
  // text holds height rows of width characters and is indexed without checks. Any character but
  // 'o' is a clear dot. Dot x lands in byte x / 8 of its row at bit 0x80 >> x % 8, so x = 9 sets
  // 0x40 in byte 1.
  for (int r = 0; r < height; ++r)
    for (int x = 0; x < width; ++x)
      if (text[static_cast<std::size_t>(r * width + x)] == 'o')
        bits[static_cast<std::size_t>(r * rowBytes + x / 8)] |= static_cast<std::uint8_t>(0x80 >> (x % 8));
  return bits;
}

FixtureFont MakeFont(const std::string& name, std::uint8_t height, std::uint8_t size, int seed) {
  FixtureFont f;
  f.Name = name;
  f.StoredHeight = height;
  f.Size = size;
  f.Byte8 = static_cast<std::uint8_t>(0x40 + seed);
  // With seed 0, char 0 gets width 0 and char 2 gets width 1.
  for (int c = 0; c < 256; ++c) {
    const int w = (c * 7 + seed * 3) % 13;  // 0..12, so some glyphs are empty and some span two bytes
    f.Widths[static_cast<std::size_t>(c)] = static_cast<std::uint8_t>(w);
    std::string& g = f.Glyphs[static_cast<std::size_t>(c)];
    for (int r = 0; r < f.Height(); ++r)
      for (int x = 0; x < w; ++x) g.push_back(((r * 5 + x * 3 + c + seed) % 4) == 0 ? 'o' : '.');
  }
  return f;
}

bool LittleEndianFontKind(int fwType) {
  return FontSourceOfKind(fwType, false) == FontSource::ImageLittleEndian;
}

std::uint32_t FixedFontTablePos(int fwType) {
  switch (fwType) {
    case 14: return 0x188EE0;
    case 17: return 0x18D9C0;
    default: return 0;
  }
}

FontTablePlacement PlaceFontTable(std::vector<std::uint8_t>& image, std::uint8_t fwType, std::uint32_t baseAddr,
                                  std::uint32_t regionStart, const std::vector<FixtureFont>& fonts,
                                  std::uint32_t fillWords) {
  FontTablePlacement out;
  const std::uint32_t n = static_cast<std::uint32_t>(fonts.size());
  auto putHeadersAndWidths = [&](std::uint32_t& at) {
    for (const FixtureFont& f : fonts) {
      out.HeaderPos.push_back(at);
      PutHeader(image, at, f);
      at += 16;
      out.WidthTablePos.push_back(at);
      std::copy(f.Widths.begin(), f.Widths.end(), image.begin() + at);
      at += 256;
    }
  };
  std::uint32_t at = Align(regionStart, 16);

  if (LittleEndianFontKind(fwType)) {
    const std::uint32_t fixedPos = FixedFontTablePos(fwType);
    const bool fixedTable = fixedPos != 0;
    out.GlyphAreaStart = at;
    const auto glyphPos = PutGlyphs(image, at, fonts);
    at = Align(at, 16);
    putHeadersAndWidths(at);
    // The glyph area is taken to end at the last font's header, so it spans every header but the
    // last. fonts must not be empty, since back() is read.
    out.GlyphAreaEnd = out.HeaderPos.back();
    out.GlyphSlotsPos = Align(at, 16);
    // A type with a fixed table position gets its table there, and End then covers only the slot
    // arrays. Otherwise the table follows the slot arrays.
    out.TablePos = fixedTable ? fixedPos : out.GlyphSlotsPos + 1024 * n;
    out.End = out.GlyphSlotsPos + 1024 * n + (fixedTable ? 0 : 8 + 8 * n);
    for (std::uint32_t i = 0; i < n; ++i)
      for (int c = 0; c < 256; ++c)
        PutLE(image, out.GlyphSlotsPos + 1024 * i + 4 * c, baseAddr + glyphPos[i][static_cast<std::size_t>(c)]);
    // The table holds the count, n header addresses, n width-table addresses and, for a fixed
    // table, the address of the slot arrays.
    const std::uint32_t t = out.TablePos;
    PutLE(image, t, n);
    for (std::uint32_t i = 0; i < n; ++i) {
      PutLE(image, t + 4 + 4 * i, baseAddr + out.HeaderPos[i]);
      PutLE(image, t + 4 + 4 * n + 4 * i, baseAddr + out.WidthTablePos[i]);
    }
    if (fixedTable) PutLE(image, t + 4 + 8 * n, baseAddr + out.GlyphSlotsPos);
    return out;
  }

  std::vector<std::array<std::uint32_t, 256>> glyphPos;
  if (EachFontBelowItsHeader(fwType)) {
    // Each font's glyphs, then its header and width table: the saver of
    // these kinds lays a font out again from its first glyph up to its header.
    out.GlyphAreaStart = at;
    for (const FixtureFont& f : fonts) {
      glyphPos.push_back(PutGlyphs(image, at, {f})[0]);
      // Each header starts on a 16-byte boundary at least fillWords bytes past the 4-aligned end
      // of that font's glyphs.
      at = Align(Align(at, 4) + fillWords, 16);
      out.HeaderPos.push_back(at);
      PutHeader(image, at, f);
      out.WidthTablePos.push_back(at + 16);
      std::copy(f.Widths.begin(), f.Widths.end(), image.begin() + at + 16);
      at += 16 + 256;
    }
    out.GlyphAreaEnd = out.HeaderPos.back();
    // Leaves at least 16 bytes between the last width table and the tables that follow.
    at = Align(at + 16, 16);
  } else {
    // Headers first, so that the name search meets font 0's header.
    putHeadersAndWidths(at);
    at = Align(at, 16);
    out.GlyphAreaStart = at;
    glyphPos = PutGlyphs(image, at, fonts);
    // The glyph area ends fillWords bytes past the 4-aligned end of the glyphs.
    out.GlyphAreaEnd = Align(at, 4) + fillWords;
    image[out.GlyphAreaEnd] = 0x5A;  // the data behind the fill words
    at = Align(out.GlyphAreaEnd + 16, 16);
  }
  std::uint32_t t, p;
  switch (fwType) {
    // Types 5, 6, 32, 34 and 35 put the slot arrays before the table. The rest put the table
    // first, 8 + 12n bytes long for type 38 and 4 + 12n otherwise; with two fonts of another type,
    // the slots start at t + 28.
    case 5: case 6: case 32: case 34: case 35: p = at; t = p + 1024 * n; break;
    case 38: t = at; p = t + 8 + 12 * n; break;
    default: t = at; p = t + 4 + 12 * n; break;
  }
  out.TablePos = t;
  out.GlyphSlotsPos = p;
  // End is whichever of the table and the slot arrays reaches further.
  out.End = std::max(t + 4 + 12 * n, p + 1024 * n);
  PutLE(image, t, fwType == 38 ? 0xDEAD : n);  // type 38 does not read the count
  for (std::uint32_t i = 0; i < n; ++i) {
    PutBE(image, t + 4 + 4 * i, baseAddr + out.HeaderPos[i]);
    PutBE(image, t + 4 + 4 * n + 4 * i, baseAddr + out.WidthTablePos[i]);
    for (int c = 0; c < 256; ++c)
      PutBE(image, p + 1024 * i + 4 * c, baseAddr + glyphPos[i][static_cast<std::size_t>(c)]);
  }
  return out;
}

FixtureImage BuildLittleEndianFontImage(std::uint8_t fwType, std::uint32_t baseAddr,
                                        const std::vector<FixtureFont>& fonts) {
  FixtureImage img;
  img.FwType = fwType;
  img.BaseAddr = baseAddr;
  img.FileTableListPos = 0x100;
  img.ModuleCount = 3;
  // 0x190000 lies past both fixed table positions. The buffer is one byte longer than FileSize.
  const std::uint32_t size = FixedFontTablePos(fwType) != 0 ? 0x190000 : 0x30000;
  img.Bytes.assign(size + 1, 0);
  img.FileSize = size;
  // Overwrites only the FontTablePlacement part of img, keeping the fields set above.
  static_cast<FontTablePlacement&>(img) = PlaceFontTable(img.Bytes, fwType, baseAddr, 0x1000, fonts);
  return img;
}

FixtureImage BuildBigEndianFontImage(std::uint8_t fwType, std::uint32_t baseAddr,
                                     const std::vector<FixtureFont>& fonts, std::uint32_t fillWords) {
  FixtureImage img;
  img.FwType = fwType;
  img.BaseAddr = baseAddr;
  const std::uint32_t size = 0x30000;
  img.Bytes.assign(size + 1, 0);
  const bool chunked = fwType >= 36 && fwType <= 41;
  img.FileSize = chunked ? 0x400 : size;  // a chunked dump's file is not the flat image
  img.ImageSize = chunked ? size : 0;
  static_cast<FontTablePlacement&>(img) = PlaceFontTable(img.Bytes, fwType, baseAddr, 0x800, fonts, fillWords);
  return img;
}

}  // namespace vespera::fixtures
