// Two compiled scripts compared on code, instruction by instruction, the
// first check before a compiled script replaces the one stored in a node.
//
// Two instructions are the same when they are identical, or are one of the
// forms that run the same: a number pushed as a short or as an int of the
// same value, a real pushed as a float or a double of the same bits. Two
// headers are the same when their class names differ only in case (and a
// default class field in its padding). Branch distances count
// instructions (signed, whatever their width), so a longer push moves no
// branch. Nothing else is the same.
#pragma once

#include <cstddef>
#include <cstdint>
#include <span>
#include <string>

#include "scripts/model/ScriptCode.h"

namespace vespera {

enum class ScriptMatch { Same, Equivalent, Different };

struct ScriptComparison {
  ScriptMatch Match = ScriptMatch::Same;
  // Where the scripts first differ (Different only).
  bool InHeader = false;   // in the header: class names or entries
  int Instruction = 0;     // 1-based number of the instruction
  std::size_t Offset = 0;  // its offset from the first code byte
  std::string Old, New;    // the instruction (or header field) on each side
};

// The verdict of a check before a store.
struct StoreCheck {
  bool Ok = true;
  ScriptMatch Match = ScriptMatch::Same;  // of the new bytes against the stored ones
  std::string Message;                    // why not, naming the statement and where
};

// The same instruction, or one of the forms that run the same (a branch by
// its distance).
bool SameInstruction(const CodeInstruction& a, const CodeInstruction& b);
// Identical but for the bytes of the layout (alignment): no other form.
bool IdenticalInstruction(const CodeInstruction& a, const CodeInstruction& b);
// Whether either instruction has bytes that no value takes (its padding not
// all 0): such instructions are the same only as the very same bytes.
bool OnlySameBytes(const CodeInstruction& a, const CodeInstruction& b);
// The same class declarations, names in any case.
bool SameHeader(const CompiledScriptHeader& a, const CompiledScriptHeader& b);
// "#Default Class x; #Private Class y ..." of a header.
std::string HeaderText(const CompiledScriptHeader& h);

// Compares two compiled scripts as above, instruction by instruction.
ScriptComparison CompareCompiledScripts(std::span<const std::uint8_t> stored, std::span<const std::uint8_t> fresh);
// The same, of scripts already read as `a` and `b` (null: its header
// cannot be read).
ScriptComparison CompareCompiledScripts(std::span<const std::uint8_t> stored, std::span<const std::uint8_t> fresh,
                                        const ScriptCode* a, const ScriptCode* b);

}  // namespace vespera
