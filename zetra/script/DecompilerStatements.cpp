// The decoder's statements: what each primary opcode makes of the expression texts, the
// statement it writes, and the forms the source has not.
#include <cstring>

#include "zetra/constants/ConstantVocabulary.h"
#include "zetra/core/TextFormat.h"
#include "zetra/script/DecompilerDecoder.h"
#include "zetra/tables/Opcodes.h"

namespace zetra::decompiler {

void Decoder::DecodeInstruction(int number, const OpcodeRow& row) {
  OperandTexts();
  std::string& line = line_;
  line.clear();
  AppendInstruction(line, in_, style_);

  int effect = row.StackEffect;
  // GTRIGO is a statement in the source: its value is never taken there.
  if (effect < 0 && history_[0] == kGTRIGO)
    NoSourceForm(row.Mnemonic, "the value of GTRIGO, a statement in the source");
  // An element store takes its address from the script's own pushes.
  if ((number == kPOPADR || number == kPOPHDN) && texts_.Top <= kStackBase)
    NoSourceForm(row.Mnemonic, "a value the script did not push");
  if (!ScriptFlow(number, row) && !StackValues(number, effect) && !Stores(number, effect) && !Parameters(number, row))
    Branches(number);
  if (number == kPOPV || number == kPOPADR || number == kPOPHDN || number == kMODADV)
    ScriptParameter(number);
  else if (number != kENDS)
    bodyStarted_ = true;
  PushExprText(-effect);
  FinishLine(line, row.Description);
}

// The script's and its methods' ends and starts, breaks, returns and script calls.
bool Decoder::ScriptFlow(int number, const OpcodeRow& row) {
  switch (number) {
    case kENDS:
      endsValue_ = operand_.Short;
      LeftAtEnd(row.Mnemonic);
      return true;
    case kHLT:
      LeftAtEnd(row.Mnemonic);
      Assign(statement_, Format("End_Methode(0x%04X); ", static_cast<std::uint16_t>(operand_.Short)));
      if (methodOpen_ && indent_ != 0) --indent_;
      methodOpen_ = false;
      return true;
    case kBRK:
      // A break jumps to its loop's end and stops right after that jump, where nothing branches to.
      if (instruction_ < kLabelCount && (marks_.Labels[static_cast<std::size_t>(instruction_)] > 0 ||
                                         marks_.BlockEnds[static_cast<std::size_t>(instruction_)] > 0))
        NoSourceForm(row.Mnemonic, "a break that a branch reaches, which no statement writes");
      else if (history_[0] == kBRA)
        statement_ = quillet_ ? "BREAK;" : "break;";
      else
        NoSourceForm(row.Mnemonic, "a break that follows no jump");  // no statement would give it back
      return true;
    case kNOP: MethodStart(static_cast<std::uint16_t>(operand_.Short)); return true;
    case kJSR: ScriptCall(row); return true;
    case kRET: statement_ = quillet_ ? "RETURN;" : "return;"; return true;
    default: return false;
  }
}

void Decoder::ScriptCall(const OpcodeRow& row) {
  if (operand_.Short != 0) NoSourceForm(row.Mnemonic, "a word other than 0");
  TrackReference(S(texts_.Top - 1), ".cp");
  std::string call = (quillet_ ? "Script " : "Call_Script(") + S(texts_.Top - 1) + (quillet_ ? " " : "");
  while (texts_.Top > kStackBase + 1) {
    --texts_.Top;
    call += ", " + S(texts_.Top - 1);
  }
  if (quillet_) {
    if (const std::size_t comma = call.find(','); comma != std::string::npos) call[comma] = ':';
    call += ";";
  } else {
    call += ");";
  }
  Assign(statement_, std::move(call));
}

// The values pushed, indexed, repeated and swapped.
bool Decoder::StackValues(int number, int& effect) {
  const std::string& x = operand_.Expression;
  switch (number) {
    case kPUSTR:
      if (PeekWord(0) != kJSR) {  // a text that is no script call may still name a file
        TrackReference(x, ".cp", ReferenceCount::kMaybe);
        TrackReference(x, "", ReferenceCount::kMaybe5);
        TrackReference(x, ".pa", ReferenceCount::kMaybe6);
        TrackReference(x, ".ap", ReferenceCount::kMaybe7);
      }
      Assign(S(texts_.Top), x);
      return true;
    case kPUSHT:
    case kPUINT:
    case kPUFLT:
    case kPUDBL:
    case kPUADR:
    case kPUHND:
    case kPUSHV: Assign(S(texts_.Top), x); return true;
    case kIN1: Assign(S(texts_.Top - 1), x + "[" + S(texts_.Top - 1) + "]"); return true;
    case kIN2: Assign(S(texts_.Top - 2), x + "[" + S(texts_.Top - 2) + "][" + S(texts_.Top - 1) + "]"); return true;
    case kIN3:
    case kIN4:
    case kDUP:
      Assign(S(texts_.Top), std::string(S(texts_.Top - 1)));
      if (history_[0] == kPOP && history_[1] == kPUSHV) {
        // The switch opens a block as any other: its case labels stand one step out, in it.
        Assign(statement_, "switch(" + S(texts_.Top - 1) + ") {");
        indentDelta_ = 1;
        effect = 0;
      } else if (history_[0] == kPOP && history_[1] == kBRA) {
        statement_ = "break;";
      }
      return true;
    case kPUADV:
      effect = 1;
      TrackReference(x, ".cl");
      // In brackets, an address is a value wherever it stands: alone in a system call's list "&x"
      // hands it over by PAREF instead.
      Assign(S(texts_.Top), quillet_ ? x : "(&" + x + ")");
      return true;
    case kSWI:
      std::swap(S(texts_.Top - 2), S(texts_.Top - 1));
      for (int k = texts_.Top - 2; k < texts_.Top; ++k)  // the texts no longer follow the values
        if (k >= 0 && k < kStackSlots) texts_.WrittenAt[static_cast<std::size_t>(k)] = -1;
      return true;
    case kTOVAL: return true;
    default: return false;
  }
}

// The values stored and dropped.
bool Decoder::Stores(int number, int& effect) {
  const std::string& x = operand_.Expression;
  switch (number) {
    case kPOPV: Assignment(); return true;
    case kPOPADR:
    case kPOPHDN:
      TrackReference(S(texts_.Top - 1), ".cl");
      Assign(statement_, S(texts_.Top - 1) + (quillet_ ? " := " : " = ") + S(texts_.Top - 2) + ";");
      return true;
    case kPOP: DropValue(effect); return true;
    case kMODADV:
      effect = -1;
      TrackReference(x, ".cl");
      Assign(statement_, "&" + x + (quillet_ ? " := " : " = ") + S(texts_.Top - 1) + ";");
      lastTarget_ = "&" + x;
      return true;
    default: return false;
  }
}

// POPV: an assignment, compound where the value is the target's own with one operator.
void Decoder::Assignment() {
  const std::string& x = operand_.Expression;
  lastTarget_ = x;
  if (history_[0] >= 0 &&
      ((history_[0] >= kADD && history_[0] <= kDIV) || (history_[0] >= kBAND && history_[0] <= kOR)) &&
      history_[1] >= kPUSHT && history_[1] <= kPUSHV && history_[2] >= kPUSHT && history_[2] <= kPUSHV) {
    std::string& result = S(texts_.Top - 1);
    const std::size_t firstBlank = result.find(' ', 1);
    const bool leftIsTarget =
        result.size() > x.size() + 1 && result.compare(1, x.size(), x) == 0 && result[x.size() + 1] == ' ';
    const std::size_t secondBlank =
        firstBlank == std::string::npos ? std::string::npos : result.find(' ', firstBlank + 1);
    // "x -= -1" reads back as another value: such a right operand
    // keeps the plain form.
    if (leftIsTarget && secondBlank != std::string::npos && !S(texts_.Top).starts_with("-")) {
      result.resize(secondBlank);
      Assign(statement_, result.substr(1) + "= " + S(texts_.Top) + ";");
      return;
    }
  }
  if (history_[0] != kDUP) Assign(statement_, x + (quillet_ ? " := " : " = ") + S(texts_.Top - 1) + ";");
}

// POP: a comment, a text dropped, a switch's end, or a value dropped that the texts do not follow.
void Decoder::DropValue(int& effect) {
  if (history_[0] == kPUSTR && history_[1] == kNOP && history_[2] == kBRA) {
    // A comment as the compiler writes it: jumped over, with a NOP before its text.
    const std::string& text = S(texts_.Top - 1);
    std::string comment = text.size() >= 2 ? text.substr(1, text.size() - 2) : std::string();
    // "//#" begins a note, which no code holds: a first byte "#" is written as its escape.
    if (comment.starts_with('#')) comment.replace(0, 1, "\\0x23");
    Assign(statement_, "//" + comment);
    comment_.Ended = true;
    // Right after a value that has no statement yet (a switch's, before its first case) the
    // comment is written after that statement, where the compiler put it.
    if (comment_.AfterValue && !quillet_ && !Has('E') && comment_.Deferred.size() < kArgumentSlots) {
      comment_.Deferred.push_back(std::move(statement_));
      statement_.clear();
    }
  } else if (history_[0] == kPUSTR) {
    Assign(statement_, S(texts_.Top - 1) + ";");  // a text pushed and dropped, read back as such
  } else if (history_[0] == kBRA && operand_.BranchDistance == 0) {
    statement_.assign(1, '}');  // (a character: GCC 12 warns falsely, -Wrestrict, on the literal here)
    if (indent_ != 0) --indent_;
  } else {
    effect = 0;
    // The expression texts do not follow this pop: the value under it is no value left
    // untaken. (The pop a counted loop's exit jumps to takes its limit, which the texts
    // dropped at the loop's head.)
    const bool loopExit = history_[0] == kBRA && operand_.BranchDistance == 1;
    if (!loopExit && texts_.Top > kStackBase && texts_.Top <= kStackSlots)
      texts_.WrittenAt[static_cast<std::size_t>(texts_.Top - 1)] = -1;
  }
}

// The values handed to the next system call.
bool Decoder::Parameters(int number, const OpcodeRow& row) {
  const std::string& x = operand_.Expression;
  switch (number) {
    case kPAMOV:
      if (texts_.Top <= kStackBase) NoSourceForm(row.Mnemonic, "a value the script did not push");
      AddArgument((history_[0] == kIN1 || history_[0] == kIN2 ? "&" : "") + S(texts_.Top - 1), true);
      return true;
    case kPAIND:
      if (texts_.Top <= kStackBase) NoSourceForm(row.Mnemonic, "a value the script did not push");
      AddArgument(S(texts_.Top - 1));
      return true;
    case kPAREF:
      if (operand_.Short != 0) NoSourceForm(row.Mnemonic, "a word other than 0");
      TrackReference(x, ".cl");
      AddArgument(quillet_ ? x : "&" + x);
      return true;
    default: break;
  }
  if ((number >= kPASHT && number <= kPAVAL) || number == kPATAB) {
    // The compiler hands a value over with a word of 0, and a negative
    // real as a push moved over.
    if (number == kPAVAL && operand_.Short != 0) NoSourceForm(row.Mnemonic, "a word other than 0");
    if ((number == kPAFLT || number == kPADBL) && x.starts_with("-"))
      NoSourceForm(row.Mnemonic, "a negative real handed over as a parameter");
    AddArgument(x);
    return true;
  }
  return false;
}

// Jumps, conditions, compare-and-branches and loops.
void Decoder::Branches(int number) {
  const int target = instruction_ + operand_.BranchDistance + 1;
  if (number == kBRA)
    ElseBranch(target);
  else if (number == kPLOOP)
    LoopHead(operand_.BranchDistance, target);
  else if (number == kNEXT)
    LoopNext();
  else if (number >= kTBEQ && number <= kTBLE)
    Conditions(number, operand_.BranchDistance, target);
  else if (number >= kCBEQ && number <= kCBLE)
    CompareBranch(number, target);
  else if (number >= kTLEQ && number <= kTLLE)
    LoopTest(number);
}

void Decoder::ScriptParameter(int number) {
  if (!S(texts_.Top - 1).starts_with("param0")) {
    bodyStarted_ = true;
    return;
  }
  // The source declares parameters in the script's head, and the compiler
  // takes them first: one taken after the body began would move.
  if (bodyStarted_)
    NoSourceForm(FindOpcode(static_cast<std::uint16_t>(number))->Mnemonic, "a parameter taken after the body began");
  if (FirstPass()) {
    const bool typed = number == kPOPV || number == kMODADV;
    std::string entry = ", ";
    if (typed) {
      // The type word only tells the compiler a parameter from its address ("*"): a type it has no
      // word for (FORMAT, or a variable of no type) is declared "int", which it reads the same way.
      const char* type = operand_.Handle.Type ? TypeNameOf(*operand_.Handle.Type) : "";
      entry += *type == '\0' || std::strcmp(type, "format ") == 0 ? "int " : type;
    }
    if (number == kMODADV) entry += "*";
    entry += operand_.Expression;
    if (parameterList_.size() + entry.size() <= kTextLimit)
      parameterList_ += entry;
    else
      ReportAssembly(kError, error::kStackOverflow, "parameter list");
  } else {
    statement_.clear();
  }
}

// A value or a parameter that nothing took when the script or a method ends
// has no statement: the source would lose it.
// Only the instruction right before the end is looked at: the stack count
// of this decoder is a text count, not the machine's.
void Decoder::LeftAtEnd(const char* mnemonic) {
  const int last = history_[0];
  bool value = (last >= kPUSHT && last <= kPUSHV) || last == kPUADV || last == kDUP;
  if (const OperatorRow* row = last >= kADD ? FindOperator(last) : nullptr) value = row->Statement == 0;
  if (value && texts_.Top > kStackBase) NoSourceForm(mnemonic, "a value left on the stack at its end");
  if (!arguments_.empty() && ((last >= kPAMOV && last <= kPATAB) || last == kPAREF))
    NoSourceForm(mnemonic, "a parameter left for no call at its end");
}

void Decoder::NoSourceForm(const char* mnemonic, const char* why) {
  ReportBoth(kError, error::kNoSourceForm,
             Format("%s in the instruction at code offset 0x%04zX: %s", mnemonic, 2 * instructionAt_, why).c_str());
}

}  // namespace zetra::decompiler
