/*
 * Sets up a volume holding one object of each family, for the every-family tests. IdeCodecs
 * installs the data, class, panel and app codecs and the script family, and the builder functions
 * lay out class, panel, app, satellite and still objects field by field. EveryFamilyTest::SetUp
 * first compiles two scripts in a scratch volume "gen" and removes what that work left, then
 * writes the volume "vol" with the scripts and the other objects. ListedVolumeTest::SetUp lists
 * that volume and snapshots every object and listing; ChangedObjects compares the volume against
 * that snapshot, and Restore returns to it.
 */
#include "zetra/codecs/tests/EveryFamily.h"

#include <algorithm>
#include <filesystem>
#include <map>
#include <memory>

#include "zetra/codecs/AppCodec.h"
#include "zetra/codecs/ClassCodec.h"
#include "zetra/codecs/DataCodec.h"
#include "zetra/codecs/PanelCodec.h"
#include "zetra/core/Packer.h"
#include "zetra/script/ScriptFamily.h"
#include "zetra/script/testing/EndedScripts.h"

namespace zetra_test {

// Each call makes a new set; Install takes each codec as a unique_ptr, so the set owns them.
zetra::CodecSet IdeCodecs() {
  zetra::CodecSet codecs;
  codecs.Install(std::make_unique<zetra::DataCodec>());
  codecs.Install(std::make_unique<zetra::ClassCodec>());
  codecs.Install(std::make_unique<zetra::PanelCodec>());
  codecs.Install(std::make_unique<zetra::AppCodec>());
  codecs.Install(std::make_unique<zetra::ScriptFamily>());
  return codecs;
}

// clang-format off: the bytes of each object, a field a call, grouped as the file lays them out
std::vector<std::uint8_t> BasicClass(unsigned digits) {
  // The digits argument fills the byte after the first 0x02, so a class can differ in that byte
  // alone.
  return Bytes()
      .U16(3).U16(0x0101).U16(0).U16(24).U16(8).U16(6).U16(13)
      .U8(0x02).U8(digits).U8(0x41).U8(1).U16(10).U8(0x03).U8(0x52)
      .ZText("Basic").ZText("x").ZText("name").ZText("total").U16(0)
      .Data;
}

std::vector<std::uint8_t> MenuClass() {
  return Bytes()
      .U16(1).U16(0x0101).U16(0).U16(8).U16(2).U16(5).U16(5)
      .U8(0x02).U8(10).ZText("menu").ZText("item").U16(0)
      .Data;
}

std::vector<std::uint8_t> PanelFile(const std::string& text) {
  Bytes out;
  // The smallest multiple of 4 above the text's length: "Main menu" of 9 characters gives 12, and
  // a text of 12 characters would give 16.
  const unsigned textSize = static_cast<unsigned>((text.size() + 4) & ~3u);
  out.U16(0).U16(0xFFFF).U16(0xFFFF).U16(1).U8(0).Str8("Basic").Str8("").U16(8 + 8);
  out.U16(textSize).U16(0).U16(0).U16(0).U16(0).U16(2);
  out.U8(1).U8(0).U8(10).U8(10).U8(200).U8(100).U8(0).U8(0).U8(0).U8(1).U8(1).U8(2).U8(0).U8(80).U8(1);
  out.U8(0x12).U8(0x30).U8(0x11).U32(1).U16(0).U16(0).U16(0).U16(0xFFFF).Str8("").Str8("").Str8("").Str16("");
  // The second element carries the caption "title", and after its fixed fields comes the text
  // itself as a 16-bit string.
  out.U8(4).U8(0).U8(20).U8(20).U8(150).U8(60).U8(0).U8(0).U8(0).U8(1).U8(1).U8(2).U8(0).U8(80).U8(1);
  out.U8(0x12).U8(0x30).U8(0x11).U32(1).U16(0).U16(0).U16(0).U16(0xFFFF).Str8("title").Str8("").Str8("");
  out.Str16(text);
  out.U8(1).Str8("Arial");
  return out.Data;
}

std::vector<std::uint8_t> AppFile() {
  Bytes out;
  // The two class names, "basic" and "menu", match the basic.cla and menu.cla written beside the
  // app.
  out.Str16("").Str16("s1").Str16("s1").Str16("pal").U16(2).Str16("basic").Str16("menu");
  // 25 word slots. The sixth (k == 5) holds 1 followed by a 16-bit comment; the rest hold 0.
  for (int k = 0; k < 25; ++k) {
    if (k == 5) out.U16(1).Str16("a comment");
    else out.U16(0);
  }
  return out.Data;
}

std::vector<std::uint8_t> SatelliteTable() {
  Bytes out;
  // Each name is exactly 12 characters, so no padding is needed and every record stays 32 bytes
  // long.
  const char* const names[] = {" ASTRA 19.2E", "HOTBIRD 13E ", "  HISPASAT 1"};
  for (unsigned r = 0; r < 32; ++r) {
    // Records after the third are named "       EMPTY" and set the second byte after the name to 1
    // instead of 0.
    out.Text(r < 3 ? names[r] : "       EMPTY").U8(0).U8(r < 3 ? 0 : 1).U8(r & 3).U8(0x13 + r);
    out.U16(11700 + r).U16(9750).U8(r & 1).U8(r >> 1 & 1).U8(r % 17).U8(r & 3).U8(r == 2);
    out.Text(r < 3 ? "S0019" : "S0000").U16(27500);
  }
  return out.Data;
}

// clang-format on

std::vector<std::uint8_t> StillFile() {
  // A sequence header, a picture start and bytes of no text, as an MPEG-2 still begins.
  return Bytes().U32(0x000001B3).U16(0x2D0).U8(0x24).U8(0x13).U32(0xFFFFE0A0).U32(0x00000100).U8(0x81).U8(0x00).Data;
}

std::vector<std::uint8_t> Unpacked(const std::vector<std::uint8_t>& packed) {
  std::vector<std::uint8_t> bytes(zetra::kObjectBufferSize);
  // Unpacks into a buffer of the object buffer's size, then trims it to the size the unpack
  // reports.
  const zetra::UnpackResult result = zetra::UnpackStream(packed.data(), packed.size(), bytes.data(), bytes.size());
  bytes.resize(result.Size);
  return bytes;
}

std::map<std::string, std::vector<std::uint8_t>> EveryFamilyTest::CompiledScripts() {
  // With the classes the scripts name: no script is written whose classes are not found.
  WriteFile("gen/main/basic.cla", Packed(BasicClass(10)));
  WriteFile("gen/main/menu.cla", Packed(MenuClass()));
  WriteFile("gen/main/s1.cpi", Packed(GenerateEndedScript(7, 600)));
  WriteFile("gen/menu/s2.cpi", Packed(GenerateEndedScript(8, 900)));
  // The three runs go in this order on the gen volume; the scripts are read from Nuevo only after
  // the last one.
  RunProgram(IdeCodecs(), {"Zetra", "gen", "qc"});
  RunProgram(IdeCodecs(), {"Zetra", "gen", "qB"});
  RunProgram(IdeCodecs(), {"Zetra", "gen", "qCs"});
  // The runs leave the scripts packed under Nuevo, so they are unpacked before they are used as
  // objects.
  std::map<std::string, std::vector<std::uint8_t>> scripts = {
      {"main/s1.cpi", Unpacked(ReadFile("Nuevo/main/s1.cpi"))},
      {"menu/s2.cpi", Unpacked(ReadFile("Nuevo/menu/s2.cpi"))}};
  // The gen volume, Nuevo and the gen listings are all removed, so the tests on vol see nothing of
  // the scratch runs.
  std::filesystem::remove_all("gen");
  std::filesystem::remove_all("Nuevo");
  for (const char* listing : {"gen.ccc", "gen.cod", "gen.cfg", "gen.crc"}) std::filesystem::remove(listing);
  return scripts;
}

void EveryFamilyTest::SetUp() {
  // The base setup runs before any file is written.
  CodecTest::SetUp();
  const auto scripts = CompiledScripts();
  // An empty script means the compile wrote nothing for it; setup stops rather than put an empty
  // script in the volume.
  ASSERT_FALSE(scripts.at("main/s1.cpi").empty());
  ASSERT_FALSE(scripts.at("menu/s2.cpi").empty());
  Bytes strings, menu;
  strings.Str8("Hello").Str8("World");
  // A menu's strings under their index: where each string stands, counted from the file's start.
  menu.U16(6).U16(12).U16(20).Str8("Start").Str8("Options").Str8("Exit");
  const std::string notes = "first line\nsecond line\n";
  WriteVolume({{"main/basic.cla", BasicClass(10)},
               {"main/menu.cla", MenuClass()},
               {"main/main.pan", PanelFile("Main menu")},
               {"main/main.app", AppFile()},
               {"main/pal.lut", std::vector<std::uint8_t>(64, 3)},
               {"main/logo.im4", Bytes().U16(4).U16(2).U8(1).U8(2).U8(3).U8(4).Data},
               {"main/text.str", strings.Data},
               {"main/menu.mpg", menu.Data},
               {"main/notes.txt", std::vector<std::uint8_t>(notes.begin(), notes.end())},
               {"main/sats.sat", SatelliteTable()},
               // One icon "arrow" of 4 by 2 pixels.
               {"main/icons.ico", Bytes().U16(15).U16(1).U16(0).ZText("arrow").U8(4).U8(2).U8(0).U8(0x12).U8(0x34).U8(0x56).U8(0x78).Data},
               {"main/s1.cpi", scripts.at("main/s1.cpi")},
               {"menu/s2.cpi", scripts.at("menu/s2.cpi")}});
  // Stored unpacked in an image, so exported as it stands.
  WriteFile("vol/main/back.fnu", StillFile());
}

namespace fs = std::filesystem;

void ListedVolumeTest::SetUp() {
  EveryFamilyTest::SetUp();
  const std::string listed = Ide("-sqOTW0012Q");
  // Setup fails unless the listing run reports no errors, so each test starts from a listing
  // without errors.
  ASSERT_NE(listed.find("  0 Errors"), std::string::npos) << listed;
  for (const auto& entry : fs::recursive_directory_iterator("vol"))
    if (entry.is_regular_file()) volume_[entry.path().generic_string()] = ReadFile(entry.path().string());
  // Each listing is kept as text, for Restore to write back.
  for (const char* listing : {"vol.dat", "vol.var", "vol.pas", "vol.aps", "vol.ccc", "vol.cod"})
    listings_[listing] = ReadText(listing);
}

std::vector<std::string> ListedVolumeTest::ChangedObjects() const {
  std::vector<std::string> changed;
  for (const auto& entry : fs::recursive_directory_iterator("vol")) {
    if (!entry.is_regular_file()) continue;
    const std::string name = entry.path().generic_string();
    const auto known = volume_.find(name);
    // substr(4) drops the "vol/" prefix. A file counts as changed when it is new since SetUp or
    // its bytes differ; only files present now are walked.
    if (known == volume_.end() || ReadFile(name) != known->second) changed.push_back(name.substr(4));
  }
  // Sorted, so tests can compare the result with a list in order.
  std::sort(changed.begin(), changed.end());
  return changed;
}

void ListedVolumeTest::Restore() {
  // New files are deleted first, since writing back the snapshot alone would leave them in place.
  for (const std::string& name : ChangedObjects())
    if (!volume_.count("vol/" + name)) fs::remove("vol/" + name);
  // Every snapshot file is written back, which restores the altered ones and any that were
  // deleted.
  for (const auto& [name, bytes] : volume_) WriteFile(name, bytes);
  for (const auto& [name, text] : listings_) WriteText(name, text);
  // Nuevo is removed too, so a later Exists check sees only its own run.
  fs::remove_all("Nuevo");
}

}  // namespace zetra_test
