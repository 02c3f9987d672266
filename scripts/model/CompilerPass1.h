// Pass 1 of the built-in compiler (Compiler.h): one class, its member
// functions defined by job in files of their own:
//   CompilerScanner.cpp       the scanner: words, numbers, operators, keywords
//   CompilerOutput.cpp        the listing and the messages written, the
//                             statements with the instructions they wrote
//   CompilerDeclarations.cpp  the "#Script" head, its parameters and class
//                             directives; the classes and variables by name
//   CompilerStatements.cpp    blocks, if/else, unless, abs, comments
//   CompilerLoops.cpp         while, do, for
//   CompilerExpressions.cpp   expressions by operator level and constants
//   CompilerOperands.cpp      variables, array elements, addresses, strings
//   CompilerCalls.cpp         calls and assignments
//   Compiler.cpp              the pass run whole, and both passes together
// Only those files include this one.
#pragma once

#include <cstddef>
#include <cstdint>
#include <limits>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "base/tables/InstructionTable.h"
#include "base/tables/Opcodes.h"
#include "scripts/model/ClassFile.h"
#include "scripts/model/Compiler.h"
#include "scripts/model/InstructionIndex.h"
#include "scripts/model/ScriptObject.h"

namespace vespera::compiler {

// The kinds of token besides a single character (an operator, "\0" at the end).
constexpr char kIdentifier = 'x';
constexpr char kInteger = '#';
constexpr char kReal = static_cast<char>(128);
constexpr int kMaxDepth = 200;  // nesting of expressions and blocks
constexpr std::int64_t kMaxInteger = std::numeric_limits<std::int64_t>::max();
// Ends an instruction line of pass 1 with the number of the statement that
// wrote it (taken off before the listing is given out). No operand holds
// the byte: a listing writes every byte below 0x20 as an escape.
constexpr char kOwnerMark = '\x01';

// What Classify gives for a word that names no instruction.
enum Keyword : int {
  kNoKeyword = -1,
  kWhile = -2,
  kIf = -3,
  kFor = -4,
  kDo = -5,
  kElse = -6,
  kComment = -7,  // the "/" of "//" or "/*"
  kAbs = -8,
  kUnless = -9,
};

// The letters A-Z in either case and "_", whatever the program's locale.
inline bool IsAlpha(char c) { return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || c == '_'; }
inline bool IsDigit(char c) { return c >= '0' && c <= '9'; }
inline bool IsAlnum(char c) { return IsAlpha(c) || IsDigit(c) || c == '.'; }
inline bool IsWhite(char c) { return c == '\t' || c == '\n' || c == '\r' || c == ' '; }

class Pass1 {
 public:
  Pass1(const TTreeNode* node, std::string name, const std::vector<std::string>& source, TCompileMode mode);

  void Run();

  // The listing, each instruction line without the number of its
  // statement; the statements with the instructions they wrote.
  void Results(CompileOutcome& out) const;

  std::vector<std::string> messages;
  int errors = 0;
  int warnings = 0;

 private:
  // --- scanner (CompilerScanner.cpp) ---
  void GetChar() {
    look_ = pos_ < text_.size() ? text_[pos_] : '\0';
    ++pos_;
  }
  void SkipWhite() {
    while (IsWhite(look_)) {
      if (look_ == '\r') ++line_;
      GetChar();
    }
  }
  // The value of decimal digits (none: 0); nullopt past 64 bits.
  static std::optional<std::int64_t> IntegerValue(std::string_view digits);
  // A number the 64-bit operands cannot hold is an error and reads as 0.
  void NumberTooLarge();
  void GetName();
  void GetNumber();
  void GetOp();
  void Next();
  bool AtEnd() const { return token_ == '\0' && pos_ > text_.size(); }
  void MatchString(const std::string& text);
  struct ScanState {
    std::size_t pos;
    char look, token;
    std::string value;
    int line;
    std::size_t tokenStart;
  };
  ScanState Save() const { return {pos_, look_, token_, value_, line_, tokenStart_}; }
  void Restore(const ScanState& s) {
    tokenStart_ = s.tokenStart;
    pos_ = s.pos;
    look_ = s.look;
    token_ = s.token;
    value_ = s.value;
    line_ = s.line;
  }
  // The instruction a word names (a call, HLT, NOP, JSR, RET, BRK, or
  // "FUNC" and its number), or a Keyword.
  int Classify();

  // --- the statements and what they wrote, output and messages (CompilerOutput.cpp) ---
  struct StatementMark {
    std::size_t start = 0, end = 0;  // in text_
    int depth = 0;
    bool dropped = false;
    bool comment = false;  // its end is the comment's own, not the next token's
    std::vector<std::pair<std::size_t, std::size_t>> children;
  };
  void OpenStatement(int depth);
  // The statement the next instructions belong to, and the mark they end with.
  void Own(int statement) {
    current_ = statement;
    ownerMark_ = kOwnerMark + std::to_string(statement);
  }
  void CloseStatement();
  void DropStatement() { marks_[static_cast<std::size_t>(current_)].dropped = true; }
  // The lines of text_ between `from` and `to` without their indentation
  // and the blank ones, each after a line feed but the first of `text`.
  void AppendOwnText(std::size_t from, std::size_t to, std::string& text) const;
  void Emit(const std::string& text) { out_ += text; }
  void EmitLn(const std::string& text) {
    out_ += text;
    out_ += "\r\n";
  }
  void Line(int number, const std::string& operand = {}) { AppendInstruction(out_, number, operand); }
  // The instruction `number` with the integer `value` written as `text`,
  // whose number the source wrote as `written`: one its operand does not
  // hold is an error (OperandNumbers.h), told as written.
  void IntegerLine(int number, std::int64_t value, const std::string& text, const std::string& written);
  // The current token as the source writes it.
  std::string Written() const;
  void AppendInstruction(std::string& out, int number, const std::string& operand) const;
  std::string NewLabel() { return "lbl_" + std::to_string(labels_++); }
  void Label(const std::string& label) {
    out_ += label;
    out_ += ":\r\n";
  }
  void Warning(const std::string& text);
  void Error(const std::string& text);
  void Expected(const std::string& text) { Error(text + " Expected"); }
  // Runs `body` with the output going to a separate text, which it returns.
  template <typename F>
  std::string Captured(F body) {
    std::string saved;
    saved.swap(out_);
    body();
    saved.swap(out_);
    return saved;
  }

