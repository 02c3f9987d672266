#include <gtest/gtest.h>

#include <string>

#include "zetra/core/TextFormat.h"
#include "zetra/script/ScriptDecompiler.h"
#include "zetra/script/testing/ScriptGenerator.h"
#include "zetra/tests/RunFixture.h"

namespace {

class GeneratedVolume : public zetra_test::ScratchFolder {};

std::size_t Count(const std::string& text, const std::string& part) {
  std::size_t count = 0;
  for (std::size_t at = text.find(part); at != std::string::npos; at = text.find(part, at + 1)) ++count;
  return count;
}

// A volume of generated scripts decompiles into both listings without a message, every script
// with its block, and every block with as many closing braces as it opened.
TEST_F(GeneratedVolume, DecompilesIntoBothListings) {
  zetra_test::WriteGeneratedVolume("vol", 24, 7);
  zetra::CodecSet codecs;
  codecs.Install(std::make_unique<zetra::ScriptDecompiler>());
  const std::string console = RunProgram(codecs, {"Zetra", "vol", "qc"});
  EXPECT_EQ(console, std::string("       Script Analysis\n") + Banner + "  0 Warnings\n  0 Errors\n");
  const std::string source = ReadText("vol.ccc"), assembly = ReadText("vol.cod");
  for (int k = 0; k < 24; ++k) {
    const std::string name = zetra::Format("s%03d.cpi", k);
    EXPECT_NE(source.find("#Script " + name + "()\n"), std::string::npos) << name;
    EXPECT_NE(assembly.find("#Script " + name + "\n"), std::string::npos) << name;
  }
  EXPECT_EQ(Count(source, "\t}\n"), Count(source, ") {\n"));
  EXPECT_EQ(Count(assembly, "CALL     <"), Count(source, ");\n"));
  EXPECT_GT(Count(source, "\t\"note "), 0u);
  EXPECT_GT(Count(source, " += "), 0u);
}

}  // namespace
