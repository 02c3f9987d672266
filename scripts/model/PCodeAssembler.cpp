/*
 * Assembles a code listing into the bytes of a script file. ScanLabels first numbers every label
 * by the instruction after it. Header checks the "#Script name()" line, the opening brace and the
 * class directives. Body encodes each instruction into code_, and every step reports into one
 * message list with error and warning counts. Run prefixes the code with a header of code size,
 * default class name and one entry per declared class, but only when no error was counted.
 * AssembleScript adds the stamp and counters, merging pass 1's counts when given.
 */
#include "scripts/model/PCodeAssembler.h"

#include <string_view>
#include <cctype>
#include <chrono>
#include <cstring>
#include <ctime>
#include <limits>
#include <map>
#include <memory>
#include <optional>
#include <unordered_map>

#include "base/tables/InstructionTable.h"
#include "base/text/AsciiCase.h"
#include "base/text/CountedWords.h"
#include "scripts/model/ClassFile.h"
#include "scripts/model/InstructionIndex.h"
#include "scripts/model/OperandNumbers.h"
#include "scripts/model/ScriptCode.h"
#include "scripts/model/ScriptConstants.h"
#include "scripts/model/ScriptObject.h"

namespace vespera {

using namespace std::string_view_literals;

namespace {

// The file header stores the code size in two bytes, so larger code is refused at the end of Body.
constexpr std::size_t kMaxCodeBytes = 0xFFFF;
// The class count is stored in one header byte.
constexpr std::size_t kMaxClassEntries = 255;

// The letters A-Z in either case and "_", whatever the program's locale.
bool IsAlpha(char c) { return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || c == '_'; }
// The point counts as part of a word, so Identifier reads "Class.var" whole, and a number followed
// by a point is refused.
bool IsAlnum(char c) { return IsAlpha(c) || std::isdigit(static_cast<unsigned char>(c)) || c == '.'; }
bool IsBlank(char c) { return c == ' ' || c == '\t' || c == '\r' || c == '\n'; }

// A cursor over one line.
struct LineCursor {
  std::string_view text;
  std::size_t p = 0;
  void SkipBlanks() {
    while (p < text.size() && IsBlank(text[p])) ++p;
  }
  // Both this and Peek move p past blanks as a side effect.
  bool AtEnd() {
    SkipBlanks();
    return p >= text.size();
  }
  char Peek() {
    SkipBlanks();
    return p < text.size() ? text[p] : '\0';
  }
  // Gives an empty string, with p just after the blanks, when no letter or _ starts the word.
  std::string Identifier() {
    SkipBlanks();
    const std::size_t start = p;
    if (p < text.size() && IsAlpha(text[p]))
      while (p < text.size() && IsAlnum(text[p])) ++p;
    return std::string(text.substr(start, p - start));
  }
  // An optional "-", then "0x" hexadecimal or decimal digits.
  std::optional<std::int64_t> Integer() {
    SkipBlanks();
    std::size_t q = p;
    bool negative = false;
    if (q < text.size() && text[q] == '-') {
      negative = true;
      ++q;
    }
    std::uint64_t value = 0;
    std::size_t digits = 0;
    if (q + 1 < text.size() && text[q] == '0' && (text[q + 1] == 'x' || text[q + 1] == 'X')) {
      q += 2;
      while (q < text.size() && std::isxdigit(static_cast<unsigned char>(text[q])) && digits < 16) {
        const char c = static_cast<char>(std::toupper(static_cast<unsigned char>(text[q])));
        value = value * 16 + static_cast<std::uint64_t>(c <= '9' ? c - '0' : c - 'A' + 10);
        ++q;
        ++digits;
      }
    } else {
      while (q < text.size() && std::isdigit(static_cast<unsigned char>(text[q])) && digits < 19) {
        value = value * 10 + static_cast<std::uint64_t>(text[q] - '0');
        ++q;
        ++digits;
      }
    }
    // The digit caps make an overlong number unreadable instead of cut. A 20th decimal or 17th hex
    // digit is alphanumeric, so nullopt is returned and p stays where it was.
    if (digits == 0 || (q < text.size() && IsAlnum(text[q]))) return std::nullopt;
    p = q;
    const auto v = static_cast<std::int64_t>(value);
    return negative ? -v : v;
  }
  // A real as the source writes one, a sign allowed (ReadReal of
  // OperandNumbers.h), ending the operand.
  std::optional<WrittenReal> Real() {
    SkipBlanks();
    const WrittenReal real = ReadReal(text.substr(p), true);
    const std::size_t end = p + real.Length;
    // A real must end its word: "2.5x" is refused, not read as 2.5.
    if (real.Length == 0 || (end < text.size() && IsAlnum(text[end]))) return std::nullopt;
    p = end;
    return real;
  }
  // The rest of the line is blank or a comment.
  bool OnlyCommentLeft() {
    SkipBlanks();
    // Any slash counts here; Body then tells a comment from a lone slash.
    return p >= text.size() || text[p] == '/';
  }
};

class Assembler {
 public:
  Assembler(const TTreeNode* node, const std::string& name, const std::vector<std::string>& lines)
      : node_(node), name_(name), lines_(lines) {}

