// Lookups of the instruction table by name for the built-in compiler and
// assembler, which ask them for every word of every script. They are built
// once per thread and built again only when the names in the table change
// (a new asm_inst.ini): each use first checks the names against those the
// lookups were built from.
#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

namespace vespera {

class InstructionIndex {
 public:
  // The index of this thread, up to date with InstructionTable.
  static const InstructionIndex& Current();

  // The compiler's keywords: the upper-cased names of the system calls,
  // then of the operators written as calls, each run of them from its last
  // (EVCLR..POW, LOG10..CSHT, OPENSTREAM..LEFT); the first entry of a name
  // wins.
  std::optional<int> Keyword(std::string_view upperName) const;
  // The assembler's mnemonics: the upper-cased name of every entry; the
  // last entry of a name wins.
  std::optional<int> Mnemonic(std::string_view upperName) const;

  // The words the compiler compares after its keywords: the upper-cased
  // text of `mnem` before its "(" for HLT, BRK, NOP and RET (nullptr when
  // `mnem` is empty), and the upper-cased name of JSR.
  const std::string* MnemWord(int entry) const;
  const std::string& Name16() const { return name16_; }

 private:
  InstructionIndex() = default;
  bool BuiltFromTable() const;
  void Build();

  std::vector<std::string> names_;  // every entry's name, as built from
  std::vector<std::string> mnems_;  // `mnem` of HLT, BRK, NOP and RET, as built from
  std::unordered_map<std::string, int> keywords_, mnemonics_;
  std::string mnemWords_[4];
  bool mnemGiven_[4] = {};
  std::string name16_;
};

}  // namespace vespera
