/*
 * Helpers of the font model that move glyphs between their edit form and their stored form, and
 * measure them. Glyph text is turned into stored bits by GlyphBits through Ink, and PackGlyph
 * writes those bits at the character's GlyphPos. GlyphState puts height, widths and bits into one
 * byte string, and GlyphsUnchanged compares it with GlyphsAsRead to tell whether a font may keep
 * its bytes in the image. GlyphBytes sums GlyphStoredLength to size a layout, which must agree
 * with what PackGlyph returns. FontTable starts out null here.
 */
#include "firmware/fonts/MHWFont.h"

#include <algorithm>

#include "base/messages/LangMessages.h"
#include "base/messages/MessageIds.h"

namespace vespera {

TMHWFont* FontTable = nullptr;

std::uint32_t GlyphStoredLength(int width, int height, bool round4) {
  // A zero or negative width counts 4 bytes, matching what PackGlyph returns for width 0, so the
  // sums and the layouts agree.
  if (width <= 0) return 4;
  std::uint32_t n = static_cast<std::uint32_t>(std::max(height, 0)) * static_cast<std::uint32_t>(GlyphRowBytes(width));
  // Width 10 and height 11 give 2 row bytes × 11 = 22 bytes, rounded up to 24.
  if (round4) n = (n + 3) & ~3u;
  return n;
}

bool TFuente::Ink(int charCode, int row, int column) const {
  if (charCode < 0 || charCode > 255) return false;
  const TFontChar& ch = Chars[static_cast<std::size_t>(charCode)];
  // An absent glyph, or a row or column outside Height or Width, reads as paper; the text is read
  // row-major, Width characters per row.
  if (!ch.Glyph || row < 0 || column < 0 || row >= Height || column >= ch.Width) return false;
  const std::size_t i = static_cast<std::size_t>(row) * ch.Width + static_cast<std::size_t>(column);
  // Glyph text shorter than Height × Width reads its missing pixels as paper.
  return i < ch.Glyph->size() && (*ch.Glyph)[i] == kInkPixel;
}

// A negative FontCount gives 0, and one above the four slots gives 4.
int TMHWFont::LoadedFonts() const { return std::clamp<std::int32_t>(FontCount, 0, kMaxFontSlots); }

std::string GlyphTextFromBits(std::span<const std::uint8_t> bits, int width, int height) {
  std::string text;
  if (width <= 0 || height <= 0) return text;
  const std::size_t rowBytes = static_cast<std::size_t>(GlyphRowBytes(width));
  text.reserve(static_cast<std::size_t>(width) * static_cast<std::size_t>(height));
  for (int r = 0; r < height; ++r)
    for (int x = 0; x < width; ++x) {
      const std::size_t i = static_cast<std::size_t>(r) * rowBytes + static_cast<std::size_t>(x / 8);
      // Bits past the end of `bits` read as paper.
      const bool ink = i < bits.size() && (bits[i] >> (7 - x % 8)) & 1;
      text.push_back(ink ? kInkPixel : kPaperPixel);
    }
  return text;
}

std::vector<std::uint8_t> TMHWFont::GlyphBits(int fontIndex, int charCode) const {
  std::vector<std::uint8_t> bits;
  if (!ValidFont(fontIndex) || charCode < 0 || charCode > 255) return bits;
  const TFuente& f = Fonts[static_cast<std::size_t>(fontIndex)];
  const int width = f.Chars[static_cast<std::size_t>(charCode)].Width;
  if (width == 0) return bits;
  const int rowBytes = GlyphRowBytes(width);
  // The buffer starts zeroed, so the bits right of Width stay clear.
  bits.assign(static_cast<std::size_t>(f.Height) * static_cast<std::size_t>(rowBytes), 0);
  for (int r = 0; r < f.Height; ++r)
    for (int x = 0; x < width; ++x)
      if (f.Ink(charCode, r, x))
        bits[static_cast<std::size_t>(r * rowBytes + x / 8)] |= static_cast<std::uint8_t>(0x80 >> (x % 8));
  return bits;
}

int TMHWFont::PackGlyph(std::span<std::uint8_t> image, int fontIndex, bool round4, int charCode) const {
  if (!ValidFont(fontIndex) || charCode < 0 || charCode > 255) return 0;
  const TFuente& f = Fonts[static_cast<std::size_t>(fontIndex)];
  const TFontChar& ch = f.Chars[static_cast<std::size_t>(charCode)];
  // Nothing is written for width 0, but the length is 4, the same as GlyphStoredLength.
  if (ch.Width == 0) return 4;
  const std::vector<std::uint8_t> bits = GlyphBits(fontIndex, charCode);
  for (std::size_t i = 0; i < bits.size(); ++i) {
    const std::int64_t at = static_cast<std::int64_t>(ch.GlyphPos) + static_cast<std::int64_t>(i);
    // Each byte outside the image is skipped on its own; the returned length is the full stored
    // length all the same.
    if (at >= 0 && at < static_cast<std::int64_t>(image.size())) image[static_cast<std::size_t>(at)] = bits[i];
  }
  // With round4, the padding bytes count in the length but are left as they are in the image.
  return static_cast<int>(GlyphStoredLength(ch.Width, f.Height, round4));
}

std::vector<std::uint8_t> TMHWFont::GlyphState(int fontIndex) const {
  std::vector<std::uint8_t> state;
  if (!ValidFont(fontIndex)) return state;
  const TFuente& f = Fonts[static_cast<std::size_t>(fontIndex)];
  // Height first, then each character's width followed by its bits, so any change of height, width
  // or pixel makes the state differ.
  state.push_back(f.Height);
  for (int c = 0; c < 256; ++c) {
    state.push_back(f.Chars[static_cast<std::size_t>(c)].Width);
    const std::vector<std::uint8_t> bits = GlyphBits(fontIndex, c);
    state.insert(state.end(), bits.begin(), bits.end());
  }
  return state;
}

bool TMHWFont::GlyphsUnchanged(int fontIndex) const {
  if (!ValidFont(fontIndex)) return false;
  const TFuente& f = Fonts[static_cast<std::size_t>(fontIndex)];
  // A font without GlyphsAsRead, which did not come from an image, never counts as unchanged.
  return f.CharsRead && !f.GlyphsAsRead.empty() && GlyphState(fontIndex) == f.GlyphsAsRead;
}

std::uint32_t TMHWFont::GlyphBytes(int fontIndex, int firstChar, bool round4) const {
  if (!ValidFont(fontIndex)) return 0;
  const TFuente& f = Fonts[static_cast<std::size_t>(fontIndex)];
  std::uint32_t sum = 0;
  // A negative firstChar counts from 0; firstChar 32 sizes a shared-glyph font, whose characters
  // 0..31 point at character 32's place.
  for (int c = std::max(firstChar, 0); c < 256; ++c)
    sum += GlyphStoredLength(f.Chars[static_cast<std::size_t>(c)].Width, f.Height, round4);
  return sum;
}

std::string TMHWFont::TooBigMessage(const TFuente& font) {
  return Msg(kMsgCharactersTooBigStart) + " " + font.Name + "-" + std::to_string(font.Size) +
         Msg(kMsgCharactersTooBigEnd);
}

void TMHWFont::Assign(const TMHWFont& source) {
  // Copying onto itself is skipped.
  if (this == &source) return;
  *this = source;
  for (int i = 0; i < LoadedFonts(); ++i)
    for (TFontChar& ch : Fonts[static_cast<std::size_t>(i)].Chars)
      if (!ch.Glyph) ch.Glyph = std::string();
}

int TMHWFont::TextWidth(std::string_view text, int fontIndex) const {
  if (!ValidFont(fontIndex)) return 0;
  const TFuente& f = Fonts[static_cast<std::size_t>(fontIndex)];
  int width = 0;
  // The code is read as unsigned char, so bytes above 127 index widths 128..255.
  for (unsigned char c : text) width += f.Chars[c].Width;
  return width;
}

std::uint32_t TMHWFont::SkipFillWords(std::span<const std::uint8_t> buffer, std::uint32_t pos, std::uint32_t limit) {
  auto fill = [](std::uint8_t b) { return b == 0x00 || b == 0xFF; };
  // The loop stops at a word that would end past `limit` (pos + 3 > limit) or past the buffer; the
  // sums are done in 64 bits so they cannot wrap. From pos 0 over 00 00 FF FF 12 …, it returns 4.
  while (static_cast<std::uint64_t>(pos) + 3 <= limit && static_cast<std::uint64_t>(pos) + 4 <= buffer.size() &&
         fill(buffer[pos]) && fill(buffer[pos + 1]) && fill(buffer[pos + 2]) && fill(buffer[pos + 3]))
    pos += 4;
  return pos;
}

}  // namespace vespera
