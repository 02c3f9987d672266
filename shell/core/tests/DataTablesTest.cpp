/*
 * Tests for the tables loaded from the INI data files: variable types and HDL parameter names, the
 * Zetra option list, the instruction table with its completion and call-name lists, and the hex
 * text helpers. These tables are globals, so each test resets or reloads them before checking and
 * must not rely on another test's state. LoadAsm resets the instruction table and feeds text lines
 * through ApplyInstructionLines, skipping the file read. The shipped-file tests read the real data
 * from the source tree.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>

#include "base/text/HexText.h"
#include "base/tables/InstructionTable.h"
#include "base/text/TextLines.h"
#include "base/testing/TestDir.h"
#include "base/tables/VariableTypes.h"
#include "shell/core/ZetraOptions.h"

using namespace vespera;
using namespace vespera::shell;
namespace fs = std::filesystem;

namespace {

// The folder must already exist. The path is returned so the call can be used inline as an
// argument.
fs::path WriteFile(const fs::path& p, const std::string& text) {
  std::ofstream(p, std::ios::binary) << text;
  return p;
}

// The shipped data folder of the source tree.
fs::path ShippedInis() {
  // VESPERA_TEST_SOURCE_DIR must be defined when this file is compiled.
  return fs::path(VESPERA_TEST_SOURCE_DIR) / "data" / "INIs";
}

const TAsmInstr& At(int i) { return InstructionTable[static_cast<std::size_t>(i)]; }

// Loads `text` as asm_inst.ini over a freshly reset table.
InstructionLoadResult LoadAsm(const std::string& text) {
  ResetInstructionTable();
  // Declarations are cleared here as well, so none from an earlier test survives into this load.
  for (auto& e : InstructionTable) e.declaration.clear();
  return ApplyInstructionLines(SplitLines(text));
}

}  // namespace

TEST(VariableTypes, SectionsAndDefaults) {
  TestDir dir("var");
  const auto file = WriteFile(dir.path() / "Var.ini",
                              "[00]\ntype=ALPHA\nparcount=2\nparlen=259\n"
                              "[0a]\nTYPE=TypeA\n"
                              "[HDL]\n00=void\n23=averyverylongname\n0A=ten\n");
  LoadVariableTypes(file);
  EXPECT_EQ(VariableTypeTable[0], (TVariableTypes{"ALPHA", 2, 3}));  // 259 cut to 8 bits
  EXPECT_EQ(VariableTypeTable[10], (TVariableTypes{"TypeA", 1, 1}));
  EXPECT_EQ(VariableTypeTable[5], (TVariableTypes{"???", 1, 1}));
  EXPECT_EQ(HdlParamTypeNames[0], "void");
  EXPECT_EQ(HdlParamTypeNames[10], "ten");
  EXPECT_EQ(HdlParamTypeNames[35], "averyveryl");
  EXPECT_EQ(HdlParamTypeNames[1], "");

  // A missing file empties both tables instead of keeping the previous load.
  LoadVariableTypes(dir.path() / "missing.ini");
  EXPECT_EQ(VariableTypeTable[0], TVariableTypes{});
  EXPECT_EQ(HdlParamTypeNames[0], "");
}

TEST(VariableTypes, ShippedFileNamesEveryType) {
  LoadVariableTypes(ShippedInis() / "Var.ini");
  const char* names[] = {"ALPHA", "ALPHANU", "INTEGER", "REAL",   "Type4", "Type5",
                         "FORMAT", "Type7",  "TEXT",    "MEMORY", "TypeA"};
  for (int i = 0; i < kVariableTypeCount; ++i) EXPECT_EQ(VariableTypeTable[static_cast<std::size_t>(i)].type, names[i]);
  for (const std::string& n : HdlParamTypeNames) {
    EXPECT_FALSE(n.empty());
    // Every shipped HDL name fits within kHdlParamNameMax.
    EXPECT_LE(n.size(), kHdlParamNameMax);
  }
}

TEST(ZetraOptions, LinesAreKeptInOrderWithoutTheirEndings) {
  TestDir dir("zopt");
  // CRLF endings are removed, but empty lines, inner double blanks and trailing blanks are kept.
  // The last line needs no ending.
  ASSERT_TRUE(LoadZetraOptionList(WriteFile(dir.path() / "z.ini", "-s  decompile\r\n\r\n-q quiet \r\n-x last")));
  EXPECT_EQ(ZetraOptionList, (std::vector<std::string>{"-s  decompile", "", "-q quiet ", "-x last"}));
  std::string error;
  // A missing file returns false, empties the list and fills the error text.
  EXPECT_FALSE(LoadZetraOptionList(dir.path() / "none.ini", &error));
  EXPECT_TRUE(ZetraOptionList.empty());
  EXPECT_FALSE(error.empty());
}

// A word lists option words one after another, single letters or longer ones such as W0012. Each
// line whose option word appears is marked. Joining the marked lines gives their words back in
// list order, so "xQZs" returns "sQx", and Z, which names no line, is dropped. Here "no dash" and
// "-nodescription" are never marked.
TEST(ZetraOptions, AWordMarksTheLinesItNamesAndComesBackInListOrder) {
  const std::vector<std::string> list = {"-s decompile", "-q quiet", "-O source", "-W0012 no W12", "-Q hints",
                                         "no dash", "-nodescription", "-x in place"};
  struct Case {
    const char* word;
    std::vector<bool> marked;
    const char* again;
  };
  const Case cases[] = {
      {"sqOW0012Q", {true, true, true, true, true, false, false, false}, "sqOW0012Q"},
      {"xQZs", {true, false, false, false, true, false, false, true}, "sQx"},  // Z names no line: dropped
      {"W0013", {false, false, false, false, false, false, false, false}, ""},
      {"", {false, false, false, false, false, false, false, false}, ""},
  };
  for (const Case& c : cases) {
    const std::vector<bool> marked = MarkZetraOptions(list, c.word);
    EXPECT_EQ(marked, c.marked) << c.word;
    EXPECT_EQ(JoinZetraOptions(list, marked), c.again) << c.word;
  }
  EXPECT_EQ(ZetraOptionWordOf("-W0012 no W12"), "W0012");
  // A blank right after the dash leaves no option word.
  EXPECT_EQ(ZetraOptionWordOf("- nothing"), "");
}

TEST(ZetraOptions, ShippedFileHasOneOptionPerLine) {
  ASSERT_TRUE(LoadZetraOptionList(ShippedInis() / "ZetraOpt.ini"));
  ASSERT_GE(ZetraOptionList.size(), 30u);
  for (const std::string& line : ZetraOptionList) {
    // Each shipped line must be "-", then an option word, then a blank, then a description, with
    // no part empty.
    ASSERT_GE(line.size(), 4u) << line;
    EXPECT_EQ(line[0], '-') << line;
    const std::size_t blank = line.find(' ');
    ASSERT_NE(blank, std::string::npos) << line;
    EXPECT_GT(blank, 1u) << line;
    EXPECT_LT(blank + 1, line.size()) << line;
  }
  // The option words the settings use by default are made of listed letters.
  for (const char* letter : {"-s", "-q", "-O", "-Q", "-B", "-b", "-a", "-v", "-c", "-d", "-p", "-x", "-w"})
    EXPECT_TRUE(std::any_of(ZetraOptionList.begin(), ZetraOptionList.end(),
                            [&](const std::string& l) { return l.rfind(std::string(letter) + " ", 0) == 0; }))
        << letter;
}

// The default name is "func" plus the index as four upper-case hex digits: 832 = 0x340 gives
// "func0340". Each default entry is marked Undefined.
TEST(InstructionTable, DefaultsBeforeAnyFile) {
  ResetInstructionTable();
  EXPECT_EQ(At(0).name, "func0000");
  EXPECT_EQ(At(0x2AB).name, "func02AB");
  EXPECT_EQ(At(832).name, "func0340");
  EXPECT_EQ(At(5).oplen, 2);
  EXPECT_EQ(At(5).type, "function");
  EXPECT_EQ(At(5).comment, "????");
  EXPECT_EQ(At(5).Undefined, 1);
  EXPECT_EQ(At(5).pop, 0);
}

TEST(InstructionTable, LineRules) {
  const auto r = LoadAsm(
      "name=ZERO\n"               // before any header: entry 0
      "[0001]\r\n"                // header with a CR left by another editor
      "name=first\r\n"
      "NAME=Second\r\n"            // capitals match, later line wins
      "comment= spaced \r\n"       // blanks after "=" stay
      "parlen=4\n"
      "par=int\n"
      "popcount=3\n"               // a prefix match: a pop line
      "names=prefix\n"             // a name line
      "modpush=2\n"
      "peek=-1\n"
      "declaration=HLT(code);\n"
      "mnem\n"                     // no "=": the whole line
      "unknown=7\n"
      "; comment=ignored\n"
      "\n"
      "[01]\n"                     // 4 characters: not a header, no key
      "shift=5\n"
      "[00ab]\n"                   // lower-case digits: selects nothing
      "name=lost\n"
      "[0341]\n"                   // beyond the table: selects nothing
      "name=lost too\n"
      "[0340]\n"
      "oplen=0x10\n"
      "[0001]\n"                   // a later header continues the entry
      "type=jump\n");
  // Entry 0 took its name from a line before any header but stays Undefined, while entry 1,
  // selected by a header, is marked defined.
  ASSERT_TRUE(r.ok) << r.error;
  EXPECT_EQ(At(0).name, "ZERO");
  EXPECT_EQ(At(0).Undefined, 1);
  const TAsmInstr& e = At(1);
  // "names=prefix" is read as a name line and, coming last, wins over "first" and "Second".
  EXPECT_EQ(e.name, "prefix");
  EXPECT_EQ(e.comment, " spaced ");
  EXPECT_EQ(e.parlen, 4);
  EXPECT_EQ(e.par, "int");
  EXPECT_EQ(e.pop, 3);
  EXPECT_EQ(e.modpush, 2);
  // modpush does not set modpop.
  EXPECT_EQ(e.modpop, 0);
  EXPECT_EQ(e.peek, -1);
  EXPECT_EQ(e.shift, 5);
  EXPECT_EQ(e.mnem, "mnem");
  EXPECT_EQ(e.declaration, "HLT(code);");
  EXPECT_EQ(e.type, "jump");
  EXPECT_EQ(e.Undefined, 0);
  EXPECT_EQ(At(0xAB).name, "func00AB");
  EXPECT_EQ(At(0xAB).Undefined, 1);
  // "0x10" is read as hex, 16. Entry 832 is the last one a header can select; 0x341 selects
  // nothing.
  EXPECT_EQ(At(832).oplen, 16);
  EXPECT_EQ(At(832).Undefined, 0);
  for (const auto& instr : InstructionTable) EXPECT_NE(instr.name, "lost too");
}

// Loading stops at the bad number. Lines read before it stay applied ("A"), and entry 3 after it
// keeps its default name.
TEST(InstructionTable, ABadNumberStopsTheLoadAndAMissingFileKeepsTheDefaults) {
  const auto r = LoadAsm("[0002]\nname=A\npop=x1\n[0003]\nname=B\n");
  EXPECT_FALSE(r.ok);
  EXPECT_EQ(r.error, "'x1' is not a valid integer value");
  EXPECT_EQ(At(2).name, "A");
  EXPECT_EQ(At(3).name, "func0003");

  TestDir dir("asm");
  ResetInstructionTable();
  const auto missing = LoadInstructionTable(dir.path() / "asm_inst.ini");
  EXPECT_FALSE(missing.ok);
  // The error starts with the quoted path and carries more text after it.
  EXPECT_EQ(missing.error.rfind("Cannot open file \"" + (dir.path() / "asm_inst.ini").string() + "\". ", 0), 0u)
      << missing.error;
  EXPECT_GT(missing.error.size(), ("Cannot open file \"" + (dir.path() / "asm_inst.ini").string() + "\". ").size());
  EXPECT_EQ(At(7).name, "func0007");
  EXPECT_EQ(At(7).Undefined, 1);
}

// Each completion line is the type, a blank, the column and style markers, the bold name and the
// parameters. Anything after ")" is dropped ("Call(a)x"). A declaration with no "(" is used whole
// as the name. Where the table expects it, a leading type word ("int") takes the type column. The
// insert list holds the bare name at the same index.
TEST(CompletionLists, DisplayLinesAndCallNames) {
  ASSERT_TRUE(LoadAsm("[0001]\nname=HLT\ntype=function\ndeclaration=Halt(code);\n"
                      "[0003]\ndeclaration=Ret();\n"
                      "[0010]\nname=call\ntype=function\ndeclaration=Call(a)x\n"
                      "[006D]\nname=add\ntype=secondary\ndeclaration=int Add(a, b);\n"
                      "[0095]\nname=neg\ntype=secondary\ndeclaration=Neg(a);\n"
                      "[012C]\nname=Open\ntype=function\ndeclaration=Open(name, mode);\n"
                      "[012D]\nname=NoParen\ndeclaration=Plain;\n")
                  .ok);
  BuildCompletionLists();
  // 3 plain + 105 + 106, 107 + 18 split + 28 operators + 2 named system calls.
  ASSERT_EQ(CompletionItemList.size(), 3u + 1 + 2 + 18 + 28 + 2);
  ASSERT_EQ(CompletionInsertList.size(), CompletionItemList.size());

  auto find = [](const std::string& insert) {
    const auto it = std::find(CompletionInsertList.begin(), CompletionInsertList.end(), insert);
    return it == CompletionInsertList.end() ? std::string("(none)")
                                            : CompletionItemList[static_cast<std::size_t>(it - CompletionInsertList.begin())];
  };
  EXPECT_EQ(CompletionItemList[0], "function  \\column{}\\style{+B}Halt\\style{-B}(code)");
  EXPECT_EQ(CompletionInsertList[0], "Halt");
  EXPECT_EQ(CompletionItemList[2], "function  \\column{}\\style{+B}Call\\style{-B}(a)");
  EXPECT_EQ(find("Add"), "int   \\column{}\\style{+B}Add\\style{-B}(a, b)");  // split: the type word and its blank
  EXPECT_EQ(find("Neg"), "secondary  \\column{}\\style{+B}Neg\\style{-B}(a)");  // 149 is plain
  EXPECT_EQ(find("Open"), "function  \\column{}\\style{+B}Open\\style{-B}(name, mode)");
  EXPECT_EQ(find("Plain;"), "function  \\column{}\\style{+B}Plain;\\style{-B}");
  // An operator never named still has a line (empty declaration); entry 110 is split.
  EXPECT_EQ(CompletionItemList[3 + 1 + 2 + 1], "  \\column{}\\style{+B}\\style{-B}");

  ASSERT_GE(CallNameList.size(), 6u);
  EXPECT_EQ(CallNameList[0], "HALT");
  EXPECT_EQ(CallNameList[1], "RET");
  EXPECT_EQ(CallNameList[2], "CALL");
  // Entry 0x69 has no declaration, so its call name is its default name in capitals.
  EXPECT_EQ(CallNameList[3], "FUNC0069");
  EXPECT_EQ(CallNameList.size(), 3u + 3 + 18 + 28 + 2);
  // Open (0x12C) comes second to last and NoParen (0x12D) last.
  EXPECT_EQ(CallNameList[CallNameList.size() - 2], "OPEN");
  // 700 is 0x2BC, which this load never named, so it gets no call name.
  EXPECT_EQ(std::count(CallNameList.begin(), CallNameList.end(), "FUNC02BC"), 0);  // 700, never named
}

TEST(InstructionTable, ShippedFileLoadsEveryInstruction) {
  const fs::path file = ShippedInis() / "asm_inst.ini";
  ResetInstructionTable();
  const auto r = LoadInstructionTable(file);
  ASSERT_TRUE(r.ok) << r.error;
  // The shipped file must define entries 0 to 57, 100 to 172, and every system call from
  // kFirstSystemCall on.
  for (int i = 0; i <= 57; ++i) EXPECT_EQ(At(i).Undefined, 0) << i;
  for (int i = 100; i <= 172; ++i) EXPECT_EQ(At(i).Undefined, 0) << i;
  for (int i = kFirstSystemCall; i < kInstructionCount; ++i) EXPECT_EQ(At(i).Undefined, 0) << i;
  EXPECT_EQ(At(0).name, "ENDS");
  BuildCompletionLists();
  EXPECT_EQ(CompletionInsertList.size(), CompletionItemList.size());
  // The shipped file gives one completion line to each system call.
  EXPECT_EQ(CompletionItemList.size(), 3u + 1 + 2 + 18 + 28 + (kInstructionCount - kFirstSystemCall));
}

// UpperHexText writes exactly the given number of upper-case digits, keeping only the low bits:
// 0x1FF in 2 digits is "FF". UpperHexValue reads the text back, so the expected value is the input
// masked to the width.
TEST(HexText, WritesFixedWidthUpperCaseAndReadsItBack) {
  struct Case {
    std::uint32_t value;
    int digits;
    const char* text;
  };
  const Case cases[] = {{0, 2, "00"},          {0x0A, 2, "0A"},     {0x1FF, 2, "FF"},  // cut to the width
                        {0x2AB, 4, "02AB"},    {0xABCDEF, 6, "ABCDEF"},
                        {0xFFFFFFFF, 8, "FFFFFFFF"}};
  for (const Case& c : cases) {
    EXPECT_EQ(UpperHexText(c.value, c.digits), c.text) << c.value;
    // The 8-digit mask is written out because 1u << 32 is undefined behaviour for a 32-bit
    // unsigned.
    EXPECT_EQ(UpperHexValue(c.text), c.value & (c.digits == 8 ? 0xFFFFFFFFu : (1u << (4 * c.digits)) - 1))
        << c.text;
  }
  // Empty text, lower-case digits, non-hex characters, more than 8 digits and a leading blank are
  // all rejected.
  for (const char* bad : {"", "0a", "12G", "123456789", " 1"}) EXPECT_FALSE(UpperHexValue(bad)) << '"' << bad << '"';
}
