#include "firmware/testing/HdlImageFixture.h"

#include <algorithm>
#include <stdexcept>

#include "firmware/fonts/FirmwareFonts.h"
#include "firmware/hdl/HdlTable.h"

namespace vespera::fixtures {

std::uint32_t PlaceHdlTable(std::vector<std::uint8_t>& image, std::uint32_t signaturePos,
                            const std::vector<HdlTestProc>& procs, std::optional<std::uint32_t> count) {
  std::copy(kHdlSignature.begin(), kHdlSignature.end(), image.begin() + signaturePos);
  std::fill_n(image.begin() + signaturePos + kHdlSignature.size(), kHdlTableOffset - kHdlSignature.size(), 0);
  const std::uint32_t t = signaturePos + kHdlTableOffset;
  PutBE(image, t, count.value_or(static_cast<std::uint32_t>(procs.size())), 4);
  PutBE(image, t + 4, 0, 2);
  for (std::size_t k = 0; k < procs.size(); ++k) {
    const std::uint32_t e = t + 6 + kHdlEntryBytes * static_cast<std::uint32_t>(k);
    PutBE(image, e, procs[k].id, 2);
    PutBE(image, e + 2, 0, 2);
    PutBE(image, e + 4, procs[k].stored, 4);
    image[e + 8] = procs[k].n;
    for (std::size_t i = 0; i < 11; ++i) image[e + 9 + i] = i < procs[k].types.size() ? procs[k].types[i] : 0;
  }
  return t + 6 + kHdlEntryBytes * static_cast<std::uint32_t>(procs.size());
}

bool KindCarriesFonts(int kind) { return FontSourceOfKind(kind, false) != FontSource::FontFiles; }

std::vector<FixtureFont> SampleFonts(int kind) {
  std::vector<FixtureFont> f = {MakeFont(kind == 6 ? "eurost" : "fudemi", 12, 20, 1), MakeFont("arial", 0, 14, 2),
                                MakeFont("big", 17, 30, 3)};
  if (kind == 38) f.pop_back();
  return f;
}

ImageExtras PlaceFontsAndHdl(std::vector<std::uint8_t>& flat, int kind, std::uint32_t baseAddr,
                             std::uint32_t freeFrom, bool fonts, bool hdl) {
  ImageExtras x;
  std::uint32_t at = (freeFrom + 0xFF) & ~0xFFu;
  // The base firmware's code, where its procedures lie: in front of the
  // fonts, whose first width table ends it, and away from the modules.
  std::uint32_t codeStart = 0;
  if (hdl) {
    if (at + kBaseCodeBytes > flat.size()) throw std::logic_error("no room for the test HDL code");
    codeStart = at;
    for (std::uint32_t k = 0; k < kBaseCodeBytes; ++k) flat[at + k] = static_cast<std::uint8_t>(0x40 + k * 7);
    at += kBaseCodeBytes;
    x.codeStart = codeStart;
  }
  if (fonts && KindCarriesFonts(kind)) {
    x.fonts = SampleFonts(kind);
    // Glyphs, headers, width tables, slots and the table, with room for alignment and fill words.
    std::uint32_t room = 0x200;
    for (const FixtureFont& f : x.fonts) {
      room += 16 + 256 + 1024 + 12;
      for (int c = 0; c < 256; ++c) room += GlyphStoredLength(f.Widths[static_cast<std::size_t>(c)], f.Height(), true);
    }
    // Types 14 and 17 keep the table at a fixed offset behind the directory,
    // below their fixed second area: the fonts go between the directory and
    // the table, where neither a save's clean-up nor the modules it places reach.
    const std::uint32_t fixedTable = FixedFontTablePos(kind);
    const std::size_t limit = fixedTable != 0 ? fixedTable : flat.size();
    if (at + room > limit) throw std::logic_error("no room for the test fonts");
    std::fill(flat.begin() + at, flat.begin() + at + room, 0);
    x.hasFonts = true;
    x.fontPlacement = PlaceFontTable(flat, static_cast<std::uint8_t>(kind), baseAddr, at, x.fonts);
    std::uint32_t end = x.fontPlacement.End;
    if (fixedTable != 0) end = fixedTable + 8 + 8 * static_cast<std::uint32_t>(x.fonts.size());
    at = (end + 0xFF) & ~0xFFu;
  }
  if (hdl) {
    at = std::max<std::uint32_t>(at, kHdlSearchStart);
    const std::uint32_t behind = at + 0x200;  // a procedure added behind the base firmware
    if (behind + 0x100 > flat.size()) throw std::logic_error("no room for the test HDL table");
    x.hasHdl = true;
    x.hdlSignaturePos = at + 0x10;
    x.hdlProcs = {
        {0, baseAddr + codeStart + 1, {}, 0},           // THUMB
        {5, baseAddr + codeStart + 0x40, {3, 4}, 2},
        {7, 0, {}, 0},                                  // no code
        {3, baseAddr + codeStart + 0x40, {9, 0, 9}, 3}, // same address as id 5; types end at the zero
        {9, baseAddr + behind, {1, 2, 3}, 3},
    };
    PlaceHdlTable(flat, x.hdlSignaturePos, x.hdlProcs);
    at = behind + 0x100;
  }
  x.end = at;
  return x;
}

}  // namespace vespera::fixtures
