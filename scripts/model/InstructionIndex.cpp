/*
 * Keeps this thread's name lookups over InstructionTable. Current builds them on first use and
 * rebuilds them whenever BuiltFromTable finds that the entries' names, or the mnem texts of the
 * four chosen entries, differ from the copies kept in names_ and mnems_. Build fills the keyword
 * map from the system calls and the call-operator ranges, and the mnemonic map from every entry.
 * It also stores the compare words taken from those mnem texts and from JSR's name.
 */
#include "scripts/model/InstructionIndex.h"

#include "base/tables/InstructionTable.h"
#include "base/tables/Opcodes.h"
#include "base/text/AsciiCase.h"

namespace vespera {
namespace {

constexpr int kMnemEntries[] = {op::HLT, op::BRK, op::NOP, op::RET};

const TAsmInstr& Entry(int i) { return InstructionTable[static_cast<std::size_t>(i)]; }

std::string BeforeParen(const std::string& text) { return AsciiUpper(text.substr(0, text.find('('))); }

}  // namespace

const InstructionIndex& InstructionIndex::Current() {
  thread_local InstructionIndex index;
  // This is checked on every call, so a changed table is picked up before the next lookup on that
  // thread.
  if (!index.BuiltFromTable()) index.Build();
  return index;
}

bool InstructionIndex::BuiltFromTable() const {
  if (names_.size() != static_cast<std::size_t>(kInstructionCount)) return false;
  for (int i = 0; i < kInstructionCount; ++i)
    if (names_[static_cast<std::size_t>(i)] != Entry(i).name) return false;
  for (std::size_t k = 0; k < std::size(kMnemEntries); ++k)
    if (mnems_[k] != Entry(kMnemEntries[k]).mnem) return false;
  return true;
}

void InstructionIndex::Build() {
  names_.clear();
  mnems_.clear();
  keywords_.clear();
  mnemonics_.clear();
  for (int i = 0; i < kInstructionCount; ++i) {
    names_.push_back(Entry(i).name);
    // Plain assignment, so a later entry with the same upper-cased name replaces an earlier one.
    mnemonics_[AsciiUpper(Entry(i).name)] = i;
  }
  auto addKeyword = [&](int i) {
    std::string name = AsciiUpper(Entry(i).name);
    // emplace leaves an existing key alone, so the first entry added keeps a name. Within a
    // call-operator range that is the highest index, since each range is walked downwards.
    if (!name.empty()) keywords_.emplace(std::move(name), i);
  };
  for (int i = kSystemCalls.First; i <= kSystemCalls.Last; ++i) addKeyword(i);
  for (const OpcodeRange& r : kCallOperators)
    for (int i = r.Last; i >= r.First; --i) addKeyword(i);
  for (std::size_t k = 0; k < std::size(kMnemEntries); ++k) {
    const std::string& mnem = Entry(kMnemEntries[k]).mnem;
    mnems_.push_back(mnem);
    mnemWords_[k] = BeforeParen(mnem);
    mnemGiven_[k] = !mnem.empty();
  }
  name16_ = AsciiUpper(Entry(op::JSR).name);
}

std::optional<int> InstructionIndex::Keyword(std::string_view upperName) const {
  const auto found = keywords_.find(std::string(upperName));
  if (found == keywords_.end()) return std::nullopt;
  return found->second;
}

std::optional<int> InstructionIndex::Mnemonic(std::string_view upperName) const {
  const auto found = mnemonics_.find(std::string(upperName));
  if (found == mnemonics_.end()) return std::nullopt;
  return found->second;
}

const std::string* InstructionIndex::MnemWord(int entry) const {
  for (std::size_t k = 0; k < std::size(kMnemEntries); ++k)
    if (kMnemEntries[k] == entry) return mnemGiven_[k] ? &mnemWords_[k] : nullptr;
  return nullptr;
}

}  // namespace vespera
