// The rewrite rules of the script compiler, in the order in which every step tries them. Each rule
// finds the first occurrence of its pattern, builds assembly text from the slots of the matched
// symbols and replaces them by one "x" holding that text.
#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <string_view>
#include <initializer_list>
#include <iterator>
#include <vector>

#include "zetra/core/Diagnostics.h"
#include "zetra/core/ListingNumber.h"
#include "zetra/core/TextFormat.h"
#include "zetra/script/CompilerLines.h"
#include "zetra/script/SourceCompiler.h"
#include "zetra/tables/Opcodes.h"

namespace zetra {

using namespace std::string_view_literals;
using namespace compiled;  // the instruction lines, printed through the one printer

namespace {

constexpr int kError = static_cast<int>(MessageKind::Error);
constexpr std::uint32_t kByteBuffer = 0x4900;

// ALPHA, ALPHANU and TEXT elements are read without TOVAL.
bool IsStringType(std::uint32_t type) {
  const std::uint32_t kind = (type >> 8) & 0x1F;
  return kind == 0 || kind == 1 || kind == 8;
}

// `code` with `parts` after it, in place: a std::string part whole, a C string as far as its NUL.
template <typename... Parts>
std::string Then(std::string code, const Parts&... parts) {
  (code.append(parts), ...);
  return code;
}

bool InParameterForm(const std::string& code) { return code.find(" PA") != std::string::npos; }

// The lines a rule puts after an element's read and after a value handed to a system call.
const std::string& Toval() {
  static const std::string line = Then(std::string(1, '\n'), Line(kTOVAL));
  return line;
}
const std::string& Pamov() {
  static const std::string line = Then(std::string(1, '\n'), Line(kPAMOV, OperandSHT, "0"));
  return line;
}
const std::string& Paind() {
  static const std::string line = Then(std::string(1, '\n'), Line(kPAIND, OperandSHT, "0"));
  return line;
}

// The test that ends a counted loop whose condition is the comparison `op`, counting up or (a
// negative step) down; 0 when `op` is no comparison.
int LoopTest(const std::string& op, bool downward) {
  struct Tests {
    std::string_view Op;
    int Up, Down;
  };
  static constexpr Tests kTests[] = {{"LOGNE", kTLEQ, kTLNE}, {"LOGEQ", kTLNE, kTLEQ}, {"LOGLT", kTLGT, kTLLT},
                                     {"LOGLE", kTLGE, kTLLE}, {"LOGGT", kTLLT, kTLGT}, {"LOGGE", kTLLE, kTLGE}};
  for (const Tests& tests : kTests)
    if (tests.Op == op) return downward ? tests.Down : tests.Up;
  return 0;
}

// Ends the code of an if's condition that its own branch tests (the branch's number follows it);
// the if puts the branch there.
const char* const kBranchMark = "\x01\x02branch\x02";

// The branch that skips an if's block when the comparison `op` fails (TB.. against 0, CB.. of two
// values), or 0.
int SkipBranch(const std::string& op, bool withZero) {
  struct Pair {
    std::string_view Op;
    int Zero, Two;
  };
  static constexpr Pair kPairs[] = {{"LOGEQ", kTBNE, kCBNE}, {"LOGNE", 0, kCBEQ}, {"LOGLE", kTBGT, kCBGT},
                                    {"LOGLT", kTBGE, kCBGE}, {"LOGGE", kTBLT, kCBLT}, {"LOGGT", kTBLE, kCBLE}};
  for (const Pair& pair : kPairs)
    if (pair.Op == op) return withZero && pair.Zero ? pair.Zero : pair.Two;
  return 0;
}

// The push of a value of symbol `kind` ('i', 's' or 'd'), or the code as it stands ('x').
std::string Value(char kind, const char* value) {
  switch (kind) {
    case 'i': return Line(kPUINT, OperandINT, value);
    case 's': return Line(kPUSTR, OperandSTR, value);
    case 'd': return Line(kPUDBL, OperandDBL, value);
    default: return value;
  }
}

}  // namespace

char SourceCompiler::CallerOf(int at) const {
  int depth = 0;
  for (int k = at - 1; k >= 0; --k) {
    const char c = Sym(k);
    if (c == ')' || c == ']') {
      ++depth;
    } else if (c == '(' || c == '[') {
      if (depth == 0) return c == '(' ? Sym(k - 1) : '\0';
      --depth;
    }
  }
  return '\0';
}

std::string SourceCompiler::PushCode(Push push, int k, bool take) {
  const char* text = S(k).c_str();  // as far as a 0 byte, as the slot's text always went
  switch (push) {
    case Push::Code: return take ? TakeText(k) : std::string(text);
    case Push::Str: return Line(kPUSTR, OperandSTR, text);
    case Push::Hnd: return Hnd(kPUSHV, text);
    case Push::HndBlank: return Hnd(kPUSHV, text) + " ";
    case Push::Int: return Line(kPUINT, OperandINT, text);
    case Push::Dbl: return Line(kPUDBL, OperandDBL, text);
  }
  return {};
}

std::string SourceCompiler::ByteRead(int a) const {
  return Then(Hnd(kPUSHV, S(a).c_str()), "\n", S(a + 2).c_str(), "\n", Line(kPEEK));
}

std::string SourceCompiler::ElementRead(int a, int indexes) const {
  std::string code = S(a + 2).c_str();
  if (indexes == 2) {
    code += '\n';
    code += S(a + 5).c_str();
  }
  code += '\n';
  code += Hnd(indexes == 2 ? kIN2 : kIN1, S(a).c_str());
  return code;
}

bool SourceCompiler::Apply(int trace, int anchor, int remove, std::string code, bool replace) {
  if (run_.Opt.Has('h')) Write(Format("; ID = %03d ", trace));
  if (code.size() > kMaxText) {
    Report(kError, error::kStackOverflow, sourceText_);
    failed_ = true;
    return true;
  }
  ReducePattern(anchor, remove, replace, std::move(code));
  return true;
}

void SourceCompiler::WriteScriptHeader() {
  if (headerLines_.empty() || Holds("SF")) return;
  CheckScript();  // the header read whole: its classes are known
  headerWritten_ = true;
  Write(Format(";==================================\n%s\n%s\n%s\n", functionHeader_.c_str(), headerLines_.c_str(),
               parameterCode_.c_str()));
  functionHeader_.clear();
  headerLines_.clear();
  parameterCode_.clear();
}

bool SourceCompiler::RewriteStep() {
  WriteScriptHeader();
  if (Holds(' ')) return false;
  NoteSymbols();
  const bool changed = Holds("@SF(") ? HeaderRules() : StatementRules();
  symbolsNoted_ = false;
  if (!changed && run_.Opt.Has('h')) Write(Format("; ID = %03d ", 0));
  return changed;
}

bool SourceCompiler::HeaderRules() {
  int m;
  for (const char* p : {"Th", "Gh", "Ah", "Dh"})
    if ((m = FindPattern(p)) >= 0) return Apply(1, m, 1, Hnd(kPOPV, S(m + 1)));
  for (const char* p : {"Toh", "Goh", "Aoh", "Doh"})
    if ((m = FindPattern(p)) >= 0) return Apply(2, m, 2, Hnd(kMODADV, S(m + 2)));
  for (const char* p : {"Voh", "Coh"})
    if ((m = FindPattern(p)) >= 0)
      return Apply(3, m, 2, Hnd(S(m + 1) == "MUL"sv ? kPOPV : kMODADV, S(m + 2)));
  if ((m = FindPattern("(x,x")) >= 0) {
    const int a = m + 1;
    std::string code = Take(a);
    code += '\n';
    code += S(a + 2);
    return Apply(4, a, 2, std::move(code));
  }
  if ((m = FindPattern("SF(x)")) >= 0) {
    functionHeader_ = S(m) + " " + S(m + 1);
    parameterCode_ = S(m + 3);
    run_.Progress(functionHeader_ + "\n");
    return Apply(5, m, 4, "");
  }
  if ((m = FindPattern("SF()")) >= 0) {
    functionHeader_ = S(m) + " " + S(m + 1);
    run_.Progress(functionHeader_ + "\n");
    return Apply(6, m, 3, "");
  }
  return false;
}

bool SourceCompiler::StatementRules() {
  int m;
  const bool inFor = Holds('2');
  // A text alone: pushed and dropped.
  if (pattern_ == "@s@"sv) return Apply(89, 1, 0, Line(kPUSTR, OperandSTR, S(1)) + "\n" + Line(kPOP));
  // Compound assignments.
  if (!inFor) {
    for (char right : {'x', 'h', 's'})
      for (char op : {'P', 'I', kSubAssign}) {
        const char form[] = {'h', op, right, '\0'};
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
    return Apply(8, m, 0, Then(Line(kPUSHT, OperandSHT, "0"), "\n", Line(kPLOOP, OperandOF7, Label(n)), "\n", LabelLine(n)));
  }
  // The step of a for.
  if (inFor) {
    if ((m = FindPattern(";hIi)")) >= 0) {
      // A step a short cannot hold is pushed as an int: cut to 16 bits it would be another step.
      const bool isShort = ReadNumber(WithoutValueMarker(S(m + 3)), kShortOperand).has_value();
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
    lastMethod_ = method;
    return Apply(11, m, 3, Line(kNOP, OperandSHT, S(m + 2)));
  }
  // Unary operators.
  if ((m = FindPattern("ui")) >= 0) {
    if (S(m) == "NEG"sv) {
      // A negative number handed to a system function is its parameter; one handed to any other
      // caller (ABS, an operator function, a script) is pushed, even inside a system call's list.
      const char before = Sym(m - 1), after = Sym(m + 2);
      const bool parameter = (before == ',' || before == '(') && (after == ',' || after == ')') && CallerOf(m) == '5';
      // The negative number is one INT operand: one its field cannot hold is refused here, at the
      // statement, as the assembler would refuse the listing the build writes.
      const std::string negative = "-" + S(m + 1);
      if (!ReadNumber(WithoutValueMarker(negative), kIntOperand)) {
        Report(kError, error::kBadNumber, NumberProblem(negative, kIntOperand));
        failed_ = true;
        return false;
      }
      return Apply(16, m, 1, Line(parameter ? kPAINT : kPUINT, OperandINT, negative));
    }
    // (The operator after the value stands without the column, as it always did.)
    return Apply(16, m, 1, Then(Line(kPUINT, OperandINT, S(m + 1)), "\n", OperatorText(S(m))));
  }
  if ((m = FindPattern("ud")) >= 0) {
    if (S(m) == "NEG"sv) return Apply(17, m, 1, Line(kPUDBL, OperandDBL, "-" + S(m + 1)));
    return Apply(17, m, 1, Then(Line(kPUDBL, OperandDBL, S(m + 1)), "\n", OperatorText(S(m))));
  }
  if ((m = FindPattern("uh", '[')) >= 0) return Apply(18, m, 1, Then(Hnd(kPUSHV, S(m + 1)), "\n", OperatorLine(S(m))));
  if ((m = FindPattern("uh[x]", '[')) >= 0)
    return Apply(19, m, 4,
                 Then(ElementRead(m + 1, 1), IsStringType(T(m + 1)) ? "" : Toval(), "\n", OperatorLine(S(m))));
  if ((m = FindPattern("uh[x][x]")) >= 0)
    return Apply(20, m, 7,
                 Then(ElementRead(m + 1, 2), IsStringType(T(m + 1)) ? "" : Toval(), "\n", OperatorLine(S(m))));
  if ((m = FindPattern("ux")) >= 0) return Apply(21, m, 1, Then(Take(m + 1), "\n", OperatorLine(S(m))));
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
          std::string code =
              Then(LabelLine(loop.Continue), "\n", S(a + 2).c_str(), "\n", Line(kTLNE), "\n", LabelLine(loop.Break), "\n");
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
        switchEnd_ = e;
        nextCase_ = n;
        blocks_.back().Text = Then(Narrow(kBRA, OperandOF7, Label(e)), "\n", Labelled(Label(e), kPOP));
        return Apply(23, a, 3, Take(a + 2));
      }
      default: break;
    }
    return Apply(23, m, 2, Take(m + 1));
  }
  // Case labels.
  for (const char* p : {"Aio", "Aho", "Uo"}) {
    if ((m = FindPattern(p)) < 0) continue;
    const int previous = nextCase_;
    const int next = NewLabel();
    nextCase_ = next;
    const int width = p[0] == 'U' ? 2 : 3;
    // A case right after another (an empty case) follows the other's TBEQ operand: its label
    // goes on a line of its own, or the assembler would read the two as one word.
    if (!block_.empty() && block_.back() != '\n') Write("\n");
    const std::string value = p[0] == 'U'   ? Line(kDUP)
                              : p[1] == 'i' ? Line(kPUINT, OperandINT, S(m + 1).c_str())
                                            : Hnd(kPUHND, S(m + 1).c_str());
    Write(Then(LabelLine(previous), "\n", Line(kPOP), "\n", Line(kDUP), "\n", value, "\n", Line(kLOGEQ), "\n",
               Line(kTBEQ, OperandOF7, Label(p[0] == 'U' ? switchEnd_ : next))));
    const auto at = static_cast<std::size_t>(m), from = static_cast<std::size_t>(m + width);
    if (from < pattern_.size()) {
      pattern_[at] = pattern_[from];
      slots_[at] = slots_[from];
      types_[at] = types_[from];
    }
    return Apply(27, m, width, "", false);
  }
  // Argument lists.
  if (CallRules()) return true;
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
    return Apply(48, m, 0,
                 Then(Line(kBRA, OperandOF7, Label(n)), "\n", Labelled(lastClosed_.c_str(), kBRA, OperandOF7, Label(n + 2)),
                      "\n", Labelled(Label(n), kBRA, OperandOF7, elseLabel.c_str()), "\n", LabelLine(n + 2)));
  }
  if ((m = FindPattern("L")) >= 0) return Apply(49, m, 0, S(m) + "\n" + S(m + 1));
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
      return Apply(54, m, 5, Then(Hnd(kPUSHV, name), "\n", index, "\n", Line(kPUINT, OperandINT, v), "\n", Line(kPOKE)));
    if (T(m) == kByteBuffer && kind == 'x')
      return Apply(57, m, 5, Then(Hnd(kPUSHV, name), "\n", index, "\n", v, "\n", Line(kPOKE)));
    return Apply(trace, m, 5, Then(Value(kind, v), "\n", index, "\n", Hnd(kIN1, name), "\n", Line(kPOPADR)));
  }
  // Byte-buffer elements (not one whose address an argument hands over: "&" stands before it).
  if ((m = FindPatternNotAfter("h[x]", '=', '&')) >= 0 && T(m) == kByteBuffer)
    return Apply(19, m, 3, ByteRead(m));
  // Two-index element assignments.
  for (const char* p : {"h[x][x]=i@", "h[x][x]=s@", "h[x][x]=d@", "h[x][x]=x@"}) {
    if ((m = FindPattern(p)) < 0) continue;
    const char kind = p[8];
    const int trace = kind == 'i' ? 58 : kind == 's' ? 59 : kind == 'd' ? 60 : 61;
    return Apply(trace, m, 8, Then(Value(kind, S(m + 8).c_str()), "\n", ElementRead(m, 2), "\n", Line(kPOPADR)));
  }
  // Elements in expressions.
  if (ElementRules()) return true;
  // Binary operators.
  if (BinaryRules()) return true;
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
  // A complete for header.
  if ((m = FindPattern("2(x;x;hIx)")) >= 0) {
    const int c = NewLabel(), b = NewLabel();
    const int exitLabel = std::atoi(S(m + 1).c_str());
    const std::string& step = S(m + 8);
    const bool downward = step.find("SHT -") != std::string::npos || step.find("INT -") != std::string::npos;
    const int test = LoopTest(forTest_, downward);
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
}

