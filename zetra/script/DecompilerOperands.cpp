// The decoder's operands: each operand of the instruction just read as statements write it, and
// as the listing writes what its value does not say.
#include <bit>
#include <cmath>

#include "zetra/constants/ConstantVocabulary.h"
#include "zetra/core/TextFormat.h"
#include "zetra/script/DecompilerDecoder.h"

namespace zetra::decompiler {

void Decoder::OperandTexts() {
  operand_.Expression.clear();
  bool handle = false;
  for (CodeOperand& operand : in_.Operands) {
    switch (operand.Kind) {
      case OperandSHT: ShortText(operand); break;
      case OperandINT: IntText(operand); break;
      case OperandFLT:
      case OperandDBL: RealOperandText(operand); break;
      case OperandSTR: TextOperand(operand); break;
      case OperandHND:
        HandleOperand(operand, &operand == &in_.Operands.front());  // not the HND after an SHT
        handle = true;
        break;
      case OperandOF7: BranchOperand(operand); break;
      default: break;
    }
  }
  if (!handle) operand_.Handle = {};
}

void Decoder::ShortText(const CodeOperand& operand) {
  std::string& x = operand_.Expression;
  operand_.Short = static_cast<std::int16_t>(operand.Value);
  if (operand_.Short > 0) {
    x = "0x";
    AppendHex(x, static_cast<unsigned>(operand_.Short));
  } else {
    AppendDecimal(x, operand_.Short);
  }
}

void Decoder::IntText(const CodeOperand& operand) {
  std::string& x = operand_.Expression;
  const auto value = static_cast<std::int32_t>(operand.Value);
  if (value == -1) {
    x = "-1";
  } else {
    x = "0x";
    AppendHex(x, static_cast<std::uint32_t>(value));
  }
  if (Has('#')) return;
  if (value >= 0x2000)
    NameErrorCode(x);
  else if (value >= 601)
    NameKey(x);
}

void Decoder::RealOperandText(const CodeOperand& operand) {
  const double value = std::bit_cast<double>(operand.Value);
  if (!std::isfinite(value)) {
    // No source text stands for it: the script cannot come back from its listings.
    ReportBoth(kError, error::kOperation,
               Format("%s %s in the instruction at code offset 0x%04zX", OperandKindName(operand.Kind),
                      std::isnan(value) ? "NaN" : "infinity", 2 * instructionAt_)
                   .c_str());
  }
  operand_.Expression = RealText(value);
}

void Decoder::TextOperand(CodeOperand& operand) {
  std::string escaped = EscapedText(operand.Bytes, kTextLimit);
  // In the source listing the text stands between double quotes, so a quote is escaped there.
  std::string quoted;
  if (escaped.find('"') == std::string::npos) {
    quoted = escaped;
  } else {
    for (const char c : escaped)
      if (c == '"')
        quoted += "\\0x22";
      else
        quoted += c;
  }
  if (quoted.size() + 2 > kTextLimit) {
    ReportAssembly(
        kError, error::kStackOverflow,
        Format("STR of %zu bytes in the instruction at code offset 0x%04zX", operand.Bytes.size(), 2 * instructionAt_)
            .c_str());
    escaped.clear();
    quoted.clear();
  }
  std::string& x = operand_.Expression;
  x = '"';
  x += quoted;
  x += '"';
  operand.Text = '<';
  operand.Text += escaped;
  operand.Text += '>';
}

void Decoder::HandleOperand(CodeOperand& operand, bool ownKind) {
  HandleNames& handle = operand_.Handle;
  ResolveHandle(run_->Classes, *script_, static_cast<std::uint16_t>(operand.Value >> 16),
                static_cast<std::uint16_t>(operand.Value), handle);
  std::string& x = operand_.Expression;
  if (Has('F') && !defaultClass_.empty() && handle.Class == defaultClass_) {
    x = handle.Variable;
  } else {
    x = handle.Class;
    x += '.';
    x += handle.Variable;
  }
  if (ownKind) TrackReference(handle.Class, ".cl");
  operand.Text = '<';
  operand.Text += handle.Class;
  operand.Text += '.';
  operand.Text += handle.Variable;
  operand.Text += '>';
}

void Decoder::BranchOperand(CodeOperand& operand) {
  operand_.BranchDistance = BranchWord(in_.Index, operand.Value);
  const int target = instruction_ + operand_.BranchDistance + 1;
  operand_.Expression = LabelName(target);
  // No line holds the target (before the script, past its end): the distance it stores.
  if (target >= kLabelCount || !marks_.LabelLines[static_cast<std::size_t>(target)])
    operand.Text = Format("%+d", static_cast<int>(static_cast<std::int16_t>(operand_.BranchDistance)));
}

}  // namespace zetra::decompiler