  // The order matters: labels must be known before Body resolves forward jumps, and Header gives
  // the index of the first body line.
  AssembleOutcome Run(std::vector<std::string>& messages) {
    ScanLabels();
    std::size_t i = Header();
    Body(i);
    AssembleOutcome out;
    out.Errors = errors_;
    out.Warnings = warnings_;
    out.TrailingLine = trailing_;
    out.InstructionLines = instructionLines_;
    // Messages are appended, so the caller's earlier lines stay in front.
    messages.insert(messages.end(), messages_.begin(), messages_.end());
    if (errors_ == 0) {
      const std::size_t size = code_.size();
      // Bytes 0-1 hold the code size, high byte first. Bytes 2-17 hold the lowercased default
      // class name padded with spaces, and byte 18 the class count. Then comes one zeroed entry
      // per class, its name in the first 16 bytes and its kind at byte 17. Longer names are cut at
      // 16 bytes.
      std::vector<std::uint8_t> file(kScriptHeaderSize + kScriptClassEntrySize * classes_.size(), 0);
      file[0] = static_cast<std::uint8_t>(size >> 8);
      file[1] = static_cast<std::uint8_t>(size);
      const std::string defaultName = AsciiLower(defaultClass_);
      for (std::size_t k = 0; k < 16; ++k)
        file[2 + k] = k < defaultName.size() ? static_cast<std::uint8_t>(defaultName[k]) : std::uint8_t{' '};
      file[18] = static_cast<std::uint8_t>(classes_.size());
      for (std::size_t n = 0; n < classes_.size(); ++n) {
        const std::string entry = AsciiLower(classes_[n].Name);
        const std::size_t at = kScriptHeaderSize + kScriptClassEntrySize * n;
        for (std::size_t k = 0; k < 16 && k < entry.size(); ++k) file[at + k] = static_cast<std::uint8_t>(entry[k]);
        file[at + 17] = classes_[n].Kind;
      }
      file.insert(file.end(), code_.begin(), code_.end());
      out.Bytes = std::move(file);
    }
    return out;
  }

 private:
  void Report(const char* kind, const std::string& text, std::size_t lineIndex) {
    // Line numbers in messages count from 1.
    messages_.push_back(std::string(kind) + " Message, Line " + std::to_string(lineIndex + 1) + ":  " + text);
  }
  void Error(const std::string& text, std::size_t line) {
    ++errors_;
    Report("Error", text, line);
  }
  void Warning(const std::string& text, std::size_t line) {
    ++warnings_;
    Report("Warning", text, line);
  }
  void Expected(const std::string& text, std::size_t line) { Error(text + " Expected", line); }

