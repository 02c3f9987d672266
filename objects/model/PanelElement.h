// One element (widget) of a panel and its styles, as the panel model, the
// preview renderer, the element clipboard and the panel editor hold it.
// Texts and names are bytes of the receiver's character set, kept as read.
#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace vespera {

// Widget types 1..19 of the element's first byte.
enum WidgetType : std::uint8_t {
  kPanbox = 1,
  kButton = 2,
  kInputBox = 3,
  kTextBox = 4,
  kFrame = 5,
  kSPanel = 6,
  kListBox = 7,
  kEnumBox = 8,
  kCounter = 9,
  kSubPanel = 10,
  kCheckBox = 11,
  kRadioBox = 12,
  kBarGraph = 13,
  kIconBox = 14,
  kEditBox = 15,
  kWindow = 16,
  kSlider = 17,
  kPanelWidget = 18,
  kPoList = 19,
};
constexpr int kWidgetTypeCount = 19;

// The editor's name of a widget type ("Panbox" .. "PoList"); "" outside 1..19.
const char* WidgetTypeName(int type);
// The most styles an element of the type may have (0 outside 1..19).
int MaxStylesOfType(int type);

// Status bits of an element.
constexpr std::uint8_t kStatusEnabled = 0x01;
constexpr std::uint8_t kStatusMultiLanguage = 0x04;  // texts of languages 1..4 are stored
constexpr std::uint8_t kStatusExitPanel = 0x08;
constexpr std::uint8_t kStatusBitmap = 0x10;
constexpr std::uint8_t kStatusHidden = 0x20;
constexpr std::uint8_t kStatusNotDrawn = 0x40;

// Border types of a style.
enum BorderType : std::uint8_t {
  kBorderLine = 0,
  kBorderRounded = 1,
  kBorderRaised = 2,
  kBorderSunken = 3,
  kBorderCompound1 = 4,
  kBorderCompound2 = 5,
};

constexpr int kLanguageCount = 5;
constexpr std::int32_t kNoMethod = 0xFFFF;

// Six values 0..15: palette indexes of fill, border and text, the border
// type and the two border widths.
struct TMHWElementStyle {
  std::uint8_t FillColour = 0;
  std::uint8_t BorderColour = 0;
  std::uint8_t TextColour = 0;
  std::uint8_t BorderType = 0;
  std::uint8_t BorderWidth1 = 0;
  std::uint8_t BorderWidth2 = 0;
  friend bool operator==(const TMHWElementStyle&, const TMHWElementStyle&) = default;
};

// Fields of the element record that the editor does not show but that the
// receiver and Zetra use: kept as read and written back unchanged.
struct TElementoKept {
  std::uint8_t FontIdByte = 0;        // element byte 6: font id (bits 0-6) and flag (bit 7)
  std::uint8_t ArrayIndexHigh = 0;    // high byte of the array index word
  std::uint16_t SecondIndex = 0;      // the second index word
  std::uint8_t PanboxScreenShift = 0;     // a Panbox's stored screen shift ...
  std::uint32_t PanboxScreenValue = 1;    // ... and stored screen value
  friend bool operator==(const TElementoKept&, const TElementoKept&) = default;
};

// The stored form of the fields that reading turns into what the editor
// shows (corners clamped to the panel, the screen mask rebuilt from its
// shift, a target name cut to eight characters), so that a field the user
// did not change is written back with the bytes it was read from. It says
// where the element came from and is no part of its value: elements compare
// equal whatever their read forms. Elements made in the editor have none.
struct TElementoReadForm {
  // Screens as read, and the screen shift and shifted value they were stored as.
  std::optional<std::uint32_t> Screens;
  std::uint8_t ScreenShift = 0;
  std::uint32_t ScreenValue = 0;
  // Corners X1, Y1, X2, Y2 as read (after clamping) and as stored (10 bits).
  std::optional<std::array<std::int32_t, 4>> Corners;
  std::array<std::uint16_t, 4> StoredCorners{};
  // Text 0 of a Window or SubPanel whose target name reading cut: the cut
  // text and the text as stored.
  std::optional<std::string> CutTarget;
  std::string StoredTarget;
  friend bool operator==(const TElementoReadForm&, const TElementoReadForm&) { return true; }
};

struct TElemento {
  std::int32_t X1 = 0;  // inclusive corners in pixels
  std::int32_t Y1 = 0;
  std::int32_t X2 = 0;
  std::int32_t Y2 = 0;
  std::int32_t Key = 0;                // 0 none, 601..630 the remote-control keys
  std::int32_t Method = kNoMethod;     // element method number
  std::uint32_t Screens = 0;           // bit k: shown on screen k
  std::uint8_t WidgetType = 0;
  std::uint8_t Group = 0;
  std::uint8_t FontIndex = 0;          // into the panel's font names
  std::uint8_t Alignment = 0;          // 0 left, 1 centre, 2 right
  std::uint8_t ArrayIndex = 0;         // low byte of the array index word
  std::uint8_t Priority = 0;
  std::uint8_t Status = 0;
  std::uint8_t Position = 0;           // position code (low nibble) and page (high nibble)
  std::uint8_t FontSize = 0;
  std::vector<TMHWElementStyle> Styles;
  std::string Name;
  std::string Variable;
  std::string NextPanel;
  std::array<std::string, kLanguageCount> Texts;  // per language, lines separated by LF
  TElementoKept Kept;
  TElementoReadForm ReadForm;

  friend bool operator==(const TElemento&, const TElemento&) = default;
};

using TVectorElementos = std::vector<TElemento>;

}  // namespace vespera
