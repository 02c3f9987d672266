// Writing the fonts back into the saver's copy of the image.
#include <algorithm>
#include <cstdint>

#include "firmware/fonts/MHWFont.h"
#include "firmware/bytes/ByteHelpers.h"
#include "firmware/image/TFirmware.h"
#include "base/messages/MessageIds.h"
#include "base/messages/Prompter.h"

namespace vespera {

namespace {

bool Inside(std::span<const std::uint8_t> image, std::int64_t pos, std::int64_t n) {
  return pos >= 0 && n >= 0 && pos + n <= static_cast<std::int64_t>(image.size());
}

// Writes the header fields that differ from the header as read (all of
// them for a font not read from the image): an unchanged field keeps its
// bytes, so a stored height of 0 stays 0, and the bytes behind a name's
// terminating zero, which may belong to something else, stay as they were.
void WriteHeader(std::span<std::uint8_t> image, const TFuente& f) {
  std::uint8_t* h = image.data() + f.HeaderPos;
  const std::array<std::uint8_t, 11>& was = f.HeaderAsRead;
  const bool all = !f.HeaderRead;
  if (all || f.Size != was[10]) h[10] = f.Size;
  if (all || f.Height != (was[9] == 0 ? 12 : was[9])) h[9] = f.Height;
  if (all || f.HeaderByte8 != was[8]) h[8] = f.HeaderByte8;
  if (all || f.Name != BytesToStr(was.data(), 8)) StrToFixedBytes(h, f.Name, 8);
}

// Bytes PackGlyph writes for a character (its rows, without the rounding).
std::int64_t WrittenBytes(const TFuente& f, int c) {
  const int w = f.Chars[static_cast<std::size_t>(c)].Width;
  return w == 0 ? 0 : static_cast<std::int64_t>(f.Height) * GlyphRowBytes(w);
}

// The first place at or after `start` that a font laid out from `start`
// must not reach: a header, a width table or the glyph-address slots of any
// font, and (when the other fonts keep their places) the first glyph of
// another font. `none` when nothing follows.
std::int64_t NextObstacle(const TMHWFont& t, int fontIndex, std::int64_t start, bool otherGlyphRuns,
                          std::int64_t none) {
  std::int64_t next = none;
  auto consider = [&](std::int64_t pos) {
    if (pos >= start && pos < next) next = pos;
  };
  for (int i = 0; i < t.LoadedFonts(); ++i) {
    const TFuente& f = t.Fonts[static_cast<std::size_t>(i)];
    consider(f.HeaderPos);
    consider(f.WidthTablePos);
    if (!f.CharsRead) continue;
    for (const TFontChar& ch : f.Chars) consider(ch.PointerPos);
    if (i == fontIndex || !otherGlyphRuns) continue;
    std::int64_t runStart = none;
    for (const TFontChar& ch : f.Chars) runStart = std::min<std::int64_t>(runStart, ch.GlyphPos);
    if (runStart > start) consider(runStart);
  }
  return next;
}

// The room of a font laid out from `start` while the other fonts keep their
// places: up to whatever follows it; without anything behind it, no further
// than its glyphs reached when they were read.
std::int64_t OwnRoomEnd(const TMHWFont& t, int fontIndex, std::int64_t start) {
  const TFuente& f = t.Fonts[static_cast<std::size_t>(fontIndex)];
  const std::int64_t runEnd = f.GlyphRunEnd;
  const std::int64_t next = NextObstacle(t, fontIndex, start, true, INT64_MAX);
  if (f.SharesLowGlyphs()) return next == INT64_MAX ? runEnd : next;
  return std::min(next, runEnd);
}

// The places a font laid out from `start` on writes to fit below `roomEnd`
// and inside the image; slots and (for the shared-glyph fonts) the width
// table must lie inside the image.
bool RelaidFits(std::span<const std::uint8_t> image, const TFuente& f, std::int64_t start, std::uint32_t layoutBytes,
                std::int64_t roomEnd, bool writesSlotsOfAll) {
  const std::int64_t end = start + layoutBytes;
  if (start < 0 || end > roomEnd || !Inside(image, start, layoutBytes)) return false;
  if (f.SharesLowGlyphs()) {
    if (!Inside(image, f.WidthTablePos, 256)) return false;
    for (int c = 0; c < 32; ++c)
      if (start + WrittenBytes(f, c) > std::min<std::int64_t>(roomEnd, static_cast<std::int64_t>(image.size())))
        return false;
  }
  for (int c = 0; c < 256; ++c)
    if ((writesSlotsOfAll || f.SharesLowGlyphs()) && !Inside(image, f.Chars[static_cast<std::size_t>(c)].PointerPos, 4))
      return false;
  return true;
}

bool InPlaceFits(std::span<const std::uint8_t> image, const TFuente& f, bool round4) {
  for (int c = 0; c < 256; ++c) {
    const TFontChar& ch = f.Chars[static_cast<std::size_t>(c)];
    if (ch.Width == 0) continue;
    if (GlyphStoredLength(ch.Width, f.Height, round4) > ch.Room) return false;
    if (!Inside(image, ch.GlyphPos, WrittenBytes(f, c))) return false;
  }
  return true;
}

// Lays font i out from s on, each glyph behind the previous one, and writes
// the glyph address slots. Characters 0..31 of a shared-glyph font all
// point at s, where character 32 then goes; such a font also gets its width
// table written.
void LayOutFont(TMHWFont& t, std::span<std::uint8_t> image, int i, std::int32_t s, bool round4,
                std::uint32_t baseAddr, bool bigEndian) {
  TFuente& f = t.Fonts[static_cast<std::size_t>(i)];
  auto putSlot = [&](const TFontChar& ch, std::uint32_t address) {
    if (bigEndian)
      TFirmware::WriteBE(image.data() + ch.PointerPos, address, 4);
    else
      IntToBytesLE(image.data() + ch.PointerPos, address, 4);
  };
  const bool shared = f.SharesLowGlyphs();
  const int first = shared ? 32 : 0;
  for (int c = 0; c < first; ++c) {
    TFontChar& ch = f.Chars[static_cast<std::size_t>(c)];
    ch.GlyphPos = s;
    t.PackGlyph(image, i, round4, c);
    putSlot(ch, static_cast<std::uint32_t>(s) + baseAddr);
    image[static_cast<std::size_t>(f.WidthTablePos + c)] = ch.Width;
  }
  f.Chars[static_cast<std::size_t>(first)].GlyphPos = s;
  std::int64_t pos = s;
  for (int c = first; c < 256; ++c) {
    TFontChar& ch = f.Chars[static_cast<std::size_t>(c)];
    pos += t.PackGlyph(image, i, round4, c);
    putSlot(ch, static_cast<std::uint32_t>(ch.GlyphPos) + baseAddr);
    if (shared) image[static_cast<std::size_t>(f.WidthTablePos + c)] = ch.Width;
    if (c < 255) f.Chars[static_cast<std::size_t>(c + 1)].GlyphPos = static_cast<std::int32_t>(pos);
  }
}

bool Refuse(const TFuente& f, int message) {
  if (message == kMsgCharactersTooBigStart)
    ShowError(kMsgCharactersTooBigStart, TMHWFont::TooBigMessage(f));
  else
    ShowError(message);
  return false;
}

}  // namespace

bool TMHWFont::WriteToImageLE(std::span<std::uint8_t> image, std::uint32_t baseAddr, int refusalMessage) {
  if (!FromImage) return true;
  const int count = LoadedFonts();
  // A font whose characters are as read keeps its glyphs, slots and width
  // table as they are in the image.
  std::array<bool, kMaxFontSlots> keep{};
  for (int i = 0; i < count; ++i) keep[static_cast<std::size_t>(i)] = GlyphsUnchanged(i);
  // Everything is checked before the first byte is written.
  for (int i = 0; i < count; ++i) {
    const TFuente& f = Fonts[static_cast<std::size_t>(i)];
    if (!Inside(image, f.HeaderPos, 11)) return Refuse(f, refusalMessage);
    if (!f.CharsRead || keep[static_cast<std::size_t>(i)]) continue;
    const std::int64_t start = f.Chars[0].GlyphPos;
    const bool fits = f.SharesLowGlyphs()
                          ? RelaidFits(image, f, start, GlyphBytes(i, 32, true), OwnRoomEnd(*this, i, start), false)
                          : InPlaceFits(image, f, true);
    if (!fits) return Refuse(f, refusalMessage);
  }
  for (int i = 0; i < count; ++i) {
    TFuente& f = Fonts[static_cast<std::size_t>(i)];
    WriteHeader(image, f);
    if (!f.CharsRead || keep[static_cast<std::size_t>(i)]) continue;
    if (!f.SharesLowGlyphs()) {
      for (int c = 0; c < 256; ++c) PackGlyph(image, i, true, c);
      continue;
    }
    LayOutFont(*this, image, i, f.Chars[0].GlyphPos, true, baseAddr, false);
  }
  return true;
}

bool TMHWFont::WriteToImageBE(std::span<std::uint8_t> image, std::uint32_t baseAddr, std::uint8_t fwType,
                              int refusalMessage) {
  if (!FromImage) return true;
  const int count = LoadedFonts();
  const bool round4 = fwType != 6;
  const bool eachFontFromItsOwnStart = fwType == 5 || fwType == 6 || fwType == 32 || fwType == 34 || fwType == 35;
  // Fonts whose characters are as read keep their glyphs and slots. Fonts
  // that follow each other are laid out again only all together: with none
  // changed, their glyph area gets back the bytes it was read with (the
  // loader may have cleared it in the image).
  std::array<bool, kMaxFontSlots> keep{};
  bool allKept = true;
  for (int i = 0; i < count; ++i) {
    keep[static_cast<std::size_t>(i)] = GlyphsUnchanged(i);
    if (Fonts[static_cast<std::size_t>(i)].CharsRead && !keep[static_cast<std::size_t>(i)]) allKept = false;
  }
  if (!eachFontFromItsOwnStart && !allKept) keep.fill(false);

  // Check the whole layout first: where every font starts and how far it may reach.
  std::array<std::int64_t, kMaxFontSlots> starts{};
  std::int64_t a = Fonts[0].Chars[0].GlyphPos;
  for (int i = 0; i < count; ++i) {
    const TFuente& f = Fonts[static_cast<std::size_t>(i)];
    if (!Inside(image, f.HeaderPos, 11)) return Refuse(f, refusalMessage);
    if (!f.CharsRead || keep[static_cast<std::size_t>(i)]) continue;
    const bool shared = f.SharesLowGlyphs();
    starts[static_cast<std::size_t>(i)] = shared || eachFontFromItsOwnStart ? f.Chars[0].GlyphPos : a;
    const std::int64_t start = starts[static_cast<std::size_t>(i)];
    const std::uint32_t bytes = GlyphBytes(i, shared ? 32 : 0, round4);
    // Laid out each from its own start, a font must stay clear of the others;
    // following each other, the fonts share the one glyph area and must end
    // below its end.
    const std::int64_t roomEnd = eachFontFromItsOwnStart
                                     ? OwnRoomEnd(*this, i, start)
                                     : NextObstacle(*this, i, start, false, std::int64_t{GlyphAreaEnd} - 1);
    if (!RelaidFits(image, f, start, bytes, roomEnd, true)) return Refuse(f, refusalMessage);
    a = start + bytes;
  }

  if (!eachFontFromItsOwnStart && allKept && ClearedGlyphPos < image.size()) {
    const std::size_t n = std::min<std::size_t>(ClearedGlyphBytes.size(), image.size() - ClearedGlyphPos);
    std::copy_n(ClearedGlyphBytes.begin(), n, image.begin() + ClearedGlyphPos);
  }
  for (int i = 0; i < count; ++i) {
    TFuente& f = Fonts[static_cast<std::size_t>(i)];
    WriteHeader(image, f);
    if (!f.CharsRead || keep[static_cast<std::size_t>(i)]) continue;
    LayOutFont(*this, image, i, static_cast<std::int32_t>(starts[static_cast<std::size_t>(i)]), round4, baseAddr,
               true);
  }
  return true;
}

}  // namespace vespera
