// The rewrite rules of statements and control flow: compound assignments, casts, "do", a for's
// step, methods, the heads of calls, whiles, ifs and switches, case labels, jumps, else and
// closing braces, assignments and the for header.
#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <initializer_list>
#include <sstream>
#include <string_view>

#include "zetra/core/Diagnostics.h"
#include "zetra/core/ListingNumber.h"
#include "zetra/core/TextFormat.h"
#include "zetra/script/CompilerLines.h"
#include "zetra/script/RewriteForms.h"
#include "zetra/script/SourceCompiler.h"
#include "zetra/tables/BytecodeTables.h"
#include "zetra/tables/Opcodes.h"

namespace zetra {

using namespace std::string_view_literals;
using namespace compiled;  // the instruction lines, printed through the one printer
using namespace rewrite;

namespace {

// The push of a value of symbol `kind` ('i', 's' or 'd'), or the code as it stands ('x').
std::string Value(char kind, const char* value) {
  switch (kind) {
    case 'i': return Line(kPUINT, OperandINT, value);
    case 's': return Line(kPUSTR, OperandSTR, value);
    case 'd': return Line(kPUDBL, OperandDBL, value);
    default: return value;
  }
}

// Whether a for's step counts down: a number pushed alone whose operand, read as the machine
// reads it (a short and an int signed, a real as it is), is below 0 ("PUINT INT 0xFFFFFFFE" is
// -2). The loop tests repeat by the step's direction; a step of no number (a variable, an
// expression) is taken for one that counts up, as the loop's decompile reads it.
bool StepCountsDown(const std::string& code) {
  if (code.find('\n') != std::string::npos) return false;
  std::istringstream words(code);
  std::string mnemonic, kind, operand;
  words >> mnemonic >> kind >> operand;
  const auto is = [&mnemonic](int opcode) { return mnemonic == OpcodeTable[opcode].Mnemonic; };
  const std::string_view number = WithoutValueMarker(operand);
  if (is(kPUSHT)) {
    const auto value = ReadNumber(number, kShortOperand);
    return value && static_cast<std::int16_t>(static_cast<std::uint16_t>(*value)) < 0;
  }
  if (is(kPUINT)) {
    const auto value = ReadNumber(number, kIntOperand);
    return value && static_cast<std::int32_t>(static_cast<std::uint32_t>(*value)) < 0;
  }
  if (is(kPUDBL) || is(kPUFLT)) {
    const auto value = ReadReal(number);
    return value && *value < 0;
  }
  return false;
}

}  // namespace

// A text alone, compound assignments, casts and operator functions, "do", a for's step and methods.
bool SourceCompiler::OpeningRules() {
  int m;
  const bool inFor = Holds('2');
  // A text alone: pushed and dropped.
  if (pattern_ == "@s@"sv) return Apply(89, 1, 0, Line(kPUSTR, OperandSTR, S(1)) + "\n" + Line(kPOP));
  // Compound assignments, once their right side is whole (the statement ends after it): taken
  // earlier, "x += y + 1" would add y alone and leave y + 1's sum to the 1.
  if (!inFor) {
    for (char right : {'x', 'h', 's'})
      for (char op : {'P', 'I', kSubAssign}) {
        const char form[] = {'h', op, right, '@', '\0'};
        if ((m = FindPattern(form)) < 0) continue;
        const std::string& target = S(m);
        const std::string value = right == 'x'   ? std::string(S(m + 2).c_str())
                                  : right == 'h' ? Hnd(kPUSHV, S(m + 2))
                                                 : Line(kPUSTR, OperandSTR, S(m + 2));
        return Apply(9, m, 2,
                     Then(Hnd(kPUSHV, target), "\n", value, "\n", OperatorLine(S(m + 1)), "\n", Hnd(kPOPV, target)));
      }
  }
  // Casts and operator functions.
  for (const char* p : {"(C)", "(D)", "(S)"})
    if ((m = FindPattern(p)) >= 0) {
      const char kind = p[1];
      pattern_[static_cast<std::size_t>(m)] = '6';
      slots_[static_cast<std::size_t>(m)] = Bare(kind == 'C' ? kCINT : kind == 'D' ? kCDBL : kCSHT);
      return Apply(8, m, 2, "", false);
    }
  if ((m = FindPattern("6x")) >= 0) return Apply(8, m, 1, Then(Take(m + 1), "\n", OperatorLine(S(m))));
  if ((m = FindPattern("6h", '[')) >= 0) return Apply(8, m, 1, Then(Hnd(kPUSHV, S(m + 1)), "\n", OperatorLine(S(m))));
  // "do".
  if ((m = FindPattern("8")) >= 0) {
    const int n = NewLabel();
    return Apply(8, m, 0,
                 Then(Line(kPUSHT, OperandSHT, "0"), "\n", Line(kPLOOP, OperandOF7, Label(n)), "\n", LabelLine(n)));
  }
  // The step of a for.
  if (inFor) {
    if ((m = FindPattern(";hIi)")) >= 0) {
      // A short's operand is a signed word, -0x8000 to 0x7FFF: a step it cannot hold is pushed as
      // an int (0x8000 held in a short would be a step of -0x8000, the loop run the other way).
      constexpr NumberField kSignedShort{NumberForm::CStyle, -0x8000, 0x7FFF};
      const bool isShort = ReadNumber(WithoutValueMarker(S(m + 3)), kSignedShort).has_value();
      return Apply(9, m + 3, 0, isShort ? Line(kPUSHT, OperandSHT, S(m + 3)) : Line(kPUINT, OperandINT, S(m + 3)));
    }
    static constexpr char kSubStep[] = {';', 'h', kSubAssign, 'i', ')', '\0'};
    if ((m = FindPattern(kSubStep)) >= 0) {
      pattern_[static_cast<std::size_t>(m + 2)] = 'I';
      return Apply(9, m + 3, 0, Line(kPUINT, OperandINT, "-" + S(m + 3)));
    }
  }
  // Methods.
  if ((m = FindPattern("N(i)")) >= 0) return Apply(10, m, 3, Line(kHLT, OperandSHT, S(m + 2)));
  if ((m = FindPattern("M(i)")) >= 0) {
    const int method = static_cast<int>(std::strtol(S(m + 2).c_str(), nullptr, 16));
    if (method < lastMethod_) Report(kError, error::kMethodOrder, {}, false);
    // A method starts once in a script: a second start of the same number is refused, never
    // compiled (the script's listing would warn of it afterwards), unless the script's own
    // decompile starts it as often.
    MethodStarts& starts = methodStarts_[method];
    if (++starts.Count == 1) starts.FirstLine = in_->Line;
    const int allowed = storedStarts_ ? std::max(1, storedStarts_(module_, scriptName_, method)) : 1;
    if (starts.Count > allowed)
      Report(kError, error::kSyntax,
             Format("Start_Methode(%s) is given twice in script <%s>: at line %d too", S(m + 2).c_str(),
                    scriptName_.c_str(), starts.FirstLine));
    lastMethod_ = method;
    return Apply(11, m, 3, Line(kNOP, OperandSHT, S(m + 2)));
  }
  return false;
}

// "()" and "(x)": a call's last argument, a while, an if or a switch head, or parentheses.
bool SourceCompiler::ParenthesisRules() {
  int m;
  // Calls and parentheses.
  if ((m = FindPattern("()")) >= 0 && m > 0) return Apply(22, m - 1, 2, OperatorLine(S(m - 1)));
  if ((m = FindPattern("(x)")) >= 0) {
    const char caller = Sym(m - 1);
    const int a = m - 1;
    switch (caller) {
      case '4':
      case '5':
      case '6':
      case 'u':
      case '7':
        if (caller == '5' && !InParameterForm(S(a + 2)))
          return Apply(23, a, 3, Then(Take(a + 2), Pamov(), "\n", OperatorLine(S(a))));
        return Apply(23, a, 3, Then(Take(a + 2), "\n", OperatorLine(S(a))));
      case '3': {
        if (blocks_.empty()) break;
        if (endDelimiter_ == '{') {
          const int w = std::atoi(blocks_.back().Text.c_str() + 1);
          const int n = NewLabel();
          NewLabel();
          blocks_.back().Text = Then(LabelLine(w), "\n", S(a + 2).c_str(), "\n", Line(kTLNE), "\n", LabelLine(n + 1));
          blocks_.back().LoopBody = PushLoop(w, n + 1);
          return Apply(23, a, 3,
                       Then(Line(kPUSHT, OperandSHT, "0"), "\n", Line(kPLOOP, OperandOF7, Label(n)), "\n",
                            Line(kBRA, OperandOF7, Label(w)), "\n", LabelLine(n)));
        }
        if (endDelimiter_ == ';') {
          blocks_.pop_back();
          if (loops_.empty()) {
            Report(kError, error::kSyntax, {}, false);
            failed_ = true;
            return true;
          }
          const Loop loop = loops_.back();
          loops_.pop_back();
          std::string code = Then(LabelLine(loop.Continue), "\n", S(a + 2).c_str(), "\n", Line(kTLNE), "\n",
                                  LabelLine(loop.Break), "\n");
          // A negated condition is tested with TLEQ.
          static const std::string negated = Bare(kLOGNO) + "\n" + Line(kTLNE);
          if (const std::size_t at = code.find(negated); at != std::string::npos)
            code = Then(code.substr(0, at), Bare(kTLEQ), "\n", LabelLine(loop.Break), "\n");
          return Apply(23, a, 3, code);
        }
        Report(kError, error::kSyntax, {}, false);
        return Apply(23, a, 3, "");
      }
      case '1':
        if (blocks_.empty()) break;
        lastClosed_ = blocks_.back().Text;
        if (const std::size_t mark = S(a + 2).rfind(kBranchMark); mark != std::string::npos) {
          std::string code = Take(a + 2);
          const int branch = std::atoi(code.c_str() + mark + std::strlen(kBranchMark));
          code.resize(mark);
          return Apply(23, a, 3, Then(std::move(code), Line(branch, OperandOF7, blocks_.back().Text)));
        }
        return Apply(23, a, 3, Then(Take(a + 2), "\n", Line(kTBEQ, OperandOF7, blocks_.back().Text)));
      case '9': {
        if (blocks_.empty()) break;
        const int e = NewLabel(), n = NewLabel();
        Block& block = blocks_.back();
        block.SwitchBody = true;
        block.OuterSwitchEnd = switchEnd_;
        block.OuterNextCase = nextCase_;
        switchEnd_ = e;
        nextCase_ = n;
        block.Text = Then(Narrow(kBRA, OperandOF7, Label(e)), "\n", Labelled(Label(e), kPOP));
        return Apply(23, a, 3, Take(a + 2));
      }
      default: break;
    }
    return Apply(23, m, 2, Take(m + 1));
  }
  return false;
}

// The test of the case label `form` ("Aio", "Aho" or "Uo") whose value is `value`: written at
// once, before the statement that follows the label.
void SourceCompiler::WriteCaseTest(const char* form, const std::string& value) {
  const int previous = nextCase_;
  const int next = NewLabel();
  nextCase_ = next;
  // A case right after another (an empty case) follows the other's TBEQ operand: its label
  // goes on a line of its own, or the assembler would read the two as one word.
  if (!block_.empty() && block_.back() != '\n') Write("\n");
  const std::string push = form[0] == 'U'   ? Line(kDUP)
                           : form[1] == 'i' ? Line(kPUINT, OperandINT, value.c_str())
                                            : Hnd(kPUHND, value.c_str());
  Write(Then(LabelLine(previous), "\n", Line(kPOP), "\n", Line(kDUP), "\n", push, "\n", Line(kLOGEQ), "\n",
             Line(kTBEQ, OperandOF7, Label(form[0] == 'U' ? switchEnd_ : next))));
}

// Case labels: their test is written at once, before the statement that follows them.
bool SourceCompiler::CaseRules() {
  int m;
  for (const char* p : kCaseForms) {
    if ((m = FindPattern(p)) < 0) continue;
    WriteCaseTest(p, S(m + 1));
    const int width = static_cast<int>(std::strlen(p));
    const auto at = static_cast<std::size_t>(m), from = static_cast<std::size_t>(m + width);
    if (from < pattern_.size()) {
      pattern_[at] = pattern_[from];
      slots_[at] = slots_[from];
      types_[at] = types_[from];
    }
    return Apply(27, m, width, "", false);
  }
  return false;
}

// The case labels that are all the statement holds so far, before a comment: their tests are
// written first, so that the comment stays under the label where it stands.
void SourceCompiler::WriteLeadingCaseLabels() {
  for (bool found = true; found;) {
    found = false;
    for (const char* p : kCaseForms) {
      const std::size_t width = std::strlen(p);
      if (pattern_.compare(1, width, p) != 0) continue;
      WriteCaseTest(p, S(2));
      pattern_.erase(1, width);
      slots_.erase(slots_.begin() + 1, slots_.begin() + 1 + static_cast<std::ptrdiff_t>(width));
      types_.erase(types_.begin() + 1, types_.begin() + 1 + static_cast<std::ptrdiff_t>(width));
      symbolsNoted_ = false;
      found = true;
      break;
    }
  }
}

// Return, continue and break, plain indexes, else and closing braces.
bool SourceCompiler::JumpRules() {
  int m;
  // Return, continue, break.
  if ((m = FindPattern("R")) >= 0) return Apply(44, m, 0, Line(kRET));
  for (const char* p : {"E", "K"}) {
    if ((m = FindPattern(p)) < 0) continue;
    if (loops_.empty()) {
      // No loop to leave or continue: nothing is emitted for the statement.
      Report(kError, error::kSyntax, sourceText_);
      failed_ = true;
      return true;
    }
    return Apply(94, m, 0,
                 p[0] == 'E' ? Then(Line(kBRA, OperandOF7, Label(loops_.back().Continue)), "\n", Line(kNEXT), "\n")
                             : Then(Line(kBRA, OperandOF7, Label(loops_.back().Break)), "\n",
                                    Line(kBRK, OperandSHT, "0000"), "\n"));
  }
  // Plain indexes.
  if ((m = FindPattern("[h]")) >= 0) return Apply(46, m + 1, 0, Hnd(kPUSHV, S(m + 1)));
  if ((m = FindPattern("[i]")) >= 0) return Apply(47, m + 1, 0, Line(kPUINT, OperandINT, S(m + 1)));
  // Else and closing braces.
  if ((m = FindPattern("0")) >= 0) {
    const int n = labelCounter_;
    labelCounter_ += 3;
    const std::string elseLabel = blocks_.empty() ? std::string() : blocks_.back().Text;
    return Apply(
        48, m, 0,
        Then(Line(kBRA, OperandOF7, Label(n)), "\n", Labelled(lastClosed_.c_str(), kBRA, OperandOF7, Label(n + 2)),
             "\n", Labelled(Label(n), kBRA, OperandOF7, elseLabel.c_str()), "\n", LabelLine(n + 2)));
  }
  if ((m = FindPattern("L")) >= 0) return Apply(49, m, 0, S(m) + "\n" + S(m + 1));
  return false;
}

// Assignments that end the statement, to a variable or an element.
bool SourceCompiler::AssignmentRules() {
  int m;
  // Assignments that end the statement.
  if ((m = FindPattern("h=i@")) >= 0)
    return Apply(50, m, 2, Then(Line(kPUINT, OperandINT, S(m + 2).c_str()), "\n", Hnd(kPOPV, S(m).c_str())));
  if ((m = FindPattern("h=s@")) >= 0)
    return Apply(51, m, 2, Then(Line(kPUSTR, OperandSTR, S(m + 2).c_str()), "\n", Hnd(kPOPV, S(m).c_str())));
  if ((m = FindPattern("h=d@")) >= 0)
    return Apply(52, m, 2, Then(Line(kPUDBL, OperandDBL, S(m + 2).c_str()), "\n", Hnd(kPOPV, S(m).c_str())));
  if ((m = FindPattern("h=x@")) >= 0) return Apply(53, m, 2, Then(TakeText(m + 2), "\n", Hnd(kPOPV, S(m).c_str())));
  // Element assignments.
  for (const char* p : {"h[x]=i@", "h[x]=s@", "h[x]=d@", "h[x]=x@"}) {
    if ((m = FindPattern(p)) < 0) continue;
    const char kind = p[5];
    const int trace = kind == 'i' ? 54 : kind == 's' ? 55 : kind == 'd' ? 56 : 57;
    const char *v = S(m + 5).c_str(), *index = S(m + 2).c_str(), *name = S(m).c_str();
    if (T(m) == kByteBuffer && kind == 'i')
      return Apply(54, m, 5,
                   Then(Hnd(kPUSHV, name), "\n", index, "\n", Line(kPUINT, OperandINT, v), "\n", Line(kPOKE)));
    if (T(m) == kByteBuffer && kind == 'x')
      return Apply(57, m, 5, Then(Hnd(kPUSHV, name), "\n", index, "\n", v, "\n", Line(kPOKE)));
    return Apply(trace, m, 5, Then(Value(kind, v), "\n", index, "\n", Hnd(kIN1, name), "\n", Line(kPOPADR)));
  }
  // Byte-buffer elements (not one whose address an argument hands over: "&" stands before it).
  if ((m = FindPatternNotAfter("h[x]", '=', '&')) >= 0 && T(m) == kByteBuffer) return Apply(19, m, 3, ByteRead(m));
  // Two-index element assignments.
  for (const char* p : {"h[x][x]=i@", "h[x][x]=s@", "h[x][x]=d@", "h[x][x]=x@"}) {
    if ((m = FindPattern(p)) < 0) continue;
    const char kind = p[8];
    const int trace = kind == 'i' ? 58 : kind == 's' ? 59 : kind == 'd' ? 60 : 61;
    return Apply(trace, m, 8, Then(Value(kind, S(m + 8).c_str()), "\n", ElementRead(m, 2), "\n", Line(kPOPADR)));
  }
  return false;
}

// The last assignment forms, and the assignments inside a statement (a for's initialisation).
bool SourceCompiler::LateAssignmentRules() {
  int m;
  const bool inFor = Holds('2');
  // The last assignment forms.
  if ((m = FindPattern("=h@")) >= 0) return Apply(83, m + 1, 0, Hnd(kPUSHV, S(m + 1)));
  if ((m = FindPattern("x=x@")) >= 0) return Apply(84, m, 2, Then(Take(m + 2), "\n", S(m)));
  // Assignments inside a statement (the initialisation of a for).
  for (const char* p : {"h=x", "h=i", "h=h"}) {
    if ((m = p[2] == 'h' ? FindPattern(p, '[') : FindPattern(p)) < 0) continue;
    const int trace = p[2] == 'x' ? 85 : p[2] == 'i' ? 86 : 87;
    const int c1 = NewLabel(), c2 = NewLabel(), c3 = NewLabel(), c4 = NewLabel();
    std::string value = p[2] == 'x'   ? Take(m + 2)
                        : p[2] == 'i' ? Line(kPUINT, OperandINT, S(m + 2))
                                      : Hnd(kPUSHV, S(m + 2));
    const std::string& name = S(m);
    if (!inFor) return Apply(trace, m, 2, Then(std::move(value), "\n", Hnd(kPOPV, name)));
    // The exit label waits beside the for's "(" until the whole for header is reduced.
    if (const int open = FindPattern("2("); open >= 0) slots_[static_cast<std::size_t>(open + 1)] = std::to_string(c4);
    value = Then(std::move(value), "\n", Line(kDUP), "\n", Hnd(kPOPV, name.c_str()), "\n");
    if (Holds("hI"))
      return Apply(trace, m, 2,
                   Then(std::move(value), Line(kCBLT, OperandOF7, Label(c4)), "\n", Line(kPLOOP, OperandOF7, Label(c3)),
                        "\n", Label(c3), ": "));
    return Apply(trace, m, 2,
                 Then(std::move(value), Line(kPUINT, OperandINT, "-1"), "\n", Line(kTBLT, OperandOF7, Label(c1)), "\n",
                      Line(kCBLT, OperandOF7, Label(c4)), "\n", Line(kBRA, OperandOF7, Label(c2)), "\n",
                      Labelled(Label(c1), kCBGT, OperandOF7, Label(c4)), "\n",
                      Labelled(Label(c2), kPLOOP, OperandOF7, Label(c3)), "\n", Label(c3), ": "));
  }
  return false;
}

// A complete for header, a variable step, and numbers left on their own.
bool SourceCompiler::ForHeaderRules() {
  int m;
  const bool inFor = Holds('2');
  // A complete for header.
  if ((m = FindPattern("2(x;x;hIx)")) >= 0) {
    const int c = NewLabel(), b = NewLabel();
    const int exitLabel = std::atoi(S(m + 1).c_str());
    const std::string& step = S(m + 8);
    const int test = LoopTest(forTest_, StepCountsDown(step));
    forTest_.clear();
    if (!blocks_.empty()) {
      blocks_.back().Text = Then(LabelLine(c), "\n;LOOP\n", Hnd(kPUADR, S(m + 6).c_str()), "\n", S(m + 8).c_str(), "\n",
                                 Line(kNEXT), "\n", Line(test ? test : kTLGE), "\n", Line(kBRA, OperandOF7, Label(b)),
                                 "\n", Labelled(Label(exitLabel), kPOP), "\n", LabelLine(b));
      blocks_.back().LoopBody = PushLoop(c, b);
    }
    return Apply(88, m, 9, Then(Take(m + 4), "\n", S(m + 2), "\n"));
  }
  // A variable step.
  if (inFor && (m = FindPattern("hIh")) >= 0) return Apply(46, m + 2, 0, Hnd(kPUSHV, S(m + 2)));
  // Numbers left on their own.
  if ((m = FindPattern("i")) >= 0) return Apply(17, m, 0, Line(kPUINT, OperandINT, S(m)));
  if ((m = FindPattern("d")) >= 0) return Apply(17, m, 0, Line(kPUDBL, OperandDBL, S(m)));
  return false;
  return false;
}

}  // namespace zetra