bool SourceCompiler::CallRules() {
  int m;
  // The first argument.
  static const char* const kFirst[][2] = {{"(h,", "(h)"},   {"(i,", "(i)"},         {"(s,", "(s)"},
                                          {"(d,", "(d)"},   {"(h[x],", "(h[x])"},   {"(h[x][x],", "(h[x][x])"},
                                          {"(&h,", "(&h)"}, {"(&h[x],", "(&h[x])"}, {"(&h[x][x],", "(&h[x][x])"}};
  if (!Holds('(')) return false;
  for (const auto& forms : kFirst) {
    m = FindPattern(forms[0]);
    if (m < 0) m = FindPattern(forms[1]);
    if (m < 0) continue;
    const int a = m + 1;
    const bool system = Sym(m - 1) == '5';
    const std::string form = forms[0];
    const std::string toval = IsStringType(T(a)) ? "" : Toval();
    if (form == "(h,"sv)
      return Apply(24, a, 0,
                   !system ? Hnd(kPUSHV, S(a)) : (T(a) & 0x8000) ? Hnd(kPATAB, S(a).c_str()) : ParamHnd(kPAVAL, S(a).c_str()));
    if (form == "(i,"sv) return Apply(25, a, 0, Line(system ? kPAINT : kPUINT, OperandINT, S(a)));
    if (form == "(s,"sv) return Apply(26, a, 0, Line(system ? kPASTR : kPUSTR, OperandSTR, S(a)));
    if (form == "(d,"sv) return Apply(27, a, 0, Line(system ? kPADBL : kPUDBL, OperandDBL, S(a)));
    if (form == "(h[x],"sv) {
      if (T(a) == kByteBuffer)
        return Apply(28, a, 3, ByteRead(a));
      return Apply(28, a, 3, ElementRead(a, 1) + (system ? Paind() : toval));
    }
    if (form == "(h[x][x],"sv)
      return Apply(29, a, 6, ElementRead(a, 2) + (system ? Paind() : toval));
    if (form == "(&h,"sv) return Apply(30, a, 1, system ? ParamHnd(kPAREF, S(a + 1)) : Hnd(kPUADV, S(a + 1)));
    if (form == "(&h[x],"sv)
      return Apply(31, a, 4, ElementRead(a + 1, 1) + (system ? Pamov() : ""));
    return Apply(32, a, 7, ElementRead(a + 1, 2) + (system ? Pamov() : ""));
  }
  // Every further argument.
  static const char* const kFurther[] = {"x", "h", "i", "s", "d", "h[x]", "h[x][x]", "&h", "&h[x]", "&h[x][x]"};
  static const std::vector<std::string> kFurtherPatterns = [] {
    std::vector<std::string> patterns;
    for (const char* kind : kFurther) {
      patterns.push_back(std::string("(x,") + kind + ",");
      patterns.push_back(std::string("(x,") + kind + ")");
    }
    return patterns;
  }();
  if (!Holds("(x,")) return false;
  for (std::size_t row = 0; row < std::size(kFurther); ++row) {
    const std::string argument = kFurther[row];
    m = FindPattern(kFurtherPatterns[2 * row]);
    if (m < 0) m = FindPattern(kFurtherPatterns[2 * row + 1]);
    if (m < 0) continue;
    const int a = m + 1;
    const char caller = Sym(m - 1);
    const int trace = 33 + static_cast<int>(row);
    const std::string& A = S(a);
    const bool aParameter = InParameterForm(A);
    const int b = a + 2;
    const bool reference = argument[0] == '&';
    const int v = reference ? b + 1 : b;  // the variable of the new argument
    const bool element1 = argument.find("[x]") != std::string::npos;
    const bool element2 = argument.find("[x][x]") != std::string::npos;
    const int remove = argument == "x"sv || argument.size() == 1 ? 2
                       : argument == "&h"sv                      ? 3
                       : argument == "h[x]"sv                    ? 5
                       : argument == "&h[x]"sv                   ? 6
                       : argument == "h[x][x]"sv                 ? 8
                                                                 : 9;
    if (argument == "h[x]"sv && T(b) == kByteBuffer) return Apply(trace, b, 3, ByteRead(b));
    const std::string toval = !reference && !IsStringType(T(v)) ? Toval() : "";
    // The element read: its index code and the IN1 or IN2 line.
    const std::string elementRead = element2 ? ElementRead(v, 2) : element1 ? ElementRead(v, 1) : std::string();
    // The push form of the new argument.
    std::string push;
    if (argument == "x"sv)
      push = S(b);
    else if (argument == "h"sv)
      push = Hnd(kPUSHV, S(b).c_str());
    else if (argument == "i"sv)
      push = Line(kPUINT, OperandINT, S(b));
    else if (argument == "s"sv)
      push = Line(kPUSTR, OperandSTR, S(b));
    else if (argument == "d"sv)
      push = Line(kPUDBL, OperandDBL, S(b));
    else if (argument == "&h"sv)
      push = Hnd(kPUADV, S(v).c_str());
    else
      push = elementRead + toval;

    if (caller == '4') return Apply(trace, a, remove, push + "\n" + A);
    if (caller == '5') {
      std::string code = Then(Take(a), aParameter ? "" : Pamov(), "\n");
      if (argument == "x"sv) {
        code += S(b);
        if (!InParameterForm(S(b))) code += Pamov();
      } else if (argument == "h"sv) {
        code += (T(b) & 0x8000) && aParameter ? Hnd(kPATAB, S(b).c_str()) : ParamHnd(kPAVAL, S(b).c_str());
      } else if (argument == "i"sv) {
        code += Line(kPAINT, OperandINT, S(b));
      } else if (argument == "s"sv) {
        code += Line(kPASTR, OperandSTR, S(b));
      } else if (argument == "d"sv) {
        code += Line(kPADBL, OperandDBL, S(b));
      } else if (argument == "&h"sv) {
        code += ParamHnd(kPAREF, S(v).c_str());
      } else {
        code += elementRead + (reference ? Pamov() : Paind());
      }
      return Apply(trace, a, remove, code);
    }
    if (caller == '7' && (argument == "x"sv || argument == "h"sv || argument == "i"sv))
      return Apply(trace, a, remove, Then(Take(a), aParameter ? "" : Pamov(), "\n", push));
    return Apply(trace, a, remove, Then(Take(a), "\n", push));
  }
  return false;
}

