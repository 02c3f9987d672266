#include "base/tables/StackEffects.h"

#include <algorithm>
#include <cstddef>

#include "base/tables/Opcodes.h"

namespace vespera {

namespace {

bool HandsOver(int number) { return number >= op::PAMOV && number <= op::PATAB; }

bool TakesParameters(int number) { return number >= kFirstSystemCall || number == op::EVSET; }

// Takes `count` values: from the stack first, then from the parameter list.
void Take(StackBalance& balance, int count) {
  balance.Lowest = std::min(balance.Lowest, balance.Left - count);
  balance.Left -= count;
  balance.Handed = std::clamp(balance.Left, 0, balance.Handed);
}

// A call takes its parameter list whole.
void TakeParameters(StackBalance& balance) {
  balance.Left -= balance.Handed;
  balance.Handed = 0;
}

}  // namespace

std::optional<StackUse> StackUseOf(int number) {
  if (number < 0 || number >= kInstructionCount) return std::nullopt;
  const TAsmInstr& e = InstructionTable[static_cast<std::size_t>(number)];
  if (e.Undefined) return std::nullopt;
  if (number >= kFirstSystemCall) return StackUse{0, e.push};
  switch (number) {
    case op::JSR:
    case op::PLOOP:
    case op::CBLT:
    case op::NEXT:
    case op::TLEQ:
    case op::TLNE:
    case op::TLGT:
    case op::TLGE:
    case op::TLLT:
    case op::TLLE: return std::nullopt;
    // The script it names is handed over as a parameter.
    case op::EVSET: return StackUse{e.pop - 1, e.push - (e.pop - 1)};
    case op::NOP:
    case op::HLT: return StackUse{0, 0};
    case op::DUP: return StackUse{1, 1};
    case op::POP: return StackUse{1, -1};
    case op::PUADV: return StackUse{0, 1};
    case op::TOVAL: return StackUse{1, 0};
    default: return StackUse{e.pop, e.push - e.pop};
  }
}

StackBalance StackBalanceOf(std::span<const int> numbers) {
  StackBalance balance;
  for (const int number : numbers) {
    if (number == op::JSR) {
      balance.Lowest = std::min(balance.Lowest, balance.Left - 1);
      balance.Left = std::min(balance.Left - 1, 0);
      balance.Handed = 0;
      continue;
    }
    const std::optional<StackUse> use = StackUseOf(number);
    if (!use) {
      balance.Known = false;
      return balance;
    }
    // What an instruction takes is taken before what it leaves is pushed.
    Take(balance, use->Taken);
    if (TakesParameters(number) && balance.Left > balance.Handed) {
      // A value the call finds on the stack, never moved to its parameter
      // list: the table tells of the list alone, not whether the call
      // takes such a value or leaves it.
      balance.Known = false;
      return balance;
    }
    balance.Left += use->Taken + use->Effect;
    if (HandsOver(number)) {
      ++balance.Left;
      ++balance.Handed;
    }
    if (TakesParameters(number)) TakeParameters(balance);
  }
  return balance;
}

}  // namespace vespera
