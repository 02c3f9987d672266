// Single glyphs as 1-bit Windows BMP files: ink black (colour index 0),
// paper white (index 1), rows bottom-up, each padded to 4 bytes.
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iterator>

#include "MHWFont.h"
#include "SafeFile.h"

namespace vespera {

namespace {

constexpr std::uint32_t kFileHeaderBytes = 14;
constexpr std::uint32_t kInfoHeaderBytes = 40;

void Put16(std::vector<std::uint8_t>& b, std::uint32_t v) {
  b.push_back(static_cast<std::uint8_t>(v));
  b.push_back(static_cast<std::uint8_t>(v >> 8));
}
void Put32(std::vector<std::uint8_t>& b, std::uint32_t v) {
  Put16(b, v & 0xFFFF);
  Put16(b, v >> 16);
}
std::uint32_t Get16(const std::vector<std::uint8_t>& b, std::size_t at) { return b[at] | (b[at + 1] << 8); }
std::uint32_t Get32(const std::vector<std::uint8_t>& b, std::size_t at) {
  return Get16(b, at) | (Get16(b, at + 2) << 16);
}

std::uint32_t MonoStride(std::uint32_t width) { return (width + 31) / 32 * 4; }

}  // namespace

bool TMHWFont::ExportGlyphBitmap(const std::string& fileName, int fontIndex, int charCode) const {
  if (!ValidFont(fontIndex) || charCode < 0 || charCode > 255) return false;
  const TFuente& f = Fonts[static_cast<std::size_t>(fontIndex)];
  const std::uint32_t width = f.Chars[static_cast<std::size_t>(charCode)].Width;
  const std::uint32_t height = f.Height;
  const std::uint32_t stride = MonoStride(width);
  const std::uint32_t offBits = kFileHeaderBytes + kInfoHeaderBytes + 8;
  const std::uint32_t imageBytes = stride * height;

  std::vector<std::uint8_t> b;
  b.reserve(offBits + imageBytes);
  b.push_back('B');
  b.push_back('M');
  Put32(b, offBits + imageBytes);
  Put32(b, 0);
  Put32(b, offBits);
  Put32(b, kInfoHeaderBytes);
  Put32(b, width);
  Put32(b, height);  // positive: rows bottom-up
  Put16(b, 1);       // planes
  Put16(b, 1);       // bits per pixel
  Put32(b, 0);       // no compression
  Put32(b, imageBytes);
  Put32(b, 0);
  Put32(b, 0);
  Put32(b, 2);  // colours used
  Put32(b, 0);
  Put32(b, 0x00000000);  // index 0 black
  Put32(b, 0x00FFFFFF);  // index 1 white
  for (int r = static_cast<int>(height) - 1; r >= 0; --r) {
    std::vector<std::uint8_t> row(stride, 0);
    for (std::uint32_t x = 0; x < width; ++x)
      if (!f.Ink(charCode, r, static_cast<int>(x))) row[x / 8] |= static_cast<std::uint8_t>(0x80 >> (x % 8));
    b.insert(b.end(), row.begin(), row.end());
  }
  return WriteFileReplacing(fileName, std::string_view(reinterpret_cast<const char*>(b.data()), b.size()));
}

GlyphImportResult TMHWFont::ImportGlyphBitmap(const std::string& fileName, int fontIndex, int charCode) {
  if (!ValidFont(fontIndex) || charCode < 0 || charCode > 255) return GlyphImportResult::NoSuchFont;
  std::vector<std::uint8_t> b;
  {
    std::ifstream in(fileName, std::ios::binary);
    if (!in) return GlyphImportResult::Unreadable;
    b.assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
  }
  if (b.size() < kFileHeaderBytes + kInfoHeaderBytes || b[0] != 'B' || b[1] != 'M')
    return GlyphImportResult::Unreadable;
  const std::uint32_t offBits = Get32(b, 10);
  const std::uint32_t infoBytes = Get32(b, 14);
  if (infoBytes < kInfoHeaderBytes || kFileHeaderBytes + static_cast<std::uint64_t>(infoBytes) > b.size())
    return GlyphImportResult::Unreadable;
  const std::int32_t width = static_cast<std::int32_t>(Get32(b, 18));
  const std::int32_t rawHeight = static_cast<std::int32_t>(Get32(b, 22));
  const std::uint32_t bitsPerPixel = Get16(b, 28);
  const std::uint32_t compression = Get32(b, 30);
  if (width < 0 || rawHeight == INT32_MIN) return GlyphImportResult::Unreadable;

  TFuente& f = Fonts[static_cast<std::size_t>(fontIndex)];
  const bool bottomUp = rawHeight > 0;
  const std::int32_t height = bottomUp ? rawHeight : -rawHeight;
  if (bitsPerPixel != 1 || height != f.Height) return GlyphImportResult::NotMonochromeOrWrongHeight;
  if (width > 255) return GlyphImportResult::TooWide;
  if (compression != 0) return GlyphImportResult::Unreadable;

  // The two colours of the table: a pixel is ink when its colour is black.
  std::uint32_t colours = Get32(b, 46);
  if (colours == 0 || colours > 2) colours = 2;
  const std::uint64_t tablePos = kFileHeaderBytes + static_cast<std::uint64_t>(infoBytes);
  if (tablePos + 4 * colours > b.size()) return GlyphImportResult::Unreadable;
  bool black[2] = {false, false};
  for (std::uint32_t i = 0; i < colours; ++i) {
    const std::size_t at = static_cast<std::size_t>(tablePos + 4 * i);
    black[i] = b[at] == 0 && b[at + 1] == 0 && b[at + 2] == 0;
  }
  const std::uint32_t stride = MonoStride(static_cast<std::uint32_t>(width));
  if (static_cast<std::uint64_t>(offBits) + static_cast<std::uint64_t>(stride) * static_cast<std::uint64_t>(height) >
      b.size())
    return GlyphImportResult::Unreadable;

  std::string glyph;
  glyph.reserve(static_cast<std::size_t>(width) * static_cast<std::size_t>(height));
  for (std::int32_t r = 0; r < height; ++r) {
    const std::int32_t fileRow = bottomUp ? height - 1 - r : r;
    const std::size_t rowAt = offBits + static_cast<std::size_t>(fileRow) * stride;
    for (std::int32_t x = 0; x < width; ++x) {
      const int index = (b[rowAt + static_cast<std::size_t>(x / 8)] >> (7 - x % 8)) & 1;
      glyph.push_back(index < static_cast<int>(colours) && black[index] ? kInkPixel : kPaperPixel);
    }
  }
  TFontChar& ch = f.Chars[static_cast<std::size_t>(charCode)];
  ch.Width = static_cast<std::uint8_t>(width);
  ch.Glyph = std::move(glyph);
  return GlyphImportResult::Imported;
}

}  // namespace vespera
