/*
 * Generates random script sources from a seed for tests, builds the class files those sources name
 * under an image tree, and edits one operator call of a source so that it gets one argument more
 * or less. GenerateProgram runs a fresh Generator, which writes the script header and then draws
 * statements until its statement budget is spent. Expressions are drawn level by level, from
 * Expression down to Factor, and every right operand is drawn before its operator. The draws share
 * one random stream and a few flags, so a seed always gives the same lines. OperatorArgumentEdit
 * finds the calls with OperatorCalls, which skips comments, strings and '#' lines, and then picks
 * one of them by its own seed.
 */
#include "scripts/model/testing/ProgramGenerator.h"

#include <algorithm>
#include <cctype>
#include <cstdio>
#include <random>
#include <string_view>
#include <utility>

#include "base/tables/Opcodes.h"
#include "base/text/AsciiCase.h"
#include "scripts/model/testing/ScriptTree.h"

namespace vespera::script_testing {

namespace {

// The dimensions default to 1 by 1, so a scalar passes only a name and a type. Only type 3 gets a
// Length on top of the shared Variable helper.
TVariables Var(const std::string& name, std::uint8_t type, std::int32_t dim1 = 1, std::int32_t dim2 = 1) {
  TVariables v = script_testing::Variable(name, type, dim1, dim2);
  if (type == 3) v.Length = 5;  // digits of the integer part
  return v;
}

// What a variable is, as the compiler tells the forms apart.
enum class Kind { Number, NumberArray, NumberGrid, Text, TextArray, Memory, MemoryArray, MemoryGrid };

// One entry of the variable table. Variable() filters entries by What, and it skips the entries of
// class "shared" when the program does not declare that class.
struct ProgramVariable {
  const char* Class;  // nullptr: the default class
  const char* Name;
  Kind What;
};

// The variables by kind, as the programs name them; the default class's
// are named with and without their class.
const ProgramVariable kVariables[] = {
    {nullptr, "COUNT", Kind::Number},      {nullptr, "FLAG", Kind::Number},       {nullptr, "TOTAL", Kind::Number},
    {nullptr, "RATE", Kind::Number},       {nullptr, "PRICE", Kind::Number},      {nullptr, "TAB", Kind::NumberArray},
    {nullptr, "RTAB", Kind::NumberArray},  {nullptr, "GRID", Kind::NumberGrid},   {nullptr, "NAME", Kind::Text},
    {nullptr, "CODE", Kind::Text},         {nullptr, "NOTE", Kind::Text},         {nullptr, "NAMES", Kind::TextArray},
    {nullptr, "MEM", Kind::Memory},        {nullptr, "MEMS", Kind::MemoryArray},  {nullptr, "MGRID", Kind::MemoryGrid},
    {"other", "VALUE", Kind::Number},      {"other", "LIST", Kind::NumberArray},  {"other", "LABEL", Kind::Text},
    {"other", "BUF", Kind::Memory},        {"shared", "LEVEL", Kind::Number},     {"shared", "CELLS", Kind::MemoryArray},
};

// Calls that give a value inside an expression, with their argument count.
struct CallShape {
  const char* Name;
  int Arguments;
};
// Arguments is the exact count that CallText writes. GTRIGO, for example, is written as
// "GTRIGO()". ValueCall writes the name in lower case one time in three.
const CallShape kValueCalls[] = {
    {"POW", 2},   {"CSHT", 1},  {"CINT", 1},  {"CFLT", 1},  {"CDBL", 1},  {"SIN", 1},    {"COS", 1},
    {"TAN", 1},   {"ASIN", 1},  {"ACOS", 1},  {"ATAN", 1},  {"MIN", 2},   {"MAX", 2},    {"ENT", 1},
    {"FRA", 1},   {"EXP", 1},   {"SQR", 1},   {"LOG", 1},   {"LOG10", 1}, {"LEFT", 2},   {"RIGHT", 2},
    {"MID", 3},   {"LEN", 1},   {"VAL", 1},   {"ASCII", 1}, {"TOSTR", 1}, {"CHR", 1},    {"ROUND", 2},
    {"GTRIGO", 0}, {"PEEK", 2}, {"PEEKS", 2}, {"PEEKI", 2}, {"PEEKB", 3}, {"HVAL", 1},   {"HSTR", 1},
    {"SIZEOF", 1},
};
// Calls that are statements of their own, below the system calls.
const CallShape kStatementCalls[] = {
    {"MREAD", 3}, {"MWRITE", 3}, {"STRIGO", 1}, {"POKES", 3},    {"POKEI", 3},
    {"POKEB", 4}, {"SMODE", 3},  {"VCSPARAM", 0}, {"OPENSTREAM", 0},
};

// These names are written as they stand, as operands, as arguments and as the value of a "-=" step
// in For. Each one is drawn with the same chance.
const char* const kConstantNames[] = {"$E_FAILED", "$CURRENT",  "$TraceMessCat_0A", "$COL_05",     "$Ev_Timer",
                                      "$ON",       "$OFF",      "$MODE_TEXT",       "$KEY_MAIL",   "$CODE_ALL",
                                      "$SEEK_END", "$DISP_MODE_HIDE"};
// The reals include extreme magnitudes and both exponent letters. Real returns one unchanged, and
// callers write their own leading "-" where they want a negative value.
const char* const kReals[] = {"0.5",     "2.25",   "0.3333333333333333", "1e-07",     "5e-324",
                              "1.7976931348623157e+308", "123.456789", "0.1", "1E300",  "2.5e3",
                              "3.0",     "0.000001", "4.9406564584124654e-324", "2.2250738585072014E-308"};

// A seed gives the same program with every compiler: no two draws stand in
// the operands of one call (or string "+"), whose order C++ leaves to the
// compiler. Where a line joins several draws they are made first, one by
// one, from the right, the order the programs were first generated in.
class Generator {
 public:
  // The budget is at least 1, so a count of zero or less still yields one statement. The Mersenne
  // twister seeded here is the only source of draws.
  Generator(std::uint32_t seed, int statements) : rng_(seed), budget_(std::max(statements, 1)) {}

