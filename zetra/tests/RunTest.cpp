#include "zetra/tests/RunFixture.h"

#include <sys/stat.h>

#include <filesystem>
#include <sstream>

#include "zetra/core/Banner.h"
#include "zetra/core/ObjectFile.h"
#include "zetra/core/ObjectWriter.h"
#include "zetra/core/PassTables.h"
#include "zetra/core/TextFormat.h"
#include "zetra/core/ZetraRun.h"
#include "zetra/tables/BytecodeTables.h"

namespace {

// A codec standing in for a family: it lists each object as one block line and, compiling, logs
// the listing's first word. Every call goes into a shared journal.
class FakeCodec : public zetra::FamilyCodec {
 public:
  FakeCodec(char letter, const char* pattern, const char* analysis, const char* extension, std::string& journal)
      : letter_(letter), pattern_(pattern), analysis_(analysis), extension_(extension), journal_(journal) {}

  char Letter() const override { return letter_; }
  const char* Pattern() const override { return pattern_; }
  const char* AnalysisName() const override { return analysis_; }
  const char* ListingExtension() const override { return extension_; }

  void DecompileObject(zetra::RunContext& run, zetra::ListingFile& listing, const zetra::ObjectEntry& object) override {
    std::span<const std::uint8_t> bytes;
    if (!zetra::ReadObject(run, object.Path, listing.Name(), bytes)) return;
    listing.Write(zetra::Format("Obj %s %s %zu line %d module %s\n", object.Module.c_str(), object.FileName.c_str(),
                                bytes.size(), run.BlockLine, run.CurrentModule.c_str()));
    ++run.ListingLine;
    run.Progress(zetra::Format("\t\t%c %s\n", letter_, object.FileName.c_str()));
  }

  void CompileListing(zetra::RunContext&, std::FILE* listing) override {
    char word[64] = {};
    if (std::fscanf(listing, "%63s", word) != 1) word[0] = 0;
    journal_ += zetra::Format("compile %c %s\n", letter_, word);
  }

  // The data family leaves classes, panels, applications and scripts to their own passes.
  bool Handles(const std::string& fileName) const override {
    return letter_ != 'd' || zetra::DataKindOfName(fileName) != zetra::DataKind::NotData;
  }

  bool HasSourceCompiler() const override { return letter_ == 'c'; }
  void CompileSource(zetra::RunContext&, std::FILE*, zetra::ListingFile& assembly) override {
    assembly.Write("compiled\n");
    journal_ += "compile source\n";
  }

