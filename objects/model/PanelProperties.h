// The panel editor's property controls without a display: the choices
// they offer and how a control's text becomes a field of the element and
// back (keys, positions, hexadecimal fields, the
// font names and sizes of the image's font table), and the longest value
// each field of the panel file holds.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "objects/model/PanelElement.h"

namespace vespera {

class TMHWFont;
class TTreeNode;

// Key choices: entry k stores key 601 + k for k = 0..29; the last entry (30) stores 0.
constexpr int kKeyEntries = 31;
int KeyOfEntry(int entry);
// The entry of a key; -1 for a key that is neither 0 nor 601..630.
int EntryOfKey(std::int32_t key);

// The 16 position names, in code order ("PANEL_TOP_LEFT" .. "PANEL_TOP_LEFT_0F").
const std::vector<std::string>& PositionNames();
// The name of a position byte, or its two hexadecimal digits from 16 on.
std::string PositionText(std::uint8_t position);
// A typed position: a name of the list gives its code, anything else is
// read as hexadecimal (the low byte).
std::uint8_t PositionOfText(std::string_view text);

// The input filter of the hexadecimal fields: upper case, every character
// that is no hexadecimal digit removed, `empty` when nothing is left.
std::string FilterHex(std::string_view text, std::string_view empty);
// The value of a filtered hexadecimal field, cut to `digits` digits' worth.
std::uint32_t HexFieldValue(std::string_view text, int digits);

// The names of the font table, each once, in table order; the sizes the
// table holds for one name, each once.
std::vector<std::string> FontTableNames(const TMHWFont& fonts);
std::vector<int> FontTableSizes(const TMHWFont& fonts, std::string_view name);

// The choices of the text field of SubPanel and Window elements and of the
// next panel: every panel file (".pa?") of the image as "folder:name", and
// every image file (".im?") as "folder:name.rf4", name being the file name
// up to its first "." and folder the module, or in sectioned images the
// folder the file lies in. Modules are the children of `imageRoot`.
std::vector<std::string> PanelReferences(const TTreeNode* imageRoot);
std::vector<std::string> ImageReferences(const TTreeNode* imageRoot);

// The longest value each field holds (bytes).
constexpr std::size_t kMaxClassName = 8;
constexpr std::size_t kMaxElementName = 255;  // name, variable, next panel, icon library
constexpr std::size_t kMaxElementText = 65535;

}  // namespace vespera