  // The order of draws is fixed: shared_ first, then the parameters, then the class spelling.
  // lines_ points at the local vector only while this call runs, because Line writes through it.
  std::vector<std::string> Program(const std::string& name) {
    shared_ = Pick(2) == 0;
    std::vector<std::string> out;
    out.push_back("#Script " + name + "(" + Parameters() + ")");
    out.push_back("{");
    out.push_back(Pick(3) ? "#Default Class prog" : "#Default Class PROG");
    out.push_back("#Private Class prog");
    out.push_back("#Public Class other");
    if (shared_) out.push_back("#Private Class shared");
    out.push_back("");
    lines_ = &out;
    // One program in four wraps its statements in Method/EndMethod pairs. Each pair holds a group
    // of 1 to 6 statements, and pairs are added until the shared budget runs out, so the last
    // group can be shorter.
    if (Pick(4) == 0) {
      // Methods around the statements, each ended where it began.
      while (budget_ > 0) {
        // The number is 1 to 60, and Number spells each end on its own. Method 12 may therefore
        // open as "Method(12);" and close as "EndMethod(0xC);".
        const int method = 1 + Pick(60);
        Line(0, "Method(" + Number(static_cast<std::uint32_t>(method)) + ");");
        Statements(1, 1 + Pick(6), false);
        Line(0, "EndMethod(" + Number(static_cast<std::uint32_t>(method)) + ");");
      }
    } else {
      Statements(0, budget_, false);
    }
    out.push_back("}");
    return out;
  }

 private:
  // Returns 0 to n-1 as the remainder of one 32-bit draw, so n must be positive. Chance(60) is
  // true for 60 of the 100 values.
  int Pick(int n) { return static_cast<int>(rng_() % static_cast<unsigned>(n)); }
  bool Chance(int percent) { return Pick(100) < percent; }

  // Half the time the number is written in decimal, otherwise in hex with upper or lower digits:
  // 255 gives "255", "0xFF" or "0xff". One or two draws are used, depending on the branch.
  std::string Number(std::uint32_t v) {
    if (Pick(2)) return std::to_string(v);
    char text[16];
    std::snprintf(text, sizeof text, Pick(2) ? "0x%X" : "0x%x", v);
    return text;
  }

  // Uses depth + 1 tabs, because the script body sits inside the braces of #Script: a statement at
  // depth 0 has one tab.
  void Line(int depth, const std::string& text) { lines_->push_back(std::string(static_cast<std::size_t>(depth) + 1, '\t') + text); }

  // ---- variables

  const ProgramVariable& Variable(std::initializer_list<Kind> kinds) {
    // Draws from the whole table and repeats until an entry of a wanted kind comes up. Every kinds
    // list passed here includes a default-class entry, so the loop ends.
    for (;;) {
      const ProgramVariable& v = kVariables[Pick(static_cast<int>(std::size(kVariables)))];
      if (!shared_ && v.Class && std::string_view(v.Class) == "shared") continue;
      if (std::find(kinds.begin(), kinds.end(), v.What) != kinds.end()) return v;
    }
  }
  // A class variable keeps its class prefix, in upper case one time in four ("OTHER.VALUE"). A
  // default-class variable is bare two times in three, and otherwise gets "prog." or "Prog.".
  std::string Named(const ProgramVariable& v) {
    if (v.Class) return (Pick(4) ? std::string(v.Class) : Upper(v.Class)) + "." + v.Name;
    return Pick(3) ? std::string(v.Name) : std::string(Pick(2) ? "prog." : "Prog.") + v.Name;
  }
  std::string ScalarName() { return Named(Variable({Kind::Number, Kind::Text})); }
  std::string NumberName() { return Named(Variable({Kind::Number})); }

