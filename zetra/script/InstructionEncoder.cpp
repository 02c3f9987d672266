/*
 * Writes instructions as big-endian words: the number, then each operand after zero padding up to
 * its aligned start, by the same AlignOperand and OperandWords rules the decoder reads by.
 * EncodedEnd and EncodedOperandEnd compute the same byte offsets without writing anything.
 */
#include "zetra/script/InstructionEncoder.h"

#include "zetra/script/InstructionLayout.h"

namespace zetra {
namespace {

void PutWord(std::vector<std::uint8_t>& code, std::uint64_t word) {
  // High byte first: 0x1234 writes 0x12 then 0x34, and any bits above 16 are dropped.
  code.push_back(static_cast<std::uint8_t>(word >> 8));
  code.push_back(static_cast<std::uint8_t>(word));
}

// The words of an operand of `kind` after its first (the length of a text, with its bytes).
std::size_t WordsOf(const CodeOperand& operand) {
  return OperandWords(operand.Kind, static_cast<std::uint16_t>(operand.Bytes.size()));
}

}  // namespace

std::size_t EncodedOperandEnd(const CodeOperand& operand, std::size_t offset) {
  // Offsets are in bytes and the layout is in words: offset 6 is word 3, an INT there aligns to
  // word 4, and it ends at byte 12.
  return 2 * (AlignOperand(operand.Kind, offset / 2) + WordsOf(operand));
}

std::size_t EncodedEnd(const CodeInstruction& in, std::size_t offset) {
  // The instruction's own number takes the first two bytes.
  std::size_t end = offset + 2;
  for (const CodeOperand& operand : in.Operands) end = EncodedOperandEnd(operand, end);
  return end;
}

void EncodeInstruction(const CodeInstruction& in, std::size_t index, std::vector<std::uint8_t>& code) {
  PutWord(code, static_cast<std::uint16_t>(in.Number));
  for (const CodeOperand& operand : in.Operands) {
    code.resize(2 * AlignOperand(operand.Kind, code.size() / 2), 0);
    const std::uint64_t value = operand.Value;
    switch (operand.Kind) {
      case OperandSHT: PutWord(code, value); break;
      // The target is stored as its distance from the next instruction, counted from the index
      // passed in rather than in.Index.
      case OperandOF7: PutWord(code, BranchWord(index, value)); break;
      case OperandINT:
      case OperandHND:
        PutWord(code, value >> 16);
        PutWord(code, value);
        break;
      case OperandFLT:
      case OperandDBL:
        for (int shift = 48; shift >= 0; shift -= 16) PutWord(code, value >> shift);
        break;
      case OperandSTR: {
        const std::size_t at = code.size();
        PutWord(code, operand.Bytes.size());
        code.insert(code.end(), operand.Bytes.begin(), operand.Bytes.end());
        // A length of 3 takes 1 + 5 / 2 = 3 words: the length word, then the 3 bytes and a 0 in
        // the next two words.
        code.resize(2 * (at / 2 + WordsOf(operand)), 0);  // its 0, and the pad after an even length
        break;
      }
      default: break;
    }
  }
}

void EncodeInstructions(std::span<const CodeInstruction> list, std::vector<std::uint8_t>& code) {
  code.clear();
  // Each instruction's index is its place in the list, and branch distances are counted from that
  // index.
  for (std::size_t k = 0; k < list.size(); ++k) EncodeInstruction(list[k], k, code);
}

std::vector<std::uint8_t> EncodeInstructions(std::span<const CodeInstruction> list) {
  std::vector<std::uint8_t> code;
  EncodeInstructions(list, code);
  return code;
}

}  // namespace zetra
