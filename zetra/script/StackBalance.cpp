/*
 * Gives each instruction number a count of values taken and a net effect from the operator and
 * opcode tables, with set counts for certain opcodes, and sums these over a compiled script's code
 * in order. The sum tracks both the final count and the lowest point reached, so code that pops
 * below where it began is caught even when it ends level.
 */
#include "zetra/script/StackBalance.h"

#include <algorithm>

#include "zetra/script/CompiledScript.h"
#include "zetra/script/InstructionDecoder.h"
#include "zetra/tables/BytecodeTables.h"
#include "zetra/tables/Opcodes.h"

namespace zetra {

std::optional<StackUse> StackUseOf(int number) {
  if (const OperatorRow* row = FindOperator(number))
    return StackUse{std::max(0, 1 - (row->StackEffect + row->Statement)), row->StackEffect};
  const OpcodeRow* row = FindOpcode(number);
  if (!row) {
    // System calls in this range take from the parameter list, so they leave the stack as it is.
    if (number >= kFirstSysCallNumber && number <= kLastSysCallNumber) return StackUse{};
    return std::nullopt;
  }
  switch (number) {
    case kJSR: return std::nullopt;
    case kPUADV: return StackUse{0, 1};
    case kMODADV: return StackUse{1, -1};
    case kIN1:
    case kTOVAL: return StackUse{1, 0};
    case kIN2:
    case kSWI: return StackUse{2, row->StackEffect};
    case kDUP:
    case kIN3:
    case kIN4: return StackUse{1, 1};  // the value it repeats
    // Otherwise only a negative effect counts as taken: an effect of -2 takes 2, and an effect of
    // +1 takes none.
    default: return StackUse{std::max(0, -row->StackEffect), row->StackEffect};
  }
}

StackBalance CodeStackBalance(std::span<const std::uint8_t> script) {
  StackBalance balance;
  const std::optional<CompiledScriptView> view = CompiledScriptView::Read(script);
  if (!view) {
    balance.Known = false;
    return balance;
  }
  InstructionDecoder decoder(*view);
  CodeInstruction in;
  while (!decoder.AtEnd()) {
    decoder.Next(in);
    if (in.CutShort) {
      balance.Known = false;
      return balance;
    }
    if (in.Number == kJSR) {
      // The script's name and every argument pushed before it.
      balance.Lowest = std::min(balance.Lowest, balance.Left - 1);
      balance.Left = std::min(balance.Left - 1, 0);
      continue;
    }
    const std::optional<StackUse> use = StackUseOf(in.Number);
    if (!use) {
      balance.Known = false;
      return balance;
    }
    // What an instruction takes is taken before what it leaves is pushed.
    balance.Lowest = std::min(balance.Lowest, balance.Left - use->Taken);
    balance.Left += use->Effect;
  }
  return balance;
}

}  // namespace zetra