  // An element: one index, or two for a grid.
  std::string Element(int depth) {
    // The first index is drawn before the name and the second one after it, so the draws come in
    // the order index, name, second index.
    const ProgramVariable& v =
        Variable({Kind::NumberArray, Kind::NumberGrid, Kind::TextArray, Kind::Memory, Kind::MemoryArray, Kind::MemoryGrid});
    const std::string index = Index(depth);
    std::string text = Named(v) + "[" + index + "]";
    if (v.What == Kind::NumberGrid || v.What == Kind::MemoryGrid) text += "[" + Index(depth) + "]";
    return text;
  }
  // Sixty percent of indexes are a constant from 0 to 3, in decimal or hex. The rest are a nested
  // expression one level deeper, which shortens the deeper it is drawn.
  std::string Index(int depth) { return Chance(60) ? Number(static_cast<std::uint32_t>(Pick(4))) : Expression(depth + 1); }

  // Four scripts in five have no parameters. The rest get 1 to 3 scalar names separated by ", ",
  // each prefixed with "*" one time in three.
  std::string Parameters() {
    if (Pick(5)) return "";
    std::string out;
    for (int n = 1 + Pick(3); n > 0; --n) {
      if (!out.empty()) out += ", ";
      if (Pick(3) == 0) out += "*";
      out += Named(Variable({Kind::Number, Kind::Text}));
    }
    return out;
  }

  // ---- constants

  // An integer constant; with `negated` one a minus stands before, which
  // its 32-bit operand holds down to -0x80000000 (one past it is refused).
  std::string Integer(bool negated = false) {
    // These are boundary values around the 16-bit and 32-bit limits, mixed with a few small ones.
    static const std::uint32_t kEdges[] = {0, 1, 2, 10, 0x7FFF, 0x8000, 0xFFFF, 0x10000, 0x7FFFFFFF, 0x80000000, 0xFFFFFFFE,
                                           0xFFFFFFFF, 0xBA, 12, 0xB};
    // One value in three is an edge value. Of the rest, half are 0 to 99 and half are a full
    // 32-bit draw.
    std::uint32_t v = Pick(3) == 0 ? kEdges[Pick(static_cast<int>(std::size(kEdges)))]
                      : Pick(2)   ? static_cast<std::uint32_t>(Pick(100))
                                  : static_cast<std::uint32_t>(rng_());
    // Clearing the top bit keeps "-" plus the value within range. 0xFFFFFFFE becomes 0x7FFFFFFE,
    // while 0x80000000 stays, because it is the lowest value that can be negated.
    if (negated && v > 0x80000000u) v &= 0x7FFFFFFFu;
    return Number(v);
  }
  std::string Real() { return kReals[Pick(static_cast<int>(std::size(kReals)))]; }

  // A string of random bytes, each escaped as the compiler reads it.
  std::string String() {
    // One string in four is empty; the others have 1 to 12 bytes. One byte in three comes from the
    // list of troublesome characters, and the others are any byte.
    std::string text = "\"";
    for (int n = Pick(4) == 0 ? 0 : 1 + Pick(12); n > 0; --n) {
      const auto c = static_cast<unsigned char>(Pick(3) == 0 ? "\\\"\n;/*#\t\x7F\xE9\xFF%$"[Pick(14)] : rng_() & 0xFF);
      char escape[8];
      // This is the "\0x" escape with two hex digits: byte 0xE9 gives \0xE9. Newline, quote and
      // backslash use either their short escape or this form. Control bytes other than tab always
      // use it, and any other byte uses it one time in ten.
      std::snprintf(escape, sizeof escape, "\\0x%02X", c);
      if (c == '\n') text += Pick(2) ? "\\n" : escape;
      else if (c == '"') text += Pick(2) ? "\\\"" : escape;
      else if (c == '\\') text += Pick(2) ? "\\\\" : escape;
      else if ((c < 0x20 && c != '\t') || Pick(10) == 0) text += escape;
      else text += static_cast<char>(c);
    }
    return text + "\"";
  }

  // ---- expressions, level by level as the compiler reads them

