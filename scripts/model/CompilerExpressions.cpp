// Pass 1's expressions: the operator levels from "||" down to a factor,
// and constants.
#include "scripts/model/CompilerPass1.h"

#include "scripts/model/ScriptConstants.h"

namespace vespera::compiler {

using namespace std::string_view_literals;

namespace {

// The calls that give a value, which an expression may hold.
bool IsCallInExpression(int kw) {
  // These ranges rely on the order of the instruction numbers in op.
  return kw == op::POW || (kw >= op::CSHT && kw <= op::LOG10) || (kw >= op::LEFT && kw <= op::CHR) || kw == op::ROUND ||
         (kw >= op::GTRIGO && kw <= op::PEEKI) || kw == op::PEEKB || (kw >= op::HVAL && kw <= op::SIZEOF);
}

}  // namespace

// Past kMaxDepth there is one error, and the tokens are skipped up to, but not past, the ";". The
// statement's own ";" match then still finds it.
bool Pass1::Deep(int depth) {
  if (depth <= kMaxDepth) return false;
  Error("Expression Nested Too Deeply");
  while (!AtEnd() && value_ != ";"sv) Next();
  return true;
}

void Pass1::Expression(int depth) {
  if (Deep(depth)) return;
  Conjunction(depth);
  // The operators here work left to right in postfix order: "a | b ^ c" writes a, b, BOR, c, BXOR.
  while (value_ == "^"sv || value_ == "|"sv) {
    int code = op::BXOR;
    if (value_ == "|"sv) {
      code = op::BOR;
      // Operator tokens are single characters. look_ is the next raw character, and GetChar
      // consumes it to form "||".
      if (look_ == '|') {
        GetChar();
        code = op::OR;
      }
    }
    Next();
    AfterOperator();
    Conjunction(depth);
    Line(code);
    AfterOperator();
  }
}

void Pass1::Conjunction(int depth) {
  Negation(depth);
  while (value_ == "&"sv) {
    int code = op::BAND;
    if (look_ == '&') {
      GetChar();
      code = op::AND;
    }
    Next();
    AfterOperator();
    Negation(depth);
    Line(code);
    AfterOperator();
  }
}

void Pass1::Negation(int depth) {
  // A leading "!" that is not "!=" only sets notPending_. Factor keeps the flag for Term, which
  // writes LOGNO right after the first factor: "!a * b" writes a, LOGNO, b, MUL.
  if (value_ == "!"sv && look_ != '=') {
    notPending_ = true;
    valueContext_ = true;
    Next();
  }
  Relation(depth);
}

// Only one comparison is read, with no loop. "a < b" writes a, b, LOGLT, and "<<" or ">>" give
// shifts at this level.
void Pass1::Relation(int depth) {
  Sum(depth);
  int code = 0;
  if (value_ == "="sv) {
    if (look_ == '=') {
      GetChar();
      code = op::LOGEQ;
    } else {
      // A lone "=" is reported, leaves code at 0 and is not consumed.
      Expected("==");
    }
  } else if (value_ == "!"sv) {
    if (look_ == '=') {
      GetChar();
      code = op::LOGNE;
    } else {
      Expected("!=");
    }
  } else if (value_ == "<"sv) {
    if (look_ == '=') {
      GetChar();
      code = op::LOGLE;
    } else if (look_ == '<') {
      GetChar();
      code = op::BSL;
    } else {
      code = op::LOGLT;
    }
  } else if (value_ == ">"sv) {
    if (look_ == '=') {
      GetChar();
      code = op::LOGGE;
    } else if (look_ == '>') {
      GetChar();
      code = op::BSR;
    } else {
      code = op::LOGGT;
    }
  }
  if (code == 0) return;
  Next();
  AfterOperator();
  Sum(depth);
  Line(code);
  AfterOperator();
}

void Pass1::Sum(int depth) {
  Term(depth);
  while (value_ == "+"sv || value_ == "-"sv) {
    const int code = value_ == "+"sv ? op::ADD : op::SUB;
    Next();
    AfterOperator();
    Term(depth);
    Line(code);
    AfterOperator();
  }
}

void Pass1::Term(int depth) {
  Factor(depth);
  // A pending negation is written directly after the first factor, before any "*", "/" or "%".
  if (negPending_) {
    Line(op::NEG);
    negPending_ = false;
    valueOnStack_ = true;
  }
  if (notPending_) {
    Line(op::LOGNO);
    notPending_ = false;
    valueContext_ = false;
  }
  while (value_ == "*"sv || value_ == "/"sv || value_ == "%"sv) {
    const int code = value_ == "*"sv ? op::MUL : value_ == "/"sv ? op::DIV : op::MOD;
    Next();
    AfterOperator();
    Factor(depth);
    Line(code);
    AfterOperator();
  }
}

void Pass1::Factor(int depth) {
  if (Deep(depth)) return;
  // The pending flags are saved and cleared so that nested factors do not apply them. They are
  // restored on return so that Term sees them.
  const bool neg = negPending_, no = notPending_, context = valueContext_;
  negPending_ = notPending_ = false;
  if (value_ == "("sv) {
    Next();
    Expression(depth + 1);
    MatchString(")");
  } else if (value_ == "!"sv) {
    Next();
    Expression(depth + 1);
    Line(op::LOGNO);
  } else if (token_ == kIdentifier && IsCallInExpression(Classify())) {
    valueContext_ = true;
    Call(Classify(), false, depth + 1);
  } else if (token_ == kIdentifier && value_ == "ABS"sv) {
    Next();
    AbsCode();
  } else if (token_ == kInteger || token_ == kReal) {
    // Lookahead sets valueContext_ when the number is followed by anything other than ")", "," or
    // ";".
    Lookahead();
    Constant(false);
  } else if (value_ == "-"sv) {
    Next();
    if (token_ == kInteger || token_ == kReal) {
      Lookahead();
      Constant(true);
    } else {
      Factor(depth + 1);
      Line(op::NEG);
      valueOnStack_ = true;
    }
  } else {
    Operand(depth);
  }
  negPending_ = neg;
  notPending_ = no;
  valueContext_ = context;
}

// A real becomes PADBL or PUDBL in its Dotted form. An integer becomes PAINT when Direct, PUSHT
// when shortConstants_ is set and the value is at most 0x7FFF (32767) and not negative, or
// otherwise PUINT. So a step "+= 5" gives PUSHT, but "-5" gives PUINT.
void Pass1::Constant(bool negative) {
  if (token_ == kReal) {
    std::string text = negative ? "-" : "";
    text += Dotted(value_);
    Line(Direct() ? op::PADBL : op::PUDBL, text);
  } else {
    const std::int64_t v = IntegerValue(value_).value_or(0);
    std::string text = negative ? "-" : "";
    text += std::to_string(v);
    const int number = Direct()                                        ? op::PAINT
                       : shortConstants_ && !negative && v <= 0x7FFF ? op::PUSHT
                                                                     : op::PUINT;
    std::string written(negative ? 1 : 0, '-');  // not "-" + ...: GCC 12 warns falsely there
    written += Written();
    // The range check uses the signed value. The message quotes the constant as written, with its
    // minus sign.
    IntegerLine(number, negative ? -v : v, text, written);
  }
  Next();
}

std::optional<std::int32_t> Pass1::ConstantAfterDollar() {
  // token is "$": the name follows without a blank
  GetName();
  const std::string name = value_;
  const auto v = ConstantValue(name);
  // An unknown name is one error and yields no value. Next still passes the name.
  if (!v) Error("Unknown Costant Mnemonics " + name);
  Next();
  return v;
}

// This scans past the current token and any bracketed indexes to see what follows them, then
// rewinds. lookingAhead_ keeps messages quiet meanwhile. For "V[i] + 1", "+" follows, so
// valueContext_ is set.
void Pass1::Lookahead() {
  const ScanState s = Save();
  ++lookingAhead_;
  Next();
  while (value_ == "["sv && !AtEnd()) {
    int nesting = 0;
    do {
      if (value_ == "["sv)
        ++nesting;
      else if (value_ == "]"sv)
        --nesting;
      // A string inside an index is passed whole, so a bracket inside it is not counted.
      if (value_ == "\""sv) PassString();
      Next();
    } while (nesting > 0 && !AtEnd());
  }
  if (value_ != ")"sv && value_ != ","sv && value_ != ";"sv) valueContext_ = true;
  --lookingAhead_;
  Restore(s);
}

void Pass1::PassString() {
  // The scan starts after the opening quote. A backslash passes the character after it, and the
  // scan stops at the closing quote or the line's end.
  while (look_ != '\0' && look_ != '"' && look_ != '\r' && look_ != '\n') {
    if (look_ == '\\') GetChar();
    GetChar();
  }
  if (look_ == '"') GetChar();
}

}  // namespace vespera::compiler
