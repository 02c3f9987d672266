// What an instruction does to the expression stack, read from its entry of
// the instruction table (pop and push), and the sum of a run of
// instructions: a judge of code apart from the compiler that wrote it.
//
// The table's pop and push are mostly the machine's own; where asm_inst.ini
// says the decompiler reads an entry otherwise, the machine's effect is
// taken: NOP and HLT push their method number and take it back; DUP
// repeats the top value; POP drops one; an address (PUADV) is one value, as
// MODADV takes it. A loop keeps its values on the loop stack (PLOOP, CBLT,
// NEXT and the loop ends), which no sum in order follows.
//
// A call's arguments stay on the stack until the call takes them (as the
// table's own notes read them): a parameter instruction hands a value to
// the parameter list, which a system call takes whole, however long, and
// EVSET too besides its two values; a value handed over is still there for
// an operator that finds the stack empty (PAVAL x then NEG reads as -x).
// A call that finds on the stack a value never handed over (`!x` as an
// argument is pushed and negated but not moved) is not judged: the table
// tells what a call does with its parameter list, not with such a value.
#pragma once

#include <optional>
#include <span>

namespace vespera {

// The values an instruction takes from the stack, and its effect: the
// values it leaves minus those (the parameter list apart).
struct StackUse {
  int Taken = 0;
  int Effect = 0;
};

// nullopt for a number of no defined entry, for JSR (it takes every value
// before it) and for the loop instructions.
[[nodiscard]] std::optional<StackUse> StackUseOf(int number);

struct StackBalance {
  int Left = 0;       // values the code leaves, handed ones too (negative: taken and never pushed)
  int Handed = 0;     // of those, the values in the parameter list
  int Lowest = 0;     // the lowest it went, counted from where the code began
  bool Known = true;  // false: an instruction StackUseOf cannot tell, or a call finding a value not handed over
  [[nodiscard]] bool Even() const { return Known && Left == 0 && Lowest == 0; }
};

// The sum of the instructions `numbers`, in order; JSR takes the called
// script and every value pushed before it.
[[nodiscard]] StackBalance StackBalanceOf(std::span<const int> numbers);

}  // namespace vespera
