#pragma once
// Instruction values written out in a test: an operand by its kind and value (a text's bytes
// beside), an instruction by its number and operands.
#include <cstdint>
#include <string>
#include <utility>
#include <vector>

#include "zetra/script/Instruction.h"

namespace zetra_test {

using zetra::CodeInstruction;
using zetra::CodeOperand;

inline CodeOperand Operand(int kind, std::uint64_t value, std::string bytes = {}) {
  CodeOperand operand;
  operand.Kind = kind;
  operand.Value = value;
  operand.Bytes = std::move(bytes);
  return operand;
}

inline CodeInstruction Instruction(int number, std::vector<CodeOperand> operands = {}) {
  CodeInstruction in;
  in.Number = number;
  in.Operands = std::move(operands);
  return in;
}

}  // namespace zetra_test
