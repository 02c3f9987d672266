// The listings of a whole generated volume, held to the bytes they had when this test was written:
// the decompile's source, assembly and prototype listings (with and without the class names, with
// the stack prefix), the build's assembly listing (plain,
// traced, with the source text) and a build full of errors with its console. Each listing is
// compared by its size and its 64-bit FNV-1a hash, so that a change in how listings are written
// that changes one byte of one of them fails here.
#include <gtest/gtest.h>

#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "zetra/script/ScriptDecompiler.h"
#include "zetra/script/ScriptFamily.h"
#include "zetra/script/testing/ClassPassStub.h"
#include "zetra/script/testing/EndedScripts.h"
#include "zetra/script/testing/ScriptGenerator.h"
#include "zetra/tests/RunFixture.h"

namespace fs = std::filesystem;

namespace {

class ListingGolden : public zetra_test::ScratchFolder {
 protected:
  static std::string Zetra(const std::string& volume, const std::string& options) {
    zetra::CodecSet codecs;
    codecs.Install(std::make_unique<zetra_test::GeneratedVolumeClasses>());
    codecs.Install(std::make_unique<zetra::ScriptFamily>());
    return RunProgram(codecs, {"Zetra", volume, options});
  }
  static std::string Decompiler(const std::string& volume, const std::string& options) {
    zetra::CodecSet codecs;
    codecs.Install(std::make_unique<zetra::ScriptDecompiler>());
    return RunProgram(codecs, {"Zetra", volume, options});
  }

  // "<hash>/<size>" of a text.
  static std::string Print(const std::string& text) {
    std::uint64_t hash = 0xcbf29ce484222325ull;
    for (const char c : text) {
      hash ^= static_cast<unsigned char>(c);
      hash *= 0x100000001b3ull;
    }
    char printed[64];
    std::snprintf(printed, sizeof printed, "%016llx/%zu", static_cast<unsigned long long>(hash), text.size());
    return printed;
  }
  // Compares the listing `file` (or, with `console`, that text) with its expected print.
  void Expect(const std::string& what, const std::string& text, const char* expected) {
    EXPECT_EQ(Print(text), expected) << what;
    EXPECT_FALSE(text.empty()) << what;
  }
  void ExpectFile(const std::string& step, const std::string& file, const char* expected) {
    ASSERT_TRUE(Exists(file)) << step << ": " << file;
    Expect(step + ": " + file, ReadText(file), expected);
  }
  static void ExpectClean(const std::string& step, const std::string& console) {
    EXPECT_NE(console.find("\n  0 Errors\n"), std::string::npos) << step << "\n" << console.substr(0, 2000);
  }

  // One run over a volume with its options, and the listings it leaves with their prints.
  struct Listing {
    const char* File;
    const char* Print;
  };
  struct Step {
    const char* Options;
    std::vector<Listing> Listings;
  };
  // Runs the steps in their order; each must report no errors and leave its listings as printed.
  void ExpectSteps(std::string (*program)(const std::string&, const std::string&), const std::string& volume,
                   const std::vector<Step>& steps) {
    for (const Step& step : steps) {
      const std::string name = volume + " " + step.Options;
      ExpectClean(name, program(volume, step.Options));
      for (const Listing& listing : step.Listings) ExpectFile(name, listing.File, listing.Print);
    }
  }
};

// The decompiler alone over the generated volume: the class names are not known, so they are
// written as the decompiler's stand-ins.
TEST_F(ListingGolden, DecompiledGeneratedVolume) {
  zetra_test::WriteGeneratedVolume("raw", 200, 2026);
  ExpectSteps(Decompiler, "raw",
              {{"qc", {{"raw.ccc", "b759fa92b7581aad/1971668"}, {"raw.cod", "cabf507bfa60ef5b/8893880"}}},
               {"qci", {{"raw.cod", "20e7d5d86b9a27b8/12101609"}}},
               {"qcj", {{"raw.hhh", "f2bf5471eb391234/795345"}}}});
}

// The round trip with the classes entered: decompile, build, and the same again over the volume
// the build wrote (the compiler's own form of every script).
TEST_F(ListingGolden, RoundTripOfGeneratedVolume) {
  zetra_test::WriteEndedVolume("gen", 200, 2026);
  WriteText("gen.var", "");
  WriteText("vol.var", "");
  ExpectSteps(Zetra, "gen",
              {{"vqc", {{"gen.ccc", "65f6ddd62b959b38/1564440"}, {"gen.cod", "dea8a02e43bc37c6/8905480"}}},
               {"qB", {{"gen.cod", "98be921e4445368c/4632589"}}},
               {"qBhO", {{"gen.cod", "c30234b439892145/10707706"}}},
               {"qB", {}},
               {"qCs", {}}});
  fs::rename("Nuevo", "vol");
  ExpectSteps(Zetra, "vol",
              {{"vqc", {{"vol.ccc", "eaad14fe509d459d/1566574"}, {"vol.cod", "ef8e81a519125f07/8905480"}}},
               {"qB", {{"vol.cod", "d8b1297f3d1168b4/4632847"}}},
               {"qcs", {}}});
  EXPECT_FALSE(Exists("Nuevo") && !fs::is_empty("Nuevo"));
}

// A build whose classes are not known: the decompile named every class and variable by the slot
// and index it carries ("_ERROR_%04X"), which compile back to the same operands without a message.
TEST_F(ListingGolden, BuildWithoutItsClasses) {
  zetra_test::WriteEndedVolume("gen", 200, 2026);
  Zetra("gen", "qc");
  const std::string console = Zetra("gen", "qB");
  EXPECT_NE(console.find("\n  0 Errors\n"), std::string::npos) << console.substr(0, 2000);
  Expect("qB console", console, "cfce9bf1f3acbbfa/83");
  ExpectFile("qB", "gen.cod", "fcd2a96e5a99e517/5151979");
}

}  // namespace
