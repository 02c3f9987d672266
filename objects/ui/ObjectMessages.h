// Message-table numbers of the palette, image, icon-library and still
// windows, named after their English texts.
#pragma once

namespace vespera::ui {

constexpr int kMsgIconNewRefused1 = 16;   // "The bitmap must have only 16 colors, it must be smaller than 256x256,"
constexpr int kMsgIconNewRefused2 = 17;   // "the width must be a multiple of 4 and there can't be an icon with the same name!"
constexpr int kMsgPaletteCaption = 34;    // "Color palette -"
constexpr int kMsgMode = 35;              // "Mode"
constexpr int kMsgPalExportFilter = 36;   // "JASC Palette (PAL)|*.pal"
constexpr int kMsgPalImportFilter = 37;   // "JASC Palette (PAL)|*.pal|Bitmap File (BMP)|*.bmp"
constexpr int kMsgImageCaption = 38;      // "Image -"
constexpr int kMsgBmpFilter = 39;         // "Bitmap File (BMP)|*.bmp"
constexpr int kMsgIconLibraryCaption = 40;// "Icon library -"
constexpr int kMsgIcon = 45;              // "Icon:"
constexpr int kMsgColor0 = 55;            // 55..70: "Color 0" .. "Color F"
constexpr int kMsgEditColorsHint = 71;    // "Click with the mouse to edit the colors"
constexpr int kMsgPaletteLabel = 76;      // "Palette:"
constexpr int kMsgNewIcon = 80;           // "New icon"
constexpr int kMsgEraseIcon = 81;         // "Erase icon"
constexpr int kMsgMode0Item = 207;        // 207..212: "Mode 00: Transparent 100%" .. "Mode 05: Opaque 10%"
constexpr int kMsgResolution = 454;       // "Risolution:"
constexpr int kMsgFrameRate = 455;        // "Frame Rate:"
constexpr int kMsgPixel = 456;            // "pixel"
constexpr int kMsgFps = 457;              // "fps"
constexpr int kMsgStillCaption = 458;     // "Editor of file MPEG-2 -"

}  // namespace vespera::ui
