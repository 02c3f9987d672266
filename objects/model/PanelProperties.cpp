/*
 * Converts stored element fields to the texts the editor shows and back: remote-control keys to
 * list entries, position codes to names or two hex digits, and typed hex to values of a given
 * number of digits. It also collects the distinct font names and sizes of a font table. It lists
 * panel and image references by walking a tree of modules, their folders and their files.
 * PositionOfText falls back on FilterHex and HexFieldValue, so any text that is not a known name
 * still yields a byte.
 */
#include "objects/model/PanelProperties.h"

#include <algorithm>
#include <cctype>

#include "base/text/HexText.h"
#include "firmware/bytes/ByteHelpers.h"
#include "firmware/fonts/MHWFont.h"
#include "firmware/tree/TreeHelpers.h"
#include "firmware/tree/TreeModel.h"

namespace vespera {

// Entries 0 .. kKeyEntries-2 map to keys 601 upward, so entry 0 gives 601. The last entry, and any
// entry out of range, means no key (0). EntryOfKey reverses this and returns -1 for any other key.
int KeyOfEntry(int entry) { return entry >= 0 && entry < kKeyEntries - 1 ? 601 + entry : 0; }

int EntryOfKey(std::int32_t key) {
  if (key == 0) return kKeyEntries - 1;
  if (key >= 601 && key <= 630) return key - 601;
  return -1;
}

const std::vector<std::string>& PositionNames() {
  static const std::vector<std::string> kNames = {
      "PANEL_TOP_LEFT",      "PANEL_CENTER",         "DISPLAY_TOP_LEFT",    "DISPLAY_TOP_RIGHT",
      "DISPLAY_BOTTOM_LEFT", "DISPLAY_BOTTOM_RIGHT", "DISPLAY_CENTER",      "PANEL_TOP_LEFT_07",
      "PANEL_CENTER_08",     "DISPLAY_UNDER_CENTER", "DISPLAY_TOP_LEFT_0A", "UNKNOWN_0B",
      "UNKNOWN_0C",          "PANEL_TOP_LEFT_0D",    "PANEL_TOP_LEFT_0E",   "PANEL_TOP_LEFT_0F"};
  return kNames;
}

std::string PositionText(std::uint8_t position) {
  // A code beyond the name list is shown as two upper-case hex digits.
  if (position < PositionNames().size()) return PositionNames()[position];
  return UpperHexText(position, 2);
}

std::uint8_t PositionOfText(std::string_view text) {
  const std::vector<std::string>& names = PositionNames();
  const auto at = std::find(names.begin(), names.end(), text);
  if (at != names.end()) return static_cast<std::uint8_t>(at - names.begin());
  // Text that is not a name keeps only its hex digits, upper-cased, so "x1c" becomes "1C". Text
  // with no hex digit at all becomes "00".
  return static_cast<std::uint8_t>(HexFieldValue(FilterHex(text, "00"), 2));
}

std::string FilterHex(std::string_view text, std::string_view empty) {
  std::string out;
  for (char c : text) {
    const char u = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    if ((u >= '0' && u <= '9') || (u >= 'A' && u <= 'F')) out.push_back(u);
  }
  return out.empty() ? std::string(empty) : out;
}

std::uint32_t HexFieldValue(std::string_view text, int digits) {
  const std::int64_t v = HexToInt(text);
  if (v < 0) return 0;
  // Only the low `digits` hex digits are kept, so two digits mask with 0xFF. Eight or more digits
  // keep all 32 bits, and a negative HexToInt result gives 0.
  const std::uint64_t mask = digits >= 8 ? 0xFFFFFFFFull : (1ull << (4 * digits)) - 1;
  return static_cast<std::uint32_t>(static_cast<std::uint64_t>(v) & mask);
}

std::vector<std::string> FontTableNames(const TMHWFont& fonts) {
  std::vector<std::string> names;
  // The count is clamped to the slot array, and each name is listed once, in the order it is first
  // seen.
  for (int i = 0; i < std::clamp(fonts.FontCount, 0, kMaxFontSlots); ++i) {
    const std::string& name = fonts.Fonts[static_cast<std::size_t>(i)].Name;
    if (std::find(names.begin(), names.end(), name) == names.end()) names.push_back(name);
  }
  return names;
}

std::vector<int> FontTableSizes(const TMHWFont& fonts, std::string_view name) {
  std::vector<int> sizes;
  for (int i = 0; i < std::clamp(fonts.FontCount, 0, kMaxFontSlots); ++i) {
    const TFuente& f = fonts.Fonts[static_cast<std::size_t>(i)];
    if (f.Name == name && std::find(sizes.begin(), sizes.end(), f.Size) == sizes.end()) sizes.push_back(f.Size);
  }
  return sizes;
}

namespace {

// Looks only two levels below each module. A module child that has children counts as a folder,
// and its files are named after that folder; a child without children is a file named after the
// module. Directories, and files whose FileTypeOfName differs from `type`, are skipped. For
// example, file "LOGO.x" in folder "PICS" with suffix ".rf4" gives "PICS:LOGO.rf4".
std::vector<std::string> References(const TTreeNode* imageRoot, std::uint8_t type, std::string_view suffix) {
  std::vector<std::string> out;
  if (!imageRoot) return out;
  const auto add = [&](const TTreeNode* folder, const TTreeNode* file) {
    if (file->IsDirectory() || FileTypeOfName(file->Text(), false) != type) return;
    out.push_back(folder->Text() + ":" + file->Text().substr(0, file->Text().find('.')) + std::string(suffix));
  };
  for (const TTreeNode* module = imageRoot->GetFirstChild(); module; module = module->GetNextSibling())
    for (const TTreeNode* c = module->GetFirstChild(); c; c = c->GetNextSibling()) {
      if (c->HasChildren())
        for (const TTreeNode* f = c->GetFirstChild(); f; f = f->GetNextSibling()) add(c, f);
      else
        add(module, c);
    }
  return out;
}

}  // namespace

std::vector<std::string> PanelReferences(const TTreeNode* imageRoot) { return References(imageRoot, kTypePanel, ""); }

std::vector<std::string> ImageReferences(const TTreeNode* imageRoot) {
  return References(imageRoot, kTypeImage, ".rf4");
}

}  // namespace vespera
