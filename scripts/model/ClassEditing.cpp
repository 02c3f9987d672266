/*
 * Pure functions that the class editor applies to TVariables and to listing lines.
 * ClassFieldMaximum sets the ranges that SetClassField checks and HoldToType clamps to. The name
 * test and the duplicate list check variable names, and ClassViewLines reworks a struct listing
 * for display. Nothing here reads or writes a class file or its node.
 */
#include "scripts/model/ClassEditing.h"

#include <algorithm>

#include "base/tables/VariableTypes.h"
#include "base/text/HexText.h"

namespace vespera {

namespace {

// Types 0, 1, 4, 6, 7, 8 and 9, the same set that the class-file reader gives a length word and an
// attribute byte.
bool HasLengthWord(std::uint8_t type) { return type <= 9 && type != 2 && type != 3 && type != 5; }

// The name a view line holds: after its last tab, up to "[" or ";".
std::string_view LineVariableName(std::string_view line) {
  // Taking the last tab skips any index prefix and the type column, and a line without a tab is
  // taken whole: "\t<type>\tBuf[0x3];" gives "Buf".
  const std::size_t tab = line.rfind('\t');
  std::string_view name = tab == std::string_view::npos ? line : line.substr(tab + 1);
  const std::size_t end = name.find_first_of("[;");
  return end == std::string_view::npos ? name : name.substr(0, end);
}

}  // namespace

std::int32_t ClassFieldMaximum(std::uint8_t type, ClassField field) {
  switch (field) {
    case ClassField::Dim1:
    case ClassField::Dim2: return 0xFFFF;
    case ClassField::Length:
      if (HasLengthWord(type)) return 0xFFFF;
      if (type == 2 || type == 5) return 0xFF;
      if (type == 3 || type == 10) return 0x0F;
      return 0;
    case ClassField::Attribute:
      if (HasLengthWord(type)) return 0xFF;
      if (type == 3 || type == 10) return 0x0F;
      return 0;
  }
  return 0;
}

std::int32_t ClassFieldValue(const TVariables& v, ClassField field) {
  switch (field) {
    case ClassField::Dim1: return v.Dim1;
    case ClassField::Dim2: return v.Dim2;
    case ClassField::Length: return v.Length;
    case ClassField::Attribute: return v.Attribute;
  }
  return 0;
}

bool SetClassField(TVariables& v, ClassField field, std::int64_t value) {
  // The range comes from the variable's current type, so the type must be set before the field;
  // the 64-bit value lets negative or oversized input be refused before it is narrowed.
  if (value < 0 || value > ClassFieldMaximum(v.VarType, field)) return false;
  const auto n = static_cast<std::int32_t>(value);
  switch (field) {
    case ClassField::Dim1: v.Dim1 = n; break;
    case ClassField::Dim2: v.Dim2 = n; break;
    case ClassField::Length: v.Length = n; break;
    case ClassField::Attribute: v.Attribute = n; break;
  }
  return true;
}

bool HoldToType(TVariables& v) {
  bool changed = false;
  // Dimensions are left alone. Example: type 0 with Length 300 changed to type 3 gets Length 15,
  // and a negative value becomes 0.
  for (ClassField f : {ClassField::Length, ClassField::Attribute}) {
    const std::int32_t max = ClassFieldMaximum(v.VarType, f);
    std::int32_t& value = f == ClassField::Length ? v.Length : v.Attribute;
    const std::int32_t held = std::clamp(value, 0, max);
    if (held != value) {
      value = held;
      changed = true;
    }
  }
  return changed;
}

bool IsVariableNameText(std::string_view text) {
  if (text.empty() || text.size() > kClassNameMax) return false;
  return std::all_of(text.begin(), text.end(), [](char c) {
    return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '_' || c == '+' ||
           c == '.';
  });
}

std::vector<std::string> DuplicateVariableLines(const std::vector<TVariables>& variables) {
  std::vector<std::string> lines;
  for (std::size_t i = 0; i < variables.size(); ++i) {
    for (std::size_t j = i + 1; j < variables.size(); ++j) {
      // The break reports index i once however many later copies it has, and the last copy of a
      // name is never listed: names A, B, A, A give "A - 0000" and "A - 0002". The comparison is
      // case-sensitive.
      if (variables[j].Name == variables[i].Name) {
        lines.push_back(variables[i].Name + " - " + UpperHexText(static_cast<std::uint32_t>(i), 4));
        break;
      }
    }
  }
  return lines;
}

std::string VariableTypeLabel(std::uint8_t type) {
  if (type < kVariableTypeCount) return VariableTypeTable[type].type;
  return "? " + UpperHexNumber(type);
}

std::vector<std::string> ClassViewLines(const std::vector<std::string>& listing, bool showIndexes, bool sortByName) {
  std::vector<std::string> view = listing;
  // With fewer than three lines there is no variable line, so the view is returned unchanged.
  if (view.size() < 3) return view;
  const std::size_t first = 1;
  const std::size_t last = view.size() - 1;  // the closing line
  if (showIndexes)
    for (std::size_t i = first; i < last; ++i)
    {
      std::string indexed = "(";
      // Indexes are added before sorting, so after a sort each line still shows its position in
      // the listing.
      indexed += UpperHexText(static_cast<std::uint32_t>(i - first), 4);
      indexed += ")";
      indexed += view[i];
      view[i] = std::move(indexed);
    }
  if (sortByName) {
    // Each line carries its own name, so the order follows the text shown.
    std::stable_sort(view.begin() + first, view.begin() + last, [](const std::string& a, const std::string& b) {
      return LineVariableName(a) < LineVariableName(b);
    });
  }
  return view;
}

}  // namespace vespera
