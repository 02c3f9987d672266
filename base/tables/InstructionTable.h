// The instruction table: one record per opcode, operator and system call of
// the script byte code, named and shaped by asm_inst.ini; and the three
// code-completion lists built from it.
//
// Numbering (shared by the whole system): 0..299 are byte-code instructions
// and operators (those written as calls are 105..107, 109..126 and 141..168;
// by name in Opcodes.h),
// 300..832 are system calls (procedure k of the HDL table is entry 300 + k).
#pragma once

#include <array>
#include <cstdint>
#include <filesystem>
#include <string>
#include <string_view>
#include <vector>

namespace vespera {

struct TAsmInstr {
  std::string reserved;  // nothing fills it
  std::string name;      // mnemonic or function name
  std::int32_t oplen = 2;
  std::string type;      // "primary", "secondary", "jump", "loop", "function"
  std::string par;       // operand description
  std::int32_t parlen = 0;
  std::int32_t pop = 0;
  std::int32_t push = 0;
  std::int32_t peek = 0;
  std::int32_t modpop = 0;
  std::int32_t modpush = 0;
  std::string comment;
  std::string mnem;
  std::int32_t shift = 0;
  std::uint8_t Undefined = 1;  // 1 until a section of asm_inst.ini names the entry
  std::string declaration;     // name, parameters in parentheses, one final character

  bool operator==(const TAsmInstr&) const = default;
};

constexpr int kInstructionCount = 833;   // 0x000 .. 0x340
constexpr int kFirstSystemCall = 300;

extern std::array<TAsmInstr, kInstructionCount> InstructionTable;

// Code completion of the script editor.
extern std::vector<std::string> CallNameList;          // upper-cased names with a parameter hint
extern std::vector<std::string> CompletionItemList;    // display lines
extern std::vector<std::string> CompletionInsertList;  // inserted text, same index as the display line

// Every entry to its defaults: name "func" + four hex digits, oplen 2, type
// "function", comment "????", Undefined 1, the rest empty or 0
// (`declaration` and `reserved` are left as they are).
void ResetInstructionTable();

struct InstructionLoadResult {
  bool ok = true;
  std::string error;  // the text to show when !ok
  int messageId = -1;  // the message it was made from
};

// Applies the lines of asm_inst.ini to the table (see the .cpp for the
// syntax). Stops at a number that is not an integer; entries read before
// keep their values.
InstructionLoadResult ApplyInstructionLines(const std::vector<std::string>& lines);
// Reads `file` and applies it; a file that cannot be read gives
// "Cannot open file "<path>". <reason>" and changes nothing.
InstructionLoadResult LoadInstructionTable(const std::filesystem::path& file);

// Empties the three completion lists.
void ClearCompletionLists();
// Builds the three lists from InstructionTable.
void BuildCompletionLists();

}  // namespace vespera
