/*
 * Gives the word alignment and the word count of each operand kind, shared by the encoder and the
 * decoder.
 */
#include "zetra/script/InstructionLayout.h"

namespace zetra {

std::size_t AlignOperand(int kind, std::size_t position) {
  std::size_t words = 1;
  switch (kind) {
    case OperandINT:
    case OperandHND: words = 2; break;
    case OperandFLT:
    case OperandDBL: words = 4; break;
    default: break;
  }
  // Rounds up to a multiple of the operand's size: position 5 for a DBL gives (5 + 3) / 4 * 4 = 8.
  return (position + words - 1) / words * words;
}

std::size_t OperandWords(int kind, std::uint16_t first) {
  switch (kind) {
    case OperandSHT:
    case OperandOF7: return 1;
    case OperandINT:
    case OperandHND: return 2;
    case OperandFLT:
    case OperandDBL: return 4;
    case OperandSTR: return 1 + (static_cast<std::size_t>(first) + 2) / 2;
    default: return 0;
  }
}

}  // namespace zetra
