// The property of Zetra's source round trip: a program Zetra's compiler wrote comes back from its
// decompiled source as the same code, and listed as it was written. Random programs of every
// statement form (SourceProgramGenerator.h) are compiled and assembled by Zetra, then decompiled
// with the check of every source block; none may be refused, and each block lists every line at
// the depth its program wrote it and every comment where it stood. ZETRA_PROGRAMS=N runs N
// programs (1,000 by default), ZETRA_PROGRAM_SEED=S another seed, ZETRA_PROGRAM_STATEMENTS=K
// programs of about K statements (14 by default); ZETRA_PROGRAM_REASONS=1 prints why each refused
// one was refused.
#include <gtest/gtest.h>

#include <iostream>

#include <cstdlib>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "zetra/core/TextFormat.h"
#include "zetra/script/ScriptFamily.h"
#include "zetra/script/testing/ClassPassStub.h"
#include "zetra/script/testing/SourceProgramGenerator.h"
#include "zetra/tests/RunFixture.h"

namespace fs = std::filesystem;

namespace {

class ProgramClass : public zetra_test::ClassPassStub {
 public:
  void Decompile(zetra::RunContext& run) override { Enter(run); }
  void CompileListing(zetra::RunContext& run, std::FILE*) override { Enter(run); }

 private:
  static void Enter(zetra::RunContext& run) {
    run.Classes.Enter(run, zetra::ClassEntry{"Basic", "basic.cla", "gen", 1, {}, {}},
                      zetra_test::ProgramClassVariables());
  }
};

std::uint32_t FromEnvironment(const char* name, std::uint32_t fallback) {
  const char* text = std::getenv(name);
  return text && std::atol(text) > 0 ? static_cast<std::uint32_t>(std::atol(text)) : fallback;
}

// The block of script `name` in a source listing.
std::string BlockOf(const std::string& listing, const std::string& name) {
  const std::size_t from = listing.find("#Script " + name + "(");
  if (from == std::string::npos) return "(no block)";
  const std::size_t to = listing.find("} // End", from);
  return listing.substr(from, to == std::string::npos ? std::string::npos : to - from + 8);
}

// The layout of a block's body: each line's depth in tabs, and a comment's text where it stands
// (the statements' spelling aside, which the decompile writes its own way).
std::string Layout(const std::string& block) {
  std::string layout;
  for (std::size_t at = 0; at < block.size();) {
    const std::size_t end = std::min(block.find('\n', at), block.size());
    const std::string line = block.substr(at, end - at);
    at = end + 1;
    const std::size_t depth = line.find_first_not_of('\t');
    if (depth == 0 || depth == std::string::npos) continue;  // the header, and the script's braces
    layout += std::string(depth, '\t') + (line.compare(depth, 2, "//") == 0 ? line.substr(depth) : "-") + "\n";
  }
  return layout;
}

class SourceProperty : public zetra_test::ScratchFolder {
 protected:
  static std::string Zetra(const std::string& volume, const std::string& options) {
    zetra::CodecSet codecs;
    codecs.Install(std::make_unique<ProgramClass>());
    codecs.Install(std::make_unique<zetra::ScriptFamily>());
    return RunProgram(codecs, {"Zetra", volume, options});
  }
};

TEST_F(SourceProperty, ProgramsZetraCompiledComeBackThroughTheirSource) {
  const std::uint32_t count = FromEnvironment("ZETRA_PROGRAMS", 1000);
  const std::uint32_t seed = FromEnvironment("ZETRA_PROGRAM_SEED", 52);
  constexpr std::uint32_t kBatch = 250;
  int failures = 0;
  for (std::uint32_t first = 0; first < count; first += kBatch) {
    fs::remove_all("vol");
    fs::remove_all("Nuevo");
    fs::remove_all("back");
    fs::create_directories("vol/gen");
    std::vector<std::string> names, programs;
    std::string listing = "#Volume vol\n#Module gen\n";
    for (std::uint32_t k = first; k < first + kBatch && k < count; ++k) {
      names.push_back(zetra::Format("p%05u.cpi", k));
      programs.push_back(zetra_test::GenerateSourceProgram(seed * 100003u + k, names.back(), "vol", "gen",
                                                           static_cast<int>(FromEnvironment("ZETRA_PROGRAM_STATEMENTS", 14))));
      listing += programs.back() + " // End     vol/gen/" + names.back() + "\n";
    }
    WriteText("vol.ccc", listing + "#ENDMOD\t// gen\n#ENDVOL\t// vol\n");
    WriteText("vol.var", "");
    const std::string built = Zetra("vol", "qB");
    ASSERT_EQ(built.find("Error "), std::string::npos) << built.substr(0, 3000);
    const std::string assembled = Zetra("vol", "qCs");
    ASSERT_EQ(assembled.find("Error "), std::string::npos) << assembled.substr(0, 3000);
    fs::rename("Nuevo", "back");
    const std::string console = Zetra("back", "vqc");
    const std::string back = ReadText("back.ccc");
    for (std::size_t k = 0; k < names.size(); ++k) {
      const std::string block = BlockOf(back, names[k]);
      if (block.find("//#Refused") == std::string::npos && block != "(no block)") {
        // Listed as written: every line at its depth, nested switches and case bodies too, and
        // every comment in its place (one first under a case label stays under it).
        if (Layout(block) != Layout(programs[k]) && ++failures <= 5)
          ADD_FAILURE() << names[k] << " is listed in another layout:\n"
                        << block << "\n---- its program:\n"
                        << programs[k];
        continue;
      }
      if (std::getenv("ZETRA_PROGRAM_REASONS")) {
        const std::size_t at = block.find("//#Refused ");
        std::cerr << names[k] << ": " << (at == std::string::npos ? block : block.substr(at, block.find('\n', at) - at)) << "\n";
      }
      if (++failures <= 5)
        ADD_FAILURE() << names[k] << " is refused:\n" << block << "\n---- its program:\n" << programs[k];
    }
    if (failures == 0) {
      EXPECT_EQ(console.find("Error "), std::string::npos) << console.substr(0, 3000);
    }
  }
  EXPECT_EQ(failures, 0) << "of " << count << " programs";
}

}  // namespace
