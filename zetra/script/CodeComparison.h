// Two compiled scripts compared instruction by instruction, each read as the decoder reads it.
//
// They match when the headers name the same classes (the case of a name does not count) with the
// same private flags, and every instruction is the same with the same operands, apart from forms
// that run alike: a number pushed or handed over as a short or as an int of the same value, a real
// as a float or a double of the same bits. Branch distances count instructions, so a longer push
// moves no branch. The bytes an operand's alignment skips must be 0 on both sides: the listings do
// not carry them.
#pragma once

#include <cstddef>
#include <cstdint>
#include <span>
#include <string>

#include "zetra/core/PassTables.h"

namespace zetra {

enum class CodeMatch { Same, Equivalent, Different };

struct CodeComparison {
  CodeMatch Match = CodeMatch::Same;
  // Where they first differ (Different only): in the header, or at instruction `Instruction`
  // (from 1) whose first byte lies at `Offset` from the start of the code area of the first script.
  bool InHeader = false;
  int Instruction = 0;
  std::size_t Offset = 0;
  std::string First, Second;  // that instruction (or header) as each script has it
};

// Compares `first` with `second`. Handle operands are named through `classes` and the class
// entries of each script.
CodeComparison CompareScriptCode(std::span<const std::uint8_t> first, std::span<const std::uint8_t> second,
                                 const ClassTable& classes);

// "instruction N at code offset 0x%04X: A comes back as B" (or the header's change).
std::string DescribeDifference(const CodeComparison& comparison);

}  // namespace zetra
