#include "scripts/model/Compiler.h"

#include <string_view>
#include <cctype>
#include <charconv>
#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <limits>
#include <memory>

#include "base/tables/InstructionTable.h"
#include "base/tables/Opcodes.h"
#include "base/text/AsciiCase.h"
#include "scripts/model/ClassFile.h"
#include "scripts/model/InstructionIndex.h"
#include "scripts/model/ScriptCode.h"
#include "scripts/model/ScriptConstants.h"
#include "scripts/model/ScriptObject.h"

namespace vespera {

using namespace std::string_view_literals;

namespace {

constexpr char kIdentifier = 'x';
constexpr char kInteger = '#';
constexpr char kReal = static_cast<char>(128);
constexpr int kMaxDepth = 200;  // nesting of expressions and blocks
constexpr std::int64_t kMaxInteger = std::numeric_limits<std::int64_t>::max();
// Ends an instruction line of pass 1 with the number of the statement that
// wrote it (taken off before the listing is given out). No operand holds
// the byte: a listing writes every byte below 0x20 as an escape.
constexpr char kOwnerMark = '\x01';

// The letters A-Z in either case and "_", whatever the program's locale.
bool IsAlpha(char c) { return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || c == '_'; }
bool IsDigit(char c) { return c >= '0' && c <= '9'; }
bool IsAlnum(char c) { return IsAlpha(c) || IsDigit(c) || c == '.'; }
bool IsWhite(char c) { return c == '\t' || c == '\n' || c == '\r' || c == ' '; }

// The bytes a comment's text stands for: "\n" a line feed, every other
// character itself.
std::string CommentBytes(std::string_view text) {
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

// The calls that give a value, which an expression may hold.
bool IsCallInExpression(int kw) {
  return kw == op::POW || (kw >= op::CSHT && kw <= op::LOG10) || (kw >= op::LEFT && kw <= op::CHR) || kw == op::ROUND ||
         (kw >= op::GTRIGO && kw <= op::PEEKI) || kw == op::PEEKB || (kw >= op::HVAL && kw <= op::SIZEOF);
}
// Every call a statement may be: JSR, the operators written as calls and
// the system calls.
bool IsCall(int kw) { return kw == op::JSR || IsCallOperator(kw) || kSystemCalls.Holds(kw); }

class Pass1 {
 public:
  Pass1(const TTreeNode* node, std::string name, const std::vector<std::string>& source, TCompileMode mode)
      : node_(node), name_(std::move(name)), mode_(mode) {
    std::size_t size = 0;
    for (const std::string& line : source) size += line.size() + 2;
    text_.reserve(size);
    for (std::size_t i = 0; i < source.size(); ++i) {
      if (i) text_ += "\r\n";
      text_ += source[i];
    }
  }

  void Run() {
    GetChar();
    Next();
    OpenStatement(0);  // the head
    Header();
    CloseStatement();
    Block(0);
    // Text after the closing brace is not read: its line is told.
    if (!AtEnd()) trailing_ = std::min(tokenStart_, text_.size());
    OpenStatement(0);  // the end
    marks_.back().end = marks_.back().start = std::min(tokenStart_, text_.size());
    Line(op::ENDS, "0");
    EmitLn("}");
    CloseStatement();
  }

  // The listing, each instruction line without the number of its
  // statement; the statements with the instructions they wrote.
  void Results(CompileOutcome& out) const {
    out.PCode = SplitCrLf(out_);
    out.Statements.resize(marks_.size());
    out.InstructionLines.reserve(out.PCode.size());
    for (std::size_t i = 0; i < out.PCode.size(); ++i) {
      std::string& line = out.PCode[i];
      const std::size_t mark = line.empty() || line[0] != '\t' ? std::string::npos : line.rfind(kOwnerMark);
      if (mark == std::string::npos) continue;
      std::size_t owner = 0;
      for (std::size_t k = mark + 1; k < line.size() && IsDigit(line[k]); ++k)
        owner = owner * 10 + static_cast<std::size_t>(line[k] - '0');
      line.resize(mark);
      out.InstructionLines.push_back(i);
      if (owner < marks_.size())
        out.Statements[owner].Instructions.push_back(static_cast<int>(out.InstructionLines.size()));
    }
    // Lines from the offsets: a source line ends in CR LF.
    std::vector<std::size_t> lineStarts{0};
    for (std::size_t p = text_.find('\n'); p != std::string::npos; p = text_.find('\n', p + 1))
      lineStarts.push_back(p + 1);
    auto lineOf = [&](std::size_t offset) {
      return static_cast<int>(std::upper_bound(lineStarts.begin(), lineStarts.end(), offset) - lineStarts.begin());
    };
    if (trailing_ != std::string::npos) out.TrailingLine = lineOf(trailing_);
    for (std::size_t k = 0; k < marks_.size(); ++k) {
      const StatementMark& m = marks_[k];
      CompiledStatement& st = out.Statements[k];
      st.Line = lineOf(m.start);
      st.Depth = m.depth;
      st.Dropped = m.dropped;
      if (m.comment) {
        // A comment's code holds its text to the line's end, blanks too:
        // it is its text as written, its lines joined by line feeds.
        for (std::size_t p = m.start; p < m.end; ++p)
          if (text_[p] != '\r') st.Text += text_[p];
        continue;
      }
      std::size_t from = m.start;
      for (const auto& [childStart, childEnd] : m.children) {
        AppendOwnText(from, childStart, st.Text);
        from = childEnd;
      }
      AppendOwnText(from, m.end, st.Text);
    }
  }

  std::vector<std::string> messages;
  int errors = 0;
  int warnings = 0;

 private:
  static const TAsmInstr& Entry(int i) { return InstructionTable[static_cast<std::size_t>(i)]; }

  // --- scanner ---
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

  // --- the statements and what they wrote ---
  struct StatementMark {
    std::size_t start = 0, end = 0;  // in text_
    int depth = 0;
    bool dropped = false;
    bool comment = false;  // its end is the comment's own, not the next token's
    std::vector<std::pair<std::size_t, std::size_t>> children;
  };
  void OpenStatement(int depth) {
    StatementMark m;
    m.start = std::min(tokenStart_, text_.size());
    m.depth = depth;
    marks_.push_back(std::move(m));
    open_.push_back(current_);
    Own(static_cast<int>(marks_.size()) - 1);
  }
  // The statement the next instructions belong to, and the mark they end with.
  void Own(int statement) {
    current_ = statement;
    ownerMark_ = kOwnerMark + std::to_string(statement);
  }
  void CloseStatement() {
    StatementMark& m = marks_[static_cast<std::size_t>(current_)];
    if (!m.comment) m.end = std::max(m.start, std::min(tokenStart_, text_.size()));
    const int parent = open_.back();
    open_.pop_back();
    if (parent != current_ && current_ > 0 && parent > 0)
      marks_[static_cast<std::size_t>(parent)].children.emplace_back(m.start, m.end);
    Own(parent);
  }
  void DropStatement() { marks_[static_cast<std::size_t>(current_)].dropped = true; }
  // The lines of text_ between `from` and `to` without their indentation
  // and the blank ones, each after a line feed but the first of `text`.
  void AppendOwnText(std::size_t from, std::size_t to, std::string& text) const {
    while (from < to) {
      std::size_t stop = text_.find('\n', from);
      if (stop == std::string::npos || stop > to) stop = to;
      std::size_t a = from, b = stop;
      while (a < b && IsWhite(text_[a])) ++a;
      while (b > a && IsWhite(text_[b - 1])) --b;
      if (b > a) {
        if (!text.empty()) text += '\n';
        text.append(text_, a, b - a);
      }
      from = stop + 1;
    }
  }
  // The value of decimal digits (none: 0); nullopt past 64 bits.
  static std::optional<std::int64_t> IntegerValue(std::string_view digits) {
    std::int64_t v = 0;
    if (digits.empty()) return v;
    const auto [end, ec] = std::from_chars(digits.data(), digits.data() + digits.size(), v);
    if (ec != std::errc() || end != digits.data() + digits.size()) return std::nullopt;
    return v;
  }
  // A number the 64-bit operands cannot hold is an error and reads as 0.
  void NumberTooLarge() {
    Error("Number Too Large");
    value_.assign(1, '0');  // not = "0": GCC 12 warns falsely there
  }
  void GetName() {
    SkipWhite();
    token_ = kIdentifier;
    value_.clear();
    while (IsAlnum(look_)) {
      value_ += look_ >= 'a' && look_ <= 'z' ? static_cast<char>(look_ - 'a' + 'A') : look_;
      GetChar();
    }
  }
  void GetNumber() {
    SkipWhite();
    token_ = kInteger;
    numberHex_ = look_ == '0' && pos_ < text_.size() && (text_[pos_] == 'x' || text_[pos_] == 'X');
    if (look_ == '0' && pos_ < text_.size() && (text_[pos_] == 'x' || text_[pos_] == 'X')) {
      GetChar();
      GetChar();
      if (!std::isxdigit(static_cast<unsigned char>(look_))) {
        Expected("Number");
        value_ = "0";
        return;
      }
      std::uint64_t v = 0;
      bool tooLarge = false;
      while (std::isxdigit(static_cast<unsigned char>(look_))) {
        const char c = static_cast<char>(std::toupper(static_cast<unsigned char>(look_)));
        if (v > static_cast<std::uint64_t>(kMaxInteger) >> 4) tooLarge = true;
        else v = v * 16 + static_cast<std::uint64_t>(c <= '9' ? c - '0' : c - 'A' + 10);
        GetChar();
      }
      value_ = std::to_string(v);
      if (tooLarge || v > static_cast<std::uint64_t>(kMaxInteger)) NumberTooLarge();
      return;
    }
    value_.clear();
    while (IsDigit(look_)) {
      value_ += look_;
      GetChar();
    }
    const bool exponent = (look_ == 'e' || look_ == 'E') && ExponentFollows(pos_);
    if (IsAlpha(look_) && !exponent) {
      Expected("Number");
      while (IsAlnum(look_)) GetChar();
      return;
    }
    if (look_ != '.' && !exponent && !IntegerValue(value_)) NumberTooLarge();
    // A real: digits, a point and digits, an exponent; or digits and an
    // exponent.
    if (look_ == '.' || exponent) {
      std::string text = value_;
      if (look_ == '.') {
        text += '.';
        GetChar();
        while (IsDigit(look_)) {
          text += look_;
          GetChar();
        }
      }
      const bool written = !((look_ == 'e' || look_ == 'E') && ExponentFollows(pos_));
      if (!written) {
        text += 'e';
        GetChar();
        if (look_ == '+' || look_ == '-') {
          text += look_;
          GetChar();
        }
        while (IsDigit(look_)) {
          text += look_;
          GetChar();
        }
      }
      token_ = kReal;
      if (IsAlpha(look_)) Expected("Number");
      const double value = std::strtod(text.c_str(), nullptr);
      if (!std::isfinite(value)) {
        Error("Number Too Large");
        value_ = "0.0";
      } else {
        // Digits and a point go to the listing as written; an exponent, as
        // the fixed digits of the same double.
        value_ = written ? text : RealListingText(value);
      }
    }
  }
  // Digits, or a sign and digits, at `at` (the text after an "e").
  bool ExponentFollows(std::size_t at) const {
    if (at < text_.size() && (text_[at] == '+' || text_[at] == '-')) ++at;
    return at < text_.size() && IsDigit(text_[at]);
  }
  void GetOp() {
    SkipWhite();
    token_ = look_;
    value_ = std::string(1, look_);
    GetChar();
  }
  void Next() {
    SkipWhite();
    tokenStart_ = pos_ > 0 ? pos_ - 1 : 0;
    if (IsAlpha(look_)) GetName();
    else if (IsDigit(look_)) GetNumber();
    else GetOp();
  }
  bool AtEnd() const { return token_ == '\0' && pos_ > text_.size(); }
  void MatchString(const std::string& text) {
    if (value_ != text) Expected("\"" + text + "\"");
    else Next();
  }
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

  // --- output and messages ---
  void Emit(const std::string& text) { out_ += text; }
  void EmitLn(const std::string& text) {
    out_ += text;
    out_ += "\r\n";
  }
  void Line(int number, const std::string& operand = {}) { AppendInstruction(out_, number, operand); }
  void AppendInstruction(std::string& out, int number, const std::string& operand) const {
    out += '\t';
    out += Entry(number).name;
    if (!operand.empty()) {
      out += '\t';
      out += operand;
    }
    out += ownerMark_;
    out += "\r\n";
  }
  std::string NewLabel() { return "lbl_" + std::to_string(labels_++); }
  void Label(const std::string& label) {
    out_ += label;
    out_ += ":\r\n";
  }
  void Warning(const std::string& text) {
    if (lookingAhead_) return;
    messages.push_back("Warning Message, Line " + std::to_string(line_) + ":  " + text);
    ++warnings;
  }
  void Error(const std::string& text) {
    if (lookingAhead_) return;
    messages.push_back("Error Message, Line " + std::to_string(line_) + ":  " + text);
    ++errors;
  }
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

  // --- classification ---
  int Classify() {
    if (token_ == '/') return -7;
    if (token_ != kIdentifier) return -1;
    const std::string& v = value_;
    if (v.size() > 4 && v.compare(0, 4, "FUNC") == 0) {
      std::int64_t n = 0;
      bool hex = true;
      for (std::size_t i = 4; i < v.size() && hex; ++i) {
        const char c = v[i];
        if (!std::isxdigit(static_cast<unsigned char>(c))) hex = false;
        else n = n * 16 + (c <= '9' ? c - '0' : c - 'A' + 10);
        if (n >= kInstructionCount) hex = false;
      }
      if (hex) return static_cast<int>(n);
    }
    if (const auto k = index_.Keyword(v)) return *k;
    auto mnemIs = [&](int entry) {
      const std::string* word = index_.MnemWord(entry);
      return word && v == *word;
    };
    if (mnemIs(op::HLT)) return op::HLT;
    if (mnemIs(op::NOP)) return op::NOP;
    if (v == index_.Name16()) return op::JSR;
    if (mnemIs(op::RET)) return op::RET;
    if (mnemIs(op::BRK)) return op::BRK;
    if (v == "WHILE"sv) return -2;
    if (v == "IF"sv) return -3;
    if (v == "FOR"sv) return -4;
    if (v == "DO"sv) return -5;
    if (v == "ELSE"sv) return -6;
    if (v == "ABS"sv) return -8;
    if (v == "UNLESS"sv) return -9;
    return -1;
  }

  // --- classes ---
  int ClassIndex(const std::string& cls, bool report) {
    for (std::size_t i = 0; i < classes_.size(); ++i)
      if (AsciiEqualNoCase(classes_[i].Name, cls)) return static_cast<int>(i);
    if (report) Error(cls + " Class Not Declared");
    return -1;
  }
  // The variable behind `full` ("CLASS.VAR" or "VAR" of the default class); nullptr after the error.
  const TVariables* Resolve(const std::string& full) {
    const std::size_t dot = full.find('.');
    const std::string cls = dot == std::string::npos ? defaultClass_ : full.substr(0, dot);
    const std::string var = dot == std::string::npos ? full : full.substr(dot + 1);
    const int slot = ClassIndex(cls, true);
    if (slot < 0) return nullptr;
    const TMHWClass* object = objects_[static_cast<std::size_t>(slot)].get();
    const int index = object ? object->FindVariable(var) : -1;
    if (index < 0) {
      Error(var + " Variable Not Declared");
      return nullptr;
    }
    return &object->Variables[static_cast<std::size_t>(index)];
  }
  static bool Numeric(const TVariables& v) { return v.VarType == 2 || v.VarType == 3 || v.VarType == 6; }
  static bool Memory(const TVariables& v) { return v.VarType == 9; }
  static bool Array(const TVariables& v) { return v.Dim1 > 1 || v.Dim2 > 1; }
  static bool ScalarMemory(const TVariables& v) { return Memory(v) && v.Dim1 < 2 && v.Dim2 < 2; }

  // --- header ---
  void Header() {
    if (value_ != "#"sv) Expected("#Script");
    else Next();
    MatchString("SCRIPT");
    MatchString(AsciiUpper(name_));
    EmitLn("#Script " + name_ + "()");
    if (value_ != "("sv) {
      Expected("(");
    } else {
      Next();
      while (value_ != ")"sv && !AtEnd()) {
        bool reference = false;
        // The decompiler declares each parameter with its type in front
        // ("INTEGER gen.X", "ALPHA *gen.Y"): a word followed by a name or
        // by "*" is that type, which the code does not need.
        if (token_ == kIdentifier) {
          const std::string word = value_;
          Next();
          if (token_ != kIdentifier && value_ != "*"sv) {
            parameters_.push_back(word);
            if (value_ == ","sv) {
              Next();
              continue;
            }
            break;
          }
        }
        if (value_ == "*"sv) {
          reference = true;
          Next();
        }
        if (token_ != kIdentifier) {
          Expected("Identifier");
          Next();
          continue;
        }
        parameters_.push_back((reference ? "*" : "") + value_);
        Next();
        if (value_ == ","sv) Next();
        else break;
      }
      if (value_ != ")"sv) Expected(")");
      else Next();
    }
    if (value_ != "{"sv) Expected("{");
    else Next();
    EmitLn("{");
    while (value_ == "#"sv) {
      Next();
      const std::string word = value_;
      if (word == "DEFAULT"sv || word == "PRIVATE"sv || word == "PUBLIC"sv) {
        Next();
        MatchString("CLASS");
        const std::string cls = value_;
        if (word == "DEFAULT"sv) {
          if (haveDefault_) Error("Default Class Redeclared");
          else defaultClass_ = cls;
          haveDefault_ = true;
          EmitLn("#Default Class " + cls);
        } else {
          Declare(cls, word == "PRIVATE"sv);
          EmitLn((word == "PRIVATE"sv ? "#Private Class " : "#Public Class ") + cls);
        }
      }
      Next();
    }
    EmitLn("");
    for (const std::string& p : parameters_)
      if (p[0] == '*') Line(op::MODADV, p.substr(1));
      else Line(op::POPV, p);
  }

  void Declare(const std::string& cls, bool isPrivate) {
    if (ClassIndex(cls, false) >= 0) {
      Error("Class Redeclared");
      return;
    }
    classes_.push_back({cls, static_cast<std::uint8_t>(isPrivate ? kPrivateClassKind : 0)});
    TTreeNode* found = node_ ? FindClassNode(*node_, cls) : nullptr;
    auto object = found ? TMHWClass::Create(found, nullptr) : nullptr;
    if (!object) Error("Class Not Found");
    objects_.push_back(std::move(object));
  }

  // --- statements ---
  void Block(int depth) {
    if (depth > kMaxDepth) {
      Error("Statements Nested Too Deeply");
      while (!AtEnd()) Next();
      return;
    }
    while (value_ != "}"sv && !AtEnd()) {
      const std::size_t before = pos_;
      OpenStatement(depth);
      Statement(depth);
      CloseStatement();
      if (pos_ == before && value_ != "}"sv && !AtEnd()) Next();  // never stand still on a fault
    }
    if (value_ != "}"sv) Expected("\"}\"");
    else Next();
  }

  void Braced(int depth) {
    if (value_ != "{"sv) {
      Expected("{");
      return;
    }
    Next();
    Block(depth + 1);
  }

  void Statement(int depth) {
    const int kw = Classify();
    if (kw == op::HLT || kw == op::NOP) {
      Next();
      MatchString("(");
      if (token_ != kInteger) {
        Expected("Integer Number");
      } else {
        Line(kw, value_);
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
    } else if (kw == -8) {
      Next();
      AbsCode();
      MatchString(";");
    } else if (kw == -7) {
      Comment();
    } else if (kw == -3) {
      If(depth);
    } else if (kw == -9) {
      Unless(depth);
    } else if (kw == -2) {
      While(depth);
    } else if (kw == -5) {
      Do(depth);
    } else if (kw == -4) {
      For(depth);
    } else {
      Assignment();
    }
  }

  void Condition() {
    MatchString("(");
    ResetContext();
    Expression(0);
    MatchString(")");
  }

  void If(int depth) {
    Next();
    Condition();
    const std::string l1 = NewLabel();
    Line(op::TBEQ, l1);
    IfBlocks(depth, l1);
  }

  // "unless (a OP b)": the block is passed over when the comparison holds,
  // by one branch on the comparison; with a right side of a plain 0 by the
  // branch that tests one value.
  void Unless(int depth) {
    Next();
    MatchString("(");
    ResetContext();
    const std::string left = Captured([&] { Sum(0); });
    std::string comparison;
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
    if (token_ == kInteger && value_ == "0"sv && !numberHex_) {
      const ScanState s = Save();
      Next();
      test = value_ == ")"sv;
      Restore(s);
    }
    static constexpr std::string_view kComparisons[] = {"==", "!=", ">", ">=", "<", "<="};
    static constexpr int kTests[] = {op::TBEQ, op::TBNE, op::TBGT, op::TBGE, op::TBLT, op::TBLE};
    static constexpr int kCompares[] = {op::CBEQ, op::CBNE, op::CBGT, op::CBGE, 0, op::CBLE};
    int opcode = 0;
    for (std::size_t i = 0; i < std::size(kComparisons); ++i)
      if (comparison == kComparisons[i]) opcode = test ? kTests[i] : kCompares[i];
    std::string right;
    if (test) Next();
    else right = Captured([&] { Sum(0); });
    MatchString(")");
    if (opcode == 0) Error("< Between Two Values Not Supported By unless");
    const std::string l1 = NewLabel();
    Emit(left);
    Emit(right);
    if (opcode != 0) Line(opcode, l1);
    IfBlocks(depth, l1);
  }

  void IfBlocks(int depth, const std::string& l1) {
    Braced(depth);
    if (value_ == "ELSE"sv) {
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

  void While(int depth) {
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

  void Do(int depth) {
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

  void For(int depth) {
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
    if (below == !stepDown_) test = orEqual ? op::TLGE : op::TLGT;
    else test = orEqual ? op::TLLE : op::TLLT;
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

  void Step() {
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
        Line(token_ == kReal ? op::PUDBL : op::PUINT, "-" + Dotted(value_));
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

  void AbsCode() {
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
    Line(op::DUP);
    Line(op::TBGE, l1);
    Line(op::NEG);
    Label(l1);
    if (argument) valueOnStack_ = true;
  }

  void Comment() {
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
      Error("Unknown Expression");
      Next();
      return;
    }
    StatementMark& m = marks_[static_cast<std::size_t>(current_)];
    m.comment = true;
    m.end = std::max(m.start, std::min(pos_ - 1, text_.size()));
    Next();
  }

  void CommentGroup(const std::string& text) {
    if (mode_ == TCompileMode::WithoutComments) DropStatement();
    if (mode_ == TCompileMode::WithoutComments || (!text.empty() && text[0] == '#')) return;
    const std::string l1 = NewLabel();
    Line(op::BRA, l1);
    Line(op::NOP, "0x1");
    // The text of a comment is its bytes, a line feed written "\n", as the
    // decompiler writes them.
    Line(op::PUSTR, ListingStringText(CommentBytes(text)));
    Line(op::POP);
    EmitLn(l1 + ":\t");
  }

  // --- expressions ---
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
  bool Deep(int depth) {
    if (depth <= kMaxDepth) return false;
    Error("Expression Nested Too Deeply");
    while (!AtEnd() && value_ != ";"sv) Next();
    return true;
  }

  void Expression(int depth) {
    if (Deep(depth)) return;
    Conjunction(depth);
    while (value_ == "^"sv || value_ == "|"sv) {
      int code = op::BXOR;
      if (value_ == "|"sv) {
        code = op::BOR;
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

  void Conjunction(int depth) {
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

  void Negation(int depth) {
    if (value_ == "!"sv && look_ != '=') {
      notPending_ = true;
      valueContext_ = true;
      Next();
    }
    Relation(depth);
  }

  void Relation(int depth) {
    Sum(depth);
    int code = 0;
    if (value_ == "="sv) {
      if (look_ == '=') { GetChar(); code = op::LOGEQ; } else { Expected("=="); }
    } else if (value_ == "!"sv) {
      if (look_ == '=') { GetChar(); code = op::LOGNE; } else { Expected("!="); }
    } else if (value_ == "<"sv) {
      if (look_ == '=') { GetChar(); code = op::LOGLE; } else if (look_ == '<') { GetChar(); code = op::BSL; } else { code = op::LOGLT; }
    } else if (value_ == ">"sv) {
      if (look_ == '=') { GetChar(); code = op::LOGGE; } else if (look_ == '>') { GetChar(); code = op::BSR; } else { code = op::LOGGT; }
    }
    if (code == 0) return;
    Next();
    AfterOperator();
    Sum(depth);
    Line(code);
    AfterOperator();
  }

  void Sum(int depth) {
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

  void Term(int depth) {
    Factor(depth);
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

  void Factor(int depth) {
    if (Deep(depth)) return;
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

  bool Direct() const { return !valueContext_ && !assignTarget_ && callContext_ >= kFirstSystemCall; }

  static std::string Dotted(std::string text) {
    for (char& c : text)
      if (c == ',') c = '.';
    return text;
  }

  void Constant(bool negative) {
    if (token_ == kReal) {
      Line(Direct() ? op::PADBL : op::PUDBL, (negative ? "-" : "") + Dotted(value_));
    } else {
      const std::int64_t v = IntegerValue(value_).value_or(0);
      const std::string text = (negative ? "-" : "") + std::to_string(v);
      if (Direct())
        Line(op::PAINT, text);
      else
        Line(shortConstants_ && !negative && v <= 0x7FFF ? op::PUSHT : op::PUINT, text);
    }
    Next();
  }

  std::optional<std::int32_t> ConstantAfterDollar() {
    // token is "$": the name follows without a blank
    GetName();
    const std::string name = value_;
    const auto v = ConstantValue(name);
    if (!v) Error("Unknown Costant Mnemonics " + name);
    Next();
    return v;
  }

  // An operand followed by an operator (after its indexes) is part of a
  // larger expression: value context.
  // The tokens passed over are only looked at: a string inside the
  // brackets is passed whole (its bytes are no tokens), and nothing read
  // here is an error of the script.
  void Lookahead() {
    const ScanState s = Save();
    ++lookingAhead_;
    Next();
    while (value_ == "["sv && !AtEnd()) {
      int nesting = 0;
      do {
        if (value_ == "["sv) ++nesting;
        else if (value_ == "]"sv) --nesting;
        if (value_ == "\""sv) PassString();
        Next();
      } while (nesting > 0 && !AtEnd());
    }
    if (value_ != ")"sv && value_ != ","sv && value_ != ";"sv) valueContext_ = true;
    --lookingAhead_;
    Restore(s);
  }
  // After an opening quote: past the closing one, as StringOperand reads.
  void PassString() {
    while (look_ != '\0' && look_ != '"' && look_ != '\r' && look_ != '\n') {
      if (look_ == '\\') GetChar();
      GetChar();
    }
    if (look_ == '"') GetChar();
  }

  void Operand(int depth) {
    if (value_ == "\""sv) {
      StringOperand();
      return;
    }
    if (value_ == "$"sv) {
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
    Lookahead();
    if (token_ != kIdentifier) {
      Expected("Valid Parameter");
      Next();
      return;
    }
    const std::string name = value_;
    const TVariables* var = Resolve(name);
    Next();
    if (value_ == "("sv) {
      Error("Unknown Function " + name);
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
    if (address)
      Line(Direct() ? op::PAREF : op::PUADV, name);
    else if (Direct())
      Line(Numeric(*var) && Array(*var) ? op::PATAB : op::PAVAL, name);
    else
      Line(op::PUSHV, name);
  }

  // The bracketed indexes after a variable, compiled into their own text.
  std::string Indexes(int& count, int depth) {
    return Captured([&] {
      while (value_ == "["sv) {
        Next();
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

  void Element(const std::string& name, const TVariables* var, bool address, int depth) {
    int count = 0;
    const std::string index = Indexes(count, depth);
    if (!var) return;
    const bool systemCall = callContext_ >= kFirstSystemCall;
    const bool localCall = callContext_ < kFirstSystemCall && callContext_ != op::EVSET && callContext_ != op::EVCLR;
    if (ScalarMemory(*var) && valueContext_) {
      if (count > 1) Error("Impossible to assign double vector to a no double vector MEMORY variable");
      Line(op::PUSHV, name);
      Emit(index);
      Line(op::PEEK);
      if (!assignTarget_) valueOnStack_ = true;
      return;
    }
    Emit(index);
    Line(count > 1 ? op::IN2 : op::IN1, name);
    if ((Numeric(*var) && (assignTarget_ || localCall)) || (Memory(*var) && localCall)) Line(op::TOVAL);
    if (address || localCall) {
      valueOnStack_ = true;
    } else if (systemCall) {
      if (Numeric(*var) && (!Array(*var) || valueContext_)) {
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

  void StringOperand() {
    // token is the opening quote; read the raw text up to the closing one
    std::string text;
    bool closed = false;
    while (look_ != '\0') {
      if (look_ == '"') {
        closed = true;
        GetChar();
        break;
      }
      if (look_ == '\r' || look_ == '\n') break;
      if (look_ == '\\') {
        GetChar();
        if (look_ == 'n') {
          text += '\n';
        } else if (look_ == '0' && pos_ + 2 < text_.size() && text_[pos_] == 'x' &&
                   std::isxdigit(static_cast<unsigned char>(text_[pos_ + 1])) &&
                   std::isxdigit(static_cast<unsigned char>(text_[pos_ + 2]))) {
          text += static_cast<char>(std::stoi(text_.substr(pos_ + 1, 2), nullptr, 16));
          GetChar();
          GetChar();
          GetChar();
        } else if (look_ == '"') text += '"';
        else if (look_ == '\\') text += '\\';
        else Error(std::string("\\") + look_ + " Invalid Char Parameter");
        GetChar();
        continue;
      }
      text += look_;
      GetChar();
    }
    if (!closed) Expected("'\"" + text + "' Close String Parameter");
    const std::string listed = ListingStringText(text);
    const ScanState after = Save();
    Next();
    if (value_ != ")"sv && value_ != ","sv && value_ != ";"sv) valueContext_ = true;
    Restore(after);
    const bool passed =
        !valueContext_ && (callContext_ >= kFirstSystemCall || callContext_ == op::EVSET || callContext_ == op::EVCLR);
    Line(passed ? op::PASTR : op::PUSTR, listed);
    Next();
  }

  // --- calls ---
  void CallStatement(int kw) {
    if (mode_ == TCompileMode::WithoutTraces && kw == op::Write_Trace) {
      DropStatement();
      // The call is left out up to its ";": one inside a string is text.
      while (look_ != ';' && look_ != '\0') {
        if (look_ == '\r') ++line_;
        if (look_ == '"') {
          GetChar();
          PassString();
          continue;
        }
        GetChar();
      }
      GetChar();
      Next();
      return;
    }
    ResetContext();
    Call(kw, true, 0);
  }

  void Call(int kw, bool statement, int depth) {
    if (!statement && mode_ == TCompileMode::WithoutTraces && kw == op::Write_Trace) return;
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
          const bool context = valueContext_, onStack = valueOnStack_;
          valueContext_ = false;
          valueOnStack_ = false;
          std::string code = Captured([&] { Expression(depth + 1); });
          if (valueOnStack_ && (kw >= kFirstSystemCall || (n == 0 && kw == op::EVSET)))
            AppendInstruction(code, op::PAMOV, "0");
          arguments.push_back(code);
          valueContext_ = context;
          valueOnStack_ = onStack;
          if (value_ != ","sv) break;
          Next();
        }
      }
      if (value_ != ")"sv) Expected(")");
      else Next();
    }
    if (kw == op::JSR)
      for (auto a = arguments.rbegin(); a != arguments.rend(); ++a) Emit(*a);
    else
      for (const std::string& a : arguments) Emit(a);
    if (statement) MatchString(";");
    Line(kw);
    callContext_ = savedContext;
    if (kw < kFirstSystemCall) valueOnStack_ = true;
  }

  // --- assignments ---
  void Assignment() {
    if (token_ != kIdentifier) {
      Error("Unknown Parameter");
      Next();
      return;
    }
    const std::string name = value_;
    const std::size_t dot = name.find('.');
    const std::string cls = dot == std::string::npos ? defaultClass_ : name.substr(0, dot);
    if (ClassIndex(cls, false) < 0) {
      Error(cls + " Class Not Declared");
      Next();
      return;
    }
    const TVariables* var = Resolve(name);
    ResetContext();
    callContext_ = -1;
    assignTarget_ = true;
    Next();
    int count = 0;
    std::string index;
    if (value_ == "["sv) index = Indexes(count, 0);
    const std::string sign = value_;
    static const std::string kOperators = "%&*+-/<>^|";
    if (sign.size() == 1 && kOperators.find(sign[0]) != std::string::npos) {
      Compound(name, var, sign[0], count > 0);
      assignTarget_ = false;
      return;
    }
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
    if (count > 0 && var && ScalarMemory(*var)) {
      if (count > 1) Error("Impossible to assign double vector to a no double vector MEMORY variable");
      Line(op::PUSHV, name);
      Emit(index);
      Expression(0);
      MatchString(";");
      Line(op::POKE);
      return;
    }
    Expression(0);
    MatchString(";");
    if (!var) return;
    if (count > 0) {
      Emit(index);
      Line(count > 1 ? op::IN2 : op::IN1, name);
      Line(op::POPADR);
    } else {
      Line(op::POPV, name);
    }
  }

  void Compound(const std::string& name, const TVariables* var, char first, bool element) {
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
      case '&': code = op::BAND; level = 4; if (look_ == '&') { GetChar(); code = op::AND; } break;
      case '|': code = op::BOR; level = 5; if (look_ == '|') { GetChar(); code = op::OR; } break;
      case '<': code = op::BSL; level = 3; if (look_ == '<') GetChar(); else code = 0; break;
      case '>': code = op::BSR; level = 3; if (look_ == '>') GetChar(); else code = 0; break;
      default: break;
    }
    // clang-format on
    if (element) Error("Compound Assignment To An Array Element Not Supported");
    if (incDec) {
      GetChar();
      Next();
      MatchString(";");
      if (!var || element) return;
      Line(op::PUSHV, name);
      Line(op::PUINT, "1");
      Line(code);
      Line(op::POPV, name);
      return;
    }
    Next();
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
    Line(op::PUSHV, name);
    Emit(rhs);
    Line(code);
    Line(op::POPV, name);
  }

  const TTreeNode* node_;
  std::string name_;
  TCompileMode mode_;
  std::string text_;
  std::size_t pos_ = 0;
  char look_ = '\0';
  char token_ = '\0';
  std::string value_;
  int line_ = 1;
  std::size_t tokenStart_ = 0;  // where the current token begins in text_
  std::size_t trailing_ = std::string::npos;  // the first text after the script's closing brace
  std::vector<StatementMark> marks_;
  std::vector<int> open_;  // the statements around the current one
  int current_ = 0;        // the statement whose instructions are being written
  std::string ownerMark_ = std::string(1, kOwnerMark) + "0";
  std::string out_;
  int labels_ = 0;
  int lookingAhead_ = 0;  // above 0 while Lookahead reads
  const InstructionIndex& index_ = InstructionIndex::Current();
  bool haveDefault_ = false;
  std::string defaultClass_;
  std::vector<TNomClas> classes_;
  std::vector<std::unique_ptr<TMHWClass>> objects_;
  std::vector<std::string> parameters_;
  int callContext_ = -1;
  bool valueContext_ = false, assignTarget_ = false, valueOnStack_ = false, negPending_ = false, notPending_ = false,
       shortConstants_ = false, numberHex_ = false, stepDown_ = false;
};

}  // namespace

CompileOutcome CompileScript(const TTreeNode* node, const std::string& name, const std::vector<std::string>& source,
                             TCompileMode mode) {
  Pass1 pass(node, name, source, mode);
  pass.Run();
  CompileOutcome out;
  pass.Results(out);
  out.Errors = pass.errors;
  out.Warnings = pass.warnings;
  out.Messages = std::move(pass.messages);
  const PassOneCounts counts{pass.errors, pass.warnings};
  out.Assembled = AssembleScript(node, name, out.PCode, &counts, out.Messages);
  if (pass.errors == 0) out.Errors = out.Assembled.Errors;
  return out;
}

CompileOutcome CompileSource(TMHWScript& script, TCompileMode mode) {
  CompileOutcome out = CompileScript(script.Node, script.Name, script.Source, mode);
  script.PCode = out.PCode;
  script.Messages = out.Messages;
  return out;
}

CompileOutcome AssembleListing(TMHWScript& script) {
  CompileOutcome out;
  out.PCode = script.PCode;
  out.Assembled = AssembleScript(script.Node, script.Name, script.PCode, nullptr, out.Messages);
  out.Errors = out.Assembled.Errors;
  out.Warnings = out.Assembled.Warnings;
  script.Messages = out.Messages;
  return out;
}

}  // namespace vespera
