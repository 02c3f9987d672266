// Finding and reading the font table of an opened image.
#include <algorithm>
#include <cstring>

#include "firmware/fonts/MHWFont.h"
#include "firmware/bytes/ByteHelpers.h"
#include "firmware/image/TFirmware.h"

namespace vespera {

namespace {

// Reads from the image without ever leaving it: every access that would
// reach past `limit` marks the reader failed and gives zero.
class BoundedReader {
 public:
  // A null data pointer gives a zero limit, so every access fails.
  BoundedReader(const std::uint8_t* data, std::uint32_t limit) : data_(data), limit_(data ? limit : 0) {}

  bool Ok() const { return ok_; }
  bool Has(std::int64_t pos, std::int64_t n) {
    // Failure is sticky: once ok_ is false, every later access returns false or zero, so a caller
    // can chain many reads and check Ok() once.
    if (pos < 0 || n < 0 || pos + n > static_cast<std::int64_t>(limit_)) ok_ = false;
    return ok_;
  }
  std::uint32_t LE32(std::int64_t pos) {
    return Has(pos, 4) ? static_cast<std::uint32_t>(BytesToIntLE(data_ + pos, 4)) : 0;
  }
  std::uint32_t BE32(std::int64_t pos) {
    return Has(pos, 4) ? BytesToIntBE(data_ + pos, 4) : 0;
  }
  std::uint8_t Byte(std::int64_t pos) { return Has(pos, 1) ? data_[pos] : 0; }
  std::span<const std::uint8_t> Bytes(std::int64_t pos, std::int64_t n) {
    if (!Has(pos, n)) return {};
    return {data_ + pos, static_cast<std::size_t>(n)};
  }
  // An image offset for a receiver address; fails when it lies outside.
  std::int64_t Offset(std::uint32_t address, std::uint32_t base) {
    // The unsigned subtraction wraps an address below base to a large value, which the limit check
    // rejects; for example, base 0x80000000 and address 0x7FFFFFFF give 0xFFFFFFFF.
    const std::uint32_t off = address - base;
    if (off >= limit_) {
      ok_ = false;
      return 0;
    }
    return off;
  }
  // First occurrence of `pattern` wholly inside [from, limit); -1 if none.
  std::int64_t Find(std::span<const std::uint8_t> pattern, std::int64_t from) const {
    if (from < 0 || from >= limit_) return -1;
    const std::int64_t at =
        FindBytes(std::string_view(reinterpret_cast<const char*>(pattern.data()), pattern.size()), data_ + from,
                  limit_ - static_cast<std::uint32_t>(from), false);
    return at < 0 ? -1 : at + from;
  }