  std::string Expression(int depth) {
    // At the top level, conjunctions are joined by ^, | or ||. The right operand is drawn into a
    // variable before the operator is drawn, so the draw order does not depend on how C++ orders
    // the operands of "+".
    std::string text = Conjunction(depth);
    static const char* const kOps[] = {" ^ ", " | ", " || "};
    for (int n = Repeat(depth); n > 0; --n) {
      const std::string right = Conjunction(depth + 1);
      text += kOps[Pick(3)] + right;
    }
    return text;
  }
  // Negations are joined by & or &&, and right operands are drawn first as in Expression.
  std::string Conjunction(int depth) {
    std::string text = Negation(depth);
    for (int n = Repeat(depth); n > 0; --n) {
      const std::string right = Negation(depth + 1);
      text += (Pick(2) ? " & " : " && ") + right;
    }
    return text;
  }
  // The relation is drawn first, and then a "!" is put before it ten percent of the time.
  std::string Negation(int depth) {
    const std::string relation = Relation(depth);
    return (Chance(10) ? "!" : "") + relation;
  }
  // A level holds at most one comparison or shift. The chance is 20 percent, and 5 percent past
  // depth 3.
  std::string Relation(int depth) {
    static const char* const kOps[] = {" == ", " != ", " < ", " <= ", " > ", " >= ", " << ", " >> "};
    std::string text = Sum(depth);
    if (Chance(depth > 3 ? 5 : 20)) {
      const std::string right = Sum(depth + 1);
      text += kOps[Pick(8)] + right;
    }
    return text;
  }
  // Terms are joined by + or -. The minus here is binary, so it never sets minusBefore_.
  std::string Sum(int depth) {
    std::string text = Term(depth);
    for (int n = Repeat(depth); n > 0; --n) {
      const std::string right = Term(depth + 1);
      text += (Pick(2) ? " + " : " - ") + right;
    }
    return text;
  }
  // Factors are joined by *, / or %, with each right factor drawn before its operator.
  std::string Term(int depth) {
    static const char* const kOps[] = {" * ", " / ", " % "};
    std::string text = Factor(depth);
    for (int n = Repeat(depth); n > 0; --n) {
      const std::string right = Factor(depth + 1);
      text += kOps[Pick(3)] + right;
    }
    return text;
  }
  // Past depth 2 there is never a chain. Otherwise 80 percent of levels have none, and the rest
  // get 1 or 2 more operands.
  int Repeat(int depth) { return depth > 2 || Chance(80) ? 0 : 1 + Pick(2); }

  // Past depth 3 the pick starts at 40, so only Operand remains, and Operand never recurses; this
  // bounds the nesting. Below that the ranges give, out of 100: 8 brackets, 8 "!" forms, 6 unary
  // minus, 4 negated brackets, 4 value calls, 3 abs, 3 addresses and 4 elements.
  std::string Factor(int depth) {
    // A minus just before this factor: a constant it is makes a negative one.
    const bool negated = std::exchange(minusBefore_, false);
    const int pick = depth > 3 ? 40 + Pick(60) : Pick(100);
    if (pick < 8) return "(" + Expression(depth + 1) + ")";
    // A "!" factor takes the whole expression after it: where a comparison
    // must follow, it stands in brackets.
    if (pick < 12) return Bang("!" + Factor(depth + 1));
    if (pick < 16) return Bang("!(" + Expression(depth + 1) + ")");
    if (pick < 22) {
      // If the next factor is an integer, it is drawn as Integer(true), so "-0x80000000" is the
      // lowest constant written this way.
      minusBefore_ = true;
      return "-" + Factor(depth + 1);
    }
    if (pick < 26) return "-(" + Expression(depth + 1) + ")";
    if (pick < 30) return ValueCall(depth);
    if (pick < 33) return "abs(" + Expression(depth + 1) + ")";
    // The address is taken either of a whole scalar or number array, or of a single element.
    if (pick < 36) return "&" + (Pick(2) ? Named(Variable({Kind::Number, Kind::Text, Kind::NumberArray})) : Element(depth));
    if (pick < 40) return Element(depth);
    return Operand(negated);
  }
  // Brackets are added only while comparisonFollows_ is set, which happens only while Unless draws
  // its left side. "!FLAG" is then written as "(!FLAG)".
  std::string Bang(const std::string& text) { return comparisonFollows_ ? "(" + text + ")" : text; }

