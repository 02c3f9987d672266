/*
 * Tests the constant vocabulary through its public functions: ResolveConstant against names and
 * forms, TypeNameOf on type words, the two number readers, every mapper through NameArgument by
 * constant row, some mappers called directly, and the values the mappers return. The last test
 * sweeps whole value ranges in both operand text forms. It checks that any "$" name a mapper
 * writes resolves back to the number of the text it replaced, and that table names which resolve
 * to their own index are actually written.
 */
#include <gtest/gtest.h>

#include <cstdio>
#include <string>
#include <vector>

#include "zetra/constants/ConstantNames.h"
#include "zetra/constants/ConstantVocabulary.h"

namespace {

// Text of a value in the decoder's 16-bit form: hexadecimal with "0x" only when positive, decimal
// otherwise; 26 gives "0x1A", 0 gives "0", -3 gives "-3".
std::string ShtText(std::int32_t value) {
  char text[16];
  std::snprintf(text, sizeof text, value > 0 ? "0x%X" : "%d", value);
  return text;
}

// Text in the 32-bit form: -1 stays decimal, and every other value is the hexadecimal of its 32
// bits; 0 gives "0x0" and -2 gives "0xFFFFFFFE", which ReadOperandValue reads back as -2.
std::string IntText(std::int32_t value) {
  char text[16];
  std::snprintf(text, sizeof text, value == -1 ? "%d" : "0x%X", value);
  return text;
}

// A fixed name shadows a table entry with the same text (the event name at 678), two spellings can
// give one value ("$Disbale_1" and "$Disable_1"), and names with a prefix, the wrong case or no
// digits give kUnknownConstant.
TEST(ResolveConstant, NamesAndForms) {
  struct Case {
    const char* name;
    std::int32_t value;
  } cases[] = {
      {"$Dev_00", 0}, {"$Dev_1D", 29}, {"$dev_tuner", 16}, {"$EV_RCARD_EXTRACT", 0x2A}, {"$ev_030A", 0x30A},
      {"$ATTRIB_ERROR_0009", 9}, {"$BORDER_WIDTH", 6}, {"$LEFT", 0}, {"$CENTER", 1}, {"$RIGHT", 2},
      {"$NONE", 3}, {"$HORIZ", 0}, {"$_01", 1}, {"$VERT", 2}, {"$SLIDER_STEP", 2},
      {"$EV_LCARD_RESET", 678}, {"$Key_Panel_00", 0}, {"$Key_Panel_01", 1}, {"$Key_Panel_5", 5},
      {"$Key_Panel_DOWN", 5}, {"$COL_0C", 12}, {"$WHITE", 12}, {"$COL_123", 0x12}, {"$TIMER", 0}, {"$CLOCK", 1},
      {"$EV_PROXYrange", 0xB0}, {"$E_IO/CALL_Report_unknown", 0x2019}, {"$E_", 0x2088}, {"$W_EXIST", 0x2100},
      {"$OK", 0}, {"$E_OVERLAP", 0x120}, {"$KEY_Opt", 620}, {"$E_NB_ALARM", 0x2005}, {"$Symb_ArrowDown", 186},
      {"$Symb_7F", 0x7F}, {"$Symb_41", 0x41}, {"$PANEL_POS_PANEL_TOP_LEFT_0F", 15}, {"$PANBOX", 1},
      {"$SLIDER", 17}, {"$Disbale_1", 1}, {"$Disable_1", 1}, {"$Disable", -1}, {"$CURRENT", -1},
      {"$code_all", -1}, {"$code_002A", 0x2A}, {"$Lnb_ON", 598}, {"$22Khz_OFF", 596}, {"$MODE_TEXT", 4},
      {"$MODE_07", 7}, {"$MULTIPLE_0102", 0x102}, {"$Output_03", 3}, {"$TraceMessCat_01", 1},
      {"$Prior_0A", 10}, {"$VALUE_ERROR_07", 7}, {"$cmde_000A", 0xA}, {"$cmde_0456", 0x456},
      // Forms without digits, and names no family holds.
      {"$UNK_MEMATT_05", -2}, {"$Key_Panel_UNK_0006", -2}, {"$left", -2}, {"$", -2}, {"", -2},
      {"x$Dev_05", -2},
  };
  for (const Case& c : cases) EXPECT_EQ(zetra::ResolveConstant(c.name), c.value) << c.name;
}

// Only bits 8 to 11 choose the keyword: 0xF300 still gives "real " because the top four bits are
// ignored, and 0x0105 gives "string " whatever its low byte holds.
TEST(TypeNameOf, TypeBits) {
  EXPECT_STREQ(zetra::TypeNameOf(0x0000), "alpha ");
  EXPECT_STREQ(zetra::TypeNameOf(0x0105), "string ");
  EXPECT_STREQ(zetra::TypeNameOf(0x0200), "int ");
  EXPECT_STREQ(zetra::TypeNameOf(0xF300), "real ");
  EXPECT_STREQ(zetra::TypeNameOf(0x0600), "format ");
  EXPECT_STREQ(zetra::TypeNameOf(0x0800), "char *");
  EXPECT_STREQ(zetra::TypeNameOf(0x0900), "void *");
  EXPECT_STREQ(zetra::TypeNameOf(0x0400), "");
  EXPECT_STREQ(zetra::TypeNameOf(0x0F00), "");
}

// ReadOperandValue needs a leading "0", so "-3" and "abc" both give -1. OperandNumber accepts the
// decimal form but rejects a number followed by any other character, as in "0x1A)".
TEST(ReadOperandValue, ReadsTheDecoderForms) {
  EXPECT_EQ(zetra::ReadOperandValue("0x1A"), 0x1A);
  EXPECT_EQ(zetra::ReadOperandValue("0"), 0);
  EXPECT_EQ(zetra::ReadOperandValue("0x0"), 0);
  EXPECT_EQ(zetra::ReadOperandValue("0xFFFFFFFE"), -2);
  EXPECT_EQ(zetra::ReadOperandValue("-3"), -1);
  EXPECT_EQ(zetra::ReadOperandValue("abc"), -1);
  EXPECT_EQ(zetra::OperandNumber("-3"), -3);
  EXPECT_EQ(zetra::OperandNumber("0xFFFFFFFF"), -1);
  EXPECT_EQ(zetra::OperandNumber("0x1A)"), std::nullopt);
  EXPECT_EQ(zetra::OperandNumber("a.b"), std::nullopt);
}

// Each mapper by the constant row that selects it: the argument (and the next one) before and after.
TEST(NameArgument, EveryMapper) {
  // One case: the constant row, the argument and the argument after it as given, both as the
  // mapper should leave them, and the expected error detail.
  struct Case {
    int row;
    const char* text;
    const char* next;
    const char* named;
    const char* nextNamed;
    const char* unnamed;  // detail of error "argument", or ""
  } cases[] = {
      {0, "0x10", "x", "0x10", "x", ""},
      {30, "0x10", "x", "16", "x", ""},
      {30, "-3", "x", "-3", "x", ""},
      {52, "0", "x", "$SEEK_SET", "x", ""},
      {52, "0x2", "x", "$SEEK_END", "x", ""},
      {52, "0x5", "x", "SEEK_0x05", "x", ""},
      {65, "0x71", "x", "$modem_pulse_dial", "x", ""},
      {65, "0xA", "x", "$cmde_000A", "x", ""},         // empty entry
      {65, "0x456", "x", "$cmde_0456", "x", ""},       // past the table
      {65, "0x10000", "x", "0x10000", "x", ""},        // "$cmde_10000" would read back as 0x1000
      {66, "0x10", "x", "$dev_tuner", "x", ""},
      {66, "0", "x", "$Dev_00", "x", ""},
      {66, "0x1D", "x", "$Dev_1D", "x", ""},
      {66, "0x100", "x", "0x100", "x", ""},
      {66, "a.b", "x", "a.b", "x", ""},
      {67, "0x1", "x", "$LOCK_ON", "x", ""},
      {67, "0x2", "x", "0x2", "x", ""},
      {85, "0x26C", "x", "$KEY_Opt", "x", ""},
      {85, "0x258", "x", "0x258", "x", ""},
      {104, "0xC", "x", "$COL_0C", "x", ""},
      {104, "0x123", "x", "0x123", "x", ""},
      {117, "0x0", "x", "$ChannelAll", "x", ""},
      {117, "0x1", "x", "$ChannelFav", "x", ""},
      {117, "0x10", "x", "0x10", "x", ""},             // begins with "0x1", but is 16
      {117, "0", "x", "0", "x", ""},                   // an SHT 0 begins with neither
      {130, "0x6", "x", "$BORDER_WIDTH", "x", ""},
      {130, "0x9", "x", "0x09_UNKNOW_ATTRIB", "x", ""},
      {136, "0x1", "x", "$NextForward", "x", ""},
      {137, "0x1", "x", "$OptionWrite", "x", ""},
      {137, "0", "x", "$OptionRead", "x", ""},
      {137, "0x5", "x", "0x5", "x", ""},
      {138, "0x0", "x", "$ChannelFree", "x", ""},
      {140, "-1", "x", "$CURRENT", "x", ""},
      {140, "-12", "x", "-12", "x", ""},
      {148, "0x2A", "x", "$EV_RCARD_EXTRACT", "x", ""},
      {148, "0x30A", "x", "$ev_030A", "x", ""},
      {148, "0x29", "x", "0x29", "x", ""},             // "$EV_LCARD_RESET" reads back as 678
      {148, "0x2A6", "x", "$EV_LCARD_RESET", "x", ""},
      {148, "0xB0", "x", "$EV_PROXYrange", "x", ""},
      {148, "0xB1", "x", "0xB1", "x", ""},
      {148, "0x201", "x", "$EV_DISPLAY_DEVICE_ACK", "x", ""},
      {164, "0x2", "x", "$SLIDER_STEP", "x", ""},
      {164, "0x3", "x", "0x3", "x", ""},               // "$LEFT" reads back as 0
      {164, "0xB", "x", "0xB", "x", ""},
      {165, "0x3", "x", "$Prior_03", "x", ""},
      {166, "0", "x", "$TIMER", "x", ""},
      {166, "0x5", "x", "$MULTIPLE_0005", "x", ""},
      {167, "0x2", "0", "$Key_Panel_OK", "$Enable", ""},
      {167, "0x6", "-1", "0x6", "$Disable", ""},        // "$Key_Panel_UNK_0006" reads back as nothing
      {167, "0x1", "0x5", "$Key_Panel_01", "0x5", ""},
      {167, "0xA", "v", "$Key_Panel_RIGHT", "v", ""},
      {169, "0x4", "x", "$MODE_TEXT", "x", ""},
      {169, "0x3", "x", "$MODE_03", "x", ""},
      {170, "0", "0xC", "$BKG_COLOR_ACTIVE", "$COL_0C", ""},
      {170, "0x6", "0x1", "$JUSTIFICATION", "$CENTER", ""},
      {170, "0xB", "0x26C", "$KEY_EVENT", "$KEY_Opt", ""},
      {170, "0x3A", "0x1", "$INVISIBILITY", "$ON", ""},
      {170, "0x3", "0x1", "$STATE", "0x1", ""},
      {170, "0x9", "0x1", "$ATTRIB_ERROR_0009", "0x1", "$ATTRIB_ERROR_0009"},
      {170, "0x52", "0x1", "0x52", "0x1", ""},          // "$BORDER_WIDTH" reads back as 6
      {170, "0x55", "0x1", "$BORDER_WIDTH_B", "0x1", ""},
      {171, "0x2", "0x1", "$TraceMessCat_02", "$TRUE", ""},
      {171, "0x2", "0x0", "$TraceMessCat_02", "$FALSE", ""},
      {171, "0x2", "0", "$TraceMessCat_02", "$FALSE", ""},
      {171, "0x2", "0x10", "$TraceMessCat_02", "0x10", ""},
      {172, "0x1F", "x", "$TraceMessCat_1F", "x", ""},
      {173, "0x1", "x", "$ON", "x", ""},
      {174, "0", "x", "$VM_Stdout", "x", ""},
      {174, "0x3", "x", "$Output_03", "x", ""},
      {175, "0", "0x1", "$INPUT", "$REACTIVATE", ""},
      {175, "0", "0", "$INPUT", "$BLOCKED", ""},
      {175, "0x3", "0x1", "$WIDGETS_SET_GROUP", "0x1", ""},
      {175, "0x7", "0", "$VALUE_ERROR_07", "0", "$VALUE_ERROR_07"},
      {176, "0x1", "x", "$IN_OBJ", "x", ""},
      {178, "0", "x", "$MAIN_TRACE", "x", ""},
      {179, "-1", "x", "$code_all", "x", ""},
      {179, "0", "x", "$code_none", "x", ""},
      {179, "0x26C", "x", "$KEY_Opt", "x", ""},
      {179, "0x5", "x", "$code_0005", "x", ""},
      {179, "-5", "x", "-5", "x", ""},
      {180, "0x1", "0x2", "$STRING_FORMAT", "$L1_STRING", ""},
      {180, "0", "0x2", "$BYTE_ORDER", "0x2", ""},
      {180, "0x5", "x", "0x5", "x", ""},               // "$UNK_MEMATT_05" reads back as nothing
      {181, "0x1", "x", "$Disable_1", "x", ""},
      {182, "0x9", "x", "$PANEL_POS_DISPLAY_UNDER_CENTER", "x", ""},
      {183, "0x1", "x", "$Quit_Panel_ON", "x", ""},
      {184, "0x257", "x", "$Lnb_OFF", "x", ""},
      {185, "0x254", "x", "$22Khz_OFF", "x", ""},
      {185, "0x3", "x", "0x03_ERROR_", "x", ""},
  };
  // Each case starts from fresh strings, and `unnamed` starts empty, so its contents are compared
  // only when a report is returned.
  for (const Case& c : cases) {
    std::string text = c.text, next = c.next, unnamed;
    const bool report = zetra::NameArgument(c.row, text, &next, unnamed);
    EXPECT_EQ(text, c.named) << c.row << " " << c.text;
    EXPECT_EQ(next, c.nextNamed) << c.row << " " << c.text << " " << c.next;
    // A report is expected exactly when the mapper wrote a value it also reports as unnamed, such
    // as "$ATTRIB_ERROR_0009" in row 170.
    EXPECT_EQ(report, c.unnamed[0] != '\0') << c.row << " " << c.text;
    if (report) {
      EXPECT_EQ(unnamed, c.unnamed);
    }
  }
}

// Row 171 reads two arguments; with a null next the second part is skipped, yet the first argument
// is still named and no report is due.
TEST(NameArgument, LastArgumentHasNoNext) {
  std::string text = "0x1", unnamed;
  EXPECT_FALSE(zetra::NameArgument(171, text, nullptr, unnamed));
  EXPECT_EQ(text, "$TraceMessCat_01");
}

// Mappers called directly instead of through NameArgument, with only the rewritten text checked.
// The symbol mapper keeps "0x41" even though "$Symb_41" resolves to 0x41, so resolving back is
// required for a name but does not by itself cause one.
TEST(Mappers, OperandMappers) {
  struct Case {
    std::int32_t (*mapper)(std::string&);
    const char* text;
    const char* named;
  } cases[] = {
      {zetra::NameSymbolChar, "0xBA", "$Symb_ArrowDown"},
      {zetra::NameSymbolChar, "0xA", "$Symb_0A"},
      {zetra::NameSymbolChar, "0x41", "0x41"},
      {zetra::NameErrorCode, "-1", "$FAILED"},
      {zetra::NameErrorCode, "0x0", "$NO_ERROR"},
      {zetra::NameErrorCode, "0x2005", "$E_NB_ALARM"},
      {zetra::NameErrorCode, "0x201A", "0x201A"},  // a placeholder name reads back as 0x2019
      {zetra::NameErrorCode, "0x2100", "$W_EXIST"},
      {zetra::NameKey, "0x259", "$KEY_0_AV"},
      {zetra::NameJustification, "0x2", "$RIGHT"},
  };
  for (const Case& c : cases) {
    std::string text = c.text;
    c.mapper(text);
    EXPECT_EQ(text, c.named) << c.text;
  }
}

// The text is reset before each call because every mapper rewrites it in place; after the first
// call "0x10" has already become a device name.
TEST(Mappers, ValuesTheyRead) {
  std::string text = "0x10", next = "0";
  EXPECT_EQ(zetra::NameDevice(text), 16);
  text = "v";
  EXPECT_EQ(zetra::NameDevice(text), -1);
  text = "v";
  EXPECT_EQ(zetra::NameEventCode(text), -2);
  text = "0x1";
  EXPECT_EQ(zetra::NameCurrent(text), 0);
  text = "0x7";
  EXPECT_EQ(zetra::NameKeyPanel(text, next), 7);
  text = "0x1";
  EXPECT_EQ(zetra::NameBool(text, next), -1);
}

// Over every value of every family, in the decoder's 16-bit and 32-bit forms, a mapper writes
// either the number as it was, a marker that is no "$" name, or a name that reads back as the
// number; and every value a table names by a name of its own is written with that name.
TEST(NameArgument, EveryNameReadsBackAsItsNumber) {
  // Counts the "$" names checked, so the final threshold shows that the sweep compared real names
  // and did not only see numbers left as they were.
  int named = 0;
  for (int row = 0; row < 256; ++row) {
    if (zetra::ConstantRowArity(row) == 0) continue;
    // Boundary values around 16 and 32 bits and the largest int, plus every value from -3 to
    // 0x900, each tried in both text forms.
    std::vector<std::int32_t> values = {0x7FFF, 0x8000, 0xFFFF, 0x10000, 0x123456, 0x7FFFFFFF, -0x8000};
    for (std::int32_t value = -3; value <= 0x900; ++value) values.push_back(value);
    for (std::int32_t value : values)
      for (const std::string& form : {ShtText(value), IntText(value)})
        for (const std::string& nextForm : {ShtText(value), IntText(value)}) {
          // A one-argument mapper ignores next, so only the pairs with equal forms run (two per
          // value); two-argument rows try all four pairings.
          if (zetra::ConstantRowArity(row) == 1 && nextForm != form) continue;
          std::string text = form, next = nextForm, unnamed;
          zetra::NameArgument(row, text, &next, unnamed);
          for (const std::string* written : {&text, &next}) {
            // Numbers and markers such as "SEEK_0x05" begin with no "$" and need no read-back; an
            // empty text is skipped before its first character is indexed.
            if (written->empty() || (*written)[0] != '$') continue;
            ++named;
            // Picks the text that this written value replaced, according to which of the two
            // strings was rewritten.
            const std::string& original = written == &text ? form : nextForm;
            // The name must resolve to exactly what OperandNumber reads from the original text, so
            // a name written for "0xFFFFFFFE" must resolve to -2.
            ASSERT_EQ(zetra::ResolveConstant(*written), zetra::OperandNumber(original))
                << "row " << row << ": " << original << " -> " << *written;
          }
        }
  }
  EXPECT_GT(named, 20000);
  for (std::int32_t value = -1; value <= 0x2200; ++value)  // the operand mappers outside the calls
    for (auto mapper : {zetra::NameErrorCode, zetra::NameSymbolChar, zetra::NameKey}) {
      std::string text = IntText(value);
      mapper(text);
      // Only written names are checked; IntText never returns an empty text, so reading the first
      // character stays in range.
      if (text[0] == '$') {
        ASSERT_EQ(zetra::ResolveConstant(text), value) << text;
      }
    }

  // The reverse direction: for each table, the row whose mapper uses it and the number its index 0
  // stands for.
  struct Table {
    int row;
    const char* const* names;
    int count;
    int first;
  } tables[] = {
      {66, zetra::kDeviceNames, zetra::kDeviceNameCount, 0},
      {148, zetra::kEventNames, zetra::kEventNameCount, 0},
      {65, zetra::kCommandNames, zetra::kCommandNameCount, 0},
      {85, zetra::kKeyNames, zetra::kKeyNameCount, zetra::kFirstKey},
      {182, zetra::kPanelPositionNames, zetra::kPanelPositionNameCount, 0},
  };
  for (const Table& table : tables)
    for (int k = 0; k < table.count; ++k) {
      const std::int32_t value = table.first + k;
      // Empty entries are skipped, and so are names that resolve to another number, such as the
      // event name that reads back as 678; neither is expected to be written.
      if (table.names[k][0] == '\0' || zetra::ResolveConstant(table.names[k]) != value) continue;
      // The 16-bit form with no next argument, as for the last argument of a call.
      std::string text = ShtText(value), unnamed;
      zetra::NameArgument(table.row, text, nullptr, unnamed);
      EXPECT_EQ(text, table.names[k]) << table.row << " " << value;
    }
  // Report codes are checked through NameErrorCode on the 32-bit form: each report code name that
  // resolves to its own number must be the name written.
  for (int k = 0; k < zetra::kReportCodeNameCount; ++k) {
    const std::int32_t value = zetra::kFirstReportCode + k;
    if (zetra::ResolveConstant(zetra::kReportCodeNames[k]) != value) continue;
    std::string text = IntText(value);
    zetra::NameErrorCode(text);
    EXPECT_EQ(text, zetra::kReportCodeNames[k]);
  }
}

}  // namespace
