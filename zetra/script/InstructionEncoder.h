// The one writer of a script's code: instruction values (Instruction.h) into the bytes of a code
// area, with the layout InstructionLayout.h reads: each instruction's number, then each of its
// operands aligned as its kind asks (the bytes passed over 0), a text as its length, its bytes,
// a 0 and a pad 0 after an even length, a branch as its distance from the next instruction. The
// assembler and the script builders of the tests write code only through it.
//
// It writes the operands a value holds, whatever its number's row says (a test writes code no
// listing would give), and the spelling of an operand does not count.
#pragma once

#include <cstddef>
#include <cstdint>
#include <span>
#include <vector>

#include "zetra/script/Instruction.h"

namespace zetra {

// Appends `in`, the instruction at `index` (from 0) of its script, to the code area `code`.
void EncodeInstruction(const CodeInstruction& in, std::size_t index, std::vector<std::uint8_t>& code);

// The code area of `list`, each instruction at its place in the list, into `code` (emptied first).
void EncodeInstructions(std::span<const CodeInstruction> list, std::vector<std::uint8_t>& code);
std::vector<std::uint8_t> EncodeInstructions(std::span<const CodeInstruction> list);

// The byte after `operand` written at byte `offset` of a code area (its alignment included), and
// after the whole instruction `in` beginning at `offset`: the room each takes, without writing it.
std::size_t EncodedOperandEnd(const CodeOperand& operand, std::size_t offset);
std::size_t EncodedEnd(const CodeInstruction& in, std::size_t offset);

}  // namespace zetra