  // Labels: a line whose first non-blank character starts an identifier
  // followed by ":" names the instruction after it.
  void ScanLabels() {
    std::size_t nonInstruction = 0;
    for (std::size_t i = 0; i < lines_.size(); ++i) {
      LineCursor c{lines_[i]};
      if (!IsAlpha(c.Peek())) {
        ++nonInstruction;
        continue;
      }
      const std::string id = c.Identifier();
      if (c.p < c.text.size() && c.text[c.p] == ':') {
        // A label line is no instruction, so the value is the 1-based number of the next
        // instruction. With "#Script x()", "{", "NOP", "L:", "RET", L gets 4-2 = 2, the number of
        // RET. Every other line starting with a letter counts as one instruction.
        labels_.emplace(AsciiUpper(id), static_cast<std::int64_t>(i + 1 - nonInstruction));
        ++nonInstruction;
      }
    }
  }

  // The "#Script" line, "{" and the class directives; returns the first body line.
  std::size_t Header() {
    std::size_t i = 0;
    auto nextLine = [&]() {
      while (i < lines_.size() && LineCursor{lines_[i]}.AtEnd()) ++i;
    };
    nextLine();
    const std::size_t headerLine = i < lines_.size() ? i : (lines_.empty() ? 0 : lines_.size() - 1);
    LineCursor c{i < lines_.size() ? std::string_view(lines_[i]) : std::string_view()};
    if (c.Peek() != '#') {
      Expected("#Script", headerLine);
      // Without the header line nothing is consumed, and Body starts at that same line.
      return i;
    }
    ++c.p;
    if (!AsciiEqualNoCase(c.Identifier(), "SCRIPT")) Expected("\"SCRIPT\"", headerLine);
    if (!AsciiEqualNoCase(c.Identifier(), name_)) {
      std::string quoted(1, '"');
      quoted += AsciiUpper(name_);
      quoted += '"';
      Expected(quoted, headerLine);
    }
    if (c.Peek() != '(') {
      Expected("(", headerLine);
    } else {
      ++c.p;
      if (c.Peek() != ')') Expected(")", headerLine);
      else ++c.p;
    }
    // The brace may end the header line or stand on the next non-blank line.
    bool braced = false;
    if (c.Peek() == '{') {
      braced = true;
      ++c.p;
    }
    ++i;
    if (!braced) {
      nextLine();
      LineCursor b{i < lines_.size() ? std::string_view(lines_[i]) : std::string_view()};
      if (b.Peek() != '{') Expected("{", std::min(i, lines_.size() ? lines_.size() - 1 : 0));
      else ++i;
    }
    // Each further line starting with # is a directive; words other than DEFAULT, PRIVATE and
    // PUBLIC are passed over without a message.
    for (;;) {
      nextLine();
      if (i >= lines_.size()) break;
      LineCursor d{lines_[i]};
      if (d.Peek() != '#') break;
      ++d.p;
      const std::string word = AsciiUpper(d.Identifier());
      if (word == "DEFAULT"sv || word == "PRIVATE"sv || word == "PUBLIC"sv) {
        if (!AsciiEqualNoCase(d.Identifier(), "CLASS")) Expected("\"CLASS\"", i);
        const std::string cls = d.Identifier();
        if (word == "DEFAULT"sv) {
          if (haveDefault_) Error("Default Class Redeclared", i);
          haveDefault_ = true;
          defaultClass_ = cls;
          // The default class is kept as written; Run lowercases it and writes at most 16 bytes of
          // it.
          if (cls.size() > kClassNameMax) Error("Class Name Too Long", i);
        } else {
          DeclareClass(cls, word == "PRIVATE"sv ? kPrivateClassKind : 0, i);
        }
      }
      ++i;
    }
    return i;
  }

