/*
 * Implements the shared test helpers: `Bytes` appends big-endian values and texts through calls
 * that return the builder, so they chain. `ProgramCodecs` installs the four codec families, and
 * `RoundTrip` runs the program three times on the volume "vol" and gathers what lands in "Nuevo".
 * `ExpectExactRoundTrip` writes the objects and checks that each one comes back unchanged.
 */
#include "zetra/codecs/tests/CodecFixture.h"

#include <filesystem>
#include <memory>

#include "zetra/codecs/AppCodec.h"
#include "zetra/codecs/ClassCodec.h"
#include "zetra/codecs/DataCodec.h"
#include "zetra/codecs/PanelCodec.h"

namespace zetra_test {

Bytes& Bytes::U8(unsigned value) {
  Data.push_back(static_cast<std::uint8_t>(value));
  return *this;
}
// The high byte goes first; `U8` keeps only the low 8 bits, so 0x1234 gives 0x12 then 0x34.
Bytes& Bytes::U16(unsigned value) { return U8(value >> 8).U8(value); }
Bytes& Bytes::U32(std::uint32_t value) { return U16(value >> 16).U16(value & 0xFFFF); }
Bytes& Bytes::Text(const std::string& text) {
  Data.insert(Data.end(), text.begin(), text.end());
  return *this;
}
Bytes& Bytes::ZText(const std::string& text) { return Text(text).U8(0); }
Bytes& Bytes::Str8(const std::string& text) { return U8(static_cast<unsigned>(text.size())).Text(text); }
Bytes& Bytes::Str16(const std::string& text) { return U16(static_cast<unsigned>(text.size())).Text(text); }

zetra::CodecSet ProgramCodecs() {
  zetra::CodecSet codecs;
  codecs.Install(std::make_unique<zetra::DataCodec>());
  codecs.Install(std::make_unique<zetra::ClassCodec>());
  codecs.Install(std::make_unique<zetra::AppCodec>());
  codecs.Install(std::make_unique<zetra::PanelCodec>());
  return codecs;
}

void CodecTest::WriteVolume(const std::map<std::string, std::vector<std::uint8_t>>& objects) {
  for (const auto& [name, bytes] : objects) WriteFile("vol/" + name, Packed(bytes));
}

std::map<std::string, std::vector<std::uint8_t>> CodecTest::RoundTrip(char family, std::string* output) {
  const zetra::CodecSet codecs = ProgramCodecs();
  const std::string small(1, family);
  // The family letter is shifted to upper case, so 'a' gives 'A' and 'v' gives 'V'.
  const std::string capital(1, static_cast<char>(family - 'a' + 'A'));
  std::string out = RunProgram(codecs, {"Zetra", "vol", small});
  // Compiling the untouched listing must rebuild nothing, which is why "Nuevo" is expected to be
  // absent after these runs.
  out += RunProgram(codecs, {"Zetra", "vol", small + "s"});
  EXPECT_FALSE(Exists("Nuevo")) << out;
  out += RunProgram(codecs, {"Zetra", "vol", small + "s" + capital + "u"});
  if (output) *output = out;
  std::map<std::string, std::vector<std::uint8_t>> rebuilt;
  // With nothing rebuilt the map is empty, so `ExpectExactRoundTrip` fails on the first object it
  // looks for.
  if (!Exists("Nuevo")) return rebuilt;
  // The walk goes exactly two levels deep, module and then file, so the keys take the form
  // "main/main.app", the same as the names given to `WriteVolume`.
  for (const auto& module : std::filesystem::directory_iterator("Nuevo"))
    for (const auto& file : std::filesystem::directory_iterator(module.path())) {
      const std::string name = module.path().filename().string() + "/" + file.path().filename().string();
      rebuilt[name] = ReadFile(file.path().string());
    }
  // "Nuevo" is removed so that a later run in the same test starts without it.
  std::filesystem::remove_all("Nuevo");
  return rebuilt;
}

void CodecTest::ExpectExactRoundTrip(char family, const std::map<std::string, std::vector<std::uint8_t>>& objects) {
  WriteVolume(objects);
  std::string output;
  const auto rebuilt = RoundTrip(family, &output);
  for (const auto& [name, bytes] : objects) {
    const auto found = rebuilt.find(name);
    ASSERT_NE(found, rebuilt.end()) << name << "\n" << output;
    EXPECT_EQ(found->second, bytes) << name << "\n" << output;
  }
}

int CountOf(const std::string& text, const std::string& needle) {
  int count = 0;
  // The search restarts one byte after each match, so overlapping matches count: "aa" occurs twice
  // in "aaa".
  for (std::size_t at = text.find(needle); at != std::string::npos; at = text.find(needle, at + 1)) ++count;
  return count;
}

}  // namespace zetra_test