  // --- declarations: the head, classes and variables (CompilerDeclarations.cpp) ---
  void Header();
  void Declare(const std::string& cls, bool isPrivate);
  int ClassIndex(const std::string& cls, bool report);
  // The variable behind `full` ("CLASS.VAR" or "VAR" of the default class); nullptr after the error.
  const TVariables* Resolve(const std::string& full);

  // --- statements (CompilerStatements.cpp) ---
  void Block(int depth);
  void Braced(int depth);
  void Statement(int depth);
  void Condition();
  void If(int depth);
  // "unless (a OP b)": the block is passed over when the comparison holds,
  // by one branch on the comparison; with a right side of a plain 0 by the
  // branch that tests one value.
  void Unless(int depth);
  void IfBlocks(int depth, const std::string& l1);
  void AbsCode();
  void Comment();
  void CommentGroup(const std::string& text);

  // --- loops (CompilerLoops.cpp) ---
  void While(int depth);
  void Do(int depth);
  void For(int depth);
  void Step();

  // --- expressions (CompilerExpressions.cpp) ---
  void ResetContext() {
    valueContext_ = false;
    valueOnStack_ = false;
    negPending_ = false;
    notPending_ = false;
  }
  void AfterOperator() {
    valueContext_ = true;
    valueOnStack_ = true;
  }
  bool Deep(int depth);
  void Expression(int depth);
  void Conjunction(int depth);
  void Negation(int depth);
  void Relation(int depth);
  void Sum(int depth);
  void Term(int depth);
  void Factor(int depth);
  // A value handed straight to a system call's parameters (PA... in place of PU...).
  bool Direct() const { return !valueContext_ && !assignTarget_ && callContext_ >= kFirstSystemCall; }
  static std::string Dotted(std::string text) {
    for (char& c : text)
      if (c == ',') c = '.';
    return text;
  }
  void Constant(bool negative);
  std::optional<std::int32_t> ConstantAfterDollar();
  // An operand followed by an operator (after its indexes) is part of a
  // larger expression: value context.
  // The tokens passed over are only looked at: a string inside the
  // brackets is passed whole (its bytes are no tokens), and nothing read
  // here is an error of the script.
  void Lookahead();
  // After an opening quote: past the closing one, as StringOperand reads.
  void PassString();

  // --- operands (CompilerOperands.cpp) ---
  void Operand(int depth);
  // The bracketed indexes after a variable, compiled into their own text.
  std::string Indexes(int& count, int depth);
  void Element(const std::string& name, const TVariables* var, bool address, int depth);
  void StringOperand();

  // --- calls and assignments (CompilerCalls.cpp) ---
  void CallStatement(int kw);
  void Call(int kw, bool statement, int depth);
  // An operator written as a call takes the values its entry pops, no more
  // and no fewer; an error names it and its count otherwise.
  void CheckArgumentCount(int kw, std::size_t given);
  void Assignment();
  void Compound(const std::string& name, const TVariables* var, char first, bool element);

  // The script and where the scanner stands in it.
  const TTreeNode* node_;
  std::string name_;
  TCompileMode mode_;
  std::string text_;
  std::size_t pos_ = 0;
  char look_ = '\0';
  char token_ = '\0';
  std::string value_;
  int line_ = 1;
  std::size_t tokenStart_ = 0;                // where the current token begins in text_
  std::size_t trailing_ = std::string::npos;  // the first text after the script's closing brace
  // The statements and the listing.
  std::vector<StatementMark> marks_;
  std::vector<int> open_;  // the statements around the current one
  int current_ = 0;        // the statement whose instructions are being written
  std::string ownerMark_ = std::string(1, kOwnerMark) + "0";
  std::string out_;
  int labels_ = 0;
  int lookingAhead_ = 0;  // above 0 while Lookahead reads
  const InstructionIndex& index_ = InstructionIndex::Current();
  // The declarations.
  bool haveDefault_ = false;
  std::string defaultClass_;
  std::vector<TNomClas> classes_;
  std::vector<std::unique_ptr<TMHWClass>> objects_;
  std::vector<std::string> parameters_;
  // Where an expression stands: in which call, as a value or an operand.
  int callContext_ = -1;
  bool valueContext_ = false, assignTarget_ = false, valueOnStack_ = false, negPending_ = false, notPending_ = false,
       shortConstants_ = false, numberHex_ = false;
};

}  // namespace vespera::compiler