  void DeclareClass(const std::string& cls, std::uint8_t kind, std::size_t line) {
    if (ClassIndex(cls) >= 0) {
      Error("Class Redeclared", line);
      return;
    }
    if (classes_.size() >= kMaxClassEntries) {
      Error("Too Many Classes", line);
      return;
    }
    // An overlong name is still declared, so later references to it add no further errors.
    if (cls.size() > kClassNameMax) Error("Class Name Too Long", line);
    classes_.push_back({cls, kind});
    TTreeNode* found = node_ ? FindClassNode(*node_, cls) : nullptr;
    std::unique_ptr<TMHWClass> object = found ? TMHWClass::Create(found, nullptr) : nullptr;
    if (!object) Error("Class Not Found", line);
    // A null object is pushed too, keeping objects_ parallel to classes_ so one class slot indexes
    // both.
    objects_.push_back(std::move(object));
  }

  // The match ignores case, so declaring "FOO" after "Foo" is refused.
  int ClassIndex(const std::string& cls) const {
    for (std::size_t k = 0; k < classes_.size(); ++k)
      if (AsciiEqualNoCase(classes_[k].Name, cls)) return static_cast<int>(k);
    return -1;
  }

  void Body(std::size_t i) {
    // The comment state carries across lines, so a block comment may span several.
    bool inComment = false;
    bool closed = false;
    for (; i < lines_.size() && !closed; ++i) {
      LineCursor c{lines_[i]};
      while (!c.AtEnd()) {
        if (inComment) {
          const std::size_t end = c.text.find("*/", c.p);
          if (end == std::string_view::npos) {
            c.p = c.text.size();
            break;
          }
          c.p = end + 2;
          inComment = false;
          continue;
        }
        const char ch = c.Peek();
        if (ch == '/') {
          if (c.p + 1 < c.text.size() && c.text[c.p + 1] == '/') break;
          if (c.p + 1 < c.text.size() && c.text[c.p + 1] == '*') {
            c.p += 2;
            inComment = true;
            continue;
          }
          // A lone slash is not a comment.
          Error("Unknown Parameter", i);
          break;
        }
        if (ch == '}') {
          closed = true;
          // Nothing after it is read: what stands there is an error, so no
          // compile passes a text the store would refuse.
          trailing_ = TextAfter(i, c.p + 1);
          if (trailing_ > 0) Error(kTextAfterTheEnd, static_cast<std::size_t>(trailing_ - 1));
          break;
        }
        if (!IsAlpha(ch)) {
          Error("Unknown Parameter", i);
          break;
        }
        const std::size_t idStart = c.p;
        const std::string id = c.Identifier();
        if (c.p < c.text.size() && c.text[c.p] == ':') {
          ++c.p;
          continue;  // a label definition
        }
        const auto number = index_.Mnemonic(AsciiUpper(id));
        if (!number) {
          Error("Unknown Parameter", i);
          break;
        }
        Instruction(*number, c, idStart, i);
        // Each line holds at most one instruction: after it only blanks or a comment may follow.
        if (!c.OnlyCommentLeft()) {
          Error("Unknown Parameter", i);
          break;
        }
      }
    }
    if (!closed) Expected("\"}\"", lines_.empty() ? 0 : lines_.size() - 1);
    if (code_.size() > kMaxCodeBytes) Error("Script Too Long: more than 65535 code bytes", lines_.empty() ? 0 : lines_.size() - 1);
  }

  // The line (from 1) of the first text after column `column` of line
  // `line`, blank text aside; 0 when there is none.
  int TextAfter(std::size_t line, std::size_t column) const {
    // The scan runs to the end of the listing, so text on any later line counts as well.
    for (std::size_t k = line; k < lines_.size(); ++k) {
      const std::string& text = lines_[k];
      for (std::size_t p = k == line ? column : 0; p < text.size(); ++p)
        if (!IsBlank(text[p])) return static_cast<int>(k + 1);
    }
    return 0;
  }

