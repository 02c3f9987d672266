// The compiled script file (".cpi", ".cpz"): the bytecode of one script with the classes whose
// variables it uses. All integers are big-endian.
//
//   0   2   code size: bytes of the code area
//   2   16  default class name, padded with blanks; a blank first byte means none
//   18  1   N, the number of class entries
//   19  18 × N  class entries: a 16-byte name padded with zero bytes, a 0 byte, then 0x6C ("l")
//               for a private class or 0 for a public one
//   19 + 18 × N   the code area (code size bytes)
//
// The code area is a sequence of instructions, each a 16-bit number followed by its operands
// (zetra/tables/BytecodeTables.h). Operand alignment is counted from the first byte of the code
// area, never from the start of the file; the bytes it skips are 0. A branch operand counts
// instructions, not bytes: instruction k jumping to instruction t stores t - (k + 1).
//
// CompiledScriptView gives a view on the bytes of a file (no copy) and checks what the layout
// cannot carry; CompiledScript builds one, its code written by the one encoder of instructions
// (InstructionEncoder.h).
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace zetra {

inline constexpr std::size_t kScriptHeaderSize = 19;
inline constexpr std::size_t kScriptClassEntrySize = 18;
inline constexpr std::size_t kScriptClassNameField = 16;
inline constexpr std::size_t kScriptMaxClassEntries = 255;
inline constexpr std::size_t kScriptMaxCodeSize = 0xFFFF;
inline constexpr std::uint8_t kPrivateClassFlag = 0x6C;
// Both compilers write this SHT operand after EVSET and EVCLR.
inline constexpr std::int16_t kEventOperand = 186;

// A compiled script as read from a file: views into its bytes.
class CompiledScriptView {
 public:
  // The header checked against the bytes: the class entries and the whole code area must lie in
  // `bytes`. nullopt with a reason in `error` otherwise.
  static std::optional<CompiledScriptView> Read(std::span<const std::uint8_t> bytes, std::string* error = nullptr);

  std::uint16_t CodeSize() const { return codeSize_; }
  // The 16-byte default class field as stored, blanks included.
  std::string_view DefaultClassField() const;
  bool HasDefaultClass() const { return bytes_[2] != ' '; }
  // The default class field cut at its first blank.
  std::string_view DefaultClassName() const;

  std::size_t ClassCount() const { return bytes_[18]; }
  // Name of class entry `slot` (up to its first zero byte, at most 16 characters).
  std::string_view ClassName(std::size_t slot) const;
  bool ClassIsPrivate(std::size_t slot) const;

  // The code area (CodeSize bytes) and its words (CodeSize / 2, integer division).
  std::span<const std::uint8_t> Code() const { return code_; }
  std::size_t CodeWords() const { return codeSize_ / 2; }
  // Word `index` of the code area; 0 past the last word.
  std::uint16_t Word(std::size_t index) const {
    return index < CodeWords() ? static_cast<std::uint16_t>(code_[2 * index] << 8 | code_[2 * index + 1]) : 0;
  }

 private:
  std::span<const std::uint8_t> bytes_;
  std::span<const std::uint8_t> code_;
  std::uint16_t codeSize_ = 0;
};

// One class entry of a script being built.
struct ScriptClassEntry {
  std::string Name;
  bool Private = false;
};

// A compiled script to be written.
struct CompiledScript {
  std::string DefaultClass;  // empty: none (sixteen blanks)
  std::vector<ScriptClassEntry> Classes;
  std::vector<std::uint8_t> Code;

  // The file bytes; false with a reason in `error` when a name is longer than 16 characters, a
  // default class begins with a blank, there are more than 255 entries or the code is over
  // 65,535 bytes.
  bool Write(std::vector<std::uint8_t>& file, std::string* error = nullptr) const;
};

}  // namespace zetra
