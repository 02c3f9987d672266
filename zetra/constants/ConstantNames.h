// The name tables of the script constants: the "$" names that decompiled source writes for
// devices, device commands, events, report codes, keys, panel positions, slider values, timer
// modes and panel element types, each indexed by the number it names.
//
// An empty entry names nothing. Several entries of one table may hold the same text (the
// report-code placeholders, "$EV_PROXYrange"); reading such a name back gives the first number
// that holds it. The spellings are the middleware's own and stay as they are ("$SERCICE_set_mode",
// "$POINTER_ADD_PIXAMP"): scripts in the field use them.
#pragma once

#include <cstdint>

namespace zetra {

inline constexpr int kDeviceNameCount = 62;             // devices 0 .. 61
inline constexpr int kEventNameCount = 256;             // events 0x00 .. 0xFF
inline constexpr int kCommandNameCount = 1110;          // device commands 0x000 .. 0x455
inline constexpr int kReportCodeNameCount = 286;        // report codes 0x2000 .. 0x211D
inline constexpr int kFirstReportCode = 0x2000;
inline constexpr int kSmallReportCodeNameCount = 289;   // report codes 0x000 .. 0x120
inline constexpr int kKeyNameCount = 30;                // keys 601 .. 630
inline constexpr int kFirstKey = 601;
inline constexpr int kPanelPositionNameCount = 16;      // positions 0 .. 15
inline constexpr int kSliderNameCount = 11;             // slider values 0 .. 10
inline constexpr int kTimerModeNameCount = 2;           // 0 "$TIMER", 1 "$CLOCK"
inline constexpr int kElementTypeNameCount = 18;        // panel element types 0 .. 17

extern const char* const kDeviceNames[kDeviceNameCount];
extern const char* const kEventNames[kEventNameCount];
extern const char* const kCommandNames[kCommandNameCount];
// Entry k names report code 0x2000 + k.
extern const char* const kReportCodeNames[kReportCodeNameCount];
// Read back only; no decoder writes them (some hold blanks no script word can equal).
extern const char* const kSmallReportCodeNames[kSmallReportCodeNameCount];
// Entry k names key 601 + k.
extern const char* const kKeyNames[kKeyNameCount];
extern const char* const kPanelPositionNames[kPanelPositionNameCount];
// Three groups in one table: methods 0 .. 2, alignments 3 .. 6, orientations 7 .. 10.
extern const char* const kSliderNames[kSliderNameCount];
inline constexpr int kSliderGroupStarts[] = {0, 3, 7, kSliderNameCount};
extern const char* const kTimerModeNames[kTimerModeNameCount];
// Entry 0 is empty; 1 "$PANBOX" .. 17 "$SLIDER".
extern const char* const kElementTypeNames[kElementTypeNameCount];

// A value with its name, for the short irregular families.
struct NamedValue {
  std::int32_t Value;
  const char* Name;
};

// The event names used above 255 or for an empty table entry, in the order they are tested.
inline constexpr int kFixedEventNameCount = 19;
extern const NamedValue kFixedEventNames[kFixedEventNameCount];

// The symbol characters of the CHR and HVAL operands.
inline constexpr int kSymbolNameCount = 14;
extern const NamedValue kSymbolNames[kSymbolNameCount];

// How a panel-object attribute names the argument that follows it (the attribute's value).
enum class AttributeValueKind { Unchanged, Colour, Justification, Key, OffOn };

struct PanelAttribute {
  std::int32_t Attribute;
  const char* Name;
  AttributeValueKind Value;
};

inline constexpr int kPanelAttributeCount = 33;
extern const PanelAttribute kPanelAttributes[kPanelAttributeCount];

}  // namespace zetra
