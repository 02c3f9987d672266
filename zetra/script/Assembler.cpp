#include "zetra/script/Assembler.h"

#include <algorithm>
#include <bit>
#include <cstdlib>
#include <cstring>
#include <string_view>

#include "zetra/core/Crc32.h"
#include "zetra/core/Diagnostics.h"
#include "zetra/core/ListingNumber.h"
#include "zetra/core/ObjectWriter.h"
#include "zetra/core/Options.h"
#include "zetra/core/TextFormat.h"
#include "zetra/script/ClassSymbols.h"
#include "zetra/script/CodeLines.h"
#include "zetra/script/CompiledScript.h"
#include "zetra/script/InstructionDecoder.h"
#include "zetra/script/InstructionEncoder.h"
#include "zetra/script/TextEscapes.h"
#include "zetra/tables/BytecodeTables.h"
#include "zetra/tables/Opcodes.h"

namespace zetra {

using namespace std::string_view_literals;

namespace {

constexpr int kError = static_cast<int>(MessageKind::Error);

// "#Volume", "ENDV", "#Module" and "ENDM": the lines around the blocks, part of none.
bool IsFolderLine(const std::string& word) {
  return word.starts_with("#Vol") || word.starts_with("ENDV") || word.starts_with("#Mod") || word.starts_with("ENDM");
}

// The escape of a text that begins at the backslash just read (TextEscapes.h), or nullopt.
std::optional<TextEscape> EscapeAhead(ListingText& text) {
  char ahead[5] = {'\\'};
  std::size_t size = 1;
  for (int c; size < sizeof ahead && (c = text.Peek(size - 1)) != ListingText::kEnd; ++size)
    ahead[size] = static_cast<char>(c);
  return EscapeAt(std::string_view(ahead, size));
}

bool IsDigit(char c) { return c >= '0' && c <= '9'; }

// Option `i`'s stack counts, "(%02d)" five times ("(00)(01)(00)(00)(00)").
bool IsStateColumn(std::string_view word) {
  for (int group = 0; group < 5; ++group) {
    if (word.empty() || word[0] != '(') return false;
    std::size_t k = 1;
    if (k < word.size() && word[k] == '-') ++k;
    const std::size_t digits = k;
    while (k < word.size() && IsDigit(word[k])) ++k;
    if (k == digits || k >= word.size() || word[k] != ')') return false;
    word.remove_prefix(k + 1);
  }
  return word.empty();
}

bool IsUpperHex(char c) { return IsDigit(c) || (c >= 'A' && c <= 'F'); }

// Option `h`'s number column, "OP_%04X".
bool IsNumberColumn(std::string_view word) {
  return word.size() == 7 && word.starts_with("OP_") && IsUpperHex(word[3]) && IsUpperHex(word[4]) &&
         IsUpperHex(word[5]) && IsUpperHex(word[6]);
}

// One of option `h`'s operand columns after the number column: a word as "%04X", or "....".
bool IsOperandColumn(std::string_view word) {
  return word == "...." ||
         (word.size() == 4 && IsUpperHex(word[0]) && IsUpperHex(word[1]) && IsUpperHex(word[2]) && IsUpperHex(word[3]));
}

// Whether the word starts with one of the keywords of the listing's header lines.
bool IsKeyword(const std::string& word) {
  if (word.size() < 4) return false;
  const std::string_view head(word.data(), 4);
  switch (word[0]) {
    case 'P': return head == "Publ" || head == "Priv";
    case 'D': return head == "Defa";
    case '#': return head == "#Vol" || head == "#Mod" || head == "#Scr" || head == "#CRC";
    case 'E': return head == "ENDV" || head == "ENDM";
    default: return false;
  }
}

// "_ERROR_%X": the number an error-form name carries, read whole ("_ERROR" alone stands for 0);
// nullopt for a name whose rest is no such number ("_ERROR_1zz").
std::optional<std::int64_t> ErrorFormValue(std::string_view name) {
  constexpr std::string_view kBare = "_ERROR", kPrefix = "_ERROR_";
  if (name == kBare) return 0;
  if (!name.starts_with(kPrefix)) return std::nullopt;
  return ReadNumber(name.substr(kPrefix.size()), kHexWord);
}

}  // namespace

ScriptAssembler::ScriptAssembler(RunContext& run, std::string listingName)
    : run_(run), listingName_(std::move(listingName)), objects_(run, listingName_, 'c') {}

void ScriptAssembler::Report(int code, const std::string& detail) { ReportAt(text_->Line, code, detail); }

void ScriptAssembler::ReportAt(int line, int code, const std::string& detail) {
  failed_ = true;
  run_.Diag.Report(listingName_, line, kError, code, detail.empty() ? nullptr : detail.c_str());
}

void ScriptAssembler::Grow(std::size_t size) {
  size_ = size;
  if (size_ > kMaxCode && !broken_) {
    Report(error::kSize, script_);
    broken_ = true;
  }
}

void ScriptAssembler::ClearBlock() {
  script_.clear();
  defaultClass_.clear();
  classes_.clear();
  size_ = 0;
  labels_.clear();
  labelIndex_.clear();
  branches_.clear();
  listed_.clear();
  ended_ = false;
  broken_ = false;
  failed_ = false;
  startLine_ = 0;
  instruction_.reset();
  numberColumn_.reset();
  volumeLines_ = moduleLines_ = crcLines_ = scriptLines_ = defaultLines_ = 0;
  volume_.clear();
  module_.clear();
  listedCrc_ = 0;
  refusedByBlockBefore_ = false;
}

void ScriptAssembler::BeginInstruction(int number, std::string name, int line) {
  CheckOperandsGiven();
  instruction_ = Instruction{std::move(name), line, OperandsOf(number), 0};
  CodeInstruction& in = listed_.emplace_back();
  in.Number = std::max(number, 0);  // a CALL whose number was refused stands as a word 0
  in.Line = instruction_->Line;
  in.Index = listed_.size() - 1;
}

void ScriptAssembler::ListOperand(int kind, std::uint64_t value, std::string bytes) {
  CodeOperand operand;
  operand.Kind = kind;
  operand.Value = value;
  operand.Bytes = std::move(bytes);
  const std::size_t end = EncodedOperandEnd(operand, size_);
  // An operand of no instruction (reported) goes on with the instruction before it.
  if (!listed_.empty()) listed_.back().Operands.push_back(std::move(operand));
  Grow(end);
}

void ScriptAssembler::CheckOperandsGiven() {
  if (!instruction_) return;
  const Instruction& in = *instruction_;
  if (in.Given < in.Kinds.size() && in.Kinds[in.Given] != OperandNone)
    ReportAt(in.Line, error::kSyntax,
             Format("%s without its %s operand", in.Name.c_str(), OperandKindName(in.Kinds[in.Given])));
  instruction_.reset();
}

void ScriptAssembler::OffItsLine(const char* what) {
  if (!instruction_ || instruction_->OffLine) return;
  instruction_->OffLine = true;
  ReportAt(instruction_->Line, error::kSyntax,
           Format("%s without its %s on its line: an instruction stands whole on one line", instruction_->Name.c_str(),
                  what));
}

void ScriptAssembler::TakeOperand(const std::string& kind) {
  if (!instruction_) {
    ReportAt(WordLine(), error::kSyntax, Format("%s operand of no instruction", kind.c_str()));
    return;
  }
  Instruction& in = *instruction_;
  if (WordLine() != in.Line) OffItsLine((kind + " operand").c_str());
  const OperandKind wanted = in.Given < in.Kinds.size() ? in.Kinds[in.Given] : OperandNone;
  if (wanted == OperandNone)
    ReportAt(WordLine(), error::kSyntax,
             Format("%s operand after %s, which takes %s", kind.c_str(), in.Name.c_str(),
                    in.Given == 0 ? "none" : "no more"));
  else if (OperandKindOfName(kind) != wanted)
    ReportAt(WordLine(), error::kSyntax,
             Format("%s takes %s here, not %s", in.Name.c_str(), OperandKindName(wanted), kind.c_str()));
  ++in.Given;
}

void ScriptAssembler::CallName(int number) {
  // The word after "<number," closes the call: the name the table gives its number, and ">".
  // (The compiler writes a call by number as "func_<hex number>..." of the same number.)
  const int line = WordLine();
  if (text_->WordEndedLine()) OffItsLine("<number, name>");
  text_->ReadWord(operandWord_);
  const std::string& word = operandWord_;
  const bool closed = !word.empty() && word.back() == '>';
  const std::string_view name = closed ? std::string_view(word).substr(0, word.size() - 1) : std::string_view();
  const SysCallRow* row = number > 0 ? SysCallTable.RowOfNumber(number) : nullptr;
  if (!closed) {
    ReportAt(line, error::kSyntax, Format("CALL <%d, %s> is not <number, name>", number, Shown(word).c_str()));
    return;
  }
  if (!row) return;  // the number was refused
  bool byNumber = false;
  if (name.starts_with("func_")) {
    const std::size_t end = std::min(name.find('_', 5), name.size());
    const std::optional<std::int64_t> named =
        ReadNumber(name.substr(5, end - 5), NumberField{NumberForm::Hex, kFirstSysCallNumber, kLastSysCallNumber});
    byNumber = named == number;
  }
  if (name != row->Name && !byNumber)
    ReportAt(line, error::kSyntax,
             Format("CALL <%d, %s>: system call %d is %s", number, Shown(std::string(name)).c_str(), number,
                    *row->Name ? row->Name : "nameless"));
}

void ScriptAssembler::Assemble(ListingText& listing) {
  text_ = &listing;
  listing.Line = 1;
  run_.Diag.FinalPass = true;
  run_.Print(Format("%13s Analysis\n", listingName_.c_str()));
  ClearBlock();
  lastWordLine_ = 0;
  code_.reserve(kMaxCode);  // the block's code, made once its labels are known
  while (!listing.AtEnd()) {
    listing.ReadWord(word_);
    Word(word_);
    if (const int line = listing.TakeZeroByte()) RefuseZeroByte(line);
  }
  if (numberColumn_) ColumnWithoutInstruction();
  WritePending();
  for (const HeldObject& object : objects_.Release())
    WriteRebuiltObject(run_, object.Block, object.Bytes, run_.Opt.Has('C'));
  // A block the listing ends inside of (before the SHT operand of its "ENDS") is not written.
  if (!between_ && !refusedByBlockBefore_)
    ReportAt(startLine_, error::kSyntax, Format("%s ends without its ENDS: the listing ends inside it", BlockName().c_str()));
  if (!shownModule_.empty()) run_.Progress(Format("\tEndMod %s\n", Shown(shownModule_).c_str()));
  if (!shownVolume_.empty()) run_.Progress(Format("EndVol %s\n", Shown(shownVolume_).c_str()));
  text_->EndCapture();
  text_ = nullptr;
}

void ScriptAssembler::Word(const std::string& word) {
  if (word.empty()) return;
  const int line = WordLine();
  const bool lineHead = line != lastWordLine_;
  lastWordLine_ = line;
  // Option `h`'s columns stand between their number column and the instruction of their line.
  if (numberColumn_) {
    if (numberColumn_->Line == line && numberColumn_->Words < 4 && IsOperandColumn(word)) {
      ++numberColumn_->Words;
      return;
    }
    if (numberColumn_->Line != line || (word != "CALL"sv && !NumberOfMnemonic(word))) ColumnWithoutInstruction();
    numberColumn_.reset();
  }
  // ";..." and a "//" word are comments: the rest of the line is passed over.
  if (word[0] == ';' || word == "//"sv) {
    if (!text_->WordEndedLine()) text_->SkipLine();
    return;
  }
  const bool opensBlock = word.starts_with("#Vol") || word.starts_with("#Mod") || word.starts_with("#Scr");
  if (between_) {
    // Between two blocks (and before the first) stand only comments: a block begins with its
    // "#Volume", "#Module" or "#Script" line, and takes nothing of the block before it.
    if (opensBlock) {
      BeginBlock(word);
    } else {
      if (!word.starts_with("ENDV") && !word.starts_with("ENDM")) StrayWord(word);
      if (!text_->WordEndedLine()) text_->SkipLine();
      return;
    }
  } else if (opensBlock) {
    const int* seen = word.starts_with("#Vol") ? &volumeLines_ : word.starts_with("#Mod") ? &moduleLines_ : &scriptLines_;
    if (BodyBegun() || *seen > 0) RunInto(word);
  }
  if (word.back() == ':') {
    CheckOperandsGiven();
    if (labelIndex_.find(word) != labelIndex_.end()) {
      // Which of the two a branch meant cannot be told: the block is not written.
      ReportAt(WordLine(), error::kLabel,
               Format("label %s defined twice in script <%s>", Shown(word).c_str(), Shown(script_).c_str()));
      return;
    }
    if (labels_.size() >= kMaxLabels) {
      Report(error::kLabel, word);
      broken_ = true;
      return;
    }
    labelIndex_.emplace(word, labels_.size());
    labels_.push_back({word, static_cast<int>(listed_.size())});
    return;
  }
  if (IsKeyword(word)) {
    Keyword(word);
    return;
  }
  if (word == "CALL"sv) {
    // "<number," of "CALL     <number, name>": a system call's number, which is the instruction.
    text_->ReadWord(word_);
    while (word_.empty() && !text_->AtEnd()) text_->ReadWord(word_);  // refused below: not on its line
    const int callLine = word_.empty() ? line + 1 : WordLine();
    constexpr NumberField kSysCall{NumberForm::Decimal, kFirstSysCallNumber, kLastSysCallNumber};
    const bool framed = word_.size() > 2 && word_.front() == '<' && word_.back() == ',';
    const std::string digits = framed ? word_.substr(1, word_.size() - 2) : word_;
    const std::optional<std::int64_t> number = framed ? ReadNumber(digits, kSysCall) : std::nullopt;
    BeginInstruction(number ? static_cast<int>(*number) : -1, "CALL", line);
    if (callLine != line) OffItsLine("<number, name>");
    if (!framed)
      ReportAt(WordLine(), error::kSyntax, Format("CALL <%s> is not <number, name>", Shown(word_).c_str()));
    else if (!number)
      ReportAt(WordLine(), error::kBadNumber, "CALL " + NumberProblem(digits, kSysCall));
    Grow(size_ + 2);
    if (framed) CallName(static_cast<int>(number.value_or(0)));
    return;
  }
  if (word.size() == 3 && OperandKindOfName(word)) {
    Operand(word);
    return;
  }
  if (const std::optional<int> number = NumberOfMnemonic(word)) {
    BeginInstruction(*number, word, line);
    Grow(size_ + 2);
    if (*number == kENDS) ended_ = true;
    return;
  }
  // Inside a block every word is code, a label, a header line or a column the decompile writes at
  // the head of an instruction's line. A word that is none of them (an opcode the decompile could
  // not name, a column where no listing writes one) has no place in the script: leaving it out
  // would rebuild other code.
  if (HeadColumn(word, line, lineHead)) return;
  ReportAt(line, error::kSyntax,
           Format("<%s> is no instruction, so %s cannot hold it", Shown(word).c_str(), BlockName().c_str()));
}

bool ScriptAssembler::HeadColumn(const std::string& word, int line, bool first) {
  if (first && IsStateColumn(word)) return true;  // option `i`'s counts: the line's first word
  // Option `h`'s number column: before the instruction of its line.
  if (!IsNumberColumn(word) || (!listed_.empty() && listed_.back().Line == line)) return false;
  numberColumn_ = NumberColumn{word, line, 0};
  return true;
}

void ScriptAssembler::ColumnWithoutInstruction() {
  ReportAt(numberColumn_->Line, error::kSyntax,
           Format("<%s> is the number column of an instruction, but no instruction follows it on its line",
                  numberColumn_->Word.c_str()));
  numberColumn_.reset();
}

void ScriptAssembler::Keyword(const std::string& word) {
  std::string value;
  const int keywordLine = WordLine();
  const bool takesValue = !word.starts_with("ENDV") && !word.starts_with("ENDM");
  // The names of the header lines may be quoted (a name with a blank).
  const bool named = word.starts_with("#Vol") || word.starts_with("#Mod") || word.starts_with("#Scr");
  bool closed = true;
  if (named)
    text_->ReadName(value, closed);
  else if (takesValue)
    text_->ReadWord(value);
  if (!closed)
    ReportAt(keywordLine, error::kSyntax, Format("%s <%s> without its closing quote", word.c_str(), Shown(value).c_str()));
  if (!PlacingLineFits(word, value, keywordLine)) return;
  const bool classLine = word.starts_with("Publ") || word.starts_with("Priv") || word.starts_with("Defa");
  if (classLine && script_.empty()) {
    // Whose it is cannot be told: the block before ended at its ENDS, and this one has no name yet.
    ReportAt(keywordLine, error::kSyntax,
             Format("%s %s before the #Script line of its block", word.c_str(), Shown(value).c_str()));
    return;
  }
  if (word.starts_with("Publ") || word.starts_with("Priv")) {
    const int index = FindClassIndex(run_.Classes, value, 0);
    if (index < 0) Report(error::kClassNotFound, value);
    if (classes_.size() >= kMaxClasses) {
      Report(error::kClassCount, value);
      broken_ = true;
      return;
    }
    classes_.push_back({value, index, word.starts_with("Priv")});
  } else if (word.starts_with("Defa")) {
    defaultClass_ = value;
    if (FindClassIndex(run_.Classes, value, 0) < 0) Report(error::kClassNotFound, value);
  } else if (word.starts_with("#Vol")) {
    volume_ = value;
    if (value != shownVolume_) {
      shownVolume_ = value;
      run_.Progress(Format("Volume %s\n", Shown(value).c_str()));
    }
  } else if (word.starts_with("ENDV")) {
    volume_.clear();
  } else if (word.starts_with("#Mod")) {
    module_ = value;
    if (value != shownModule_) {
      if (!shownModule_.empty()) run_.Progress(Format("\tEndMod %s\n", Shown(shownModule_).c_str()));
      run_.Progress(Format("\tModule %s\n", Shown(value).c_str()));
      shownModule_ = value;
    }
  } else if (word.starts_with("ENDM")) {
    module_.clear();
  } else if (word.starts_with("#Scr")) {
    ++scriptLines_;
    script_ = value;
    run_.Progress(Format("\t\tScript %s\n", Shown(script_).c_str()));
  } else if (word.starts_with("#CRC")) {
    if (const std::optional<std::int64_t> crc = ReadNumber(value, kHexLong))
      listedCrc_ = static_cast<std::uint32_t>(*crc);
    else
      ReportAt(keywordLine, error::kBadNumber, "#CRC32 " + NumberProblem(value, kHexLong));
  }
}

bool ScriptAssembler::PlacingLineFits(const std::string& word, const std::string& value, int line) {
  // The lines that place a block's script stand before its code, each once: a block holds one
  // script of one module.
  const bool folder = IsFolderLine(word);
  const bool bodyBegun = !defaultClass_.empty() || !classes_.empty() || BodyBegun();
  // (Code before a block's "#Script" is its own: the compiler of old wrote a script's first comment
  // before its header.)
  if (folder && bodyBegun && !script_.empty()) {
    ReportAt(line, error::kSyntax,
             Format("%s %s inside script <%s>: a block's place stands before its code", word.c_str(),
                    Shown(value).c_str(), Shown(script_).c_str()));
    return false;
  }
  int* count = word.starts_with("#Vol")   ? &volumeLines_
               : word.starts_with("#Mod") ? &moduleLines_
               : word.starts_with("#CRC") ? &crcLines_
               : word.starts_with("Defa") ? &defaultLines_
                                          : nullptr;
  if (count && ++*count > 1) {
    ReportAt(line, error::kSyntax,
             Format("a second %s line in the block of script <%s>", word.c_str(), Shown(script_).c_str()));
    return false;
  }
  return true;
}

void ScriptAssembler::Operand(const std::string& kind) {
  TakeOperand(kind);
  const bool kindEndedLine = text_->WordEndedLine();
  if (kind == "STR"sv) {
    if (kindEndedLine) OffItsLine("STR operand");
    StringOperand();
    return;
  }
  std::string& word = operandWord_;
  text_->ReadWord(word);
  if (kindEndedLine || word.empty()) {
    OffItsLine((kind + " operand").c_str());
    while (word.empty() && !text_->AtEnd()) text_->ReadWord(word);  // taken from where it stands, refused
  }
  // A number its operand cannot hold is refused (the block is not written), never cut to it.
  auto number = [&](const NumberField& field) -> std::uint32_t {
    const std::optional<std::int64_t> value = ReadNumber(WithoutValueMarker(word), field);
    if (!value) {
      ReportAt(WordLine(), error::kBadNumber, kind + " " + NumberProblem(word, field));
      return 0;
    }
    return static_cast<std::uint32_t>(*value);
  };
  const std::uint64_t next = listed_.size();  // the instruction after this one, from 0
  if (kind == "SHT"sv) {
    ListOperand(OperandSHT, number(kShortOperand) & 0xFFFF);
    if (ended_) FinishBlock();
  } else if (kind == "INT"sv) {
    ListOperand(OperandINT, number(kIntOperand));
  } else if (kind == "FLT"sv || kind == "DBL"sv) {
    const std::optional<double> read = ReadReal(word);
    if (!read) ReportAt(WordLine(), error::kBadNumber, kind + " " + RealProblem(word));
    ListOperand(kind == "FLT"sv ? OperandFLT : OperandDBL, std::bit_cast<std::uint64_t>(read.value_or(0.0)));
  } else if (kind == "HND"sv) {
    HandleOperand(word);
  } else if (kind == "OF7"sv) {
    // A signed distance in instructions ("+5", "-4": the branch goes to the instruction that many
    // after the next one), written where no line of the script holds the target; otherwise a
    // label, which a line of the block must define.
    if (!word.empty() && word[0] == '@') {
      // "@<n>": the n-th instruction of the script (1 from the first), wherever it stands.
      constexpr NumberField kPosition{NumberForm::Decimal, 1, 0xFFFF};
      const std::optional<std::int64_t> position = ReadNumber(std::string_view(word).substr(1), kPosition);
      if (!position) ReportAt(WordLine(), error::kBadNumber, kind + " " + NumberProblem(word, kPosition));
      ListOperand(OperandOF7, position ? static_cast<std::uint64_t>(*position - 1) : next);
      return;
    }
    if (!word.empty() && (word[0] == '+' || word[0] == '-')) {
      constexpr NumberField kDistance{NumberForm::Decimal, -0x8000, 0x7FFF};
      const std::optional<std::int64_t> distance = ReadNumber(word, kDistance);
      if (!distance) ReportAt(WordLine(), error::kBadNumber, kind + " " + NumberProblem(word, kDistance));
      ListOperand(OperandOF7, (next + static_cast<std::uint64_t>(distance.value_or(0))) & 0xFFFF);
      return;
    }
    if (branches_.size() >= kMaxBranches) {
      Report(error::kLabel, word);
      broken_ = true;
    } else {
      // The instruction it reaches is known once the block's labels are.
      const std::size_t listed = listed_.empty() ? 0 : listed_.size() - 1;
      const std::size_t slot = listed_.empty() ? 0 : listed_.back().Operands.size();
      branches_.push_back({word + ":", WordLine(), listed, slot});
    }
    ListOperand(OperandOF7, next);  // the next instruction until its label is known
  }
}

void ScriptAssembler::StringOperand() {
  // The text stands between "<" and ">" on the operand's line: one left open is refused, never
  // taken as closed at the line's end (nor run on into the next lines).
  int c;
  while ((c = text_->Get()) != ListingText::kEnd && c != '<' && c != '\n' && c <= ' ') {
  }
  const std::size_t at = size_;
  const int line = text_->Line;
  Grow(at + 2);  // its length word
  std::string text, raw;
  auto unclosed = [&] {
    Grow(at + 2 + text.size());
    if (c != ListingText::kEnd) text_->Unget();  // the line end is counted by the next word
    Report(error::kSyntax, "STR: a text without its <...>");
  };
  if (c != '<') {
    unclosed();
    return;
  }
  text_->Tap(&raw);  // the text as written, for a message
  while ((c = text_->Get()) != ListingText::kEnd && c != '>') {
    if (c == '\n') break;
    if (c == '\\') {
      if (const std::optional<TextEscape> escape = EscapeAhead(*text_)) {
        for (std::size_t k = 1; k < escape->Length; ++k) text_->Get();
        c = static_cast<unsigned char>(escape->Byte);
      } else {
        text += '\\';
        c = text_->Get();
        if (c == ListingText::kEnd || c == '>' || c == '\n') break;
      }
    }
    text += static_cast<char>(c);
  }
  text_->Tap(nullptr);
  if (c != '>') {
    unclosed();
    return;
  }
  raw.pop_back();  // its ">"
  size_ = at;
  ListOperand(OperandSTR, 0, std::move(text));
  TextFollowed(raw, line);
}

void ScriptAssembler::TextFollowed(const std::string& raw, int line) {
  // After the closing ">" only blanks and a comment (";..." or a "//" word) may stand on the line.
  auto lineEnd = [](int c) { return c == ListingText::kEnd || c == '\n' || c == '\r'; };
  int c;
  while (!lineEnd(c = text_->Peek(0)) && c <= ' ') text_->Get();
  if (lineEnd(c) || c == ';') return;
  if (c == '/' && text_->Peek(1) == '/' && (lineEnd(text_->Peek(2)) || text_->Peek(2) <= ' ')) return;
  // The rest of the line is read with the refusal: it is no word of its own.
  std::string rest;
  while (!lineEnd(c = text_->Peek(0))) rest += static_cast<char>(text_->Get());
  while (!rest.empty() && static_cast<unsigned char>(rest.back()) <= ' ') rest.pop_back();
  ReportAt(line, error::kSyntax,
           Format("STR <%s> ends at its first >, and <%s> stands after it on its line: only a comment may follow a "
                  "text (a > inside a text is written \\f)",
                  Shown(raw).c_str(), Shown(rest).c_str()));
}

void ScriptAssembler::HandleOperand(const std::string& word) {
  // "<class.variable>", the whole word.
  std::string_view inner = word;
  const bool framed = inner.size() > 2 && inner.front() == '<' && inner.back() == '>' &&
                      inner.find('>') == inner.size() - 1 && inner.find('.') != std::string_view::npos;
  if (!framed) ReportAt(WordLine(), error::kSyntax, Format("HND %s is not <class.variable>", Shown(word).c_str()));
  if (!inner.empty() && inner.front() == '<') inner.remove_prefix(1);
  if (const std::size_t close = inner.find('>'); close != std::string_view::npos) inner = inner.substr(0, close);
  // An error form whose number is refused (read as 0 meanwhile: the block is not written).
  auto errorForm = [&](std::string_view name) {
    const std::optional<std::int64_t> value = ErrorFormValue(name);
    if (!value) ReportAt(WordLine(), error::kBadNumber, "HND " + NumberProblem(name, kHexWord));
    return static_cast<int>(value.value_or(0));
  };
  const std::size_t firstDot = inner.find('.'), lastDot = inner.rfind('.');
  const std::string_view classPart = inner.substr(0, firstDot);
  const std::string_view variablePart = lastDot == std::string_view::npos ? inner : inner.substr(lastDot + 1);

  int slot = -1, symbolIndex = -1;
  for (std::size_t k = 0; k < classes_.size(); ++k)
    if (classes_[k].Name == classPart) {
      slot = static_cast<int>(k);
      symbolIndex = classes_[k].SymbolIndex;
      break;
    }
  if (slot < 0) {
    if (classPart.starts_with("_ERROR")) {
      slot = errorForm(classPart);
      if (static_cast<std::size_t>(slot) < classes_.size())
        symbolIndex = classes_[static_cast<std::size_t>(slot)].SymbolIndex;
    } else {
      Report(error::kClassNotFound, std::string(classPart));
      slot = static_cast<int>(classes_.size());
      symbolIndex = FindClassIndex(run_.Classes, classPart, 0);
    }
  }
  int index = FindVarIndex(run_.Classes, symbolIndex, variablePart);
  if (index < 0) {
    if (variablePart.starts_with("_ERROR")) {
      index = errorForm(variablePart);
    } else {
      Report(error::kVarNotFound, std::string(variablePart));
      index = 0xFFFF;
    }
  }
  ListOperand(OperandHND, (static_cast<std::uint64_t>(slot) & 0xFFFF) << 16 | (static_cast<unsigned>(index) & 0xFFFF));
}

void ScriptAssembler::RefuseZeroByte(int line) {
  // Read as a blank, the byte would split a word into two: the block it stands in is refused (a
  // finished block too, when it stands after its ENDS before any other block begins).
  if (between_) {
    run_.Diag.Report(listingName_, line, kError, error::kSyntax, "a 0 byte in the line");
    pending_.reset();
    return;
  }
  ReportAt(line, error::kSyntax, "a 0 byte in the line");
}

std::string ScriptAssembler::BlockName() const {
  if (!script_.empty()) return Format("script <%s>", Shown(script_).c_str());
  return Format("the block of line %d", startLine_);
}

void ScriptAssembler::BeginBlock(const std::string& word) {
  WritePending();  // nothing but comments followed its ENDS
  ClearBlock();
  between_ = false;
  startLine_ = WordLine();
  // The block's lines as they stand, for its read-back.
  blockText_ = word + (text_->WordEndedLine() ? "\n" : " ");
  text_->BeginCapture(&blockText_);
}

void ScriptAssembler::StrayWord(const std::string& word) {
  // A line between blocks may be code the block before goes on with past its ENDS, or the head
  // of the next block without its header lines: neither block takes it, and the block before
  // is not rebuilt without it. The first such line after a block is named.
  pending_.reset();
  if (strayReported_) return;
  strayReported_ = true;
  const std::string where = lastScript_.empty() ? std::string("before the first script block")
                                                : Format("after the ENDS of script <%s>", Shown(lastScript_).c_str());
  run_.Diag.Report(listingName_, WordLine(), kError, error::kSyntax,
                   Format("<%s> stands outside the script blocks, %s: only a comment stands between blocks, and "
                          "a block begins with its #Volume, #Module or #Script line",
                          Shown(word).c_str(), where.c_str())
                       .c_str());
}

void ScriptAssembler::RunInto(const std::string& word) {
  // The block's ENDS (or its end) was lost: the header line begins another block inside it.
  // Neither block is written: the next one's header is not whole, and whose its lines are
  // cannot be told.
  const int line = WordLine();
  const std::string what =
      BodyBegun() ? Format("%s (line %d) ends without its ENDS: %s begins another block inside it", BlockName().c_str(),
                           startLine_, word.c_str())
                  : Format("a second %s line in %s (line %d)", word.c_str(), BlockName().c_str(), startLine_);
  ReportAt(line, error::kSyntax, what + "; neither block is written");
  ClearBlock();
  startLine_ = line;
  failed_ = true;
  refusedByBlockBefore_ = true;
}

void ScriptAssembler::FinishBlock() {
  text_->EndCapture();
  between_ = true;
  strayReported_ = false;
  lastScript_ = script_;
  if (refusedByBlockBefore_) {
    ClearBlock();
    return;
  }
  // A block names its own script and module: nothing of the block before it places it (a block
  // without its module is refused where the listing's objects are named).
  if (script_.empty())
    ReportAt(startLine_, error::kScriptName,
             Format("the block of line %d names no script: its #Script line is missing or empty", startLine_));
  // The CRC-32 a block is compared with is its own, never one an earlier block listed.
  if (crcLines_ == 0)
    ReportAt(startLine_, error::kSyntax, Format("script <%s> without its #CRC32 line", Shown(script_).c_str()));
  for (const Branch& branch : branches_)
    if (labelIndex_.find(branch.Name) == labelIndex_.end())
      ReportAt(branch.Line, error::kLabel,
               Format("no label %s in script <%s>", Shown(branch.Name).c_str(), Shown(script_).c_str()));
  for (const Branch& branch : branches_)
    if (const auto found = labelIndex_.find(branch.Name); found != labelIndex_.end()) {
      const Label& label = labels_[found->second];
      if (branch.Listed < listed_.size() && branch.Slot < listed_[branch.Listed].Operands.size())
        listed_[branch.Listed].Operands[branch.Slot].Value = static_cast<std::uint64_t>(label.Counter) & 0xFFFF;
    }
  // The code the instructions read make; none past the limit (reported where it was passed).
  EncodeInstructions(listed_, code_);
  if (code_.size() > kMaxCode) code_.resize(kMaxCode);

  // A script of the script family that no other block of the listing names.
  if (!keep_ && !script_.empty() && !objects_.Name(RebuiltBlock{volume_, module_, script_, listedCrc_}, startLine_))
    failed_ = true;
  CompiledScript script;
  // The field is written as the listing gives it; a name that does not fit is refused by Write.
  script.DefaultClass = defaultClass_;
  for (const ClassLine& line : classes_) script.Classes.push_back({line.Name, line.Private});
  script.Code = code_;
  std::vector<std::uint8_t> image;
  std::string error;
  if (keep_) {
    // Handed over whatever was reported (an image that cannot be made is handed over empty).
    if (!script.Write(image, &error)) image.clear();
    keep_(RebuiltBlock{volume_, module_, script_, listedCrc_}, std::move(image));
    ClearBlock();
    return;
  }
  if (broken_ || failed_) {
    // Reported where the limit was passed or the error met: an image made in spite of an error
    // would replace the script with other bytes.
  } else if (!script.Write(image, &error)) {
    Report(error::kSizeClassNames, script_ + " " + error);
  } else if (Crc32(image.data(), image.size()) == listedCrc_ && !run_.Opt.Has('C') &&
             VolumeHolds(run_, RebuiltBlock{volume_, module_, script_, listedCrc_})) {
    // Unchanged: nothing to write.
  } else if (!ReadsBack(image)) {
    // Refused where the first instruction that differs was read.
  } else {
    // Written once the next header shows that nothing follows its ENDS.
    WritePending();
    pending_ = Pending{RebuiltBlock{volume_, module_, script_, listedCrc_}, std::move(image)};
  }
  ClearBlock();
}

bool ScriptAssembler::ReadsBack(const std::vector<std::uint8_t>& image) {
  std::string error;
  const std::optional<CompiledScriptView> view = CompiledScriptView::Read(image, &error);
  if (!view) {
    ReportAt(startLine_, error::kNotReadBack,
             Format("script <%s> does not read back: %s", Shown(script_).c_str(), error.c_str()));
    return false;
  }
  // Compared with the block's lines as they stand, read apart from the words assembled.
  const CodeLinesReading lines = ReadCodeLines(blockText_, startLine_, run_.Classes);
  if (lines.ErrorLine != 0) {
    ReportAt(lines.ErrorLine, error::kNotReadBack,
             Format("script <%s> does not read back: %s", Shown(script_).c_str(), lines.Error.c_str()));
    return false;
  }
  const std::vector<CodeInstruction>& listed = lines.Instructions;
  const std::vector<CodeInstruction> decoded = DecodeInstructions(*view);
  const std::optional<std::size_t> at = FirstDifference(listed, decoded);
  if (!at) return true;
  const int line = *at < listed.size() ? listed[*at].Line : listed.empty() ? startLine_ : listed.back().Line;
  ReportAt(line, error::kNotReadBack,
           Format("script <%s> does not read back: instruction %zu, %s, comes back as %s", Shown(script_).c_str(),
                  *at + 1, DescribeInstruction(listed, *at).c_str(), DescribeInstruction(decoded, *at).c_str()));
  return false;
}

void ScriptAssembler::WritePending() {
  if (!pending_) return;
  // Written at the listing's end, when no other block names the script (with option `x` the
  // writer refuses a volume that is not the run's own).
  objects_.Hold(std::move(pending_->block), std::move(pending_->image), 0);
  pending_.reset();
}

}  // namespace zetra
