/*
 * Tests reading compiled code back into instruction values and comparing those values.
 * FirstDifference is checked in both argument orders: listing lines and operand spelling are
 * ignored, while opcode, value, kind, branch target, text, operand count, list length and being
 * cut short all count. DecodeInstructions is run on a code area laid out by hand. A code area that
 * ends inside an operand must give one cut-short instruction that matches nothing. ReadCodeLines
 * is checked on listing text, with errors numbered from the block's first line.
 */
#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

#include "zetra/script/CodeLines.h"
#include "zetra/script/CodeReadBack.h"
#include "zetra/script/InstructionDecoder.h"
#include "zetra/script/CompiledScript.h"
#include "zetra/script/testing/InstructionValues.h"
#include "zetra/tables/Opcodes.h"

namespace {

using zetra::CodeInstruction;
using zetra::CodeOperand;
using zetra_test::Operand;
using List = std::vector<CodeInstruction>;

// An instruction of the listing's line `line`.
CodeInstruction Instruction(int number, int line, std::vector<CodeOperand> operands) {
  // The shared helper takes no line, so it is set afterwards; the cases below show FirstDifference
  // ignores it.
  CodeInstruction in = zetra_test::Instruction(number, std::move(operands));
  in.Line = line;
  return in;
}

// PUSHT SHT 5; BRA to instruction 1; PUSTR STR <ab>; ENDS SHT 0.
List Listed() {
  // The OF7 value is the branch target's index in the list (0, the first instruction), not a byte
  // distance.
  return {Instruction(zetra::kPUSHT, 3, {Operand(zetra::OperandSHT, 5)}),
          Instruction(zetra::kBRA, 4, {Operand(zetra::OperandOF7, 0)}),
          Instruction(zetra::kPUSTR, 5, {Operand(zetra::OperandSTR, 0, "ab")}),
          Instruction(zetra::kENDS, 6, {Operand(zetra::OperandSHT, 0)})};
}

TEST(CodeReadBack, FirstDifferenceNamesTheFirstInstructionThatDiffers) {
  struct Case {
    const char* What;
    void (*Change)(List&);
    // The index of the first instruction that differs, or nullopt when the lists match.
    std::optional<std::size_t> At;
  };
  const Case cases[] = {
      {"the same", [](List&) {}, std::nullopt},
      {"lines do not count", [](List& l) { l[2].Line = 0; }, std::nullopt},
      {"opcode differs", [](List& l) { l[0].Number = zetra::kPUINT; }, 0},
      {"operand value differs", [](List& l) { l[0].Operands[0].Value = 6; }, 0},
      {"operand kind differs", [](List& l) { l[3].Operands[0].Kind = zetra::OperandINT; }, 3},
      {"branch target differs", [](List& l) { l[1].Operands[0].Value = 2; }, 1},
      {"text bytes differ", [](List& l) { l[2].Operands[0].Bytes = "aB"; }, 2},
      {"an operand lost", [](List& l) { l[2].Operands.clear(); }, 2},
      {"one list longer", [](List& l) { l.push_back(Instruction(zetra::kNOP, 7, {})); }, 4},
      {"cut short by the end of the code", [](List& l) { l[3].CutShort = true; }, 3},
      {"spelled otherwise", [](List& l) { l[0].Operands[0].Text = "0x5"; }, std::nullopt},
      {"one list shorter", [](List& l) { l.pop_back(); }, 3},
  };
  for (const Case& c : cases) {
    List decoded = Listed();
    c.Change(decoded);
    // Each change is compared in both orders, so neither argument is treated as the reference.
    EXPECT_EQ(zetra::FirstDifference(Listed(), decoded), c.At) << c.What;
    EXPECT_EQ(zetra::FirstDifference(decoded, Listed()), c.At) << c.What << " (the other way round)";
  }
}

TEST(CodeReadBack, DecodesOperandsByValueAndBranchesByTheirTarget) {
  // PUSHT SHT -1; PUINT (pad) INT 0x12345678; BRA -3 (to instruction 1); PUSTR STR <ab>;
  // PUSHV (pad) HND <2.7>; ENDS SHT 0.
  zetra::CompiledScript script;
  // Offsets: PUSHT at 0; PUINT at 4 with a zero pad word at 6 so its int starts at 8; BRA at 12
  // with distance -3 counted in instructions from the next one (index 3 - 3 = 0); PUSTR at 16 with
  // length 2, "ab" and a zero word; PUSHV at 24, padded so its handle sits at 28; ENDS at 32.
  script.Code = {0, 4, 0xFF, 0xFF, 0, 5, 0, 0,  0x12, 0x34, 0x56, 0x78, 0, 18, 0xFF, 0xFD, 0, 8,
                 0, 2, 'a',  'b',  0, 0, 0, 11, 0,    0,    0,    2,    0, 7,  0,    0,    0, 0};
  std::vector<std::uint8_t> image;
  ASSERT_TRUE(script.Write(image));
  const auto view = zetra::CompiledScriptView::Read(image);
  ASSERT_TRUE(view);
  // SHT -1 decodes as the unsigned word 0xFFFF, and the handle packs class 2 in its high word and
  // variable 7 in its low word.
  const List expected = {Instruction(zetra::kPUSHT, 0, {Operand(zetra::OperandSHT, 0xFFFF)}),
                         Instruction(zetra::kPUINT, 0, {Operand(zetra::OperandINT, 0x12345678)}),
                         Instruction(zetra::kBRA, 0, {Operand(zetra::OperandOF7, 0)}),
                         Instruction(zetra::kPUSTR, 0, {Operand(zetra::OperandSTR, 0, "ab")}),
                         Instruction(zetra::kPUSHV, 0, {Operand(zetra::OperandHND, 0x20007)}),
                         Instruction(zetra::kENDS, 0, {Operand(zetra::OperandSHT, 0)})};
  const List decoded = zetra::DecodeInstructions(*view);
  // On failure, prints the first decoded instruction that differs.
  EXPECT_EQ(zetra::FirstDifference(expected, decoded), std::nullopt)
      << zetra::DescribeInstruction(decoded, zetra::FirstDifference(expected, decoded).value_or(0));
}

TEST(CodeReadBack, AnOperandTheCodeAreaEndsInsideOfIsNoInstructionAListGives) {
  // PUINT whose INT lacks its last word; PUSTR whose text runs past the code area.
  for (const std::vector<std::uint8_t>& code :
       {std::vector<std::uint8_t>{0, 5, 0, 0, 0, 1}, std::vector<std::uint8_t>{0, 8, 0, 9, 'a', 'b'}}) {
    zetra::CompiledScript script;
    script.Code = code;
    std::vector<std::uint8_t> image;
    ASSERT_TRUE(script.Write(image));
    const auto view = zetra::CompiledScriptView::Read(image);
    ASSERT_TRUE(view);
    const List decoded = zetra::DecodeInstructions(*view);
    ASSERT_EQ(decoded.size(), 1u);
    EXPECT_TRUE(decoded[0].CutShort);
    // Not even the instruction the missing words would make whole.
    const List whole = {Instruction(code[1], 0, decoded[0].Operands)};
    EXPECT_EQ(zetra::FirstDifference(whole, decoded), 0u);
    EXPECT_NE(zetra::DescribeInstruction(decoded, 0).find(", which the code area ends inside of"), std::string::npos);
  }
}

// The block's lines read apart from the assembler: the columns the decompile writes are passed over
// where it writes them, a text ends at its first ">", and an instruction stands whole on its line;
// any other word is named with its line.
TEST(CodeLines, ReadsEachLineAsTheListingWritesIt) {
  struct Case {
    const char* Lines;  // the block's lines from its first line, line 10 of the listing
    std::vector<int> Numbers;  // the instructions read (none when refused)
    // 0 when the block is read without error; otherwise the listing line, counted from 10.
    int ErrorLine;
    const char* Error;
  };
  const Case cases[] = {
      {"#Script t.cpi\n       PUSTR    STR <a;b>  ; Push String\n       POP   // a note", {zetra::kPUSTR, zetra::kPOP},
       0, ""},
      {"(00)(01)(00)(00)(00) L0002: OP_0004  0001   PUSHT    SHT 1\n        OP_000F   POP\nOP_0159 CALL <345, X>",
       {zetra::kPUSHT, zetra::kPOP, 345}, 0, ""},
      {"L1: PUSHT SHT 1\n BRA OF7 L1", {zetra::kPUSHT, zetra::kBRA}, 0, ""},
      {"POP\nPUSTR STR <st>ep>", {}, 11, "STR <st> is followed by <ep>> on its line"},
      {"PUSTR STR <ab> POP", {}, 10, "STR <ab> is followed by <POP> on its line"},
      {"PUSTR STR step>", {}, 10, "STR step> is not <...> on its line"},
      {"POP\nPUINT INT\n 0x5", {}, 11, "PUINT of this line without its INT operand on its line"},
      {"POP (00)(00)(00)(00)(00)", {}, 10, "<(00)(00)(00)(00)(00)> is no instruction"},
      {"(00)(00) POP", {}, 10, "<(00)(00)> is no instruction"},
      {"POP OP_000F POP", {}, 10, "<OP_000F> is no instruction"},
      {"OP_0004 0001\nPUSHT SHT 1", {}, 10, "the column OP_0004 stands before no instruction of its line"},
      {"/*       POP*/", {}, 10, "</*> is no instruction"},
      {"OP_003A_UNKNOW", {}, 10, "<OP_003A_UNKNOW> is no instruction"},
  };
  const zetra::ClassTable classes;
  for (const Case& c : cases) {
    const zetra::CodeLinesReading reading = zetra::ReadCodeLines(c.Lines, 10, classes);
    EXPECT_EQ(reading.ErrorLine, c.ErrorLine) << c.Lines;
    // An error must begin with the expected text; an empty expectation passes any text, so the
    // success cases rest on ErrorLine being 0.
    EXPECT_EQ(reading.Error.find(c.Error), 0u) << c.Lines << ": " << reading.Error;
    // Instructions are compared only for blocks that were read whole.
    if (c.ErrorLine != 0) continue;
    std::vector<int> numbers;
    for (const CodeInstruction& in : reading.Instructions) numbers.push_back(in.Number);
    EXPECT_EQ(numbers, c.Numbers) << c.Lines;
  }
}

}  // namespace
