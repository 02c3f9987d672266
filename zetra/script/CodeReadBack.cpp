#include "zetra/script/CodeReadBack.h"

#include <algorithm>

#include "zetra/core/TextFormat.h"
#include "zetra/script/InstructionLayout.h"

namespace zetra {
namespace {

// The operand of `kind` whose first word is at `position` (its alignment passed over already).
CodeOperand ReadOperand(const CompiledScriptView& view, int kind, std::size_t position, std::size_t index) {
  CodeOperand operand{kind, 0, {}};
  switch (kind) {
    case OperandSHT: operand.Value = view.Word(position); break;
    case OperandOF7: operand.Value = (index + 1 + view.Word(position)) & 0xFFFF; break;
    case OperandINT:
    case OperandHND:
      operand.Value = static_cast<std::uint64_t>(view.Word(position)) << 16 | view.Word(position + 1);
      break;
    case OperandFLT:
    case OperandDBL:
      for (std::size_t k = 0; k < 4; ++k) operand.Value = operand.Value << 16 | view.Word(position + k);
      break;
    case OperandSTR: {
      const std::size_t length = view.Word(position);
      const std::span<const std::uint8_t> text = view.Code().subspan(2 * (position + 1), length);
      operand.Bytes.assign(text.begin(), text.end());
      break;
    }
    default: break;
  }
  return operand;
}

std::string DescribeOperand(const CodeOperand& operand) {
  const char* kind = OperandKindName(operand.Kind);
  switch (operand.Kind) {
    case OperandOF7: return Format(" %s to instruction %u", kind, static_cast<unsigned>(operand.Value + 1));
    case OperandHND:
      return Format(" %s <%u.%u>", kind, static_cast<unsigned>(operand.Value >> 16),
                    static_cast<unsigned>(operand.Value & 0xFFFF));
    case OperandSTR: return Format(" %s <%s>", kind, Shown(operand.Bytes).c_str());
    default: return Format(" %s 0x%llX", kind, static_cast<unsigned long long>(operand.Value));
  }
}

}  // namespace

std::vector<CodeInstruction> DecodeInstructions(const CompiledScriptView& view) {
  std::vector<CodeInstruction> list;
  const std::size_t words = view.CodeWords();
  for (std::size_t position = 0; position < words;) {
    CodeInstruction in{view.Word(position++), 0, {}};
    for (const OperandKind kind : OperandsOf(in.Number)) {
      if (kind == OperandNone) continue;
      const std::size_t start = AlignOperand(kind, position);
      // The operand (a text's length word first) must lie whole in the code area.
      const bool fits = start < words && start + OperandWords(kind, view.Word(start)) <= words;
      if (!fits) {
        list.push_back({CodeInstruction::kCutShort, 0, {}});
        return list;
      }
      in.Operands.push_back(ReadOperand(view, kind, start, list.size()));
      position = start + OperandWords(kind, view.Word(start));
    }
    list.push_back(std::move(in));
  }
  return list;
}

std::optional<std::size_t> FirstDifference(std::span<const CodeInstruction> listed,
                                           std::span<const CodeInstruction> decoded) {
  const std::size_t common = std::min(listed.size(), decoded.size());
  for (std::size_t k = 0; k < common; ++k)
    if (listed[k].Number != decoded[k].Number || listed[k].Operands != decoded[k].Operands) return k;
  if (listed.size() != decoded.size()) return common;
  return std::nullopt;
}

std::string DescribeInstruction(std::span<const CodeInstruction> list, std::size_t index) {
  if (index >= list.size()) return "none";
  const CodeInstruction& in = list[index];
  if (in.Number == CodeInstruction::kCutShort) return "an instruction the code area ends inside of";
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
  return text;
}

}  // namespace zetra
