// The instruction set of the MHW script bytecode, as Zetra knows it.
//
// Every instruction starts with one big-endian 16-bit word, its number:
//   0 .. 57     primary opcodes   (OpcodeTable, indexed by the number)
//   100 .. 172  operators         (OperatorTable, indexed by number - 100)
//   300 .. 832  system calls      (SysCallTable, row by SysCallRowOfNumber)
// ParamTypeTable gives the type text and parameter name of the two bytes of
// a system call's parameter words.
//
// All of it is constant data except the six system-call rows that option `n`
// replaces at start (TSysCallTable::ApplyStrongPatch).
#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <string_view>
#include <unordered_map>

namespace zetra {

// Operand kinds of the opcode rows, as stored (signed 8-bit).
enum OperandKind : std::int8_t {
  OperandNone = -1,  // no operand in this position; ends the list
  OperandSHT = 0,    // one word, signed 16-bit
  OperandINT = 1,    // two words, high first; aligned to 4 bytes
  OperandFLT = 2,    // four words, IEEE-754 double; aligned to 8 bytes
  OperandDBL = 3,    // as FLT
  OperandSTR = 4,    // length word n, n bytes, 0, and a pad 0 when n is even
  OperandKind5 = 5,  // named by no row; listed as "ERR"
  OperandHND = 6,    // class slot and variable index; aligned to 4 bytes
  OperandOF7 = 7,    // branch distance in instructions
};

// "SHT", "INT", "FLT", "DBL", "STR", "HND", "OF7"; nullptr for -1, 5 and
// anything else.
const char* OperandKindName(int kind);
// The kind of an operand name as the listings write it; nullopt if none.
std::optional<OperandKind> OperandKindOfName(std::string_view name);

inline constexpr int kOpcodeCount = 58;        // numbers 0 .. 57
inline constexpr int kOperatorCount = 73;      // numbers 100 .. 172
inline constexpr int kFirstOperatorNumber = 100;
inline constexpr int kSysCallRowCount = 534;   // rows 0 .. 533
inline constexpr int kFirstSysCallNumber = 300;
inline constexpr int kLastSysCallNumber = 832;
// Numbers up to this one are row + 300; the decompiler warns of every number after it (W0013).
inline constexpr int kLastLowSysCallNumber = 661;
// The source compiler knows the names of rows 0 .. 531 only.
inline constexpr int kLastCompiledSysCallRow = 531;
inline constexpr int kSysCallParamWords = 11;
inline constexpr int kParamTypeCount = 186;    // rows 0 .. 185
inline constexpr int kBaseParamTypeCount = 25; // rows 0 .. 24 carry no name

// Field sizes, terminating 0 included.
inline constexpr int kMnemonicField = 15;
inline constexpr int kDescriptionField = 50;
inline constexpr int kTemplateField = 30;
inline constexpr int kSysCallNameField = 50;
inline constexpr int kReservedField = 50;

struct OpcodeRow {
  char Mnemonic[kMnemonicField];
  std::int8_t StackEffect;    // values left on the stack minus values taken
  std::int8_t Operands[3];    // OperandKind values; -1 ends the list
  char Description[kDescriptionField];
};

struct OperatorRow {
  char Mnemonic[kMnemonicField];
  std::int8_t StackEffect;
  std::int8_t Operands[3];    // -1 in every row
  char CTemplate[kTemplateField];       // format text: "%s" per operand, "%%"
  char QuilletTemplate[kTemplateField]; // the same in the Quillet syntax
  std::uint8_t Statement;     // 1: a statement of its own; 0: an expression
  char Description[kDescriptionField];
};

struct SysCallRow {
  char Name[kSysCallNameField];         // empty in the nameless rows
  std::int16_t ParamCount;             // 0 .. 10
  std::int16_t Params[kSysCallParamWords];  // only ParamCount are meaningful
  char CTemplate[kTemplateField];
  char QuilletTemplate[kTemplateField];
  char Reserved[kReservedField];        // all 0
};

struct ParamTypeRow {
  const char* TypeText;  // "int ", "char *", "(?) " ...
  const char* Name;      // "" for the base rows 0 .. 24
};

extern const OpcodeRow OpcodeTable[kOpcodeCount];
extern const OperatorRow OperatorTable[kOperatorCount];
extern const ParamTypeRow ParamTypeTable[kParamTypeCount];
// The system-call rows as built into the program (before any patch).
extern const SysCallRow BuiltInSysCalls[kSysCallRowCount];

// A parameter word: low byte the type row, high byte the constant row.
constexpr int ParamTypeRowOf(std::int16_t word) {
  return static_cast<std::uint16_t>(word) & 0xFF;
}
constexpr int ParamConstantRowOf(std::int16_t word) {
  return (static_cast<std::uint16_t>(word) >> 8) & 0xFF;
}
constexpr std::int16_t MakeParamWord(int typeRow, int constantRow = 0) {
  return static_cast<std::int16_t>((constantRow << 8) | typeRow);
}

// Which table an instruction number belongs to.
enum class InstructionFamily { None, Opcode, Operator, SysCall };
InstructionFamily FamilyOfNumber(int number);

// Row of a system-call number: 300..661 -> n - 300, 662..832 -> n - 299.
std::optional<int> SysCallRowOfNumber(int number);
// Number of a system-call row: 0..361 -> r + 300, 363..533 -> r + 299;
// row 362 has no number.
std::optional<int> SysCallNumberOfRow(int row);

// The operand kinds that follow an instruction's word in the code, in order (at most two;
// OperandNone ends the list). An opcode's are its row's first kind, and an HND after an SHT (PAVAL,
// PAREF); the two event operators EVSET and EVCLR carry an SHT word although their row lists none;
// every other operator and every system call has none. OperandNone only for a number of no row.
std::array<OperandKind, 2> OperandsOf(int number);

// nullptr when the number is not an opcode / operator.
const OpcodeRow* FindOpcode(int number);
const OperatorRow* FindOperator(int number);
// Number of the opcode (0..57) or operator (100..172) with exactly this
// mnemonic.
std::optional<int> OpcodeNumberOfMnemonic(std::string_view mnemonic);
std::optional<int> OperatorNumberOfMnemonic(std::string_view mnemonic);

// The system-call table one run works with: a copy of BuiltInSysCalls that
// option `n` may patch once at start.
class TSysCallTable {
 public:
  TSysCallTable();
  TSysCallTable(const TSysCallTable&) = delete;  // the name index views the rows
  TSysCallTable& operator=(const TSysCallTable&) = delete;

  // Row 0 .. 533; nullptr outside.
  const SysCallRow* Row(int row) const;
  // Row of a system-call number (nullptr when the number has none).
  const SysCallRow* RowOfNumber(int number) const;
  // First row whose name is exactly `name`; nullopt for "" or an unknown name
  // (looked up in an index of the names, kept with the rows).
  std::optional<int> RowOfName(std::string_view name) const;
  // System-call number of a name (RowOfName, then SysCallNumberOfRow).
  std::optional<int> NumberOfName(std::string_view name) const;

  // Option `n` (scripts for Strong receivers): rows 550, 542, 567, 565, 335
  // and 490 get their new names and parameter lists.
  void ApplyStrongPatch();
  bool StrongPatched() const { return strongPatched_; }
  // Back to the built-in rows.
  void Reset();

 private:
  void IndexNames();

  std::array<SysCallRow, kSysCallRowCount> rows_;
  std::unordered_map<std::string_view, int> rowOfName_;  // the first row of each name, viewing rows_
  bool strongPatched_ = false;
};

// The table of the running program (Zetra is single-threaded).
extern TSysCallTable SysCallTable;

}  // namespace zetra
