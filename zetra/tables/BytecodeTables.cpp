// Lookups over the bytecode tables and the row patch of option `n`.
#include "zetra/tables/BytecodeTables.h"

#include "zetra/tables/Opcodes.h"

#include <algorithm>
#include <cstring>
#include <initializer_list>
#include <iterator>

namespace zetra {

namespace {

// Indexed by OperandKind value; slot 5 is nullptr, so OperandKindName gives nullptr for kind 5 and
// OperandKindOfName can never return it.
constexpr const char* KindNames[] = {"SHT", "INT", "FLT", "DBL", "STR", nullptr, "HND", "OF7"};

// Last row whose number is row + 300; the rows after the numberless row 362
// are numbered row + 299.
constexpr int kLastLowRow = 361;
constexpr int kNumberlessRow = 362;
// 300 + 361 = 661; the static_assert keeps this in step with the header's kLastLowSysCallNumber.
constexpr int kLastLowNumber = kFirstSysCallNumber + kLastLowRow;
static_assert(kLastLowNumber == kLastLowSysCallNumber);

// One row of the option `n` patch.
struct StrongRowPatch {
  int Number;
  const char* Name;
  std::initializer_list<int> TypeRows;
};

// In the order the rows are written.
const StrongRowPatch StrongPatch[] = {
    {550, "Transponder_Search", {15, 13, 3, 3, 3, 3, 3, 13}},
    {542, "Channel_Search", {13, 3, 3, 3, 3, 3, 3, 15, 13}},
    {567, "DISEqC_Write", {15}},
    {565, "Chg_Prefer", {15, 3, 3}},
    {335, "Set_Lnb", {3}},
    {490, "Demux_Set_Key", {15, 3, 3}},
};

// Compares a fixed text field (terminated by 0 within `size`) with `text`.
bool FieldEquals(const char* field, std::size_t size, std::string_view text) {
  // strnlen stops at `size`, so a field filled to its end with no 0 is still read within bounds;
  // "PUSH" matches a field "PUSH\0..." because both lengths are 4.
  const std::size_t length = strnlen(field, size);
  return length == text.size() && std::memcmp(field, text.data(), length) == 0;
}

}  // namespace

const char* OperandKindName(int kind) {
  if (kind < 0 || kind >= static_cast<int>(std::size(KindNames))) return nullptr;
  return KindNames[kind];
}

std::optional<OperandKind> OperandKindOfName(std::string_view name) {
  for (int k = 0; k < static_cast<int>(std::size(KindNames)); ++k) {
    if (KindNames[k] != nullptr && name == KindNames[k]) return static_cast<OperandKind>(k);
  }
  return std::nullopt;
}

// The three ranges are disjoint (0..57, 100..172, 300..832); a gap number such as 80 or 200 gives
// None.
InstructionFamily FamilyOfNumber(int number) {
  if (number >= 0 && number < kOpcodeCount) return InstructionFamily::Opcode;
  if (number >= kFirstOperatorNumber && number < kFirstOperatorNumber + kOperatorCount)
    return InstructionFamily::Operator;
  if (number >= kFirstSysCallNumber && number <= kLastSysCallNumber) return InstructionFamily::SysCall;
  return InstructionFamily::None;
}

// Skips row 362: 661 -> row 361, 662 -> row 363, 832 -> row 533.
std::optional<int> SysCallRowOfNumber(int number) {
  if (number >= kFirstSysCallNumber && number <= kLastLowNumber) return number - kFirstSysCallNumber;
  if (number > kLastLowNumber && number <= kLastSysCallNumber) return number - kFirstSysCallNumber + 1;
  return std::nullopt;
}

// The inverse of SysCallRowOfNumber: row 362 gives nullopt, row 363 gives 662, row 533 gives 832.
std::optional<int> SysCallNumberOfRow(int row) {
  if (row >= 0 && row <= kLastLowRow) return row + kFirstSysCallNumber;
  if (row > kNumberlessRow && row < kSysCallRowCount) return row + kFirstSysCallNumber - 1;
  return std::nullopt;
}

// Only the pair SHT then HND keeps a second kind; any other second kind in the row is dropped.
// EVSET and EVCLR come after the opcode lookup because FindOpcode returns nullptr for them.
std::array<OperandKind, 2> OperandsOf(int number) {
  if (const OpcodeRow* row = FindOpcode(number)) {
    const auto first = static_cast<OperandKind>(row->Operands[0]);
    const bool handleAfter = first == OperandSHT && row->Operands[1] == OperandHND;
    return {first, handleAfter ? OperandHND : OperandNone};
  }
  if (number == kEVSET || number == kEVCLR) return {OperandSHT, OperandNone};
  return {OperandNone, OperandNone};
}

const OpcodeRow* FindOpcode(int number) {
  // The family check bounds the number to 0..57 before it indexes the table.
  return FamilyOfNumber(number) == InstructionFamily::Opcode ? &OpcodeTable[number] : nullptr;
}

const OperatorRow* FindOperator(int number) {
  return FamilyOfNumber(number) == InstructionFamily::Operator ? &OperatorTable[number - kFirstOperatorNumber]
                                                               : nullptr;
}

// Linear scan; the lowest matching number wins.
std::optional<int> OpcodeNumberOfMnemonic(std::string_view mnemonic) {
  for (int n = 0; n < kOpcodeCount; ++n) {
    if (FieldEquals(OpcodeTable[n].Mnemonic, kMnemonicField, mnemonic)) return n;
  }
  return std::nullopt;
}

std::optional<int> OperatorNumberOfMnemonic(std::string_view mnemonic) {
  for (int k = 0; k < kOperatorCount; ++k) {
    if (FieldEquals(OperatorTable[k].Mnemonic, kMnemonicField, mnemonic))
      return kFirstOperatorNumber + k;
  }
  return std::nullopt;
}

TSysCallTable SysCallTable;

TSysCallTable::TSysCallTable() { Reset(); }

void TSysCallTable::Reset() {
  // Copies every built-in row over rows_, which undoes any patch; the index must be rebuilt
  // because its keys view these bytes.
  std::memcpy(rows_.data(), BuiltInSysCalls, sizeof BuiltInSysCalls);
  strongPatched_ = false;
  IndexNames();
}

void TSysCallTable::IndexNames() {
  // Cleared first, since the old keys view names that Reset or the patch may have overwritten.
  rowOfName_.clear();
  for (int r = 0; r < kSysCallRowCount; ++r) {
    const char* name = rows_[static_cast<std::size_t>(r)].Name;
    const std::string_view key(name, strnlen(name, kSysCallNameField));
    // emplace leaves an existing key alone, so a duplicate name maps to its lowest row.
    if (!key.empty()) rowOfName_.emplace(key, r);  // an earlier row of the name stays
  }
}

const SysCallRow* TSysCallTable::Row(int row) const {
  if (row < 0 || row >= kSysCallRowCount) return nullptr;
  return &rows_[static_cast<std::size_t>(row)];
}

const SysCallRow* TSysCallTable::RowOfNumber(int number) const {
  const std::optional<int> row = SysCallRowOfNumber(number);
  return row ? Row(*row) : nullptr;
}

std::optional<int> TSysCallTable::RowOfName(std::string_view name) const {
  if (name.empty()) return std::nullopt;
  const auto found = rowOfName_.find(name);
  if (found == rowOfName_.end()) return std::nullopt;
  return found->second;
}

// A name found only in row 362 gives nullopt, as that row has no number.
std::optional<int> TSysCallTable::NumberOfName(std::string_view name) const {
  const std::optional<int> row = RowOfName(name);
  return row ? SysCallNumberOfRow(*row) : std::nullopt;
}

void TSysCallTable::ApplyStrongPatch() {
  for (const StrongRowPatch& patch : StrongPatch) {
    // Every patch number lies in 300..832, so the optional holds a row: 550 -> 250, 335 -> 35.
    SysCallRow& row = rows_[static_cast<std::size_t>(*SysCallRowOfNumber(patch.Number))];
    // The new name goes over the start of the field with its terminating 0;
    // whatever stood behind it stays.
    std::memcpy(row.Name, patch.Name, std::strlen(patch.Name) + 1);
    // The count follows the list, so Channel_Search gets 9 and DISEqC_Write 1.
    row.ParamCount = static_cast<std::int16_t>(patch.TypeRows.size());
    // Cleared first, so words past the new count never keep the built-in values.
    std::fill(std::begin(row.Params), std::end(row.Params), std::int16_t{0});
    int i = 0;
    // Constant row 0: type row 15 becomes the word 0x000F.
    for (int typeRow : patch.TypeRows) row.Params[i++] = MakeParamWord(typeRow);
  }
  strongPatched_ = true;
  // Names changed in place, so the index is rebuilt over the new texts.
  IndexNames();
}

}  // namespace zetra
