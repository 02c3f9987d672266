/*
 * Compares operands and instructions by value and maps a mnemonic to its number through a table
 * built once from the opcode and operator rows.
 */
#include "zetra/script/Instruction.h"

#include <unordered_map>

namespace zetra {

bool operator==(const CodeOperand& a, const CodeOperand& b) {
  return a.Kind == b.Kind && a.Value == b.Value && a.Bytes == b.Bytes;
}

bool SameInstruction(const CodeInstruction& a, const CodeInstruction& b) {
  // An instruction cut short equals no instruction, itself included.
  return a.Number == b.Number && a.Operands == b.Operands && !a.CutShort && !b.CutShort;
}

std::optional<int> NumberOfMnemonic(std::string_view mnemonic) {
  // emplace keeps the first row of a repeated mnemonic, so opcodes come before operators and
  // earlier rows before later ones.
  static const std::unordered_map<std::string_view, int> numbers = [] {
    std::unordered_map<std::string_view, int> map;
    for (int k = 0; k < kOpcodeCount; ++k) map.emplace(OpcodeTable[k].Mnemonic, k);
    for (int k = 0; k < kOperatorCount; ++k) map.emplace(OperatorTable[k].Mnemonic, kFirstOperatorNumber + k);
    return map;
  }();
  const auto found = numbers.find(mnemonic);
  if (found == numbers.end()) return std::nullopt;
  return found->second;
}

CodeOperand SpelledOperand(int kind, std::string_view text) {
  CodeOperand operand;
  operand.Kind = kind;
  operand.Text = text;
  return operand;
}

}  // namespace zetra
