/*
 * Compares listed and decoded instructions and renders one of them for a message. FirstDifference
 * finds the index to report, and DescribeInstruction shows the instruction at that index in either
 * list, using DescribeOperand for each operand's text.
 */
#include "zetra/script/CodeReadBack.h"

#include <algorithm>

#include "zetra/core/TextFormat.h"

namespace zetra {
namespace {

std::string DescribeOperand(const CodeOperand& operand) {
  const char* kind = OperandKindName(operand.Kind);
  switch (operand.Kind) {
    // A branch value holds the target index counted from 0 and is shown counted from 1. HND is
    // shown as slot.variable, and every other kind as its raw value in hex, so reals appear as
    // their bit pattern.
    case OperandOF7: return Format(" %s to instruction %u", kind, static_cast<unsigned>(operand.Value + 1));
    case OperandHND:
      return Format(" %s <%u.%u>", kind, static_cast<unsigned>(operand.Value >> 16),
                    static_cast<unsigned>(operand.Value & 0xFFFF));
    case OperandSTR: return Format(" %s <%s>", kind, Shown(operand.Bytes).c_str());
    default: return Format(" %s 0x%llX", kind, static_cast<unsigned long long>(operand.Value));
  }
}

}  // namespace

std::optional<std::size_t> FirstDifference(std::span<const CodeInstruction> listed,
                                           std::span<const CodeInstruction> decoded) {
  const std::size_t common = std::min(listed.size(), decoded.size());
  for (std::size_t k = 0; k < common; ++k)
    if (!SameInstruction(listed[k], decoded[k])) return k;
  // When one list is a prefix of the other, they differ at the shorter length: 5 listed against 7
  // identical decoded gives 5, where the listed side describes as "none".
  if (listed.size() != decoded.size()) return common;
  return std::nullopt;
}

std::string DescribeInstruction(std::span<const CodeInstruction> list, std::size_t index) {
  if (index >= list.size()) return "none";
  const CodeInstruction& in = list[index];
  std::string text;
  if (const OpcodeRow* row = in.Number < kOpcodeCount ? FindOpcode(in.Number) : nullptr)
    text = row->Mnemonic;
  else if (const OperatorRow* op = FindOperator(in.Number))
    text = op->Mnemonic;
  else if (in.Number >= kFirstSysCallNumber)
    text = Format("CALL <%d>", in.Number);
  else
    text = Format("instruction 0x%04X", static_cast<unsigned>(in.Number));
  for (const CodeOperand& operand : in.Operands) text += DescribeOperand(operand);
  if (in.CutShort) text += ", which the code area ends inside of";
  return text;
}

}  // namespace zetra
