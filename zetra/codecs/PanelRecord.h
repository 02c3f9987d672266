#pragma once
// The panel file as the panel codec holds it: the panel and element records, the names the panel
// listing writes for their numbers, the keys of a panel block, and the rules of the file's bytes
// both ways (PanelRecord.cpp) with the window checks the listing and the compile share.
#include <array>
#include <cstddef>
#include <cstdint>
#include <span>
#include <string>
#include <vector>

namespace zetra::panel {

// clang-format off
inline constexpr std::array<const char*, 18> kWidgetNames = {
    "", "$PANBOX", "$BUTTON", "$INPUTBOX", "$TEXTBOX", "$FRAME", "$SPANEL", "$LISTBOX", "$ENUMBOX",
    "$COUNTER", "$SUBPANEL", "$CHECKBOX", "$RADIOBOX", "$BARGRAPH", "$ICONBOX", "$EDITBOX", "$WINDOW", "$SLIDER"};
inline constexpr std::array<int, 18> kTypeStyles = {0, 1, 3, 2, 1, 1, 1, 2, 2, 1, 1, 2, 1, 2, 3, 2, 2, 1};
inline constexpr std::array<const char*, 4> kAlignNames = {"$LEFT", "$CENTER", "$RIGHT", "$NONE"};
inline constexpr std::array<const char*, 4> kBarAlignNames = {"$HORIZ", "$_01", "$VERT", "$NONE"};
inline constexpr std::array<const char*, 16> kBorderNames = {
    "$BORDER_RECT", "$BORDER_ROUNDRECT", "$BORDER_ORELIEF", "$BORDER_IRELIEF", "$BORDER_ODRELIEF",
    "$BORDER_IDRELIEF", "UNK_BORDER_6", "UNK_BORDER_7", "UNK_BORDER_8", "UNK_BORDER_9", "UNK_BORDER_A",
    "UNK_BORDER_B", "UNK_BORDER_C", "UNK_BORDER_D", "UNK_BORDER_E", "UNK_BORDER_F"};
inline constexpr std::array<const char*, 6> kStatusKeys = {
    "MultiLang", "QuitPanel", "Bitmap", "InVisible", "Not_Draw", "B_80"};
// clang-format on

inline constexpr std::size_t kLargestPanel = 61438;
inline constexpr std::size_t kMostElements = 255;  // a panel of so many is "number of windows" (E0020)
inline constexpr int kDefaultPriority = 1;
inline constexpr int kDefaultFontSize = 20;
inline constexpr int kDefaultJPos = 2;
inline constexpr std::uint16_t kNoMethod = 0xFFFF;
inline constexpr std::size_t kMethodListSize = 1024;

struct Style {
  std::uint8_t Bytes[3] = {};
};

struct Element {
  int Pad = 0;  // zero bytes before the element
  std::uint8_t Type = 0;
  int X1 = 0, Y1 = 0, X2 = 0, Y2 = 0;
  std::uint8_t FontByte = 0, Group = 0, Shift = 0, Priority = kDefaultPriority, Status = 0;
  std::uint8_t Position = kDefaultJPos, FontIndex = 0;
  std::uint8_t AlignSize = kDefaultFontSize << 2;
  std::vector<Style> Styles;
  std::uint32_t Screens = 1;
  std::uint16_t Key = 0, Idx0 = 0, Idx1 = 0, Method = kNoMethod;
  std::string Name, Variable, JmpPanel;
  std::array<std::string, 5> Texts;
};

struct Panel {
  std::uint16_t MetInit = kNoMethod, MetRefr = kNoMethod, MetEnd = kNoMethod, Mask = 1;
  std::uint8_t DefLang = 0;
  std::string Class, IconLibrary;
  std::array<std::uint16_t, 6> Sizes{};  // name table, then texts 0 to 4
  std::vector<Element> Elements;
  std::vector<std::string> Fonts;
  std::size_t BytesRead = 0;
};

inline bool HasTexts(const Element& e) { return e.Type != 3; }
// Whether the file holds the element's text of `language`: text 0 of every element with texts,
// texts 1 to 4 with MultiLang and the language's bit in the mask.
inline bool WritesLanguage(const Panel& p, const Element& e, int language) {
  return HasTexts(e) && (language == 0 || ((e.Status & 0x04) && (p.Mask >> language & 1)));
}

// The name-table size and the five text sizes the panel's names and texts take.
std::array<std::uint16_t, 6> ComputedSizes(const Panel& p, const std::string& fileName);
// Whether the panel's stored size `k` (0 the name table, 1 to 5 the texts of languages 0 to 4)
// stands beside the size `computed` from its names or written texts: the same, or, for a text
// size, more by whole 4-byte units where an element leaves a text of that language unstored (an
// input box, a language without MultiLang or outside the mask). The panel editor counts every
// text an element holds in the sizes it stores, written or not, so that its panels carry such
// sizes; they are listed in SizeAdj and rebuilt as stored.
bool SizeStands(const Panel& p, std::size_t k, std::uint16_t computed);
// "the name-table size" or "the text size of language n", for size `k` as above.
std::string SizeName(std::size_t k);
// Reads a panel file; false when its bytes end before the panel does.
bool ReadPanel(std::span<const std::uint8_t> bytes, Panel& p);
// The bytes of a panel file, with its sizes those of its names and texts plus `adjust`. False in
// `fits` when a name, text, style list or font list is longer than its count holds.
std::vector<std::uint8_t> PanelBytes(const Panel& p, const std::string& fileName,
                                     const std::array<std::uint16_t, 6>& adjust, bool& fits);

// The languages a mask says: the highest bit set, plus one (0 for no bit).
int NumLangOf(std::uint16_t mask);
// The listing's name of a widget type ("$UNK_" and the number past the named ones).
std::string WidgetName(std::uint8_t type);
// The key of an element's text lines.
const char* TextKey(std::uint8_t type);

template <std::size_t N>
int IndexOfName(const std::array<const char*, N>& names, const std::string& word) {
  for (std::size_t k = 0; k < N; ++k)
    if (word == names[k]) return static_cast<int>(k);
  return -1;
}

template <std::size_t N>
bool IsOneOf(const std::array<const char*, N>& names, const std::string& word) {
  for (const char* name : names)
    if (word == name) return true;
  return false;
}

// The keys of a panel block. A header key and an element key stand at most once (an element's
// Origen, Width and Higth exactly once); ColorSt once for each style, FONTS once for each font;
// the text lines of an element, with the text key of its type, as often as its text has lines.
// clang-format off
inline constexpr std::array<const char*, 9> kHeaderKeys = {
    "MetInit", "MetRefr", "MetEnd", "NumLang", "Mask", "DefLang", "Class", "IcoLibFile", "SizeAdj"};
inline constexpr std::array<const char*, 27> kElementKeys = {
    "Name", "Origen", "Width", "Higth", "FntId", "FIdf", "Group", "Priority", "State", "MultiLang",
    "QuitPanel", "Bitmap", "InVisible", "Not_Draw", "B_80", "FntNum", "FntSize", "Align", "Pad", "Pags",
    "Screens", "KeyCode", "Methode", "Variable", "Idx0", "Idx1", "JmpPanel"};
inline constexpr std::array<const char*, 2> kJumpKeys = {"JPos", "JPage"};
inline constexpr std::array<const char*, 3> kRequiredKeys = {"Origen", "Width", "Higth"};
// clang-format on

// The window an element stands in: the corners of the last "$PANBOX" before it.
struct Window {
  bool Have = false;
  int X1 = 0, Y1 = 0, X2 = 0x3FF, Y2 = 0x3FF;
};

// Why an element is a "window size error" (E0030): off the screen (719 by 575), a corner not
// right of or below the other (a width or height of 0, or one whose corner wrapped past the 10
// bits a corner has), or, but for a window, outside the last window; with the key of the value at
// fault. No key when the element stands. The listing reports it and the compile refuses it alike.
struct WindowFault {
  const char* Key = nullptr;
  std::string Why;
};
WindowFault WindowProblem(const Element& e, const Window& w);
// The window the elements after `e` stand in.
void TakeWindow(const Element& e, Window& w);

}  // namespace zetra::panel
