/*
 * Checks that fonts read from an image survive being written back unchanged and read again.
 * CheckFontWriteBack copies the image bytes before the read, then reads the table with the reader
 * chosen by `bigEndian`. Layouts that LayoutOverlaps flags are passed over. Otherwise each font is
 * flattened by FontsAsWritten, written into the copy, and read back through a view whose data is
 * that copy. The two flattened results must be equal, and a refused write must leave the copy byte
 * for byte as it was.
 */
#include "fuzz/FontChecks.h"

#include <algorithm>
#include <cstdint>
#include <vector>

#include "fuzz/FuzzCheck.h"

namespace vespera::fuzzing {

namespace {

bool Read(TMHWFont& table, const FontImage& image, bool bigEndian) {
  return bigEndian ? table.LoadFromImageBE(image) : table.LoadFromImageLE(image);
}

}  // namespace

std::vector<std::vector<std::uint8_t>> FontsAsWritten(const TMHWFont& table) {
  std::vector<std::vector<std::uint8_t>> lines;
  for (int i = 0; i < table.LoadedFonts(); ++i) {
    const TFuente& f = table.Fonts[static_cast<std::size_t>(i)];
    std::vector<std::uint8_t> line(f.Name.begin(), f.Name.end());
    line.insert(line.end(), {0, f.Height, f.Size, f.HeaderByte8});
    for (int c = 0; c < 256; ++c) {
      line.push_back(f.Chars[static_cast<std::size_t>(c)].Width);
      // For fonts that share their low glyphs, characters 0..31 keep only their width byte, so
      // their glyph bits never enter the comparison.
      if (c < 32 && f.SharesLowGlyphs()) continue;
      const std::vector<std::uint8_t> bits = table.GlyphBits(i, c);
      line.insert(line.end(), bits.begin(), bits.end());
    }
    lines.push_back(std::move(line));
  }
  return lines;
}

bool LayoutOverlaps(const TMHWFont& table) {
  struct Span {
    std::int64_t from, to;
    int font, width;  // of a glyph; font -1 for the other parts
  };
  std::vector<Span> spans;
  for (int i = 0; i < table.LoadedFonts(); ++i) {
    const TFuente& f = table.Fonts[static_cast<std::size_t>(i)];
    // A header takes 11 bytes, a width table 256 and a character pointer 4. Font -1 marks these as
    // table parts, not glyphs.
    spans.push_back({f.HeaderPos, std::int64_t{f.HeaderPos} + 11, -1, 0});
    spans.push_back({f.WidthTablePos, std::int64_t{f.WidthTablePos} + 256, -1, 0});
    if (!f.CharsRead) continue;
    for (const TFontChar& ch : f.Chars) {
      spans.push_back({ch.PointerPos, std::int64_t{ch.PointerPos} + 4, -1, 0});
      if (ch.Width == 0) continue;
      // A glyph span carries its font and width so that two spans holding the very same stored
      // glyph can be told apart from a true overlap.
      spans.push_back(
          {ch.GlyphPos, ch.GlyphPos + std::int64_t{GlyphStoredLength(ch.Width, f.Height, true)}, i, ch.Width});
    }
  }
  std::sort(spans.begin(), spans.end(), [](const Span& a, const Span& b) { return a.from < b.from; });
  // Sorted by start, any overlap shows between neighbours.
  for (std::size_t k = 1; k < spans.size(); ++k) {
    const Span& a = spans[k - 1];
    const Span& b = spans[k];
    if (b.from >= a.to) continue;
    // Equal start, end, width and font height mean one stored glyph used twice, which the writer
    // reproduces, so this pair is allowed.
    const bool sameGlyph = a.font >= 0 && b.font >= 0 && a.from == b.from && a.to == b.to && a.width == b.width &&
                           table.Fonts[static_cast<std::size_t>(a.font)].Height ==
                               table.Fonts[static_cast<std::size_t>(b.font)].Height;
    // Table parts overlapping one another are not counted either: only a glyph meeting something
    // else returns true.
    const bool bothParts = a.font < 0 && b.font < 0;
    if (!sameGlyph && !bothParts) return true;
  }
  return false;
}

void CheckFontWriteBack(const FontImage& image, bool bigEndian) {
  if (!image.Data) return;
  // Reused from run to run: fresh image-sized buffers are slow under ASan.
  static std::vector<std::uint8_t> before, pristine;
  // The copy is taken before Read because the read may change the bytes behind `image.Data`.
  before.assign(image.Data, image.Data + image.Length);
  pristine = before;

  TMHWFont table;
  if (!Read(table, image, bigEndian) || LayoutOverlaps(table)) return;
  const auto lines = FontsAsWritten(table);

  const std::span<std::uint8_t> copy(before.data(), before.size());
  const bool written =
      bigEndian ? table.WriteToImageBE(copy, image.BaseAddr, image.FwType) : table.WriteToImageLE(copy, image.BaseAddr);
  // The writer lays the glyphs out again from each font's first glyph, so a
  // crafted table whose glyphs lie elsewhere may not fit: it is refused.
  if (!written) {
    FUZZ_CHECK(before == pristine, "a refused font write changed the image");
    return;
  }

  // The view keeps the base address, kind and lengths of `image`, so the second read searches the
  // written copy just as the first searched the image.
  FontImage view = image;
  view.Data = before.data();
  TMHWFont again;
  FUZZ_CHECK(Read(again, view, bigEndian), "fonts written back unchanged cannot be read again");
  FUZZ_CHECK(FontsAsWritten(again) == lines, "fonts written back unchanged read differently");
}

}  // namespace vespera::fuzzing
