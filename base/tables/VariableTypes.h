// The tables of Var.ini: the names of the class variable types and of the
// HDL procedure parameter types.
#pragma once

#include <array>
#include <cstdint>
#include <filesystem>
#include <string>

namespace vespera {

struct TVariableTypes {
  std::string type = "???";  // the type's name
  std::uint8_t parcount = 1;
  std::uint8_t parlen = 1;

  bool operator==(const TVariableTypes&) const = default;
};

constexpr int kVariableTypeCount = 11;     // type codes 0..10
constexpr int kHdlParamTypeCount = 36;     // parameter types 0..35
constexpr std::size_t kHdlParamNameMax = 10;

// Index = variable type code.
extern std::array<TVariableTypes, kVariableTypeCount> VariableTypeTable;
// Index = HDL parameter-type number; at most 10 characters each.
extern std::array<std::string, kHdlParamTypeCount> HdlParamTypeNames;

// Fills both tables from `file` (sections "00" .. "0A" and "HDL"); a missing
// file, section or key gives the defaults ("???", 1, 1; empty names).
void LoadVariableTypes(const std::filesystem::path& file);

}  // namespace vespera
