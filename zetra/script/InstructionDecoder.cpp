/*
 * Walks the code area and turns each instruction number, plus the operands its row names, into a
 * CodeInstruction, counting positions in words. Next aligns and sizes each operand by the layout
 * rules. ReadOperand turns the operand's words into a value, and KeepUnlessZero records non-zero
 * filler bytes in Pad and TextEnd for the last instruction only. Byte reads 0 past the area, so
 * filler checks never leave it.
 */
#include "zetra/script/InstructionDecoder.h"

#include <algorithm>
#include <array>

#include "zetra/script/InstructionLayout.h"

namespace zetra {

void InstructionDecoder::Next(CodeInstruction& in) {
  in.Index = index_++;
  in.Word = position_;
  in.Number = view_.Word(position_++);
  in.Line = 0;
  in.Name.clear();
  in.CutShort = false;
  pad_.clear();
  textEnd_.clear();
  const std::array<OperandKind, 2> kinds = OperandsOf(in.Number);
  std::size_t count = 0;
  while (count < kinds.size() && kinds[count] != OperandNone) ++count;
  in.Operands.resize(count);
  for (std::size_t k = 0; k < count; ++k) {
    const int kind = kinds[k];
    const std::size_t start = AlignOperand(kind, position_);
    // The words skipped by alignment are doubled into bytes, because positions count words and
    // Byte counts bytes.
    KeepUnlessZero(2 * position_, 2 * start, pad_);
    const std::size_t words = OperandWords(kind, view_.Word(start));
    // This only marks the instruction: the operand is still read, and position_ moves past the
    // area's end, so AtEnd stops the walk after it.
    if (start + words > view_.CodeWords()) in.CutShort = true;
    ReadOperand(kind, start, in.Index, in.Operands[k]);
    position_ = start + words;
  }
}

void InstructionDecoder::ReadOperand(int kind, std::size_t start, std::size_t index, CodeOperand& operand) {
  operand.Kind = kind;
  operand.Value = 0;
  operand.Bytes.clear();
  operand.Text.clear();
  switch (kind) {
    case OperandSHT: operand.Value = view_.Word(start); break;
    // Turns the stored distance back into the target's index: a stored 0xFFFF at index 3 gives (3
    // + 1 + 0xFFFF) & 0xFFFF = 3, a branch to itself.
    case OperandOF7: operand.Value = (index + 1 + view_.Word(start)) & 0xFFFF; break;
    case OperandINT:
    case OperandHND: operand.Value = static_cast<std::uint64_t>(view_.Word(start)) << 16 | view_.Word(start + 1); break;
    case OperandFLT:
    case OperandDBL:
      for (std::size_t k = 0; k < 4; ++k) operand.Value = operand.Value << 16 | view_.Word(start + k);
      break;
    case OperandSTR: {
      const std::size_t length = view_.Word(start), from = 2 * (start + 1);
      // Copies only the text bytes lying inside the area; a text starting past the area copies
      // none.
      const std::size_t inside = from < 2 * view_.CodeWords() ? std::min(length, 2 * view_.CodeWords() - from) : 0;
      if (inside > 0) operand.Bytes.assign(reinterpret_cast<const char*>(view_.Code().data() + from), inside);
      operand.Bytes.resize(length, '\0');  // a text the code area ends inside of reads on as zero bytes
      KeepUnlessZero(from + length, 2 * (start + OperandWords(OperandSTR, static_cast<std::uint16_t>(length))),
                     textEnd_);
      break;
    }
    default: break;
  }
}

void InstructionDecoder::KeepUnlessZero(std::size_t from, std::size_t to, std::vector<std::uint8_t>& bytes) const {
  bool zero = true;
  for (std::size_t at = from; at < to && zero; ++at) zero = Byte(at) == 0;
  if (zero) return;
  for (std::size_t at = from; at < to; ++at) bytes.push_back(Byte(at));
}

std::vector<CodeInstruction> DecodeInstructions(const CompiledScriptView& view) {
  std::vector<CodeInstruction> list;
  InstructionDecoder decoder(view);
  while (!decoder.AtEnd()) {
    list.emplace_back();
    decoder.Next(list.back());
  }
  return list;
}

}  // namespace zetra
