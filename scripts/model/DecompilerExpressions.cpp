// The decoder's values: the expressions operators compose, the value an
// instruction leaves, an element read, and a value put where it is taken.
#include "scripts/model/DecompilerDecoder.h"

#include <memory>

namespace vespera::decompiler {

using namespace op;  // the opcodes by name (base/tables/Opcodes.h)

// The top value, taken by an instruction: an abs value it takes is no
// longer a statement of its own.
et::Value Decoder::PopValue() {
  et::Value w = values_.Pop();
  std::erase(w.Text, kAbsValue);
  return w;
}

// The value the instruction leaves on the stack, with the marks of the
// values that only the compiler's patterns take.
void Decoder::LeaveValue(Step& st) {
  const std::int32_t opcode = st.opcode;
  const bool leavesOperand = st.primary && !(opcode >= IN1 && opcode <= PUADV);
  // A repeated value or an address that reached any other instruction.
  if (opcode != DUP && opcode != PUADR) {
    const std::string_view made =
        st.push > 0 && leavesOperand ? std::string_view(st.operand) : std::string_view(st.line);
    if (Marked(made)) RefuseMarked(st, made);
  }
  if (opcode == DUP && (st.line.empty() || st.line[0] != kRepeated)) st.line.insert(0, 1, kRepeated);
  if (opcode == PUADR) st.operand.insert(0, 1, kAddress);
  if (st.push <= 0) return;
  et::Value value;
  if (st.composed) {
    value = std::move(*st.composed);
  } else if (opcode == IN1 || opcode == IN2) {
    value = ElementValue(st.line, NextOpcode(st), elementContexts_);
    if (!st.altLine.empty())
      value.Alt = std::make_shared<et::Value>(ElementValue(st.altLine, NextOpcode(st), elementAltContexts_));
  } else if (opcode == PUADV || (leavesOperand && opcode != PUADR && opcode != DUP)) {
    value =
        et::Operand(leavesOperand ? st.operand : st.line, opcode == PUSTR ? et::Lead::PushedText : et::Lead::Pushed);
  } else {
    value = et::Called(leavesOperand ? st.operand : st.line);
  }
  if (!values_.Push(std::move(value))) overflow_ = true;
}

// An element read: what it asks of its place follows from the
// instruction after IN1 or IN2 and the kind of its variable, as the
// compiler reads an element in each place; its indexes may restrict that.
et::Value Decoder::ElementValue(std::string text, std::int32_t next, std::uint8_t indexContexts) const {
  using et::Lead;
  Lead lead = Lead::Any;
  std::uint8_t contexts = et::kEveryContext;
  const VarKind kind = indexedKind_;
  const bool memoryCell = kind == VarKind::MemoryCell;
  if (next == TOVAL) {
    // Read by TOVAL: where a statement or a call below the system calls
    // takes it; a number in a system call's argument too, an array's
    // element only inside a larger expression; a one-cell MEMORY
    // variable's only alone.
    if (memoryCell) lead = Lead::Alone;
    if (kind == VarKind::NumberArray) lead = Lead::Pushed;
    if (kind == VarKind::Memory || memoryCell) contexts = et::kPlain;
    if (kind == VarKind::Number || kind == VarKind::NumberArray) contexts = et::kPlain | et::kCall;
  } else if (next == PAIND) {
    lead = Lead::Handed;
    contexts = et::kCall;
  } else if (next == PAMOV) {  // an address handed to a call
    text.insert(0, 1, '&');
    if (memoryCell) lead = Lead::Alone;
    contexts = et::kCall | et::kEvent;
  } else if (next != POPADR) {
    // Read as it is: an element of a text anywhere but alone in a system
    // call's argument (there PAIND hands it over); any other in an EVSET
    // or EVCLR argument, where the compiler writes no TOVAL, or as an
    // address in a system call's argument.
    if (kind == VarKind::Other) {
      lead = Lead::Pushed;
      // Where it would stand alone in a system call's argument (after a
      // minus, which hands an element over), its address reads as it is.
      et::Value v = et::Operand(text, lead, contexts & indexContexts);
      v.Alt = std::make_shared<et::Value>(et::Operand("&" + text, Lead::Any, (et::kCall | et::kEvent) & indexContexts));
      return v;
    } else if (kind != VarKind::Unknown) {
      // (A one-cell MEMORY variable's element inside a larger expression
      // is read by PEEK: alone only.)
      if (memoryCell) lead = Lead::Alone;
      text.insert(0, 1, '&');
      contexts = et::kCall | et::kEvent;
    }
  }
  return et::Operand(std::move(text), lead, contexts & indexContexts);
}

// The text of `v` where an instruction takes it (followed by a
// comparison: `operatorFollows`); a value that would read back as other
// code there refuses the instruction.
std::string Decoder::Placed(const Step& st, et::Value v, et::Context context, bool operatorFollows) {
  if (Marked(v.Text)) RefuseMarked(st, v.Text);
  std::string why;
  if (!v.Text.empty() && !et::Place(v, context, operatorFollows, &why)) Refuse(st, why);
  return std::move(v.Text);
}

// The operators of expressions and NEG and LOGNO: their operands'
// texts, with the brackets that keep each operand read as it was.
bool Decoder::ComposeOperator(Step& st) {
  const std::int32_t opcode = st.opcode;
  if (opcode == PEEK) return ComposePeek(st);
  const char* op = BinaryOperator(opcode);
  if (!op && opcode != NEG && opcode != LOGNO) return false;
  std::vector<et::Value> taken;
  for (int k = 0; k < (op ? 2 : 1); ++k) taken.insert(taken.begin(), PopValue());
  for (et::Value& v : taken) {
    if (Marked(v.Text)) RefuseMarked(st, v.Text);
    if (v.Text.empty()) {
      Refuse(st, "an operator without its value has no source form");
      v.Text.assign(1, '0');
    }
    if (options_.NameConstants) NameNumber(v.Text);
  }
  std::string why;
  bool ok = true;
  if (op) {
    ok = et::Binary(taken[0], op, taken[1], &why);
  } else if (opcode == LOGNO) {
    ok = et::Not(taken[0], &why);
  } else if (lastOpcode_ == TBGE && opcodeBeforeLast_ == DUP) {
    // The NEG of the compiler's abs pattern (DUP, TBGE over it, NEG).
    ok = et::Abs(taken[0], &why);
    taken[0].Text.insert(0, 1, kAbsValue);
  } else {
    et::Negated(taken[0]);
  }
  if (!ok) Refuse(st, why);
  st.line = taken[0].Text;
  st.composed = std::move(taken[0]);
  st.pop = 0;
  return true;
}

// PEEK as the call it is: an element of a one-cell MEMORY variable
// compiles to it only inside a larger expression (and to IN1 and TOVAL
// elsewhere). Where its index reads back only between brackets, the
// element itself is written, which reads back only inside a larger
// expression.
bool Decoder::ComposePeek(Step& st) {
  et::Value index = PopValue();
  et::Value memory = PopValue();
  for (et::Value* v : {&memory, &index})
    if (Marked(v->Text)) RefuseMarked(st, v->Text);
  if (index.Text.empty() || memory.Text.empty()) Refuse(st, "an operator without its value has no source form");
  if (options_.NameConstants) NameNumber(index.Text);
  et::Value callIndex = index, callMemory = memory;
  std::string why;
  const bool call = et::Place(callMemory, et::kPlain, false, &why) && et::Place(callIndex, et::kPlain, false, &why);
  et::Value element;
  const bool asElement = memory.Open && memory.First == et::Lead::Pushed && et::PlaceIndex(index, &why);
  if (asElement) element = et::Operand(memory.Text + "[" + index.Text + "]", et::Lead::Within, index.Contexts);
  if (call) {
    st.composed = et::Called("PEEK(" + callMemory.Text + ", " + callIndex.Text + ")");
    if (asElement) st.composed->Alt = std::make_shared<et::Value>(std::move(element));
  } else if (asElement) {
    st.composed = std::move(element);
  } else {
    Refuse(st, why);
    st.composed = et::Called("PEEK(" + memory.Text + ", " + index.Text + ")");
  }
  st.line = st.composed->Text;
  st.pop = 0;
  return true;
}

const char* Decoder::BinaryOperator(std::int32_t opcode) {
  switch (opcode) {
    case ADD: return "+";
    case SUB: return "-";
    case MUL: return "*";
    case DIV: return "/";
    case MOD: return "%";
    case BAND: return "&";
    case BOR: return "|";
    case BXOR: return "^";
    case BSL: return "<<";
    case BSR: return ">>";
    case AND: return "&&";
    case OR: return "||";
    case LOGEQ: return "==";
    case LOGNE: return "!=";
    case LOGGT: return ">";
    case LOGGE: return ">=";
    case LOGLT: return "<";
    case LOGLE: return "<=";
    default: return nullptr;
  }
}

}  // namespace vespera::decompiler