  // Out of 100, the split is: 25 integer, 5 negative integer, 6 real, 3 negative real, 7 string, 5
  // named constant and 49 variable.
  std::string Operand(bool negated = false) {
    const int pick = Pick(100);
    if (pick < 25) return Integer(negated);
    if (pick < 30) return "-" + Integer(true);
    if (pick < 36) return Real();
    if (pick < 39) return "-" + std::string(Real());
    if (pick < 46) return String();
    if (pick < 51) return kConstantNames[Pick(static_cast<int>(std::size(kConstantNames)))];
    return Named(Variable({Kind::Number, Kind::Text, Kind::NumberArray, Kind::TextArray, Kind::Memory}));
  }
  std::string ValueCall(int depth) {
    const CallShape& c = kValueCalls[Pick(static_cast<int>(std::size(kValueCalls)))];
    return CallText(Pick(3) ? c.Name : Lower(c.Name), c.Arguments, depth);
  }
  // Only ASCII letters change; other bytes are kept as they are.
  static std::string Upper(std::string text) {
    for (char& c : text)
      if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
    return text;
  }
  static std::string Lower(std::string text) {
    for (char& c : text)
      if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
    return text;
  }
  // Arguments are drawn left to right as the text grows, and exactly `arguments` of them are
  // written.
  std::string CallText(const std::string& name, int arguments, int depth) {
    std::string text = name + "(";
    for (int k = 0; k < arguments; ++k) {
      if (k) text += ", ";
      text += Argument(depth);
    }
    return text + ")";
  }
  // An argument of any kind: a constant, a string, a variable or an array
  // handed whole, an address, an element, an expression.
  std::string Argument(int depth) {
    // Cases 9 to 11 all reach the default branch, so a plain expression is drawn 3 times in 12.
    // Depth + 2 makes arguments reach the depth limits sooner.
    switch (Pick(12)) {
      case 0: return Integer();
      case 1: return "-" + Integer(true);
      case 2: return Real();
      case 3: return String();
      case 4: return kConstantNames[Pick(static_cast<int>(std::size(kConstantNames)))];
      case 5: return Named(Variable({Kind::Number, Kind::Text, Kind::NumberArray, Kind::TextArray, Kind::Memory}));
      case 6: return "&" + Named(Variable({Kind::Number, Kind::Text, Kind::NumberArray}));
      case 7: return Pick(3) ? Element(depth + 1) : "&" + Element(depth + 1);
      case 8: return "abs(" + Expression(depth + 2) + ")";
      default: return Expression(depth + 2);
    }
  }

  // ---- statements

  void Statements(int depth, int count, bool inLoop) {
    // Each Statement spends one unit of budget_, so a run stops early when the budget is gone and
    // can hold fewer than `count` statements.
    for (int k = 0; k < count && budget_ > 0; ++k) Statement(depth, inLoop, k == 0);
  }

  void Body(int depth, bool inLoop) {
    // "Break;" first in a body is a form of its own; an empty body too.
    if (Chance(8)) Line(depth, "Break;");
    // One body in twenty is empty, or holds only the "Break;" above it.
    if (Chance(5)) return;
    Statements(depth, 1 + Pick(4), inLoop);
  }

  // The budget is spent before any nested body is drawn, so nested statements share one total with
  // the top level.
  void Statement(int depth, bool inLoop, bool first) {
    --budget_;
    (void)first;
    // Past depth 3 only picks below 60 remain: no if, unless or loop is drawn, so blocks nest at
    // most four levels deep.
    const int pick = depth > 3 ? Pick(60) : Pick(100);
    if (pick < 16) {
      const std::string value = Expression(0);
      Line(depth, ScalarName() + " = " + value + ";");
    } else if (pick < 20) {
      // The line writes the "-" itself, and Integer(true) keeps the magnitude at most 0x80000000.
      const std::string value = Integer(true);
      Line(depth, NumberName() + " = -" + value + ";");
    } else if (pick < 26) {
      const std::string value = Expression(0);
      Line(depth, Element(0) + " = " + value + ";");
    } else if (pick < 33) {
      Compound(depth);
    } else if (pick < 36) {
      const char* const step = Pick(2) ? "++;" : "--;";
      Line(depth, NumberName() + step);
    } else if (pick < 46) {
      SystemCall(depth);
    } else if (pick < 49) {
      const CallShape& c = kStatementCalls[Pick(static_cast<int>(std::size(kStatementCalls)))];
      Line(depth, CallText(Pick(2) ? c.Name : Lower(c.Name), c.Arguments, 0) + ";");
    } else if (pick < 51) {
      Line(depth, Events());
    } else if (pick < 53) {
      Line(depth, Subroutine());
    } else if (pick < 55) {
      Line(depth, "abs(" + Expression(0) + ");");
    } else if (pick < 58) {
      Comment(depth);
    } else if (pick < 60) {
      Line(depth, Pick(3) ? "Break;" : "Return;");
    } else if (pick < 72) {
      If(depth, inLoop);
    } else if (pick < 77) {
      Unless(depth, inLoop);
    } else if (pick < 84) {
      Line(depth, "while (" + Expression(0) + ") {");
      Body(depth + 1, true);
      Line(depth, "}");
    } else if (pick < 90) {
      Line(depth, "do {");
      Body(depth + 1, true);
      // The condition always starts with "!". It is either a factor at depth 1 or a bracketed
      // expression.
      Line(depth, "} while (!" + (Pick(2) ? Factor(1) : "(" + Expression(0) + ")") + ");");
    } else {
      For(depth);
    }
  }

