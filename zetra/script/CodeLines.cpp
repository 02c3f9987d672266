/*
 * Reads a listing block line by line into CodeInstruction values, without assembling it.
 * ReadCodeLines splits the text at newlines and hands each line, with its number, to one
 * LinesReader. LinesReader::Line splits the line into words, skips the counts and number columns,
 * and records labels and class lines. It then builds each instruction with its operands; branches
 * written by label are queued and filled in by Finish once every label is known. Handle operands
 * are resolved against the class lines seen so far and the ClassTable, and reading stops at the
 * first line that fails, so later lines add nothing.
 */
#include "zetra/script/CodeLines.h"

#include <cctype>
#include <cstdlib>
#include <cstring>
#include <map>
#include <optional>

#include "zetra/core/ListingNumber.h"
#include "zetra/core/TextFormat.h"
#include "zetra/script/TextEscapes.h"
#include "zetra/tables/BytecodeTables.h"

namespace zetra {
namespace {

// '\0' counts as a blank, so an embedded NUL separates words like a space, and '\r' lets CRLF text
// read like LF text.
bool IsBlank(char c) { return c == ' ' || c == '\t' || c == '\r' || c == '\0'; }

// The words of a line up to its comment (";..." or a "//" word); a "<...>" text is one word.
std::vector<std::string_view> WordsOf(std::string_view line) {
  std::vector<std::string_view> words;
  std::size_t at = 0;
  while (at < line.size()) {
    if (IsBlank(line[at])) {
      ++at;
      continue;
    }
    std::size_t end = at;
    // A framed text runs to its first '>' even across blanks, so "<a b>" is one word; without a
    // '>' it takes the rest of the line.
    if (line[at] == '<') {
      end = line.find('>', at);
      end = end == std::string_view::npos ? line.size() : end + 1;
    } else {
      while (end < line.size() && !IsBlank(line[end])) ++end;
    }
    const std::string_view word = line.substr(at, end - at);
    // A comment is recognized only at the start of a word: ";x" ends the words, but "a;b" stays
    // one word.
    if (word[0] == ';' || word == "//") break;
    words.push_back(word);
    at = end;
  }
  return words;
}

// The stack counts of option `i`, "(%02d)" five times: the first word of an instruction's line.
bool IsCountsColumn(std::string_view word) {
  int groups = 0;
  while (!word.empty()) {
    const std::size_t close = word.find(')');
    // Each group needs "(" first and at least one character before ")"; a lone minus, as in "(-)",
    // fails the digit check. Example: "(01)(00)(-1)(02)(00)" gives five groups.
    if (word[0] != '(' || close == std::string_view::npos || close < 2) return false;
    std::string_view digits = word.substr(1, close - 1);
    if (digits[0] == '-') digits.remove_prefix(1);
    if (digits.empty() || digits.find_first_not_of("0123456789") != std::string_view::npos) return false;
    word.remove_prefix(close + 1);
    ++groups;
  }
  return groups == 5;
}

bool IsHexWord(std::string_view word) {
  // Only upper-case hex digits count, so "00ff" is no hex word.
  return word.size() == 4 && word.find_first_not_of("0123456789ABCDEF") == std::string_view::npos;
}

// Option `h`'s columns before an instruction's mnemonic: "OP_%04X" of its number, then up to four
// words of its operands ("%04X" each, or "....").
bool IsNumberColumn(std::string_view word) {
  return word.size() == 7 && word.starts_with("OP_") && IsHexWord(word.substr(3));
}
bool IsOperandColumn(std::string_view word) { return word == "...." || IsHexWord(word); }

// A "<...>" word closed on its line.
bool Framed(std::string_view word) { return word.size() >= 2 && word.front() == '<' && word.back() == '>'; }

// The keywords of the header lines, by their first four letters.
bool IsHeaderWord(std::string_view word) {
  // These are matched as prefixes, so any word that begins with these letters, such as "Private",
  // ends the reading of its line.
  static const char* const kHeads[] = {"Publ", "Priv", "Defa", "#Vol", "#Mod", "#Scr", "#CRC", "ENDV", "ENDM"};
  for (const char* head : kHeads)
    if (word.starts_with(head)) return true;
  return false;
}

std::optional<int> InstructionNumber(std::string_view word) {
  // Opcodes are numbered by their row, and operators follow at kFirstOperatorNumber plus their
  // row, so a mnemonic found in both tables reads as the opcode.
  for (int k = 0; k < kOpcodeCount; ++k)
    if (word == OpcodeTable[k].Mnemonic) return k;
  for (int k = 0; k < kOperatorCount; ++k)
    if (word == OperatorTable[k].Mnemonic) return kFirstOperatorNumber + k;
  return std::nullopt;
}

// The bytes of a "<...>" text (TextEscapes.h).
std::string OperandBytes(std::string_view word) {
  // A word without its closing '>' keeps everything after the '<'.
  const std::size_t inside = word.size() >= 2 && word.back() == '>' ? word.size() - 2 : word.size() - 1;
  return TextBytes(word.substr(1, inside));
}

// "_ERROR_%X": the number of an error-form name ("_ERROR" alone: 0).
std::optional<std::int64_t> ErrorForm(std::string_view name) {
  if (name == "_ERROR") return 0;
  if (!name.starts_with("_ERROR_")) return std::nullopt;
  // Example: "_ERROR_1A" reads as 0x1A.
  return ReadNumber(name.substr(7), kHexWord);
}

class LinesReader {
 public:
  explicit LinesReader(const ClassTable& classes) : classes_(classes) {}
  void Line(std::string_view line, int number);
  CodeLinesReading Finish();

