// The decoder's branches, loops and blocks: the labels branches lead to,
// the blocks they open and close, and the headers of for, while and do.
#include "scripts/model/DecompilerDecoder.h"

#include <cstdlib>

#include "base/text/HexText.h"
#include "scripts/model/ScriptConstants.h"

namespace vespera::decompiler {

using namespace op;  // the opcodes by name (base/tables/Opcodes.h)

// The comparison of a condition that branches past its block: the branch
// is taken when the comparison holds (nullptr: not such a branch).
const char* BranchComparison(std::int32_t opcode) {
  switch (opcode) {
    case TBNE:
    case CBNE: return "!=";
    case TBGT:
    case CBGT: return ">";
    case TBGE:
    case CBGE: return ">=";
    case TBLT: return "<";
    case TBLE:
    case CBLE: return "<=";
    case CBEQ: return "==";
    default: return nullptr;
  }
}

// The instruction number of a branch's listed target "lbl_N" (0 for an offset).
std::int64_t ParseLabel(const std::string& k) { return k.rfind("lbl_", 0) == 0 ? std::atoll(k.c_str() + 4) : 0; }

void Decoder::AddLabel(std::multiset<std::int64_t>& list, std::int64_t t) {
  if (list.size() < kMaxLabels)
    list.insert(t);
  else
    overflow_ = true;
}

void Decoder::RemoveOne(std::multiset<std::int64_t>& list, std::int64_t t) {
  const auto it = list.find(t);
  if (it != list.end()) list.erase(it);
}

// The test that ends a for loop's step; the loop's comparison follows
// from it when the set-up's POP closes the loop.
void Decoder::ForStepTest(Step& st) {
  if (st.opcode < TLEQ || st.opcode > TLLE) return;
  if (lastOpcode_ == NEXT) {
    if (st.opcode == TLEQ || st.opcode == TLNE) Refuse(st, "a for loop ending in this test has no source form");
    forTest_ = st.opcode;
    st.pop = 0;
    st.modpush = 0;
  } else if (st.opcode >= TLGT) {
    Refuse(st, "this test outside the step of a for loop has no source form");
  }
}

// A condition that branches past its block on a comparison: "unless".
void Decoder::UnlessCondition(Step& st) {
  const char* comparison = BranchComparison(st.opcode);
  std::string right = st.opcode >= CBEQ ? Placed(st, PopValue(), et::kPlain) : std::string("0");
  // The comparison follows the left side: a negation "!(x)" there would
  // take it into its operand, and an operand alone gets brackets.
  std::string left = Placed(st, PopValue(), et::kPlain, true);
  if (left.empty() || right.empty()) {
    Refuse(st, "a condition without its value has no source form");
    left.assign(1, '0');
    right.assign(1, '0');
  }
  st.line = "unless (" + left + " " + comparison + " " + right + ")";
  st.pop = 0;
}

// The loop variable in a loop instruction's statement, and the set-up or
// the test that closes a loop's header: the for header, "while (x) {" or
// "do {" written in place of the mark its start left in both texts.
void Decoder::CloseLoopHeader(Step& st) {
  const std::int32_t opcode = st.opcode;
  if (st.loop)
    for (std::size_t p = st.line.find('$'); p != std::string::npos; p = st.line.find('$', p + variable_.size()))
      st.line.replace(p, 1, variable_);
  // A POP closes a comment (its text pushed after NOP) or a for loop's
  // set-up (after its jump). Another compiler's comment, a text pushed
  // and dropped, has no source form: the text would be taken as a value.
  if (opcode == POP && !(lastOpcode_ == PUSTR && opcodeBeforeLast_ == NOP) && lastOpcode_ != BRA)
    Refuse(st, lastOpcode_ == PUSTR ? "a text pushed and dropped by POP has no source form"
                                    : "a POP that closes no comment and no for loop has no source form");
  // The end of a counted loop's set-up.
  if (opcode == POP && !(lastOpcode_ == PUSTR && opcodeBeforeLast_ == NOP)) {
    const std::string var = forParts_.Pop();
    std::string step = forParts_.Pop();
    const std::string bound = forParts_.Pop(), start = forParts_.Pop();
    // A number whose bits hold a negative int is written with its minus,
    // never as the unsigned number of its bits: the machine counts down
    // by it, and so does the header.
    const auto value = OperandValue(step);
    if (value && *value < 0 && step.find_first_not_of("0123456789ABCDEFx") == std::string::npos)
      step = "-0x" + UpperHexNumber(static_cast<std::uint32_t>(-static_cast<std::int64_t>(*value)));
    // A step that starts with a minus is read as a negative number alone
    // (and counts down); any other value that does gets brackets. A
    // constant's name after the minus is a NEG the compiler wrote, which
    // the header would read as that number negated in one push.
    const bool negativeNumber =
        step.size() > 1 && step[0] == '-' && ((step[1] >= '0' && step[1] <= '9') || step[1] == '.');
    if (!step.empty() && step[0] == '-' && !negativeNumber) step = "(" + step + ")";
    const bool down = negativeNumber;
    const char* comparison = " <= ";
    switch (forTest_) {
      case TLGT: comparison = down ? " > " : " < "; break;
      case TLLT: comparison = down ? " < " : " > "; break;
      case TLLE: comparison = down ? " <= " : " >= "; break;
      default: comparison = down ? " >= " : " <= "; break;
    }
    forTest_ = TLGE;
    const std::string header = var + " = " + start + "; " + var + comparison + bound + "; " + var + " += " + step;
    ReplaceLast("<FOR>", header, source_);
    ReplaceLast("<FOR>", header, listing_);
    ReplaceLast("<LOOP>", " {", source_);
    ReplaceLast("<LOOP>", " {", listing_);
    currentBlock_ = blocks_.Pop();
  }
  if (opcode == TLNE) {
    const std::string head = "while (" + forParts_.Pop() + ") {";
    ReplaceLast("<LOOP>", head, source_);
    ReplaceLast("<LOOP>", head, listing_);
    st.line = "}";
    blocks_.Pop();
  }
  if (opcode == TLEQ) {
    const std::string var = forParts_.Pop();
    ReplaceLast("<LOOP>", "do {", source_);
    ReplaceLast("<LOOP>", "do {", listing_);
    st.line = "} while (!" + var + ");";
    blocks_.Pop();
  }
}

// The labels of this instruction: a branch's target closes its block
// ("}" in the source) unless it is a plain label, which only the listing
// carries.
void Decoder::CloseBlocksAtLabel(Step& st) {
  while (labels_.count(st.number) > 0) {
    if (plainLabels_.count(st.number) == 0) {
      AbsStatements();
      --indent_;
      AppendIndent();
      source_ += "}\r\n";
      ++sourceLines_;
      if (!st.labelWritten) AppendLabel(st.number);
      listing_ += "\t\t\t/* } */\r\n";
      currentBlock_ = blocks_.Pop();
    } else {
      if (!st.labelWritten) AppendLabel(st.number);
      RemoveOne(plainLabels_, st.number);
    }
    st.labelWritten = true;
    RemoveOne(labels_, st.number);
  }
}

void Decoder::AppendLabel(std::int64_t number) {
  listing_ += "lbl_";
  listing_ += std::to_string(number);
  listing_ += ':';
}

// The blocks the statement opens: a method, a loop (its header written
// once the loop's set-up or test closes it), an if.
void Decoder::OpenBlock(const Step& st, std::string& statement) {
  const std::int32_t opcode = st.opcode;
  if (opcode == NOP) blocks_.Push("method");
  if (opcode == CBLT) {
    statement = "for (<FOR>)";
    forHeaderOpen_ = true;
    blocks_.Push("loop");
  }
  if (opcode == PLOOP) {
    if (lastOpcode_ == PUSHT) values_.Pop();
    statement = "<LOOP>";
    blocks_.Push("loop");
  }
  if (st.unless) {
    AddLabel(labels_, std::atoll(st.operand.c_str() + 4));
    statement += " {";
    blocks_.Push("if");
  } else if (opcode == TBEQ) {
    const std::size_t us = statement.rfind('_');
    if (us != std::string::npos) AddLabel(labels_, std::atoll(statement.c_str() + us + 1));
    const std::size_t open = statement.find('('), close = statement.rfind(')');
    const std::string inside = open != std::string::npos && close != std::string::npos && close > open
                                   ? statement.substr(open + 1, close - open - 1)
                                   : std::string();
    statement = "if (" + inside + ") {";
    blocks_.Push("if");
  }
}

}  // namespace vespera::decompiler
