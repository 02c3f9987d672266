// One instruction of a script's code as a value between the assembly listing's text and the code
// area's bytes: its number, its operands by kind and value, a branch by the instruction it
// reaches, and what a line of the listing needs beside (an operand as the source spelled it, a
// system call's name as written).
//
// The assembler's parser fills a list of them from the listing (Assembler.h), the decoder reads
// them from the bytes (InstructionDecoder.h), the encoder writes their bytes (InstructionEncoder.h)
// and the printer their lines (InstructionPrinter.h); the decompiler reads and prints through
// these, the source compiler prints through the printer, and the code comparison and the
// read-back of an assembled script compare lists of them.
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "zetra/tables/BytecodeTables.h"

namespace zetra {

struct CodeOperand {
  int Kind = OperandNone;
  // SHT: its word; INT: its value; FLT and DBL: the bits of the double written; HND: the class slot
  // in the high 16 bits and the variable index in the low; OF7: the index (from 0, modulo 0x10000)
  // of the instruction the branch reaches. 0 for STR.
  std::uint64_t Value = 0;
  std::string Bytes;  // STR: the text's bytes
  // The operand as a listing spells it after its kind's name ("0x1F", "<Basic.x>", "L0004",
  // "<a\fb>"); empty: as the printer writes the value. The spelling is no part of the value.
  std::string Text;
};

// The same value (kind, value and bytes; however spelled).
bool operator==(const CodeOperand& a, const CodeOperand& b);

struct CodeInstruction {
  // The instruction's word: an opcode, an operator, a system call, or a number of no row.
  int Number = 0;
  int Line = 0;  // the listing line it was read from (0 when decoded)
  std::vector<CodeOperand> Operands;
  // A system call's name as the listing writes it; "" for the name its row gives. A value with a
  // name is printed as a call of its number, whatever that number is.
  std::string Name;
  // Where it stands in the code area, from 0: the instructions before it and the word of its
  // number (set by the decoder; a branch's distance counts from Index).
  std::size_t Index = 0;
  std::size_t Word = 0;
  // Decoded: the code area ends inside its operands, whose missing words read as 0.
  bool CutShort = false;
};

// The same instruction: its number and its operands by value, and neither is cut short by the end
// of its code area (lines, places, names and spellings do not count).
bool SameInstruction(const CodeInstruction& a, const CodeInstruction& b);

// The number of the opcode (0 .. 57) or operator (100 .. 172) of mnemonic `mnemonic` (the first
// row of a mnemonic); nullopt for a word that is none.
std::optional<int> NumberOfMnemonic(std::string_view mnemonic);

// An operand spelled as a listing writes it (`text` after the kind's name), of no value known yet:
// the assembler reads the value when it reads the listing.
CodeOperand SpelledOperand(int kind, std::string_view text);

// The distance a branch of the instruction at `index` stores to reach the instruction `target`
// (both from 0), as the 16-bit word of its OF7 operand.
constexpr std::uint16_t BranchWord(std::size_t index, std::uint64_t target) {
  return static_cast<std::uint16_t>(target - index - 1);
}

}  // namespace zetra