  // A number its operand of `bytes` bytes cannot hold is an error, not cut
  // (OperandNumbers.h): the code would hold another number. An instruction
  // without operand bytes (ENDS) writes none of its number.
  bool Fits(std::int64_t value, int bytes, std::string_view written, std::size_t line) {
    // Example: 0x10000 for 2 bytes fails, giving "Number Too Large: 0x10000 is not a number from
    // -0x8000 to 0xFFFF".
    if (bytes <= 0 || IntegerOperandHolds(value, bytes)) return true;
    Error(IntegerOperandProblem(written, bytes), line);
    return false;
  }
  // The number at the cursor, checked against its operand of `bytes` bytes.
  std::optional<std::int64_t> IntegerOperand(LineCursor& c, int bytes, std::size_t line) {
    c.SkipBlanks();
    // The start is kept so the message quotes the number as written.
    const std::size_t start = c.p;
    const auto v = c.Integer();
    if (!v) {
      Expected("Integer Number", line);
      return std::nullopt;
    }
    if (!Fits(*v, bytes, c.text.substr(start, c.p - start), line)) return std::nullopt;
    return v;
  }
  // Whether `value` is a two's complement number of `bytes` bytes (none: 0 only).
  static bool FitsSigned(std::int64_t value, int bytes) {
    if (bytes >= 8) return true;
    if (bytes <= 0) return value == 0;
    const std::int64_t half = std::int64_t{1} << (8 * bytes - 1);
    // Example for 1 byte: -128..127. That is narrower than IntegerOperandHolds, which also takes
    // up to 255.
    return value >= -half && value < half;
  }
  void Put(std::uint64_t value, int bytes) {
    // Writes big-endian: Put(0x1234, 2) appends 0x12 then 0x34, and a width of zero or less
    // appends nothing.
    for (int k = bytes - 1; k >= 0; --k) code_.push_back(static_cast<std::uint8_t>(value >> (8 * k)));
  }
  void Align(int parlen) {
    // Example: size 10 with an 8-byte operand grows to 12 by the first step, then to 16 by the
    // second; size 8 stays as it is.
    if (code_.size() % 4 != 0) Put(0, 2);
    if (parlen == 8 && code_.size() % 8 != 0) Put(0, 4);
  }

