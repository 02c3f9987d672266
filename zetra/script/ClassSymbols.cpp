/*
 * Maps class and variable names to their indexes in the class table, and an HND operand's slot and
 * index back to names. When a name is not found, each lookup falls back on ErrorFormNumber, which
 * reads the number out of an "_ERROR_" name. ResolveHandle writes that form for a class or
 * variable it cannot name, so such a name turns back into its number.
 */
#include "zetra/script/ClassSymbols.h"

#include <algorithm>

#include "zetra/core/TextFormat.h"

namespace zetra {
namespace {

// Takes 1 to 4 hex digits of either case, and nothing after them. For example, "_ERROR_00FF" gives
// 255 and "_ERROR_1a" gives 26. "_ERROR_12345" stops after four digits and fails the length check,
// giving -1, and "_ERROR_" alone has no digits and also gives -1.
int ErrorFormNumber(std::string_view name) {
  constexpr std::string_view kPrefix = "_ERROR_";
  if (name.substr(0, kPrefix.size()) != kPrefix) return -1;
  int value = 0, digits = 0;
  for (std::size_t i = kPrefix.size(); i < name.size() && digits < 4; ++i, ++digits) {
    const char c = name[i];
    const int digit = c >= '0' && c <= '9'   ? c - '0'
                      : c >= 'A' && c <= 'F' ? c - 'A' + 10
                      : c >= 'a' && c <= 'f' ? c - 'a' + 10
                                             : -1;
    if (digit < 0) return -1;  // the whole rest is the number, or the name is none of the form
    value = value * 16 + digit;
  }
  return digits > 0 && name.size() == kPrefix.size() + static_cast<std::size_t>(digits) ? value : -1;
}

}  // namespace

int FindClassIndex(const ClassTable& classes, std::string_view name, int first) {
  const auto& entries = classes.Entries();
  // Entries past kClassTableCapacity are never searched.
  const int used = static_cast<int>(std::min<std::size_t>(entries.size(), kClassTableCapacity));
  // A negative `first` searches from 0.
  const int start = std::max(first, 0);
  for (int k = start; k < used; ++k)
    if (entries[static_cast<std::size_t>(k)].Name == name) return k;
  // Every entry past the used ones is unused: only an empty name finds one.
  if (name.empty() && std::max(start, used) < kClassTableCapacity) return std::max(start, used);
  return ErrorFormNumber(name);
}

int FindVarIndex(const ClassTable& classes, int classIndex, std::string_view name) {
  const auto& entries = classes.Entries();
  // A class index outside the table skips the search, so only the error form can give a number.
  if (classIndex >= 0 && static_cast<std::size_t>(classIndex) < entries.size()) {
    const auto& variables = entries[static_cast<std::size_t>(classIndex)].Variables;
    const std::size_t count = std::min<std::size_t>(variables.size(), kClassVariableCapacity);
    // The first empty variable name ends the list, so a name after a gap is never found.
    for (std::size_t k = 0; k < count && !variables[k].empty(); ++k)
      if (variables[k] == name) return static_cast<int>(k);
  }
  return ErrorFormNumber(name);
}

HandleNames ResolveHandle(const ClassTable& classes, const CompiledScriptView& script, std::uint16_t slot,
                          std::uint16_t index) {
  HandleNames names;
  ResolveHandle(classes, script, slot, index, names);
  return names;
}

void ResolveHandle(const ClassTable& classes, const CompiledScriptView& script, std::uint16_t slot, std::uint16_t index,
                   HandleNames& names) {
  // The texts are cleared, not replaced, so their storage is reused for the next operand.
  names.Class.clear();
  names.Variable.clear();
  names.Type.reset();
  if (slot < script.ClassCount()) {
    const std::string_view wanted = script.ClassName(slot);
    const auto& entries = classes.Entries();
    const std::size_t count = std::min<std::size_t>(entries.size(), kClassTableCapacity);
    for (std::size_t k = 0; k < count; ++k) {
      const ClassEntry& entry = entries[k];
      // Names match exactly, case included. A class that has the name but no variable at `index`
      // does not end the loop, so a later class of the same name can still supply the variable.
      if (entry.Name.empty() || entry.Name != wanted) continue;
      names.Class.assign(entry.Name);
      if (index < kClassVariableCapacity && index < entry.Variables.size() && !entry.Variables[index].empty()) {
        names.Variable.assign(entry.Variables[index]);
        // The type stays empty when the descriptors do not reach `index`.
        if (index < entry.Descriptors.size()) names.Type = entry.Descriptors[index];
        break;
      }
    }
  }
  // A class found without the variable keeps its real name, and only the variable takes the error
  // form. For example, slot 3 and index 10 with nothing found give "_ERROR_0003" and
  // "_ERROR_000A".
  if (names.Class.empty()) {
    names.Class.assign("_ERROR_");
    AppendHex(names.Class, slot, 4);
  }
  if (names.Variable.empty()) {
    names.Variable.assign("_ERROR_");
    AppendHex(names.Variable, index, 4);
  }
}

}  // namespace zetra
