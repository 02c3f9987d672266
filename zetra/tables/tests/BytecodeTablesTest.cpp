// The bytecode tables: counts, numbering, telling rows and the Strong patch.
#include "zetra/tables/BytecodeTables.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <cstring>
#include <map>
#include <set>
#include <string>
#include <vector>

namespace zetra {
namespace {

// Reads at most kSysCallNameField bytes, so a name that fills its whole field without a
// terminating zero still yields a string. It stops at the first zero, which is why the patched
// "Set_Lnb\0Srt" field reads as "Set_Lnb".
std::string NameOf(const SysCallRow& row) { return std::string(row.Name, strnlen(row.Name, kSysCallNameField)); }

// Keeps only the type-row half of each word and drops any constant row, so the patch test can
// compare parameter shapes as plain vectors such as {15, 3, 3}.
std::vector<int> TypeRows(const SysCallRow& row) {
  std::vector<int> out;
  for (int i = 0; i < row.ParamCount; ++i) out.push_back(ParamTypeRowOf(row.Params[i]));
  return out;
}

// Parameter words as "3" or "3/148", blank separated.
std::string WordsText(const SysCallRow& row) {
  // Only the first ParamCount words are read, so the extra words of row 468 never show here.
  // Example: a word with type row 3 and constant row 148 prints "3/148"; one with constant row 0
  // prints "3".
  std::string out;
  for (int i = 0; i < row.ParamCount; ++i) {
    if (i) out += ' ';
    out += std::to_string(ParamTypeRowOf(row.Params[i]));
    // A constant row of 0 means the word has none, so only a nonzero constant row adds the "/"
    // part.
    if (ParamConstantRowOf(row.Params[i]) != 0) {
      out += '/';
      out += std::to_string(ParamConstantRowOf(row.Params[i]));
    }
  }
  return out;
}

// The number a name ends with: "_" and three upper-case hexadecimal digits,
// possibly followed by hyphens; -1 when it has none.
int CarriedNumber(std::string name) {
  while (!name.empty() && name.back() == '-') name.pop_back();
  // The hyphens are already stripped, so '_' must stand four from the end. Example:
  // "Set_Panel_func_28E" yields 2*256 + 8*16 + 14 = 654, the number the table gives that row. A
  // lower-case digit returns -1, so such a name is not counted.
  if (name.size() < 4 || name[name.size() - 4] != '_') return -1;
  int value = 0;
  for (std::size_t i = name.size() - 3; i < name.size(); ++i) {
    const char c = name[i];
    if (c >= '0' && c <= '9') {
      value = value * 16 + (c - '0');
    } else if (c >= 'A' && c <= 'F') {
      value = value * 16 + (c - 'A' + 10);
    } else {
      return -1;
    }
  }
  return value;
}

// Counts only "%s". The pointer also skips the character after every '%', so "%%" counts as no
// slot and its second '%' cannot start one.
int CountFormatSlots(const char* text) {
  int n = 0;
  for (const char* p = text; *p; ++p) {
    if (*p != '%') continue;
    if (p[1] == 's') ++n;
    ++p;
  }
  return n;
}

// Each range is probed on both sides of its bounds: opcodes 0..57, operators 100..172 and system
// calls 300..832, plus -1 and 65535. Every lookup function must agree with FamilyOfNumber.
TEST(BytecodeNumbering, FamiliesCoverOnlyTheirRanges) {
  struct Case { int number; InstructionFamily family; };
  const Case cases[] = {
      {-1, InstructionFamily::None},      {0, InstructionFamily::Opcode},
      {57, InstructionFamily::Opcode},    {58, InstructionFamily::None},
      {99, InstructionFamily::None},      {100, InstructionFamily::Operator},
      {172, InstructionFamily::Operator}, {173, InstructionFamily::None},
      {299, InstructionFamily::None},     {300, InstructionFamily::SysCall},
      {832, InstructionFamily::SysCall},  {833, InstructionFamily::None},
      {65535, InstructionFamily::None},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(FamilyOfNumber(c.number), c.family) << c.number;
    EXPECT_EQ(FindOpcode(c.number) != nullptr, c.family == InstructionFamily::Opcode) << c.number;
    EXPECT_EQ(FindOperator(c.number) != nullptr, c.family == InstructionFamily::Operator) << c.number;
    EXPECT_EQ(SysCallRowOfNumber(c.number).has_value(), c.family == InstructionFamily::SysCall) << c.number;
  }
}

// Numbers 300..661 map to rows 0..361. From 662 on, the row is the number minus 299, so row 362 is
// skipped. Example: 662 gives row 363, and 832 gives row 533, the last row with a number.
TEST(BytecodeNumbering, SysCallRowsSkipRow362) {
  struct Case { int number; int row; };
  const Case cases[] = {{300, 0}, {301, 1}, {654, 354}, {660, 360}, {661, 361},
                        {662, 363}, {663, 364}, {686, 387}, {830, 531}, {831, 532}, {832, 533}};
  for (const Case& c : cases) {
    EXPECT_EQ(SysCallRowOfNumber(c.number), c.row) << c.number;
    EXPECT_EQ(SysCallNumberOfRow(c.row), c.number) << c.row;
  }
  EXPECT_FALSE(SysCallNumberOfRow(362).has_value());
  EXPECT_FALSE(SysCallNumberOfRow(-1).has_value());
  EXPECT_FALSE(SysCallNumberOfRow(534).has_value());

  // Both directions agree everywhere, and no number reaches row 362.
  std::set<int> rowsReached;
  // Checks the round trip for every number. Reaching 533 distinct rows from 533 numbers shows that
  // the mapping is one-to-one.
  for (int n = kFirstSysCallNumber; n <= kLastSysCallNumber; ++n) {
    const std::optional<int> row = SysCallRowOfNumber(n);
    ASSERT_TRUE(row.has_value()) << n;
    EXPECT_EQ(SysCallNumberOfRow(*row), n);
    rowsReached.insert(*row);
  }
  EXPECT_EQ(rowsReached.size(), 533u);
  EXPECT_EQ(rowsReached.count(362), 0u);
}

// These totals are pinned over all built-in rows. A row that is shifted, dropped or copied wrongly
// changes at least one of them.
TEST(BytecodeTables, CountsOfTheSysCallTable) {
  int nameless = 0, withTemplates = 0, withConstantRow = 0, namedTypeWords = 0;
  int moduleIdWords = 0, volumeIdWords = 0;
  for (int r = 0; r < kSysCallRowCount; ++r) {
    const SysCallRow& row = BuiltInSysCalls[r];
    SCOPED_TRACE(r);
    ASSERT_GE(row.ParamCount, 0);
    ASSERT_LE(row.ParamCount, 10);
    if (row.Name[0] == '\0') ++nameless;
    if (row.CTemplate[0] != '\0') ++withTemplates;
    // The C and Quillet templates come as a pair: a row has both or neither.
    EXPECT_EQ(row.CTemplate[0] == '\0', row.QuilletTemplate[0] == '\0');
    for (char c : row.Reserved) EXPECT_EQ(c, 0);
    bool anyConstant = false;
    for (int i = 0; i < row.ParamCount; ++i) {
      const int type = ParamTypeRowOf(row.Params[i]);
      const int constant = ParamConstantRowOf(row.Params[i]);
      EXPECT_LT(type, kParamTypeCount);
      // A constant row, where present, is 30 or above and still inside the parameter type table.
      EXPECT_TRUE(constant == 0 || (constant >= 30 && constant < kParamTypeCount)) << constant;
      if (constant) anyConstant = true;
      // Rows at or past kBaseParamTypeCount are the ones that carry a name in ParamTypeTable,
      // apart from row 46 (see ParamTypeRows).
      if (type >= kBaseParamTypeCount) ++namedTypeWords;
      // Type rows 61 and 92 are the ones named ModuleId and VolumeId in ParamTypeTable.
      if (type == 61) ++moduleIdWords;
      if (type == 92) ++volumeIdWords;
    }
    if (anyConstant) ++withConstantRow;
    // Only row 468 carries words after its parameters.
    for (int i = row.ParamCount; i < kSysCallParamWords; ++i) {
      // For row 468, words 4 and 5 must be nonzero; that case is reached only when its ParamCount
      // is at most 4. Every other word past the parameters must be zero.
      if (r == 468 && (i == 4 || i == 5)) {
        EXPECT_NE(row.Params[i], 0);
      } else {
        EXPECT_EQ(row.Params[i], 0) << "word " << i;
      }
    }
  }
  EXPECT_EQ(nameless, 120);
  EXPECT_EQ(withTemplates, 9);
  EXPECT_EQ(withConstantRow, 130);
  EXPECT_EQ(namedTypeWords, 6);
  EXPECT_EQ(moduleIdWords, 3);
  EXPECT_EQ(volumeIdWords, 3);
}

TEST(BytecodeTables, ParameterCountsOfAllRows) {
  // How many rows take 0, 1, ... 10 parameters; a row copied with the wrong
  // count shifts two of these.
  const int expected[11] = {87, 49, 90, 87, 74, 52, 34, 25, 18, 10, 8};
  // The expected counts add up to 534, one for each row of BuiltInSysCalls, nameless and
  // unnumbered rows included.
  int counted[11] = {};
  for (const SysCallRow& row : BuiltInSysCalls) {
    ASSERT_GE(row.ParamCount, 0);
    ASSERT_LE(row.ParamCount, 10);
    ++counted[row.ParamCount];
  }
  for (int k = 0; k <= 10; ++k) EXPECT_EQ(counted[k], expected[k]) << k << " parameters";
}

TEST(BytecodeTables, TellingSysCallRows) {
  struct Case { int number; const char* name; const char* words; };
  // The cases sit around the numbering gap (660..663) and include constant rows, not-available
  // rows and nameless rows. NameOf keeps trailing hyphens, so they are part of the expected names.
  const Case cases[] = {
      {301, "Copy_Addr2Int", "15 3"},
      {316, "Event_Clear", "3 3/148 3/179 3 3 3 13 13 13 13"},
      {347, "Device_Call", "3/149 3/66 3/65 15 15 13 13"},
      {402, "Get_On_Event_Info", "13 13/179 3 3"},
      {459, "New_Panel", "11 3 3/182 3 3 3 13"},
      {511, "Set_Po_JmpPanel", "3/140 11 11 3/183 3/182 3"},
      {536, "Channel_Flags", "15 3 3/137 3 13"},
      {552, "Write_Trace", "3/172 11"},
      {562, "Wait_Event_List", "17 3 3/30 13 13"},
      {639, "Panel_Create_27F", "11 3 3/182 3 3 3 3 3 13 13"},
      {660, "X_Draw_Point", "3/177 3 3 13"},
      {661, "DDraw_Point", "3 3 3 13"},
      {662, "", "3 3 3 13"},
      {663, "Get_Dynamic_Mem", "24 13 13"},
      {686, "_ERROR_NOT_AVAIL_2AE---------------", ""},
      {699, "_ERROR_NOT_AVAIL_2BB---------------", ""},
      {830, "_ERROR_NOT_AVAIL_33E---------------", ""},
      {831, "", "3 3 3 15 15 13 13"},
      {832, "", "3 3 3 3 3 15 15 13 13"},
  };
  for (const Case& c : cases) {
    const SysCallRow* row = SysCallTable.RowOfNumber(c.number);
    ASSERT_NE(row, nullptr) << c.number;
    EXPECT_EQ(NameOf(*row), c.name) << c.number;
    EXPECT_EQ(WordsText(*row), c.words) << c.number;
  }
  // Row 362 has no number but the same shape as row 363.
  EXPECT_EQ(NameOf(BuiltInSysCalls[362]), "");
  // Row 362 can be reached only by index, because no number maps to it.
  EXPECT_EQ(WordsText(BuiltInSysCalls[362]), "3 3 3 13");
}

TEST(BytecodeTables, TemplatesOfTheNineRows) {
  struct Case { int number; const char* name; const char* c; const char* quillet; };
  const Case cases[] = {
      {301, "Copy_Addr2Int", "%s = (int)%s;", "%s := (int)%s;"},
      {322, "Ltrim", "%s = ltrim(%s);", "%s := ltrim(%s);"},
      {328, "Copy_Mem2Addr", "%s = (void *)(%s + %s);", "%s := (void *)(%s + %s);"},
      {439, "Copy_Int2Addr", "%s = (void *)%s;", "%s := (void *)%s;"},
      {527, "rtrim", "%s = rtrim(%s);", "%s := rtrim(%s);"},
      {528, "lower", "%s = lower(%s);", "%s := lower(%s);"},
      {530, "atoi", "%s = atoi(%s);", "%s := atoi(%s);"},
      {531, "atod", "%s = atod(%s);", "%s := atod(%s);"},
      {532, "upper", "%s = upper(%s);", "%s := upper(%s);"},
  };
  for (const Case& c : cases) {
    const SysCallRow* row = SysCallTable.RowOfNumber(c.number);
    ASSERT_NE(row, nullptr);
    EXPECT_EQ(NameOf(*row), c.name);
    EXPECT_STREQ(row->CTemplate, c.c);
    EXPECT_STREQ(row->QuilletTemplate, c.quillet);
    // Each parameter fills one "%s" of the C template. Example: Copy_Mem2Addr has three slots, so
    // its row takes three parameters.
    EXPECT_EQ(CountFormatSlots(row->CTemplate), row->ParamCount) << c.number;
  }
}

TEST(BytecodeTables, HexadecimalNumbersInNamesAgreeWithTheNumbering) {
  // Names such as "Set_Panel_func_28E" or "_ERROR_NOT_AVAIL_2AE---..." carry
  // their own number; a shifted row would break the agreement.
  int checked = 0;
  for (int r = 0; r < kSysCallRowCount; ++r) {
    const std::string name = NameOf(BuiltInSysCalls[r]);
    // Only names ending in "_" and three upper-case hex digits, with or without hyphens, carry a
    // number. All others are skipped.
    const int carried = CarriedNumber(name);
    if (carried < 0) continue;
    // A name that carries a number must sit on a numbered row, so row 362 cannot be one of them.
    ASSERT_TRUE(SysCallNumberOfRow(r).has_value()) << name;
    EXPECT_EQ(carried, *SysCallNumberOfRow(r)) << name;
    ++checked;
  }
  // The four not-available runs alone give 71 names.
  EXPECT_GT(checked, 71);
  for (int n : {686, 699, 737, 739, 774, 799, 803, 830}) {
    const SysCallRow* row = SysCallTable.RowOfNumber(n);
    char expected[40];
    // Example: 686 gives "_ERROR_NOT_AVAIL_2AE" followed by 15 hyphens, 35 characters, which fits
    // the 40-byte buffer with its zero.
    std::snprintf(expected, sizeof expected, "_ERROR_NOT_AVAIL_%03X---------------", n);
    EXPECT_EQ(NameOf(*row), expected);
    EXPECT_EQ(row->ParamCount, 0);
  }
}

TEST(BytecodeTables, NamesAndNumbersBothWays) {
  struct Case { const char* name; int number; };
  const Case cases[] = {{"Module_Close", 300}, {"Write_Trace", 552}, {"DDraw_Point", 661},
                        {"Get_Dynamic_Mem", 663}, {"Set_Panel_func_28E", 654},
                        {"Copy_Var_func", 612}, {"Set_Po_Bitmap", 509},
                        {"Channel_func_300", 768}, {"Write_Text_NotAvail", 567}};
  for (const Case& c : cases) {
    // NumberOfName matches exactly: a wrong case or a trailing blank is not found. For a name
    // shared by two rows it gives the first number.
    EXPECT_EQ(SysCallTable.NumberOfName(c.name), c.number) << c.name;
    EXPECT_EQ(NameOf(*SysCallTable.RowOfNumber(c.number)), c.name);
  }
  // Row 613 shares the name Copy_Var_func with 612 but takes 8 parameters. Its own number cannot
  // be found through the name.
  EXPECT_EQ(NameOf(*SysCallTable.RowOfNumber(613)), "Copy_Var_func");
  EXPECT_EQ(SysCallTable.RowOfNumber(613)->ParamCount, 8);
  // An empty name is not found, even though 120 rows have empty names.
  for (const char* unknown : {"", "DISEqC_Write", "Demux_Set_Key", "write_trace", "Write_Trace "})
    EXPECT_FALSE(SysCallTable.NumberOfName(unknown).has_value()) << unknown;
}

TEST(BytecodeTables, OpcodeRows) {
  struct Case { int number; const char* mnemonic; int effect; int k1, k2; const char* description; };
  const Case cases[] = {
      {0, "ENDS", 0, OperandSHT, OperandNone, "End Script"},
      {5, "PUINT", 1, OperandINT, OperandNone, "Push Int"},
      {6, "PUFLT", 1, OperandFLT, OperandNone, "Push Float"},
      {7, "PUDBL", 1, OperandDBL, OperandNone, "Push Double"},
      {8, "PUSTR", 1, OperandSTR, OperandNone, "Push String"},
      {12, "POPV", -1, OperandHND, OperandNone, "Pop Variable"},
      {13, "POPADR", -2, OperandNone, OperandNone, "Pop Adress"},
      {16, "JSR", -1, OperandSHT, OperandNone, "Call Subrutine"},
      {18, "BRA", 0, OperandOF7, OperandNone, "Jump"},
      {25, "CBEQ", -2, OperandOF7, OperandNone, "Bra if (%1==%2)"},
      {31, "PLOOP", -1, OperandOF7, OperandNone, "Loop"},
      {38, "TLLE", -1, OperandNone, OperandNone, "Loop if (%1<=%PLoop)"},
      {41, "IN3", 1, OperandNone, OperandNone, "??"},
      {46, "PAINT", 0, OperandINT, OperandNone, "Parameter Int"},
      {49, "PASTR", 0, OperandSTR, OperandNone, "Parameter String"},
      {50, "PAVAL", 0, OperandSHT, OperandHND, "Parameter Value"},
      {51, "PAREF", 0, OperandSHT, OperandHND, "Parameter Reference"},
      {53, "PUADV", 2, OperandHND, OperandNone, "Push Variable Adress"},
      {54, "MODADV", -2, OperandHND, OperandNone, "Modify Variable Address"},
      {57, "TOVAL", 0, OperandNone, OperandNone, "to Value"},
  };
  for (const Case& c : cases) {
    const OpcodeRow* row = FindOpcode(c.number);
    ASSERT_NE(row, nullptr);
    EXPECT_STREQ(row->Mnemonic, c.mnemonic);
    EXPECT_EQ(row->StackEffect, c.effect) << c.mnemonic;
    EXPECT_EQ(row->Operands[0], c.k1) << c.mnemonic;
    EXPECT_EQ(row->Operands[1], c.k2) << c.mnemonic;
    // No opcode row uses a third operand slot.
    EXPECT_EQ(row->Operands[2], OperandNone) << c.mnemonic;
    EXPECT_STREQ(row->Description, c.description);
  }
  // Every branch 18 .. 31 takes exactly one OF7 distance, and nothing else does.
  for (int n = 0; n < kOpcodeCount; ++n) {
    const bool branch = n >= 18 && n <= 31;
    // OF7 is the first operand of exactly the branch opcodes 18..31, 14 rows in all, as the tally
    // below also counts.
    EXPECT_EQ(OpcodeTable[n].Operands[0] == OperandOF7, branch) << n;
    for (int k : OpcodeTable[n].Operands) {
      // Kind 5 has no name (see OperandKinds) and appears in no row. Every other kind lies between
      // OperandNone and OperandOF7.
      EXPECT_NE(k, OperandKind5) << n;
      EXPECT_GE(k, OperandNone) << n;
      EXPECT_LE(k, OperandOF7) << n;
    }
  }
}

TEST(BytecodeTables, OperatorRows) {
  struct Case { int number; const char* mnemonic; int effect; const char* c; const char* quillet; int statement; };
  const Case cases[] = {
      {100, "ADD", -1, "(%s + %s)", "(%s + %s)", 0},
      {106, "EVSET", -2, "Event_Set(%s, %s, %s);", "Event_Set(%s, %s, %s);", 1},
      {107, "EVCLR", -2, "Event_UnSet(%s, %s);", "Event_UnSet(%s, %s);", 1},
      {127, "BAND", -1, "(%s & %s)", "(%s :BAND: %s)", 0},
      {128, "BOR", -1, "(%s | %s)", "(%s :BOR: %s)", 0},
      {133, "OR", -1, "(%s || %s)", "(%s :OR: %s)", 0},
      {135, "LOGEQ", -1, "(%s == %s)", "(%s = %s)", 0},
      {148, "CHR", 0, "chr$(%s)", "CHR$(%s)", 0},
      {151, "ROUND", -1, "round(%s, %s)", "round(%s, %s);", 0},
      {153, "GTRIGO", 1, "gtrigo();", "GTRIGO();", 1},
      {157, "POKE", -3, "%s[%s] = %s ;", "Poke(%s, %s, %s);", 1},
      {161, "POKEB", -4, "pokeb(%s, %s, %s, %s);", "PokeB(%s, %s, %s, %s);", 1},
      {166, "SIZEOF", 0, "sizeof(%s)", "SIZEOF(%s)", 0},
      {172, "CALLCIL", 0, "", "", 0},
  };
  for (const Case& c : cases) {
    const OperatorRow* row = FindOperator(c.number);
    ASSERT_NE(row, nullptr);
    EXPECT_STREQ(row->Mnemonic, c.mnemonic);
    EXPECT_EQ(row->StackEffect, c.effect) << c.mnemonic;
    EXPECT_STREQ(row->CTemplate, c.c);
    EXPECT_STREQ(row->QuilletTemplate, c.quillet);
    EXPECT_EQ(row->Statement, c.statement) << c.mnemonic;
  }
  // "MOD" prints one percent sign between its operands.
  char text[64];
  // The template must hold "%%" for snprintf to print a single '%' between the operands.
  std::snprintf(text, sizeof text, FindOperator(104)->CTemplate, "a", "b");
  EXPECT_STREQ(text, "(a % b)");

  // Every row: no operands, both templates take the same operands, a C
  // statement ends in ";", and the stack effect is the value left (none for
  // a statement) minus the operands taken. EVSET takes one operand from the
  // parameter list, GTRIGO leaves a value, and 167 .. 172 have no templates.
  for (int k = 0; k < kOperatorCount; ++k) {
    const OperatorRow& row = OperatorTable[k];
    const int number = kFirstOperatorNumber + k;
    SCOPED_TRACE(row.Mnemonic);
    for (int kind : row.Operands) EXPECT_EQ(kind, OperandNone);
    const int slots = CountFormatSlots(row.CTemplate);
    EXPECT_EQ(slots, CountFormatSlots(row.QuilletTemplate));
    const std::size_t len = std::strlen(row.CTemplate);
    // The Statement flag must match a trailing ';'. The empty templates of 167..172 therefore
    // count as non-statements.
    EXPECT_EQ(row.Statement == 1, len > 0 && row.CTemplate[len - 1] == ';');
    // EVSET has three slots but an effect of -2, because one operand comes from the parameter
    // list. GTRIGO is a statement yet leaves a value. 167 and above have no templates to count.
    const bool irregular = number == 106 || number == 153 || number >= 167;
    if (!irregular) {
      // Example: ADD is an expression with two slots, so 1 - 2 = -1; POKEB is a statement with
      // four slots, so 0 - 4 = -4.
      EXPECT_EQ(row.StackEffect, (row.Statement ? 0 : 1) - slots);
    }
  }
}

TEST(BytecodeTables, StackEffectsAndOperandsOfAllRows) {
  // Tallies over whole tables: a row copied with a wrong effect or operand
  // kind shifts two of them.
  std::map<int, int> opcodeEffects, operatorEffects, firstKinds;
  int withSecondOperand = 0, statements = 0;
  for (const OpcodeRow& row : OpcodeTable) {
    ++opcodeEffects[row.StackEffect];
    ++firstKinds[row.Operands[0]];
    if (row.Operands[1] != OperandNone) ++withSecondOperand;
  }
  for (const OperatorRow& row : OperatorTable) {
    ++operatorEffects[row.StackEffect];
    statements += row.Statement;
  }
  // The counts add up to 58 opcode rows (0..57). The operator counts below add up to 73
  // (100..172).
  EXPECT_EQ(opcodeEffects, (std::map<int, int>{{-2, 9}, {-1, 20}, {0, 17}, {1, 11}, {2, 1}}));
  EXPECT_EQ(firstKinds, (std::map<int, int>{{OperandNone, 15}, {OperandSHT, 12}, {OperandINT, 2},
                                            {OperandFLT, 2}, {OperandDBL, 2}, {OperandSTR, 2},
                                            {OperandHND, 9}, {OperandOF7, 14}}));
  // The two rows with a second operand are PAVAL and PAREF, an SHT followed by an HND.
  EXPECT_EQ(withSecondOperand, 2);
  EXPECT_EQ(operatorEffects, (std::map<int, int>{{-4, 1}, {-3, 6}, {-2, 4}, {-1, 29}, {0, 32}, {1, 1}}));
  EXPECT_EQ(statements, 11);
}

TEST(BytecodeTables, MnemonicsAreUniqueAndFound) {
  std::set<std::string> seen;
  for (int n = 0; n < kOpcodeCount; ++n) {
    EXPECT_TRUE(seen.insert(OpcodeTable[n].Mnemonic).second) << OpcodeTable[n].Mnemonic;
    // Mnemonics are unique across both tables. An opcode mnemonic is never found among the
    // operators, and lookups match case and blanks exactly.
    EXPECT_EQ(OpcodeNumberOfMnemonic(OpcodeTable[n].Mnemonic), n);
    EXPECT_FALSE(OperatorNumberOfMnemonic(OpcodeTable[n].Mnemonic).has_value());
  }
  for (int k = 0; k < kOperatorCount; ++k) {
    EXPECT_TRUE(seen.insert(OperatorTable[k].Mnemonic).second) << OperatorTable[k].Mnemonic;
    EXPECT_EQ(OperatorNumberOfMnemonic(OperatorTable[k].Mnemonic), kFirstOperatorNumber + k);
  }
  for (const char* unknown : {"", "ends", "ENDS ", "CALL", "ENT2"}) {
    EXPECT_FALSE(OpcodeNumberOfMnemonic(unknown).has_value()) << unknown;
    EXPECT_FALSE(OperatorNumberOfMnemonic(unknown).has_value()) << unknown;
  }
}

TEST(BytecodeTables, ParamTypeRows) {
  struct Case { int row; const char* type; const char* name; };
  const Case cases[] = {
      {0, "? ", ""},          {1, "(?) ", ""},        {3, "int ", ""},
      {7, "double ", ""},     {8, "double * ", ""},   {10, "string *", ""},
      {11, "string ", ""},    {13, "int *", ""},      {15, "char *", ""},
      {17, "int array", ""},  {23, "(?) ", ""},       {24, "char **", ""},
      {25, "int ", "TP_TS"},  {45, "string ", "[]"},  {46, "int ", ""},
      {61, "int ", "ModuleId"}, {80, "int *", "Table[]"}, {92, "int ", "VolumeId"},
      {106, "double ", "Min"}, {140, "int ", "PanId"}, {148, "int ", "Event"},
      {179, "int ", "EventCode"}, {184, "int ", "LnbStatus"}, {185, "int ", "22KhzStatus"},
  };
  for (const Case& c : cases) {
    // TypeText keeps its stored trailing blank ("int "), so the expected texts must include it.
    EXPECT_STREQ(ParamTypeTable[c.row].TypeText, c.type) << c.row;
    EXPECT_STREQ(ParamTypeTable[c.row].Name, c.name) << c.row;
  }
  for (int r = 0; r < kParamTypeCount; ++r) {
    // A name is empty exactly for the rows below kBaseParamTypeCount and for row 46.
    EXPECT_EQ(ParamTypeTable[r].Name[0] == '\0', r < kBaseParamTypeCount || r == 46) << r;
  }
  // MakeParamWord packs a type row and a constant row. ParamTypeRowOf and ParamConstantRowOf must
  // split the word back into the same two rows.
  EXPECT_EQ(ParamTypeRowOf(MakeParamWord(3, 148)), 3);
  EXPECT_EQ(ParamConstantRowOf(MakeParamWord(3, 148)), 148);
  EXPECT_EQ(ParamConstantRowOf(MakeParamWord(13, 185)), 185);
}

TEST(BytecodeTables, FieldsKeepTheirTerminatingZero) {
  for (const OpcodeRow& row : OpcodeTable) {
    // A length strictly below the field width proves that each fixed-width field holds its
    // terminating zero, so STREQ and strlen on it stay inside the field.
    EXPECT_LT(strnlen(row.Mnemonic, kMnemonicField), static_cast<std::size_t>(kMnemonicField));
    EXPECT_LT(strnlen(row.Description, kDescriptionField), static_cast<std::size_t>(kDescriptionField));
  }
  for (const OperatorRow& row : OperatorTable) {
    EXPECT_LT(strnlen(row.CTemplate, kTemplateField), static_cast<std::size_t>(kTemplateField));
    EXPECT_LT(strnlen(row.QuilletTemplate, kTemplateField), static_cast<std::size_t>(kTemplateField));
    EXPECT_LT(strnlen(row.Description, kDescriptionField), static_cast<std::size_t>(kDescriptionField));
  }
  for (const SysCallRow& row : BuiltInSysCalls)
    EXPECT_LT(strnlen(row.Name, kSysCallNameField), static_cast<std::size_t>(kSysCallNameField));
}

TEST(OperandKinds, NamesBothWays) {
  struct Case { int kind; const char* name; };
  const Case cases[] = {{0, "SHT"}, {1, "INT"}, {2, "FLT"}, {3, "DBL"}, {4, "STR"}, {6, "HND"}, {7, "OF7"}};
  for (const Case& c : cases) {
    // Kinds 0..7 except 5 have names, and the lookup works both ways. A name must match exactly,
    // with no blanks and in upper case.
    EXPECT_STREQ(OperandKindName(c.kind), c.name);
    EXPECT_EQ(OperandKindOfName(c.name), c.kind);
  }
  for (int kind : {-1, 5, 8, 127}) EXPECT_EQ(OperandKindName(kind), nullptr) << kind;
  for (const char* name : {"", "sht", "ERR", "SHT "}) EXPECT_FALSE(OperandKindOfName(name).has_value()) << name;
}

TEST(StrongPatch, ReplacesSixRowsAndNothingElse) {
  // A fresh TSysCallTable starts from the built-in rows and is not patched, so the old names are
  // still found.
  TSysCallTable table;
  EXPECT_FALSE(table.StrongPatched());
  EXPECT_EQ(table.NumberOfName("Write_Text_NotAvail"), 567);
  EXPECT_FALSE(table.NumberOfName("DISEqC_Write").has_value());
  EXPECT_EQ(table.NumberOfName("Set_Lnb_Srt"), 335);

  table.ApplyStrongPatch();
  EXPECT_TRUE(table.StrongPatched());

  struct Case { int number; const char* name; std::vector<int> typeRows; };
  const Case cases[] = {
      {550, "Transponder_Search", {15, 13, 3, 3, 3, 3, 3, 13}},
      {542, "Channel_Search", {13, 3, 3, 3, 3, 3, 3, 15, 13}},
      {567, "DISEqC_Write", {15}},
      {565, "Chg_Prefer", {15, 3, 3}},
      {335, "Set_Lnb", {3}},
      {490, "Demux_Set_Key", {15, 3, 3}},
  };
  std::set<int> patchedRows;
  for (const Case& c : cases) {
    // Each patched row is reached through its number, which the patch keeps.
    const SysCallRow* row = table.RowOfNumber(c.number);
    EXPECT_EQ(NameOf(*row), c.name);
    EXPECT_EQ(TypeRows(*row), c.typeRows) << c.name;
    // Words past the new ParamCount are zero, even where the old row had more parameters.
    for (int i = row->ParamCount; i < kSysCallParamWords; ++i) EXPECT_EQ(row->Params[i], 0);
    // Constant rows are gone: Set_Lnb_Srt's 3/184 becomes a plain 3.
    for (int i = 0; i < row->ParamCount; ++i) EXPECT_EQ(ParamConstantRowOf(row->Params[i]), 0);
    EXPECT_EQ(table.NumberOfName(c.name), c.number);
    // Collects the row indices of the patched rows, so the loop below can require every other row
    // to be unchanged byte for byte.
    patchedRows.insert(*SysCallRowOfNumber(c.number));
  }
  EXPECT_STREQ(ParamTypeTable[ParamTypeRowOf(table.RowOfNumber(567)->Params[0])].TypeText, "char *");
  // After the patch the replaced names are no longer found.
  EXPECT_FALSE(table.NumberOfName("Write_Text_NotAvail").has_value());
  EXPECT_FALSE(table.NumberOfName("Set_Lnb_Srt").has_value());
  EXPECT_FALSE(table.NumberOfName("_ERROR_NOT_AVAIL_func_1EA").has_value());
  // The new name is written over the start of the field; what stood behind
  // its terminating 0 stays.
  EXPECT_EQ(std::memcmp(table.RowOfNumber(335)->Name, "Set_Lnb\0Srt", 12), 0);

  for (int r = 0; r < kSysCallRowCount; ++r) {
    const SysCallRow& now = *table.Row(r);
    const SysCallRow& before = BuiltInSysCalls[r];
    // Templates and the reserved field are never touched.
    EXPECT_EQ(std::memcmp(now.CTemplate, before.CTemplate, kTemplateField), 0) << r;
    EXPECT_EQ(std::memcmp(now.QuilletTemplate, before.QuilletTemplate, kTemplateField), 0) << r;
    EXPECT_EQ(std::memcmp(now.Reserved, before.Reserved, kReservedField), 0) << r;
    if (!patchedRows.count(r)) {
      EXPECT_EQ(std::memcmp(&now, &before, sizeof now), 0) << r;
    }
  }

  // A second application changes nothing further; Reset brings the built-in rows back.
  TSysCallTable twice;
  // Applying the patch twice must leave the same bytes as applying it once.
  twice.ApplyStrongPatch();
  twice.ApplyStrongPatch();
  for (int r = 0; r < kSysCallRowCount; ++r)
    EXPECT_EQ(std::memcmp(twice.Row(r), table.Row(r), sizeof(SysCallRow)), 0) << r;
  // Reset copies the built-in rows back and clears the patched flag, so the old names resolve
  // again.
  table.Reset();
  EXPECT_FALSE(table.StrongPatched());
  for (int r = 0; r < kSysCallRowCount; ++r)
    EXPECT_EQ(std::memcmp(table.Row(r), &BuiltInSysCalls[r], sizeof(SysCallRow)), 0) << r;
  EXPECT_EQ(table.NumberOfName("Write_Text_NotAvail"), 567);
}

TEST(StrongPatch, TheProgramTableStartsUnpatched) {
  // The program-wide SysCallTable must stay unpatched; the ini test above reads its names and
  // counts.
  EXPECT_FALSE(SysCallTable.StrongPatched());
  EXPECT_EQ(NameOf(*SysCallTable.RowOfNumber(567)), "Write_Text_NotAvail");
  // Row and RowOfNumber return nullptr outside their ranges: below 0 or from kSysCallRowCount on,
  // and outside 300..832.
  EXPECT_EQ(SysCallTable.Row(-1), nullptr);
  EXPECT_EQ(SysCallTable.Row(kSysCallRowCount), nullptr);
  EXPECT_EQ(SysCallTable.RowOfNumber(299), nullptr);
  EXPECT_EQ(SysCallTable.RowOfNumber(833), nullptr);
}

}  // namespace
}  // namespace zetra
