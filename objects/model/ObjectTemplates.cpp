#include "objects/model/ObjectTemplates.h"

#include <string>

#include "objects/model/PanelFile.h"

namespace vespera {

namespace {

// clang-format off
constexpr PaletteEntries kTemplatePalette = {{
    {0x00, 0x00, 0x00, 1}, {0x00, 0x00, 0xFF, 1}, {0x29, 0x94, 0x6B, 1}, {0xCE, 0x9C, 0x8C, 1},
    {0xD6, 0x94, 0x63, 1}, {0xD6, 0x94, 0x6B, 1}, {0xD6, 0xAD, 0xA5, 1}, {0xD6, 0xD6, 0xCE, 1},
    {0xDE, 0xBD, 0xB5, 1}, {0xE7, 0x9C, 0x42, 1}, {0xE7, 0x9C, 0x5A, 1}, {0xE7, 0xC6, 0xAD, 1},
    {0xE7, 0xCE, 0xC6, 1}, {0xEF, 0x5A, 0x18, 1}, {0xFF, 0x5A, 0x31, 1}, {0xFF, 0xFF, 0x00, 1},
}};
// clang-format on

constexpr std::uint8_t kBackground = 7;
constexpr std::uint8_t kFrame = 0;
// The colours of the nine squares of the picture, row by row.
constexpr std::uint8_t kSquares[9] = {1, 15, 13, 2, 14, 1, 15, 13, 2};

void PutU16(std::vector<std::uint8_t>& out, std::uint16_t v) {
  out.push_back(static_cast<std::uint8_t>(v >> 8));
  out.push_back(static_cast<std::uint8_t>(v & 0xFF));
}

void PutShortString(std::vector<std::uint8_t>& out, std::string_view s) {
  out.push_back(static_cast<std::uint8_t>(s.size()));
  out.insert(out.end(), s.begin(), s.end());
}

// The colour index of pixel (x, y): a black frame of two pixels around
// three rows of three squares of 12 pixels with gaps of 2.
std::uint8_t PictureIndex(int x, int y) {
  if (x < 2 || y < 2 || x >= kTemplatePictureSide - 2 || y >= kTemplatePictureSide - 2) return kFrame;
  const int cx = (x - 4) / 14;
  const int cy = (y - 4) / 14;
  const bool inside = x >= 4 && y >= 4 && cx < 3 && cy < 3 && (x - 4) % 14 < 12 && (y - 4) % 14 < 12;
  return inside ? kSquares[cy * 3 + cx] : kBackground;
}

}  // namespace

const PaletteEntries& TemplatePalette() { return kTemplatePalette; }

std::vector<std::uint8_t> PaletteTemplate() {
  std::vector<std::uint8_t> out;
  for (const PaletteEntry& e : kTemplatePalette) out.insert(out.end(), {e.R, e.G, e.B, e.Mode});
  return out;
}

std::vector<std::uint8_t> TemplatePictureRows() {
  std::vector<std::uint8_t> rows;
  for (int y = 0; y < kTemplatePictureSide; ++y)
    for (int x = 0; x < kTemplatePictureSide; x += 2)
      rows.push_back(static_cast<std::uint8_t>(PictureIndex(x, y) << 4 | PictureIndex(x + 1, y)));
  return rows;
}

std::vector<std::uint8_t> ImageTemplate() {
  std::vector<std::uint8_t> out;
  PutU16(out, kTemplatePictureSide);
  PutU16(out, kTemplatePictureSide);
  const std::vector<std::uint8_t> rows = TemplatePictureRows();
  out.insert(out.end(), rows.begin(), rows.end());
  return out;
}

std::vector<std::uint8_t> IconLibraryTemplate() {
  const std::string name = "rubikIco";
  const std::vector<std::uint8_t> rows = TemplatePictureRows();
  std::vector<std::uint8_t> out;
  // The file length less 4: the offset table and the one entry.
  PutU16(out, static_cast<std::uint16_t>(2 + name.size() + 4 + rows.size()));
  PutU16(out, 1);
  PutU16(out, 0);
  out.insert(out.end(), name.begin(), name.end());
  out.insert(out.end(), {0, kTemplatePictureSide, kTemplatePictureSide, 0});
  out.insert(out.end(), rows.begin(), rows.end());
  return out;
}

std::vector<std::uint8_t> PanelTemplate(std::string_view nodeText) {
  std::vector<std::uint8_t> out = {0x00, 0x00, 0xFF, 0xFF, 0xFF, 0xFF,  // methods: init 0, refresh and end none
                                   0x00, 0x01,                          // language 0 only
                                   0x00};                               // default language 0
  PutShortString(out, "setup");                                         // class
  PutShortString(out, "setup");                                         // icon library
  const std::string elementName = "PANEL";
  PutU16(out, static_cast<std::uint16_t>(AlignedSize(NameTableFileName(nodeText)) + AlignedSize(elementName)));
  out.insert(out.end(), 10, 0);  // the five text sizes
  PutU16(out, 1);                // one element
  out.insert(out.end(), {0x01,                                      // the Panbox
                         0x50, 0x3E, 0x3D, 0xBD, 0x2F,              // corners (62, 61) .. (445, 303)
                         0x00, 0x00, 0x00, 0x01, 0x00, 0x02, 0x00, 0x00,  // font id .. alignment and size
                         0x01, 0x29, 0x10, 0x00,                    // one style
                         0x00, 0x00, 0x00, 0x01,                    // screen mask 1
                         0x00, 0x01,                                // key code 1
                         0x00, 0x00, 0x00, 0x00,                    // array index, second index
                         0xFF, 0xFF});                              // no method
  PutShortString(out, elementName);
  out.insert(out.end(), {0x00, 0x00,    // empty variable and next panel
                         0x00, 0x00});  // empty text of language 0
  out.push_back(1);                     // one font name
  PutShortString(out, "fudemi");
  return out;
}

std::vector<std::uint8_t> StringsTemplate(bool shortForm) {
  if (shortForm) return {0x00, 0x02, 0x01, 0x00};
  return {0x00, 0x02, 0x00, 0x01, 0x00};
}

}  // namespace vespera
