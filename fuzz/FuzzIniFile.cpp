// Fuzz target: the INI reader (base/files/IniFile). The input holds the
// file's text, then after zero bytes a section name, a key and a value.
//   - reading any section and key never fails, and the text the reader
//     writes reads back to the same text (after its line ends settled);
//   - a plain value written under a plain section and key reads back as
//     written, before and after the text round trip.
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "base/files/IniFile.h"
#include "fuzz/FuzzCheck.h"

namespace {

std::vector<std::string_view> SplitAtZeros(std::string_view s, std::size_t parts) {
  std::vector<std::string_view> out;
  while (out.size() + 1 < parts) {
    const std::size_t z = s.find('\0');
    if (z == std::string_view::npos) break;
    out.push_back(s.substr(0, z));
    s.remove_prefix(z + 1);
  }
  out.push_back(s);
  out.resize(parts);
  return out;
}

// Letters, digits and "_" only: names that need no quoting rule.
bool Plain(std::string_view s) {
  if (s.empty()) return false;
  for (char c : s)
    if (!((c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '_')) return false;
  return true;
}

// Printable ASCII without blanks or quotes at its ends, shorter than the cut.
bool PlainValue(std::string_view s) {
  if (s.size() > vespera::kIniValueMaxChars) return false;
  for (char c : s)
    if (c < 0x20 || c > 0x7E) return false;
  if (!s.empty() && (s.front() == ' ' || s.back() == ' ' || s.front() == '"' || s.front() == '\'')) return false;
  return true;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  using vespera::TIniFile;
  const std::string_view all(reinterpret_cast<const char*>(data), size);
  const auto parts = SplitAtZeros(all, 4);
  std::string_view text = parts[0];
  const std::string_view section = parts[1], key = parts[2], value = parts[3];
  // The reader drops one byte-order mark and the writer writes none, so a
  // text that starts with several loses one at each round: leave them out.
  while (text.substr(0, 3) == "\xEF\xBB\xBF" && text.substr(3, 3) == "\xEF\xBB\xBF") text.remove_prefix(3);

  TIniFile ini = TIniFile::FromText(text);
  ini.SectionExists(section);
  ini.ValueExists(section, key);
  for (const std::string& k : ini.ReadSection(section)) {
    ini.ReadString(section, k, "");
    ini.ReadBool(section, k, false);
  }
  const std::string read = ini.ReadString(section, key, "default");
  FUZZ_CHECK(read.size() <= 4 * vespera::kIniValueMaxChars, "a value longer than the cut");
  ini.ReadInteger(section, key, -1);
  TIniFile::ParseInteger(value);

  // A last line ending in a lone carriage return comes back with a CR LF
  // ending, which turns the whole text to CR LF; from then on the text stays.
  const std::string once = TIniFile::FromText(ini.ToText()).ToText();
  FUZZ_CHECK(TIniFile::FromText(once).ToText() == once, "the written text does not read back to itself");

  ini.WriteString(section, key, value);
  ini.WriteInteger(section, "fuzz_integer", static_cast<std::int32_t>(size));
  FUZZ_CHECK(ini.ReadInteger(section, "fuzz_integer", -1) == static_cast<std::int32_t>(size) || !Plain(section),
             "an integer written does not read back");
  if (Plain(section) && Plain(key) && PlainValue(value)) {
    FUZZ_CHECK(ini.ReadString(section, key, "") == value, "a value written does not read back");
    FUZZ_CHECK(TIniFile::FromText(ini.ToText()).ReadString(section, key, "") == value,
               "a value written does not read back from the saved text");
  }
  return 0;
}
