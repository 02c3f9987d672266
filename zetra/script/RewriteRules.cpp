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

#include "zetra/core/ListingNumber.h"
#include "zetra/core/TextFormat.h"
#include "zetra/script/SourceCompiler.h"

namespace zetra {

using namespace std::string_view_literals;

namespace {

constexpr int kError = static_cast<int>(MessageKind::Error);
constexpr std::uint32_t kByteBuffer = 0x4900;

// ALPHA, ALPHANU and TEXT elements are read without TOVAL.
bool IsStringType(std::uint32_t type) {
  const std::uint32_t kind = (type >> 8) & 0x1F;
  return kind == 0 || kind == 1 || kind == 8;
}

bool InParameterForm(const std::string& code) { return code.find(" PA") != std::string::npos; }

const char* const kToval = "\n       TOVAL";
const char* const kPamov = "\n       PAMOV    SHT 0";

std::string Hnd(const char* line, const std::string& name) { return Format(line, name.c_str()); }

// The test that ends a counted loop whose condition is the comparison `op`, counting up or (a
// negative step) down; none when `op` is no comparison.
const char* LoopTest(const std::string& op, bool downward) {
  struct Tests {
    std::string_view Op;
    const char* Up;
    const char* Down;
  };
  static constexpr Tests kTests[] = {{"LOGNE", "TLEQ", "TLNE"}, {"LOGEQ", "TLNE", "TLEQ"}, {"LOGLT", "TLGT", "TLLT"},
                                     {"LOGLE", "TLGE", "TLLE"}, {"LOGGT", "TLLT", "TLGT"}, {"LOGGE", "TLLE", "TLGE"}};
  for (const Tests& tests : kTests)
    if (tests.Op == op) return downward ? tests.Down : tests.Up;
  return nullptr;
}

// Ends the code of an if's condition that its own branch tests; the if puts the branch there.
const char* const kBranchMark = "\x01\x02branch\x02";

// The branch that skips an if's block when the comparison `op` fails ("T..." against 0, "C..."
// of two values, each after a blank to be cut), or none.
const char* SkipBranch(const std::string& op, bool withZero) {
  struct Pair {
    std::string_view Op;
    const char* Zero;
    const char* Two;
  };
  static constexpr Pair kPairs[] = {{"LOGEQ", " TBNE", " CBNE"}, {"LOGNE", nullptr, " CBEQ"},
                                    {"LOGLE", " TBGT", " CBGT"}, {"LOGLT", " TBGE", " CBGE"},
                                    {"LOGGE", " TBLT", " CBLT"}, {"LOGGT", " TBLE", " CBLE"}};
  for (const Pair& pair : kPairs)
    if (pair.Op == op) return withZero && pair.Zero ? pair.Zero : pair.Two;
  return nullptr;
}

// `code` with `parts` after it, in place: a std::string part whole, a C string as far as its NUL.
template <typename... Parts>
std::string Then(std::string code, const Parts&... parts) {
  (code.append(parts), ...);
  return code;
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

std::string SourceCompiler::Operand(const char* format, int k) {
  if (std::strcmp(format, "%s") == 0) return TakeText(k);
  return Format(format, S(k).c_str());
}

void SourceCompiler::AppendOperand(std::string& code, const char* format, int k) {
  code += '\n';
  if (std::strcmp(format, "%s") == 0)
    code.append(S(k).c_str());
  else
    code += Format(format, S(k).c_str());
}

bool SourceCompiler::Apply(int trace, int anchor, int remove, std::string code, bool replace) {
  if (run_.Opt.Has('h')) Write(Format("; ID = %03d ", trace));
  if (code.size() > kMaxText) {
    Report(kError, 1, sourceText_);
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
    if ((m = FindPattern(p)) >= 0) return Apply(1, m, 1, Format("       POPV     HND <%s>", S(m + 1).c_str()));
  for (const char* p : {"Toh", "Goh", "Aoh", "Doh"})
    if ((m = FindPattern(p)) >= 0) return Apply(2, m, 2, Format("       MODADV   HND <%s>", S(m + 2).c_str()));
  for (const char* p : {"Voh", "Coh"})
    if ((m = FindPattern(p)) >= 0)
      return Apply(
          3, m, 2,
          Format(S(m + 1) == "MUL"sv ? "       POPV     HND <%s>" : "       MODADV   HND <%s>", S(m + 2).c_str()));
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
  if (pattern_ == "@s@"sv) return Apply(89, 1, 0, "       PUSTR    STR " + S(1) + "\n       POP");
  // Compound assignments.
  if (!inFor) {
    for (char right : {'x', 'h', 's'})
      for (char op : {'P', 'I', kSubAssign}) {
        const char form[] = {'h', op, right, '\0'};
        if ((m = FindPattern(form)) < 0) continue;
        const std::string& target = S(m);
        std::string value = right == 'x'   ? S(m + 2)
                            : right == 'h' ? Format("       PUSHV    HND <%s>", S(m + 2).c_str())
                                           : Format("       PUSTR    STR %s", S(m + 2).c_str());
        return Apply(9, m, 2,
                     Format("       PUSHV    HND <%s>\n%s\n       %s\n       POPV     HND <%s>", target.c_str(),
                            value.c_str(), S(m + 1).c_str(), target.c_str()));
      }
  }
  // Casts and operator functions.
  for (const char* p : {"(C)", "(D)", "(S)"})
    if ((m = FindPattern(p)) >= 0) {
      const char kind = p[1];
      pattern_[static_cast<std::size_t>(m)] = '6';
      slots_[static_cast<std::size_t>(m)] = kind == 'C' ? "CINT" : kind == 'D' ? "CDBL" : "CSHT";
      return Apply(8, m, 2, "", false);
    }
  if ((m = FindPattern("6x")) >= 0) return Apply(8, m, 1, Then(Take(m + 1), "\n       ", S(m)));
  if ((m = FindPattern("6h", '[')) >= 0)
    return Apply(8, m, 1, Format("       PUSHV    HND <%s>\n       %s", S(m + 1).c_str(), S(m).c_str()));
  // "do".
  if ((m = FindPattern("8")) >= 0) {
    const int n = NewLabel();
    return Apply(8, m, 0, Format("       PUSHT    SHT 0\n       PLOOP    OF7 L%04d\nL%04d:", n, n));
  }
  // The step of a for.
  if (inFor) {
    if ((m = FindPattern(";hIi)")) >= 0) {
      // A step a short cannot hold is pushed as an int: cut to 16 bits it would be another step.
      const bool isShort = ReadNumber(WithoutValueMarker(S(m + 3)), kShortOperand).has_value();
      return Apply(9, m + 3, 0, (isShort ? "       PUSHT    SHT " : "       PUINT    INT ") + S(m + 3));
    }
    static constexpr char kSubStep[] = {';', 'h', kSubAssign, 'i', ')', '\0'};
    if ((m = FindPattern(kSubStep)) >= 0) {
      pattern_[static_cast<std::size_t>(m + 2)] = 'I';
      return Apply(9, m + 3, 0, "       PUINT    INT -" + S(m + 3));
    }
  }
  // Methods.
  if ((m = FindPattern("N(i)")) >= 0) return Apply(10, m, 3, "       HLT      SHT " + S(m + 2));
  if ((m = FindPattern("M(i)")) >= 0) {
    const int method = static_cast<int>(std::strtol(S(m + 2).c_str(), nullptr, 16));
    if (method < lastMethod_) Report(kError, 32, {}, false);
    lastMethod_ = method;
    return Apply(11, m, 3, "       NOP      SHT " + S(m + 2));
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
        Report(kError, kBadNumberError, NumberProblem(negative, kIntOperand));
        failed_ = true;
        return false;
      }
      return Apply(16, m, 1, (parameter ? "       PAINT    INT -" : "       PUINT    INT -") + S(m + 1));
    }
    return Apply(16, m, 1, "       PUINT    INT " + S(m + 1) + "\n" + S(m));
  }
  if ((m = FindPattern("ud")) >= 0) {
    if (S(m) == "NEG"sv) return Apply(17, m, 1, "       PUDBL    DBL -" + S(m + 1));
    return Apply(17, m, 1, "       PUDBL    DBL " + S(m + 1) + "\n" + S(m));
  }
  if ((m = FindPattern("uh", '[')) >= 0)
    return Apply(18, m, 1, Format("       PUSHV    HND <%s>\n       %s", S(m + 1).c_str(), S(m).c_str()));
  if ((m = FindPattern("uh[x]", '[')) >= 0)
    return Apply(19, m, 4,
                 Format("%s\n       IN1      HND <%s>%s\n       %s", S(m + 3).c_str(), S(m + 1).c_str(),
                        IsStringType(T(m + 1)) ? "" : kToval, S(m).c_str()));
  if ((m = FindPattern("uh[x][x]")) >= 0)
    return Apply(20, m, 7,
                 Format("%s\n%s\n       IN2      HND <%s>%s\n       %s", S(m + 3).c_str(), S(m + 6).c_str(),
                        S(m + 1).c_str(), IsStringType(T(m + 1)) ? "" : kToval, S(m).c_str()));
  if ((m = FindPattern("ux")) >= 0) return Apply(21, m, 1, Then(Take(m + 1), "\n       ", S(m)));
  // Calls and parentheses.
  if ((m = FindPattern("()")) >= 0 && m > 0) return Apply(22, m - 1, 2, "       " + S(m - 1));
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
          return Apply(23, a, 3, Then(Take(a + 2), kPamov, "\n       ", S(a)));
        return Apply(23, a, 3, Then(Take(a + 2), "\n       ", S(a)));
      case '3': {
        if (blocks_.empty()) break;
        if (endDelimiter_ == '{') {
          const int w = std::atoi(blocks_.back().Text.c_str() + 1);
          const int n = NewLabel();
          NewLabel();
          blocks_.back().Text = Format("L%04d:\n%s\n       TLNE\nL%04d:", w, S(a + 2).c_str(), n + 1);
          blocks_.back().LoopBody = PushLoop(w, n + 1);
          return Apply(
              23, a, 3,
              Format("       PUSHT    SHT 0\n       PLOOP    OF7 L%04d\n       BRA      OF7 L%04d\nL%04d:", n, w, n));
        }
        if (endDelimiter_ == ';') {
          blocks_.pop_back();
          if (loops_.empty()) {
            Report(kError, 19, {}, false);
            failed_ = true;
            return true;
          }
          const Loop loop = loops_.back();
          loops_.pop_back();
          std::string code = Format("L%04d:\n%s\n       TLNE\nL%04d:\n", loop.Continue, S(a + 2).c_str(), loop.Break);
          if (const std::size_t at = code.find("LOGNO\n       TLNE"); at != std::string::npos)
            code = code.substr(0, at) + Format("TLEQ\nL%04d:\n", loop.Break);
          return Apply(23, a, 3, code);
        }
        Report(kError, 19, {}, false);
        return Apply(23, a, 3, "");
      }
      case '1':
        if (blocks_.empty()) break;
        lastClosed_ = blocks_.back().Text;
        if (const std::size_t mark = S(a + 2).rfind(kBranchMark); mark != std::string::npos) {
          std::string code = Take(a + 2);
          const std::string branch = code.substr(mark + std::strlen(kBranchMark));
          code.resize(mark);
          return Apply(23, a, 3, Then(std::move(code), Format("       %-9sOF7 ", branch.c_str()), blocks_.back().Text));
        }
        return Apply(23, a, 3, Then(Take(a + 2), "\n       TBEQ     OF7 ", blocks_.back().Text));
      case '9': {
        if (blocks_.empty()) break;
        const int e = NewLabel(), n = NewLabel();
        switchEnd_ = e;
        nextCase_ = n;
        blocks_.back().Text = Format("       BRA     OF7 L%04d\nL%04d: POP", e, e);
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
    if (p[0] == 'U')
      Write(Format("L%04d:\n       POP\n       DUP\n       DUP\n       LOGEQ\n       TBEQ     OF7 L%04d", previous,
                   switchEnd_));
    else
      Write(Format(
          p[1] == 'i'
              ? "L%04d:\n       POP\n       DUP\n       PUINT    INT %s\n       LOGEQ\n       TBEQ     OF7 L%04d"
              : "L%04d:\n       POP\n       DUP\n       PUHND    HND <%s>\n       LOGEQ\n       TBEQ     OF7 L%04d",
          previous, S(m + 1).c_str(), next));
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
  if ((m = FindPattern("R")) >= 0) return Apply(44, m, 0, "       RET");
  for (const char* p : {"E", "K"}) {
    if ((m = FindPattern(p)) < 0) continue;
    if (loops_.empty()) {
      // No loop to leave or continue: nothing is emitted for the statement.
      Report(kError, 19, sourceText_);
      failed_ = true;
      return true;
    }
    return Apply(94, m, 0,
                 p[0] == 'E' ? Format("       BRA      OF7 L%04d\n       NEXT\n", loops_.back().Continue)
                             : Format("       BRA      OF7 L%04d\n       BRK      SHT 0000\n", loops_.back().Break));
  }
  // Plain indexes.
  if ((m = FindPattern("[h]")) >= 0) return Apply(46, m + 1, 0, "       PUSHV    HND <" + S(m + 1) + ">");
  if ((m = FindPattern("[i]")) >= 0) return Apply(47, m + 1, 0, "       PUINT    INT " + S(m + 1));
  // Else and closing braces.
  if ((m = FindPattern("0")) >= 0) {
    const int n = labelCounter_;
    labelCounter_ += 3;
    const std::string elseLabel = blocks_.empty() ? std::string() : blocks_.back().Text;
    return Apply(48, m, 0,
                 Format("       BRA      OF7 L%04d\n%s: BRA      OF7 L%04d\nL%04d: BRA      OF7 %s\nL%04d:", n,
                        lastClosed_.c_str(), n + 2, n, elseLabel.c_str(), n + 2));
  }
  if ((m = FindPattern("L")) >= 0) return Apply(49, m, 0, S(m) + "\n" + S(m + 1));
  // Assignments that end the statement.
  if ((m = FindPattern("h=i@")) >= 0)
    return Apply(50, m, 2, Format("       PUINT    INT %s\n       POPV     HND <%s>", S(m + 2).c_str(), S(m).c_str()));
  if ((m = FindPattern("h=s@")) >= 0)
    return Apply(51, m, 2, Format("       PUSTR    STR %s\n       POPV     HND <%s>", S(m + 2).c_str(), S(m).c_str()));
  if ((m = FindPattern("h=d@")) >= 0)
    return Apply(52, m, 2, Format("       PUDBL    DBL %s\n       POPV     HND <%s>", S(m + 2).c_str(), S(m).c_str()));
  if ((m = FindPattern("h=x@")) >= 0)
    return Apply(53, m, 2, Then(TakeText(m + 2), "\n       POPV     HND <", S(m).c_str(), ">"));
  // Element assignments.
  for (const char* p : {"h[x]=i@", "h[x]=s@", "h[x]=d@", "h[x]=x@"}) {
    if ((m = FindPattern(p)) < 0) continue;
    const char kind = p[5];
    const int trace = kind == 'i' ? 54 : kind == 's' ? 55 : kind == 'd' ? 56 : 57;
    const std::string &v = S(m + 5), &index = S(m + 2), &name = S(m);
    if (T(m) == kByteBuffer && kind == 'i')
      return Apply(54, m, 5,
                   Format("       PUSHV    HND <%s>\n%s\n       PUINT    INT %s\n       POKE", name.c_str(),
                          index.c_str(), v.c_str()));
    if (T(m) == kByteBuffer && kind == 'x')
      return Apply(57, m, 5,
                   Format("       PUSHV    HND <%s>\n%s\n%s\n       POKE", name.c_str(), index.c_str(), v.c_str()));
    const std::string value = kind == 'i'   ? "       PUINT    INT " + v
                              : kind == 's' ? "       PUSTR    STR " + v
                              : kind == 'd' ? "       PUDBL    DBL " + v
                                            : v;
    return Apply(trace, m, 5,
                 Format("%s\n%s\n       IN1      HND <%s>\n       POPADR", value.c_str(), index.c_str(), name.c_str()));
  }
  // Byte-buffer elements (not one whose address an argument hands over: "&" stands before it).
  if ((m = FindPatternNotAfter("h[x]", '=', '&')) >= 0 && T(m) == kByteBuffer)
    return Apply(19, m, 3, Format("       PUSHV    HND <%s>\n%s\n       PEEK", S(m).c_str(), S(m + 2).c_str()));
  // Two-index element assignments.
  for (const char* p : {"h[x][x]=i@", "h[x][x]=s@", "h[x][x]=d@", "h[x][x]=x@"}) {
    if ((m = FindPattern(p)) < 0) continue;
    const char kind = p[8];
    const int trace = kind == 'i' ? 58 : kind == 's' ? 59 : kind == 'd' ? 60 : 61;
    const std::string& v = S(m + 8);
    const std::string value = kind == 'i'   ? "       PUINT    INT " + v
                              : kind == 's' ? "       PUSTR    STR " + v
                              : kind == 'd' ? "       PUDBL    DBL " + v
                                            : v;
    return Apply(trace, m, 8,
                 Format("%s\n%s\n%s\n       IN2      HND <%s>\n       POPADR", value.c_str(), S(m + 2).c_str(),
                        S(m + 5).c_str(), S(m).c_str()));
  }
  // Elements in expressions.
  if (ElementRules()) return true;
  // Binary operators.
  if (BinaryRules()) return true;
  // The last assignment forms.
  if ((m = FindPattern("=h@")) >= 0) return Apply(83, m + 1, 0, "       PUSHV    HND <" + S(m + 1) + ">");
  if ((m = FindPattern("x=x@")) >= 0) return Apply(84, m, 2, Then(Take(m + 2), "\n", S(m)));
  // Assignments inside a statement (the initialisation of a for).
  for (const char* p : {"h=x", "h=i", "h=h"}) {
    if ((m = p[2] == 'h' ? FindPattern(p, '[') : FindPattern(p)) < 0) continue;
    const int trace = p[2] == 'x' ? 85 : p[2] == 'i' ? 86 : 87;
    const int c1 = NewLabel(), c2 = NewLabel(), c3 = NewLabel(), c4 = NewLabel();
    std::string value = p[2] == 'x'   ? Take(m + 2)
                        : p[2] == 'i' ? "       PUINT    INT " + S(m + 2)
                                      : "       PUSHV    HND <" + S(m + 2) + ">";
    const std::string& name = S(m);
    if (!inFor) return Apply(trace, m, 2, Then(std::move(value), "\n       POPV     HND <", name, ">"));
    // The exit label waits beside the for's "(" until the whole for header is reduced.
    if (const int open = FindPattern("2("); open >= 0) slots_[static_cast<std::size_t>(open + 1)] = std::to_string(c4);
    if (Holds("hI"))
      return Apply(trace, m, 2,
                   std::move(value) +
                       Format("\n       DUP\n       POPV     HND <%s>\n       CBLT     OF7 L%04d\n       PLOOP    OF7 "
                              "L%04d\nL%04d: ",
                              name.c_str(), c4, c3, c3));
    return Apply(
        trace, m, 2,
        std::move(value) + Format("\n       DUP\n       POPV     HND <%s>\n       PUINT    INT -1\n       TBLT     OF7 "
                                  "L%04d\n       CBLT     OF7 L%04d\n       BRA      OF7 L%04d\nL%04d: CBGT     OF7 "
                                  "L%04d\nL%04d: PLOOP    OF7 L%04d\nL%04d: ",
                                  name.c_str(), c1, c4, c2, c1, c4, c2, c3, c3));
  }
  // A complete for header.
  if ((m = FindPattern("2(x;x;hIx)")) >= 0) {
    const int c = NewLabel(), b = NewLabel();
    const int exitLabel = std::atoi(S(m + 1).c_str());
    const std::string& step = S(m + 8);
    const bool downward = step.find("SHT -") != std::string::npos || step.find("INT -") != std::string::npos;
    const char* test = LoopTest(forTest_, downward);
    forTest_.clear();
    if (!blocks_.empty()) {
      blocks_.back().Text = Format(
          "L%04d:\n;LOOP\n       PUADR    HND <%s>\n%s\n       NEXT\n       %s\n       BRA      OF7 L%04d\nL%04d: "
          "POP\nL%04d:",
          c, S(m + 6).c_str(), S(m + 8).c_str(), test ? test : "TLGE", b, exitLabel, b);
      blocks_.back().LoopBody = PushLoop(c, b);
    }
    return Apply(88, m, 9, Then(Take(m + 4), "\n", S(m + 2), "\n"));
  }
  // A variable step.
  if (inFor && (m = FindPattern("hIh")) >= 0) return Apply(46, m + 2, 0, "       PUSHV    HND <" + S(m + 2) + ">");
  // Numbers left on their own.
  if ((m = FindPattern("i")) >= 0) return Apply(17, m, 0, "       PUINT    INT " + S(m));
  if ((m = FindPattern("d")) >= 0) return Apply(17, m, 0, "       PUDBL    DBL " + S(m));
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
    const std::string toval = IsStringType(T(a)) ? "" : kToval;
    if (form == "(h,"sv)
      return Apply(
          24, a, 0,
          system ? Format((T(a) & 0x8000) ? "       PATAB    HND <%s>" : "       PAVAL    SHT 0 HND <%s>", S(a).c_str())
                 : Hnd("       PUSHV    HND <%s>", S(a)));
    if (form == "(i,"sv) return Apply(25, a, 0, (system ? "       PAINT    INT " : "       PUINT    INT ") + S(a));
    if (form == "(s,"sv) return Apply(26, a, 0, (system ? "       PASTR    STR " : "       PUSTR    STR ") + S(a));
    if (form == "(d,"sv) return Apply(27, a, 0, (system ? "       PADBL    DBL " : "       PUDBL    DBL ") + S(a));
    if (form == "(h[x],"sv) {
      if (T(a) == kByteBuffer)
        return Apply(28, a, 3, Format("       PUSHV    HND <%s>\n%s\n       PEEK", S(a).c_str(), S(a + 2).c_str()));
      return Apply(28, a, 3,
                   system
                       ? Format("%s\n       IN1      HND <%s>\n       PAIND    SHT 0", S(a + 2).c_str(), S(a).c_str())
                       : Format("%s\n       IN1      HND <%s>", S(a + 2).c_str(), S(a).c_str()) + toval);
    }
    if (form == "(h[x][x],"sv)
      return Apply(
          29, a, 6,
          system
              ? Format("%s\n%s\n       IN2      HND <%s>\n       PAIND    SHT 0", S(a + 2).c_str(), S(a + 5).c_str(),
                       S(a).c_str())
              : Format("%s\n%s\n       IN2      HND <%s>", S(a + 2).c_str(), S(a + 5).c_str(), S(a).c_str()) + toval);
    if (form == "(&h,"sv)
      return Apply(
          30, a, 1,
          system ? Hnd("       PAREF    SHT 0 HND <%s>", S(a + 1)) : Hnd("       PUADV    HND <%s>", S(a + 1)));
    if (form == "(&h[x],"sv)
      return Apply(31, a, 4,
                   Format("%s\n       IN1      HND <%s>", S(a + 3).c_str(), S(a + 1).c_str()) + (system ? kPamov : ""));
    return Apply(32, a, 7,
                 Format("%s\n%s\n       IN2      HND <%s>", S(a + 3).c_str(), S(a + 6).c_str(), S(a + 1).c_str()) +
                     (system ? kPamov : ""));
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
    if (argument == "h[x]"sv && T(b) == kByteBuffer)
      return Apply(trace, b, 3, Format("       PUSHV    HND <%s>\n%s\n       PEEK", S(b).c_str(), S(b + 2).c_str()));
    const std::string toval = !reference && !IsStringType(T(v)) ? kToval : "";
    // The element read: its index code and the IN1 or IN2 line.
    std::string elementRead;
    if (element2)
      elementRead = Format("%s\n%s\n       IN2      HND <%s>", S(v + 2).c_str(), S(v + 5).c_str(), S(v).c_str());
    else if (element1)
      elementRead = Format("%s\n       IN1      HND <%s>", S(v + 2).c_str(), S(v).c_str());
    // The push form of the new argument.
    std::string push;
    if (argument == "x"sv)
      push = S(b);
    else if (argument == "h"sv)
      push = Hnd("       PUSHV    HND <%s>", S(b));
    else if (argument == "i"sv)
      push = "       PUINT    INT " + S(b);
    else if (argument == "s"sv)
      push = "       PUSTR    STR " + S(b);
    else if (argument == "d"sv)
      push = "       PUDBL    DBL " + S(b);
    else if (argument == "&h"sv)
      push = Hnd("       PUADV    HND <%s>", S(v));
    else
      push = elementRead + toval;

    if (caller == '4') return Apply(trace, a, remove, push + "\n" + A);
    if (caller == '5') {
      std::string code = Then(Take(a), aParameter ? "" : kPamov, "\n");
      if (argument == "x"sv) {
        code += S(b);
        if (!InParameterForm(S(b))) code += kPamov;
      } else if (argument == "h"sv) {
        code += (T(b) & 0x8000) && aParameter ? Hnd("       PATAB    HND <%s>", S(b))
                                              : Hnd("       PAVAL    SHT 0 HND <%s>", S(b));
      } else if (argument == "i"sv) {
        code += "       PAINT    INT " + S(b);
      } else if (argument == "s"sv) {
        code += "       PASTR    STR " + S(b);
      } else if (argument == "d"sv) {
        code += "       PADBL    DBL " + S(b);
      } else if (argument == "&h"sv) {
        code += Hnd("       PAREF    SHT 0 HND <%s>", S(v));
      } else {
        code += elementRead + (reference ? kPamov : "\n       PAIND    SHT 0");
      }
      return Apply(trace, a, remove, code);
    }
    if (caller == '7' && (argument == "x"sv || argument == "h"sv || argument == "i"sv))
      return Apply(trace, a, remove, Then(Take(a), aParameter ? "" : kPamov, "\n", push));
    return Apply(trace, a, remove, Then(Take(a), "\n", push));
  }
  return false;
}

bool SourceCompiler::ElementRules() {
  int m;
  auto toval = [&](int a) { return IsStringType(T(a)) ? std::string() : std::string(kToval); };
  // An element whose address an argument hands over ("&" before it) is the argument rules' own,
  // however long the arguments before it take to reduce.
  if ((m = FindPatternNotAfter("h[x][x]", '=', '&')) >= 0)
    return Apply(
        62, m, 6,
        Format("%s\n%s\n       IN2      HND <%s>", S(m + 2).c_str(), S(m + 5).c_str(), S(m).c_str()) + toval(m));
  for (const char* p : {"h[x]]", "h[x]o"})
    if ((m = FindPatternNotAfter(p, 0, '&')) >= 0)
      return Apply(p[4] == ']' ? 63 : 64, m, 3,
                   Format("%s\n       IN1      HND <%s>", S(m + 2).c_str(), S(m).c_str()) + toval(m));
  m = FindPattern("oh[x]", '[');
  if (m < 0) m = FindPattern("=h[x]", '[');
  if (m >= 0) {
    const int a = m + 1;
    return Apply(65, a, 3, Format("%s\n       IN1      HND <%s>", S(a + 2).c_str(), S(a).c_str()) + toval(a));
  }
  m = FindPattern("oh[x][x]");
  if (m < 0) m = FindPattern("=h[x][x]");
  if (m >= 0) {
    const int a = m + 1;
    return Apply(
        66, a, 6,
        Format("%s\n%s\n       IN2      HND <%s>", S(a + 2).c_str(), S(a + 5).c_str(), S(a).c_str()) + toval(a));
  }
  return false;
}

bool SourceCompiler::BinaryRules() {
  struct Form {
    const char* Pattern;
    char NotBefore;
    const char* Left;  // the code of the left operand ("%s" alone: its slot as it is)
    const char* Right;
  };
  // clang-format off
  static const Form kForms[] = {
      {"sos", 0,   "       PUSTR    STR %s", "       PUSTR    STR %s"},
      {"xos", 0,   "%s", "       PUSTR    STR %s"},
      {"sox", 0,   "       PUSTR    STR %s", "%s"},
      {"hos", 0,   "       PUSHV    HND <%s>", "       PUSTR    STR %s"},
      {"soh", '[', "       PUSTR    STR %s", "       PUSHV    HND <%s>"},
      {"doh", '[', "       PUDBL    DBL %s", "       PUSHV    HND <%s>"},
      {"dox", '[', "       PUDBL    DBL %s", "%s"},
      {"dod", '[', "       PUDBL    DBL %s", "       PUDBL    DBL %s"},
      {"ioi", 0,   "       PUINT    INT %s", "       PUINT    INT %s"},
      {"xoi", 0,   "%s", "       PUINT    INT %s"},
      {"iox", 0,   "       PUINT    INT %s", "%s"},
      {"hoi", 0,   "       PUSHV    HND <%s>", "       PUINT    INT %s"},
      {"hod", 0,   "       PUSHV    HND <%s>", "       PUDBL    DBL %s"},
      {"xod", 0,   "%s", "       PUDBL    DBL %s"},
      {"ioh", '[', "       PUINT    INT %s", "       PUSHV    HND <%s>"},
      {"hox", 0,   "       PUSHV    HND <%s> ", "%s"},
      {"xoh", '[', "%s", "       PUSHV    HND <%s>"},
      {"hoh", '[', "       PUSHV    HND <%s> ", "       PUSHV    HND <%s>"},
      {"xox", 0,   "%s", "%s"},
  };
  // clang-format on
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
      if (p == "hoi"sv) return Apply(trace, m, 2, "       PUINT    INT " + S(m + 2) + "\n       DUP");
      if (p == "hox"sv) return Apply(trace, m, 2, S(m + 2) + "\n       DUP");
      if (p == "hoh"sv) return Apply(trace, m, 2, "       PUSHV    HND <" + S(m + 2) + ">\n       DUP");
    }
    if (Sym(m - 1) == '(' && Sym(m - 2) == '1' && Sym(m + 3) == ')' &&
        (T(m + 1) & (kTightBefore | kBlankAfter)) == (kTightBefore | kBlankAfter)) {
      // The whole condition of an if is one comparison written in the branch form ("a== 0",
      // "a!= b"): the if skips its block with the branch that tests the opposite, as a comparison
      // with a literal 0 ("0" as written) or of the two values.
      const bool withZero = form.Pattern[2] == 'i' && S(m + 2) == "0"sv;
      if (const char* branch = SkipBranch(op, withZero)) {
        std::string code = Operand(form.Left, m);
        if (branch[1] == 'C') AppendOperand(code, form.Right, m + 2);
        return Apply(trace, m, 2, Then(std::move(code), "\n", kBranchMark, branch + 1));
      }
    }
    std::string code = Operand(form.Left, m);
    AppendOperand(code, form.Right, m + 2);
    return Apply(trace, m, 2, Then(std::move(code), "\n       ", op));
  }
  return false;
}

}  // namespace zetra
