// Building the font table of an opened image, the way the open command
// does it: from the image of a kind that carries fonts, else from the
// external font files.
#pragma once

#include <cstdint>
#include <string>

#include "firmware/fonts/MHWFont.h"

namespace vespera {

class TFirmware;

enum class FontSource { ImageBigEndian, ImageLittleEndian, FontFiles };

// Which reader a kind's fonts come from (the external files always when
// `useExternalFiles`, the main window's "use external files" option).
FontSource FontSourceOfKind(int fwType, bool useExternalFiles);

// The name the reader of kind `fwType` finds the image's font table by: the
// first bytes of the first font's name ("fudem" in the little-endian
// kinds, "eurost" in kind 6, else "fudemi"); empty for the kinds whose
// fonts come from the external files.
std::string FontTableKeyName(int fwType);

// What the font readers and writers need of an opened image.
FontImage FontImageOf(TFirmware& firmware);

// Fills `table` from `firmware` or from the files "fuente1.font" ..
// "fuente3.font" in `fontFolder` (the program folder, with its trailing
// separator). `widthTableFirst` is the main window's option that the files
// hold their width table in front. Returns what the reader returned. The
// glyph area a big-endian read cleared is kept in `firmware` for the savers.
bool LoadFontTable(TMHWFont& table, TFirmware& firmware, bool useExternalFiles, const std::string& fontFolder,
                   bool widthTableFirst);

// The two tables hold the same fonts as a reader gives them: the same
// number of fonts, and for each its name, size, height, header byte 8 and
// every character's width and stored bits (but the bits of characters
// 0..31 of "fudemi" and "eurost", which share the place of character 32's
// glyph once written). Where the glyphs lie does not count.
bool FontTablesEqual(const TMHWFont& a, const TMHWFont& b);
// The first way `b` differs from `a` by that measure, in words ("font 1:
// character 65" ...), or "" when the two are equal.
std::string FirstFontDifference(const TMHWFont& a, const TMHWFont& b);

// One line of a font table listing: "font", the slot, the name, the height,
// the number of characters that hold a glyph and the CRC-32 (eight
// upper-case hexadecimal digits) of every glyph's stored bits, characters 0
// to 255 in order.
std::string FontDumpLine(const TMHWFont& table, int fontIndex);

}  // namespace vespera
