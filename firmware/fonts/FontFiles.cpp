// The three external font files "fuente1.font" .. "fuente3.font".
#include "firmware/fonts/MHWFont.h"
#include "firmware/bytes/ByteHelpers.h"
#include "base/files/SafeFile.h"

namespace vespera {

namespace {

constexpr std::size_t kTrailerBytes = 24;  // the header block at the end of a file
constexpr std::size_t kWidthTableBytes = 256;

// One file into slot `f`; false when the file is too short for what it claims.
bool ReadFontFile(std::span<const std::uint8_t> file, bool widthTableFirst, TFuente& f) {
  // A file must hold at least the 24-byte trailer and the 256-byte width table. The glyph bytes
  // are then checked one character at a time.
  if (file.size() < kTrailerBytes + kWidthTableBytes) return false;
  const std::size_t headerPos = file.size() - kTrailerBytes;
  const std::uint8_t* h = file.data() + headerPos;
  TFuente read;
  read.Name = BytesToStr(h, 8);
  read.HeaderByte8 = h[8];
  // A height of 0 in the header is read as 12.
  read.Height = h[9] == 0 ? 12 : h[9];
  read.Size = h[10];

  // With the width table first, the layout is widths, glyphs, trailer; otherwise it is glyphs,
  // widths, trailer. glyphsEnd is where the glyph bytes must stop in either layout.
  const std::size_t widthPos = widthTableFirst ? 0 : file.size() - kTrailerBytes - kWidthTableBytes;
  std::size_t pos = widthTableFirst ? kWidthTableBytes : 0;
  const std::size_t glyphsEnd = widthTableFirst ? headerPos : widthPos;
  for (int c = 0; c < 256; ++c) {
    TFontChar& ch = read.Chars[static_cast<std::size_t>(c)];
    ch.Width = file[widthPos + static_cast<std::size_t>(c)];
    const std::uint32_t n = GlyphStoredLength(ch.Width, read.Height, true);
    // A width whose stored glyph would run past glyphsEnd fails the whole file.
    if (pos + n > glyphsEnd) return false;
    ch.Glyph = GlyphTextFromBits({file.data() + pos, n}, ch.Width, read.Height);
    pos += n;
  }
  read.CharsRead = true;
  // Slot f is replaced only after all 256 characters have been read, so a short file leaves it as
  // it was passed in.
  f = std::move(read);
  return true;
}

}  // namespace

bool TMHWFont::LoadFromFontFiles(const std::string& folder, bool widthTableFirst) {
  *this = TMHWFont{};
  // The table was reset above, so a failed read leaves an empty table with FontCount 3.
  FontCount = 3;
  std::array<std::string, 3> files;
  for (int i = 0; i < 3; ++i)
    if (!ReadWholeFile(folder + "fuente" + std::to_string(i + 1) + ".font", files[static_cast<std::size_t>(i)]))
      return false;
  std::array<TFuente, 3> read{};
  for (int i = 0; i < 3; ++i)
    if (!ReadFontFile({reinterpret_cast<const std::uint8_t*>(files[static_cast<std::size_t>(i)].data()),
                       files[static_cast<std::size_t>(i)].size()},
                      widthTableFirst, read[static_cast<std::size_t>(i)]))
      return false;
  // All three files are read and parsed before any slot is filled.
  for (int i = 0; i < 3; ++i) Fonts[static_cast<std::size_t>(i)] = std::move(read[static_cast<std::size_t>(i)]);
  return true;
}

}  // namespace vespera
