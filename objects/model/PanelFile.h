// The panel file layout (the unpacked bytes of a ".pa?" object, every
// number big-endian) and the sizes and rules it is written with:
//
//   u16 initialization, refresh and finalization methods, u16 language
//   mask, u8 default language, u8-length class name and icon library,
//   u16 name-table size, five u16 text sizes, u16 element count, the
//   elements, u8 font-name count and the u8-length font names.
//
//   element: u8 type, u8 high coordinate bits, u8 X1 Y1 X2 Y2, u8 font id,
//   u8 group, u8 screen shift, u8 priority, u8 status, u8 position, u8 font
//   index, u8 alignment | font size << 2, u8 style count and three bytes a
//   style, u32 screens >> shift, u16 key, u16 array index, u16 second
//   index, u16 method, u8-length name, variable and next panel, then (not
//   for InputBoxes) the u16-length text of language 0 and, for a
//   multi-language element, those of the languages 1..4 of the mask.
//
// TMHWPanel::Parse and TMHWPanel::Serialize (PanelFile.cpp) read and write it.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "objects/model/PanelElement.h"

namespace vespera {

constexpr std::size_t kMaxShortString = 255;   // u8-length strings
constexpr std::size_t kMaxWordString = 65535;  // u16-length strings, sizes and counts

// A(s): 0 for an empty string, else (length + 1) rounded up to a multiple of 4.
std::uint32_t AlignedSize(std::string_view text);

// The name the name-table size counts: the node text without its last four
// characters, the whole text when its last character is "a" or "A".
std::string NameTableFileName(std::string_view nodeText);

// Index of the lowest set bit among bits 0..30 of mask; 32 when none is set.
int LowestSetBit(std::uint32_t mask);

// The name-table size and the five text sizes of a panel.
std::uint32_t NameTableSize(std::string_view nodeText, const TVectorElementos& elements);
void LanguageTextSizes(const TVectorElementos& elements, std::uint32_t (&sizes)[kLanguageCount]);

// Target names cut to eight characters as a panel is read: a Window's image
// reference "DIR:NAME.rf4" and a SubPanel's panel reference "MOD:NAME".
std::string CutWindowTarget(const std::string& text);
std::string CutSubPanelTarget(const std::string& text);

}  // namespace vespera
