// Single glyphs as 1-bit Windows BMP files: ink black (colour index 0),
// paper white (index 1), rows bottom-up, each padded to 4 bytes.
#include "firmware/fonts/MHWFont.h"
#include "base/files/SafeFile.h"
#include "firmware/bytes/ByteHelpers.h"
#include "firmware/raster/BmpHeader.h"

namespace vespera {

namespace {

// Bytes per BMP row: one bit per pixel, rounded up to whole 32-bit words as the format requires,
// so width 10 gives (10 + 31) / 32 * 4 = 4 bytes and width 33 gives 8.
std::uint32_t MonoStride(std::uint32_t width) { return (width + 31) / 32 * 4; }

}  // namespace

// Builds the whole file in memory and writes it in one call; it returns false for a bad font index
// or character code. A width-0 character gives stride 0 and a file with no pixel bytes.
bool TMHWFont::ExportGlyphBitmap(const std::string& fileName, int fontIndex, int charCode) const {
  if (!ValidFont(fontIndex) || charCode < 0 || charCode > 255) return false;
  const TFuente& f = Fonts[static_cast<std::size_t>(fontIndex)];
  const std::uint32_t width = f.Chars[static_cast<std::size_t>(charCode)].Width;
  const std::uint32_t height = f.Height;
  const std::uint32_t stride = MonoStride(width);
  // Pixel data starts behind both headers and the two 4-byte colour table entries.
  const std::uint32_t offBits = kBmpFileHeaderBytes + kBmpInfoHeaderBytes + 8;
  const std::uint32_t imageBytes = stride * height;

  std::vector<std::uint8_t> b;
  b.reserve(offBits + imageBytes);
  AppendBmpHeaders(b, width, height, 1, 2, imageBytes, 0);
  PutBmpLE(b, 0x00000000, 4);  // index 0 black
  PutBmpLE(b, 0x00FFFFFF, 4);  // index 1 white
  // BMP rows run bottom-up, so the last glyph row is written first; paper sets its bit (index 1,
  // white) and ink leaves it clear (index 0, black).
  for (int r = static_cast<int>(height) - 1; r >= 0; --r) {
    std::vector<std::uint8_t> row(stride, 0);
    for (std::uint32_t x = 0; x < width; ++x)
      if (!f.Ink(charCode, r, static_cast<int>(x))) row[x / 8] |= static_cast<std::uint8_t>(0x80 >> (x % 8));
    b.insert(b.end(), row.begin(), row.end());
  }
  return WriteFileReplacing(fileName, std::string_view(reinterpret_cast<const char*>(b.data()), b.size()));
}

// The character is changed only after every check has passed, so any refusal leaves the font as it
// was.
GlyphImportResult TMHWFont::ImportGlyphBitmap(const std::string& fileName, int fontIndex, int charCode) {
  if (!ValidFont(fontIndex) || charCode < 0 || charCode > 255) return GlyphImportResult::NoSuchFont;
  std::string file;
  if (!ReadWholeFile(fileName, file)) return GlyphImportResult::Unreadable;
  const std::span<const std::uint8_t> b(reinterpret_cast<const std::uint8_t*>(file.data()), file.size());
  auto get = [&](std::size_t at, std::uint8_t n) { return static_cast<std::uint32_t>(BytesToIntLE(b, at, n)); };
  if (b.size() < kBmpFileHeaderBytes + kBmpInfoHeaderBytes || b[0] != 'B' || b[1] != 'M')
    return GlyphImportResult::Unreadable;
  const std::uint32_t offBits = get(10, 4);
  const std::uint32_t infoBytes = get(14, 4);
  // The info header must be at least the standard size and lie inside the file, because the colour
  // table is found right behind it.
  if (infoBytes < kBmpInfoHeaderBytes || kBmpFileHeaderBytes + static_cast<std::uint64_t>(infoBytes) > b.size())
    return GlyphImportResult::Unreadable;
  const std::int32_t width = static_cast<std::int32_t>(get(18, 4));
  const std::int32_t rawHeight = static_cast<std::int32_t>(get(22, 4));
  const std::uint32_t bitsPerPixel = get(28, 2);
  const std::uint32_t compression = get(30, 4);
  // A negative height marks top-down rows; INT32_MIN is refused because negating it overflows.
  if (width < 0 || rawHeight == INT32_MIN) return GlyphImportResult::Unreadable;

  TFuente& f = Fonts[static_cast<std::size_t>(fontIndex)];
  const bool bottomUp = rawHeight > 0;
  const std::int32_t height = bottomUp ? rawHeight : -rawHeight;
  // The height must equal the font's, so an import never changes Height; only Width and the glyph
  // text change.
  if (bitsPerPixel != 1 || height != f.Height) return GlyphImportResult::NotMonochromeOrWrongHeight;
  if (width > 255) return GlyphImportResult::TooWide;
  if (compression != 0) return GlyphImportResult::Unreadable;

  // The two colours of the table: a pixel is ink when its colour is black.
  std::uint32_t colours = get(46, 4);
  // A colour count of 0 (the format's "full table") or one above 2 is read as 2 entries.
  if (colours == 0 || colours > 2) colours = 2;
  const std::uint64_t tablePos = kBmpFileHeaderBytes + static_cast<std::uint64_t>(infoBytes);
  if (tablePos + 4 * colours > b.size()) return GlyphImportResult::Unreadable;
  bool black[2] = {false, false};
  for (std::uint32_t i = 0; i < colours; ++i) {
    const std::size_t at = static_cast<std::size_t>(tablePos + 4 * i);
    // Only the blue, green and red bytes are compared; the fourth byte of the entry is ignored.
    black[i] = b[at] == 0 && b[at + 1] == 0 && b[at + 2] == 0;
  }
  const std::uint32_t stride = MonoStride(static_cast<std::uint32_t>(width));
  // The pixel rows must fit in the file: for width 10 and height 12 that is 4 × 12 = 48 bytes from
  // offBits.
  if (static_cast<std::uint64_t>(offBits) + static_cast<std::uint64_t>(stride) * static_cast<std::uint64_t>(height) >
      b.size())
    return GlyphImportResult::Unreadable;

  std::string glyph;
  glyph.reserve(static_cast<std::size_t>(width) * static_cast<std::size_t>(height));
  for (std::int32_t r = 0; r < height; ++r) {
    // For a bottom-up file of height 12, glyph row 0 is read from file row 11.
    const std::int32_t fileRow = bottomUp ? height - 1 - r : r;
    const std::size_t rowAt = offBits + static_cast<std::size_t>(fileRow) * stride;
    for (std::int32_t x = 0; x < width; ++x) {
      // The leftmost pixel is the most significant bit of each byte.
      const int index = (b[rowAt + static_cast<std::size_t>(x / 8)] >> (7 - x % 8)) & 1;
      // An index with no table entry, such as 1 in a one-colour table, counts as paper.
      glyph.push_back(index < static_cast<int>(colours) && black[index] ? kInkPixel : kPaperPixel);
    }
  }
  TFontChar& ch = f.Chars[static_cast<std::size_t>(charCode)];
  ch.Width = static_cast<std::uint8_t>(width);
  ch.Glyph = std::move(glyph);
  return GlyphImportResult::Imported;
}

}  // namespace vespera
