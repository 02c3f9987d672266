// The instruction value between the listing and the code: the one encoder writes the layout's
// bytes, the one decoder reads them back into the same values (an operand the code area ends
// inside of is a decode error), and the one printer writes a value as each writer's line.
#include <gtest/gtest.h>

#include <bit>
#include <cstdint>
#include <random>
#include <string>
#include <vector>

#include "zetra/script/CompiledScript.h"
#include "zetra/script/InstructionDecoder.h"
#include "zetra/script/InstructionEncoder.h"
#include "zetra/script/InstructionPrinter.h"
#include "zetra/script/testing/CodeWriter.h"
#include "zetra/script/testing/InstructionValues.h"
#include "zetra/tables/Opcodes.h"

namespace zetra {
namespace {

using Bytes = std::vector<std::uint8_t>;

Bytes Slice(const Bytes& bytes, std::size_t from, std::size_t count) {
  return Bytes(bytes.begin() + static_cast<std::ptrdiff_t>(from), bytes.begin() + static_cast<std::ptrdiff_t>(from + count));
}

using zetra_test::Instruction;
using zetra_test::Operand;

// The code area `code` in a script of no classes, for the decoder.
Bytes Script(const Bytes& code) {
  CompiledScript script;
  script.Code = code;
  Bytes file;
  EXPECT_TRUE(script.Write(file));
  return file;
}

std::vector<CodeInstruction> Decoded(const Bytes& file) {
  const auto view = CompiledScriptView::Read(file);
  EXPECT_TRUE(view);
  return view ? DecodeInstructions(*view) : std::vector<CodeInstruction>{};
}

TEST(InstructionEncoder, AlignsEachOperandFromTheCodesFirstByte) {
  struct Case {
    const char* What;
    std::vector<CodeInstruction> List;
    std::size_t From;
    Bytes Expected;
  };
  const CodeInstruction nop = Instruction(kNOP, {Operand(OperandSHT, 0)});
  const Case cases[] = {
      {"an INT after a number at offset 8: a zero word, the value at 12",
       {nop, nop, Instruction(kPUINT, {Operand(OperandINT, 0x01020304)})},
       8,
       {0, 5, 0, 0, 1, 2, 3, 4}},
      {"an INT after a number at offset 10: no pad",
       {nop, nop, Instruction(kRET), Instruction(kPUINT, {Operand(OperandINT, 0xFFFFFFFF)})},
       10,
       {0, 5, 0xFF, 0xFF, 0xFF, 0xFF}},
      {"a DBL after a number at offset 0: six zero bytes, the value at 8",
       {Instruction(kPUDBL, {Operand(OperandDBL, std::bit_cast<std::uint64_t>(1.0))})},
       0,
       {0, 7, 0, 0, 0, 0, 0, 0, 0x3F, 0xF0, 0, 0, 0, 0, 0, 0}},
      {"texts of odd and even length: the 0, and a pad 0 after the even one",
       {Instruction(kPUSTR, {Operand(OperandSTR, 0, "abc")}), Instruction(kPUSTR, {Operand(OperandSTR, 0, "ab")})},
       0,
       {0, 8, 0, 3, 'a', 'b', 'c', 0, 0, 8, 0, 2, 'a', 'b', 0, 0}},
      {"a handle, the event word and a system call",
       {Instruction(kPUSHV, {Operand(OperandHND, 0x20007)}), Instruction(kEVSET, {Operand(OperandSHT, 186)}),
        Instruction(300)},
       0,
       {0, 11, 0, 0, 0, 2, 0, 7, 0, 106, 0, 186, 0x01, 0x2C}},
      {"a branch back to the instruction before it: its distance from the next one",
       {nop, nop, nop, nop, Instruction(kBRA, {Operand(OperandOF7, 3)})},
       16,
       {0, 18, 0xFF, 0xFE}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.What);
    const Bytes code = EncodeInstructions(c.List);
    ASSERT_GE(code.size(), c.From + c.Expected.size());
    EXPECT_EQ(Slice(code, c.From, c.Expected.size()), c.Expected);
    std::size_t end = 0;
    for (const CodeInstruction& in : c.List) end = EncodedEnd(in, end);
    EXPECT_EQ(end, code.size());
  }
}

// Random lists of every number with the operands its row gives, encoded and decoded: the same
// values come back, and encoded again the same bytes.
TEST(InstructionDecoder, ReadsBackWhatTheEncoderWrites) {
  std::mt19937 random(64);
  auto operand = [&](int kind) {
    switch (kind) {
      case OperandSHT: return Operand(kind, random() & 0xFFFF);
      case OperandINT:
      case OperandHND: return Operand(kind, random());
      case OperandFLT:
      case OperandDBL: return Operand(kind, static_cast<std::uint64_t>(random()) << 32 | random());
      case OperandSTR: return Operand(kind, 0, std::string(random() % 6, static_cast<char>('a' + random() % 26)));
      default: return Operand(kind, random() % 40);  // OF7: an instruction of the list, before or after
    }
  };
  for (int round = 0; round < 200; ++round) {
    std::vector<CodeInstruction> list;
    for (int k = 0; k < 30; ++k) {
      const int family = static_cast<int>(random() % 3);
      const int number = family == 0   ? static_cast<int>(random() % kOpcodeCount)
                         : family == 1 ? kFirstOperatorNumber + static_cast<int>(random() % kOperatorCount)
                                       : kFirstSysCallNumber + static_cast<int>(random() % 500);
      CodeInstruction in = Instruction(number);
      for (const OperandKind kind : OperandsOf(number))
        if (kind != OperandNone) in.Operands.push_back(operand(kind));
      list.push_back(in);
    }
    const Bytes code = EncodeInstructions(list);
    const std::vector<CodeInstruction> decoded = Decoded(Script(code));
    ASSERT_EQ(decoded.size(), list.size()) << "round " << round;
    for (std::size_t k = 0; k < list.size(); ++k)
      EXPECT_TRUE(SameInstruction(decoded[k], list[k])) << "round " << round << ", instruction " << k;
    EXPECT_EQ(EncodeInstructions(decoded), code) << "round " << round;
  }
}

// Every instruction whose operand the code area ends inside of, wherever it is cut: the decoder
// reads it as cut short (its missing words 0), reads nothing after it, and it is no instruction
// the whole one is.
TEST(InstructionDecoder, AnOperandTheCodeEndsInsideOfIsCutShort) {
  const std::vector<CodeInstruction> whole = {
      Instruction(kPUINT, {Operand(OperandINT, 0x00010000)}),
      Instruction(kPUDBL, {Operand(OperandDBL, std::bit_cast<std::uint64_t>(2.0))}),
      Instruction(kPUSTR, {Operand(OperandSTR, 0, "text")}),
      Instruction(kPAVAL, {Operand(OperandSHT, 0), Operand(OperandHND, 0x10002)}),
      Instruction(kEVCLR, {Operand(OperandSHT, 186)}),
  };
  for (const CodeInstruction& in : whole) {
    const Bytes code = EncodeInstructions(std::vector<CodeInstruction>{in});
    for (std::size_t cut = 2; cut < code.size(); cut += 2) {
      SCOPED_TRACE(testing::Message() << "instruction " << in.Number << " cut to " << cut << " bytes");
      const std::vector<CodeInstruction> decoded = Decoded(Script(Slice(code, 0, cut)));
      ASSERT_EQ(decoded.size(), 1u);
      EXPECT_TRUE(decoded[0].CutShort);
      EXPECT_EQ(decoded[0].Number, in.Number);
      EXPECT_FALSE(SameInstruction(decoded[0], in));
    }
    EXPECT_FALSE(Decoded(Script(code))[0].CutShort);
  }
}

TEST(InstructionPrinter, WritesEachWritersLine) {
  const CodeLineStyle plain{9, false, 0, false, false};
  const CodeLineStyle decompiler{9, false, 50, true, false};
  const CodeLineStyle columns{9, true, 90, true, false};
  CodeInstruction branch = Instruction(kBRA, {Operand(OperandOF7, 2)});
  branch.Index = 5;  // back to instruction 3, from 1
  CodeInstruction call = Instruction(kModuleLoad);
  CodeInstruction named = Instruction(0x1C5);
  named.Name = "func_1C5";
  CodeInstruction handle = Instruction(kPAVAL, {Operand(OperandSHT, 0), Operand(OperandHND, 0x10002)});
  handle.Operands[1].Text = "<menu.item>";
  struct Case {
    CodeInstruction In;
    CodeLineStyle Style;
    std::string Line;
  };
  const Case cases[] = {
      {Instruction(kPUSHT, {Operand(OperandSHT, 0xFFFD)}), decompiler, "PUSHT    SHT -3" + std::string(35, ' ')},
      {Instruction(kPUINT, {Operand(OperandINT, 0)}), plain, "PUINT    INT 0"},
      {Instruction(kPUINT, {Operand(OperandINT, 0xFFFFFFFF)}), plain, "PUINT    INT 0xFFFFFFFF"},
      {Instruction(kPUDBL, {Operand(OperandDBL, std::bit_cast<std::uint64_t>(0.1))}), plain,
       "PUDBL    DBL 0.100000"},
      {Instruction(kPUSTR, {Operand(OperandSTR, 0, "a\n>\x01\\")}), plain, "PUSTR    STR <a\\n\\f\\0x01\\0x5C>"},
      {Instruction(kPUSHV, {Operand(OperandHND, 0x00030012)}), plain, "PUSHV    HND <_ERROR_0003._ERROR_0012>"},
      {Instruction(kPUINT, {SpelledOperand(OperandINT, "$X")}), kCompilerLines, "PUINT    INT $X"},
      {Instruction(kBRA, {SpelledOperand(OperandOF7, "L0004")}), kCompilerNarrowLines, "BRA     OF7 L0004"},
      {branch, plain, "BRA      OF7 L0003"},
      {call, plain, "CALL     <451, Module_Load>"},
      {named, plain, "CALL     <453, func_1C5>"},
      {Instruction(kTOVAL), kCompilerLines, "TOVAL"},
      {Instruction(kPUINT, {SpelledOperand(OperandINT, "")}), kCompilerLines, "PUINT    INT "},
      {Instruction(kCLOSESTREAM), decompiler, "CLOSESTREAM" + std::string(39, ' ')},
      {Instruction(58), decompiler, "OP_003A_UNKNOW"},
      {handle, decompiler, "PAVAL    SHT 0 HND <menu.item>" + std::string(20, ' ')},
      {handle, columns, "OP_0032  0000  0001  0002        PAVAL    SHT 0 HND <menu.item>" + std::string(27, ' ')},
      {branch, columns, "OP_0012  FFFC                    BRA      OF7 L0003" + std::string(39, ' ')},
      {Instruction(kEVSET, {Operand(OperandSHT, 186)}), columns,
       "OP_006A  00BA                    EVSET    SHT 186" + std::string(41, ' ')},
      {Instruction(kADD), columns, "OP_0064                          ADD" + std::string(54, ' ')},
      {call, columns, "OP_01C3                          CALL     <451, Module_Load>" + std::string(30, ' ')},
  };
  for (const Case& c : cases) EXPECT_EQ(PrintInstruction(c.In, c.Style), c.Line);
  // A decompiled operand is written as far as its first 0 byte, as the listing always wrote it.
  handle.Operands[1].Text = std::string("<menu.it\0em>", 12);
  EXPECT_EQ(PrintInstruction(handle, decompiler), "PAVAL    SHT 0 HND <menu.it" + std::string(23, ' '));
}

// The test's code writer is the program's encoder over the values it gathers, a branch set by the
// instruction it reaches once that is known.
TEST(InstructionEncoder, TheTestsCodeWriterWritesThroughIt) {
  zetra_test::CodeWriter code;
  for (int k = 0; k < 4; ++k) code.Instruction(kNOP);
  const int branch = code.Instruction(kBRA);
  code.Of7(0);
  EXPECT_EQ(code.Size(), 12u);
  code.Target(branch, 4);
  EXPECT_EQ(branch, 5);
  EXPECT_EQ(zetra_test::BranchDistance(5, 4), -2);
  EXPECT_EQ(code.Code(), EncodeInstructions(code.Instructions()));
  EXPECT_EQ(Slice(code.Code(), 8, 4), (Bytes{0, 18, 0xFF, 0xFE}));
}

}  // namespace
}  // namespace zetra
