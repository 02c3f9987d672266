// Writes an HDL procedure table into a test image.
#pragma once

#include <cstdint>
#include <optional>
#include <vector>

#include "firmware/testing/FontImageFixture.h"

namespace vespera::fixtures {

struct HdlTestProc {
  std::uint16_t id = 0;
  std::uint32_t stored = 0;              // as stored: receiver address, bit 0 for THUMB, 0 for none
  std::vector<std::uint8_t> types;       // the start of the 11-byte type field
  std::uint8_t n = 0;
};

// The signature at `signaturePos`, the count word (`count`, or the number of
// procs) 66 bytes behind it, then one 20-byte entry per proc. Returns the
// offset behind the last entry.
std::uint32_t PlaceHdlTable(std::vector<std::uint8_t>& image, std::uint32_t signaturePos,
                            const std::vector<HdlTestProc>& procs, std::optional<std::uint32_t> count = {});

inline constexpr std::uint32_t kBaseCodeBytes = 0x100;

// What PlaceFontsAndHdl added to a test image.
struct ImageExtras {
  bool hasFonts = false;
  std::vector<FixtureFont> fonts;
  FontTablePlacement fontPlacement;
  bool hasHdl = false;
  std::uint32_t hdlSignaturePos = 0;
  std::vector<HdlTestProc> hdlProcs;  // in table order
  std::uint32_t codeStart = 0;        // the base firmware's code, where its procedures lie
  std::uint32_t end = 0;              // first byte behind what was added
};

// The kinds whose images carry a font table that the image's reader finds.
bool KindCarriesFonts(int kind);
// Three fonts ("eurost" first for kind 6, "fudemi" first otherwise); two for kind 38.
std::vector<FixtureFont> SampleFonts(int kind);

// Adds to the flat image `flat` of `kind`, from `freeFrom` on: with `fonts`
// the kind's font table (kinds of KindCarriesFonts); with `hdl` first
// kBaseCodeBytes of base firmware code (in front of the fonts: the first
// font's width table is where that code ends) and an HDL table at or after
// 0xC0000 whose procedures point into that code, one with address 0, two
// sharing an address, and one behind the table. Types 14 and 17 get their fonts below the kind's fixed font table,
// outside the areas that a save rebuilds. Throws when the image is too small
// (for types 14 and 17: when the fonts do not fit below the table).
ImageExtras PlaceFontsAndHdl(std::vector<std::uint8_t>& flat, int kind, std::uint32_t baseAddr,
                             std::uint32_t freeFrom, bool fonts, bool hdl);

}  // namespace vespera::fixtures
