// Pass 1's output: the listing's instruction lines, each marked with the
// statement that wrote it, the messages, and the statements taken with
// their own text and instructions.
#include "scripts/model/CompilerPass1.h"

#include <algorithm>

#include "base/text/TextLines.h"
#include "scripts/model/OperandNumbers.h"
#include "scripts/model/ScriptObject.h"

namespace vespera::compiler {

namespace {

// The table entry of an instruction number.
const TAsmInstr& Entry(int i) { return InstructionTable[static_cast<std::size_t>(i)]; }

}  // namespace

void Pass1::Results(CompileOutcome& out) const {
  out.PCode = SplitCrLf(out_);
  out.Statements.resize(marks_.size());
  out.InstructionLines.reserve(out.PCode.size());
  for (std::size_t i = 0; i < out.PCode.size(); ++i) {
    std::string& line = out.PCode[i];
    // Only instruction lines start with a tab. The last owner mark on a line is followed by the
    // decimal index of the statement that wrote it.
    const std::size_t mark = line.empty() || line[0] != '\t' ? std::string::npos : line.rfind(kOwnerMark);
    if (mark == std::string::npos) continue;
    std::size_t owner = 0;
    for (std::size_t k = mark + 1; k < line.size() && IsDigit(line[k]); ++k)
      owner = owner * 10 + static_cast<std::size_t>(line[k] - '0');
    // The mark is cut off, so the listing shows only the mnemonic and operand. The instruction's
    // number is then its 1-based position in InstructionLines.
    line.resize(mark);
    out.InstructionLines.push_back(i);
    // An instruction whose owner index is out of range is still counted, but it belongs to no
    // statement.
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
    // Any other statement's own text is its range minus its children's ranges. Each line is
    // trimmed and blank lines are dropped.
    std::size_t from = m.start;
    for (const auto& [childStart, childEnd] : m.children) {
      AppendOwnText(from, childStart, st.Text);
      from = childEnd;
    }
    AppendOwnText(from, m.end, st.Text);
  }
}

void Pass1::OpenStatement(int depth) {
  // The mark starts at the current token. The previous owner goes on open_, and the new statement
  // becomes the owner whose mark later instructions carry.
  StatementMark m;
  m.start = std::min(tokenStart_, text_.size());
  m.depth = depth;
  marks_.push_back(std::move(m));
  open_.push_back(current_);
  Own(static_cast<int>(marks_.size()) - 1);
}

void Pass1::CloseStatement() {
  StatementMark& m = marks_[static_cast<std::size_t>(current_)];
  // A statement ends where the current token starts, never before its own start. A comment keeps
  // the end already set on it.
  if (!m.comment) m.end = std::max(m.start, std::min(tokenStart_, text_.size()));
  const int parent = open_.back();
  open_.pop_back();
  // Head record 0 is never recorded as a child or a parent. The child's range is stored so its
  // text is left out of the parent's.
  if (parent != current_ && current_ > 0 && parent > 0)
    marks_[static_cast<std::size_t>(parent)].children.emplace_back(m.start, m.end);
  Own(parent);
}

void Pass1::AppendOwnText(std::size_t from, std::size_t to, std::string& text) const {
  while (from < to) {
    std::size_t stop = text_.find('\n', from);
    // Text is cut at each '\n' or at the range's end, whichever comes first, and each piece is
    // trimmed of white space.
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

void Pass1::AppendInstruction(std::string& out, int number, const std::string& operand) const {
  // An instruction line is a tab, the mnemonic, then a tab and operand if there is one, the owner
  // mark and CR LF. StepCountsDown and Results read this same layout.
  out += '\t';
  out += Entry(number).name;
  if (!operand.empty()) {
    out += '\t';
    out += operand;
  }
  out += ownerMark_;
  out += "\r\n";
}

void Pass1::IntegerLine(int number, std::int64_t value, const std::string& text, const std::string& written) {
  const TAsmInstr& e = Entry(number);
  // An "int" operand of fixed length is range checked. The error quotes the source text, and the
  // line is written either way.
  if (e.par == "int" && e.parlen > 0 && !IntegerOperandHolds(value, e.parlen))
    Error(IntegerOperandProblem(written, e.parlen));
  Line(number, text);
}

std::string Pass1::Written() const {
  // The constant's text runs from the token's start to one before pos_. value_ is used when that
  // range is empty.
  const std::size_t end = std::min(pos_ > 0 ? pos_ - 1 : 0, text_.size());
  return tokenStart_ < end ? text_.substr(tokenStart_, end - tokenStart_) : value_;
}

void Pass1::Warning(const std::string& text) {
  if (lookingAhead_) return;
  messages.push_back("Warning Message, Line " + std::to_string(line_) + ":  " + text);
  ++warnings;
}

void Pass1::Error(const std::string& text) {
  if (lookingAhead_) return;
  messages.push_back("Error Message, Line " + std::to_string(line_) + ":  " + text);
  ++errors;
}

}  // namespace vespera::compiler
