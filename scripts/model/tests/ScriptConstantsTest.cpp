/*
 * Checks the conversions between script operands and named constants. NumberText writes a value as
 * listing text, and OperandValue reads back only hex operands. Each Format* function rewrites an
 * operand string in place, either to a "$NAME" or not at all, and ConstantValue reads a name back
 * to its value. The tests bind the two directions: any name a formatter writes must read back to
 * the value it came from. The last test checks that listing strings are escaped without control
 * characters and that every byte is restored.
 */
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "scripts/model/ScriptConstants.h"

namespace vespera {
namespace {

using Formatter = void (*)(std::string&);

// Formatters change their argument in place, so this works on a copy and returns it. That lets a
// table of function pointers be checked the same way.
std::string Formatted(Formatter f, std::string text) {
  f(text);
  return text;
}

// -1 is the only value written in decimal. Other negatives show as their 32-bit two's complement,
// so -2 becomes 0xFFFFFFFE. OperandValue accepts only 0x-prefixed hex, so "-1", a bad digit and
// plain decimal "12" all give no value.
TEST(ScriptConstants, NumberTextAndOperandValue) {
  EXPECT_EQ(NumberText(-1), "-1");
  EXPECT_EQ(NumberText(0), "0x0");
  EXPECT_EQ(NumberText(-2), "0xFFFFFFFE");
  EXPECT_EQ(NumberText(0x2A6), "0x2A6");
  EXPECT_EQ(OperandValue("0x1F"), 0x1F);
  EXPECT_FALSE(OperandValue("-1"));
  EXPECT_FALSE(OperandValue("0x1g"));
  EXPECT_FALSE(OperandValue("12"));
}

TEST(ScriptConstants, FormattersNameTheirValues) {
  struct Case {
    Formatter f;
    std::string in, out;
  };
  // The cases mix names taken from tables, names built from the number for unlisted values (such
  // as $dev_1D, $EV_201 and $Code_05) and values left unchanged. The case of each name differs by
  // table and is part of the expected text.
  const std::vector<Case> cases = {
      {FormatKeyPanel, "0x0", "$Key_Panel_0"},
      {FormatKeyPanel, "0xB", "$Key_Panel_LEFT"},
      {FormatDevice, "0x1D", "$dev_1D"},
      {FormatDevice, "0x12", "$dev_modem_bis"},
      {FormatDevice, "0x1", "$dev_backup"},
      {FormatEvent, "0x81", "$EV_RESERVED_81"},
      {FormatEvent, "0x201", "$EV_201"},
      {FormatEvent, "0x1E", "$ev_Volume_Open_Channel"},
      {FormatEvent, "0x2A6", "$EV_LCARD_RESET"},
      {FormatEvent, "0x20", "$EV_EMM_RECV"},
      {FormatEvent, "0xFF", "$EV_SOUND_AUDIO_TYPE"},
      {FormatEventCode, "-1", "$code_all"},
      {FormatEventCode, "0x0", "$code_none"},
      {FormatEventCode, "0x25D", "$KEY_4"},
      {FormatEventCode, "0x26C", "$KEY_Pers"},
      {FormatEventCode, "0x5", "$Code_05"},
      {FormatCode, "0x2061", "$E_CONSISTENCY_INCONSISTENCY"},
      {FormatCode, "0x2020", "0x2020"},
      {FormatCode, "0xFFFE", "$KEY_PgUp"},
      {FormatAttribute, "0x6", "$JUSTIFICATION"},
      {FormatAttribute, "0x2", "$ATTRIB_ERROR_2"},
      {FormatAttribute, "0x5C", "$PRIORITY"},
      {FormatWindowAttrib, "0x6", "$WIN_BORDER_WIDTH"},
      {FormatWindowAttrib, "0x7", "$UNKNOW_ATTRIB_7"},
      {FormatSeekMode, "0x3", "$SEEK_3"},
      {FormatSymbol, "0xA", "$Symb_A"},
      {FormatSymbol, "0xB", "0xB"},
      {FormatPriority, "0x3", "$Prior_03"},
      {FormatPanelPos, "0x9", "$PANEL_POS_DISPLAY_UNDER_CENTER"},
      {FormatValueOption, "0x7", "$VALUE_ERROR_7"},
      {FormatCommand, "0xA0", "$SOUND_AUDIO_BIP"},
      {FormatCommand, "0x71", "0x71"},
      {FormatOnOff, "0x1", "$ON"},
      {FormatOnOff, "text", "text"},
  };
  // Streaming c.in names the failing input, since the table has many rows per formatter.
  for (const Case& c : cases) EXPECT_EQ(Formatted(c.f, c.in), c.out) << c.in;
}

// A formatter keeps the number whenever the name it would write reads back to a different value.
TEST(ScriptConstants, NamesThatReadBackToAnotherValueStayNumbers) {
  // 0x29 and 0x2A6 share the name EV_LCARD_RESET, which reads back as 0x2A6.
  EXPECT_EQ(Formatted(FormatEvent, "0x29"), "0x29");
  // A command name beginning "CODE_" is taken by the event-code reading.
  EXPECT_FALSE(ConstantValue("CODE_LOADER_SECURE_INFO"));
  // Because that name does not read back, 0x440 stays a number while 0x0 still gets its command
  // name.
  EXPECT_EQ(Formatted(FormatCommand, "0x440"), "0x440");
  EXPECT_EQ(Formatted(FormatCommand, "0x0"), "$LCARD_HISTO");
}

TEST(ScriptConstants, EveryNameAFormatterWritesReadsBackToItsValue) {
  const Formatter all[] = {FormatAttribute, FormatPanelPos, FormatStringFormat, FormatWindowAttrib, FormatValueOption,
                           FormatSeekMode,  FormatKeyPanel, FormatSymbol,       FormatEnable,       FormatLock,
                           FormatSlider,    FormatJustification, FormatBlock,   FormatQuitPanel,    FormatOnOff,
                           FormatTimer,     FormatCode,     FormatEventCode,    FormatPriority,     FormatEvent,
                           FormatCommand,   FormatDevice};
  // This counts the values that were named, so the test cannot pass with formatters that stop
  // naming anything. The bar is more than 2000 across 22 formatters times 0x2200 values.
  int named = 0;
  for (Formatter f : all)
    for (std::int32_t v = 0; v < 0x2200; ++v) {
      const std::string text = Formatted(f, NumberText(v));
      // Output that does not start with '$' is the number left as it was, so there is nothing to
      // read back.
      if (text[0] != '$') continue;
      ++named;
      // ASSERT stops at the first mismatch, and the streamed text shows the name that failed.
      ASSERT_EQ(ConstantValue(text.substr(1)), v) << text;
    }
  EXPECT_GT(named, 2000);
}

// Lookup ignores case ("Dev_1D", "lock_on"). Built names such as ev_ and code_ accept leading
// zeros, but "Symb_0A" does not. An unknown name gives no value, and in ConstantValueText it gives
// a message that repeats the name.
TEST(ScriptConstants, ReadingNames) {
  EXPECT_EQ(ConstantValueText("WIN_BORDER_WIDTH"), "6");
  EXPECT_EQ(ConstantValueText("DEV_BACKUP"), "1");
  EXPECT_EQ(ConstantValueText("E_FAILED"), "-1");
  EXPECT_EQ(ConstantValueText("NO_SUCH_NAME"), "Unknown Costant Mnemonics NO_SUCH_NAME");
  EXPECT_EQ(ConstantValue("Dev_1D"), 0x1D);
  EXPECT_EQ(ConstantValue("ev_0201"), 0x201);
  EXPECT_EQ(ConstantValue("code_0005"), 5);
  EXPECT_FALSE(ConstantValue("Symb_0A"));
  EXPECT_FALSE(ConstantValue("EV_NO_SUCH_EVENT"));
  EXPECT_EQ(ConstantValue("lock_on"), 1);
  EXPECT_EQ(ConstantValue("DISP_MODE_EXCLUSIVE"), 8192);
}

TEST(ScriptConstants, ListingStringsReadBackEveryByte) {
  // Every byte after every byte, and the pairs that look like escapes.
  std::string all;
  // This builds 256 times 7 byte pairs, so every byte is followed by NUL, 'n', '0', 'x',
  // backslash, 'A' and 0xFF. That covers every start of something that looks like an escape.
  for (int a = 0; a < 256; ++a)
    for (int b : {0, int{'n'}, int{'0'}, int{'x'}, int{'\\'}, int{'A'}, 0xFF}) {
      all += static_cast<char>(a);
      all += static_cast<char>(b);
    }
  const std::string listed = ListingStringText(all);
  EXPECT_EQ(ListingStringBytes(listed), all);
  // The length of 4 is needed so that the search set includes the NUL character. Listed text must
  // hold no CR, LF, tab or NUL.
  EXPECT_EQ(listed.find_first_of(std::string("\r\n\t\0", 4)), std::string::npos);
  // These inputs look like escapes, or cut escapes, but hold literal backslashes. Each must
  // survive the round trip unchanged.
  const std::vector<std::string> tricky = {"\\n", "\\0x41", "a\\", "\\\\n", "\\0x4", "\\0xZZ", "\t// code: 1"};
  for (const std::string& text : tricky) EXPECT_EQ(ListingStringBytes(ListingStringText(text)), text) << text;
  // What today's listings hold reads as it did: a line feed as "\n", a
  // backslash before anything else as itself.
  EXPECT_EQ(ListingStringText("a\nb\\c \"d\""), "a\\nb\\c \"d\"");
  // A backslash that starts no escape, even at the end, reads back as itself.
  EXPECT_EQ(ListingStringBytes("C:\\dir\\file\\"), "C:\\dir\\file\\");
  // A literal backslash before 'n' is written as a hex escape, so that it cannot read back as a
  // line feed.
  EXPECT_EQ(ListingStringText("\\n"), "\\0x5Cn");
}

}  // namespace
}  // namespace vespera