 private:
  char letter_;
  const char* pattern_;
  const char* analysis_;
  const char* extension_;
  std::string& journal_;
};

class Run : public zetra_test::ScratchFolder {
 protected:
  void InstallAll() {
    codecs.Install(std::make_unique<FakeCodec>('d', "*.*", "Dat", ".dat", journal));
    codecs.Install(std::make_unique<FakeCodec>('v', "*.cl?", "Class", ".var", journal));
    codecs.Install(std::make_unique<FakeCodec>('p', "*.pa?", "Pan", ".pas", journal));
    codecs.Install(std::make_unique<FakeCodec>('a', "*.ap?", "App", ".aps", journal));
    codecs.Install(std::make_unique<FakeCodec>('c', "*.cp?", "Script", ".cod", journal));
  }
  std::string Zetra(const std::vector<std::string>& words) { return RunProgram(codecs, words); }
  zetra::CodecSet codecs;
  std::string journal;
};

const std::vector<std::uint8_t> Panel = {'p', 'a', 'n', 'e', 'l'};

TEST_F(Run, UsageWhenTheOptionWordIsMissing) {
  WriteText("vol/m/a.pan", "x");
  EXPECT_EQ(Zetra({"Zetra"}), zetra::UsageText());
  EXPECT_EQ(Zetra({"Zetra", "vol"}), zetra::UsageText());
  EXPECT_EQ(Entries("."), std::vector<std::string>{"vol"});  // nothing written
}

TEST_F(Run, UsageTextWordForWord) {
  const std::string usage = zetra::UsageText();
  EXPECT_EQ(usage.rfind("Zetra path options\n\n Todas las opciones son acumulables\n\n-s  lee carpetas", 0), 0u);
  EXPECT_EQ(std::count(usage.begin(), usage.end(), '\n'), 41);
  EXPECT_NE(usage.find("\n-b  lee file.ccc y crea .cod \n\n-a  "), std::string::npos);
  EXPECT_NE(usage.find("\n-#  mantiene constantes num\xC3\xA9ricas\n"), std::string::npos);
  EXPECT_NE(usage.find("\n-U  lee    ficheros descomprimidos\n\n-x  "), std::string::npos);
  EXPECT_NE(usage.find("\n-j  crea file.fun con todas las llamdas a funciones\n"), std::string::npos);
  EXPECT_TRUE(usage.ends_with("\n-w  elimina write_traces en cpis\n"
                              "-WXXXX omite mensaje warning  XXXX\n-EXXXX omite mensaje de error XXXX\n"));
}

TEST_F(Run, WithoutCodecsEveryFamilyIsPassedOverInSilence) {
  WriteFile("vol/m/a.pan", Packed(Panel));
  EXPECT_EQ(Zetra({"Zetra", "vol", "s"}), std::string(Banner) + "  0 Warnings\n  0 Errors\n");
  EXPECT_EQ(Entries("."), std::vector<std::string>{"vol"});
}

TEST_F(Run, DecompilePassLinesAndListing) {
  InstallAll();
  WriteFile("vol1/menu/main.pan", Packed(Panel));
  WriteFile("vol1/menu/averylongname.pan", Packed(Panel));
  WriteFile("vol1/menu/averylongsatname.sat", Packed(Panel));
  WriteFile("vol1/.svn/x.pan", Packed(Panel));
  const std::string output = Zetra({"Zetra", "vol1/", "P"});
  EXPECT_EQ(output, std::string(Banner) +
                        "          Pan Analysis\n"
                        "Volume vol1\n"
                        "\tModule menu\n"
                        "ERROR length filename <averylongname.pan>\n"
                        "\t\tp averylongname.pan\n"
                        "\t\tp main.pan\n"
                        "\tEndMod menu\n"
                        "EndVol vol1\n" +
                        Banner + "  0 Warnings\n  1 Errors\n");
  EXPECT_EQ(ReadText("vol1.pas"),
            std::string("Obj menu averylongname.pan 5 line 1 module menu\nObj menu main.pan 5 line 2 module menu\n") +
                Trailer);
  EXPECT_EQ(Entries("."), (std::vector<std::string>{"vol1", "vol1.pas"}));  // the P word touches panels only

  // The data pass: panels are not its objects; a long ".sat" name is no error.
  const std::string quiet = Zetra({"Zetra", "vol1", "dq", "other"});
  EXPECT_EQ(quiet, "          Dat Analysis\n" + std::string(Banner) + "  0 Warnings\n  0 Errors\n");
  EXPECT_EQ(ReadText("other.dat"), "Obj menu averylongsatname.sat 5 line 1 module menu\n" + std::string(Trailer));
}

TEST_F(Run, RunOrderAndFamilyRule) {
  InstallAll();
  WriteFile("vol/m/a.pan", Packed(Panel));
  WriteText("vol.pas", "PANLISTING\n");
  WriteText("vol.var", "VARLISTING\n");
  const std::string output = Zetra({"Zetra", "vol", "psq"});
  EXPECT_EQ(journal, "compile p PANLISTING\n");
  // Decompiled in order: data, classes, applications, scripts; the panel listing stays as it was.
  EXPECT_EQ(output, "          Dat Analysis\n        Class Analysis\n          App Analysis\n       Script Analysis\n" +
                        std::string(Banner) + "  0 Warnings\n  0 Errors\n");
  EXPECT_EQ(ReadText("vol.pas"), "PANLISTING\n");
  EXPECT_EQ(ReadText("vol.var"), Trailer);  // decompiled again: no classes in the volume
  EXPECT_TRUE(Exists("vol.dat") && Exists("vol.aps") && Exists("vol.cod"));

  journal.clear();
  std::filesystem::remove("vol.aps");
  std::filesystem::remove("vol.cod");
  // Every family compiled, in run order; a listing the options ask for that is missing is an
  // error naming it, and the others are compiled all the same.
  EXPECT_EQ(Zetra({"Zetra", "vol", "bavcdpqx"}),
            "ERROR cannot read listing <vol.aps>: No such file or directory\n"
            "ERROR cannot read listing <vol.cod>: No such file or directory\n" +
                std::string(Banner) + "  0 Warnings\n  2 Errors\n");
  EXPECT_EQ(journal, "compile d //\ncompile v //\ncompile p PANLISTING\n");
}

TEST_F(Run, BuildMode) {
  InstallAll();
  // Without the source listing a build ends without a word.
  WriteText("vol.var", "V\n");
  EXPECT_EQ(Zetra({"Zetra", "vol", "BOq"}), "");
  EXPECT_EQ(journal, "");
  EXPECT_FALSE(Exists("vol.cod"));

  WriteText("vol.ccc", "source\n");
  WriteText("vol.dat", "D\n");
  WriteText("vol.pas", "P\n");
  WriteText("vol.aps", "A\n");
  EXPECT_EQ(Zetra({"Zetra", "vol", "BOqW"}), std::string(Banner) + "  0 Warnings\n  0 Errors\n");
  EXPECT_EQ(journal, "compile d D\ncompile v V\ncompile a A\ncompile p P\ncompile source\n");
  EXPECT_EQ(ReadText("vol.cod"), "compiled\n");
}

TEST_F(Run, AnObjectThatCannotBeOpenedStopsTheRunWithItsName) {
  // A codec reading a file that vanished: the run ends there, with no summary and no listing.
  class Vanishing : public FakeCodec {
   public:
    using FakeCodec::FakeCodec;
    void DecompileObject(zetra::RunContext& run, zetra::ListingFile& listing, const zetra::ObjectEntry& object) override {
      std::filesystem::remove(object.Path);
      FakeCodec::DecompileObject(run, listing, object);
    }
  };
  codecs.Install(std::make_unique<Vanishing>('v', "*.cl?", "Class", ".var", journal));
  WriteFile("vol/m/a.cla", Packed(Panel));
  WriteText("vol.var", "earlier listing\n");
  const std::string output = Zetra({"Zetra", "vol", "vq"});
  EXPECT_EQ(output, "        Class Analysis\nERROR cannot open file <vol/m/a.cla>\n");
  EXPECT_EQ(ReadText("vol.var"), "earlier listing\n");
  EXPECT_EQ(Entries("."), (std::vector<std::string>{"vol", "vol.var"}));
}

TEST_F(Run, AListingThatCannotBeCreatedIsReportedAndTheRunGoesOn) {
  InstallAll();
  WriteFile("vol/m/a.pan", Packed(Panel));
  std::filesystem::create_directories("vol.pas.tmp~");  // where the panel listing would be written
  EXPECT_EQ(Zetra({"Zetra", "vol", "pdq"}),
            "          Dat Analysis\nERROR cannot create <vol.pas>\n" + std::string(Banner) + "  0 Warnings\n  1 Errors\n");
  EXPECT_TRUE(Exists("vol.dat"));
  EXPECT_FALSE(Exists("vol.pas"));
}

TEST_F(Run, AMissingVolumeFolderIsReportedAndNoListingIsTouched) {
  InstallAll();
  WriteText("vol.pas", "PANLISTING\n");
  EXPECT_EQ(Zetra({"Zetra", "vol", "gkpq"}),
            "ERROR volume folder not found <vol>\n" + std::string(Banner) + "  0 Warnings\n  1 Errors\n");
  EXPECT_EQ(Entries("."), std::vector<std::string>{"vol.pas"});
  EXPECT_EQ(ReadText("vol.pas"), "PANLISTING\n");
}

TEST_F(Run, StrongRowsAndCallLog) {
  zetra::SysCallTable.Reset();
  Zetra({"Zetra", "vol", "q"});
  EXPECT_FALSE(zetra::SysCallTable.StrongPatched());
  EXPECT_FALSE(Exists("Function.fun"));
  WriteText("Function.fun", "earlier\n");
  Zetra({"Zetra", "vol", "nj"});
  EXPECT_TRUE(zetra::SysCallTable.StrongPatched());
  EXPECT_EQ(ReadText("Function.fun"), std::string("earlier\n") + Trailer);  // opened for appending
  zetra::SysCallTable.Reset();
}

// A listing the options ask for that is missing, or is no regular file (a FIFO would hang the run,
// a folder cannot be read), is an error naming it; nothing is compiled from it.
TEST_F(Run, AListingThatCannotBeReadIsAnError) {
  InstallAll();
  std::filesystem::create_directories("vol");
  const std::string missing = Zetra({"Zetra", "vol", "dsqD"});
  EXPECT_NE(missing.find("ERROR cannot read listing <vol.dat>: No such file or directory\n"), std::string::npos)
      << missing;
  EXPECT_NE(missing.find("  1 Errors"), std::string::npos) << missing;
  for (const bool fifo : {true, false}) {
    std::filesystem::remove_all("vol.dat");
    if (fifo)
      ASSERT_EQ(mkfifo("vol.dat", 0600), 0);
    else
      std::filesystem::create_directories("vol.dat");
    const std::string output = Zetra({"Zetra", "vol", "dsqD"});
    EXPECT_NE(output.find("ERROR cannot read listing <vol.dat>: "), std::string::npos) << output;
    EXPECT_NE(output.find("  1 Errors"), std::string::npos) << output;
  }
  EXPECT_EQ(journal.find("compile d"), std::string::npos) << journal;
  // A build skips a listing that is not there, but not one that cannot be read.
  WriteText("vol.ccc", "source\n");
  const std::string built = Zetra({"Zetra", "vol", "Bq"});
  EXPECT_NE(built.find("ERROR cannot read listing <vol.dat>: not a regular file"), std::string::npos) << built;
}

// The call log of option `j` is replaced through a temporary: a link planted at its name is not
// written through (its target stays as it was), and a FIFO there does not hang the run.
TEST_F(Run, TheCallLogFollowsNoLinkAndReadsNoFifo) {
  std::filesystem::create_directories("vol");
  WriteText("outside.txt", "kept\n");
  std::filesystem::create_symlink("outside.txt", "Function.fun");
  const std::string linked = Zetra({"Zetra", "vol", "jq"});
  EXPECT_NE(linked.find("ERROR cannot append to <Function.fun>: not a regular file"), std::string::npos) << linked;
  EXPECT_EQ(ReadText("outside.txt"), "kept\n");
  EXPECT_TRUE(std::filesystem::is_symlink("Function.fun"));
  std::filesystem::remove("Function.fun");
  ASSERT_EQ(mkfifo("Function.fun", 0600), 0);
  const std::string fifo = Zetra({"Zetra", "vol", "jq"});
  EXPECT_NE(fifo.find("ERROR cannot append to <Function.fun>: not a regular file"), std::string::npos) << fifo;
  std::filesystem::remove("Function.fun");
  WriteText("Function.fun", "earlier\n");
  Zetra({"Zetra", "vol", "jq"});
  EXPECT_EQ(ReadText("Function.fun"), std::string("earlier\n") + Trailer);
  EXPECT_FALSE(Exists("Function.fun.tmp~"));
}

// Names with control bytes reach the console as "\xHH": a file named with an escape sequence
// does not drive the terminal.
TEST_F(Run, ControlBytesOfNamesAreShownEscaped) {
  InstallAll();
  WriteFile("vol/m\x1B[31m/e\x1B[0m.dat", Packed({1, 2, 3}));
  const std::string output = Zetra({"Zetra", "vol", "d"});
  EXPECT_EQ(output.find('\x1B'), std::string::npos) << output;
  EXPECT_NE(output.find("\tModule m\\x1B[31m\n"), std::string::npos) << output;
  EXPECT_NE(output.find("e\\x1B[0m.dat"), std::string::npos) << output;
}

TEST_F(Run, DateLineHonoursSourceDateEpoch) {
  EXPECT_EQ(zetra::DateText(), FixedDate);
  setenv("SOURCE_DATE_EPOCH", "0", 1);
  EXPECT_EQ(zetra::DateText(), "Thu Jan  1 00:00:00 1970\n");
  setenv("SOURCE_DATE_EPOCH", "not a number", 1);
  EXPECT_EQ(zetra::DateText().size(), 25u);  // the clock, in the same form
  EXPECT_EQ(zetra::BannerLine("Thu Jan  1 00:00:00 1970\n"), "Zetra 3.0 Thu Jan  1 00:00:00 1970\n\n");
  EXPECT_EQ(zetra::TrailerLine("Thu Jan  1 00:00:00 1970\n"), "// Zetra 3.0 Thu Jan  1 00:00:00 1970\n");
}

}  // namespace
