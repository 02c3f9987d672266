// What the class editor does to a class without its window: the range of
// each number field for a variable's type (the width the class file stores
// it with), the names a variable may take, the list of duplicated names,
// the type label of the grid, and the textual view (the struct listing with
// indexes and sorted by name).
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "scripts/model/ClassFile.h"

namespace vespera {

enum class ClassField { Dim1, Dim2, Length, Attribute };

// The largest value `field` of a variable of `type` is stored with (the
// smallest is 0): dimensions 65535; the length word of types 0, 1, 4, 6, 7,
// 8 and 9 65535, their attribute byte 255; the digits of types 2 and 5 255
// (no attribute); the two nibbles of types 3 and 10 15 each; types above 10
// store neither (0).
std::int32_t ClassFieldMaximum(std::uint8_t type, ClassField field);

// The stored value of `field`.
std::int32_t ClassFieldValue(const TVariables& v, ClassField field);
// Stores `value` into `field` when it lies within the field's range for the
// variable's type; false (nothing changed) otherwise.
bool SetClassField(TVariables& v, ClassField field, std::int64_t value);

// After a type change: every number above what the new type stores becomes
// the largest it stores. True when a value changed.
bool HoldToType(TVariables& v);

// A variable name the editor takes: 1 to 16 characters, each a letter
// A-Z or a-z, a digit, "_", "+" or ".".
bool IsVariableNameText(std::string_view text);

// One line "name - XXXX" (the index in four upper-case hexadecimal digits)
// for every variable that has a later one of exactly the same name.
std::vector<std::string> DuplicateVariableLines(const std::vector<TVariables>& variables);

// The grid's type text: the name of the type table, or for a type code
// above the table "?" and the code in hexadecimal.
std::string VariableTypeLabel(std::uint8_t type);

// The textual view of a struct listing ("struct" line, one line per
// variable, "}"): with `showIndexes` each variable line is prefixed
// "(XXXX)" with its position; with `sortByName` the variable lines are
// ordered by the variable name each line holds (byte-wise, equal names
// keep their order), so the view stays right whatever was edited in the
// grid since the listing was made.
std::vector<std::string> ClassViewLines(const std::vector<std::string>& listing, bool showIndexes, bool sortByName);

}  // namespace vespera
