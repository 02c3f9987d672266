// The decoder's blocks: the labels branches reach, the if, else and case blocks they open, the
// methods, the loops (their headers stored by the first decode for the final one) and the braces
// that close blocks.
#include <cstdlib>

#include "zetra/core/ListingNumber.h"
#include "zetra/core/TextFormat.h"
#include "zetra/script/DecompilerDecoder.h"
#include "zetra/tables/Opcodes.h"

namespace zetra::decompiler {
namespace {

// Whether the step of a loop, "v += n", counts down: a negative number, which the step's text
// writes with its minus ("-1", "-0x2", "-2.5"); any other step counts up.
bool CountsDown(const std::string& step) {
  const std::size_t at = step.find(" += -");
  if (at == std::string::npos) return false;
  const std::string number = step.substr(at + 5);
  return ReadNumber(number, kIntOperand).has_value() || ReadReal(number).has_value();
}

}  // namespace

void Decoder::CountLabel(std::array<int, kLabelCount>& counts, int target) {
  if (target >= 1 && target < kLabelCount) ++counts[static_cast<std::size_t>(target)];
}

void Decoder::Conditions(int number, int distance, int target) {
  indentDelta_ = 1;
  if (number == kTBLT && distance == 2 && history_[0] == kPUINT) {
    CountLabel(marks_.Labels, target);
  } else if (history_[0] == kLOGEQ && (history_[1] == kPUINT || history_[1] == kDUP) && history_[2] == kDUP) {
    // A label stands one step out of the statements it heads, in the switch's block: what
    // follows keeps the level of the switch's body.
    Assign(statement_, history_[1] == kPUINT ? "case " + S(texts_.Top) + ":" : std::string("default:"));
    if (indent_ != 0) --indent_;
    CountLabel(marks_.Labels, target);
  } else if ((distance == 0 || distance == 1) && PeekWord(0) == kNEG) {
    CountLabel(marks_.Labels, target);
  } else {
    static constexpr const char* kFallThrough[] = {"", "== 0", "<= 0", "< 0", ">= 0", "> 0"};
    const std::string& test = S(texts_.Top - 1);
    const char* fall = kFallThrough[number - kTBEQ];
    Assign(statement_, quillet_ ? "IF (" + test + fall + ") THEN" : "if(" + test + fall + ") {");
    Assign(S(texts_.Top - 1), std::string(statement_));
    CountLabel(marks_.BlockEnds, target);
  }
}

// A compare-and-branch heads a counted loop's start (followed by PLOOP, or by the jump of a
// descending loop's start); any other one skips a block when its comparison holds, and the block
// becomes an if whose condition is the comparison that lets it run.
void Decoder::CompareBranch(int number, int target) {
  const bool loopStart = PeekWord(0) == kPLOOP || (number == kCBLT && history_[0] == kTBLT && PeekWord(0) == kBRA);
  if (loopStart) {
    CountLabel(marks_.Labels, target);
    return;
  }
  // Written as the test-and-branch forms are, right after the left value ("a!= b"), which the
  // compiler reads back as this branch.
  static constexpr const char* kRuns[] = {"!= ", "== ", "<= ", "< ", ">= ", "> "};
  const std::string test = S(texts_.Top - 2) + kRuns[number - kCBEQ] + S(texts_.Top - 1);
  indentDelta_ = 1;
  Assign(statement_, quillet_ ? "IF (" + test + ") THEN" : "if(" + test + ") {");
  Assign(S(texts_.Top - 2), std::string(statement_));
  CountLabel(marks_.BlockEnds, target);
}

void Decoder::ElseBranch(int target) {
  if (PeekWord(0) == kNOP && PeekWord(2) == kPUSTR) {  // a comment's jump over it
    comment_.History = history_;
    comment_.AfterValue = lastLeftValue_;
  }
  // (These words are read one place on from the next instruction: they keep the listing's labels
  // as they always were, and decide nothing else.)
  if (!((PeekWord(1) == kNOP && PeekWord(2) == kPUSTR) || PeekWord(1) == kNEXT)) CountLabel(marks_.Labels, target);
  if (history_[0] == kBRA && history_[1] == kBRA && history_[2] != kBRA) {
    indentDelta_ = 1;
    statement_ = quillet_ ? "ELSE" : "else {";
    CountLabel(marks_.BlockEnds, target);
  } else if (operand_.BranchDistance == 0 && PeekWord(0) == kPOP && lastLeftValue_ && texts_.Top > kStackBase &&
             !quillet_) {
    // A switch without a case: its value, then the jump to its end and the POP there. The POP
    // closes the block.
    Assign(statement_, "switch(" + S(texts_.Top - 1) + ") {");
    indentDelta_ = 1;
  }
}

void Decoder::MethodStart(std::uint16_t method) {
  if (history_[0] == kBRA) return;
  const PanelMethod* found = nullptr;
  for (const PanelMethod& entry : run_->PanelMethods)
    if (entry.Panel == scriptName_ && entry.Method == method) {
      found = &entry;
      break;
    }
  if (!found && PeekWord(1) != 0 && PeekWord(1) != kRET)
    Assign(statement_,
           Format("Start_Methode(0x%04X) ; //# %8s.pan _WARNING_METH_NOT_FOUND ", method, scriptName_.c_str()));
  else
    Assign(statement_, Format("Start_Methode(0x%04X) ; //# %8s.pan %s", method, scriptName_.c_str(),
                              found ? found->Element.c_str() : ""));
  if (method < lastMethod_) ReportSource(kError, error::kMethodOrder);
  lastMethod_ = method;
  if (!methodOpen_)
    indentDelta_ = 1;
  else
    ReportSource(kWarning, warning::kEndMethod);
  methodOpen_ = true;
}

void Decoder::LoopHead(int distance, int target) {
  Push(loops_.ExitLabels, Format("L%04d", target), "loop labels");
  Push(loops_.Limits, S(texts_.Top - 1), "loop limits");
  ++loops_.Open;
  indentDelta_ = 1;
  CountLabel(marks_.Labels, target);
  const bool afterShort = history_[0] == kPUSHT;
  if (static_cast<int>(loops_.Kinds.size()) < kLoopStackSlots)
    loops_.Kinds.push_back(distance == 0 && !afterShort ? 'c' : distance == 0 ? 'd' : distance == 1 ? 'w' : '?');
  if (distance == 0 && !afterShort) {
    if (FirstPass())
      Push(loops_.Initialisations, lastTarget_ + (quillet_ ? " := " : " = ") + S(texts_.Top + 1),
           "loop initialisations");
    else
      TakeHeader();
    ++loops_.Depth;
  } else if (distance == 0) {
    statement_ = quillet_ ? "REPEAT" : "do {";
  } else if (distance == 1) {
    if (!FirstPass()) TakeHeader();
    ++loops_.Depth;
  } else {
    ReportBoth(kError, error::kLoop,
               Format("PLOOP in the instruction at code offset 0x%04zX", 2 * instructionAt_).c_str());
  }
}

// The final decode: the header the first one stored for the loop opening at this depth.
void Decoder::TakeHeader() {
  // A loop test without its head takes the depth below 0 (a damaged script).
  if (loops_.Depth < 0 || loops_.Depth >= kLoopDepths) {
    ReportAssembly(kError, error::kStackOverflow, "loop depth");
    return;
  }
  const auto depth = static_cast<std::size_t>(loops_.Depth);
  if (loops_.HeaderCounts[depth] < loops_.Headers[depth].size())
    Assign(statement_, std::string(loops_.Headers[depth][loops_.HeaderCounts[depth]]));
  ++loops_.HeaderCounts[depth];
}

void Decoder::LoopNext() {
  if (history_[0] == kBRA) {
    statement_ = quillet_ ? "CONTINUE;" : "continue;";
  } else if (FirstPass()) {
    // A number alone as the step is pushed as a short; an int the short cannot hold is pushed
    // as one from brackets. A negative int is written with its minus, as the machine counts
    // by it (down), never as the unsigned number of its bits.
    std::string step = S(texts_.Top - 1);
    if (history_[0] == kPUINT && step.starts_with("0x")) {
      const auto value = static_cast<std::int32_t>(std::strtoul(step.c_str(), nullptr, 16));
      if (value < 0)
        step = Format("-0x%llX", static_cast<unsigned long long>(-static_cast<long long>(value)));
      else if (value > 0x7FFF)
        step = "(" + step + ")";
    }
    Push(loops_.Steps, S(texts_.Top - 2) + " += " + step, "loop steps");
  }
}

// The first decode: the header of a loop whose end is reached, for its head in the final one.
void Decoder::StoreHeader(std::string header) {
  if (loops_.Depth < 0 || loops_.Depth >= kLoopDepths) {
    ReportAssembly(kError, error::kStackOverflow, "loop depth");
    return;
  }
  auto& list = loops_.Headers[static_cast<std::size_t>(loops_.Depth)];
  if (list.size() >= kHeadersPerDepth) {
    ReportAssembly(kError, error::kStackOverflow, "loop headers");
    return;
  }
  list.emplace_back();
  Assign(list.back(), std::move(header));
  ++loops_.HeaderCounts[static_cast<std::size_t>(loops_.Depth)];
}

void Decoder::LoopTest(int number) {
  Pop(loops_.ExitLabels);
  const std::string limit = Pop(loops_.Limits);
  const char kind = loops_.Kinds.empty() ? '?' : loops_.Kinds.back();
  if (!loops_.Kinds.empty()) loops_.Kinds.pop_back();
  if (history_[0] == kNEXT) {
    --loops_.Depth;
    if (FirstPass()) {
      std::string step = Pop(loops_.Steps);
      const std::string init = Pop(loops_.Initialisations);
      // The compiler takes a step of a negative whole number for counting down, any other for
      // counting up, and writes the test of the comparison that way.
      static constexpr const char* kDownward[] = {"==", "!=", ">", ">=", "<", "<="};
      static constexpr const char* kUpward[] = {"!=", "==", "<", "<=", ">", ">="};
      const char* comparison = (CountsDown(step) ? kDownward : kUpward)[number - kTLEQ];
      StoreHeader(quillet_ ? "FOR " + init + " TO " + limit + ";"
                           : "for(" + init + "; " + S(texts_.Top - 1) + " " + comparison + " " + limit + "; " + step +
                                 ") {");
    }
    statement_ = quillet_ ? "NEXT" : "}";
  } else if (number == kTLNE && limit.starts_with("0") && kind == 'w') {
    --loops_.Depth;
    if (FirstPass()) StoreHeader(quillet_ ? "WHILE (" + S(texts_.Top - 1) + ")" : "while(" + S(texts_.Top - 1) + ") {");
    statement_ = quillet_ ? "DONE" : "}";
  } else if (number == kTLEQ && limit.starts_with("0") && kind == 'd') {
    Assign(statement_, quillet_ ? "UNTIL (" + S(texts_.Top - 1) + ");" : "} while(!" + S(texts_.Top - 1) + ");");
  } else if (number == kTLNE && limit.starts_with("0") && kind == 'd' && !S(texts_.Top - 1).starts_with("!")) {
    // A loop tested at its end that goes on while its condition holds.
    Assign(statement_, quillet_ ? "UNTIL (!" + S(texts_.Top - 1) + ");" : "} while(" + S(texts_.Top - 1) + ");");
  } else {
    if (kind == 'c' || kind == 'w') --loops_.Depth;  // its head went one depth in
    const OpcodeRow* row = FindOpcode(static_cast<std::uint16_t>(number));
    ReportBoth(
        kError, error::kLoop,
        Format("%s in the instruction at code offset 0x%04zX", row ? row->Mnemonic : "?", 2 * instructionAt_).c_str());
  }
  if (--loops_.Open < 0) ReportBoth(kError, error::kParenthesis);
  if (indent_ != 0) --indent_;
}

// The blocks that end before the next instruction: a brace each (and in the listing with option
// `O`), or ENDIF in the Quillet syntax.
void Decoder::CloseBlocks() {
  const int next = instruction_ + 1;
  if (next >= kLabelCount) return;
  for (int k = 0; k < marks_.BlockEnds[static_cast<std::size_t>(next)]; ++k) {
    if (indent_ != 0) --indent_;
    const auto level = static_cast<std::size_t>(indent_);
    if (!quillet_) {
      scratch_.assign(level, '\t');
      scratch_ += "}\n";
      WriteSource(scratch_, 1);
      if (Has('O')) WriteAssembly(std::string(58, ' ') + ";" + std::string(level, '\t') + "}\n", 1);
    } else {
      const bool skipped = position_ >= 1 && script_->Word(position_ - 1) == 1 && PeekWord(0) == kBRA &&
                           PeekWord(1) == kHLT && PeekWord(2) == kBRA;
      if (!skipped) WriteSource(std::string(4 * level, ' ') + "ENDIF\n");  // not counted, as it always was
    }
  }
}

}  // namespace zetra::decompiler
