// The font property shared by the firmware fuzz targets: fonts read from an
// image, written back unchanged into the image as it was before the read,
// and read again are the same fonts.
//
// The copy written to is the image before the read because opening kinds
// 1, 36-39 and 41 clears their glyph area in memory, and a crafted table
// whose glyphs run into the font table loses that table to the clear (a
// known fault of the reader, kept apart here). Layouts whose glyphs share
// bytes with a header, a width table, a slot or another glyph of other
// bits are only crafted ones; writing one glyph there changes what another
// reads, so they are passed over.
#pragma once

#include <cstdint>
#include <vector>

#include "firmware/fonts/MHWFont.h"

namespace vespera::fuzzing {

// The receiver address of byte 0 of the images of fuzz_font_hdl_tables
// (and of its seeds). The readers find the font table by the header's
// address anywhere in the image, so the address must be one that glyph
// bits do not hold by chance, as in real images (address 0 makes
// "00 00 08 00" a table key).
constexpr std::uint32_t kFontTestBase = 0x2C020000;

// Every font of `table` as the writers keep it, one line per font: name,
// height, size, header byte 8 and each character's width and stored bits.
// Of "fudemi" and "eurost" only the widths of characters 0..31 are kept: the
// writers give those characters the one glyph of character 32.
std::vector<std::vector<std::uint8_t>> FontsAsWritten(const TMHWFont& table);

// True when a glyph of `table` shares bytes with another part of the table
// or with a glyph of other bits.
bool LayoutOverlaps(const TMHWFont& table);

// Reads the fonts of `image` (big- or little-endian table), writes them back
// and reads them again; aborts when they come back different, or when the
// writer refuses them (it lays glyphs out anew, which a crafted table may
// not leave room for) and still changes a byte. `image` may be changed by
// the read (the glyph-area clear).
void CheckFontWriteBack(const FontImage& image, bool bigEndian);

}  // namespace vespera::fuzzing
