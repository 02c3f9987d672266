// Pass 1's statements: blocks, if/else, unless, abs and comments (the
// loops: CompilerLoops.cpp).
#include "scripts/model/CompilerPass1.h"

#include <algorithm>
#include <string_view>

#include "scripts/model/ScriptConstants.h"

namespace vespera::compiler {

using namespace std::string_view_literals;

namespace {

// The bytes a comment's text stands for: "\n" a line feed, every other
// character itself.
std::string CommentBytes(std::string_view text) {
  // A backslash followed by 'n' becomes one byte 10, so "a\nb" (four characters) gives three
  // bytes. A backslash before anything else stays as it is.
  std::string out;
  for (std::size_t i = 0; i < text.size(); ++i) {
    if (text[i] == '\\' && i + 1 < text.size() && text[i + 1] == 'n') {
      out += '\n';
      ++i;
    } else {
      out += text[i];
    }
  }
  return out;
}

// Every call a statement may be: JSR, the operators written as calls and
// the system calls.
bool IsCall(int kw) { return kw == op::JSR || IsCallOperator(kw) || kSystemCalls.Holds(kw); }

}  // namespace

void Pass1::Block(int depth) {
  // Past kMaxDepth the rest of the text is skipped, so the error is told once and the recursion
  // stops.
  if (depth > kMaxDepth) {
    Error("Statements Nested Too Deeply");
    while (!AtEnd()) Next();
    return;
  }
  while (value_ != "}"sv && !AtEnd()) {
    const std::size_t before = pos_;
    // Opening and closing a mark around each statement makes every instruction Statement writes
    // belong to that statement.
    OpenStatement(depth);
    Statement(depth);
    CloseStatement();
    // Comparing pos_ works because every token read moves pos_. A MatchString failure leaves pos_
    // unchanged, and without Next the loop would never end.
    if (pos_ == before && value_ != "}"sv && !AtEnd()) Next();  // never stand still on a fault
  }
  // The closing brace is consumed, so the caller goes on at the token after it.
  if (value_ != "}"sv)
    Expected("\"}\"");
  else
    Next();
}

void Pass1::Braced(int depth) {
  // Without '{' no block is compiled, and the caller continues at the current token.
  if (value_ != "{"sv) {
    Expected("{");
    return;
  }
  Next();
  // depth + 1 makes each nested block count toward kMaxDepth.
  Block(depth + 1);
}

void Pass1::Statement(int depth) {
  // Keywords are negative and instructions zero or above. Anything else, a variable's name
  // included, is read as an assignment.
  const int kw = Classify();
  if (kw == op::HLT || kw == op::NOP) {
    Next();
    MatchString("(");
    if (token_ != kInteger) {
      Expected("Integer Number");
    } else {
      // The scanner has already turned a too-large number into 0; value_or(0) still covers a
      // failed read.
      IntegerLine(kw, IntegerValue(value_).value_or(0), value_, Written());
      Next();
    }
    MatchString(")");
    MatchString(";");
  } else if (kw == op::BRK || kw == op::RET) {
    Next();
    MatchString(";");
    Line(kw, kw == op::BRK ? "0" : "");  // BRK carries a word
  } else if (kw >= 0 && IsCall(kw)) {
    CallStatement(kw);
  } else if (kw == kAbs) {
    Next();
    AbsCode();
    MatchString(";");
  } else if (kw == kComment) {
    Comment();
  } else if (kw == kIf) {
    If(depth);
  } else if (kw == kUnless) {
    Unless(depth);
  } else if (kw == kWhile) {
    While(depth);
  } else if (kw == kDo) {
    Do(depth);
  } else if (kw == kFor) {
    For(depth);
  } else {
    Assignment();
  }
}

void Pass1::Condition() {
  MatchString("(");
  ResetContext();
  // The condition's value is left to the branch that follows: TBEQ in If.
  Expression(0);
  MatchString(")");
}

void Pass1::If(int depth) {
  Next();
  Condition();
  const std::string l1 = NewLabel();
  // The branch TBEQ takes lands on l1, which IfBlocks places after the then-block or at the else
  // part.
  Line(op::TBEQ, l1);
  IfBlocks(depth, l1);
}

void Pass1::Unless(int depth) {
  Next();
  MatchString("(");
  ResetContext();
  // Both sides are captured rather than written at once, so that on a missing comparison the left
  // side is dropped.
  const std::string left = Captured([&] { Sum(0); });
  std::string comparison;
  // For "==" and "!=", the '=' is still in look_ and is consumed by GetChar. A lone "=" or "!"
  // leaves the comparison empty.
  if (value_ == "="sv || value_ == "!"sv) {
    if (look_ == '=') {
      comparison = value_ + "=";
      GetChar();
    }
  } else if (value_ == "<"sv || value_ == ">"sv) {
    comparison = value_;
    if (look_ == '=') {
      comparison += "=";
      GetChar();
    }
  }
  if (comparison.empty()) {
    Expected("Comparison");
    while (!AtEnd() && value_ != "{"sv) Next();
    IfBlocks(depth, NewLabel());
    return;
  }
  Next();
  AfterOperator();
  bool test = false;
  // A decimal 0 directly followed by ')' selects the one-value test: "unless (a > 0)" writes TBGT
  // l1, while "unless (a > b)" writes CBGT l1. Save/Restore makes the peek leave the scanner where
  // it was, and "0x0" or "0+1" keep the two-value form.
  if (token_ == kInteger && value_ == "0"sv && !numberHex_) {
    const ScanState s = Save();
    Next();
    test = value_ == ")"sv;
    Restore(s);
  }
  static constexpr std::string_view kComparisons[] = {"==", "!=", ">", ">=", "<", "<="};
  static constexpr int kTests[] = {op::TBEQ, op::TBNE, op::TBGT, op::TBGE, op::TBLT, op::TBLE};
  // "<" has no two-value entry (0); it is reported below and no branch is written. With a right
  // side of 0, TBLT serves.
  static constexpr int kCompares[] = {op::CBEQ, op::CBNE, op::CBGT, op::CBGE, 0, op::CBLE};
  int opcode = 0;
  for (std::size_t i = 0; i < std::size(kComparisons); ++i)
    if (comparison == kComparisons[i]) opcode = test ? kTests[i] : kCompares[i];
  std::string right;
  if (test)
    Next();
  else
    right = Captured([&] { Sum(0); });
  MatchString(")");
  if (opcode == 0) Error("< Between Two Values Not Supported By unless");
  const std::string l1 = NewLabel();
  Emit(left);
  Emit(right);
  if (opcode != 0) Line(opcode, l1);
  IfBlocks(depth, l1);
}

void Pass1::IfBlocks(int depth, const std::string& l1) {
  Braced(depth);
  if (value_ == "ELSE"sv) {
    // With else the layout is BRA l2; l1: BRA l3; l2: BRA l4; l3: else-block; l4:. The then-block
    // runs on into BRA l2 and on to l4, while a branch to l1 goes through l3 into the else-block.
    const std::string l2 = NewLabel(), l3 = NewLabel(), l4 = NewLabel();
    Line(op::BRA, l2);
    Label(l1);
    Line(op::BRA, l3);
    Label(l2);
    Line(op::BRA, l4);
    Label(l3);
    Next();
    Braced(depth);
    Label(l4);
  } else {
    Label(l1);
  }
}

void Pass1::AbsCode() {
  MatchString("(");
  ResetContext();
  // Inside a system call's arguments the operand is still a value on the
  // stack, never a parameter instruction, and the result is moved to the
  // call's parameters.
  const bool argument = callContext_ >= kFirstSystemCall;
  if (argument) valueContext_ = true;
  Expression(0);
  MatchString(")");
  const std::string l1 = NewLabel();
  // DUP gives the test its own copy of the value, and NEG is passed over when TBGE branches: -5
  // becomes 5.
  Line(op::DUP);
  Line(op::TBGE, l1);
  Line(op::NEG);
  Label(l1);
  if (argument) valueOnStack_ = true;
}

void Pass1::Comment() {
  // token is "/", look the character after it
  if (look_ == '/') {
    GetChar();
    std::string text;
    while (look_ != '\r' && look_ != '\n' && look_ != '\0') {
      text += look_;
      GetChar();
    }
    CommentGroup(text);
  } else if (look_ == '*') {
    GetChar();
    std::string text;
    while (look_ != '\0' && !(look_ == '*' && pos_ < text_.size() && text_[pos_] == '/')) {
      if (look_ == '\r') {
        ++line_;
        CommentGroup(text);
        text.clear();
      } else if (look_ != '\n') {
        text += look_;
      }
      GetChar();
    }
    CommentGroup(text);
    GetChar();
    GetChar();
  } else {
    // A "/" that starts no comment.
    Error("Unknown Expression");
    Next();
    return;
  }
  StatementMark& m = marks_[static_cast<std::size_t>(current_)];
  m.comment = true;
  // The statement ends where the comment does. pos_-1 is look_'s place, kept within the text and
  // not before the start, so the listing leaves out the next token.
  m.end = std::max(m.start, std::min(pos_ - 1, text_.size()));
  Next();
}

void Pass1::CommentGroup(const std::string& text) {
  // In WithoutComments mode the statement is dropped and nothing is written. Text beginning with
  // '#' writes nothing, but its statement is kept.
  if (mode_ == TCompileMode::WithoutComments) DropStatement();
  if (mode_ == TCompileMode::WithoutComments || (!text.empty() && text[0] == '#')) return;
  const std::string l1 = NewLabel();
  // BRA jumps over the NOP, PUSTR and POP, so the comment's text sits in the code without running.
  Line(op::BRA, l1);
  Line(op::NOP, "0x1");
  // The text of a comment is its bytes, a line feed written "\n", as the
  // decompiler writes them.
  Line(op::PUSTR, ListingStringText(CommentBytes(text)));
  Line(op::POP);
  EmitLn(l1 + ":\t");
}

}  // namespace vespera::compiler
