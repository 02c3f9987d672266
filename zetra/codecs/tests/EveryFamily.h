#pragma once
// A volume holding every family, as the IDE's batch jobs meet one: two classes, a panel, an
// application, a palette, an image, an icon library, a string table, a menu's indexed string
// table, a text, a satellite table, a still stored unpacked and two scripts as the compiler writes
// them; the codecs the program installs, the scripts' family included.
#include <cstdint>
#include <map>
#include <string>
#include <vector>

#include "zetra/codecs/tests/CodecFixture.h"

namespace zetra_test {

// The codecs of the program, scripts included.
zetra::CodecSet IdeCodecs();

// The class "Basic" the generated scripts use (x, name, total), as the class editor writes it;
// `digits` is the INTEGER's digits byte.
std::vector<std::uint8_t> BasicClass(unsigned digits);
std::vector<std::uint8_t> MenuClass();
// A panel of a window and a text box holding `text`.
std::vector<std::uint8_t> PanelFile(const std::string& text);
std::vector<std::uint8_t> AppFile();
// A satellite table of 32 records: the first three named and in use, the others named "EMPTY".
std::vector<std::uint8_t> SatelliteTable();
// A still as stored in an image: MPEG-2 bytes, never packed.
std::vector<std::uint8_t> StillFile();
// The bytes a packed file unpacks to.
std::vector<std::uint8_t> Unpacked(const std::vector<std::uint8_t>& packed);

class EveryFamilyTest : public CodecTest {
 protected:
  void SetUp() override;
  // Two scripts as the compiler writes them: generated scripts decompiled, compiled from their
  // source and assembled once (the generator uses code forms the compiler never writes, and
  // scripts in images were written by a compiler).
  static std::map<std::string, std::vector<std::uint8_t>> CompiledScripts();
  // Runs Zetra as the IDE does: the volume folder and one option word.
  std::string Ide(const std::string& word) { return RunProgram(IdeCodecs(), {"Zetra", "vol", word}); }
};

// The volume listed once by the IDE's decompile, its objects' bytes and its six listings kept, for
// tests that edit a listing, run Zetra and put everything back.
class ListedVolumeTest : public EveryFamilyTest {
 protected:
  void SetUp() override;
  // The objects of the volume that differ from what they were, or are new, as "module/file".
  std::vector<std::string> ChangedObjects() const;
  // The volume and the listings as they were listed, "Nuevo" gone.
  void Restore();

  std::map<std::string, std::vector<std::uint8_t>> volume_;
  std::map<std::string, std::string> listings_;
};

}  // namespace zetra_test
