// The object families of the mhwobj test program (the class, application
// and script families are scripts/tools/ScriptFamilyDump.h): loads one MHW object file into its model
// and prints it in a stable text form, writes it back as the editor stores
// it (--out) and writes what the editor shows as a 24-bit BMP (--bmp).
//
//   mhwobj FAMILY FILE [--out OUT] [--bmp PICTURE]
//
// FILE holds the object as stored in an image (packed, except a still).
// The first line names the family and the count of its items, then one
// line per item:
//   panel N            then  I TYPE X1 Y1 X2 Y2 SCREENS STYLES name=NAME text=TEXT
//                      (SCREENS the mask in 8 hex digits, TEXT the text of language 0)
//   image 1            then  0 WxH BYTES CRC       (unpacked bytes and their CRC-32)
//   icons N            then  I NAME WxH CRC        (CRC-32 of the icon's pixel bytes)
//   palette 16         then  I R G B MODE
//   strings N FORM     then  I LENGTH TEXT         (FORM short or long)
//   still WxH          then  rate FPS
// A panel is read with the default settings (relative corners, a 576 × 486
// picture enlarged to its Panbox, a black background) and drawn without
// fonts, so its texts do not show; the images and icons it names are not
// beside it either. Names and texts are printed byte for byte where printable (0x20..0x7E),
// a backslash as "\\" and every other byte as "\xHH". Images and icons are
// drawn with a grey ramp palette (entry i = 17 × i, opaque); the icon sheet
// puts the icons side by side, top aligned; the palette is 4 × 4 swatches
// of 16 × 16 pixels blended over the plain background.
//
// Exit status: 0 done, 1 the object (or a file) was refused, with the
// message on the error stream, 2 a usage error.
#pragma once

#include <ostream>
#include <string>
#include <vector>

namespace vespera {

int RunMhwObj(const std::vector<std::string>& args, std::ostream& out, std::ostream& err);

// A byte string in the printed form above.
std::string EscapeBytes(const std::string& bytes);

}  // namespace vespera
