// The source compiler's scanner: characters, words as symbols, texts, comments and operators.
#include "zetra/script/SourceCompiler.h"

#include <algorithm>
#include <cctype>
#include <cmath>
#include <cstring>
#include <optional>
#include <string_view>
#include <vector>

#include "zetra/constants/ConstantVocabulary.h"
#include "zetra/core/Diagnostics.h"
#include "zetra/core/ListingNumber.h"
#include "zetra/core/ListingWords.h"
#include "zetra/core/TextFormat.h"
#include "zetra/script/CompilerLines.h"
#include "zetra/script/OperatorWords.h"
#include "zetra/script/TextEscapes.h"
#include "zetra/tables/BytecodeTables.h"
#include "zetra/tables/Opcodes.h"

namespace zetra {

using namespace std::string_view_literals;

namespace {

constexpr int kEnd = ListingText::kEnd;

}  // namespace

int SourceCompiler::Get() {
  const int c = in_->Get();
  before_ = last_;
  last_ = c;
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

int SourceCompiler::Keyword(const std::string& word, char symbol, int expect) {
  Append(symbol, word);
  expected_ = expect;
  return 0;
}

int SourceCompiler::ClassifyWord(const std::string& word, int delimiter) {
  // The script's name and the keywords.
  if (pattern_ == "@S"sv) {
    scriptName_ = word;
    Append('F', word);
    return 0;
  }
  if (word == "continue"sv) return Keyword(word, 'E', ';');
  if (word == "break"sv) return Keyword(word, 'K', ';');
  if (word == "return"sv) return Keyword(word, 'R', ';');
  if (word == "if"sv) {
    if (pattern_ == "@0"sv) {
      // Not in the language: the block the else opens is its own. One error names it, and the
      // else's block alone takes the } that follows, so that nothing after it is misread.
      Report(kError, error::kSyntax, "else if: the language has no else if; write else { with the if inside it");
      failed_ = true;
      return Keyword(word, '1', 0);
    }
    PushBlock(compiled::Label(NewLabel()));
    return Keyword(word, '1', '(');
  }
  if (word == "else"sv) {
    PushBlock(compiled::Label(NewLabel()));
    return Keyword(word, '0', '{');
  }
  if (word == "void"sv) return Keyword(word, 'V', 0);
  if (word == "alpha"sv) return Keyword(word, 'A', 0);
  if (word == "string"sv) return Keyword(word, 'G', 0);
  if (delimiter != '(') {
    if (word == "char"sv) return Keyword(word, 'C', 0);
    if (word == "int"sv) return Keyword(word, delimiter == ')' ? '5' : 'T', 0);
    if (word == "short"sv) return Keyword(word, 'S', 0);
    if (word == "double"sv || word == "real"sv) return Keyword(word, 'D', 0);
  }
  if (word == "case"sv) return Keyword(word, 'A', 0);
  if (word == "default"sv) return Keyword(word, 'U', 0);
  // Header lines and comments.
  if (word[0] == '#' || word == "Public"sv || word == "Private"sv || word == "Default"sv) return HeaderLine(word);
  if (word.starts_with("//")) return Comment();
  // "do".
  if (word == "do"sv) {
    PushBlock("DOWHILE");
    const int continueLabel = NewLabel();
    PushLoop(continueLabel, NewLabel());
    return Keyword(word, '8', '{');
  }
  // Words used as functions, and operands.
  if (delimiter == '(') return ClassifyFunction(word);
  return ClassifyOperand(word);
}

// A word before "(": a loop's or a switch's keyword, a method's mark, ABS, a script's or a system
// call, or an operator written as a function.
int SourceCompiler::ClassifyFunction(const std::string& word) {
  if (word == "ABS"sv) {
    const int label = NewLabel();
    Append('u', compiled::Bare(kDUP) + "\n" + compiled::Narrow(kTBGE, OperandOF7, compiled::Label(label)) + "\n" +
                    compiled::Line(kNEG) + "\n" + compiled::LabelLine(label));
    expected_ = '(';
    return 0;
  }
  if (word == "End_Methode"sv) return Keyword(word, 'N', '(');
  if (word == "Start_Methode"sv) return Keyword(word, 'M', '(');
  if (word == "for"sv || word == "while"sv || word == "switch"sv) {
    PushBlock(compiled::Label(NewLabel()));
    return Keyword(word, word == "for"sv ? '2' : word == "while"sv ? '3' : '9', word == "switch"sv ? 0 : '(');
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
  // An operator by its name ("max", "chr$", or the built-in compiler's "chr"); a word that is only
  // part of names is refused with the names it is part of, never taken for one of them.
  if (const std::optional<int> number = OperatorOfWord(word)) {
    const bool event = *number == kEVSET || *number == kEVCLR;  // with the event word
    Append(*number == kEVSET ? '7' : '6', compiled::Bare(*number, event ? OperandSHT : OperandNone, "186"));
    expected_ = '(';
    return 0;
  }
  if (const std::vector<std::string> like = OperatorWordsLike(word); !like.empty()) {
    std::string names;
    for (const std::string& name : like) names += (names.empty() ? "" : ", ") + name;
    Report(kError, error::kWindowCount, word + " is not an operator; operators named like it: " + names);
    failed_ = true;
    Append('?', word);
    return 0;
  }
  Report(kError, error::kWindowCount, word);
  Append('?', word);
  return 0;
}

// A word that stands for a value: a number, a constant, a text, or a variable (ClassifyVariable).
int SourceCompiler::ClassifyOperand(const std::string& word) {
  // A number: digits first, a minus, or a point before digits (".5", a real).
  const bool pointFirst = word[0] == '.' && word.size() > 1 && std::isdigit(static_cast<unsigned char>(word[1]));
  if (std::isdigit(static_cast<unsigned char>(word[0])) || word[0] == '-' || pointFirst) {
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
    if (!real && word[0] != '-' && CaseMinus()) {
      // "case -1:", the label the decompile writes for 0xFFFFFFFF: the minus is the number's.
      Append('i', "-" + word);
      return 0;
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
    std::string text(1, '<');
    text.append(word, 1, word.size() - 2);
    text += '>';
    Append('s', std::move(text));
    return 0;
  }
  return ClassifyVariable(word);
}

// Whether the statement ends in "case" and a minus: the minus is taken off, for the number that
// follows to take it.
bool SourceCompiler::CaseMinus() {
  const std::size_t size = pattern_.size();
  // (A minus after the keyword reads as a subtraction: a word came before it.)
  const bool minus = (pattern_.back() == 'o' && slots_.back() == "SUB"sv) ||
                     (pattern_.back() == 'u' && slots_.back() == "NEG"sv);
  if (size < 3 || pattern_[size - 2] != 'A' || slots_[size - 2] != "case"sv || !minus) return false;
  pattern_.pop_back();
  slots_.pop_back();
  types_.pop_back();
  return true;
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
  // "// CpiEnd  Module ") and the note of its closing line ("} // End     vol/module/file") are no
  // comment of its body: moved there, they would become code.
  const bool headerNote =
      text.starts_with(" Source  ") || text.starts_with(" CpiInit Module ") || text.starts_with(" CpiEnd  Module ");
  const bool endNote = text.starts_with(" End     ");
  if (body_ && (headerNote || endNote)) {
    const char* what = headerNote ? ": a note of the script's header stands in its body"
                                  : ": the note of the script's closing line stands in its body";
    ReportAt(in_->Line - (c == '\n' ? 1 : 0), kError, error::kSyntax, ("//" + text + what).c_str());
  } else if (body_ && (text.empty() || text[0] != '#')) {
    WriteScriptHeader();  // a comment that opens the body comes after the script's header
    WriteLeadingCaseLabels();
    const int label = NewLabel();
    std::string operand(1, '<');
    operand += AssemblyText(text).c_str();
    operand += '>';
    Write(compiled::Narrow(kBRA, OperandOF7, compiled::Label(label)) + "\n" + compiled::Narrow(kNOP, OperandSHT, "1") +
          "\n" + compiled::Narrow(kPUSTR, OperandSTR, operand) + "\n" + compiled::Line(kPOP) + "\n" +
          compiled::LabelLine(label) + "\n");
  }
  return 2;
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
  slot += AssemblyText(text);
  if (cut || slot.size() + 1 > kMaxText) {
    // Cut, the text would change: the statement is refused.
    if (!failed_) Report(kError, error::kStackOverflow, Format("string of more than %zu characters", kMaxText - 2));
    failed_ = true;
  }
  slot += '>';
  // The statement's text, which messages quote, holds the text as its user wrote it.
  if (sourceText_.size() + text.size() + 1 <= kMaxText) {
    sourceText_ += text;
    sourceText_ += '"';
  }
  Append('s', std::move(slot));
  if (c == kEnd) return kEnd;
  const int next = Get();
  if ((next >= 0 && std::isalnum(next)) || next == '_' || next == '$' || next == '"') {
    // A word or another text right after the closing quote: a quote typed inside the text ended it.
    if (!failed_)
      Report(kError, error::kSyntax,
             "\"" + text + "\": the \" after it ends the text, and what follows it is no operator (a \" inside a "
             "text is written \\0x22)");
    failed_ = true;
  }
  return next;
}

void SourceCompiler::TranslateOperator(int c) {
  std::string& previous = slots_.back();
  char& last = pattern_.back();
  const bool closedBefore = previous == ")"sv || previous == "]"sv;
  // An operator of two characters is read as written: its characters stand together ("==", "+=",
  // "<<"). Parted by a blank or a line end they are two operators ("= =" is no "==").
  const bool joined = before_ > ' ' && before_ == lastOperatorChar_;
  lastOperatorChar_ = c;
  const auto was = [&](std::string_view text) { return joined && previous == text; };
  switch (c) {
    case '!': Append('u', "LOGNO"); return;
    case '%': Append('o', "MOD"); return;
    case ':': Append('o', "DIV"); return;
    case '^': Append('o', "BXOR"); return;
    case '+': Append('o', "ADD"); return;
    case '*':
      if (was("MUL"))
        previous = "POW";
      else
        Append('o', "MUL");
      return;
    case '&':
      if (was("BAND")) {
        last = 'o';
        previous = "AND";
      } else if (!operandFlag_ && !closedBefore) {
        Append('&', "BAND");
      } else {
        Append('o', "BAND");
      }
      return;
    case '|':
      if (was("BOR"))
        previous = "OR";
      else
        Append('o', "BOR");
      return;
    case '-':
      if (last == kSubAssign) {
        // A minus after "-=" makes it "+=", where the statement's end finds the value lone.
        last = 'I';
        previous = "ADD";
        minusAfterSubAssign_ = static_cast<int>(pattern_.size()) - 1;
      } else if (!operandFlag_ && !closedBefore) {
        Append('u', "NEG");
      } else {
        Append('o', "SUB");
      }
      return;
    case '=':
      if (was("ADD")) {
        last = 'I';
      } else if (was("SUB")) {
        last = kSubAssign;
      } else if (was("MUL") || was("DIV") || was("BAND") || was("BOR") || was("BXOR") || was("BSL") || was("BSR") ||
                 was("AND") || was("OR")) {
        last = 'P';
      } else if (was("=")) {
        last = 'o';
        previous = "LOGEQ";
      } else if (was("LOGLT")) {
        previous = "LOGLE";
      } else if (was("LOGGT")) {
        previous = "LOGGE";
      } else if (was("LOGNO")) {
        last = 'o';
        previous = "LOGNE";
      } else {
        Append('=', "=");
      }
      return;
    case '<':
      if (was("LOGLT"))
        previous = "BSL";
      else
        Append('o', "LOGLT");
      return;
    case '>':
      if (was("LOGGT"))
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

}  // namespace zetra
