// Where an instruction's operands lie in the code area: the one rule of the instruction layout,
// which the one decoder (InstructionDecoder.h) reads by and the one encoder (InstructionEncoder.h)
// writes by.
//
// Which kinds follow a number is the tables' OperandsOf (the row's first kind, the handle after
// PAVAL's and PAREF's word, the word of EVSET and EVCLR); this is where each starts and how many
// words it takes. Positions count words from the first code word.
#pragma once

#include <cstddef>
#include <cstdint>

#include "zetra/tables/BytecodeTables.h"

namespace zetra {

// The word an operand of `kind` starts at when the word before it is at `position - 1`: INT and
// HND at an even word, FLT and DBL at a multiple of four words (4 and 8 bytes); any other kind
// where it is. The words passed over are the alignment's.
std::size_t AlignOperand(int kind, std::size_t position);

// The words an operand of `kind` takes from its start, `first` being its first word: 1 for SHT
// and OF7, 2 for INT and HND, 4 for FLT and DBL, and for STR the length word n with the n bytes of
// text, their 0 and the pad 0 after an even length; 0 for any other kind.
std::size_t OperandWords(int kind, std::uint16_t first);

}  // namespace zetra