  void Instruction(int number, LineCursor& c, std::size_t idStart, std::size_t line) {
    const TAsmInstr& e = InstructionTable[static_cast<std::size_t>(number)];
    // Clamped to 0..8 so Put never shifts by 64 bits or more.
    const int parlen = std::max(0, std::min(e.parlen, 8));
    ++instructionCount_;
    // Counted before the type check, so a refused instruction still takes a number for the jump
    // distances after it.
    instructionLines_.push_back(line);
    if (e.type != "function"sv && e.type != "secondary"sv && e.type != "primary"sv && e.type != "jump"sv && e.type != "loop"sv) {
      Error("Unknown Parameter", line);
      return;
    }
    Put(static_cast<std::uint64_t>(number), 2);
    if (e.oplen > 2) {
      // The word between the instruction and its operand (JSR, EVSET,
      // EVCLR, PAVAL, PAREF): a listing that writes it keeps it; without
      // it, the word our compiler writes.
      const int width = std::min(e.oplen - 2, 8);
      std::optional<std::int64_t> word;
      // Only a leading minus or digit is read as this word. Otherwise the fallback is written and
      // the cursor is left for the operand.
      if (c.Peek() == '-' || std::isdigit(static_cast<unsigned char>(c.Peek()))) {
        c.SkipBlanks();
        const std::size_t start = c.p;
        word = c.Integer();
        if (!word) {
          Expected("Integer Number", line);
          return;
        }
        if (!IntegerOperandHolds(*word, width)) {
          Error(IntegerOperandProblem(c.text.substr(start, c.p - start), width), line);
          return;
        }
      }
      const std::uint64_t fallback = number == op::EVSET || number == op::EVCLR ? 0xBA : 0;
      Put(word ? static_cast<std::uint64_t>(*word) : fallback, width);
    }
    if (e.type == "function"sv) {
      if (e.Undefined) Warning("Unkown Function", line);
      if (e.par == "int"sv) {
        if (const auto v = IntegerOperand(c, parlen, line)) Put(static_cast<std::uint64_t>(*v), parlen);
      }
    } else if (e.type == "primary"sv) {
      if (e.par == "char"sv) {
        // The text is the rest of the line after one separator; a listing's
        // own "// code:" note after a tab is not part of it.
        std::size_t start = idStart + e.name.size();
        // Skips the one separator after the mnemonic, whose end lies idStart plus the table name's
        // length in.
        if (start < c.text.size()) ++start;
        std::string_view rest = c.text.substr(std::min(start, c.text.size()));
        const std::size_t note = rest.rfind("\t// code: ");
        if (note != std::string_view::npos) rest = rest.substr(0, note);
        std::string text = ListingStringBytes(rest);
        if (text.size() > 0xFFFF) {
          Error("String Too Long", line);
          text.resize(0xFFFF);
        }
        // The bytes are a 2-byte length, zeros up to parlen, the text, a NUL, and one zero more
        // when the size is odd. Counting its opcode, "ab" with parlen 2 adds 2+2+2+1 = 7 bytes,
        // and the pad makes 8.
        Put(text.size(), 2);
        if (parlen > 2) Put(0, parlen - 2);
        code_.insert(code_.end(), text.begin(), text.end());
        code_.push_back(0);
        if (code_.size() % 2 != 0) code_.push_back(0);
        // The whole rest of the line was the text, so nothing is left for the trailing-comment
        // check.
        c.p = c.text.size();
      } else if (e.par == "int"sv) {
        if (parlen > 2) Align(parlen);
        if (parlen == 8) {
          c.SkipBlanks();
          const std::size_t start = c.p;
          const auto real = c.Real();
          if (!real) {
            Expected("Real Number", line);
          } else if (real->Range != RealRange::Within) {
            Error(RealRangeProblem(c.text.substr(start, c.p - start), real->Range), line);
          } else {
            // Stored bit for bit, the sign of a zero too: the decompiler
            // writes "-0.000000" for -0.
            std::uint64_t bits;
            // The double's bits go through Put, so the most significant byte comes first, as with
            // every other operand.
            std::memcpy(&bits, &real->Value, sizeof bits);
            Put(bits, 8);
          }
        } else if (const auto v = IntegerOperand(c, parlen, line)) {
          Put(static_cast<std::uint64_t>(*v), parlen);
        }
      } else if (e.par == "var"sv) {
        if (parlen > 2) Align(parlen);
        const std::string full = c.Identifier();
        if (full.empty()) {
          Expected("Class Name", line);
          return;
        }
        const std::size_t dot = full.find('.');
        // Without a dot the variable belongs to the default class. That class must also be
        // declared by #PUBLIC or #PRIVATE to get a slot, since ClassIndex searches classes_ only.
        const std::string cls = dot == std::string::npos ? defaultClass_ : full.substr(0, dot);
        const std::string var = dot == std::string::npos ? full : full.substr(dot + 1);
        const int slot = ClassIndex(cls);
        if (slot < 0) {
          Error(cls + " Class Not Declared", line);
          return;
        }
        const TMHWClass* object = objects_[static_cast<std::size_t>(slot)].get();
        const int index = object ? object->FindVariable(var) : -1;
        if (index < 0) {
          Error(var + " Variable Not Declared", line);
          return;
        }
        // The operand is the class slot and the variable index, 2 bytes each, zero-padded to
        // parlen.
        Put(static_cast<std::uint64_t>(slot), 2);
        Put(static_cast<std::uint64_t>(index), 2);
        if (parlen > 4) Put(0, parlen - 4);
      }
    } else if (e.type == "jump"sv || e.type == "loop"sv) {
      std::int64_t offset = 0;
      // A label is taken for both jump and loop; only the message for a missing operand differs.
      if (IsAlpha(c.Peek())) {
        const auto label = labels_.find(AsciiUpper(c.Identifier()));
        if (label == labels_.end()) {
          Error("Invalid Label Parameter", line);
          return;
        }
        // Distances count from the instruction after this one: a jump that is instruction 1 to a
        // label valued 2 gets 0.
        offset = label->second - (instructionCount_ + 1);
      } else if (const auto v = c.Integer()) {
        offset = *v;
      } else {
        Expected(e.type == "jump"sv ? "Integer Number or Label Reference" : "Integer Number", line);
        return;
      }
      // A distance is signed over its bytes, as the reader and the
      // decompiler read it: one its width cannot hold would land elsewhere.
      if (!FitsSigned(offset, parlen)) {
        Error("Label Too Far", line);
        return;
      }
      Put(static_cast<std::uint64_t>(offset), parlen);
    }
  }

