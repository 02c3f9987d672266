// The lookups of the class symbol table (the classes the class pass entered): class and variable
// names back to their indexes for the assembler and compiler, and the names of an HND operand
// (class slot, variable index) of a script for the decoder.
//
// A name of the form "_ERROR_%4X", which the decoder writes for a class or variable it cannot
// name, reads back as the number it carries, so that such an operand assembles to what it was.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "zetra/core/PassTables.h"
#include "zetra/script/CompiledScript.h"

namespace zetra {

inline constexpr int kClassTableCapacity = 300;
inline constexpr int kClassVariableCapacity = 499;

// Index of the first class from `first` named exactly `name` (an empty name finds the first unused
// entry). Otherwise the number of an "_ERROR_%4X" name, or -1.
int FindClassIndex(const ClassTable& classes, std::string_view name, int first = 0);

// Index of the first variable of class `classIndex` named exactly `name` (the search stops at an
// empty name and after index 498). Otherwise the number of an "_ERROR_%4X" name, or -1.
int FindVarIndex(const ClassTable& classes, int classIndex, std::string_view name);

// The names of an HND operand.
struct HandleNames {
  std::string Class;
  std::string Variable;
  std::optional<std::uint16_t> Type;  // the variable's descriptor word, when it was found
};

// The class of the script's entry `slot` is looked up by name; the first class of that name that
// has a variable at `index` gives both names. A name not found is "_ERROR_%04X" of the slot or
// the index.
HandleNames ResolveHandle(const ClassTable& classes, const CompiledScriptView& script, std::uint16_t slot,
                          std::uint16_t index);
// The same into `names`, whose texts keep their room from one operand to the next.
void ResolveHandle(const ClassTable& classes, const CompiledScriptView& script, std::uint16_t slot,
                   std::uint16_t index, HandleNames& names);

}  // namespace zetra