  // The target is drawn first. The right side is drawn at the level of its operator: += and -=
  // take a Term; *=, /= and %= a Factor; shifts a Sum; &= and &&= a Negation; |=, ||= and ^= a
  // Conjunction.
  void Compound(int depth) {
    const std::string target = NumberName();
    switch (Pick(12)) {
      case 0: Line(depth, target + " += " + Term(0) + ";"); break;
      case 1: Line(depth, target + " -= " + Term(0) + ";"); break;
      case 2: Line(depth, target + " *= " + Factor(0) + ";"); break;
      case 3: Line(depth, target + " /= " + Factor(0) + ";"); break;
      case 4: Line(depth, target + " %= " + Factor(0) + ";"); break;
      case 5: Line(depth, target + " <<= " + Sum(0) + ";"); break;
      case 6: Line(depth, target + " >>= " + Sum(0) + ";"); break;
      case 7: Line(depth, target + " &= " + Negation(0) + ";"); break;
      case 8: Line(depth, target + " &&= " + Negation(0) + ";"); break;
      case 9: Line(depth, target + " |= " + Conjunction(0) + ";"); break;
      case 10: Line(depth, target + " ||= " + Conjunction(0) + ";"); break;
      default: Line(depth, target + " ^= " + Conjunction(0) + ";"); break;
    }
  }

  void SystemCall(int depth) {
    // The list is built once, from kFirstSystemCall up to kInstructionCount, skipping entries
    // marked Undefined.
    static const std::vector<int> calls = [] {
      std::vector<int> out;
      for (int i = kFirstSystemCall; i < kInstructionCount; ++i)
        if (!InstructionTable[static_cast<std::size_t>(i)].Undefined) out.push_back(i);
      return out;
    }();
    // Write_Trace more often than the rest: its arguments get names.
    const int call = Pick(4) == 0 ? 552 : calls[static_cast<std::size_t>(Pick(static_cast<int>(calls.size())))];
    const TAsmInstr& e = InstructionTable[static_cast<std::size_t>(call)];
    // The argument count is the entry's pop count clamped to 0 to 6. One call in eight instead
    // gets a random count from 0 to 3, which need not match.
    int arguments = std::clamp(e.pop, 0, 6);
    if (Pick(8) == 0) arguments = Pick(4);
    Line(depth, CallText(e.name, arguments, 0) + ";");
  }

  // The draws run right to left, second then first then the event string, and are written in the
  // order event, first, second.
  std::string Events() {
    if (Pick(2)) {
      const std::string second = Argument(0), first = Argument(0), event = String();
      return "EVSET(" + event + ", " + first + ", " + second + ");";
    }
    const std::string second = Argument(0), first = Argument(0);
    return "EVCLR(" + first + ", " + second + ");";
  }

  // Writes JSR with a string and 0 to 2 expressions at depth 1.
  std::string Subroutine() {
    std::string text = "JSR(" + String();
    for (int n = Pick(3); n > 0; --n) text += ", " + Expression(1);
    return text + ");";
  }

  // The text has up to 19 characters and may be empty, giving "// ". A block comment is written
  // over two lines, and its inner text repeats on the second one.
  void Comment(int depth) {
    static const std::string kChars = "abcxyz 0123456789 ,.;:!?()[]{}<>=+-*/\\\"'&|^%$\xE9\xFC";
    std::string text;
    for (int n = Pick(20); n > 0; --n) text += kChars[static_cast<std::size_t>(Pick(static_cast<int>(kChars.size())))];
    if (text.find("*/") != std::string::npos || (!text.empty() && text[0] == '#')) text = "note";
    if (Pick(3)) {
      Line(depth, "// " + text);
    } else {
      Line(depth, "/* " + text);
      Line(depth, text + " */");
    }
  }

  // The else branch is added half the time.
  void If(int depth, bool inLoop) {
    Line(depth, "if (" + Expression(0) + ") {");
    Body(depth + 1, inLoop);
    if (Pick(2)) {
      Line(depth, "} else {");
      Body(depth + 1, inLoop);
    }
    Line(depth, "}");
  }

  // The left side is drawn while brackets are forced around "!" factors. The right side is always
  // "0" for "<" and one time in three otherwise; Pick(3) is drawn only when the operator is not
  // "<". An example is "unless (COUNT + 1 < 0)".
  void Unless(int depth, bool inLoop) {
    static const char* const kComparisons[] = {" == ", " != ", " > ", " >= ", " <= ", " < "};
    const int which = Pick(6);
    // "<" between two values has no branch: only against a plain 0.
    comparisonFollows_ = true;
    const std::string left = Sum(0);
    comparisonFollows_ = false;
    const std::string right = which == 5 || Pick(3) == 0 ? "0" : Sum(1);
    Line(depth, "unless (" + left + kComparisons[which] + right + ") {");
    Body(depth + 1, inLoop);
    if (Pick(3) == 0) {
      Line(depth, "} else {");
      Body(depth + 1, inLoop);
    }
    Line(depth, "}");
  }