  const TTreeNode* node_;
  std::string name_;
  // Held by reference, so the listing must outlive the Assembler, as it does in AssembleScript.
  const std::vector<std::string>& lines_;
  // Taken at construction from this thread's index.
  const InstructionIndex& index_ = InstructionIndex::Current();
  // Keys are upper-cased, so labels match whatever their case.
  std::map<std::string, std::int64_t> labels_;
  std::vector<std::string> messages_;
  int errors_ = 0;
  int warnings_ = 0;
  bool haveDefault_ = false;
  std::string defaultClass_;
  std::vector<TNomClas> classes_;
  std::vector<std::unique_ptr<TMHWClass>> objects_;
  std::vector<std::uint8_t> code_;
  int trailing_ = 0;  // the line of the first text after the closing brace
  // One entry per instruction reached, holding its line index counted from 0.
  std::vector<std::size_t> instructionLines_;
  // The 1-based number of the current instruction once Instruction has started it.
  std::int64_t instructionCount_ = 0;
};

}  // namespace

void AppendCounters(std::vector<std::string>& messages, int warnings, int errors) {
  messages.push_back("  " + Counted(warnings, "Warning", "Warnings"));
  messages.push_back("  " + Counted(errors, "Error", "Errors"));
}

std::string CompileStamp() {
  const std::time_t now = std::chrono::system_clock::to_time_t(std::chrono::system_clock::now());
  std::tm local{};
  localtime_r(&now, &local);
  char text[32];
  // Day.month.year and 24-hour time in the local time zone; localtime_r is POSIX.
  std::strftime(text, sizeof text, "%d.%m.%Y %H:%M:%S", &local);
  return text;
}

AssembleOutcome AssembleScript(const TTreeNode* node, const std::string& name, const std::vector<std::string>& lines,
                               const PassOneCounts* passOne, std::vector<std::string>& messages) {
  Assembler assembler(node, name, lines);
  AssembleOutcome out;
  // With pass 1 counts, the assembler's messages go to a private list and its warnings are not
  // reported. The lines added here are appended after pass 1's messages instead of replacing them.
  if (passOne) {
    std::vector<std::string> own;
    out = assembler.Run(own);
    int errors = passOne->Errors;
    if (out.Errors > 0 && passOne->Errors == 0) {
      // The listing of a clean pass 1 did not assemble: its errors are
      // named with their line of the code listing, which the PCode view
      // shows, and counted.
      const std::string head = "Error Message, Line ";
      for (const std::string& m : own)
        if (m.rfind(head, 0) == 0) messages.push_back("Error Message, PCode Line " + m.substr(head.size()));
      errors = out.Errors;
    }
    messages.push_back(CompileStamp());
    messages.emplace_back();
    AppendCounters(messages, passOne->Warnings, errors);
  } else {
    // Without pass 1 the message list starts afresh.
    messages.clear();
    out = assembler.Run(messages);
    messages.push_back(CompileStamp());
    messages.emplace_back();
    AppendCounters(messages, out.Warnings, out.Errors);
  }
  const int passOneErrors = passOne ? passOne->Errors : 0;
  // Errors here with none from pass 1 mean the listing from a clean pass 1 did not assemble, which
  // this banner marks.
  if (out.Errors > 0 && passOneErrors == 0) {
    messages.emplace_back();
    messages.push_back(" INTERNAL ERRORS IN SOFTWARE CODE'S COMPILATION ");
  }
  if (out.Errors > 0 || passOneErrors > 0) {
    // Any error from either pass leaves no bytes, even when the assembler alone succeeded.
    out.Bytes.clear();
  }
  return out;
}

}  // namespace vespera
