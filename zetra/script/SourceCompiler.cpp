// The source compiler run whole: the token loop over the listing (the jobs it calls are defined
// by job: SourceCompilerScanner.cpp, SourceCompilerDeclarations.cpp, SourceCompilerStatements.cpp,
// SourceCompilerOutput.cpp and the rewrite rules, RewriteRules.cpp).
#include "zetra/script/SourceCompiler.h"

#include <array>
#include <cctype>
#include <string_view>

#include "zetra/core/Diagnostics.h"
#include "zetra/core/TextFormat.h"

namespace zetra {

using namespace std::string_view_literals;

namespace {

// The characters that end a word: the blank, the quote and the operators.
constexpr std::array<bool, 256> kDelimiters = [] {
  std::array<bool, 256> table{};
  for (const char* c = " \"=+-*:%^&|();[],{}<>!"; *c != '\0'; ++c) table[static_cast<unsigned char>(*c)] = true;
  return table;
}();

bool IsDelimiter(int c) { return c > 0 && c < 256 && kDelimiters[static_cast<std::size_t>(c)]; }

// Whether `token` is a real that waits for its exponent's sign: digits, maybe a fraction, and "e".
bool ExponentOpen(const std::string& token) {
  if (token.size() < 2 || (token.back() != 'e' && token.back() != 'E')) return false;
  std::size_t k = token[0] == '-' ? 1 : 0;
  const std::size_t first = k;
  while (k + 1 < token.size() && std::isdigit(static_cast<unsigned char>(token[k]))) ++k;
  std::size_t digits = k - first;
  if (token[k] == '.') {
    const std::size_t point = k;
    for (++k; k + 1 < token.size() && std::isdigit(static_cast<unsigned char>(token[k]));) ++k;
    digits += k - point - 1;  // a point first (".5e") is a real when digits follow it
  }
  return digits > 0 && k + 1 == token.size();
}

constexpr int kEnd = ListingText::kEnd;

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

void SourceCompiler::Run(ListingText& source) {
  in_ = &source;
  run_.Print(Format("%13s Analysis\n", listingName_.c_str()));
  run_.Diag.FinalPass = true;
  source.Line = 1;
  zeroByteLine_ = 0;
  strayLine_ = 0;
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
      // (An "if" right after "else" is named by its own error.)
      if (expected_ && delimiter != expected_ && !(token == "if"sv && pattern_ == "@0"sv))
        Report(kWarning, warning::kSyntaxWaiting, std::string(1, static_cast<char>(delimiter ? delimiter : ' ')));
      expected_ = 0;
      if (!token.empty()) {
        const int result = ClassifyWord(token, delimiter);
        token.clear();
        // A header line or a comment is no operand: a "-" after it is a sign.
        operandFlag_ = result == 0;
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
        if (next < ' ')
          sourceText_.clear();
        else if (next == ' ' && sourceText_.size() < kMaxText)
          sourceText_ += ' ';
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

}  // namespace zetra
