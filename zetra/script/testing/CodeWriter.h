// Builds a code area for the tests as a list of instruction values, written by the program's one
// encoder (InstructionEncoder.h): an instruction, then its operands, in the order their bytes lie.
// Any operand may follow any number, so a test can write code no listing gives.
#pragma once

#include <bit>
#include <cstdint>
#include <string_view>
#include <vector>

#include "zetra/script/InstructionEncoder.h"

namespace zetra_test {

// The distance a branch of instruction `from` stores to reach instruction `to` (both from 1).
constexpr std::int16_t BranchDistance(int from, int to) { return static_cast<std::int16_t>(to - (from + 1)); }

class CodeWriter {
 public:
  // Starts an instruction; returns its index, counted from 1.
  int Instruction(std::uint16_t number) {
    if (!list_.empty()) done_ = zetra::EncodedEnd(list_.back(), done_);
    zetra::CodeInstruction& in = list_.emplace_back();
    in.Number = number;
    in.Index = list_.size() - 1;
    return InstructionCount();
  }
  int InstructionCount() const { return static_cast<int>(list_.size()); }
  // The bytes the code takes so far.
  std::size_t Size() const { return list_.empty() ? 0 : zetra::EncodedEnd(list_.back(), done_); }

  void Sht(std::int16_t value) { Add(zetra::OperandSHT, static_cast<std::uint16_t>(value)); }
  void Int(std::int32_t value) { Add(zetra::OperandINT, static_cast<std::uint32_t>(value)); }
  void Double(double value) { Add(zetra::OperandDBL, std::bit_cast<std::uint64_t>(value)); }
  void Str(std::string_view text) { Add(zetra::OperandSTR, 0, text); }
  void Hnd(std::uint16_t slot, std::uint16_t index) { Add(zetra::OperandHND, std::uint32_t{slot} << 16 | index); }
  // A branch of the instruction just started, by the distance it stores.
  void Of7(std::int16_t distance) {
    Add(zetra::OperandOF7, (list_.size() + static_cast<std::uint64_t>(static_cast<std::int64_t>(distance))) & 0xFFFF);
  }
  // The branch of instruction `instruction` reaches instruction `target` (both from 1).
  void Target(int instruction, int target) {
    for (zetra::CodeOperand& operand : list_[static_cast<std::size_t>(instruction - 1)].Operands)
      if (operand.Kind == zetra::OperandOF7) operand.Value = static_cast<std::uint64_t>(target - 1) & 0xFFFF;
  }

  std::vector<std::uint8_t> Code() const { return zetra::EncodeInstructions(list_); }
  const std::vector<zetra::CodeInstruction>& Instructions() const { return list_; }

 private:
  void Add(int kind, std::uint64_t value, std::string_view bytes = {}) {
    if (list_.empty()) return;  // an operand follows its instruction
    zetra::CodeOperand& operand = list_.back().Operands.emplace_back();
    operand.Kind = kind;
    operand.Value = value;
    operand.Bytes = bytes;
  }

  std::vector<zetra::CodeInstruction> list_;
  std::size_t done_ = 0;  // where the last instruction begins
};

}  // namespace zetra_test
