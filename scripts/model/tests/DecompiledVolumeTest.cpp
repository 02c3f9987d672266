// The text the built-in decompiler writes for two volumes of generated
// scripts, held as fingerprints: Zetra's script builder of the tests
// (assignments, compound assignments, system calls with every operand kind,
// comments, reals, if blocks) and programs of the built-in language compiled
// by the built-in compiler. The round trips check that the source compiles
// back; this one checks that the source and the code listing stay the very
// same bytes, so that a change of the decompiler's inner workings (not of
// what it means to write) shows at once. A change meant to alter the texts
// takes the new fingerprints printed by the failure.
#include <gtest/gtest.h>

#include <cstdint>
#include <random>
#include <string>
#include <vector>

#include "scripts/model/Compiler.h"
#include "scripts/model/Decompiler.h"
#include "scripts/model/ScriptObject.h"
#include "scripts/model/ScriptStoreCheck.h"
#include "scripts/model/testing/ProgramGenerator.h"
#include "scripts/model/testing/ScriptTree.h"
#include "scripts/model/tests/GeneratedTreeTest.h"
#include "zetra/script/testing/ScriptGenerator.h"

namespace vespera {
namespace {

using namespace script_testing;

// FNV-1a over the lines, each ended by a line feed.
struct Fingerprint {
  std::uint64_t hash = 14695981039346656037ull;
  std::size_t lines = 0;

  void Add(const std::vector<std::string>& text) {
    for (const std::string& line : text) {
      for (const char c : line) Byte(static_cast<unsigned char>(c));
      Byte('\n');
      ++lines;
    }
  }
  void Byte(unsigned char c) {
    hash ^= c;
    hash *= 1099511628211ull;
  }
};

class DecompiledVolume : public GeneratedTreeTest {};

TEST_F(DecompiledVolume, SourceAndListingStayTheSame) {
  struct Case {
    bool nameConstants;
    std::uint64_t source, listing;
  };
  const Case cases[] = {
      {true, 0x35036c0990fd884cull, 0xdd1603f208146fb4ull},
      {false, 0x99f776134b2ba087ull, 0x43666ba867f079d3ull},
  };
  for (const Case& c : cases) {
    // The scripts and sizes of a generated volume of 24 scripts (2 to 8 KB of code).
    std::mt19937 random(2026);
    Fingerprint source, listing;
    int refused = 0;
    for (int k = 0; k < 24; ++k) {
      const std::size_t size = 2048 + random() % (8192 - 2048 - 64);
      const std::vector<std::uint8_t> bytes = zetra_test::GenerateScript(static_cast<std::uint32_t>(random()), size);
      TTreeNode* node = PackedFile(g.tree, g.module, "v" + std::to_string(k) + ".cpi", bytes);
      auto script = TMHWScript::Create(node, false, nullptr);
      ASSERT_TRUE(script) << k;
      DecompileOptions options;
      options.NameConstants = c.nameConstants;
      ASSERT_TRUE(Decompile(*script, options)) << k << ": " << script->Messages.front();
      // A script with a construct the source cannot express keeps its
      // source up to the line that names it; that too must stay the same.
      // (Each of these holds another compiler's comment, a text pushed and
      // dropped, early on.)
      refused += script->SourceRefused ? 1 : 0;
      source.Add(script->Source);
      listing.Add(script->PCode);
    }
    EXPECT_GT(listing.lines, 24u * 200u);
    EXPECT_GT(refused, 0);
    EXPECT_EQ(source.hash, c.source) << std::hex << "constants named: " << c.nameConstants << ", source 0x"
                                     << source.hash;
    EXPECT_EQ(listing.hash, c.listing) << std::hex << "constants named: " << c.nameConstants << ", listing 0x"
                                       << listing.hash;
  }
}

TEST(DecompiledPrograms, SourceAndListingStayTheSame) {
  ResetInstructionTable();
  ASSERT_TRUE(LoadInstructionTable(VESPERA_TEST_SOURCE_DIR "/data/INIs/asm_inst.ini").ok);
  LoadVariableTypes(VESPERA_TEST_SOURCE_DIR "/data/INIs/Var.ini");
  ProgramTree t;
  BuildProgramTree(t);
  struct Case {
    bool nameConstants;
    std::uint64_t source, listing;
  };
  const Case cases[] = {
      {true, 0x2266116cebfa90c3ull, 0x1c611683674c7d71ull},
      {false, 0x7a8b1aff87a3c895ull, 0x1d8135306152c922ull},
  };
  for (const Case& c : cases) {
    Fingerprint source, listing;
    for (std::uint32_t k = 0; k < 24; ++k) {
      const std::string name = "p" + std::to_string(k);
      TTreeNode* node = PackedFile(t.tree, t.scripts, name + ".cpi", {0});
      const CompileOutcome compiled = CompileScript(node, name, GenerateProgram(2026 + k, name, 60));
      ASSERT_FALSE(compiled.Assembled.Bytes.empty()) << k;
      node = PackedFile(t.tree, t.scripts, name + ".cpi", compiled.Assembled.Bytes);
      auto script = TMHWScript::Create(node, false, nullptr);
      ASSERT_TRUE(script) << k;
      DecompileOptions options;
      options.NameConstants = c.nameConstants;
      ASSERT_TRUE(Decompile(*script, options)) << k << ": " << script->Messages.front();
      EXPECT_FALSE(script->SourceRefused) << k << ": " << RefusedConstruct(script->Source);
      source.Add(script->Source);
      listing.Add(script->PCode);
    }
    EXPECT_GT(source.lines, 24u * 60u);
    EXPECT_EQ(source.hash, c.source) << std::hex << "constants named: " << c.nameConstants << ", source 0x"
                                     << source.hash;
    EXPECT_EQ(listing.hash, c.listing) << std::hex << "constants named: " << c.nameConstants << ", listing 0x"
                                       << listing.hash;
  }
}

}  // namespace
}  // namespace vespera
