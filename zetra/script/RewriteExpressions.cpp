// The rewrite rules of expressions: unary operators, argument lists, elements and binary operators.
#include <algorithm>
#include <initializer_list>
#include <iterator>
#include <optional>
#include <string_view>
#include <vector>

#include "zetra/core/Diagnostics.h"
#include "zetra/core/ListingNumber.h"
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

// The branch that skips an if's block when the comparison `op` fails (TB.. against 0, CB.. of two
// values), or 0.
int SkipBranch(const std::string& op, bool withZero) {
  struct Pair {
    std::string_view Op;
    int Zero, Two;
  };
  static constexpr Pair kPairs[] = {{"LOGEQ", kTBNE, kCBNE}, {"LOGNE", 0, kCBEQ},     {"LOGLE", kTBGT, kCBGT},
                                    {"LOGLT", kTBGE, kCBGE}, {"LOGGE", kTBLT, kCBLT}, {"LOGGT", kTBLE, kCBLE}};
  for (const Pair& pair : kPairs)
    if (pair.Op == op) return withZero && pair.Zero ? pair.Zero : pair.Two;
  return 0;
}

}  // namespace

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

// Unary operators; nullopt when none applies (false: the statement stops, its number refused).
std::optional<bool> SourceCompiler::UnaryRules() {
  int m;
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
        return false;  // the statement stops here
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
  return std::nullopt;
}

bool SourceCompiler::CallRules() {
  if (!Holds('(')) return false;
  return FirstArgumentRules() || FurtherArgumentRules();
}

// The first argument of a list, pushed for a script or an operator, handed over for a system call.
bool SourceCompiler::FirstArgumentRules() {
  int m;
  // The first argument.
  static const char* const kFirst[][2] = {{"(h,", "(h)"},   {"(i,", "(i)"},         {"(s,", "(s)"},
                                          {"(d,", "(d)"},   {"(h[x],", "(h[x])"},   {"(h[x][x],", "(h[x][x])"},
                                          {"(&h,", "(&h)"}, {"(&h[x],", "(&h[x])"}, {"(&h[x][x],", "(&h[x][x])"}};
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
                   !system           ? Hnd(kPUSHV, S(a))
                   : (T(a) & 0x8000) ? Hnd(kPATAB, S(a).c_str())
                                     : ParamHnd(kPAVAL, S(a).c_str()));
    if (form == "(i,"sv) return Apply(25, a, 0, Line(system ? kPAINT : kPUINT, OperandINT, S(a)));
    if (form == "(s,"sv) return Apply(26, a, 0, Line(system ? kPASTR : kPUSTR, OperandSTR, S(a)));
    if (form == "(d,"sv) return Apply(27, a, 0, Line(system ? kPADBL : kPUDBL, OperandDBL, S(a)));
    if (form == "(h[x],"sv) {
      if (T(a) == kByteBuffer) return Apply(28, a, 3, ByteRead(a));
      return Apply(28, a, 3, ElementRead(a, 1) + (system ? Paind() : toval));
    }
    if (form == "(h[x][x],"sv) return Apply(29, a, 6, ElementRead(a, 2) + (system ? Paind() : toval));
    if (form == "(&h,"sv) return Apply(30, a, 1, system ? ParamHnd(kPAREF, S(a + 1)) : Hnd(kPUADV, S(a + 1)));
    if (form == "(&h[x],"sv) return Apply(31, a, 4, ElementRead(a + 1, 1) + (system ? Pamov() : ""));
    return Apply(32, a, 7, ElementRead(a + 1, 2) + (system ? Pamov() : ""));
  }
  return false;
}

// Every further argument, joined to the code of the arguments before it.
bool SourceCompiler::FurtherArgumentRules() {
  int m;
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
  if ((m = FindPatternNotAfter("h[x][x]", '=', '&')) >= 0) return Apply(62, m, 6, ElementRead(m, 2) + toval(m));
  for (const char* p : {"h[x]]", "h[x]o"})
    if ((m = FindPatternNotAfter(p, 0, '&')) >= 0)
      return Apply(p[4] == ']' ? 63 : 64, m, 3, ElementRead(m, 1) + toval(m));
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
      {"sos", 0, Push::Str, Push::Str},    {"xos", 0, Push::Code, Push::Str},
      {"sox", 0, Push::Str, Push::Code},   {"hos", 0, Push::Hnd, Push::Str},
      {"soh", '[', Push::Str, Push::Hnd},  {"doh", '[', Push::Dbl, Push::Hnd},
      {"dox", '[', Push::Dbl, Push::Code}, {"dod", '[', Push::Dbl, Push::Dbl},
      {"ioi", 0, Push::Int, Push::Int},    {"xoi", 0, Push::Code, Push::Int},
      {"iox", 0, Push::Int, Push::Code},   {"hoi", 0, Push::Hnd, Push::Int},
      {"hod", 0, Push::Hnd, Push::Dbl},    {"xod", 0, Push::Code, Push::Dbl},
      {"ioh", '[', Push::Int, Push::Hnd},  {"hox", 0, Push::HndBlank, Push::Code},
      {"xoh", '[', Push::Code, Push::Hnd}, {"hoh", '[', Push::HndBlank, Push::Hnd},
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
