// The decoder's checks of forms the source has not: instructions, element
// reads, loop controls and values left that no source would compile to.
#include "scripts/model/DecompilerDecoder.h"

namespace vespera::decompiler {

using namespace op;  // the opcodes by name (base/tables/Opcodes.h)

// Instructions that no statement or expression of the source gives.
bool WithoutSourceForm(std::int32_t opcode) {
  return opcode == PUHND || opcode == POPHDN || opcode == IN3 || opcode == IN4 || opcode == SWI ||
         (opcode >= CLOSESTREAM && opcode <= CALLCIL);
}

// (A loop: find_first_of looks each byte up in the set with memchr, and
// this runs on every statement's text at every instruction.)
bool Decoder::Marked(std::string_view text) {
  return std::any_of(text.begin(), text.end(), [](char c) { return c == kRepeated || c == kAddress; });
}

void Decoder::RefuseMarked(const Step& st, std::string_view text) {
  Refuse(st, text.find(kRepeated) != std::string_view::npos ? "a value repeated by DUP has no source form here"
                                                            : "an address pushed by PUADR has no source form here");
}

// Variables handed to calls and elements read: the instruction the
// compiler writes for the kind of variable.
void Decoder::CheckElementReads(const Step& st) {
  const std::int32_t opcode = st.opcode;
  // A parameter of a variable goes as PATAB for an array of numbers and
  // as PAVAL for every other variable.
  if ((opcode == PAVAL || opcode == PATAB) && variableKind_ != VarKind::Unknown &&
      (opcode == PATAB) != (variableKind_ == VarKind::NumberArray))
    Refuse(st, "this parameter instruction for a variable of this kind has no source form");
  // The element of a number array is read with TOVAL (or handed over,
  // or stored to); an element of a text is never followed by one.
  if (lastOpcode_ == IN1 || lastOpcode_ == IN2) {
    if (opcode == TOVAL && (indexedKind_ == VarKind::Other))
      Refuse(st, "a TOVAL after an element of a text has no source form");
  }
  if (opcode == TOVAL && lastOpcode_ == TOVAL) Refuse(st, "a second TOVAL has no source form");
  if (opcode == IN1 || opcode == IN2) indexedKind_ = variableKind_;
}

// A jump followed by BRK or NEXT is a break or a continue of another
// compiler: the source has neither. The jumps into a body are no such
// jump: "Break;" may be the first statement of a while loop or an else.
void Decoder::CheckLoopControl(const Step& st) {
  if (st.opcode == BRK && lastOpcode_ == BRA && !jumpIntoBody_) Refuse(st, "a break has no source form");
  if (st.opcode == NEXT && lastOpcode_ == BRA) Refuse(st, "a continue has no source form");
  if (st.opcode == BRK && st.operand != "0x0") Refuse(st, "a break with an operand other than 0 has no source form");
}

// Values that no instruction took when the script or a method ends have
// no statement: the source would lose them (an abs value not taken is a
// statement of its own); so would a value handed to a call that takes
// none. A branch's target is kept, to refuse one past the end.
void Decoder::CheckValuesLeft(const Step& st) {
  const std::int32_t opcode = st.opcode;
  const auto valueLeft = [this] {
    for (const et::Value& left : values_.Items())
      if (left.Text.empty() || left.Text[0] != kAbsValue) return true;
    return false;
  };
  if ((opcode == ENDS || opcode == HLT) && valueLeft())
    Refuse(st, "a value left on the stack at its end has no source form");
  if (opcode == TOVAL && lastOpcode_ != IN1 && lastOpcode_ != IN2 && lastOpcode_ != TOVAL)
    Refuse(st, "a TOVAL after no element has no source form");
  if (st.jump || st.loop) branchFrom_.emplace(ParseLabel(st.operand), std::make_pair(st.at, st.entry->name));
}

}  // namespace vespera::decompiler