bool SourceCompiler::ElementRules() {
  int m;
  auto toval = [&](int a) { return IsStringType(T(a)) ? std::string() : Toval(); };
  // An element whose address an argument hands over ("&" before it) is the argument rules' own,
  // however long the arguments before it take to reduce.
  if ((m = FindPatternNotAfter("h[x][x]", '=', '&')) >= 0)
    return Apply(62, m, 6, ElementRead(m, 2) + toval(m));
  for (const char* p : {"h[x]]", "h[x]o"})
    if ((m = FindPatternNotAfter(p, 0, '&')) >= 0) return Apply(p[4] == ']' ? 63 : 64, m, 3, ElementRead(m, 1) + toval(m));
  m = FindPattern("oh[x]", '[');
  if (m < 0) m = FindPattern("=h[x]", '[');
  if (m >= 0) {
    const int a = m + 1;
    return Apply(65, a, 3, ElementRead(a, 1) + toval(a));
  }
  m = FindPattern("oh[x][x]");
  if (m < 0) m = FindPattern("=h[x][x]");
  if (m >= 0) {
    const int a = m + 1;
    return Apply(66, a, 6, ElementRead(a, 2) + toval(a));
  }
  return false;
}

bool SourceCompiler::BinaryRules() {
  struct Form {
    const char* Pattern;
    char NotBefore;
    Push Left, Right;  // how each operand is pushed
  };
  static constexpr Form kForms[] = {
      {"sos", 0, Push::Str, Push::Str},      {"xos", 0, Push::Code, Push::Str},    {"sox", 0, Push::Str, Push::Code},
      {"hos", 0, Push::Hnd, Push::Str},      {"soh", '[', Push::Str, Push::Hnd},   {"doh", '[', Push::Dbl, Push::Hnd},
      {"dox", '[', Push::Dbl, Push::Code},   {"dod", '[', Push::Dbl, Push::Dbl},   {"ioi", 0, Push::Int, Push::Int},
      {"xoi", 0, Push::Code, Push::Int},     {"iox", 0, Push::Int, Push::Code},    {"hoi", 0, Push::Hnd, Push::Int},
      {"hod", 0, Push::Hnd, Push::Dbl},      {"xod", 0, Push::Code, Push::Dbl},    {"ioh", '[', Push::Int, Push::Hnd},
      {"hox", 0, Push::HndBlank, Push::Code}, {"xoh", '[', Push::Code, Push::Hnd}, {"hoh", '[', Push::HndBlank, Push::Hnd},
      {"xox", 0, Push::Code, Push::Code},
  };
  for (const Form& form : kForms) {
    const int m = FindPattern(form.Pattern, form.NotBefore);
    if (m < 0) continue;
    const int trace = 67 + static_cast<int>(&form - kForms);
    const std::string& op = S(m + 1);
    if (Holds('2') && LoopTest(op, false) && std::count(pattern_.begin(), pattern_.begin() + m, ';') == 1) {
      // The condition of a for gives its limit and the loop's test; the loop variable comes from
      // the step. A comparison in the initial value is a value like any other.
      forTest_ = op;
      const std::string p = form.Pattern;
      if (p == "hoi"sv) return Apply(trace, m, 2, Then(Line(kPUINT, OperandINT, S(m + 2)), "\n", Line(kDUP)));
      if (p == "hox"sv) return Apply(trace, m, 2, Then(S(m + 2), "\n", Line(kDUP)));
      if (p == "hoh"sv) return Apply(trace, m, 2, Then(Hnd(kPUSHV, S(m + 2)), "\n", Line(kDUP)));
    }
    if (Sym(m - 1) == '(' && Sym(m - 2) == '1' && Sym(m + 3) == ')' &&
        (T(m + 1) & (kTightBefore | kBlankAfter)) == (kTightBefore | kBlankAfter)) {
      // The whole condition of an if is one comparison written in the branch form ("a== 0",
      // "a!= b"): the if skips its block with the branch that tests the opposite, as a comparison
      // with a literal 0 ("0" as written) or of the two values.
      const bool withZero = form.Pattern[2] == 'i' && S(m + 2) == "0"sv;
      if (const int branch = SkipBranch(op, withZero)) {
        std::string code = PushCode(form.Left, m, true);
        if (branch >= kCBEQ && branch <= kCBLE) {
          code += '\n';
          code += PushCode(form.Right, m + 2, false);
        }
        return Apply(trace, m, 2, Then(std::move(code), "\n", kBranchMark, std::to_string(branch)));
      }
    }
    std::string code = PushCode(form.Left, m, true);
    code += '\n';
    code += PushCode(form.Right, m + 2, false);
    return Apply(trace, m, 2, Then(std::move(code), "\n", OperatorLine(op)));
  }
  return false;
}

}  // namespace zetra
