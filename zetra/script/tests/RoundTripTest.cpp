#include <gtest/gtest.h>

#include <filesystem>
#include <memory>
#include <string>

#include "zetra/script/ScriptFamily.h"
#include "zetra/script/testing/EndedScripts.h"
#include "zetra/tests/RunFixture.h"

namespace fs = std::filesystem;

namespace {

class RoundTrip : public zetra_test::ScratchFolder {
 protected:
  static std::string Zetra(const std::string& volume, const std::string& options) {
    zetra::CodecSet codecs;
    codecs.Install(std::make_unique<zetra::ScriptFamily>());
    return RunProgram(codecs, {"Zetra", volume, options});
  }
  static int FilesIn(const std::string& folder) {
    if (!fs::exists(folder)) return 0;
    int count = 0;
    for (const auto& entry : fs::recursive_directory_iterator(folder)) count += entry.is_regular_file() ? 1 : 0;
    return count;
  }
};

// Decompiling to ".cod" and assembling again gives the same bytes: nothing is written, and with
// option `C` every script is written as "Creado" (its CRC-32 equal to the listed one).
TEST_F(RoundTrip, AssemblyListingOfGeneratedScriptsAssemblesToTheSameBytes) {
  zetra_test::WriteEndedVolume("vol", 12, 11);
  Zetra("vol", "qc");
  Zetra("vol", "qcs");
  EXPECT_EQ(FilesIn("Nuevo"), 0);
  const std::string console = Zetra("vol", "qCsu");
  EXPECT_EQ(FilesIn("Nuevo"), 12);
  EXPECT_EQ(console.find("modificado"), std::string::npos) << console;
  EXPECT_NE(console.find("     s011.cpi Creado\n"), std::string::npos) << console;
}

// End to end through the source listing: a volume of scripts that the compiler wrote decompiles,
// compiles and assembles back to the same scripts; editing one statement rewrites that script only.
TEST_F(RoundTrip, UnchangedSourceWritesNothingAndOneEditRewritesOneScript) {
  zetra_test::WriteEndedVolume("gen", 8, 5);
  Zetra("gen", "qc");
  Zetra("gen", "qB");
  Zetra("gen", "qCs");  // the compiler's own form of every script
  ASSERT_EQ(FilesIn("Nuevo"), 8);
  fs::rename("Nuevo", "vol");

  const std::string decompiled = Zetra("vol", "qc");
  EXPECT_NE(decompiled.find("  0 Errors"), std::string::npos) << decompiled;
  Zetra("vol", "qB");
  Zetra("vol", "qcs");
  EXPECT_EQ(FilesIn("Nuevo"), 0);

  std::string source = ReadText("vol.ccc");
  const std::size_t script = source.find("#Script s005.cpi");
  ASSERT_NE(script, std::string::npos);
  const std::size_t statement = source.find(" = 0x", script);
  ASSERT_NE(statement, std::string::npos);
  source.replace(statement, 5, " = 1 + 0x");
  WriteText("vol.ccc", source);
  Zetra("vol", "qB");
  const std::string console = Zetra("vol", "qcs");
  EXPECT_EQ(FilesIn("Nuevo"), 1);
  EXPECT_TRUE(Exists("Nuevo/mod1/s005.cpi"));
  EXPECT_NE(console.find("     s005.cpi modificado Crc_leido "), std::string::npos) << console;
}

}  // namespace
