#include "zetra/script/Instruction.h"

namespace zetra {

bool operator==(const CodeOperand& a, const CodeOperand& b) {
  return a.Kind == b.Kind && a.Value == b.Value && a.Bytes == b.Bytes;
}

bool SameInstruction(const CodeInstruction& a, const CodeInstruction& b) {
  return a.Number == b.Number && a.Operands == b.Operands && !a.CutShort && !b.CutShort;
}

CodeOperand SpelledOperand(int kind, std::string_view text) {
  CodeOperand operand;
  operand.Kind = kind;
  operand.Text = text;
  return operand;
}

}  // namespace zetra
