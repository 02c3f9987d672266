// Pass 1's operands: a variable, its address, an array element with its
// indexes, a "$" constant and a string, each written as its place asks
// (a value on the stack, or a parameter handed to a system call).
#include "scripts/model/CompilerPass1.h"

#include <cctype>
#include <string>

#include "base/tables/InstructionTable.h"
#include "base/tables/Opcodes.h"
#include "base/text/AsciiCase.h"

#include "scripts/model/ScriptConstants.h"
#include "scripts/model/VariableKinds.h"

namespace vespera::compiler {

using namespace std::string_view_literals;

namespace {

// "; Operators Named Like It: MAX" for a word that is part of the names
// of operators written as calls ("MA"), "" for any other word.
std::string OperatorsNamedLike(const std::string& word) {
  // Every operator named in each kCallOperators range is checked. A word such as "MA" that is
  // contained in "MAX" adds that name to the list.
  std::string names;
  for (const OpcodeRange& r : kCallOperators)
    for (int i = r.First; i <= r.Last; ++i) {
      const std::string name = AsciiUpper(InstructionTable[static_cast<std::size_t>(i)].name);
      if (!name.empty() && name.find(word) != std::string::npos) names += (names.empty() ? "" : ", ") + name;
    }
  return names.empty() ? names : "; Operators Named Like It: " + names;
}

}  // namespace

void Pass1::Operand(int depth) {
  if (value_ == "\""sv) {
    StringOperand();
    return;
  }
  if (value_ == "$"sv) {
    // A Direct constant is passed as PAINT. Otherwise PUSHT is used only with shortConstants_ and
    // a value from 0 to 0x7FFF, and PUINT for every other value.
    const auto v = ConstantAfterDollar();  // leaves the token after the name
    if (value_ != ")"sv && value_ != ","sv && value_ != ";"sv) valueContext_ = true;
    if (v) {
      if (Direct())
        Line(op::PAINT, std::to_string(*v));
      else
        Line(shortConstants_ && *v >= 0 && *v <= 0x7FFF ? op::PUSHT : op::PUINT, std::to_string(*v));
    }
    return;
  }
  // The address of a variable: what follows the variable decides, not
  // the variable after the "&".
  bool address = false;
  if (value_ == "&"sv) {
    Next();
    if (token_ != kIdentifier) {
      Expected("Variable Name");
      return;
    }
    address = true;
  }
  // Lookahead sets valueContext_ from the token after the variable and its indexes.
  Lookahead();
  if (token_ != kIdentifier) {
    Expected("Valid Parameter");
    Next();
    return;
  }
  const std::string name = value_;
  const TVariables* var = Resolve(name);
  Next();
  // A name followed by "(" that is no known call is an error. Its first argument is still parsed
  // and its code discarded, so the scan continues past ")".
  if (value_ == "("sv) {
    Error("Unknown Function " + name + OperatorsNamedLike(name));
    const std::string discarded = Captured([&] {
      Next();
      Expression(depth + 1);
      MatchString(")");
    });
    return;
  }
  if (value_ == "["sv) {
    Element(name, var, address, depth);
    return;
  }
  if (!var) return;
  // When Direct, an address is passed by PAREF, a numeric array by PATAB and other variables by
  // PAVAL. Otherwise an address is pushed by PUADV and a value by PUSHV.
  if (address)
    Line(Direct() ? op::PAREF : op::PUADV, name);
  else if (Direct())
    Line(IsNumericVariable(*var) && IsArrayVariable(*var) ? op::PATAB : op::PAVAL, name);
  else
    Line(op::PUSHV, name);
}

std::string Pass1::Indexes(int& count, int depth) {
  return Captured([&] {
    while (value_ == "["sv) {
      Next();
      // Each index is compiled with the context flags cleared. They are restored afterwards, so an
      // index expression does not change how the element itself is compiled.
      const bool context = valueContext_, onStack = valueOnStack_, target = assignTarget_;
      valueContext_ = false;
      assignTarget_ = false;
      Expression(depth + 1);
      valueContext_ = context;
      valueOnStack_ = onStack;
      assignTarget_ = target;
      MatchString("]");
      ++count;
    }
  });
}

void Pass1::Element(const std::string& name, const TVariables* var, bool address, int depth) {
  int count = 0;
  const std::string index = Indexes(count, depth);
  if (!var) return;
  const bool systemCall = callContext_ >= kFirstSystemCall;
  const bool localCall = callContext_ < kFirstSystemCall && callContext_ != op::EVSET && callContext_ != op::EVCLR;
  // A memory-cell element read as a value is PUSHV V, the index code, then PEEK, mirroring the
  // POKE that Assignment writes.
  if (IsMemoryCell(*var) && valueContext_) {
    if (count > 1) Error("Impossible to assign double vector to a no double vector MEMORY variable");
    Line(op::PUSHV, name);
    Emit(index);
    Line(op::PEEK);
    if (!assignTarget_) valueOnStack_ = true;
    return;
  }
  Emit(index);
  Line(count > 1 ? op::IN2 : op::IN1, name);
  // TOVAL follows IN1/IN2 for a numeric element that is an assignment target or in a local call,
  // and for a memory variable in a local call.
  if ((IsNumericVariable(*var) && (assignTarget_ || localCall)) || (IsMemoryVariable(*var) && localCall))
    Line(op::TOVAL);
  // Under EVSET or EVCLR neither branch applies. In a system call, a numeric non-array element or
  // one in value context takes TOVAL. Any other element in value context stays on the stack, and
  // otherwise the element is passed by PAIND 0.
  if (address || localCall) {
    valueOnStack_ = true;
  } else if (systemCall) {
    if (IsNumericVariable(*var) && (!IsArrayVariable(*var) || valueContext_)) {
      Line(op::TOVAL);
      valueOnStack_ = false;
    } else if (valueContext_) {
      valueOnStack_ = true;
    } else {
      Line(op::PAIND, "0");
      valueOnStack_ = false;
    }
  }
}

void Pass1::StringOperand() {
  // token is the opening quote; read the raw text up to the closing one
  std::string text;
  bool closed = false;
  while (look_ != '\0') {
    if (look_ == '"') {
      closed = true;
      GetChar();
      break;
    }
    // An unclosed string ends at the line's end and is reported below.
    if (look_ == '\r' || look_ == '\n') break;
    if (look_ == '\\') {
      GetChar();
      if (look_ == 'n') {
        text += '\n';
      } else if (look_ == '0' && pos_ + 2 < text_.size() && text_[pos_] == 'x' &&
                 std::isxdigit(static_cast<unsigned char>(text_[pos_ + 1])) &&
                 std::isxdigit(static_cast<unsigned char>(text_[pos_ + 2]))) {
        // pos_ is one past look_, so text_[pos_ + 1] and [pos_ + 2] are the digits. The three
        // GetChar calls pass 'x' and the two digits, and the GetChar below passes the last one.
        text += static_cast<char>(std::stoi(text_.substr(pos_ + 1, 2), nullptr, 16));
        GetChar();
        GetChar();
        GetChar();
      } else if (look_ == '"')
        text += '"';
      else if (look_ == '\\')
        text += '\\';
      else
        Error(std::string("\\") + look_ + " Invalid Char Parameter");
      GetChar();
      continue;
    }
    text += look_;
    GetChar();
  }
  if (!closed) Expected("'\"" + text + "' Close String Parameter");
  const std::string listed = ListingStringText(text);
  // The token after the string is peeked to set valueContext_ and then rewound. The final Next
  // reads it again.
  const ScanState after = Save();
  Next();
  if (value_ != ")"sv && value_ != ","sv && value_ != ";"sv) valueContext_ = true;
  Restore(after);
  // A string is passed as a parameter (PASTR) only as an argument of a system call, EVSET or EVCLR
  // that stands alone. Otherwise it is pushed with PUSTR.
  const bool passed =
      !valueContext_ && (callContext_ >= kFirstSystemCall || callContext_ == op::EVSET || callContext_ == op::EVCLR);
  Line(passed ? op::PASTR : op::PUSTR, listed);
  Next();
}

}  // namespace vespera::compiler
