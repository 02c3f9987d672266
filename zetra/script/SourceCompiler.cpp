#include "zetra/script/SourceCompiler.h"

#include <cstdlib>
#include <cctype>
#include <cmath>
#include <cstdio>
#include <algorithm>
#include <array>
#include <cstring>
#include <string_view>

#include "zetra/constants/ConstantVocabulary.h"
#include "zetra/core/Crc32.h"
#include "zetra/core/Diagnostics.h"
#include "zetra/core/ListingNumber.h"
#include "zetra/core/ListingObjects.h"
#include "zetra/core/ListingWords.h"
#include "zetra/core/TextFormat.h"
#include "zetra/script/BranchLabels.h"
#include "zetra/script/ClassSymbols.h"
#include "zetra/script/CompilerLines.h"
#include "zetra/script/SourceReadBack.h"
#include "zetra/script/SourceStatements.h"
#include "zetra/tables/BytecodeTables.h"
#include "zetra/tables/Opcodes.h"

namespace zetra {

using namespace std::string_view_literals;

namespace {

constexpr int kWarning = static_cast<int>(MessageKind::Warning);
constexpr int kError = static_cast<int>(MessageKind::Error);
constexpr int kEnd = ListingText::kEnd;
constexpr std::size_t kMaxHeaderRest = 200;

// The characters that end a word: the blank, the quote and the operators.
constexpr std::array<bool, 256> kDelimiters = [] {
  std::array<bool, 256> table{};
  for (const char* c = " \"=+-*:%^&|();[],{}<>!"; *c != '\0'; ++c) table[static_cast<unsigned char>(*c)] = true;
  return table;
}();

bool IsDelimiter(int c) { return c > 0 && c < 256 && kDelimiters[static_cast<std::size_t>(c)]; }

// A ">" would end the text early in the assembler; it is written as its escape.
std::string EscapeClosingBracket(const std::string& text) {
  std::string escaped;
  escaped.reserve(text.size());
  for (char c : text) {
    if (c == '>')
      escaped += "\\f";
    else
      escaped += c;
  }
  return escaped;
}

// Whether `token` is a real that waits for its exponent's sign: digits, maybe a fraction, and "e".
bool ExponentOpen(const std::string& token) {
  if (token.size() < 2 || (token.back() != 'e' && token.back() != 'E')) return false;
  std::size_t k = token[0] == '-' ? 1 : 0;
  const std::size_t digits = k;
  while (k + 1 < token.size() && std::isdigit(static_cast<unsigned char>(token[k]))) ++k;
  if (k == digits) return false;
  if (token[k] == '.')
    for (++k; k + 1 < token.size() && std::isdigit(static_cast<unsigned char>(token[k]));) ++k;
  return k + 1 == token.size();
}

}  // namespace

std::string ScriptNameInSource(std::string_view name) {
  bool plain = !name.empty() && !name.starts_with("//");
  for (const char c : name)
    plain = plain && static_cast<unsigned char>(c) > ' ' && c != 0x7F && !IsDelimiter(static_cast<unsigned char>(c));
  if (plain) return std::string(name);
  std::string quoted(1, '"');
  quoted += name;
  quoted += '"';
  return quoted;
}

SourceCompiler::SourceCompiler(RunContext& run, std::string listingName)
    : run_(run), listingName_(std::move(listingName)) {}

void SourceCompiler::Report(int kind, int code, const std::string& detail, bool withDetail) {
  ReportAt(in_->Line, kind, code, withDetail ? detail.c_str() : nullptr);
}

void SourceCompiler::ReportAt(int line, int kind, int code, const char* detail) {
  if (kind == kError) blockFailed_ = true;
  if (quietBlock_) return;
  run_.Diag.Report(listingName_, line, kind, code, detail);
}

int SourceCompiler::Get() {
  const int c = in_->Get();
  if (c == 0 && zeroByteLine_ != in_->Line) {
    // Read on, the byte would cut the statement's text where it is handed on as a C string.
    zeroByteLine_ = in_->Line;
    ReportAt(in_->Line, kError, error::kSyntax, "a 0 byte in the line");
  }
  return c;
}

int SourceCompiler::SkipBlanks() {
  int c;
  const int justAfter = lastOperator_;
  lastOperator_ = -1;
  while ((c = Get()) != kEnd && c <= ' ') {
    if (justAfter >= 0 && static_cast<std::size_t>(justAfter) < types_.size() && (c == ' ' || c == '\t'))
      types_[static_cast<std::size_t>(justAfter)] |= kBlankAfter;
    if (c == '\n') ++in_->Line;
    // The skipped characters are read as any other: a control character (a line end) empties the
    // statement's text, a blank goes into it.
    if (c < ' ')
      sourceText_.clear();
    else if (sourceText_.size() < kMaxText)
      sourceText_ += static_cast<char>(c);
  }
  return c;
}

void SourceCompiler::ResetStatement() {
  symbolsNoted_ = false;
  pattern_.assign(1, '@');
  slots_.assign(1, std::string());
  types_.assign(1, 0);
  failed_ = false;
}

void SourceCompiler::Compile(ListingText& source, ListingFile& assembly) {
  file_ = &assembly;
  Run(source);
  file_ = nullptr;
}

void SourceCompiler::Compile(ListingText& source, std::string& assembly) {
  memory_ = &assembly;
  Run(source);
  memory_ = nullptr;
}

void SourceCompiler::HandOn() {
  for (std::string* text : {&finished_, &block_}) {
    if (file_) file_->Write(*text);
    if (memory_) *memory_ += *text;
    text->clear();
  }
}

// What a refused block, or one whose compile reported an error, left behind (its unfinished
// code, or code its braces put after its end) is no script's: handed on, it would go into the
// script after it.
void SourceCompiler::DropFailedRest() {
  if (refused_ || (blockFailed_ && file_)) block_.clear();
}

void SourceCompiler::BeginBlock() {
  DropFailedRest();
  HandOn();  // what stands before the block goes on as it is
  inBlock_ = true;
  scriptLine_ = in_->Line;
  blockFailed_ = false;
  blockEnding_ = false;
  refused_ = false;
  quietBlock_ = false;
  headerWritten_ = false;
  headerKeys_.clear();
  markMatches_ = false;
  markReason_.clear();
  scriptName_.clear();
  blockText_ = "#Script";
  if (delimiterChar_ > 0) blockText_ += static_cast<char>(delimiterChar_);
  in_->Tap(&blockText_);
}

void SourceCompiler::EndBlock() {
  in_->Tap(nullptr);
  inBlock_ = false;
  quietBlock_ = false;
  if (refused_ && !markMatches_)
    Report(kError, error::kSourceNotFaithful,
           Format("%s: its source does not give its code back (%s), so it is compiled from its code listing only",
                  scriptName_.c_str(), markReason_.c_str()));
  if (!refused_ && !blockFailed_ && headerKeys_.count("#Module") == 0)
    ReportAt(scriptLine_, kError, error::kSyntax, NoModuleProblem(scriptName_).c_str());
  // Compiled into memory (the decompile's check of a block), a block goes on with what it
  // gives, so that its first instruction that differs can be named.
  DropFailedRest();
  PlaceBranchTargets(block_);
  if (readBack_.List && !refused_ && !blockFailed_) JudgeByText();
  // Handed on once the next block begins (or the listing ends): a statement after its closing
  // brace tells that the brace closed it too early.
  finished_ = std::move(block_);
  block_.clear();
  finishedName_ = scriptName_;
  blockText_.clear();
}

void SourceCompiler::JudgeByText() {
  // The block as its user wrote it against the block its code lists back as: a statement the
  // compiler placed or joined otherwise than the text says refuses the block.
  const SourceBlockReading mine = ReadSourceBlock(blockText_, scriptLine_);
  if (mine.ErrorLine != 0) {
    ReportAt(mine.ErrorLine, kError, error::kSyntax, Format("script <%s>: %s", scriptName_.c_str(), mine.Error.c_str()).c_str());
    block_.clear();
    return;
  }
  std::string problem;
  const std::string listed = readBack_.List(module_, scriptName_, block_, problem);
  const SourceBlockReading back = ReadSourceBlock(listed, 1);
  std::optional<SourceDifference> difference;
  if (listed.empty() || back.ErrorLine != 0)
    difference = SourceDifference{scriptLine_, "its code does not list back as a source block: " +
                                                   (problem.empty() ? back.Error : problem)};
  else
    difference = CompareSourceBlocks(mine, back, readBack_.Code);
  if (!difference) return;
  ReportAt(difference->Line, kError, error::kNotReadBack,
           Format("script <%s> does not come back as written: %s", scriptName_.c_str(), difference->What.c_str())
               .c_str());
  block_.clear();
}

void SourceCompiler::CheckScript() {
  if (!check_ || !inBlock_ || refused_) return;
  std::string reason = check_(module_, scriptName_);
  if (reason.empty()) return;
  // Refused as a marked block is; reported at its end (unless its mark stands untouched).
  refused_ = true;
  quietBlock_ = true;
  markReason_ = std::move(reason);
}

void SourceCompiler::LeaveOpenBlock(int line, const char* where) {
  blockFailed_ = true;
  run_.Diag.Report(listingName_, line, kError, error::kSyntax,
                   Format("script <%s> ends without its closing }%s", scriptName_.c_str(), where).c_str());
  EndBlock();
}

void SourceCompiler::RefusalMark(const std::string& text) {
  // "#Refused %08X %s": the CRC-32 of the block's lines above the mark, and why.
  if (!inBlock_) return;
  refused_ = true;
  unsigned crc = 0;
  int used = 0;
  markMatches_ = false;
  if (std::sscanf(text.c_str(), "#Refused %8X %n", &crc, &used) == 1 && used > 0) {
    markReason_ = text.substr(static_cast<std::size_t>(used));
    // The mark stands alone at the start of its line; the text above it is the decompile's own.
    const std::size_t entry = markEntry_;
    const std::size_t lineStart = entry >= 2 ? blockText_.rfind('\n', entry - 1) : std::string::npos;
    if (lineStart != std::string::npos && entry == lineStart + 3)
      markMatches_ = Crc32(reinterpret_cast<const std::uint8_t*>(blockText_.data()), lineStart + 1) == crc;
  }
}

void SourceCompiler::Run(ListingText& source) {
  in_ = &source;
  run_.Print(Format("%13s Analysis\n", listingName_.c_str()));
  run_.Diag.FinalPass = true;
  source.Line = 1;
  zeroByteLine_ = 0;
  ResetStatement();

  std::string token;
  int c = SkipBlanks();
  while (c != kEnd) {
    const bool control = c < ' ';
    if (control)
      sourceText_.clear();
    else if (sourceText_.size() < kMaxText)
      sourceText_ += static_cast<char>(c);
    if (c == '\n') ++in_->Line;
    if ((c == '-' || c == '+') && ExponentOpen(token)) {
      token += static_cast<char>(c);  // the sign of a real's exponent
      c = Get();
      continue;
    }
    if (!control && !IsDelimiter(c)) {
      token += static_cast<char>(c);
      if (token == "//"sv) {
        ClassifyWord(token, 0);
        token.clear();
        c = SkipBlanks();
      } else {
        c = Get();
      }
      continue;
    }
    const int delimiter = control ? 0 : c;
    delimiterEndedLine_ = c == '\n';
    delimiterChar_ = c;
    bool again = true;
    bool skip = false;
    while (again) {
      again = false;
      if (expected_ && delimiter != expected_)
        Report(kWarning, warning::kSyntaxWaiting, std::string(1, static_cast<char>(delimiter ? delimiter : ' ')));
      expected_ = 0;
      if (!token.empty()) {
        const int result = ClassifyWord(token, delimiter);
        token.clear();
        operandFlag_ = true;
        if (result == 2) {
          skip = true;
          break;
        }
        again = delimiter > ' ';
        if (!again) skip = true;
        continue;
      }
      if (delimiter == '"') {
        const int next = ReadStringLiteral();
        operandFlag_ = true;
        if (next > ' ') {
          c = next;
          skip = false;
          break;
        }
        if (next == '\n') ++in_->Line;
        if (next < ' ') sourceText_.clear();
        skip = true;
        break;
      }
      if (delimiter > ' ') {
        const std::size_t symbols = pattern_.size();
        const std::size_t length = sourceText_.size();
        const bool tight = length >= 2 && sourceText_[length - 1] == delimiter && sourceText_[length - 2] > ' ';
        const bool comparison = std::strchr("=<>!", delimiter) != nullptr;
        TranslateOperator(delimiter);
        if (comparison && pattern_.size() == symbols + 1 && !failed_) {
          types_.back() = tight ? kTightBefore : 0;
          lastOperator_ = static_cast<int>(symbols);
        } else if (comparison && pattern_.size() == symbols && symbols > 0) {
          lastOperator_ = static_cast<int>(symbols) - 1;  // the second character of "==", "<=", "!="
        }
        operandFlag_ = false;
      } else {
        Report(kError, error::kSyntax, sourceText_);
      }
      const bool ends = (delimiter == ';' && !Holds('2')) || (delimiter == ')' && Holds('2') && CheckBrackets()) ||
                        delimiter == '{' || delimiter == '}';
      if (ends && pattern_.size() > 1) EndStatement(delimiter);
      skip = true;
    }
    if (skip) c = SkipBlanks();
  }
  // A listing cut inside a script (its closing brace never came) is an error naming the script.
  if (inBlock_) LeaveOpenBlock(scriptLine_, "");
  DropFailedRest();
  HandOn();
  in_ = nullptr;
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

bool SourceCompiler::HeaderLineFits(const std::string& word, int line) {
  // A script's header stands before its statements, and names its place, CRC-32, ENDS value and
  // default class once each (its class lines as often as it has classes).
  const std::string key = word.substr(0, word.find_first_of(" \t"));
  std::string problem;
  if (headerWritten_)
    problem = key + ": a line of the header of script <" + scriptName_ + "> stands in its body";
  else if (key != "Public" && key != "Private" && !headerKeys_.insert(key).second)
    problem = "a second " + key + " line in the header of script <" + scriptName_ + ">";
  if (problem.empty()) return true;
  ReportAt(line, kError, error::kSyntax, problem.c_str());
  return false;
}

int SourceCompiler::HeaderLine(const std::string& word) {
  if (word.starts_with("#Script")) {
    // A script whose closing brace was lost ends here, with an error naming it: its statements
    // are not run on into the next script.
    if (inBlock_) LeaveOpenBlock(in_->Line, ": #Script begins inside it");
    BeginBlock();
    // Nothing of the script before carries over: a block compiles as it does on its own.
    switchEnd_ = nextCase_ = 0;
    lastClosed_.clear();
    forTest_.clear();
    defaultClass_.clear();
    defaultIndex_ = -1;
    labelCounter_ = 0;
    blocks_.clear();
    loops_.clear();
    endsValue_ = 0;
    crc_ = 0;
    // Its body begins at its "#CRC32" line: a comment before it is no code, whatever the block
    // before left open. Its module is its own "#Module" line's, never one above it.
    body_ = false;
    module_.clear();
    lastMethod_ = 0;
    pattern_.assign(1, '@');
    slots_.assign(1, std::string());
    types_.assign(1, 0);
    failed_ = false;
    Append('S', "#Script");
    headerLines_.clear();
    classList_.clear();
    return 0;
  }
  // The line of the keyword: a message of the header line names it, not the line after.
  const int keywordLine = in_->Line;
  std::string rest;
  if (!delimiterEndedLine_) {
    int c;
    while ((c = Get()) != kEnd && c != '\n')
      if (rest.size() < kMaxHeaderRest) rest += static_cast<char>(c);
    if (c == '\n') ++in_->Line;
  }
  sourceText_.clear();  // the line, read to its end, is no statement's text
  std::string line = word + " " + rest;
  if (const std::size_t cr = line.find('\r'); cr != std::string::npos) line.resize(cr);
  if (inBlock_ && !HeaderLineFits(word, keywordLine)) return 1;
  char name[256] = {};
  if (std::sscanf(line.c_str(), "#Module %255s", name) == 1) module_ = name;
  // The numbers of the header lines are read whole against their fields: the ENDS value is the
  // 16-bit operand of ENDS, the CRC-32 a 32-bit hexadecimal number.
  // A word after the number (a typing mistake, "#ENDS 1 0") is refused as well, never left out.
  auto value = [&](const char* key, const NumberField& field) -> std::optional<std::int64_t> {
    const std::string_view after = std::string_view(line).substr(std::strlen(key));
    const std::size_t start = std::min(after.find_first_not_of(" \t\n"), after.size());
    const std::size_t end = std::min(after.find_first_of(" \t\n", start), after.size());
    const std::string number(after.substr(start, end - start));
    const std::optional<std::int64_t> read = ReadNumber(number, field);
    if (!read) {
      ReportAt(keywordLine, kError, error::kBadNumber, (std::string(key) + " " + NumberProblem(number, field)).c_str());
      return std::nullopt;
    }
    if (!OnlyCommentLeft(after.substr(end))) {
      ReportAt(keywordLine, kError, error::kBadNumber,
             Format("%s %s: <%s> after the number", key, number.c_str(), Shown(FirstListWord(after.substr(end))).c_str())
                 .c_str());
      return std::nullopt;
    }
    return read;
  };
  if (line.starts_with("#ENDS ") || line == "#ENDS") {
    if (const auto ends = value("#ENDS", {NumberForm::Decimal, -0x8000, 0xFFFF})) endsValue_ = static_cast<int>(*ends);
    return 1;
  }
  if (line.starts_with("#CRC32 ") || line == "#CRC32") {
    if (const auto crc = value("#CRC32", kHexLong)) crc_ = static_cast<std::uint32_t>(*crc);
    body_ = true;
  }
  if (std::sscanf(line.c_str(), "Default %255s", name) == 1) {
    defaultClass_ = name;
    defaultIndex_ = FindClassIndex(run_.Classes, defaultClass_, 0);
  }
  if (std::sscanf(line.c_str(), "Public %255s", name) == 1 || std::sscanf(line.c_str(), "Private %255s", name) == 1)
    classList_ += std::string(".") + name + ".";
  headerLines_ += line + "\n";
  return 1;
}

int SourceCompiler::Comment() {
  markEntry_ = blockText_.size();
  std::string text;
  int c;
  while ((c = Get()) != kEnd && c != '\n')
    if (text.size() < kMaxText) text += static_cast<char>(c);
  if (c == '\n') ++in_->Line;
  sourceText_.clear();
  if (const std::size_t cr = text.find('\r'); cr != std::string::npos) text.resize(cr);
  if (text.starts_with("#Refused ")) RefusalMark(text);
  // The notes of the script's header the decompile writes ("// Source  ", "// CpiInit Module ",
  // "// CpiEnd  Module ") are no comment of its body: moved there, they would become code.
  const bool headerNote =
      text.starts_with(" Source  ") || text.starts_with(" CpiInit Module ") || text.starts_with(" CpiEnd  Module ");
  if (body_ && headerNote) {
    ReportAt(in_->Line - (c == '\n' ? 1 : 0), kError, error::kSyntax,
             ("//" + text + ": a note of the script's header stands in its body").c_str());
  } else if (body_ && (text.empty() || text[0] != '#')) {
    WriteScriptHeader();  // a comment that opens the body comes after the script's header
    const int label = NewLabel();
    std::string operand(1, '<');
    operand += EscapeClosingBracket(text).c_str();
    operand += '>';
    Write(compiled::Narrow(kBRA, OperandOF7, compiled::Label(label)) + "\n" + compiled::Narrow(kNOP, OperandSHT, "1") +
          "\n" + compiled::Narrow(kPUSTR, OperandSTR, operand) + "\n" + compiled::Line(kPOP) + "\n" +
          compiled::LabelLine(label) + "\n");
  }
  return 2;
}

int SourceCompiler::ClassifyWord(const std::string& word, int delimiter) {
  // The script's name and the keywords.
  if (pattern_ == "@S"sv) {
    scriptName_ = word;
    Append('F', word);
    return 0;
  }
  auto keyword = [&](char symbol, int expect) {
    Append(symbol, word);
    expected_ = expect;
    return 0;
  };
  if (word == "continue"sv) return keyword('E', ';');
  if (word == "break"sv) return keyword('K', ';');
  if (word == "return"sv) return keyword('R', ';');
  if (word == "if"sv) {
    PushBlock(compiled::Label(NewLabel()));
    return keyword('1', '(');
  }
  if (word == "else"sv) {
    PushBlock(compiled::Label(NewLabel()));
    return keyword('0', '{');
  }
  if (word == "void"sv) return keyword('V', 0);
  if (word == "alpha"sv) return keyword('A', 0);
  if (word == "string"sv) return keyword('G', 0);
  if (delimiter != '(') {
    if (word == "char"sv) return keyword('C', 0);
    if (word == "int"sv) return keyword(delimiter == ')' ? '5' : 'T', 0);
    if (word == "short"sv) return keyword('S', 0);
    if (word == "double"sv || word == "real"sv) return keyword('D', 0);
  }
  if (word == "case"sv) return keyword('A', 0);
  if (word == "default"sv) return keyword('U', 0);
  // Header lines and comments.
  if (word[0] == '#' || word == "Public"sv || word == "Private"sv || word == "Default"sv) return HeaderLine(word);
  if (word.starts_with("//")) return Comment();
  // "do".
  if (word == "do"sv) {
    PushBlock("DOWHILE");
    const int continueLabel = NewLabel();
    PushLoop(continueLabel, NewLabel());
    return keyword('8', '{');
  }
  // Words used as functions.
  if (delimiter == '(') {
    if (word == "ABS"sv) {
      const int label = NewLabel();
      Append('u', compiled::Bare(kDUP) + "\n" + compiled::Narrow(kTBGE, OperandOF7, compiled::Label(label)) + "\n" +
                      compiled::Line(kNEG) + "\n" + compiled::LabelLine(label));
      expected_ = '(';
      return 0;
    }
    if (word == "End_Methode"sv) return keyword('N', '(');
    if (word == "Start_Methode"sv) return keyword('M', '(');
    if (word == "for"sv || word == "while"sv || word == "switch"sv) {
      PushBlock(compiled::Label(NewLabel()));
      return keyword(word == "for"sv ? '2' : word == "while"sv ? '3' : '9', word == "switch"sv ? 0 : '(');
    }
    if (word == "Call_Script"sv) {
      Append('4', compiled::Bare(kJSR, OperandSHT, "0"));
      expected_ = '(';
      return 0;
    }
    if (const auto row = SysCallTable.RowOfName(word); row && *row <= kLastCompiledSysCallRow) {
      if (const auto number = SysCallNumberOfRow(*row)) {
        Append('5', compiled::Call(*number, word.c_str()));
        expected_ = '(';
        return 0;
      }
    }
    if (word.starts_with("func_")) {
      // "func_<number>_<name>": the system call's number in hexadecimal.
      const std::size_t end = std::min(word.find('_', 5), word.size());
      const std::string digits = word.substr(5, end - 5);
      constexpr NumberField kSysCall{NumberForm::Hex, kFirstSysCallNumber, kLastSysCallNumber};
      const std::optional<std::int64_t> number = ReadNumber(digits, kSysCall);
      if (!number) {
        Report(kError, error::kBadNumber, word + ": " + NumberProblem(digits, kSysCall));
        failed_ = true;
      }
      Append('5', compiled::Call(number.value_or(0), word.c_str()));
      expected_ = '(';
      return 0;
    }
    // The operator whose template is a call of the word ("ent(%s)") before any that only holds it
    // ("Event_Set(%s, ...)" holds "ent"), so that every operator the decompile writes compiles back.
    int named = -1;
    for (int k = 0; k < kOperatorCount - 1 && named < 0; ++k) {
      const char* text = OperatorTable[k].CTemplate;
      if (std::strncmp(text, word.c_str(), word.size()) == 0 && text[word.size()] == '(') named = k;
    }
    for (int k = named >= 0 ? named : 0; k < kOperatorCount - 1; ++k) {
      const OperatorRow& row = OperatorTable[k];
      if (!std::strstr(row.CTemplate, word.c_str())) continue;
      const int number = kFirstOperatorNumber + k;
      const bool event = number == kEVSET || number == kEVCLR;  // with the event word
      Append(number == kEVSET ? '7' : '6', compiled::Bare(number, event ? OperandSHT : OperandNone, "186"));
      expected_ = '(';
      return 0;
    }
    Report(kError, error::kWindowCount, word);
    Append('?', word);
    return 0;
  }
  // Operands.
  if (std::isdigit(static_cast<unsigned char>(word[0])) || word[0] == '-') {
    const bool hexadecimal =
        word.size() > 1 && (word[1] == 'x' || (word[0] == '-' && word.size() > 2 && word[2] == 'x'));
    const bool real = !hexadecimal && word.find_first_of(".eE") != std::string::npos;
    const std::optional<double> value = real ? ReadReal(word) : std::nullopt;
    if (real && (!value || !std::isfinite(*value))) {
      // Past a double, large or small, or more than one number: no statement.
      if (!failed_) Report(kError, error::kBadNumber, RealProblem(word));
      failed_ = true;
    } else if (!real && !ReadNumber(WithoutValueMarker(word), kIntOperand)) {
      // An integer is an INT operand: one that does not fit 32 bits would be cut by the assembler.
      if (!failed_) Report(kError, error::kBadNumber, NumberProblem(word, kIntOperand));
      failed_ = true;
    }
    Append(real ? 'd' : 'i', word);
    return 0;
  }
  if (word[0] == '$') {
    const std::int32_t value = ResolveConstant(word);
    if (value == kUnknownConstant) {
      Report(kError, error::kUnknownExpression, word + ": no constant of that name");
      Append('i', "_ERROR_UNK_DEF");
    } else {
      Append('i', Format("0x%X", static_cast<unsigned>(value)));
    }
    return 0;
  }
  if (word.starts_with("SEEK_0x")) {  // a seek mode without a name, as the decompiler writes it
    if (!ReadNumber(word.substr(5), kIntOperand)) {
      if (!failed_) Report(kError, error::kBadNumber, word + ": " + NumberProblem(word.substr(5), kIntOperand));
      failed_ = true;
    }
    Append('i', word.substr(5));
    return 0;
  }
  if (word.starts_with("code_")) {
    const std::optional<std::int64_t> code = ReadNumber(word.substr(5), kHexLong);
    if (!code) {
      if (!failed_) Report(kError, error::kBadNumber, word + ": " + NumberProblem(word.substr(5), kHexLong));
      failed_ = true;
    }
    Append('i', Format("0x%llX", static_cast<unsigned long long>(code.value_or(0))));
    return 0;
  }
  if (word.size() >= 2 && word.front() == '<' && word.back() == '>') {
    Append('s', word);
    return 0;
  }
  if (word.size() >= 2 && word.front() == '"' && word.back() == '"') {
    Append('s', "<" + word.substr(1, word.size() - 2) + ">");
    return 0;
  }
  if (const std::size_t dot = word.find('.'); dot != std::string::npos) {
    const std::string className = word.substr(0, dot), variable = word.substr(dot + 1);
    // A class the decompile could not name ("_ERROR_%4X") is the script's class slot it carries;
    // its variables have no type here, whatever class the table holds at that index.
    const bool unnamed = className.starts_with("_ERROR");
    const int classIndex = unnamed ? -1 : FindClassIndex(run_.Classes, className, 0);
    std::uint32_t type = 0;
    if (unnamed) {
    } else if (classIndex < 0) {
      Report(kError, error::kClassNotFound, className);
    } else {
      const int variableIndex = FindVarIndex(run_.Classes, classIndex, variable);
      if (variableIndex < 0) {
        Report(kError, error::kVarNotFound, word);
      } else {
        const auto& entries = run_.Classes.Entries();
        if (static_cast<std::size_t>(classIndex) < entries.size() &&
            static_cast<std::size_t>(variableIndex) < entries[static_cast<std::size_t>(classIndex)].Descriptors.size())
          type = entries[static_cast<std::size_t>(classIndex)].Descriptors[static_cast<std::size_t>(variableIndex)];
      }
    }
    if (!Holds("@S") && !unnamed && classList_.find("." + className + ".") == std::string::npos) {
      Report(kError, error::kClassNotFound, word);
      run_.Print(Format("ScriptCla = <%s>\n", classList_.c_str()));
      run_.Print(Format("temp = <.%s.>\n", className.c_str()));
    }
    Append('h', word, type);
    return 0;
  }
  const int variableIndex = defaultClass_.empty() ? -1 : FindVarIndex(run_.Classes, defaultIndex_, word);
  if (variableIndex < 0) {
    Report(kError, error::kUnknownExpression, word);
    Append('i', "0");  // the statement goes on with 0 in its place; the error leaves the block out
    return 0;
  }
  std::uint32_t type = 0;
  const auto& entries = run_.Classes.Entries();
  if (defaultIndex_ >= 0 && static_cast<std::size_t>(defaultIndex_) < entries.size() &&
      static_cast<std::size_t>(variableIndex) < entries[static_cast<std::size_t>(defaultIndex_)].Descriptors.size())
    type = entries[static_cast<std::size_t>(defaultIndex_)].Descriptors[static_cast<std::size_t>(variableIndex)];
  Append('h', defaultClass_ + "." + word, type);
  return 0;
}

int SourceCompiler::ReadStringLiteral() {
  std::string text;
  int c;
  bool cut = false;
  while ((c = Get()) != kEnd && c != '"') {
    if (c == '\n') {
      // A text closes on its line: one left open is refused, never run on into the next lines.
      Report(kError, error::kSyntax, "\"" + text + ": a text without its closing quote");
      failed_ = true;
      return c;
    }
    if (text.size() < kMaxText)
      text += static_cast<char>(c);
    else
      cut = true;
  }
  if (c == kEnd) {
    Report(kError, error::kSyntax, "\"" + text + ": a text without its closing quote");
    failed_ = true;
  }
  if (pattern_ == "@S"sv) {
    // The script's name, quoted in its "#Script" line: the assembly listing takes it as one word.
    Append('F', ListWord(text));
    scriptName_ = text;
    return c == kEnd ? kEnd : Get();
  }
  std::string slot(1, '<');
  slot += EscapeClosingBracket(text);
  if (cut || slot.size() + 1 > kMaxText) {
    // Cut, the text would change: the statement is refused.
    if (!failed_) Report(kError, error::kStackOverflow, Format("string of more than %zu characters", kMaxText - 2));
    failed_ = true;
  }
  slot += '>';
  if (sourceText_.size() + slot.size() <= kMaxText) sourceText_ += slot;
  Append('s', std::move(slot));
  return c == kEnd ? kEnd : Get();
}

void SourceCompiler::TranslateOperator(int c) {
  std::string& previous = slots_.back();
  char& last = pattern_.back();
  const bool closedBefore = previous == ")"sv || previous == "]"sv;
  switch (c) {
    case '!': Append('u', "LOGNO"); return;
    case '%': Append('o', "MOD"); return;
    case ':': Append('o', "DIV"); return;
    case '^': Append('o', "BXOR"); return;
    case '+': Append('o', "ADD"); return;
    case '*':
      if (previous == "MUL"sv)
        previous = "POW";
      else
        Append('o', "MUL");
      return;
    case '&':
      if (previous == "BAND"sv) {
        last = 'o';
        previous = "AND";
      } else if (!operandFlag_ && !closedBefore) {
        Append('&', "BAND");
      } else {
        Append('o', "BAND");
      }
      return;
    case '|':
      if (previous == "BOR"sv)
        previous = "OR";
      else
        Append('o', "BOR");
      return;
    case '-':
      if (last == kSubAssign) {
        // A minus after "-=" makes it "+=".
        last = 'I';
        previous = "ADD";
      } else if (!operandFlag_ && !closedBefore) {
        Append('u', "NEG");
      } else {
        Append('o', "SUB");
      }
      return;
    case '=':
      if (previous == "ADD"sv) {
        last = 'I';
      } else if (previous == "SUB"sv) {
        last = kSubAssign;
      } else if (previous == "MUL"sv || previous == "DIV"sv || previous == "BAND"sv || previous == "BOR"sv ||
                 previous == "BXOR"sv || previous == "BSL"sv || previous == "BSR"sv || previous == "AND"sv ||
                 previous == "OR"sv) {
        last = 'P';
      } else if (previous == "="sv) {
        last = 'o';
        previous = "LOGEQ";
      } else if (previous == "LOGLT"sv) {
        previous = "LOGLE";
      } else if (previous == "LOGGT"sv) {
        previous = "LOGGE";
      } else if (previous == "LOGNO"sv) {
        last = 'o';
        previous = "LOGNE";
      } else {
        Append('=', "=");
      }
      return;
    case '<':
      if (previous == "LOGLT"sv)
        previous = "BSL";
      else
        Append('o', "LOGLT");
      return;
    case '>':
      if (previous == "LOGGT"sv)
        previous = "BSR";
      else
        Append('o', "LOGGT");
      return;
    case '{':
      // A brace opens the script or the block of the words before it (a "for" header ends at its
      // ")"): one after nothing (a "{" given twice) would close nothing at its "}" but the script.
      if (inBlock_ && pattern_ == "@"sv && endDelimiter_ != ')') {
        Report(kError, error::kSyntax, "{: a brace that opens no block");
        failed_ = true;
      }
      return;
    case '}': CloseBrace(); return;
    case ';':
      if (Holds('2')) Append(';', ";");
      return;
    default: Append(static_cast<char>(c), std::string(1, static_cast<char>(c)));
  }
}

void SourceCompiler::CloseBrace() {
  if (blocks_.empty()) {
    body_ = false;
    blockEnding_ = inBlock_;
    Append('L', compiled::Line(kENDS, OperandSHT, std::to_string(endsValue_)) + "\n;==================================\n");
    labelCounter_ = 0;
    loops_.clear();
    return;
  }
  const Block block = blocks_.back();
  blocks_.pop_back();
  lastClosed_ = block.Text;
  if (block.LoopBody && !loops_.empty()) loops_.pop_back();
  if (block.Text == "DOWHILE"sv)
    Append('L', "");
  else if (block.Text.size() == 5)
    Append('L', block.Text + ":");
  else
    Append('L', block.Text);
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
  if (!CheckBrackets()) Report(kError, error::kSyntax, FoldBlanks(sourceText_) + ": its ( and ), or [ and ], do not pair");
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
    const std::string what = "no statement of the language (a value or an operator missing, or a word out of its place)";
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
