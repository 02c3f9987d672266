// The minimal objects the new-object commands create: the palette (whose
// colours are also the fallback palette the image and icon views draw with
// when an image has no palette that loads), the 48 × 48 picture shared by
// the image and icon-library templates, the panel and the text strings.
// Every template reads back through its model.
#pragma once

#include <cstdint>
#include <string_view>
#include <vector>

#include "firmware/raster/Blend.h"

namespace vespera {

constexpr std::uint16_t kTemplatePictureSide = 48;

// The 16 template colours, every mode 1 (opaque).
const PaletteEntries& TemplatePalette();
// The 64-byte palette file of TemplatePalette.
std::vector<std::uint8_t> PaletteTemplate();
// 48 rows of 24 bytes (two pixels a byte, high nibble left): a picture in
// the template colours on a background of index 7.
std::vector<std::uint8_t> TemplatePictureRows();
// The image file: width 48, height 48, the picture (1156 bytes).
std::vector<std::uint8_t> ImageTemplate();
// The icon library of one icon "rubikIco" holding the picture (1170 bytes).
std::vector<std::uint8_t> IconLibraryTemplate();
// The panel of one Panbox "PANEL" (class and icon library "setup", font
// "fudemi"). Its name-table size counts the panel's own file name, the node
// text without its extension: `nodeText` is the new node's name (abc.pan).
std::vector<std::uint8_t> PanelTemplate(std::string_view nodeText);
// One empty string: short form (one-byte lengths, 00 02 01 00) or long
// form (two-byte lengths, 00 02 00 01 00).
std::vector<std::uint8_t> StringsTemplate(bool shortForm);

}  // namespace vespera
