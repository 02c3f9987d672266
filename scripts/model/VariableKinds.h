// What a class variable holds, as the built-in compiler and decompiler tell
// variables apart: the type codes they look at (the sections of Var.ini)
// and the rule "numeric or memory cell" that decides how a variable is
// pushed, handed to a call and assigned.
#pragma once

#include <cstdint>

#include "scripts/model/ClassFile.h"

namespace vespera {

namespace vartype {
enum : std::uint8_t { kInteger = 2, kReal = 3, kFormat = 6, kMemory = 9 };
}  // namespace vartype

// A variable that holds a number: INTEGER, REAL or FORMAT.
inline bool IsNumericVariable(const TVariables& v) {
  return v.VarType == vartype::kInteger || v.VarType == vartype::kReal || v.VarType == vartype::kFormat;
}
// A MEMORY variable, whole or a cell.
inline bool IsMemoryVariable(const TVariables& v) { return v.VarType == vartype::kMemory; }
// An array of one or two dimensions (a dimension of 0 or 1 adds none).
inline bool IsArrayVariable(const TVariables& v) { return v.Dim1 > 1 || v.Dim2 > 1; }
// A MEMORY variable that is no array: one memory cell.
inline bool IsMemoryCell(const TVariables& v) { return IsMemoryVariable(v) && !IsArrayVariable(v); }

}  // namespace vespera
