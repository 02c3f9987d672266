// The text the built-in decompiler writes for a volume of generated scripts
// (Zetra's script builder of the tests: assignments, compound assignments,
// system calls with every operand kind, comments, reals, if blocks), held
// as a fingerprint. The round trips check that the source compiles back;
// this one checks that the source and the code listing stay the very same
// bytes, so that a change of the decompiler's inner workings (not of what it
// means to write) shows at once. A change meant to alter the texts takes the
// new fingerprints printed by the failure.
#include <gtest/gtest.h>

#include <cstdint>
#include <random>
#include <string>
#include <vector>

#include "scripts/model/Decompiler.h"
#include "scripts/model/ScriptObject.h"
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
      {true, 0xf8cd4d7841acd1f2ull, 0x70e78996172b1640ull},
      {false, 0x3fa1a2d8d26056a9ull, 0x40a00922d915f0f3ull},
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
      refused += script->SourceRefused ? 1 : 0;
      source.Add(script->Source);
      listing.Add(script->PCode);
    }
    EXPECT_GT(source.lines, 24u * 50u);
    EXPECT_LT(refused, 24) << "no script decompiles whole";
    EXPECT_EQ(source.hash, c.source) << std::hex << "constants named: " << c.nameConstants << ", source 0x"
                                     << source.hash;
    EXPECT_EQ(listing.hash, c.listing) << std::hex << "constants named: " << c.nameConstants << ", listing 0x"
                                       << listing.hash;
  }
}

}  // namespace
}  // namespace vespera
