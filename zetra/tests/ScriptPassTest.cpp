/*
 * Tests the script pass of a Zetra run by installing a fake script codec that logs each decode
 * into a journal and writes one source line, one assembly line and an optional prototype line. The
 * tests then compare the console output, the journal and the listing files for a whole volume,
 * with default and with extra options.
 */
#include "zetra/tests/RunFixture.h"

#include <sstream>

#include "zetra/core/ScriptPass.h"
#include "zetra/core/TextFormat.h"
#include "zetra/core/ZetraRun.h"

namespace {

// Writes one source and one assembly line per decode, reports a warning against the source
// listing, and logs each call.
class FakeScripts : public zetra::ScriptCodec {
 public:
  explicit FakeScripts(std::string& journal) : journal_(journal) {}

  void CompileListing(zetra::RunContext&, std::FILE*) override { journal_ += "assemble\n"; }

  void DecompileScript(zetra::RunContext& run, const zetra::ScriptOutputs& out, const zetra::ObjectEntry& script,
                       std::span<const std::uint8_t> bytes, std::uint32_t crc) override {
    // The journal records the pass flag and the counters as they stand on entry, so two entries
    // with equal counters show that each script is decoded once per pass from the same starting
    // lines.
    journal_ += zetra::Format("%s final=%d line=%d asm=%d block=%d crc=%08X size=%zu\n", script.FileName.c_str(),
                              run.Diag.FinalPass ? 1 : 0, run.ListingLine, run.AssemblyLine, run.BlockLine, crc,
                              bytes.size());
    out.Source->Write(zetra::Format("Script %s %s\n", script.Module.c_str(), script.FileName.c_str()));
    ++run.ListingLine;
    out.Assembly->Write(zetra::Format("; %s\n", script.FileName.c_str()));
    ++run.AssemblyLine;
    // A prototype stream is present only under some options; in the second test it yields the
    // "proto" line in vol.hhh.
    if (out.Prototypes) out.Prototypes->Write("proto\n");
    run.Diag.Report(run.ListingName(".ccc"), run.ListingLine, 0, 13, script.FileName.c_str());
  }

 private:
  // Held by reference, so every codec instance appends to the fixture's journal member.
  std::string& journal_;
};

class ScriptPass : public zetra_test::ScratchFolder {
 protected:
  std::string Zetra(const std::vector<std::string>& words) {
    zetra::CodecSet codecs;
    // Each run gets its own codec set and a fresh fake.
    codecs.Install(std::make_unique<FakeScripts>(journal));
    return RunProgram(codecs, words);
  }
  std::string journal;
};

// Packed before writing; size=4 in the journal shows the decoder handed over all four bytes.
const std::vector<std::uint8_t> Script = {'c', 'o', 'd', 'e'};

TEST_F(ScriptPass, TwoDecodesPerScriptAndTheListings) {
  WriteFile("vol/basic/main.cpi", Packed(Script));
  WriteFile("vol/basic/menu.pan", Packed(Script));
  WriteFile("vol/extra/boot.cpz", Packed(Script));
  // The expected folder listing leaves out vol.bak, so the run removes this stale file.
  WriteText("vol.bak", "stale scratch\n");
  const std::string output = Zetra({"Zetra", "vol", "c"});
  EXPECT_EQ(output, std::string(Banner) +
                        "       Script Analysis\nVolume vol\n\tModule basic\n\t\tScript main.cpi\n"
                        "Warning  W0013 vol.ccc           4: number of function   main.cpi\n"
                        "\tEndMod basic\n\tModule extra\n\t\tScript boot.cpz\n"
                        "Warning  W0013 vol.ccc           7: number of function   boot.cpz\n"
                        "\tEndMod extra\nEndVol vol\n" +
                        Banner + "  2 Warnings\n  0 Errors\n");
  // menu.pan never appears, because the script pass decodes only the .cpi and .cpz files here.
  EXPECT_EQ(journal,
            "main.cpi final=0 line=3 asm=1 block=3 crc=77153098 size=4\n"
            "main.cpi final=1 line=3 asm=1 block=3 crc=77153098 size=4\n"
            "boot.cpz final=0 line=6 asm=2 block=6 crc=77153098 size=4\n"
            "boot.cpz final=1 line=6 asm=2 block=6 crc=77153098 size=4\n");
  EXPECT_EQ(ReadText("vol.ccc"), std::string("#Volume vol\n#Module basic\nScript basic main.cpi\n#ENDMOD\t// basic\n"
                                             "#Module extra\nScript extra boot.cpz\n#ENDMOD\t// extra\n#ENDVOL\t// vol\n") +
                                     Trailer);
  EXPECT_EQ(ReadText("vol.cod"), std::string("; main.cpi\n; boot.cpz\n") + Trailer);
  EXPECT_EQ(Entries("."), (std::vector<std::string>{"vol", "vol.ccc", "vol.cod"}));
}

TEST_F(ScriptPass, OptionsOfTheScriptPass) {
  WriteFile("vol/basic/main.cpi", Packed(Script));
  WriteText("Function.fun", "");
  Zetra({"Zetra", "vol", "qejSM"});  // S sets s: every family is decompiled
  EXPECT_NE(journal.find("final=1 line=3 asm=1 block=3 crc=00000000"), std::string::npos);  // e: CRC 0
  // S: the assembly lines go into the source listing; M: no assembly listing at the end.
  EXPECT_EQ(ReadText("vol.ccc"), std::string("#Volume vol\n#Module basic\nScript basic main.cpi\n; main.cpi\n"
                                             "#ENDMOD\t// basic\n#ENDVOL\t// vol\n") +
                                     Trailer);
  // The prototype listing is written only under these options and gets the same trailer as the
  // other listings.
  EXPECT_EQ(ReadText("vol.hhh"), std::string("proto\n") + Trailer);
  EXPECT_EQ(ReadText("Function.fun"), Trailer);  // closed once, with its trailer
  EXPECT_EQ(Entries("."), (std::vector<std::string>{"Function.fun", "vol", "vol.ccc", "vol.hhh"}));
}

}  // namespace
