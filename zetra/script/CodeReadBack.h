// A block's code read back before its script is written: the instructions as the block's lines
// give them (CodeLines.h), and the same instructions decoded from the bytes the assembler built
// (InstructionDecoder.h), compared one by one. Numbers count by value, texts by their bytes,
// handles by their class slot and variable index, and a branch by the instruction it reaches (not
// by how its distance was written: a label, "+n" or "@n").
#pragma once

#include <cstddef>
#include <optional>
#include <span>
#include <string>

#include "zetra/script/Instruction.h"

namespace zetra {

// The index of the first instruction where `listed` and `decoded` differ (SameInstruction: an
// instruction cut short by the end of its code area differs from every other), or that one list
// has and the other lacks; nullopt when they are the same.
std::optional<std::size_t> FirstDifference(std::span<const CodeInstruction> listed,
                                           std::span<const CodeInstruction> decoded);

// The instruction at `index` of `list` as a message shows it ("none" past the list's end).
std::string DescribeInstruction(std::span<const CodeInstruction> list, std::size_t index);

}  // namespace zetra
