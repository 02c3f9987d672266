// The source compiler's statements: the pattern of symbols and slots, its blocks and loops, and
// the end of a statement, which the rewrite rules reduce.
#include "zetra/script/SourceCompiler.h"

#include <algorithm>
#include <cstring>
#include <string_view>

#include "zetra/core/Diagnostics.h"
#include "zetra/core/TextFormat.h"
#include "zetra/script/CompilerLines.h"
#include "zetra/script/SourceStatements.h"
#include "zetra/tables/BytecodeTables.h"
#include "zetra/tables/Opcodes.h"

namespace zetra {

using namespace std::string_view_literals;

void SourceCompiler::ResetStatement() {
  symbolsNoted_ = false;
  pattern_.assign(1, '@');
  slots_.assign(1, std::string());
  types_.assign(1, 0);
  failed_ = false;
  minusAfterSubAssign_ = -1;
}

void SourceCompiler::Append(char symbol, std::string slot, std::uint32_t type) {
  if (pattern_.size() >= kMaxSymbols) {
    if (!failed_) Report(kError, error::kStackOverflow, sourceText_);
    failed_ = true;
    return;
  }
  symbolsNoted_ = false;
  if (pattern_.size() == 1) statementLine_ = in_ ? in_->Line : 0;
  pattern_ += symbol;
  slots_.push_back(std::move(slot));
  types_.push_back(type);
}

bool SourceCompiler::CheckBrackets() const {
  int round = 0, square = 0;
  for (char c : pattern_) {
    round += c == '(' ? 1 : c == ')' ? -1 : 0;
    square += c == '[' ? 1 : c == ']' ? -1 : 0;
  }
  return round == 0 && square == 0;
}

void SourceCompiler::NoteSymbols() {
  for (auto& word : symbols_) word = 0;
  for (auto& word : pairs_) word = 0;
  unsigned previous = 0;
  bool first = true;
  for (char c : pattern_) {
    const auto u = static_cast<unsigned char>(c);
    symbols_[u >> 6] |= std::uint64_t{1} << (u & 63);
    if (!first) pairs_[previous & 63] |= std::uint64_t{1} << (u & 63);
    previous = u;
    first = false;
  }
  symbolsNoted_ = true;
}

int SourceCompiler::Locate(const char* text, char notBefore, char notAfter) const {
  const std::size_t length = std::strlen(text);
  if (length == 0 || length > pattern_.size()) return -1;
  const char* symbols = pattern_.data();
  const std::size_t last = pattern_.size() - length;
  for (std::size_t at = 0; at <= last; ++at) {
    if (symbols[at] != text[0] || std::memcmp(symbols + at + 1, text + 1, length - 1) != 0) continue;
    if (notAfter != 0 && at > 0 && symbols[at - 1] == notAfter) continue;
    if (notBefore == 0 || Sym(static_cast<int>(at + length)) != notBefore) return static_cast<int>(at);
  }
  return -1;
}

void SourceCompiler::ReducePattern(int position, int count, bool replace, std::string code) {
  symbolsNoted_ = false;
  const auto at = static_cast<std::size_t>(position);
  if (replace) {
    pattern_[at] = 'x';
    slots_[at] = std::move(code);
    types_[at] = 0;
  }
  const std::size_t first = at + 1;
  const std::size_t last = std::min(pattern_.size(), first + static_cast<std::size_t>(count));
  pattern_.erase(first, last - first);
  slots_.erase(slots_.begin() + static_cast<std::ptrdiff_t>(first), slots_.begin() + static_cast<std::ptrdiff_t>(last));
  types_.erase(types_.begin() + static_cast<std::ptrdiff_t>(first), types_.begin() + static_cast<std::ptrdiff_t>(last));
}

bool SourceCompiler::PushBlock(std::string text) {
  if (blocks_.size() >= kMaxBlocks) {
    if (!failed_) Report(kError, error::kStackOverflow, sourceText_);
    failed_ = true;
    return false;
  }
  blocks_.push_back({std::move(text), false});
  return true;
}

bool SourceCompiler::PushLoop(int continueLabel, int breakLabel) {
  if (loops_.size() >= kMaxLoops) {
    if (!failed_) Report(kError, error::kLoop, sourceText_);
    failed_ = true;
    return false;
  }
  loops_.push_back({continueLabel, breakLabel});
  return true;
}

void SourceCompiler::CloseBrace() {
  if (blocks_.empty()) {
    body_ = false;
    blockEnding_ = inBlock_;
    Append('L',
           compiled::Line(kENDS, OperandSHT, std::to_string(endsValue_)) + "\n;==================================\n");
    labelCounter_ = 0;
    loops_.clear();
    return;
  }
  const Block block = blocks_.back();
  blocks_.pop_back();
  lastClosed_ = block.Text;
  if (block.LoopBody && !loops_.empty()) loops_.pop_back();
  if (block.SwitchBody) {
    // The cases after a switch nested in a case are the outer switch's.
    switchEnd_ = block.OuterSwitchEnd;
    nextCase_ = block.OuterNextCase;
  }
  if (block.Text == "DOWHILE"sv)
    Append('L', "");
  else if (block.Text.size() == 5)
    Append('L', block.Text + ":");
  else
    Append('L', block.Text);
}

void SourceCompiler::SettleMinusAfterSubAssign() {
  const int at = minusAfterSubAssign_;
  minusAfterSubAssign_ = -1;
  if (at < 0 || static_cast<std::size_t>(at) + 2 >= pattern_.size() || pattern_[static_cast<std::size_t>(at)] != 'I')
    return;
  // A lone number, variable or constant, ended by the statement's ";" (or by the ")" of a for).
  const auto sym = [&](int k) { return Sym(at + k); };
  const bool lone = (sym(1) == 'i' || sym(1) == 'd' || sym(1) == 'h') &&
                    (sym(2) == '@' || (sym(2) == ')' && sym(3) == '@' && Holds('2')));
  if (lone) return;
  const auto after = static_cast<std::size_t>(at) + 1;
  pattern_[after - 1] = kSubAssign;
  slots_[after - 1] = "SUB";
  pattern_.insert(after, 1, 'u');
  slots_.insert(slots_.begin() + static_cast<std::ptrdiff_t>(after), "NEG");
  types_.insert(types_.begin() + static_cast<std::ptrdiff_t>(after), 0);
  symbolsNoted_ = false;
}

void SourceCompiler::EndStatement(int delimiter) {
  endDelimiter_ = delimiter;
  if (!inBlock_ && !failed_) {
    // No script holds it: run on into the code before the next script, it would become that
    // script's; after a script's closing brace, that brace closed the script too early.
    const std::string where =
        finished_.empty() ? std::string("outside any script") : "after the closing } of script <" + finishedName_ + ">";
    Report(kError, error::kSyntax, sourceText_ + ": a statement " + where);
    finished_.clear();
    failed_ = true;
  }
  Append('@', "");
  SettleMinusAfterSubAssign();
  if (Sym(1) == '9' && pattern_ != "@9(h)@"sv && pattern_ != "@9(i)@"sv && !failed_) {
    // The decompile lists a switch on a variable only: the code of one on an expression or an
    // element would come back as other statements.
    Report(kError, error::kSyntax,
           FoldBlanks(sourceText_) + ": a switch tests a variable: assign it to a variable first, and switch on that");
    failed_ = true;
  }
  if (!CheckBrackets())
    Report(kError, error::kSyntax, FoldBlanks(sourceText_) + ": its ( and ), or [ and ], do not pair");
  const bool trace = run_.Opt.Has('h');
  if (trace) Write(Format("; INITIAL   %s\n", pattern_.c_str()));
  while (!failed_ && RewriteStep())
    if (trace) Write(Format(" %s\n", pattern_.c_str()));
  if (failed_) {
    // Reported where it failed; the statement writes nothing, so its block is left out.
    blockFailed_ = true;
  } else if (pattern_ == "@x@"sv) {
    // A text is written as far as its first NUL byte, as a "%s" would.
    Write("\n", 1);
    Write(slots_[1].c_str(), std::strlen(slots_[1].c_str()));
    Write("\n", 1);
    if (run_.Opt.Has('O')) {
      Write("\t\t\t\t\t; ", 7);
      Write(sourceText_.c_str(), std::strlen(sourceText_.c_str()));
    }
    Write("\n", 1);
  } else if (pattern_.size() < 2 || pattern_[1] != '@') {
    // Named by the user's words: the symbols the rules left are no text of the listing. A
    // statement begun on an earlier line ran on into this one: named where it begins.
    const std::string what =
        "no statement of the language (a value or an operator missing, or a word out of its place)";
    if (statementLine_ > 0 && statementLine_ < in_->Line)
      ReportAt(statementLine_, kError, error::kUnknownExpression,
               Format("the statement of this line runs on into line %d (%s): %s", in_->Line,
                      FoldBlanks(sourceText_).c_str(), what.c_str())
                   .c_str());
    else
      Report(kError, error::kUnknownExpression, FoldBlanks(sourceText_) + ": " + what);
  }
  ResetStatement();
  if (blockEnding_) {
    blockEnding_ = false;
    EndBlock();
  }
}

}  // namespace zetra
