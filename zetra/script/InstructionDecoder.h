// The one reader of a script's code: the code area read instruction by instruction into
// instruction values (Instruction.h), as the decompiler, the code comparison and the read-back of
// an assembled script all read it. Which operands follow a number is the tables' OperandsOf; where
// each begins and how many words it takes is InstructionLayout.h.
//
// It never reads outside the code area. An operand the area ends inside of is a decode error: its
// instruction is CutShort, the words it lacks read as 0 (so that it can still be listed), and it is
// the last instruction read.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

#include "zetra/script/CompiledScript.h"
#include "zetra/script/Instruction.h"

namespace zetra {

class InstructionDecoder {
 public:
  explicit InstructionDecoder(const CompiledScriptView& view) : view_(view) {}

  bool AtEnd() const { return position_ >= view_.CodeWords(); }
  // The word after the last instruction read (past the area's end after one cut short).
  std::size_t Position() const { return position_; }

  // Reads the next instruction into `in`, whose storage is reused. Not at the end.
  void Next(CodeInstruction& in);

  // The bytes of the last instruction read that the layout fills with 0, each group kept only
  // when a byte of it is not 0 (empty otherwise): the words its operands' alignment passed over,
  // and the bytes after its text (the text's 0 and the pad byte of an even length).
  const std::vector<std::uint8_t>& Pad() const { return pad_; }
  const std::vector<std::uint8_t>& TextEnd() const { return textEnd_; }

 private:
  // Reads an operand of `kind` whose first word is at `start` into `operand`.
  void ReadOperand(int kind, std::size_t start, std::size_t index, CodeOperand& operand);
  // The bytes from byte `from` to byte `to` of the code area (0 past its end) into `bytes` when one
  // of them is not 0.
  void KeepUnlessZero(std::size_t from, std::size_t to, std::vector<std::uint8_t>& bytes) const;
  // Byte `at` of the code area's words (0 past them).
  std::uint8_t Byte(std::size_t at) const { return at < 2 * view_.CodeWords() ? view_.Code()[at] : 0; }

  const CompiledScriptView& view_;
  std::size_t position_ = 0;
  std::size_t index_ = 0;
  std::vector<std::uint8_t> pad_, textEnd_;
};

// Every instruction of the code area, in order.
std::vector<CodeInstruction> DecodeInstructions(const CompiledScriptView& view);

}  // namespace zetra