 private:
  const std::uint8_t* data_;
  std::uint32_t limit_;
  bool ok_ = true;
};

std::span<const std::uint8_t> TextBytes(const char* s) {
  return {reinterpret_cast<const std::uint8_t*>(s), std::strlen(s)};
}

void ReadHeader(BoundedReader& in, TFuente& f) {
  std::span<const std::uint8_t> h = in.Bytes(f.HeaderPos, 11);
  if (h.empty()) return;
  // The eleven raw header bytes are kept as read, next to the decoded fields.
  std::copy(h.begin(), h.end(), f.HeaderAsRead.begin());
  f.HeaderRead = true;
  f.Name = BytesToStr(h.data(), 8);
  f.HeaderByte8 = h[8];
  f.Height = h[9] == 0 ? 12 : h[9];
  f.Size = h[10];
}

// Reads character c of font f from the slot at `slotPos`.
void ReadChar(BoundedReader& in, const FontImage& image, TFuente& f, int c, std::int64_t slotPos, bool bigEndian) {
  TFontChar& ch = f.Chars[static_cast<std::size_t>(c)];
  ch.PointerPos = static_cast<std::int32_t>(slotPos);
  const std::uint32_t address = bigEndian ? in.BE32(slotPos) : in.LE32(slotPos);
  // PointerPos is where the glyph's address word sits, and GlyphPos is the image offset that
  // address points to.
  ch.GlyphPos = static_cast<std::int32_t>(in.Offset(address, image.BaseAddr));
  ch.Width = in.Byte(static_cast<std::int64_t>(f.WidthTablePos) + c);
  // Room is the stored length for this width and height, and exactly that many bytes are read from
  // GlyphPos.
  ch.Room = GlyphStoredLength(ch.Width, f.Height, true);
  std::span<const std::uint8_t> bits = in.Bytes(ch.GlyphPos, ch.Room);
  ch.Glyph = GlyphTextFromBits(bits, ch.Width, f.Height);
  // GlyphRunEnd keeps the furthest glyph end seen across the font's characters.
  f.GlyphRunEnd = std::max(f.GlyphRunEnd, static_cast<std::uint32_t>(ch.GlyphPos) + ch.Room);
}

// Kinds 36..41 are searched up to ImageSize rather than FileSize.
bool IsChunkedDump(std::uint8_t type) { return type >= 36 && type <= 41; }

}  // namespace

bool TMHWFont::LoadFromImageLE(const FontImage& image) {
  *this = TMHWFont{};
  // Reads stop at the smaller of the file size and the number of bytes held.
  const std::uint32_t limit = std::min(image.FileSize, image.Length);
  BoundedReader in(image.Data, limit);

  // Kind 25 searches from offset 0. Other kinds start behind the file table list: its position,
  // plus four bytes per module, plus 48. For example, a list at 0x100 with 3 modules gives 0x100 +
  // 12 + 48 = 0x13C.
  const std::int64_t start = image.FwType == 25 ? 0
                                                : static_cast<std::int64_t>(image.FileTableListPos) +
                                                      4 * static_cast<std::int64_t>(image.ModuleCount) + 48;
  const std::int64_t header0 = in.Find(TextBytes(kFontKeyLittleEndian), start);
  if (header0 < 0) return false;

  std::int64_t table;
  if (image.FwType == 14) {
    table = 0x188EE0;
  } else if (image.FwType == 17) {
    table = 0x18D9C0;
  } else {
    const std::uint32_t a = image.BaseAddr + static_cast<std::uint32_t>(header0);
    std::uint8_t key[4];
    IntToBytesLE(key, a, 4);
    // The table is found as the first place holding font 0's header address in little-endian
    // order, and the font count sits four bytes before it. A miss gives -1 - 4, which the check
    // below rejects.
    table = in.Find(key, 0) - 4;
    if (table < 0) return false;
  }
  const bool allHeadersInTable = image.FwType == 14 || image.FwType == 17;
  const std::int64_t n = in.LE32(table);
  if (!in.Ok() || n == 0) return false;
  // The font count is capped at kMaxFontSlots, but the address offsets below still use the full n.
  const int count = static_cast<int>(std::min<std::int64_t>(n, kMaxFontSlots));

  std::int64_t glyphSlots;
  // When the table lists all headers, the glyph-slot address follows n header and n width-table
  // address words, at table + 4 + 8n. Otherwise the slots lie 1024 bytes per font before the
  // table; for example, n 3 puts them 3072 bytes before.
  if (allHeadersInTable)
    glyphSlots = in.Offset(in.LE32(table + 4 + 8 * n), image.BaseAddr);
  else
    glyphSlots = table - 1024 * n;
  if (!in.Ok() || glyphSlots < 0) return false;

  TMHWFont read;
  read.FontCount = count;
  read.FromImage = true;
  for (int i = 0; i < count; ++i) {
    TFuente& f = read.Fonts[static_cast<std::size_t>(i)];
    // Font 0's header is the one found by name, unless the table lists every header.
    if (i == 0 && !allHeadersInTable)
      f.HeaderPos = static_cast<std::int32_t>(header0);
    else
      f.HeaderPos = static_cast<std::int32_t>(in.Offset(in.LE32(table + 4 + 4 * i), image.BaseAddr));
    f.WidthTablePos = static_cast<std::int32_t>(in.Offset(in.LE32(table + 4 + 4 * n + 4 * i), image.BaseAddr));
    // A width table that would run past the limit fails the reader here, so the character loop
    // below never starts.
    in.Has(f.WidthTablePos, 256);
    ReadHeader(in, f);
    // Each font has 256 four-byte glyph addresses, so character c of font i is at glyphSlots +
    // 1024i + 4c.
    for (int c = 0; c < 256 && in.Ok(); ++c) ReadChar(in, image, f, c, glyphSlots + 1024 * i + 4 * c, false);
    f.CharsRead = true;
    if (!in.Ok()) return false;
    f.GlyphsAsRead = read.GlyphState(i);
  }
  read.GlyphAreaEnd = static_cast<std::uint32_t>(read.Fonts[static_cast<std::size_t>(count - 1)].HeaderPos);
  *this = std::move(read);
  return true;
}

bool TMHWFont::LoadFromImageBE(const FontImage& image) {
  *this = TMHWFont{};
  // The search limit is also kept apart, because SkipFillWords is bounded by it below.
  const std::uint32_t searchLimit = IsChunkedDump(image.FwType) ? image.ImageSize : image.FileSize;
  const std::uint32_t limit = std::min(searchLimit, image.Length);
  BoundedReader in(image.Data, limit);

  const std::int64_t header0 = in.Find(TextBytes(image.FwType == 6 ? kFontKeyEurost : kFontKeyFudemi), 0);
  if (header0 < 0) return false;
  const std::uint32_t a = image.BaseAddr + static_cast<std::uint32_t>(header0);
  std::uint8_t key[4];
  // The search key is font 0's header address in big-endian order, unlike the little-endian
  // reader's key.
  TFirmware::WriteBE(key, a, 4);
  const std::int64_t table = in.Find(key, 0) - 4;
  if (table < 0) return false;

  // Kind 38 always has two fonts; the other kinds read the count with LE32, as the little-endian
  // reader does.
  const std::int64_t n = image.FwType == 38 ? 2 : in.LE32(table);
  if (!in.Ok() || n == 0) return false;
  const int count = static_cast<int>(std::min<std::int64_t>(n, kMaxFontSlots));

  std::int64_t glyphSlots;
  switch (image.FwType) {
    // Kinds 5, 6, 32, 34 and 35 keep the glyph slots before the table; the other kinds put them
    // behind the count and 12 bytes per font, with kind 38 four bytes further on.
    case 5: case 6: case 32: case 34: case 35: glyphSlots = table - 1024 * n; break;
    case 38: glyphSlots = table + 8 + 12 * n; break;
    default: glyphSlots = table + 4 + 12 * n; break;
  }
  if (glyphSlots < 0) return false;

  TMHWFont read;
  read.FontCount = count;
  read.FromImage = true;
  for (int i = 0; i < count; ++i) {
    TFuente& f = read.Fonts[static_cast<std::size_t>(i)];
    f.HeaderPos = i == 0 ? static_cast<std::int32_t>(header0)
                         : static_cast<std::int32_t>(in.Offset(in.BE32(table + 4 + 4 * i), image.BaseAddr));
    f.WidthTablePos = static_cast<std::int32_t>(in.Offset(in.BE32(table + 4 + 4 * n + 4 * i), image.BaseAddr));
    in.Has(f.WidthTablePos, 256);
    ReadHeader(in, f);
    if (!in.Ok()) return false;
    // A font with an empty name reads no characters, so its CharsRead stays false.
    if (f.Name.empty()) continue;
    for (int c = 0; c < 256 && in.Ok(); ++c) ReadChar(in, image, f, c, glyphSlots + 1024 * i + 4 * c, true);
    if (!in.Ok()) return false;
    f.CharsRead = true;
    // The first 32 characters of "eurost" are emptied: width 0 and no glyph.
    if (f.Name == "eurost")
      for (int c = 0; c < 32; ++c) {
        f.Chars[static_cast<std::size_t>(c)].Width = 0;
        f.Chars[static_cast<std::size_t>(c)].Glyph = std::string();
      }
    f.GlyphsAsRead = read.GlyphState(i);
  }
  // The glyphs end behind the last glyph of the last font whose characters
  // were read (font 0 always is: its header was found by its name); a font
  // with an empty name has no glyphs of its own to end the area.
  int lastRead = count - 1;
  while (!read.Fonts[static_cast<std::size_t>(lastRead)].CharsRead) --lastRead;
  const TFuente& lastFont = read.Fonts[static_cast<std::size_t>(lastRead)];
  // lastEnd is the end of character 255's stored glyph in the last font that was read;
  // SkipFillWords takes it up to searchLimit, and its result becomes GlyphAreaEnd.
  const std::uint32_t lastEnd = static_cast<std::uint32_t>(lastFont.Chars[255].GlyphPos) +
                                GlyphStoredLength(lastFont.Chars[255].Width, lastFont.Height, true);
  std::span<std::uint8_t> bytes(image.Data, image.Length);
  read.GlyphAreaEnd = SkipFillWords(bytes, lastEnd, searchLimit);

  switch (image.FwType) {
    case 1: case 36: case 37: case 38: case 39: case 41: {
      // The savers of these kinds lay the glyphs out again from font 0's
      // first glyph on: clear the old ones, but never the font table itself
      // (headers, width tables, glyph addresses), which a crafted width
      // table may make the glyphs run into.
      const std::int64_t from = read.Fonts[0].Chars[0].GlyphPos;
      // The area to clear is capped at the reader's limit.
      std::int64_t to = std::min(read.GlyphAreaEnd, limit);
      auto stopBefore = [&](std::int64_t pos) {
        // Any table part that starts inside [from, to) pulls the end back to that position, so the
        // clearing stops before it.
        if (pos >= from && pos < to) to = pos;
      };
      stopBefore(table);
      stopBefore(glyphSlots);
      // A first glyph that lies inside the glyph-address slots leaves nothing to clear.
      if (from >= glyphSlots && from < glyphSlots + 1024 * n) to = from;
      for (int i = 0; i < count; ++i) {
        stopBefore(read.Fonts[static_cast<std::size_t>(i)].HeaderPos);
        stopBefore(read.Fonts[static_cast<std::size_t>(i)].WidthTablePos);
      }
      if (from < to) {
        read.ClearedGlyphPos = static_cast<std::uint32_t>(from);
        // The bytes are copied out before they are zeroed, so ClearedGlyphBytes holds them as
        // read; LoadFontTable hands them to the firmware.
        read.ClearedGlyphBytes.assign(image.Data + from, image.Data + to);
        std::fill(image.Data + from, image.Data + to, std::uint8_t{0});
      }
      break;
    }
    default: break;
  }
  *this = std::move(read);
  return true;
}

}  // namespace vespera