  // The draws run step, end, comparison, start, which is the reverse of how they stand in the
  // header line.
  void For(int depth) {
    const std::string v = NumberName();
    static const char* const kComparisons[] = {" < ", " <= ", " > ", " >= "};
    std::string step;
    switch (Pick(9)) {
      case 0: step = v + "++"; break;
      case 1: step = v + "--"; break;
      case 2: {
        // A step that begins with "-" is a negative constant alone.
        const std::string e = Expression(1);
        // An expression "-3" gives "COUNT += (-3)".
        step = v + " += " + (e[0] == '-' ? "(" + e + ")" : e);
        break;
      }
      case 3: step = v + " -= " + Integer(true); break;
      case 4: step = v + " += -" + Integer(true); break;
      case 5: step = v + " -= " + Real(); break;
      case 6: step = v + " += -" + Real(); break;
      case 7: step = v + " -= " + kConstantNames[Pick(static_cast<int>(std::size(kConstantNames)))]; break;
      default: step = v + " += " + Integer(); break;
    }
    const std::string end = Expression(1);
    const char* const comparison = kComparisons[Pick(4)];
    const std::string start = Expression(1);
    Line(depth, "for (" + v + " = " + start + "; " + v + comparison + end + "; " + step + ") {");
    Body(depth + 1, true);
    Line(depth, "}");
  }

