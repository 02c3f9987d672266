/*
 * Fills both global tables from Var.ini: variable type code i reads type, parcount and parlen from
 * the section named by i in two upper-case hex digits, and HDL parameter-type number i reads its
 * name from that key of section HDL.
 */
#include "base/tables/VariableTypes.h"

#include "base/text/HexText.h"
#include "base/files/IniFile.h"
#include "base/text/TextCodec.h"

namespace vespera {

std::array<TVariableTypes, kVariableTypeCount> VariableTypeTable;
std::array<std::string, kHdlParamTypeCount> HdlParamTypeNames;

namespace {
std::string TwoHexDigits(int i) { return UpperHexText(static_cast<std::uint32_t>(i), 2); }
}  // namespace

void LoadVariableTypes(const std::filesystem::path& file) {
  const TIniFile ini(file);
  for (int i = 0; i < kVariableTypeCount; ++i) {
    const std::string section = TwoHexDigits(i);
    TVariableTypes& t = VariableTypeTable[static_cast<std::size_t>(i)];
    t.type = ini.ReadString(section, "type", "???");
    // Only the low byte is kept, so 257 in the file reads as 1.
    t.parcount = static_cast<std::uint8_t>(ini.ReadInteger(section, "parcount", 1) & 0xFF);
    t.parlen = static_cast<std::uint8_t>(ini.ReadInteger(section, "parlen", 1) & 0xFF);
  }
  for (int i = 0; i < kHdlParamTypeCount; ++i)
    HdlParamTypeNames[static_cast<std::size_t>(i)] =
        Utf8Prefix(ini.ReadString("HDL", TwoHexDigits(i), ""), kHdlParamNameMax);
}

}  // namespace vespera
