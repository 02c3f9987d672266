/*
 * Fills the global InstructionTable from an ini-like text of "[XXXX]" sections with key=value
 * lines, and builds from it the call names and the editor's completion rows. ResetInstructionTable
 * puts a placeholder in every entry and marks it undefined. Loading then marks an entry defined
 * when its header appears and overwrites only the keys given. BuildCompletionLists reads the
 * loaded table, so it must run after loading; it clears the three lists first, so calling it again
 * rebuilds them rather than appending.
 */
#include "base/tables/InstructionTable.h"

#include "base/messages/LangMessages.h"
#include "base/messages/MessageIds.h"
#include "base/text/AsciiCase.h"
#include "base/text/HexText.h"
#include "base/files/IniFile.h"
#include "base/files/SafeFile.h"
#include "base/tables/Opcodes.h"
#include "base/text/TextCodec.h"
#include "base/text/TextLines.h"

namespace vespera {

std::array<TAsmInstr, kInstructionCount> InstructionTable;
std::vector<std::string> CallNameList;
std::vector<std::string> CompletionItemList;
std::vector<std::string> CompletionInsertList;

namespace {

enum class Key { Name, Comment, Type, Par, Mnem, Parlen, Pop, Peek, Push, Modpop, Modpush, Shift, Oplen, Declaration };

struct KeyWord {
  std::string_view word;  // compared with the start of the line, lower-cased
  Key key;
};

// In this order; the first match wins. "par=" carries its "=" so that
// "parlen" does not match it.
constexpr KeyWord kKeyWords[] = {
    {"name", Key::Name},     {"comment", Key::Comment}, {"type", Key::Type},       {"par=", Key::Par},
    {"mnem", Key::Mnem},     {"parlen", Key::Parlen},   {"pop", Key::Pop},         {"peek", Key::Peek},
    {"push", Key::Push},     {"modpop", Key::Modpop},   {"modpush", Key::Modpush}, {"shift", Key::Shift},
    {"oplen", Key::Oplen},   {"declaration", Key::Declaration},
};

bool StartsWithLowered(std::string_view line, std::string_view word) {
  // A line shorter than the word cannot start with it; the word is already lower case, so only the
  // line's letters are lowered.
  if (line.size() < word.size()) return false;
  for (std::size_t i = 0; i < word.size(); ++i) {
    char c = line[i];
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
    if (c != word[i]) return false;
  }
  return true;
}

// Entry number of a section header "[XXXX]" (upper-case hexadecimal), or -1.
int HeaderEntry(std::string_view line) {
  // Reads the four characters after '['; for "[001A]" that is 0x1A, entry 26, while a value at or
  // past kInstructionCount, or text UpperHexValue rejects, gives -1.
  const auto value = UpperHexValue(line.substr(1, 4));
  return (value && *value < static_cast<std::uint32_t>(kInstructionCount)) ? static_cast<int>(*value) : -1;
}

std::string BeforeParen(const std::string& decl) { return decl.substr(0, decl.find('(')); }

// The parameter text: from "(" up to but not including the last character.
std::string ParamText(const std::string& decl) {
  const std::size_t open = decl.find('(');
  // No '(' or nothing after it gives an empty text; for "f(x);" the open is 1 and the length is 5
  // - 1 - 1 = 3, giving "(x)".
  if (open == std::string::npos || open + 1 >= decl.size()) return {};
  return decl.substr(open, decl.size() - 1 - open);
}

void AddCompletion(const TAsmInstr& e, bool split) {
  const std::string& decl = e.declaration;
  std::string t = e.type;
  std::string n = BeforeParen(decl);
  // Split takes the type from the declaration's first word instead of the entry's type field: "int
  // abs(" gives the blank at 3, type "int " and name "abs".
  if (split) {
    const std::size_t blank = n.find(' ');
    if (blank != std::string::npos) {
      t = decl.substr(0, blank + 1);
      n = n.substr(blank + 1);
    } else {
      t.clear();  // no type word before the name
    }
  }
  // The row and the inserted name are pushed together, so both lists keep the same index for each
  // completion.
  CompletionItemList.push_back(t + "  \\column{}\\style{+B}" + n + "\\style{-B}" + ParamText(decl));
  CompletionInsertList.push_back(n);
}

bool IsOperatorSplit(int i) {
  // The operators listed keep the entry's own type word; every other operator in the range is
  // split.
  switch (i) {
    // clang-format off
    case op::MREAD: case op::MWRITE: case op::STRIGO: case op::POKE: case op::POKES: case op::POKEI: case op::POKEB:
    case op::SMODE: case op::VCSPARAM: case op::OPENSTREAM:
      return false;
    // clang-format on
    default:
      return true;
  }
}

const TAsmInstr& Entry(int i) { return InstructionTable[static_cast<std::size_t>(i)]; }

}  // namespace

void ResetInstructionTable() {
  for (int i = 0; i < kInstructionCount; ++i) {
    TAsmInstr& e = InstructionTable[static_cast<std::size_t>(i)];
    // Placeholder name from the index in four hex digits, for example entry 26 gives "func001A".
    e.name = "func" + UpperHexText(static_cast<std::uint32_t>(i), 4);
    e.oplen = 2;
    e.type = "function";
    e.par.clear();
    e.parlen = e.pop = e.push = e.peek = e.modpop = e.modpush = e.shift = 0;
    e.comment = "????";
    e.mnem.clear();
    // Every entry starts undefined; only a section header in a loaded file clears the flag.
    e.Undefined = 1;
  }
}

InstructionLoadResult ApplyInstructionLines(const std::vector<std::string>& lines) {
  int current = 0;  // key lines before the first header apply to entry 0
  for (const std::string& line : lines) {
    if (line.empty() || line.front() == ';') continue;
    // A header is exactly six characters, '[' four digits ']'; any other line is tested as a key
    // line.
    if (line.size() == 6 && line.front() == '[' && line.back() == ']') {
      // An invalid header sets current to -1, so the key lines below it are skipped until the next
      // valid header.
      current = HeaderEntry(line);
      if (current >= 0) InstructionTable[static_cast<std::size_t>(current)].Undefined = 0;
      continue;
    }
    const KeyWord* match = nullptr;
    for (const KeyWord& k : kKeyWords) {
      if (StartsWithLowered(line, k.word)) {
        match = &k;
        break;
      }
    }
    if (!match || current < 0) continue;  // no key, or no valid header above
    const std::size_t eq = line.find('=');
    // The value is everything after the first '='; a key line without one uses the whole line as
    // its value.
    const std::string value = eq == std::string::npos ? line : line.substr(eq + 1);
    TAsmInstr& e = InstructionTable[static_cast<std::size_t>(current)];
    std::int32_t* number = nullptr;
    switch (match->key) {
      case Key::Name: e.name = value; break;
      case Key::Comment: e.comment = value; break;
      case Key::Type: e.type = value; break;
      case Key::Par: e.par = value; break;
      case Key::Mnem: e.mnem = value; break;
      case Key::Declaration: e.declaration = value; break;
      case Key::Parlen: number = &e.parlen; break;
      case Key::Pop: number = &e.pop; break;
      case Key::Peek: number = &e.peek; break;
      case Key::Push: number = &e.push; break;
      case Key::Modpop: number = &e.modpop; break;
      case Key::Modpush: number = &e.modpush; break;
      case Key::Shift: number = &e.shift; break;
      case Key::Oplen: number = &e.oplen; break;
    }
    if (number) {
      const auto parsed = TIniFile::ParseInteger(value);
      // Stops at the first bad number; lines already applied, including those of earlier entries,
      // stay in the table.
      if (!parsed) return {false, FormatMsg(kMsgNotAnInteger, {value}), kMsgNotAnInteger};
      *number = *parsed;
    }
  }
  return {};
}

InstructionLoadResult LoadInstructionTable(const std::filesystem::path& file) {
  std::string bytes, reason;
  if (!ReadWholeFile(file, bytes, &reason))
    return {false, FormatMsg(kMsgCannotOpenFileReason, {file.string(), reason}), kMsgCannotOpenFileReason};
  return ApplyInstructionLines(SplitLines(DecodeTextFile(bytes)));
}

void ClearCompletionLists() {
  CallNameList.clear();
  CompletionItemList.clear();
  CompletionInsertList.clear();
}

void BuildCompletionLists() {
  ClearCompletionLists();
  // HLT and NOP are listed by the name part of their declaration, JSR by its entry name.
  CallNameList.push_back(AsciiUpper(BeforeParen(Entry(op::HLT).declaration)));
  CallNameList.push_back(AsciiUpper(BeforeParen(Entry(op::NOP).declaration)));
  CallNameList.push_back(AsciiUpper(Entry(op::JSR).name));
  for (const OpcodeRange& run : kCallOperators)
    for (int i = run.First; i <= run.Last; ++i) CallNameList.push_back(AsciiUpper(Entry(i).name));
  // Only system calls a loaded file defined appear; placeholder names are left out.
  for (int i = kSystemCalls.First; i <= kSystemCalls.Last; ++i)
    if (Entry(i).Undefined == 0) CallNameList.push_back(AsciiUpper(Entry(i).name));

  // The order of these calls fixes the order of the completion rows.
  for (int i : {op::HLT, op::NOP, op::JSR}) AddCompletion(Entry(i), false);
  AddCompletion(Entry(op::POW), true);
  for (int i : {op::EVSET, op::EVCLR}) AddCompletion(Entry(i), false);
  for (int i = op::CSHT; i <= op::LOG10; ++i) AddCompletion(Entry(i), true);
  for (int i = op::LEFT; i <= op::OPENSTREAM; ++i) AddCompletion(Entry(i), IsOperatorSplit(i));
  for (int i = kSystemCalls.First; i <= kSystemCalls.Last; ++i)
    if (Entry(i).Undefined == 0) AddCompletion(Entry(i), false);
}

}  // namespace vespera