  // This is the one random stream that every draw of the Generator takes.
  std::mt19937 rng_;
  // Counts the statements still to be written, across every depth and method.
  int budget_;
  // Drawn afresh by each Program. It decides both the "#Private Class shared" line and whether
  // Variable may return entries of class "shared".
  bool shared_ = true;
  bool comparisonFollows_ = false;
  bool minusBefore_ = false;  // the next factor stands right after a minus
  // Set only by Program, and valid only while it runs.
  std::vector<std::string>* lines_ = nullptr;
};

}  // namespace

// Built once. Each class has its module, file, class name and variables. The names match the
// entries of kVariables, and Var takes a type and up to two dimensions.
const std::vector<ProgramClass>& ProgramClasses() {
  static const std::vector<ProgramClass> classes = {
      {"prog",
       "prog.cla",
       "prog",
       {Var("COUNT", 2), Var("FLAG", 2), Var("TOTAL", 2), Var("RATE", 3), Var("PRICE", 6), Var("TAB", 2, 10),
        Var("RTAB", 3, 6), Var("GRID", 2, 4, 4), Var("NAME", 0), Var("CODE", 1), Var("NOTE", 8), Var("NAMES", 0, 5),
        Var("MEM", 9), Var("MEMS", 9, 4), Var("MGRID", 9, 3, 2)}},
      {"other", "other.cla", "other", {Var("VALUE", 2), Var("LIST", 2, 8), Var("LABEL", 0), Var("BUF", 9)}},
      {"basic", "shared.cla", "shared", {Var("LEVEL", 2), Var("CELLS", 9, 5)}},
  };
  return classes;
}

// Creates the root "image", then one module per distinct Module name, reusing a module already
// among the root's children. Each class file is packed into its module. t.scripts is set to the
// first class's module only if it is still null.
void BuildProgramTree(ProgramTree& t) {
  t.root = Dir(t.tree, nullptr, "image");
  for (const ProgramClass& c : ProgramClasses()) {
    TTreeNode* module = nullptr;
    for (TTreeNode* m = t.root->GetFirstChild(); m; m = m->GetNextSibling())
      if (m->Text() == c.Module) module = m;
    if (!module) module = Dir(t.tree, t.root, c.Module);
    PackedFile(t.tree, module, c.File, ClassBytes(c.Name, c.Variables));
    if (!t.scripts) t.scripts = module;
  }
}

// Each call uses a fresh Generator, so the same seed, name and count always give the same lines.
std::vector<std::string> GenerateProgram(std::uint32_t seed, const std::string& scriptName, int statements) {
  Generator generator(seed, statements);
  return generator.Program(scriptName);
}

namespace {

// An operator call found in a line: its name and where its brackets and
// its arguments' commas stand.
struct CallAt {
  std::size_t Line = 0;
  std::string Operator;
  // Offsets within the line of the call's "(" and its matching ")".
  std::size_t Open = 0, Close = 0;
  // Only the commas at bracket depth 1 are kept, so commas inside nested calls or elements are
  // left out.
  std::vector<std::size_t> Commas;  // between its own arguments
};

// The '.' counts as a word character, so "prog.COUNT" is one word, and a name with a class prefix
// never matches an operator name.
bool IsWordChar(char c) { return std::isalnum(static_cast<unsigned char>(c)) || c == '_' || c == '.'; }

// The entry of the operator written as a call named `name`, or -1.
int CallOperator(const std::string& name) {
  // Searches the ranges in order and returns the table index of the first defined entry whose name
  // matches, ignoring ASCII case.
  for (const OpcodeRange& range : kCallOperators)
    for (int k = range.First; k <= range.Last; ++k) {
      const TAsmInstr& e = InstructionTable[static_cast<std::size_t>(k)];
      if (!e.Undefined && AsciiEqualNoCase(e.name, name)) return k;
    }
  return -1;
}

// Where the string that opens at `at` ends (its closing quote).
std::size_t StringEnd(const std::string& line, std::size_t at) {
  // A backslash skips the character after it, so \" does not close the string. An unclosed string
  // runs to line.size(), which ends the callers' loops.
  for (std::size_t i = at + 1; i < line.size(); ++i) {
    if (line[i] == '\\')
      ++i;
    else if (line[i] == '"')
      return i;
  }
  return line.size();
}

// The call whose "(" stands at `open` in `line`, its commas and its ")";
// false when the line ends first.
bool CallBrackets(const std::string& line, std::size_t open, CallAt& call) {
  // Round and square brackets share one depth counter, and strings are skipped, so brackets and
  // commas inside strings do not count. For "MIN(a, f(2, 3))" only the comma after "a" is kept.
  int depth = 0;
  for (std::size_t i = open; i < line.size(); ++i) {
    const char c = line[i];
    if (c == '"')
      i = StringEnd(line, i);
    else if (c == '(' || c == '[')
      ++depth;
    else if (c == ')' || c == ']') {
      if (--depth == 0) {
        call.Open = open;
        call.Close = i;
        return true;
      }
    } else if (c == ',' && depth == 1)
      call.Commas.push_back(i);
  }
  return false;
}

// Scans line by line. A block comment can span lines, through inComment. Scanning stops at "//"
// and skips strings and lines whose first non-blank character is '#'. A call needs a matching
// name, a "(" after spaces only, and its closing bracket on the same line.
std::vector<CallAt> OperatorCalls(const std::vector<std::string>& source) {
  std::vector<CallAt> calls;
  bool inComment = false;
  for (std::size_t l = 0; l < source.size(); ++l) {
    const std::string& line = source[l];
    if (line.find_first_not_of(" \t") != std::string::npos && line[line.find_first_not_of(" \t")] == '#') continue;
    for (std::size_t i = 0; i < line.size(); ++i) {
      if (inComment) {
        if (line.compare(i, 2, "*/") == 0) {
          inComment = false;
          ++i;
        }
        continue;
      }
      if (line.compare(i, 2, "//") == 0) break;
      if (line.compare(i, 2, "/*") == 0) {
        inComment = true;
        ++i;
        continue;
      }
      if (line[i] == '"') {
        i = StringEnd(line, i);
        continue;
      }
      // Only the start of a word is examined: a character that follows a word character is
      // skipped.
      if (!IsWordChar(line[i]) || (i > 0 && IsWordChar(line[i - 1]))) continue;
      std::size_t end = i;
      while (end < line.size() && IsWordChar(line[end])) ++end;
      const std::size_t open = line.find_first_not_of(' ', end);
      const int k = CallOperator(line.substr(i, end - i));
      CallAt call;
      if (k >= 0 && open != std::string::npos && line[open] == '(' && CallBrackets(line, open, call)) {
        call.Line = l;
        call.Operator = InstructionTable[static_cast<std::size_t>(k)].name;
        calls.push_back(std::move(call));
      }
      // Scanning resumes right after the word whether it matched or not, so calls nested in the
      // arguments are found as calls of their own.
      i = end - 1;
    }
  }
  return calls;
}

}  // namespace

// Picks one call with the seed's first draw and copies the source. It then either adds "0x1" as
// the last argument or removes the last argument, and records the new count. With no calls it
// returns nullopt.
std::optional<ArgumentEdit> OperatorArgumentEdit(const std::vector<std::string>& source, std::uint32_t seed) {
  const std::vector<CallAt> calls = OperatorCalls(source);
  if (calls.empty()) return std::nullopt;
  std::mt19937 random(seed);
  const CallAt& call = calls[random() % calls.size()];
  const std::string& line = source[call.Line];
  // A call with only blanks between its brackets, such as "GTRIGO( )", counts as having no
  // arguments.
  const bool none = line.find_first_not_of(" \t", call.Open + 1) == call.Close;
  const int given = none ? 0 : static_cast<int>(call.Commas.size()) + 1;
  ArgumentEdit edit;
  edit.Text = source;
  edit.Line = call.Line;
  edit.Operator = call.Operator;
  std::string& text = edit.Text[call.Line];
  // A call without arguments always gets one added. Otherwise the second draw chooses, and an
  // addition is inserted just before the ")".
  if (given == 0 || random() % 2 == 0) {
    text.insert(call.Close, given == 0 ? "0x1" : ", 0x1");
    edit.Arguments = given + 1;
  } else {
    // Deletes from the last comma up to the ")": "MIN(a, b)" becomes "MIN(a)". With a single
    // argument it deletes from just after the "(", so "SIN(x)" becomes "SIN()".
    const std::size_t from = call.Commas.empty() ? call.Open + 1 : call.Commas.back();
    text.erase(from, call.Close - from);
    edit.Arguments = given - 1;
  }
  return edit;
}

}  // namespace vespera::script_testing
