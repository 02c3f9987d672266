#include "zetra/constants/ConstantVocabulary.h"

#include <cstdarg>
#include <cstdio>
#include <cstring>
#include <unordered_map>

#include "zetra/constants/ConstantNames.h"

namespace zetra {
namespace {

// The format attribute lets the compiler check each call's arguments against its format string.
std::string Printf(const char* format, ...) __attribute__((format(printf, 1, 2)));
// Formats into a 64-byte stack buffer; a negative vsnprintf result (an encoding error) gives an
// empty string.
std::string Printf(const char* format, ...) {
  char buffer[64];
  va_list args;
  va_start(args, format);
  const int length = std::vsnprintf(buffer, sizeof buffer, format, args);
  va_end(args);
  return length < 0 ? std::string() : std::string(buffer, static_cast<std::size_t>(length));
}

// Accepts both letter cases and returns 0..15, or -1 for any character that is not a hexadecimal
// digit.
int HexDigit(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return -1;
}

// Writes a "$" name over the text when the name reads back as the number the text holds.
void WriteName(std::string& text, std::string_view name) {
  // OperandNumber accepts only the exact forms "0", "0x" plus hex digits, or "-" plus decimal
  // digits. So "00" is never renamed, and "0x02" becomes "$RIGHT" only because that name resolves
  // to 2.
  const std::optional<std::int32_t> number = OperandNumber(text);
  if (number && ResolveConstant(name) == *number) text = name;
}

// Names of values 0 and 1 (and more) given as a small list; other values stay.
void WriteListed(std::string& text, std::int32_t value, std::initializer_list<NamedValue> names) {
  // The first entry with a matching value is tried and the search stops there, even if WriteName
  // then declines it.
  for (const NamedValue& entry : names)
    if (entry.Value == value) {
      WriteName(text, entry.Name);
      return;
    }
}

// The fixed names, in the order they are tested.
// clang-format off
const NamedValue kFixedNames[] = {
    {0, "$LOCK_OFF"}, {0, "$OFF"}, {1, "$LOCK_ON"}, {1, "$ON"}, {0, "$BYTE_ORDER"}, {0, "$RAW_STRING"},
    {1, "$C_STRING"}, {2, "$L1_STRING"}, {3, "$L2_STRING"}, {1, "$STRING_FORMAT"}, {-1, "$CURRENT"},
    {-1, "$code_all"}, {0, "$code_none"}, {0, "$EXT_OBJ"}, {0, "$VM_Stdout"}, {0, "$Enable"},
    {1, "$Disbale_1"}, {0, "$LEFT"}, {0, "$BLOCKED"}, {0, "$SEEK_SET"}, {0, "$NO_ERROR"}, {0, "$NextBack"},
    {0, "$ChannelFree"}, {0, "$ChannelAll"}, {0, "$OptionRead"}, {0, "$FALSE"}, {0, "$MAIN_TRACE"},
    {1, "$IN_OBJ"}, {-1, "$Disable"}, {1, "$Disable_1"}, {1, "$CENTER"}, {1, "$REACTIVATE"}, {1, "$SEEK_CUR"},
    {1, "$NextForward"}, {1, "$ChannelUsed"}, {1, "$ChannelFav"}, {1, "$OptionWrite"}, {1, "$TRUE"},
    {1, "$FULL_TRACE"}, {2, "$RIGHT"}, {2, "$SEEK_END"}, {-1, "$FAILED"},
};
// Added to the leading map after the symbol names and before the panel attributes, so any of these
// names already added from an earlier table keeps that earlier value.
const NamedValue kFixedNamesAfterSymbols[] = {
    {0, "$INK"}, {1, "$PAPER"}, {6, "$BORDER_WIDTH"}, {596, "$22Khz_OFF"}, {597, "$22Khz_ON"},
    {0, "$MODE_BINARY"}, {4, "$MODE_TEXT"}, {0, "$INPUT"}, {1, "$WIDGETS_ACTIVE_ONLY_GROUP_GE"},
    {2, "$OPTION_2"}, {3, "$WIDGETS_SET_GROUP"}, {4, "$OPTION_4"},
    {2, "$Key_Panel_OK"}, {3, "$Key_Panel_ESC"}, {4, "$Key_Panel_UP"}, {5, "$Key_Panel_DOWN"},
    {10, "$Key_Panel_RIGHT"}, {11, "$Key_Panel_LEFT"},
    {3, "$GREY"}, {6, "$BLUE"}, {7, "$ORANGE"}, {8, "$RED"}, {9, "$BLACK"}, {11, "$YELLOW"}, {12, "$WHITE"},
};
// Added after the panel positions and before the big event, device and command tables.
const NamedValue kFixedNamesLast[] = {
    {0, "$Quit_Panel_OFF"}, {1, "$Quit_Panel_ON"}, {599, "$Lnb_OFF"}, {598, "$Lnb_ON"},
};

// The forms with a hexadecimal tail, in the order they are tested.
struct HexForm {
  // Must open the name, although ResolveConstant chooses the form by finding the prefix anywhere
  // in the name.
  const char* Prefix;
  // The most hexadecimal digits read after the prefix; any later characters are ignored.
  int Digits;
};
// ResolveConstant uses the first form whose prefix occurs in a name and does not try the later
// forms, so the order here decides which form claims a name.
const HexForm kHexForms[] = {
    {"$ATTRIB_ERROR_", 4}, {"$Key_Panel_", 2}, {"$VALUE_ERROR_", 2}, {"$MODE_", 2}, {"$Symb_", 2},
    {"$Output_", 2}, {"$MULTIPLE_", 4}, {"$TraceMessCat_", 2}, {"$COL_", 2}, {"$Prior_", 2}, {"$ev_", 4},
    {"$Dev_", 2}, {"$code_", 4}, {"$cmde_", 4},
};
// clang-format on

using NameMap = std::unordered_map<std::string_view, std::int32_t>;

// Empty table entries are skipped, so no map lookup ever resolves an empty name.
void Add(NameMap& map, std::string_view name, std::int32_t value) {
  if (!name.empty()) map.emplace(name, value);  // the first holder of a name keeps it
}

// Every name found before the hexadecimal forms.
NameMap BuildLeadingNames() {
  // The insertion order is the precedence: because Add keeps the first holder, a name listed in
  // kFixedNames wins over the same text in any table added after it.
  NameMap map;
  for (const NamedValue& entry : kFixedNames) Add(map, entry.Name, entry.Value);
  for (const NamedValue& entry : kSymbolNames) Add(map, entry.Name, entry.Value);
  for (const NamedValue& entry : kFixedNamesAfterSymbols) Add(map, entry.Name, entry.Value);
  for (const PanelAttribute& entry : kPanelAttributes) Add(map, entry.Name, entry.Attribute);
  for (const NamedValue& entry : kFixedEventNames) Add(map, entry.Name, entry.Value);
  for (int k = 0; k < kPanelPositionNameCount; ++k) Add(map, kPanelPositionNames[k], k);
  for (const NamedValue& entry : kFixedNamesLast) Add(map, entry.Name, entry.Value);
  for (int k = 0; k < kEventNameCount; ++k) Add(map, kEventNames[k], k);
  for (int k = 0; k < kDeviceNameCount; ++k) Add(map, kDeviceNames[k], k);
  for (int k = 0; k < kCommandNameCount; ++k) Add(map, kCommandNames[k], k);
  // Report-code entry k stands for 0x2000 + k, and key entry k (below) for 601 + k.
  for (int k = 0; k < kReportCodeNameCount; ++k) Add(map, kReportCodeNames[k], kFirstReportCode + k);
  for (int k = 0; k < kSmallReportCodeNameCount; ++k) Add(map, kSmallReportCodeNames[k], k);
  for (int k = 0; k < kTimerModeNameCount; ++k) Add(map, kTimerModeNames[k], k);
  for (int k = 0; k < kKeyNameCount; ++k) Add(map, kKeyNames[k], kFirstKey + k);
  return map;
}

// The names found after the hexadecimal forms: element types, then each slider group from 0.
NameMap BuildTrailingNames() {
  // Slider names map to their position inside their own group. For example, kSliderNames[8] is the
  // second orientation and maps to 8 - 7 = 1, so a slider name outside the first group reads back
  // as a small number, not as its table index.
  NameMap map;
  for (int k = 0; k < kElementTypeNameCount; ++k) Add(map, kElementTypeNames[k], k);
  // Walks consecutive pairs of kSliderGroupStarts, which gives three groups from four bounds.
  for (int group = 0; group + 1 < static_cast<int>(std::size(kSliderGroupStarts)); ++group)
    for (int k = kSliderGroupStarts[group]; k < kSliderGroupStarts[group + 1]; ++k)
      Add(map, kSliderNames[k], k - kSliderGroupStarts[group]);
  return map;
}

// A hexadecimal form: the prefix must open the name; at most `digits` digits are read.
std::int32_t ReadHexForm(std::string_view name, const HexForm& form) {
  const std::string_view prefix = form.Prefix;
  if (!name.starts_with(prefix)) return kUnknownConstant;
  std::uint32_t value = 0;
  int digits = 0;
  // Reading stops at the first non-hex character or after form.Digits digits. For example,
  // "$cmde_01234" reads only "0123" and gives 0x123.
  for (std::size_t i = prefix.size(); i < name.size() && digits < form.Digits; ++i, ++digits) {
    const int digit = HexDigit(name[i]);
    if (digit < 0) break;
    value = value * 16 + static_cast<std::uint32_t>(digit);
  }
  // A prefix with no digit after it is unknown rather than 0.
  return digits == 0 ? kUnknownConstant : static_cast<std::int32_t>(value);
}

// Text that is not an operand gives a negative value and is left alone. Values outside the table,
// or on an empty entry, get the printf fallback. For example, device 0x50 (80, past the 62 names)
// becomes "$Dev_50", which the "$Dev_" form reads back as 80. Device 0x100 would print "$Dev_100",
// read back as 0x10, and stay unnamed.
std::int32_t NameTableEntry(std::string& text, const char* const* table, int count, const char* otherForm) {
  const std::int32_t value = ReadOperandValue(text);
  if (value < 0) return value;
  if (value < count && table[value][0] != '\0')
    WriteName(text, table[value]);
  else
    WriteName(text, Printf(otherForm, static_cast<unsigned>(value)));
  return value;
}

// Any value of 0 or more written in a hexadecimal form.
std::int32_t NameHexForm(std::string& text, const char* form) {
  // For example, NameColor turns "0x0C" into "$COL_0C", which the "$COL_" form resolves to 12.
  const std::int32_t value = ReadOperandValue(text);
  if (value >= 0) WriteName(text, Printf(form, static_cast<unsigned>(value)));
  return value;
}

std::int32_t NameListed(std::string& text, std::initializer_list<NamedValue> names) {
  // The value is returned even when it is negative (not an operand), and then nothing matches.
  const std::int32_t value = ReadOperandValue(text);
  WriteListed(text, value, names);
  return value;
}

// The prefix mappers test characters: "0x10" begins with "0x1", and "0" with neither "0x0" nor "0x1".
std::int32_t NameByPrefix(std::string& text, const char* zeroName, const char* oneName) {
  // Because WriteName checks the value, "0x10" passes the "0x1" test but reads as 16, not 1, so
  // the one-name is not written and the text stays. The function returns 0 whatever the text.
  if (text.starts_with("0x0"))
    WriteName(text, zeroName);
  else if (text.starts_with("0x1"))
    WriteName(text, oneName);
  return 0;
}

}  // namespace

// Only text starting with '0' counts. An optional "0x" or "0X" is skipped when a hex digit
// follows, then hex digits are read up to the first other character. "0x1F" gives 31, "012" gives
// 0x12 = 18, and "-1" gives -1. Values of 0x80000000 and above come out negative after the cast,
// so callers treat them as non-operands.
std::int32_t ReadOperandValue(std::string_view text) {
  if (text.empty() || text[0] != '0') return -1;
  std::size_t i = 0;
  if (text.size() > 2 && (text[1] == 'x' || text[1] == 'X') && HexDigit(text[2]) >= 0) i = 2;
  std::uint32_t value = 0;
  for (; i < text.size() && HexDigit(text[i]) >= 0; ++i) value = value * 16 + static_cast<std::uint32_t>(HexDigit(text[i]));
  return static_cast<std::int32_t>(value);
}

std::optional<std::int32_t> OperandNumber(std::string_view text) {
  // Unlike ReadOperandValue, the whole text must match. "0x" needs 1 to 8 hex digits, and "-"
  // needs at most 10 decimal digits and a magnitude of at most 2^31, so "-2147483648" is the
  // lowest value. "0x80000000" casts to the same lowest value.
  if (text == "0") return 0;
  if (text.starts_with("0x")) {
    const std::string_view digits = text.substr(2);
    if (digits.empty() || digits.size() > 8) return std::nullopt;
    std::uint32_t value = 0;
    for (char c : digits) {
      const int digit = HexDigit(c);
      if (digit < 0) return std::nullopt;
      value = value * 16 + static_cast<std::uint32_t>(digit);
    }
    return static_cast<std::int32_t>(value);
  }
  if (text.starts_with("-")) {
    const std::string_view digits = text.substr(1);
    if (digits.empty() || digits.size() > 10) return std::nullopt;
    std::int64_t value = 0;
    for (char c : digits) {
      if (c < '0' || c > '9') return std::nullopt;
      value = value * 10 + (c - '0');
    }
    if (value > 0x80000000LL) return std::nullopt;
    return static_cast<std::int32_t>(-value);
  }
  return std::nullopt;
}

// The static maps are built on the first call only. Once a hex-form prefix appears anywhere in the
// name, that form's result is final, even when it is kUnknownConstant, and the trailing map is not
// consulted.
std::int32_t ResolveConstant(std::string_view name) {
  static const NameMap leading = BuildLeadingNames();
  static const NameMap trailing = BuildTrailingNames();
  if (const auto it = leading.find(name); it != leading.end()) return it->second;
  for (const HexForm& form : kHexForms)
    if (name.find(form.Prefix) != std::string_view::npos) return ReadHexForm(name, form);
  if (const auto it = trailing.find(name); it != trailing.end()) return it->second;
  return kUnknownConstant;
}

// Bits 8..11 of the word pick the type. For example, 0x0203 gives "int ", and codes 4, 5, 7 and
// 10..15 give an empty string. Every name but "char *" and "void *" ends in a space.
const char* TypeNameOf(std::uint16_t word) {
  switch ((word >> 8) & 0x0F) {
    case 0: return "alpha ";
    case 1: return "string ";
    case 2: return "int ";
    case 3: return "real ";
    case 6: return "format ";
    case 8: return "char *";
    case 9: return "void *";
    default: return "";
  }
}

// Writes directly without the WriteName check, so "0x1F" always becomes "31"; non-operand text is
// left as it is.
std::int32_t HexTextToDecimal(std::string& text) {
  const std::int32_t value = ReadOperandValue(text);
  if (value >= 0) text = Printf("%d", value);
  return value;
}

// Values above 2 are written directly as, for example, "SEEK_0x05", with no "$" and no read-back
// check.
std::int32_t NameSeekMode(std::string& text) {
  const std::int32_t value = ReadOperandValue(text);
  if (value >= 0 && value <= 2)
    WriteListed(text, value, {{0, "$SEEK_SET"}, {1, "$SEEK_CUR"}, {2, "$SEEK_END"}});
  else if (value > 2)
    text = Printf("SEEK_0x%02X", static_cast<unsigned>(value));
  return value;
}

std::int32_t NameCommand(std::string& text) {
  return NameTableEntry(text, kCommandNames, kCommandNameCount, "$cmde_%04X");
}

std::int32_t NameDevice(std::string& text) {
  return NameTableEntry(text, kDeviceNames, kDeviceNameCount, "$Dev_%02X");
}

std::int32_t NameLock(std::string& text) { return NameListed(text, {{0, "$LOCK_OFF"}, {1, "$LOCK_ON"}}); }

// Only keys 601..630 are named. For example, "0x25A" (602) becomes kKeyNames[1]; other values keep
// their number.
std::int32_t NameKey(std::string& text) {
  const std::int32_t value = ReadOperandValue(text);
  if (value >= kFirstKey && value < kFirstKey + kKeyNameCount) WriteName(text, kKeyNames[value - kFirstKey]);
  return value;
}

std::int32_t NameColor(std::string& text) { return NameHexForm(text, "$COL_%02X"); }

std::int32_t NameChannelFav(std::string& text) { return NameByPrefix(text, "$ChannelAll", "$ChannelFav"); }

// 0, 1 and 6 get names; any other operand is overwritten directly, for example 7 becomes
// "0x07_UNKNOW_ATTRIB".
std::int32_t NameWindowAttrib(std::string& text) {
  const std::int32_t value = ReadOperandValue(text);
  if (value == 0 || value == 1 || value == 6)
    WriteListed(text, value, {{0, "$INK"}, {1, "$PAPER"}, {6, "$BORDER_WIDTH"}});
  else if (value >= 0)
    text = Printf("0x%02X_UNKNOW_ATTRIB", static_cast<unsigned>(value));
  return value;
}

std::int32_t NameForwBack(std::string& text) { return NameByPrefix(text, "$NextBack", "$NextForward"); }

// The "0x1" test comes first because any text starting with "0" also passes the second test. The
// WriteName check still leaves, for example, "0x10" or "0x02" unchanged.
std::int32_t NameReadWrite(std::string& text) {
  if (text.starts_with("0x1"))
    WriteName(text, "$OptionWrite");
  else if (text.starts_with("0"))
    WriteName(text, "$OptionRead");
  return 0;
}

std::int32_t NameChannelFree(std::string& text) { return NameByPrefix(text, "$ChannelFree", "$ChannelUsed"); }

std::int32_t NameCurrent(std::string& text) {
  // "-10" also starts with "-1", but it reads as -10, so WriteName leaves it. The result is always
  // 0.
  if (text.starts_with("-1")) WriteName(text, "$CURRENT");
  return 0;
}

// Tries the event table, then the fixed event names for values above 255 or empty entries, then
// "$ev_%04X". For example, 0x1234 becomes "$ev_1234", while 0x10000 prints five digits, reads back
// as 0x1000 and stays unnamed.
std::int32_t NameEvent(std::string& text) {
  const std::int32_t value = ReadOperandValue(text);
  if (value < 0) return value;
  if (value < kEventNameCount && kEventNames[value][0] != '\0') {
    WriteName(text, kEventNames[value]);
    return value;
  }
  for (const NamedValue& entry : kFixedEventNames)
    if (entry.Value == value) {
      WriteName(text, entry.Name);
      return value;
    }
  WriteName(text, Printf("$ev_%04X", static_cast<unsigned>(value)));
  return value;
}

std::int32_t NameSliderMethod(std::string& text) {
  const std::int32_t value = ReadOperandValue(text);
  // Any of the 11 names is tried by index, but WriteName writes it only when the name resolves
  // back to that same index. The function returns 0 whatever it does.
  if (value >= 0 && value < kSliderNameCount) WriteName(text, kSliderNames[value]);
  return 0;
}

std::int32_t NamePriority(std::string& text) { return NameHexForm(text, "$Prior_%02X"); }

std::int32_t NameMultiple(std::string& text) {
  const std::int32_t value = ReadOperandValue(text);
  // 0 and 1 take the timer mode names ("$TIMER", "$CLOCK"); larger values use the four-digit
  // "$MULTIPLE_" form.
  if (value == 0 || value == 1)
    WriteName(text, kTimerModeNames[value]);
  else if (value >= 0)
    WriteName(text, Printf("$MULTIPLE_%04X", static_cast<unsigned>(value)));
  return value;
}

std::int32_t NameOpenMode(std::string& text) {
  const std::int32_t value = ReadOperandValue(text);
  // Other values use "$MODE_%02X", for example 2 becomes "$MODE_02", read back by the two-digit
  // "$MODE_" form.
  if (value == 0 || value == 4)
    WriteListed(text, value, {{0, "$MODE_BINARY"}, {4, "$MODE_TEXT"}});
  else if (value >= 0)
    WriteName(text, Printf("$MODE_%02X", static_cast<unsigned>(value)));
  return value;
}

std::int32_t NameTraceCat(std::string& text) { return NameHexForm(text, "$TraceMessCat_%02X"); }

std::int32_t NameOff(std::string& text) { return NameListed(text, {{0, "$OFF"}, {1, "$ON"}}); }

std::int32_t NameOutput(std::string& text) {
  const std::int32_t value = ReadOperandValue(text);
  // 0 is the standard output; positive values become, for example, "$Output_03".
  if (value == 0)
    WriteName(text, "$VM_Stdout");
  else if (value > 0)
    WriteName(text, Printf("$Output_%02X", static_cast<unsigned>(value)));
  return value;
}

std::int32_t NameObjScope(std::string& text) { return NameListed(text, {{0, "$EXT_OBJ"}, {1, "$IN_OBJ"}}); }

std::int32_t NameTraceLevel(std::string& text) {
  return NameListed(text, {{0, "$MAIN_TRACE"}, {1, "$FULL_TRACE"}});
}

std::int32_t NameEventCode(std::string& text) {
  // The result is -2 when the text is neither a '0' operand nor a valid negative decimal, and the
  // text is then untouched.
  std::int32_t value = -2;
  if (text.starts_with("0")) {
    value = ReadOperandValue(text);
  } else if (text.starts_with("-")) {
    const std::optional<std::int32_t> number = OperandNumber(text);
    if (!number) return value;
    value = *number;
  } else {
    return value;
  }
  // Keys are tested before the generic form, so "0x259" (601) takes kKeyNames[0], while "0x0100"
  // becomes "$code_0100". Negative values other than -1 keep their number.
  if (value >= kFirstKey && value < kFirstKey + kKeyNameCount)
    WriteName(text, kKeyNames[value - kFirstKey]);
  else if (value == -1)
    WriteName(text, "$code_all");
  else if (value == 0)
    WriteName(text, "$code_none");
  else if (value >= 1)
    WriteName(text, Printf("$code_%04X", static_cast<unsigned>(value)));
  return value;
}

std::int32_t NameEnable(std::string& text) { return NameListed(text, {{0, "$Enable"}, {1, "$Disable_1"}}); }

std::int32_t NamePanelPos(std::string& text) {
  const std::int32_t value = ReadOperandValue(text);
  if (value >= 0 && value < kPanelPositionNameCount) WriteName(text, kPanelPositionNames[value]);
  return value;
}

std::int32_t NameQuitPanel(std::string& text) {
  return NameListed(text, {{0, "$Quit_Panel_OFF"}, {1, "$Quit_Panel_ON"}});
}

// Note the order of the values: 599 is OFF and 598 is ON.
std::int32_t NameLnb(std::string& text) { return NameListed(text, {{599, "$Lnb_OFF"}, {598, "$Lnb_ON"}}); }

std::int32_t Name22Khz(std::string& text) {
  const std::int32_t value = ReadOperandValue(text);
  // Other values are overwritten directly, for example 5 becomes "0x05_ERROR_", with no read-back
  // check.
  if (value == 596 || value == 597)
    WriteListed(text, value, {{596, "$22Khz_OFF"}, {597, "$22Khz_ON"}});
  else if (value >= 0)
    text = Printf("0x%02X_ERROR_", static_cast<unsigned>(value));
  return value;
}

std::int32_t NameJustification(std::string& text) {
  return NameListed(text, {{0, "$LEFT"}, {1, "$CENTER"}, {2, "$RIGHT"}});
}

std::int32_t NameSymbolChar(std::string& text) {
  const std::int32_t value = ReadOperandValue(text);
  // Every matching entry is tried, but once one is written the text no longer reads as a number,
  // so the first match that reads back wins.
  for (const NamedValue& entry : kSymbolNames)
    if (entry.Value == value) WriteName(text, entry.Name);
  return value;
}

std::int32_t NameErrorCode(std::string& text) {
  // Any text starting with "-1" returns -1, but WriteName renames only the exact "-1". Report
  // codes 0x2000..0x211D take their table names; other values stay numeric.
  if (text.starts_with("-1")) {
    WriteName(text, "$FAILED");
    return -1;
  }
  const std::int32_t value = ReadOperandValue(text);
  if (value == 0)
    WriteName(text, "$NO_ERROR");
  else if (value >= kFirstReportCode && value < kFirstReportCode + kReportCodeNameCount)
    WriteName(text, kReportCodeNames[value - kFirstReportCode]);
  return value;
}

std::int32_t NameKeyPanel(std::string& text, std::string& next) {
  const std::int32_t value = ReadOperandValue(text);
  if (value >= 0) {
    static constexpr NamedValue kKeyPanelNames[] = {
        {0, "$Key_Panel_00"}, {1, "$Key_Panel_01"},   {2, "$Key_Panel_OK"},     {3, "$Key_Panel_ESC"},
        {4, "$Key_Panel_UP"}, {5, "$Key_Panel_DOWN"}, {10, "$Key_Panel_RIGHT"}, {11, "$Key_Panel_LEFT"}};
    const char* name = nullptr;
    for (const NamedValue& entry : kKeyPanelNames)
      if (entry.Value == value) name = entry.Name;
    // Unlisted values print "$Key_Panel_UNK_" plus four digits.
    WriteName(text, name ? std::string(name) : Printf("%s_%04X", "$Key_Panel_UNK", static_cast<unsigned>(value)));
  }
  // The second operand is an enable flag: "0" gives "$Enable" and "-1" gives "$Disable". Text such
  // as "0x01" passes the prefix test but reads as 1, so it stays.
  if (next.starts_with("0"))
    WriteName(next, "$Enable");
  else if (next.starts_with("-1"))
    WriteName(next, "$Disable");
  return value;
}

std::int32_t NamePoAttrib(std::string& text, std::string& next, std::string* unnamed) {
  const std::int32_t value = ReadOperandValue(text);
  if (value < 0) return value;
  const PanelAttribute* attribute = nullptr;
  for (const PanelAttribute& entry : kPanelAttributes)
    if (entry.Attribute == value) attribute = &entry;
  // An unknown attribute is named "$ATTRIB_ERROR_" plus four digits, which that hex form reads
  // back. The name is also passed out through `unnamed` so NameArgument can report it, and the
  // following operand is left untouched.
  if (!attribute) {
    const std::string name = Printf("%s_%04X", "$ATTRIB_ERROR", static_cast<unsigned>(value));
    WriteName(text, name);
    if (unnamed) *unnamed = name;
    return value;
  }
  WriteName(text, attribute->Name);
  // The attribute's value kind decides which namer handles the following operand; Unchanged leaves
  // it as a number.
  switch (attribute->Value) {
    case AttributeValueKind::Colour: NameColor(next); break;
    case AttributeValueKind::Justification: NameJustification(next); break;
    case AttributeValueKind::Key: NameKey(next); break;
    case AttributeValueKind::OffOn: NameOff(next); break;
    case AttributeValueKind::Unchanged: break;
  }
  return value;
}

std::int32_t NameWidgetOption(std::string& text, std::string& next, std::string* unnamed) {
  const std::int32_t value = ReadOperandValue(text);
  if (value < 0) return value;
  static constexpr const char* kOptionNames[] = {"$INPUT", "$WIDGETS_ACTIVE_ONLY_GROUP_GE", "$OPTION_2",
                                                 "$WIDGETS_SET_GROUP", "$OPTION_4"};
  // 0..4 index kOptionNames directly; the earlier `value < 0` return keeps the index in range.
  // Only option 0 names its following operand.
  if (value <= 4) {
    WriteName(text, kOptionNames[value]);
    if (value == 0) NameListed(next, {{0, "$BLOCKED"}, {1, "$REACTIVATE"}});
    return value;
  }
  // For example, 0x1F becomes "$VALUE_ERROR_1F" and is passed out through `unnamed`.
  const std::string name = Printf("%s_%02X", "$VALUE_ERROR", static_cast<unsigned>(value));
  WriteName(text, name);
  if (unnamed) *unnamed = name;
  return value;
}

std::int32_t NameMemAttrib(std::string& text, std::string& next) {
  const std::int32_t value = ReadOperandValue(text);
  // Only attribute 1 (string format) names the following operand, as one of four string kinds.
  if (value == 0) {
    WriteName(text, "$BYTE_ORDER");
  } else if (value == 1) {
    WriteName(text, "$STRING_FORMAT");
    NameListed(next, {{0, "$RAW_STRING"}, {1, "$C_STRING"}, {2, "$L1_STRING"}, {3, "$L2_STRING"}});
  } else if (value > 1) {
    WriteName(text, Printf("%s_%02X", "$UNK_MEMATT", static_cast<unsigned>(value)));
  }
  return value;
}

std::int32_t NameBool(std::string& text, std::string& next) {
  // The first operand is named as a trace category. The second is "$TRUE" only when it reads as 1
  // and "$FALSE" only when it reads as 0. The result is always -1.
  NameTraceCat(text);
  if (next.starts_with("0x1"))
    WriteName(next, "$TRUE");
  else if (next.starts_with("0"))
    WriteName(next, "$FALSE");
  return -1;
}

// Gives, for each row that NameArgument handles, how many operands it names: 1 for the operand
// alone, 2 for rows whose namer also rewrites the following operand. Every other row gives 0, and
// NameArgument leaves it unchanged.
int ConstantRowArity(int constantRow) {
  switch (constantRow) {
    case 30: case 52: case 65: case 66: case 67: case 85: case 104: case 117: case 130: case 136:
    case 137: case 138: case 140: case 148: case 164: case 165: case 166: case 169: case 172:
    case 173: case 174: case 176: case 178: case 179: case 181: case 182: case 183: case 184:
    case 185:
      return 1;
    case 167: case 170: case 171: case 175: case 180:
      return 2;
    default:
      return 0;
  }
}

bool NameArgument(int constantRow, std::string& text, std::string* next, std::string& unnamed) {
  // With no following operand, `second` binds to a local scratch string, so the two-operand namers
  // can still run and their write to it is discarded.
  std::string none;
  std::string& second = next ? *next : none;
  std::string report;
  switch (constantRow) {
    case 30: HexTextToDecimal(text); break;
    case 52: NameSeekMode(text); break;
    case 65: NameCommand(text); break;
    case 66: NameDevice(text); break;
    case 67: NameLock(text); break;
    case 85: NameKey(text); break;
    case 104: NameColor(text); break;
    case 117: NameChannelFav(text); break;
    case 130: NameWindowAttrib(text); break;
    case 136: NameForwBack(text); break;
    case 137: NameReadWrite(text); break;
    case 138: NameChannelFree(text); break;
    case 140: NameCurrent(text); break;
    case 148: NameEvent(text); break;
    case 164: NameSliderMethod(text); break;
    case 165: NamePriority(text); break;
    case 166: NameMultiple(text); break;
    case 167: NameKeyPanel(text, second); break;
    case 169: NameOpenMode(text); break;
    case 170: NamePoAttrib(text, second, &report); break;
    case 171: NameBool(text, second); break;
    case 172: NameTraceCat(text); break;
    case 173: NameOff(text); break;
    case 174: NameOutput(text); break;
    case 175: NameWidgetOption(text, second, &report); break;
    case 176: NameObjScope(text); break;
    case 178: NameTraceLevel(text); break;
    case 179: NameEventCode(text); break;
    case 180: NameMemAttrib(text, second); break;
    case 181: NameEnable(text); break;
    case 182: NamePanelPos(text); break;
    case 183: NameQuitPanel(text); break;
    case 184: NameLnb(text); break;
    case 185: Name22Khz(text); break;
    default: break;
  }
  // Only rows 170 and 175 can fill `report`. `unnamed` is overwritten and true is returned only
  // when one of them produced an error name; otherwise `unnamed` is left as it was.
  if (report.empty()) return false;
  unnamed = report;
  return true;
}

}  // namespace zetra
