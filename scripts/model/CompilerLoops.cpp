// Pass 1's loops: while, do ... while (! ...) and for with its step, each
// the loop instructions of the machine (PLOOP and the test that repeats).
#include "scripts/model/CompilerPass1.h"

#include <cstdint>
#include <cstdlib>
#include <string_view>

#include "base/tables/InstructionTable.h"
#include "scripts/model/OperandNumbers.h"

namespace vespera::compiler {

using namespace std::string_view_literals;

namespace {

// Whether a for's step counts down: one number pushed whose operand, read
// as the machine reads it (a short and an int signed, a real as it is), is
// below 0 (an int of 0xFFFFFFFE is -2). The loop's test repeats it by the
// step's direction; a step of no number (a variable, an expression) is
// taken for one that counts up, as the loop's decompile reads it.
bool StepCountsDown(const std::string& code) {
  // The one line "\tMNEMONIC\tOPERAND", its statement's mark and CR LF.
  const std::size_t end = code.find("\r\n");
  const std::size_t tab = code.find('\t', 1);
  if (code.empty() || code[0] != '\t' || end + 2 != code.size() || tab == std::string::npos || tab > end) return false;
  const std::string name = code.substr(1, tab - 1);
  const std::string operand =
      code.substr(tab + 1, code.find_first_of(std::string(1, kOwnerMark) + "\r", tab + 1) - tab - 1);
  const auto named = [&name](int number) { return name == InstructionTable[static_cast<std::size_t>(number)].name; };
  if (named(op::PUDBL) || named(op::PUFLT)) {
    const WrittenReal real = ReadReal(operand, true);
    return real.Length == operand.size() && real.Value < 0;
  }
  if (!named(op::PUSHT) && !named(op::PUINT)) return false;
  char* stop = nullptr;
  const bool minus = !operand.empty() && operand[0] == '-';
  const unsigned long long magnitude = std::strtoull(operand.c_str() + (minus ? 1 : 0), &stop, 0);
  if (operand.empty() || stop == operand.c_str() + (minus ? 1 : 0) || *stop != '\0') return false;
  const std::uint64_t bits = minus ? 0 - static_cast<std::uint64_t>(magnitude) : magnitude;
  return named(op::PUSHT) ? static_cast<std::int16_t>(static_cast<std::uint16_t>(bits)) < 0
                          : static_cast<std::int32_t>(static_cast<std::uint32_t>(bits)) < 0;
}

}  // namespace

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
  const std::string step = Captured([&] { Step(); });
  MatchString(")");
  // The test that repeats the loop, by the comparison and the step's
  // direction: TLGE, TLGT, TLLE or TLLT.
  int test = op::TLGE;
  if (below == !StepCountsDown(step))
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
