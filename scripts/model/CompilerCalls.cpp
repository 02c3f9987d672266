// Pass 1's calls and assignments: a call's arguments in the order its
// instruction takes them, an assignment to a variable or an element, and
// the compound assignments.
#include "scripts/model/CompilerPass1.h"

#include "base/text/CountedWords.h"
#include "scripts/model/VariableKinds.h"

namespace vespera::compiler {

using namespace std::string_view_literals;

void Pass1::CallStatement(int kw) {
  // In WithoutTraces mode a Write_Trace statement writes no instructions. DropStatement marks it,
  // and the scan then skips raw characters to its ";" instead of parsing the arguments.
  if (mode_ == TCompileMode::WithoutTraces && kw == op::Write_Trace) {
    DropStatement();
    // The call is left out up to its ";": one inside a string is text.
    while (look_ != ';' && look_ != '\0') {
      // line_ counts CR characters, so the skipped lines still keep later message line numbers
      // right.
      if (look_ == '\r') ++line_;
      if (look_ == '"') {
        GetChar();
        PassString();
        continue;
      }
      GetChar();
    }
    // GetChar passes the ";" itself, and Next reads the first token after the dropped call.
    GetChar();
    Next();
    return;
  }
  ResetContext();
  Call(kw, true, 0);
}

void Pass1::Call(int kw, bool statement, int depth) {
  // Inside an expression, a Write_Trace call in WithoutTraces mode returns before reading any
  // token.
  if (!statement && mode_ == TCompileMode::WithoutTraces && kw == op::Write_Trace) return;
  // The outer context is restored at the end. In f(g(x), y), the argument y is then still compiled
  // in f's context and not g's.
  const int savedContext = callContext_;
  callContext_ = kw;
  Next();
  std::vector<std::string> arguments;
  if (value_ != "("sv) {
    Expected("(");
  } else {
    Next();
    if (value_ != ")"sv) {
      for (std::size_t n = 0;; ++n) {
        // Each argument is compiled with valueContext_ and valueOnStack_ cleared. Captured
        // collects its instructions as text rather than writing them, so they can be emitted in
        // another order. Both flags are put back after each argument.
        const bool context = valueContext_, onStack = valueOnStack_;
        valueContext_ = false;
        valueOnStack_ = false;
        std::string code = Captured([&] { Expression(depth + 1); });
        // An argument that left a value on the stack gets PAMOV 0 appended to its captured code.
        // This happens for a system call, or for EVSET's first argument.
        if (valueOnStack_ && (kw >= kFirstSystemCall || (n == 0 && kw == op::EVSET)))
          AppendInstruction(code, op::PAMOV, "0");
        arguments.push_back(code);
        valueContext_ = context;
        valueOnStack_ = onStack;
        if (value_ != ","sv) break;
        Next();
      }
    }
    if (value_ != ")"sv)
      Expected(")");
    else
      Next();
  }
  CheckArgumentCount(kw, arguments.size());
  // JSR's arguments are emitted last to first: JSR(a, b) writes b's code and then a's. Every other
  // call keeps source order.
  if (kw == op::JSR)
    for (auto a = arguments.rbegin(); a != arguments.rend(); ++a) Emit(*a);
  else
    for (const std::string& a : arguments) Emit(a);
  // Only a call used as a statement matches ";". In an expression the caller reads whatever
  // follows.
  if (statement) MatchString(";");
  Line(kw);
  callContext_ = savedContext;
  // A call numbered below kFirstSystemCall leaves its result on the stack for the enclosing
  // expression.
  if (kw < kFirstSystemCall) valueOnStack_ = true;
}

void Pass1::CheckArgumentCount(int kw, std::size_t given) {
  // JSR takes what it is given, and a system call its parameter list: the
  // count of one is read back as written.
  if (kw == op::JSR || kw >= kFirstSystemCall || kw < 0 || kw >= kInstructionCount) return;
  const TAsmInstr& e = InstructionTable[static_cast<std::size_t>(kw)];
  // Entries that are undefined or have a negative pop count are not checked. For example, an entry
  // with pop 2 given 3 arguments is one error naming both counts.
  if (e.Undefined || e.pop < 0 || given == static_cast<std::size_t>(e.pop)) return;
  Error(e.name + " Takes " + Counted(e.pop, "Parameter", "Parameters") + ", Not " + std::to_string(given));
}

void Pass1::Assignment() {
  if (token_ != kIdentifier) {
    Error("Unknown Parameter");
    Next();
    return;
  }
  const std::string name = value_;
  const std::size_t dot = name.find('.');
  // "gen.X" names class gen; a name without a dot uses the default class. The class is checked
  // here without a report, so only this one message is counted.
  const std::string cls = dot == std::string::npos ? defaultClass_ : name.substr(0, dot);
  if (ClassIndex(cls, false) < 0) {
    Error(cls + " Class Not Declared");
    Next();
    return;
  }
  const TVariables* var = Resolve(name);
  ResetContext();
  // -1 is neither a system call nor EVSET/EVCLR, so an indexed target is compiled by Element as in
  // a local call.
  callContext_ = -1;
  // assignTarget_ tells Element that the element is the place written to, not a value read.
  assignTarget_ = true;
  Next();
  int count = 0;
  std::string index;
  // Indexes captures the index code and counts the brackets: V[i] gives count 1 and V[i][j] gives
  // 2.
  if (value_ == "["sv) index = Indexes(count, 0);
  const std::string sign = value_;
  static const std::string kOperators = "%&*+-/<>^|";
  // The scanner yields one-character tokens. A single operator character starts a compound form
  // such as "+=" or "++", whose second character Compound reads through look_.
  if (sign.size() == 1 && kOperators.find(sign[0]) != std::string::npos) {
    Compound(name, var, sign[0], count > 0);
    assignTarget_ = false;
    return;
  }
  // Any other token is an error. The rest of the statement is skipped through its ";".
  if (sign != "="sv) {
    Expected("\"=\"");
    assignTarget_ = false;
    while (!AtEnd() && value_ != ";"sv) Next();
    Next();
    return;
  }
  Next();
  valueContext_ = false;
  assignTarget_ = false;
  // A memory-cell element is stored as PUSHV V, the index code, the value, then POKE. Only one
  // index is allowed.
  if (count > 0 && var && IsMemoryCell(*var)) {
    if (count > 1) Error("Impossible to assign double vector to a no double vector MEMORY variable");
    Line(op::PUSHV, name);
    Emit(index);
    Expression(0);
    MatchString(";");
    Line(op::POKE);
    return;
  }
  // Otherwise the value is computed first. For an element, the index and IN1 or IN2 then give its
  // address and POPADR stores into it; a plain variable takes POPV.
  Expression(0);
  MatchString(";");
  // An unresolved variable gets no store instruction; Resolve has already counted its error.
  if (!var) return;
  if (count > 0) {
    Emit(index);
    Line(count > 1 ? op::IN2 : op::IN1, name);
    Line(op::POPADR);
  } else {
    Line(op::POPV, name);
  }
}

void Pass1::Compound(const std::string& name, const TVariables* var, char first, bool element) {
  int code = 0;
  int level = 0;  // 1 factor, 2 term, 3 sum, 4 negation-relation, 5 conjunction
  bool incDec = false;
  // clang-format off
  switch (first) {
    case '+': code = op::ADD; level = 2; incDec = look_ == '+'; break;
    case '-': code = op::SUB; level = 2; incDec = look_ == '-'; break;
    case '*': code = op::MUL; level = 1; break;
    case '/': code = op::DIV; level = 1; break;
    case '%': code = op::MOD; level = 1; break;
    case '^': code = op::BXOR; level = 5; break;
    // "&&=" consumes the second "&" here and chooses AND over BAND. "||=" likewise chooses OR over
    // BOR.
    case '&': code = op::BAND; level = 4; if (look_ == '&') { GetChar(); code = op::AND; } break;
    case '|': code = op::BOR; level = 5; if (look_ == '|') { GetChar(); code = op::OR; } break;
    // "<<=" and ">>=" need the doubled character. A lone "<" or ">" leaves code at 0, which is
    // reported at the "=" check below.
    case '<': code = op::BSL; level = 3; if (look_ == '<') GetChar(); else code = 0; break;
    case '>': code = op::BSR; level = 3; if (look_ == '>') GetChar(); else code = 0; break;
    default: break;
  }
  // clang-format on
  if (element) Error("Compound Assignment To An Array Element Not Supported");
  // "V++" passes the second "+" and reads up to ";". It writes PUSHV V, PUINT 1, ADD, POPV V;
  // "V--" writes SUB instead.
  if (incDec) {
    GetChar();
    Next();
    MatchString(";");
    // The element error above is already counted, so only the parse goes on and nothing is
    // written.
    if (!var || element) return;
    Line(op::PUSHV, name);
    Line(op::PUINT, "1");
    Line(code);
    Line(op::POPV, name);
    return;
  }
  Next();
  // For "&&=" the second character was already taken by GetChar, so Next here reads the "=".
  if (code == 0 || value_ != "="sv) {
    Expected("\"=\"");
    while (!AtEnd() && value_ != ";"sv) Next();
    Next();
    return;
  }
  Next();
  assignTarget_ = false;
  const std::string rhs = Captured([&] {
    valueContext_ = true;
    // The right side is read only at the chosen level. After "*=" it is one factor, after "+=" a
    // term, after "<<=" a sum, and after "^=" or "|=" a conjunction.
    switch (level) {
      case 1: Factor(0); break;
      case 2: Term(0); break;
      case 3: Sum(0); break;
      case 4: Negation(0); break;
      default: Conjunction(0); break;
    }
  });
  MatchString(";");
  if (!var || element) return;
  // For example, "V -= 3" writes PUSHV V, then the code of 3, then SUB and POPV V.
  Line(op::PUSHV, name);
  Emit(rhs);
  Line(code);
  Line(op::POPV, name);
}

}  // namespace vespera::compiler
