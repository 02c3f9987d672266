// How a script's code moves the expression stack, summed instruction by instruction from the
// tables' own stack effects (the values an instruction leaves minus the values it takes), apart
// from the compiler that wrote the code: a statement whose code leaves a value that nothing takes,
// or takes one it did not push, is told by its code alone.
//
// The effects are those the listings read the code by: an address (PUADV) is one value and MODADV
// takes one; a script call (JSR) takes every value pushed before it, its script's name and its
// arguments; a system call takes its arguments from the parameter list, not from the stack.
#pragma once

#include <cstdint>
#include <optional>
#include <span>

namespace zetra {

// How the instruction `number` (an opcode, an operator or a system call) uses the stack: the values
// it takes (an operator: the operands of its template that come from the stack) and its effect, the
// values it leaves minus those. nullopt for a number of no row, and for JSR, which takes the values
// before it, however many.
struct StackUse {
  int Taken = 0;
  int Effect = 0;
};
std::optional<StackUse> StackUseOf(int number);

struct StackBalance {
  int Left = 0;       // values the code leaves on the stack at its end (negative: taken, not pushed)
  int Lowest = 0;     // the lowest the stack went, counted from where the code began (0 or below)
  bool Known = true;  // false: an instruction of no row, or code the area ends inside of
  bool Even() const { return Known && Left == 0 && Lowest == 0; }
};

// The balance of the code of the compiled script `script` (its whole code area, in order).
StackBalance CodeStackBalance(std::span<const std::uint8_t> script);

}  // namespace zetra
