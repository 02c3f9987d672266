// The reading of the instruction layout against the writing of it: every instruction with the
// operands its row names, written by the encoder (through the tests' CodeWriter) after a lead-in
// of one to three words, is walked by the layout to the start of the instruction after it.
#include "zetra/script/InstructionLayout.h"

#include <gtest/gtest.h>

#include <array>
#include <string>
#include <vector>

#include "zetra/script/testing/CodeWriter.h"
#include "zetra/tables/Opcodes.h"

namespace zetra {
namespace {

// Writes an operand of `kind` whose first word is not 0 (so a reader that skips it or takes it for
// alignment goes wrong).
void WriteOperand(zetra_test::CodeWriter& code, int kind, const std::string& text) {
  switch (kind) {
    case OperandSHT: code.Sht(-3); break;
    case OperandOF7: code.Of7(5); break;
    case OperandINT: code.Int(0x12345678); break;
    case OperandFLT:
    case OperandDBL: code.Double(-1.25); break;
    case OperandHND: code.Hnd(1, 2); break;
    case OperandSTR: code.Str(text); break;
    default: break;
  }
}

std::uint16_t WordAt(const std::vector<std::uint8_t>& code, std::size_t word) {
  return static_cast<std::uint16_t>(code[2 * word] << 8 | code[2 * word + 1]);
}

TEST(InstructionLayout, WalksEveryInstructionAsItIsWritten) {
  std::vector<int> numbers;
  for (int number = 0; number < kOpcodeCount; ++number) numbers.push_back(number);
  numbers.insert(numbers.end(), {kEVSET, kEVCLR, kADD, kCALLCIL, kBackgroundScript, kLastSysCallNumber});
  for (const int number : numbers)
    for (int leadIn = 1; leadIn <= 3; ++leadIn)
      for (const std::string text : {"", "a", "ab"}) {
        SCOPED_TRACE(testing::Message() << "instruction " << number << " after " << leadIn << " words, text \"" << text
                                        << "\"");
        zetra_test::CodeWriter code;
        for (int k = 0; k < leadIn; ++k) code.Instruction(kRET);
        const std::size_t start = code.Size() / 2;
        code.Instruction(static_cast<std::uint16_t>(number));
        const std::array<OperandKind, 2> kinds = OperandsOf(number);
        WriteOperand(code, kinds[0], text);
        WriteOperand(code, kinds[1], text);
        const std::size_t next = code.Size() / 2;
        code.Instruction(kTOVAL);

        std::size_t position = start + 1;
        for (const int kind : kinds) {
          position = AlignOperand(kind, position);
          position += OperandWords(kind, WordAt(code.Code(), position));
        }
        EXPECT_EQ(position, next);
        EXPECT_EQ(WordAt(code.Code(), position), kTOVAL);
      }
}

// The kinds that follow a number (the tables' OperandsOf, which the decoder, the comparison and the
// assembler go by): the row's first, the handle after PAVAL's and PAREF's word, the word of EVSET
// and EVCLR; nothing after other operators, system calls or numbers of no table.
TEST(InstructionLayout, OperandKindsFollowTheRowsAndTheEventWord) {
  struct Case {
    int Number;
    int First, Second;
  };
  const Case cases[] = {
      {kENDS, OperandSHT, OperandNone},        {kPUINT, OperandINT, OperandNone},
      {kPUDBL, OperandDBL, OperandNone},       {kPUSTR, OperandSTR, OperandNone},
      {kPUSHV, OperandHND, OperandNone},       {kBRA, OperandOF7, OperandNone},
      {kPAVAL, OperandSHT, OperandHND},        {kPAREF, OperandSHT, OperandHND},
      {kPOP, OperandNone, OperandNone},        {kEVSET, OperandSHT, OperandNone},
      {kEVCLR, OperandSHT, OperandNone},       {kADD, OperandNone, OperandNone},
      {kModuleLoad, OperandNone, OperandNone}, {kOpcodeCount, OperandNone, OperandNone},
      {-1, OperandNone, OperandNone},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.Number);
    EXPECT_EQ(OperandsOf(c.Number)[0], c.First);
    EXPECT_EQ(OperandsOf(c.Number)[1], c.Second);
  }
}

}  // namespace
}  // namespace zetra