 private:
  struct Branch {
    std::size_t Instruction, Operand;
    std::string Label;
  };
  void Operand(OperandKind kind, std::string_view value, std::uint64_t& out, std::string& bytes);
  // The line `line` is not read: what is wrong with it (the first such line only).
  void Fail(int line, std::string what);
  std::uint64_t Handle(std::string_view word) const;

  const ClassTable& classes_;
  CodeLinesReading out_;
  // Names from the Publ/Priv lines, in the order they came; a name's position is the class slot
  // that a handle stores.
  std::vector<std::string> classLines_;
  // Maps a label name to the index of the instruction that follows the label, whether on the same
  // line or a later one; a label defined twice keeps its last position.
  std::map<std::string, std::size_t, std::less<>> labels_;
  // Branches written by label, resolved in Finish so that labels defined after their use are still
  // found.
  std::vector<Branch> branches_;
};

void LinesReader::Fail(int line, std::string what) {
  // Only the first failure is kept. A nonzero ErrorLine also stops Line from reading any further
  // words, on this line or on later ones.
  if (out_.ErrorLine != 0) return;
  out_.ErrorLine = line;
  out_.Error = std::move(what);
}

void LinesReader::Line(std::string_view line, int number) {
  const std::vector<std::string_view> words = WordsOf(line);
  bool instructionBegun = false;  // the columns of options `i` and `h` stand before it
  for (std::size_t k = 0; k < words.size() && out_.ErrorLine == 0;) {
    const std::string_view word = words[k];
    // A header line ends here. A Publ/Priv line adds the word after the keyword to the class
    // lines.
    if (IsHeaderWord(word)) {
      if ((word.starts_with("Publ") || word.starts_with("Priv")) && k + 1 < words.size())
        classLines_.emplace_back(words[k + 1]);
      return;
    }
    // The counts column is taken only as the first word of the line.
    if (k == 0 && IsCountsColumn(word)) {
      ++k;
      continue;
    }
    // The label gets the number of instructions read so far, which is the index the next
    // instruction will get.
    if (word.back() == ':' && word[0] != '<') {
      labels_[std::string(word.substr(0, word.size() - 1))] = out_.Instructions.size();
      ++k;
      continue;
    }
    // The number column and up to four operand words after it are skipped only when a CALL or a
    // mnemonic follows. Once an instruction has been read on this line, a later OP_ word is read
    // as an instruction and fails.
    if (!instructionBegun && IsNumberColumn(word)) {
      std::size_t next = k + 1;
      while (next < words.size() && next <= k + 4 && IsOperandColumn(words[next])) ++next;
      if (next >= words.size() || (words[next] != "CALL" && !InstructionNumber(words[next])))
        return Fail(number,
                    Format("the column %s stands before no instruction of its line", std::string(word).c_str()));
      k = next;
      continue;
    }
    std::optional<int> instruction;
    if (word == "CALL" && k + 1 < words.size() && Framed(words[k + 1])) {
      // atoi reads only the leading digits after '<', so "CALL <451, Module_Load>" gives 451 and
      // the name is ignored.
      instruction = std::atoi(std::string(words[k + 1].substr(1)).c_str());
      k += 2;
    } else if ((instruction = InstructionNumber(word))) {
      ++k;
    } else {
      return Fail(number, Format("<%s> is no instruction", std::string(word).c_str()));
    }
    instructionBegun = true;
    CodeInstruction in;
    in.Number = *instruction;
    in.Line = number;
    // Operands are read in the order OperandsOf lists them. Each needs its kind name (such as
    // "SHT") and then its value, both on this line.
    for (const OperandKind kind : OperandsOf(*instruction)) {
      if (kind == OperandNone) continue;
      if (k + 1 >= words.size() || words[k] != OperandKindName(kind)) {
        return Fail(number, Format("%s of this line without its %s operand on its line", std::string(word).c_str(),
                                   OperandKindName(kind)));
      }
      if ((kind == OperandSTR || kind == OperandHND) && !Framed(words[k + 1]))
        return Fail(number,
                    Format("%s %s is not <...> on its line", OperandKindName(kind), std::string(words[k + 1]).c_str()));
      // A text ends at its first ">": after it the line holds a comment at most.
      if (kind == OperandSTR && k + 2 < words.size())
        return Fail(number, Format("STR %s is followed by <%s> on its line", std::string(words[k + 1]).c_str(),
                                   std::string(words[k + 2]).c_str()));
      CodeOperand operand;
      operand.Kind = kind;
      // A target that starts with none of '@', '+' or '-' is a label. Its place is queued: this
      // instruction's index, which it gets when pushed below, and its operand index. The value
      // itself is left for Finish.
      if (kind == OperandOF7 && words[k + 1][0] != '@' && words[k + 1][0] != '+' && words[k + 1][0] != '-')
        branches_.push_back({out_.Instructions.size(), in.Operands.size(), std::string(words[k + 1])});
      else
        Operand(kind, words[k + 1], operand.Value, operand.Bytes);
      // A relative target becomes an absolute index, like a label or "@n". With this instruction
      // at index 4, "-2" reads as -2 and gives (4 + 1 - 2) & 0xFFFF = 3.
      if (kind == OperandOF7 && (words[k + 1][0] == '+' || words[k + 1][0] == '-'))
        operand.Value = (out_.Instructions.size() + 1 + operand.Value) & 0xFFFF;
      in.Operands.push_back(std::move(operand));
      k += 2;
    }
    // Several instructions may follow one another on one line; the loop goes on with the next
    // word.
    out_.Instructions.push_back(std::move(in));
  }
}

void LinesReader::Operand(OperandKind kind, std::string_view value, std::uint64_t& out, std::string& bytes) {
  switch (kind) {
    case OperandSHT:
      // An unreadable number becomes 0, and the value is masked to the operand's width, so a value
      // read as -1 is stored as 0xFFFF.
      out = static_cast<std::uint64_t>(ReadNumber(WithoutValueMarker(value), kShortOperand).value_or(0)) & 0xFFFF;
      break;
    case OperandINT:
      out = static_cast<std::uint64_t>(ReadNumber(WithoutValueMarker(value), kIntOperand).value_or(0)) & 0xFFFFFFFF;
      break;
    case OperandFLT:
    case OperandDBL: {
      // FLT and DBL both keep the bit pattern of the double that strtod gives, so equal reals
      // compare equal whichever width is written. Text that strtod cannot read gives 0.0.
      const double real = std::strtod(std::string(value).c_str(), nullptr);
      std::memcpy(&out, &real, sizeof out);
      break;
    }
    case OperandSTR: bytes = OperandBytes(value); break;
    case OperandHND: out = Handle(value); break;
    case OperandOF7:
      // "@n": the n-th instruction; "+n", "-n": that many after the next one (added by the caller).
      if (value[0] == '@')
        out = static_cast<std::uint64_t>(ReadNumber(value.substr(1), {NumberForm::Decimal, 1, 0xFFFF}).value_or(1) - 1);
      else
        out = static_cast<std::uint64_t>(ReadNumber(value, {NumberForm::Decimal, -0x8000, 0x7FFF}).value_or(0));
      break;
    default: break;
  }
}

// Packs a handle as slot << 16 | variable index. The class part is the text before the first dot
// and the variable part the text after the last one; with no dot, both are the whole word.
// Example: with class lines Main and Util, "<Util.count>" gives slot 1 and count's index in Util.
std::uint64_t LinesReader::Handle(std::string_view word) const {
  std::string_view inner = word;
  if (!inner.empty() && inner.front() == '<') inner.remove_prefix(1);
  if (!inner.empty() && inner.back() == '>') inner.remove_suffix(1);
  const std::size_t firstDot = inner.find('.'), lastDot = inner.rfind('.');
  const std::string_view classPart = inner.substr(0, firstDot);
  const std::string_view variablePart = lastDot == std::string_view::npos ? inner : inner.substr(lastDot + 1);
  std::int64_t slot = -1;
  int symbol = -1;
  for (std::size_t k = 0; k < classLines_.size() && slot < 0; ++k)
    if (classLines_[k] == classPart) slot = static_cast<std::int64_t>(k);
  // A class that is not among the class lines takes its "_ERROR_%X" number as the slot. Otherwise
  // it takes the slot one past the last class line and is looked up by its own name.
  if (slot < 0) {
    if (const auto form = ErrorForm(classPart)) {
      slot = *form;
    } else {
      slot = static_cast<std::int64_t>(classLines_.size());
      symbol = FindClassIndex(classes_, classPart, 0);
    }
  }
  // An error-form slot that falls within the class lines still names that line's class for the
  // variable lookup.
  if (slot >= 0 && static_cast<std::size_t>(slot) < classLines_.size())
    symbol = FindClassIndex(classes_, classLines_[static_cast<std::size_t>(slot)], 0);
  std::int64_t index = FindVarIndex(classes_, symbol, variablePart);
  // A variable that is not found takes its "_ERROR_%X" number, or 0xFFFF otherwise.
  if (index < 0) index = ErrorForm(variablePart).value_or(0xFFFF);
  return (static_cast<std::uint64_t>(slot) & 0xFFFF) << 16 | (static_cast<std::uint64_t>(index) & 0xFFFF);
}

CodeLinesReading LinesReader::Finish() {
  // A label that is never defined leaves its operand as Line stored it. The size check skips a
  // branch whose instruction was never pushed because its line failed after the branch was queued.
  for (const Branch& branch : branches_) {
    const auto label = labels_.find(branch.Label);
    if (label != labels_.end() && branch.Instruction < out_.Instructions.size())
      out_.Instructions[branch.Instruction].Operands[branch.Operand].Value = label->second & 0xFFFF;
  }
  return std::move(out_);
}

}  // namespace

CodeLinesReading ReadCodeLines(std::string_view text, int firstLine, const ClassTable& classes) {
  LinesReader reader(classes);
  int number = firstLine;
  // Splitting goes on while at <= size, so a text ending in '\n' yields a last empty line, and an
  // empty text yields one empty line.
  for (std::size_t at = 0; at <= text.size(); ++number) {
    const std::size_t end = std::min(text.find('\n', at), text.size());
    reader.Line(text.substr(at, end - at), number);
    if (end == text.size()) break;
    at = end + 1;
  }
  return reader.Finish();
}

}  // namespace zetra
