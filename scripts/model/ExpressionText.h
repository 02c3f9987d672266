// The texts the built-in decompiler writes for the values of an expression,
// and how each reads back through the compiler.
//
// The compiler picks an operand's instruction by where it stands. An
// operand stands alone when no operator came before it in its brackets
// and only ")", "," or ";" follows it (after its indexes). Alone in a
// system call's argument a number, string or variable is handed over by a
// parameter instruction (PAINT, PASTR, PAVAL...), an element by PAIND, a
// string alone in an EVSET or EVCLR argument by PASTR; anywhere else they
// are pushed. An element of a one-cell MEMORY variable is read by IN1 and
// TOVAL alone and by PEEK inside a larger expression. A minus before a
// number makes a negative number, "!" after a binary operator or a minus
// takes the whole expression after it, and a "!" that starts an expression
// makes its operand part of a larger one.
//
// So each value carries, besides its text, what its first operand asks of
// its place, and the places where the whole may end; composing two values
// writes the brackets that keep each operand as it was, or gives no value
// when no text compiles to the code.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>

namespace vespera::expression_text {

// Where a value ends: in a statement or the argument of a call below the
// system calls (JSR, LEN...), in a system call's argument, in an EVSET or
// EVCLR argument.
enum Context : std::uint8_t { kPlain = 1, kCall = 2, kEvent = 4, kEveryContext = 7 };

// What the first operand of a value's text asks of its place.
enum class Lead : std::uint8_t {
  Any,         // it reads back the same wherever it stands
  Pushed,      // pushed: in a system call's argument only where it does not stand alone
  PushedText,  // a pushed string: so also in an EVSET or EVCLR argument
  Handed,      // handed over to a system call: only standing alone
  Alone,       // a one-cell MEMORY element read by IN1: only standing alone
  Within,      // a one-cell MEMORY element read by PEEK: only inside a larger expression
};

struct Value {
  std::string Text;
  Lead First = Lead::Any;
  bool Open = false;        // the first operand is read up to the end of the text: what follows decides
  std::uint8_t Contexts = kEveryContext;  // where the value may end
  bool Bang = false;        // "!(x)" that reads its operand as part of a larger expression
  bool MinusFirst = false;  // "!(x)" whose x stands alone: only right after a minus
  bool Greedy = false;      // ends in a "!" after a minus, which reads on past the text
  bool Moved = false;       // moved over to a call's parameters by PAMOV
  // The same code written so that its first operand reads as part of a
  // larger expression where an operator or "]" follows it: a number
  // negated ("-(0x5)", whose number stands alone) written "-$COL_05".
  // Used only where the text itself does not read back.
  std::shared_ptr<const Value> Alt;
};

// An operand: a number, string, variable, address or element.
Value Operand(std::string text, Lead first, std::uint8_t contexts = kEveryContext);
// A value whose text starts with a name (a call, abs): nothing to ask.
Value Called(std::string text, std::uint8_t contexts = kEveryContext);

void Negated(Value& v);  // NEG
// Each gives false and the reason in `why` when no text compiles to the code.
[[nodiscard]] bool Not(Value& v, std::string* why);                     // LOGNO
[[nodiscard]] bool Abs(Value& v, std::string* why);                     // the abs pattern
[[nodiscard]] bool Binary(Value& left, std::string_view op, const Value& right, std::string* why);  // "(left op right)"

// The value standing where a statement, a call's argument or a condition
// takes it, in `context`, followed by an operator (`operatorFollows`: the
// left side of an "unless" comparison) or not: brackets are added where
// they keep its first operand alone.
[[nodiscard]] bool Place(Value& v, Context context, bool operatorFollows, std::string* why);

// The value as an index between "[" and "]": the brackets keep it as it
// was, and `v.Contexts` becomes those where the element may end.
[[nodiscard]] bool PlaceIndex(Value& v, std::string* why);

}  // namespace vespera::expression_text
