// A block's code read back before its script is written: the instructions as the assembler read
// them from the listing, and the same instructions decoded from the bytes it built, compared one by
// one. Numbers count by value, texts by their bytes, handles by their class slot and variable
// index, and a branch by the instruction it reaches (not by how its distance was written: a label,
// "+n" or "@n").
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <vector>

#include "zetra/script/CompiledScript.h"
#include "zetra/tables/BytecodeTables.h"

namespace zetra {

struct CodeOperand {
  int Kind = OperandNone;
  // SHT: its word; INT: its value; FLT and DBL: the bits of the double written; HND: the class slot
  // in the high 16 bits and the variable index in the low; OF7: the index (from 0, modulo 0x10000)
  // of the instruction the branch reaches. 0 for STR.
  std::uint64_t Value = 0;
  std::string Bytes;  // STR: the text's bytes
  bool operator==(const CodeOperand&) const = default;
};

struct CodeInstruction {
  // The instruction's number; kCutShort for the decoded instruction whose operands the code area
  // ends inside of.
  int Number = 0;
  int Line = 0;  // the listing line it was read from (0 when decoded)
  std::vector<CodeOperand> Operands;
  static constexpr int kCutShort = -1;
};

// Every instruction of the code area, in order, read as the decoder reads it.
std::vector<CodeInstruction> DecodeInstructions(const CompiledScriptView& view);

// The index of the first instruction where `listed` and `decoded` differ (number or operands; the
// lines do not count), or that one list has and the other lacks; nullopt when they are the same.
std::optional<std::size_t> FirstDifference(std::span<const CodeInstruction> listed,
                                           std::span<const CodeInstruction> decoded);

// The instruction at `index` of `list` as a message shows it ("none" past the list's end).
std::string DescribeInstruction(std::span<const CodeInstruction> list, std::size_t index);

}  // namespace zetra
