/*
 * Maps operand numbers to the named constants of the listing and names back to numbers, and turns
 * reals and strings into source or listing text and back. Each Format function takes an operand as
 * NumberText writes it, reads it with OperandValue, picks a candidate name from the tables and,
 * through Name, replaces the text only when ConstantValue resolves that name to the same number,
 * so every name written reads back. ConstantValue upper-cases a name and Lookup dispatches on its
 * prefix to tables upper-cased once in Tables(), or reads the hex after a known prefix.
 */
#include "scripts/model/ScriptConstants.h"

#include <array>
#include <cctype>
#include <charconv>
#include <cstdio>
#include <cstdlib>
#include <cmath>
#include <cstring>
#include <vector>

#include "base/text/AsciiCase.h"
#include "base/text/HexText.h"
#include "firmware/bytes/ByteHelpers.h"
#include "scripts/model/ScriptConstantTables.h"

namespace vespera {

namespace sc = script_constants;

namespace {

// clang-format off
constexpr std::array<const char*, 16> kPanelPositions = {
    "PANEL_TOP_LEFT", "PANEL_CENTER", "DISPLAY_TOP_LEFT", "DISPLAY_TOP_RIGHT", "DISPLAY_BOTTOM_LEFT",
    "DISPLAY_BOTTOM_RIGHT", "DISPLAY_CENTER", "PANEL_TOP_LEFT_07", "PANEL_CENTER_08", "DISPLAY_UNDER_CENTER",
    "DISPLAY_TOP_LEFT_0A", "UNKNOWN_0B", "UNKNOWN_0C", "PANEL_TOP_LEFT_0D", "PANEL_TOP_LEFT_0E",
    "PANEL_TOP_LEFT_0F"};
constexpr std::array<const char*, 5> kValueOptions = {
    "INPUT", "WIDGETS_ACTIVE_ONLY_GROUP_GE", "OPTION_2", "WIDGETS_SET_GROUP", "OPTION_4"};
constexpr std::array<const char*, 4> kKeyPanel1 = {"Key_Panel_OK", "Key_Panel_ESC", "Key_Panel_UP", "Key_Panel_DOWN"};
constexpr std::array<const char*, 2> kKeyPanel2 = {"Key_Panel_RIGHT", "Key_Panel_LEFT"};
constexpr std::array<const char*, 61> kDevices = {
    "backup", "clock", "emm", "fdload", "lcard", "mload", "modem", "parallel", "power", "rcard", "sctv",
    "scvcr", "serial", "service", "sound_audio", "tuner", "display", "modem_bis", "nodify", "scaux", "remod",
    "unimodem", "mcom", "bus_1394", "ts_remux", "ca", "keyboard", "mouse", "", "", "loader", "network",
    "pointer", "demux", "", "picture", "video", "subtitle", "irda", "pcmcia", "timer", "graphic",
    "dvb_subtitle", "dvb_ci", "net_mload", "net_modem", "analog_sm", "av_control", "osd_analog", "net_tuner",
    "mac", "i2c_ci", "descr", "mass_storage", "wireless", "usb", "arib_subtitle", "disk", "cw", "code_loader",
    "proxy"};
constexpr std::array<const char*, 3> kEvents1 = {"EV_EMM_RECV", "EV_EMM_21", "EV_EMM_22"};
constexpr std::array<const char*, 11> kEvents3 = {
    "EV_POD_EXT_CHANNEL_RCV", "EV_F6", "EV_NET_STACK_ICMP", "EV_NET_MODEM_LOGOUT", "EV_NET_MODEM_LOGIN",
    "EV_NET_STACK_PP_STATE", "EV_DVB_CI_TC", "EV_NET_PPP_AUTHENTICATE", "EV_CA_SM_MSG", "EV_AUDIO_BUFFERS_LIST",
    "EV_SOUND_AUDIO_TYPE"};
constexpr std::array<const char*, 19> kAttributes1 = {
    "BKG_COLOR_ACTIVE", "BORDER_COLOR_ACTIVE", "", "STATE", "TEXT_COLOR_ACTIVE", "", "JUSTIFICATION", "",
    "GROUP", "", "", "KEY_EVENT", "", "", "", "", "", "", "BORDER_STYLE_ACTIVE"};
constexpr std::array<const char*, 16> kAttributes2 = {
    "BKG_COLOR_ST_0", "BKG_COLOR_ST_1", "BORDER_STYLE_ST_0", "BORDER_STYLE_ST_1", "NOT_DRAW", "",
    "INVISIBILITY", "", "BORDER_COLOR_ST_0", "BORDER_COLOR_ST_1", "TEXT_COLOR_ST_0", "TEXT_COLOR_ST_1",
    "BKG_COLOR_ST_2", "BORDER_STYLE_ST_2", "BORDER_COLOR_ST_2", "TEXT_COLOR_ST_2"};
constexpr std::array<const char*, 10> kAttributes3 = {
    "BORDER_WIDTH", "BORDER_WIDTH_A", "BORDER_WIDTH_B", "BORDER_INTER", "BORDER_INTER_A", "BORDER_INTER_B",
    "", "PAGE", "", "PRIORITY"};

struct Named { std::int32_t value; const char* name; };
constexpr Named kFixedEvents[] = {
    {0x0E, "Ev_Timer"}, {0x15, "Ev_Module_End"}, {0x1E, "ev_Volume_Open_Channel"}, {0xE0, "EV_NET_MODEM_UCC"},
    {0x200, "EV_PMT_RECV"}, {0x208, "EV_PAT_RECV"}, {0x209, "EV_CAT_RECV"}, {0x2A6, "EV_LCARD_RESET"},
    {0x2AB, "EV_ECM_RECV"}, {0x2BC, "EV_LCARD_INPUT"}};
constexpr Named kSymbols[] = {
    {10, "Symb_A"}, {13, "Symb_D"}, {92, "Symb_5C"}, {127, "Symb_7F"}, {128, "Symb_80"}, {141, "Symb_Subtitle"},
    {142, "Symb_Favorite"}, {143, "Symb_Locked"}, {144, "Symb_UnLock"}, {149, "Symb_Point"},
    {154, "Symb_ArrowRight"}, {160, "Symb_A0"}, {170, "Symb_ArrowUp"}, {172, "Symb_ArrowLeft"},
    {186, "Symb_ArrowDown"}};
constexpr Named kOtherNames[] = {
    {-1, "CURRENT"}, {0, "BLOCKED"}, {0, "ENABLE"}, {0, "LOCK_OFF"}, {0, "LEFT"}, {0, "OFF"}, {0, "QUIT_PANEL_OFF"},
    {0, "SLIDER_INIT"}, {0, "RAW_STRING"}, {0, "INK"}, {0, "TIMER"}, {0, "BYTE_ORDER"}, {0, "MODE_BINARY"},
    {0, "OPTIONREAD"}, {1, "REACTIVATE"}, {1, "DISABLE_1"}, {1, "LOCK_ON"}, {1, "CENTER"}, {1, "ON"},
    {1, "QUIT_PANEL_ON"}, {1, "SLIDER_SET"}, {1, "C_STRING"}, {1, "PAPER"}, {1, "CLOCK"}, {1, "STRING_FORMAT"},
    {1, "OPTIONWRITE"}, {2, "RIGHT"}, {2, "SLIDER_STEP"}, {2, "L1_STRING"}, {3, "L2_STRING"}, {4, "MODE_TEXT"},
    {6, "WIN_BORDER_WIDTH"}, {64, "DISP_MODE_HIDE"}, {512, "DISP_MODE_CONTINUE"}, {8192, "DISP_MODE_EXCLUSIVE"}};
// clang-format on

bool StartsWith(std::string_view text, std::string_view prefix) { return text.substr(0, prefix.size()) == prefix; }

// HexToInt over the characters of `name` from `from` on; nullopt for -1.
std::optional<std::int32_t> HexAfter(std::string_view name, std::size_t from) {
  // A negative HexToInt result means no number; the value -1 is refused too, and NumberText writes
  // -1 as "-1", never in hex.
  const std::int64_t v = HexToInt(name.substr(from));
  if (v < 0) return std::nullopt;
  const auto value = static_cast<std::int32_t>(static_cast<std::uint32_t>(v));
  if (value == -1) return std::nullopt;
  return value;
}

// A table's entries upper-cased once, with `prefix` in front of each non-empty one.
std::vector<std::string> UpperTable(const char* const* table, std::size_t count, std::string_view prefix = {}) {
  // Empty entries stay empty, so an entry's index plus the table's first number is its value.
  std::vector<std::string> out(count);
  for (std::size_t i = 0; i < count; ++i)
    if (table[i][0] != 0) out[i] = AsciiUpper(std::string(prefix) + table[i]);
  return out;
}

// The number of the last entry equal to `name` (tables are searched from their top down).
std::optional<std::int32_t> FindDown(const std::vector<std::string>& table, std::int32_t first, std::string_view name) {
  // Searching from the top means that of two equal entries the higher number wins; empty entries
  // never match.
  for (std::size_t i = table.size(); i-- > 0;)
    if (!table[i].empty() && table[i] == name) return first + static_cast<std::int32_t>(i);
  return std::nullopt;
}

template <std::size_t N>
std::optional<std::int32_t> FindNamed(const Named (&table)[N], std::string_view name) {
  // Unlike FindDown, the first match in table order wins.
  for (const Named& n : table)
    if (AsciiUpper(n.name) == name) return n.value;
  return std::nullopt;
}

struct UpperTables {
  std::vector<std::string> attributes1 = UpperTable(kAttributes1.data(), kAttributes1.size());
  std::vector<std::string> attributes2 = UpperTable(kAttributes2.data(), kAttributes2.size());
  std::vector<std::string> attributes3 = UpperTable(kAttributes3.data(), kAttributes3.size());
  std::vector<std::string> devices = UpperTable(kDevices.data(), kDevices.size(), "DEV_");
  std::vector<std::string> events1 = UpperTable(kEvents1.data(), kEvents1.size());
  std::vector<std::string> events2 = UpperTable(sc::kEventNames2, sc::kEvents2Count);
  std::vector<std::string> events3 = UpperTable(kEvents3.data(), kEvents3.size());
  std::vector<std::string> errors = UpperTable(sc::kErrorCodeNames, sc::kErrorCodeCount);
  std::vector<std::string> warnings = UpperTable(sc::kWarningCodeNames, sc::kWarningCodeCount);
  std::vector<std::string> keys = UpperTable(sc::kKeyNames, sc::kKeyCount);
  std::vector<std::string> keyPanel1 = UpperTable(kKeyPanel1.data(), kKeyPanel1.size());
  std::vector<std::string> keyPanel2 = UpperTable(kKeyPanel2.data(), kKeyPanel2.size());
  std::vector<std::string> positions = UpperTable(kPanelPositions.data(), kPanelPositions.size());
  std::vector<std::string> valueOptions = UpperTable(kValueOptions.data(), kValueOptions.size());
  std::vector<std::string> commands = UpperTable(sc::kCommandNames, sc::kCommandCount);
};

const UpperTables& Tables() {
  // Built on first use; the static local makes that initialization happen once, even across
  // threads.
  static const UpperTables tables;
  return tables;
}

// Order decides which number a name gets. The attribute tables come first: "NOT_DRAW" is entry 4
// of attributes2, so 52 + 4 = 56. Device names search the table from 1 ("DEV_CLOCK" is 2), then
// pass the rest after the prefix to HexToInt. KEY_PANEL_ is tested before KEY_, which it would
// otherwise fall under. E_, KEY_, W_ and PANEL_POS_ names have no hex fallback, and a name
// matching no prefix tries the other names, the value options, then the commands.
std::optional<std::int32_t> Lookup(const std::string& n) {
  const UpperTables& t = Tables();
  if (auto v = FindDown(t.attributes1, 0, n)) return v;
  if (auto v = FindDown(t.attributes2, 52, n)) return v;
  if (auto v = FindDown(t.attributes3, 83, n)) return v;
  if (StartsWith(n, "DEV_")) {
    if (auto v = FindDown(t.devices, 1, n)) return v;
    return HexAfter(n, 4);
  }
  if (StartsWith(n, "TRACEMESSCAT_")) return HexAfter(n, 13);
  if (StartsWith(n, "COL_")) return HexAfter(n, 4);
  if (StartsWith(n, "EV_")) {
    if (auto v = FindNamed(kFixedEvents, n)) return v;
    if (auto v = FindDown(t.events3, 0xF5, n)) return v;
    if (auto v = FindDown(t.events1, 0x20, n)) return v;
    if (auto v = FindDown(t.events2, sc::kEvents2First, n)) return v;
    return HexAfter(n, 3);
  }
  if (StartsWith(n, "E_")) {
    if (n == "E_FAILED") return -1;
    return FindDown(t.errors, sc::kErrorCodeFirst, n);
  }
  if (StartsWith(n, "KEY_PANEL_")) {
    if (auto v = FindDown(t.keyPanel1, 2, n)) return v;
    if (auto v = FindDown(t.keyPanel2, 10, n)) return v;
    return HexAfter(n, 10);
  }
  if (StartsWith(n, "KEY_")) {
    if (n == "KEY_MAIL") return 638;
    if (n == "KEY_PGUP") return 0xFFFE;
    if (n == "KEY_PGDOWN") return 0xFFFF;
    return FindDown(t.keys, sc::kKeyFirst, n);
  }
  if (StartsWith(n, "W_")) return FindDown(t.warnings, sc::kWarningCodeFirst, n);
  // The position table holds names without the prefix, so only the rest is searched.
  if (StartsWith(n, "PANEL_POS_")) return FindDown(t.positions, 0, std::string_view(n).substr(10));
  if (StartsWith(n, "CODE_")) {
    if (n == "CODE_ALL") return -1;
    if (n == "CODE_NONE") return 0;
    return HexAfter(n, 5);
  }
  if (StartsWith(n, "SEEK_")) {
    if (n == "SEEK_SET") return 0;
    if (n == "SEEK_CUR") return 1;
    if (n == "SEEK_END") return 2;
    return HexAfter(n, 5);
  }
  if (StartsWith(n, "UNKNOW_ATTRIB_")) return HexAfter(n, 14);
  if (StartsWith(n, "ATTRIB_ERROR_")) return HexAfter(n, 13);
  if (StartsWith(n, "VALUE_ERROR_")) return HexAfter(n, 12);
  if (StartsWith(n, "PRIOR_")) return HexAfter(n, 6);
  if (StartsWith(n, "SYMB_")) return FindNamed(kSymbols, n);
  if (auto v = FindNamed(kOtherNames, n)) return v;
  if (auto v = FindDown(t.valueOptions, 0, n)) return v;
  return FindDown(t.commands, 0, n);
}

// Sets `text` to `name` (which begins with "$") only when the name reads back as `value`.
void Name(std::string& text, std::int32_t value, const std::string& name) {
  // The candidate carries its "$", stripped before the lookup. For text 0x1 read as 1, FormatOnOff
  // proposes "$ON"; Lookup finds ON = 1 among the other names, so the text becomes "$ON". A
  // candidate resolving to another number leaves the text as it was.
  if (ConstantValue(std::string_view(name).substr(1)) == value) text = name;
}

bool In(std::int32_t v, std::int32_t lo, std::int32_t hi) { return v >= lo && v <= hi; }

template <std::size_t N>
void FormatSmall(std::string& text, const std::array<const char*, N>& names) {
  // A value from 0 to N-1 picks its name by index; others stay numeric.
  const auto v = OperandValue(text);
  if (v && In(*v, 0, static_cast<std::int32_t>(N) - 1)) Name(text, *v, std::string("$") + names[static_cast<std::size_t>(*v)]);
}

}  // namespace

// -1 alone is written in decimal; any other value, negative ones included, as "0x" and the hex of
// its 32-bit pattern.
std::string NumberText(std::int32_t value) {
  if (value == -1) return "-1";
  return "0x" + UpperHexNumber(static_cast<std::uint32_t>(value));
}

std::optional<std::int32_t> OperandValue(std::string_view text) {
  if (!StartsWith(text, "0x")) return std::nullopt;
  return HexAfter(text, 2);
}

std::optional<std::int32_t> ConstantValue(std::string_view name) { return Lookup(AsciiUpper(name)); }

// The value in decimal, or a message naming the unknown mnemonic.
std::string ConstantValueText(std::string_view name) {
  if (auto v = ConstantValue(name)) return std::to_string(*v);
  return "Unknown Costant Mnemonics " + std::string(name);
}

void FormatAttribute(std::string& text) {
  const auto v = OperandValue(text);
  // Negative values are left as they are.
  if (!v || *v < 0) return;
  const char* entry = "";
  // The ranges and offsets (0, 52, 83) are those Lookup adds; a value outside them or on an empty
  // entry gets the ATTRIB_ERROR_ form, which Lookup reads back through its hex tail.
  if (In(*v, 0, 18)) entry = kAttributes1[static_cast<std::size_t>(*v)];
  else if (In(*v, 52, 67)) entry = kAttributes2[static_cast<std::size_t>(*v - 52)];
  else if (In(*v, 83, 92)) entry = kAttributes3[static_cast<std::size_t>(*v - 83)];
  Name(text, *v,
       entry[0] ? std::string("$") + entry : "$ATTRIB_ERROR_" + UpperHexNumber(static_cast<std::uint32_t>(*v)));
}

void FormatPanelPos(std::string& text) {
  const auto v = OperandValue(text);
  if (v && In(*v, 0, 15)) Name(text, *v, std::string("$PANEL_POS_") + kPanelPositions[static_cast<std::size_t>(*v)]);
}

void FormatStringFormat(std::string& text) {
  FormatSmall(text, std::array<const char*, 4>{"RAW_STRING", "C_STRING", "L1_STRING", "L2_STRING"});
}

void FormatWindowAttrib(std::string& text) {
  const auto v = OperandValue(text);
  if (!v) return;
  // Values other than 0, 1 and 6 get the UNKNOW_ATTRIB_ hex form.
  if (*v == 0) Name(text, 0, "$INK");
  else if (*v == 1) Name(text, 1, "$PAPER");
  else if (*v == 6) Name(text, 6, "$WIN_BORDER_WIDTH");
  else Name(text, *v, "$UNKNOW_ATTRIB_" + UpperHexNumber(static_cast<std::uint32_t>(*v)));
}

void FormatValueOption(std::string& text) {
  const auto v = OperandValue(text);
  if (!v) return;
  if (In(*v, 0, 4)) Name(text, *v, std::string("$") + kValueOptions[static_cast<std::size_t>(*v)]);
  else Name(text, *v, "$VALUE_ERROR_" + UpperHexNumber(static_cast<std::uint32_t>(*v)));
}

void FormatSeekMode(std::string& text) {
  const auto v = OperandValue(text);
  if (!v) return;
  static const char* kNames[] = {"$SEEK_SET", "$SEEK_CUR", "$SEEK_END"};
  // Values 0 to 2 take their names; any other becomes SEEK_ and its hex, which Lookup reads after
  // the prefix.
  Name(text, *v, In(*v, 0, 2) ? std::string(kNames[*v]) : "$SEEK_" + UpperHexNumber(static_cast<std::uint32_t>(*v)));
}

void FormatKeyPanel(std::string& text) {
  const auto v = OperandValue(text);
  if (!v) return;
  // 2..5 and 10..11 index the two key panel tables with the first numbers Lookup uses; the rest
  // get the hex form.
  if (In(*v, 2, 5)) Name(text, *v, std::string("$") + kKeyPanel1[static_cast<std::size_t>(*v - 2)]);
  else if (In(*v, 10, 11)) Name(text, *v, std::string("$") + kKeyPanel2[static_cast<std::size_t>(*v - 10)]);
  else Name(text, *v, "$Key_Panel_" + UpperHexNumber(static_cast<std::uint32_t>(*v)));
}

void FormatSymbol(std::string& text) {
  const auto v = OperandValue(text);
  if (!v) return;
  // Only the listed symbol values get a name; others stay numeric.
  for (const Named& s : kSymbols)
    if (s.value == *v) Name(text, *v, std::string("$") + s.name);
}

void FormatEnable(std::string& text) { FormatSmall(text, std::array<const char*, 2>{"Enable", "Disable_1"}); }
void FormatLock(std::string& text) { FormatSmall(text, std::array<const char*, 2>{"Lock_OFF", "Lock_ON"}); }
void FormatSlider(std::string& text) {
  FormatSmall(text, std::array<const char*, 3>{"SLIDER_INIT", "SLIDER_SET", "SLIDER_STEP"});
}
void FormatJustification(std::string& text) { FormatSmall(text, std::array<const char*, 3>{"LEFT", "CENTER", "RIGHT"}); }
void FormatBlock(std::string& text) { FormatSmall(text, std::array<const char*, 2>{"BLOCKED", "REACTIVATE"}); }
void FormatQuitPanel(std::string& text) {
  FormatSmall(text, std::array<const char*, 2>{"Quit_Panel_OFF", "Quit_Panel_ON"});
}
void FormatOnOff(std::string& text) { FormatSmall(text, std::array<const char*, 2>{"OFF", "ON"}); }
void FormatTimer(std::string& text) { FormatSmall(text, std::array<const char*, 2>{"TIMER", "CLOCK"}); }

void FormatCode(std::string& text) {
  const auto v = OperandValue(text);
  if (!v) return;
  const char* entry = "";
  // Each range spans one table exactly (601..630 for 30 keys, 0x2000..0x208B for 140 errors,
  // 0x2100..0x211D for 30 warnings), with the same first numbers Lookup uses; an empty entry, or a
  // value outside them, leaves the text unchanged.
  if (In(*v, 601, 630)) entry = sc::kKeyNames[*v - 601];
  else if (*v == 638) entry = "KEY_Mail";
  else if (In(*v, 0x2000, 0x208B)) entry = sc::kErrorCodeNames[*v - 0x2000];
  else if (In(*v, 0x2100, 0x211D)) entry = sc::kWarningCodeNames[*v - 0x2100];
  else if (*v == 0xFFFE) entry = "KEY_PgUp";
  else if (*v == 0xFFFF) entry = "KEY_PgDown";
  if (entry[0]) Name(text, *v, std::string("$") + entry);
}

void FormatEventCode(std::string& text) {
  // -1 is replaced directly, without the read-back check, since OperandValue cannot read "-1";
  // Lookup gives CODE_ALL as -1 anyway.
  if (text == "-1") {
    text = "$code_all";
    return;
  }
  const auto v = OperandValue(text);
  if (!v) return;
  // Values in FormatCode's ranges go to it and stay numeric when its entry is empty; every other
  // value gets the Code_ hex form, which Lookup reads after "CODE_".
  if (*v == 0) Name(text, 0, "$code_none");
  else if (In(*v, 601, 630) || *v == 638 || In(*v, 0x2000, 0x208B) || In(*v, 0x2100, 0x211D) || *v == 0xFFFE ||
           *v == 0xFFFF)
    FormatCode(text);
  else
    Name(text, *v, "$Code_" + UpperHexNumber(static_cast<std::uint32_t>(*v), 2));
}

void FormatPriority(std::string& text) {
  const auto v = OperandValue(text);
  // Negative priorities stay numeric.
  if (v && *v >= 0) Name(text, *v, "$Prior_" + UpperHexNumber(static_cast<std::uint32_t>(*v), 2));
}

void FormatEvent(std::string& text) {
  const auto v = OperandValue(text);
  if (!v) return;
  std::string name;
  // The three ranges index their tables from 0x20, 0x27 and 0xF5, the first numbers Lookup adds; a
  // value elsewhere is looked up in the fixed events, and an empty or missing name falls to the
  // EV_ hex form.
  if (In(*v, 0x20, 0x22)) name = kEvents1[static_cast<std::size_t>(*v - 0x20)];
  else if (In(*v, 0x27, 0xBF)) name = sc::kEventNames2[*v - 0x27];
  else if (In(*v, 0xF5, 0xFF)) name = kEvents3[static_cast<std::size_t>(*v - 0xF5)];
  else
    for (const Named& e : kFixedEvents)
      if (e.value == *v) name = e.name;
  Name(text, *v, name.empty() ? "$EV_" + UpperHexNumber(static_cast<std::uint32_t>(*v), 2) : "$" + name);
}

void FormatCommand(std::string& text) {
  const auto v = OperandValue(text);
  // Commands with an empty entry, or outside the table, stay numeric.
  if (v && In(*v, 0, sc::kCommandCount - 1) && sc::kCommandNames[*v][0])
    Name(text, *v, std::string("$") + sc::kCommandNames[*v]);
}

void FormatDevice(std::string& text) {
  const auto v = OperandValue(text);
  if (!v) return;
  // Device numbers start at 1, so number v is entry v - 1; empty entries and other values get the
  // dev_ hex form.
  if (In(*v, 1, 61) && kDevices[static_cast<std::size_t>(*v - 1)][0])
    Name(text, *v, std::string("$dev_") + kDevices[static_cast<std::size_t>(*v - 1)]);
  else
    Name(text, *v, "$dev_" + UpperHexNumber(static_cast<std::uint32_t>(*v), 2));
}

void FormatHexName(std::string& text, std::string_view prefix) {
  const auto v = OperandValue(text);
  if (!v) return;
  std::string name(1, '$');
  // The generic hex form is kept only when Lookup reads the prefix back, as for one of the
  // hex-tailed prefixes it knows.
  name += prefix;
  name += UpperHexNumber(static_cast<std::uint32_t>(*v), 2);
  Name(text, *v, name);
}

void FormatFixed(std::string& text, std::string_view from, std::string_view name) {
  if (text != from) return;
  // Applies only when the text is exactly `from`; "-1" is taken as -1 because OperandValue reads
  // only "0x" text.
  const auto v = from == "-1" ? std::optional<std::int32_t>(-1) : OperandValue(from);
  if (v) Name(text, *v, std::string(name));
}

namespace {

// Compares bits, so 0.0 and -0.0 differ where == would find them equal.
bool SameBits(double a, double b) { return std::memcmp(&a, &b, sizeof a) == 0; }

// "%.6f" of `value` when it reads back to the same bits.
std::optional<std::string> SixDecimals(double value) {
  char text[512];
  // "%.6f" is used only when it reads back exactly: 0.5 gives "0.500000", while 1e-7 prints as
  // "0.000000", reads back as 0 and falls to the other form. The 512 bytes hold the fixed form of
  // the largest doubles.
  std::snprintf(text, sizeof text, "%.6f", value);
  if (!SameBits(std::strtod(text, nullptr), value)) return std::nullopt;
  return std::string(text);
}

std::string WithPoint(std::string text) {
  // A text with neither point nor exponent gets ".0" so it reads as a real.
  if (text.find_first_of(".e") == std::string::npos) text += ".0";
  return text;
}

}  // namespace

std::string RealSourceText(double value) {
  if (auto six = SixDecimals(value)) return *six;
  char text[64];
  const auto result = std::to_chars(text, text + sizeof text, value);
  return WithPoint(std::string(text, result.ptr));
}

std::string RealListingText(double value) {
  if (auto six = SixDecimals(value)) return *six;
  char text[512];
  // The fallback here is fixed notation, never an exponent.
  const auto result = std::to_chars(text, text + sizeof text, value, std::chars_format::fixed);
  return WithPoint(std::string(text, result.ptr));
}

// A newline becomes \n; other bytes below 0x20, the quote and the backslash become \0x and two hex
// digits, so '"' is \0x22; bytes of 0x80 and above are copied.
std::string SourceStringText(std::string_view bytes) {
  std::string out;
  out.reserve(bytes.size());
  for (const char c : bytes) {
    const auto u = static_cast<unsigned char>(c);
    if (c == '\n') {
      out += "\\n";
    } else if (u < 0x20 || c == '"' || c == '\\') {
      char escape[8];
      std::snprintf(escape, sizeof escape, "\\0x%02X", u);
      out += escape;
    } else {
      out += c;
    }
  }
  return out;
}

std::string ListingStringText(std::string_view bytes) {
  std::string out;
  out.reserve(bytes.size());
  for (std::size_t i = 0; i < bytes.size(); ++i) {
    const char c = bytes[i];
    const auto u = static_cast<unsigned char>(c);
    // Unlike the source form, quotes stay, and a backslash is escaped only before 'n' or '0', the
    // starts of the two escapes ListingStringBytes reads; a literal backslash-n thus comes out as
    // \0x5C then n.
    const bool beforeEscape = i + 1 < bytes.size() && (bytes[i + 1] == 'n' || bytes[i + 1] == '0');
    if (c == '\n') {
      out += "\\n";
    } else if (u < 0x20 || (c == '\\' && beforeEscape)) {
      char escape[8];
      std::snprintf(escape, sizeof escape, "\\0x%02X", u);
      out += escape;
    } else {
      out += c;
    }
  }
  return out;
}

std::string ListingStringBytes(std::string_view text) {
  auto hex = [](char c) { return std::isxdigit(static_cast<unsigned char>(c)) != 0; };
  // `c | 0x20` lowercases a hex letter before it is counted from 'a'.
  auto digit = [](char c) { return c <= '9' ? c - '0' : (c | 0x20) - 'a' + 10; };
  std::string out;
  out.reserve(text.size());
  for (std::size_t i = 0; i < text.size(); ++i) {
    // The inverse of ListingStringText: \n gives a newline and \0x with two hex digits gives that
    // byte; `i + 4 < size` makes sure all four characters after the backslash exist. Anything
    // else, a lone backslash included, is copied.
    if (text[i] == '\\' && i + 1 < text.size() && text[i + 1] == 'n') {
      out += '\n';
      ++i;
    } else if (text[i] == '\\' && i + 4 < text.size() && text[i + 1] == '0' && text[i + 2] == 'x' && hex(text[i + 3]) &&
               hex(text[i + 4])) {
      out += static_cast<char>(digit(text[i + 3]) * 16 + digit(text[i + 4]));
      i += 4;
    } else {
      out += text[i];
    }
  }
  return out;
}

}  // namespace vespera
