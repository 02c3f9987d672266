// Pass 1's loops: while, do ... while (! ...) and for with its step, each
// the loop instructions of the machine (PLOOP and the test that repeats).
#include "scripts/model/CompilerPass1.h"

#include <string_view>

namespace vespera::compiler {

using namespace std::string_view_literals;

void Pass1::While(int depth) {
  Next();
  const std::string l1 = NewLabel(), l2 = NewLabel();
  const std::string cond = Captured([&] { Condition(); });
  Line(op::PUSHT, "0x0");
  Line(op::PLOOP, l1);
  Line(op::BRA, l2);
  Label(l1);
  Braced(depth);
  Label(l2);
  Emit(cond);
  Line(op::TLNE);
}

void Pass1::Do(int depth) {
  Next();
  const std::string l1 = NewLabel();
  Line(op::PUSHT, "0x0");
  Line(op::PLOOP, l1);
  Label(l1);
  Braced(depth);
  MatchString("WHILE");
  MatchString("(");
  MatchString("!");
  ResetContext();
  Expression(0);
  MatchString(")");
  MatchString(";");
  Line(op::TLEQ);
}

void Pass1::For(int depth) {
  Next();
  MatchString("(");
  const std::string l1 = NewLabel(), l2 = NewLabel();
  if (token_ != kIdentifier) {
    Expected("Valid Variable Assignment");
    return;
  }
  const std::string var = value_;
  Resolve(var);
  Next();
  if (value_ != "="sv) {
    Expected("Valid Variable Assignment");
    return;
  }
  Next();
  const std::string init = Captured([&] {
    ResetContext();
    Expression(0);
  });
  MatchString(";");
  if (value_ != var) Expected("First Member Variable Must Be Equal To The Second One");
  Next();
  bool below = true, orEqual = false;
  if (value_ != "<"sv && value_ != ">"sv) {
    Expected("< or >");
  } else {
    below = value_ == "<"sv;
    orEqual = look_ == '=';
    if (orEqual) GetChar();
    Next();
  }
  const std::string limit = Captured([&] {
    ResetContext();
    Expression(0);
  });
  MatchString(";");
  if (value_ != var) Expected("First Member Variable Must Be Equal To The Third One");
  Next();
  stepDown_ = false;
  const std::string step = Captured([&] { Step(); });
  MatchString(")");
  // The test that repeats the loop, by the comparison and the step's
  // direction: TLGE, TLGT, TLLE or TLLT.
  int test = op::TLGE;
  if (below == !stepDown_)
    test = orEqual ? op::TLGE : op::TLGT;
  else
    test = orEqual ? op::TLLE : op::TLLT;
  Emit(limit);
  Line(op::DUP);
  Emit(init);
  Line(op::DUP);
  Line(op::POPV, var);
  Line(op::CBLT, l1);
  Line(op::PLOOP, l2);
  Label(l2);
  Braced(depth);
  Line(op::PUADR, var);
  Emit(step);
  Line(op::NEXT);
  Line(test);
  const std::string l3 = NewLabel();
  Line(op::BRA, l3);
  Label(l1);
  Line(op::POP);
  Label(l3);
}

void Pass1::Step() {
  const std::string sign = value_;
  if (sign != "+"sv && sign != "-"sv) {
    Expected("'+' or '-'");
    return;
  }
  if (look_ == sign[0]) {  // V++ or V--
    GetChar();
    Next();
    if (sign == "+"sv)
      Line(op::PUSHT, "0x1");
    else
      Line(op::PUINT, "-1");
    stepDown_ = sign == "-"sv;
    return;
  }
  Next();
  if (value_ != "="sv) {
    Expected(sign == "+"sv ? "'+' or '='" : "'-' or '='");
    return;
  }
  Next();
  const bool negate = sign == "-"sv || value_ == "-"sv;
  if (sign == "+"sv && value_ == "-"sv) Next();
  if (negate) {
    stepDown_ = true;
    if (token_ == kInteger || token_ == kReal) {
      std::string text(1, '-');
      text += Dotted(value_);
      if (token_ == kReal) {
        Line(op::PUDBL, text);
      } else {
        std::string written(1, '-');  // not "-" + ...: GCC 12 warns falsely there
        written += Written();
        IntegerLine(op::PUINT, -IntegerValue(value_).value_or(0), text, written);
      }
      Next();
    } else if (value_ == "$"sv) {
      const auto v = ConstantAfterDollar();
      if (v) Line(op::PUINT, std::to_string(-static_cast<std::int64_t>(*v)));
    } else {
      Error("Unknown Expression");
    }
    return;
  }
  ResetContext();
  shortConstants_ = true;
  Expression(0);
  shortConstants_ = false;
}

}  // namespace vespera::compiler
