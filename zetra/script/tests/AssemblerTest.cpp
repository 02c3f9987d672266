#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "zetra/core/Crc32.h"
#include "zetra/core/TextFormat.h"
#include "zetra/script/CompiledScript.h"
#include "zetra/script/ScriptFamily.h"
#include "zetra/script/testing/ClassPassStub.h"
#include "zetra/tests/RunFixture.h"

namespace {

using Bytes = std::vector<std::uint8_t>;

// The class pass of the tests: the classes "A" (variables v0, v1) and "B" (w0).
class FakeClassPass : public zetra_test::ClassPassStub {
 public:
  void Decompile(zetra::RunContext& run) override {
    run.Classes.Enter(run, zetra::ClassEntry{"A", "a.cla", "m", 1, {}, {}}, {{"v0", 0x0200}, {"v1", 0x0200}});
    run.Classes.Enter(run, zetra::ClassEntry{"B", "b.cla", "m", 2, {}, {}}, {{"w0", 0x0200}});
  }
  void CompileListing(zetra::RunContext& run, std::FILE*) override { Decompile(run); }
};

class Assemble : public zetra_test::ScratchFolder {
 protected:
  // Assembles `listing` as vol.cod (unpacked, every block written) and returns the console.
  std::string Run(const std::string& listing, const std::string& options = "qCsu") {
    std::filesystem::create_directories("vol");
    WriteText("vol.cod", listing);
    zetra::CodecSet codecs;
    codecs.Install(std::make_unique<FakeClassPass>());
    codecs.Install(std::make_unique<zetra::ScriptFamily>());
    return RunProgram(codecs, {"Zetra", "vol", "c" + options});
  }
  // The code area of Nuevo/m/<name>.
  static Bytes Code(const std::string& name = "t.cpi") {
    const Bytes file = ReadFile("Nuevo/m/" + name);
    const auto view = zetra::CompiledScriptView::Read(file);
    if (!view) return {};
    return Bytes(view->Code().begin(), view->Code().end());
  }
  static std::string Block(const std::string& body, const std::string& name = "t.cpi") {
    return "#Volume vol\n#Module m\n#Script " + name + "\n#CRC32  00000000\n" + body + "\n       ENDS     SHT 0\n";
  }
};

TEST_F(Assemble, EncodesOperandsWithTheirAlignment) {
  struct Case {
    const char* Body;
    Bytes Code;
  };
  const Case cases[] = {
      {"PUINT INT -16", {0, 5, 0, 0, 0xFF, 0xFF, 0xFF, 0xF0}},
      {"PUINT INT 0x1F", {0, 5, 0, 0, 0, 0, 0, 0x1F}},
      {"PUINT INT -0x10", {0, 5, 0, 0, 0xFF, 0xFF, 0xFF, 0xF0}},
      {"PUSHT SHT 0x1F", {0, 4, 0, 0x1F}},
      {"PUSHT SHT -1", {0, 4, 0xFF, 0xFF}},
      {"PUDBL DBL 1.5", {0, 7, 0, 0, 0, 0, 0, 0, 0x3F, 0xF8, 0, 0, 0, 0, 0, 0}},
      {"PUSTR STR <a\\nb>", {0, 8, 0, 3, 0x61, 0x0A, 0x62, 0}},
      {"PUSTR STR <ab>", {0, 8, 0, 2, 0x61, 0x62, 0, 0}},
      {"PUSTR STR <1\\f2>", {0, 8, 0, 3, 0x31, 0x3E, 0x32, 0}},
      {"PUSTR STR <\\0x01>", {0, 8, 0, 1, 1, 0}},
      {"PUSTR STR <\\0x00\\0xfF>", {0, 8, 0, 2, 0, 0xFF, 0, 0}},
      // Only two hexadecimal digits make the escape; anything else is stored as it stands.
      {"PUSTR STR <\\0xG1\\0x4>", {0, 8, 0, 9, '\\', '0', 'x', 'G', '1', '\\', '0', 'x', '4', 0}},
      {"PUSHV HND <_ERROR_0003._ERROR_0012>", {0, 11, 0, 0, 0, 3, 0, 0x12}},
      // An error form without digits stands for 0, whatever the form before it held.
      {"PUSHV HND <_ERROR_0005._ERROR_0006>\n PUSHV HND <_ERROR._ERROR>",
       {0, 11, 0, 0, 0, 5, 0, 6, 0, 11, 0, 0, 0, 0, 0, 0}},
      {"CALL <345, X_Window_Delete>", {0x01, 0x59}},
      {"CALLCIL", {0, 172}},
      {"CALL <345, func_159_Delete>", {0x01, 0x59}},  // the compiler's call by number
      {"EVSET SHT 186", {0, 106, 0, 186}},
      {"PAVAL SHT 1 HND <_ERROR_0003._ERROR_0012>", {0, 50, 0, 1, 0, 3, 0, 0x12}},
      // A branch no line holds the target of: by its distance, or by the instruction's position.
      {"BRA OF7 -4", {0, 18, 0xFF, 0xFC}},
      {"BRA OF7 +3000", {0, 18, 0x0B, 0xB8}},
      {"POP\n BRA OF7 @1", {0, 15, 0, 18, 0xFF, 0xFE}},
      {"ENT\n PUSHT SHT 2", {0, 121, 0, 4, 0, 2}},
      {"PUSHT SHT 1 ; a comment ENDS SHT 9\n POP", {0, 4, 0, 1, 0, 15}},
      // A text runs to its first ">"; a comment may follow it, and ";" inside it is a byte.
      {"PUSTR STR <a;b> ; Push String", {0, 8, 0, 3, 'a', ';', 'b', 0}},
      {"PUSTR STR <a//b>   // a note", {0, 8, 0, 4, 'a', '/', '/', 'b', 0, 0}},
      {"PUSTR STR <st\\fep>", {0, 8, 0, 5, 's', 't', '>', 'e', 'p', 0}},
      // The columns the decompile writes: option `i`'s counts first, then the label, then option
      // `h`'s number and operand words before the mnemonic.
      {"(01)(00)(00)(00)(00) L1: OP_0004  0001            PUSHT    SHT 1\n"
       "(00)(00)(00)(00)(00)        OP_000F                          POP",
       {0, 4, 0, 1, 0, 15}},
      {"OP_0007  4051  2000  0000  0000  PUDBL    DBL 68.5", {0, 7, 0, 0, 0, 0, 0, 0, 0x40, 0x51, 0x20, 0, 0, 0, 0, 0}},
      {"OP_0159                          CALL     <345, X_Window_Delete>", {0x01, 0x59}},
      {"OP_0008  0002  ....              PUSTR    STR <ab>", {0, 8, 0, 2, 'a', 'b', 0, 0}},
  };
  for (const Case& c : cases) {
    Run(Block(c.Body));
    Bytes expected = c.Code;
    expected.insert(expected.end(), {0, 0, 0, 0});  // ENDS SHT 0
    EXPECT_EQ(Code(), expected) << c.Body;
  }
}

TEST_F(Assemble, ResolvesLabelsToTheLineThatDefinesThem) {
  Run(Block("L1: NOP SHT 0\n BRA OF7 L1\n BRA OF7 L2\n BRA OF7 L3\nL2: NOP SHT 0\nL3: NOP SHT 0\n POP"));
  // Instruction 2 jumps back to 1 (-2), 3 goes to L2 (before instruction 5: +1), 4 to 6 (+1).
  EXPECT_EQ(Code(), (Bytes{0, 3, 0, 0, 0, 18, 0xFF, 0xFE, 0, 18, 0,  1, 0, 18, 0,
                           1, 0, 3, 0, 0, 0,  3,    0,    0, 0,  15, 0, 0, 0,  0}));
}

TEST_F(Assemble, WritesTheHeaderAndClassEntries) {
  const std::string console = Run(Block("Default A\nPrivate A\nPublic  B\n PUSHV HND <B.w0>\n PUSHV HND <A.v1>"));
  const Bytes file = ReadFile("Nuevo/m/t.cpi");
  ASSERT_EQ(file.size(), 19u + 36u + 20u) << console;
  EXPECT_EQ(std::string(file.begin() + 2, file.begin() + 18), "A               ");
  EXPECT_EQ(file[18], 2);
  EXPECT_EQ(file[19], 'A');
  EXPECT_EQ(file[35], 0);
  EXPECT_EQ(file[36], 0x6C);
  EXPECT_EQ(file[37], 'B');
  EXPECT_EQ(file[54], 0);
  EXPECT_EQ(Code(), (Bytes{0, 11, 0, 0, 0, 1, 0, 0, 0, 11, 0, 0, 0, 0, 0, 1, 0, 0, 0, 0}));
  EXPECT_EQ(console.find("Error    E"), std::string::npos) << console;
}

TEST_F(Assemble, WritesOnlyScriptsWhoseCrcChanged) {
  // The CRC-32 of the first block's image, worked out from a first run.
  Run(Block("POP", "same.cpi") + Block("POP", "other.cpi"));
  const Bytes image = ReadFile("Nuevo/m/same.cpi");
  const std::uint32_t crc = zetra::Crc32(image.data(), image.size());
  std::filesystem::remove_all("Nuevo");
  WriteFile("vol/m/same.cpi", image);  // the volume holds it: an unchanged block writes nothing
  std::string listing = Block("POP", "same.cpi");
  listing.replace(listing.find("00000000"), 8, zetra::Format("%08X", crc));
  const std::string console = Run(listing + Block("PUSHT SHT 1", "other.cpi"), "qsu");
  EXPECT_FALSE(Exists("Nuevo/m/same.cpi"));
  EXPECT_TRUE(Exists("Nuevo/m/other.cpi"));
  EXPECT_NE(console.find("    other.cpi modificado Crc_leido 00000000 nuevo "), std::string::npos) << console;
  // With `C` the unchanged one is written too and reported as created.
  EXPECT_NE(Run(listing, "qCsu").find("     same.cpi Creado\n"), std::string::npos);
}

TEST_F(Assemble, RefusesNamesThatLeaveNuevoAndBlocksPastTheLimits) {
  std::string classes;
  for (int k = 0; k < 21; ++k) classes += "Public A\n";
  std::string labels;
  for (int k = 0; k < 1001; ++k) labels += zetra::Format("X%d: POP\n", k);
  const std::string console = Run(
      "#Volume vol\n#Module ..\n#Script evil.cpi\n#CRC32 0\nPOP ENDS SHT 0\n#Module m\n#Script ../up.cpi\n#CRC32 0\n"
      "POP ENDS SHT 0\n" +
      Block(classes, "many.cpi") + Block(labels, "labels.cpi") + "#Script \n#CRC32 0\nPOP ENDS SHT 0\n" +
      Block("POP", "ok.cpi"));
  EXPECT_FALSE(Exists("evil.cpi"));
  EXPECT_FALSE(Exists("up.cpi"));
  EXPECT_FALSE(Exists("Nuevo/m/many.cpi"));
  EXPECT_FALSE(Exists("Nuevo/m/labels.cpi"));
  EXPECT_TRUE(Exists("Nuevo/m/ok.cpi"));
  EXPECT_NE(console.find("E0006"), std::string::npos) << console;
  EXPECT_NE(console.find("E0024"), std::string::npos) << console;
  EXPECT_NE(console.find("E0025"), std::string::npos) << console;
  EXPECT_NE(console.find("ERROR name is not a plain file name"), std::string::npos) << console;
}

// With option `x` the scripts go into the volume folder, and only into the volume of the run.
TEST_F(Assemble, WritesIntoTheVolumeOfTheRunOnly) {
  const std::string console =
      Run(Block("POP") + "#Volume ../other\n#Module m\n#Script far.cpi\n#CRC32 0\nPOP ENDS SHT 0\n", "qCsxu");
  EXPECT_TRUE(Exists("vol/m/t.cpi"));
  EXPECT_FALSE(Exists("../other/m/far.cpi"));
  EXPECT_FALSE(Exists("Nuevo"));
  EXPECT_NE(console.find("ERROR volume <../other> is not the volume of the run <vol>"), std::string::npos) << console;
}

TEST_F(Assemble, ReportsUnknownClassesAndVariables) {
  const std::string console = Run(Block("Public A\n PUSHV HND <Q.v0>\n PUSHV HND <A.nope>"));
  // The class Q, its variable v0 (looked up in no class) and A's variable nope, each reported
  // once the line end after its operand is read.
  for (const std::string& message : {zetra::Format("E0007 %-13s %5d: %-20s Q\n", "vol.cod", 7, "class not found"),
                                     zetra::Format("E0008 %-13s %5d: %-20s v0\n", "vol.cod", 7, "var not found"),
                                     zetra::Format("E0008 %-13s %5d: %-20s nope\n", "vol.cod", 8, "var not found")})
    EXPECT_NE(console.find(message), std::string::npos) << message << console;
  EXPECT_FALSE(Exists("Nuevo/m/t.cpi"));
}

// A block whose assembly reported an error is written neither into "Nuevo" nor, with `x`, over
// the script in the volume.
TEST_F(Assemble, BlocksWithErrorsAreNotWritten) {
  const struct {
    std::string body, options, target;
  } cases[] = {
      {"Public Q\n POP", "qCsu", "Nuevo/m/t.cpi"},
      {"Public A\n PUSHV HND <A.nope>", "qCsu", "Nuevo/m/t.cpi"},
      {"Public A\n PUSHV HND <A.nope>", "qCsxu", "vol/m/t.cpi"},
      {"Default Q\n POP", "qsxu", "vol/m/t.cpi"},
  };
  for (const auto& c : cases) {
    std::filesystem::remove_all("Nuevo");
    std::filesystem::create_directories("vol/m");
    WriteText("vol/m/t.cpi", "original");
    const std::string console = Run(Block(c.body), c.options);
    EXPECT_NE(console.find("  1 Errors"), std::string::npos) << c.body << console;
    EXPECT_EQ(ReadFile("vol/m/t.cpi"), (Bytes{'o', 'r', 'i', 'g', 'i', 'n', 'a', 'l'})) << c.body << " " << c.options;
    EXPECT_FALSE(Exists("Nuevo/m/t.cpi")) << c.body << " " << c.options;
  }
}

// A listing that ends inside its last block (before the SHT operand of its "ENDS") names that
// block, and the blocks before it are written.
TEST_F(Assemble, ReportsABlockTheListingEndsInside) {
  for (const std::string cut : {"#Script cut.cpi\n#CRC32  00000000\nPOP\n", "#Script cut.cpi\nPOP ENDS\n"}) {
    std::filesystem::remove_all("Nuevo");
    const std::string console = Run(Block("POP") + cut);
    const std::string message =
        zetra::Format("E0019 %-13s %5d: %-20s script <cut.cpi> ends without its ENDS: the listing ends inside it\n",
                      "vol.cod", 7, "Sintax");
    EXPECT_NE(console.find(message), std::string::npos) << cut << console;
    EXPECT_TRUE(Exists("Nuevo/m/t.cpi")) << cut;
    EXPECT_FALSE(Exists("Nuevo/m/cut.cpi")) << cut;
  }
  // The words after the last block that make no block (the closing line of the decompile pass)
  // leave nothing open; a word the decompile could not name there is code of the script past its
  // ENDS, and the script is not rebuilt without it.
  for (const bool unnamed : {false, true}) {
    std::filesystem::remove_all("Nuevo");
    const std::string console =
        Run(Block("POP") + (unnamed ? "       OP_FFFF_UNKNOW\n" : "") + "\n// Zetra 3.0 Wed Dec 16 00:21:01 2026\n");
    EXPECT_EQ(console.find("ends without its ENDS"), std::string::npos)
        << console;
    EXPECT_EQ(Exists("Nuevo/m/t.cpi"), !unnamed) << console;
  }
}

// A script whose code goes on past its first ENDS is listed with the words after it: the block
// is not written without them (an untouched listing would rebuild a shorter script), and the
// blocks before and after it are.
TEST_F(Assemble, CodeAfterAScriptsEndsKeepsTheScriptFromBeingRebuilt) {
  const std::string console = Run(Block("POP", "before.cpi") + Block("POP", "cut.cpi") +
                                  "       PUSHT    SHT 1\n       ENDS     SHT 0\n" + Block("POP", "after.cpi"));
  EXPECT_TRUE(Exists("Nuevo/m/before.cpi"));
  EXPECT_FALSE(Exists("Nuevo/m/cut.cpi"));
  EXPECT_TRUE(Exists("Nuevo/m/after.cpi"));
  EXPECT_NE(console.find("<PUSHT> stands outside the script blocks, after the ENDS of script <cut.cpi>"),
            std::string::npos)
      << console;
}

// A word the assembler cannot place (an opcode the decompile could not
// name, a word of no instruction) is an error naming it, its script and its
// line: the script is not rebuilt without it.
TEST_F(Assemble, AWordThatIsNoInstructionIsRefusedNotLeftOut) {
  for (const std::string word : {"OP_FFFF_UNKNOW", "PUSHTX", "nonsense"}) {
    std::filesystem::remove_all("Nuevo");
    std::filesystem::create_directories("vol/m");
    WriteText("vol/m/t.cpi", "original");
    const std::string console = Run(Block("PUSHT SHT 1\n       " + word + "\n POP"), "qCsxu");
    const std::string message =
        zetra::Format("E0019 %-13s %5d: %-20s <%s> is no instruction, so script <t.cpi> cannot hold it\n",
                      "vol.cod", 6, "Sintax", word.c_str());
    EXPECT_NE(console.find(message), std::string::npos) << word << console;
    EXPECT_EQ(ReadFile("vol/m/t.cpi"), (Bytes{'o', 'r', 'i', 'g', 'i', 'n', 'a', 'l'})) << word;
  }
}

TEST_F(Assemble, OversizedCodeIsReportedAndNotWritten) {
  std::string body;
  for (int k = 0; k < 8200; ++k) body += "PUDBL DBL 1\n";
  const std::string console = Run(Block(body));
  EXPECT_FALSE(Exists("Nuevo/m/t.cpi"));
  EXPECT_NE(console.find("E0011"), std::string::npos);
}

}  // namespace

namespace {

const Bytes kOriginal{'o', 'r', 'i', 'g', 'i', 'n', 'a', 'l'};

// A script whose ENDS line was deleted does not run on into the next script: the next block's
// header begins inside it, and neither block is written (the next block's header cannot be told
// from the lines of the one before). The blocks after them are written.
TEST_F(Assemble, AScriptWithoutItsEndsIsRefusedWithTheNextScript) {
  std::filesystem::create_directories("vol/m");
  WriteText("vol/m/first.cpi", "original");
  WriteText("vol/m/second.cpi", "original");
  const std::string first = "#Volume vol\n#Module m\n#Script first.cpi\n#CRC32  00000000\n POP\n";
  const std::string console =
      Run(first + Block("PUSHT SHT 1", "second.cpi") + Block("PUSHT SHT 2", "third.cpi"), "qCsxu");
  const std::string message =
      zetra::Format("E0019 %-13s %5d: %-20s script <first.cpi> (line 1) ends without its ENDS: #Volume begins "
                    "another block inside it; neither block is written\n",
                    "vol.cod", 6, "Sintax");
  EXPECT_NE(console.find(message), std::string::npos) << console;
  EXPECT_NE(console.find("  1 Errors"), std::string::npos) << console;
  EXPECT_EQ(ReadFile("vol/m/first.cpi"), kOriginal);
  EXPECT_EQ(ReadFile("vol/m/second.cpi"), kOriginal);
  EXPECT_TRUE(Exists("vol/m/third.cpi")) << console;

  // Code between two blocks is no block's: the block before is not rebuilt without it, and the
  // block after is rebuilt from its own lines only.
  std::filesystem::remove_all("Nuevo");
  const std::string between =
      Run(Block("POP", "a.cpi") + "       BRA     OF7 L0000\n       NOP     SHT 1\nL0000:\n" + Block("POP", "b.cpi"));
  EXPECT_NE(between.find("E0019 vol.cod           7: Sintax               <BRA> stands outside the script blocks, "
                         "after the ENDS of script <a.cpi>"),
            std::string::npos)
      << between;
  EXPECT_NE(between.find("  1 Errors"), std::string::npos) << between;
  EXPECT_FALSE(Exists("Nuevo/m/a.cpi")) << between;
  EXPECT_EQ(Code("b.cpi"), (Bytes{0, 15, 0, 0, 0, 0})) << between;
}

// Every block carries its own header: a block without its "#Module" line is refused (it never
// takes the module of the block before it), and so is one without its "#Script" line.
TEST_F(Assemble, EachBlockCarriesItsOwnHeader) {
  const struct {
    std::string listing, message;
  } cases[] = {
      {Block("POP", "a.cpi") + "#Volume vol\n#Script b.cpi\n#CRC32  00000000\n POP\n ENDS SHT 0\n",
       "E0019 vol.cod           7: Sintax               the block of <b.cpi> has no #Module line: add one naming the "
       "module (the folder) its object is in"},
      {Block("POP", "a.cpi") + "#Script b.cpi\n#CRC32  00000000\n POP\n ENDS SHT 0\n",
       "E0019 vol.cod           7: Sintax               the block of <b.cpi> has no #Module line"},
      {Block("POP", "a.cpi") + "#Volume vol\n#Module m\n#CRC32  00000000\n POP\n ENDS SHT 0\n",
       "E0025 vol.cod           7: script name          the block of line 7 names no script"},
      {"PUINT INT 0x7\n" + Block("POP", "b.cpi"),
       "E0019 vol.cod           1: Sintax               <PUINT> stands outside the script blocks, before the first"},
      {Block("POP", "a.cpi") + "// a note\n; a comment\n" + Block("POP", "b.cpi") + "\n// Zetra 3.0 Wed\n", ""},
  };
  for (const auto& c : cases) {
    std::filesystem::remove_all("Nuevo");
    const std::string console = Run(c.listing);
    if (c.message.empty()) {
      EXPECT_NE(console.find("  0 Errors"), std::string::npos) << console;
      EXPECT_TRUE(Exists("Nuevo/m/a.cpi") && Exists("Nuevo/m/b.cpi")) << console;
      continue;
    }
    EXPECT_NE(console.find(c.message), std::string::npos) << c.listing << console;
    EXPECT_NE(console.find("  1 Errors"), std::string::npos) << c.listing << console;
    // A line before the first block joins no block: the block after it is rebuilt from its own.
    const bool stray = c.listing.starts_with("PUINT");
    EXPECT_EQ(Code("b.cpi"), (stray ? Bytes{0, 15, 0, 0, 0, 0} : Bytes{})) << c.listing << console;
    EXPECT_FALSE(Exists("Nuevo/b.cpi")) << c.listing << console;
  }
}

// A number its operand cannot hold, a CALL that names no system call and a branch to a label
// the block never defines are errors naming the word and its line; the script is not written.
TEST_F(Assemble, OperandsTheirFieldCannotHoldAreRefused) {
  const struct {
    std::string body;
    int code;
    std::string detail;
  } cases[] = {
      {"PUINT INT 0x1FFFFFFFF", 39, "INT 0x1FFFFFFFF: not a number from -0x80000000 to 0xFFFFFFFF"},
      {"PUINT INT 4294967296", 39, "INT 4294967296: not a number from -0x80000000 to 0xFFFFFFFF"},
      {"PUINT INT 12abc", 39, "INT 12abc: not a number"},
      {"PUSHT SHT 70000", 39, "SHT 70000: not a number from -0x8000 to 0xFFFF"},
      {"PUSHT SHT -40000", 39, "SHT -40000: not"},
      {"CALL <66088, Write_Trace>", 39, "CALL 66088: not a decimal number from 300 to 832"},
      {"CALL <5, Write_Trace>", 39, "CALL 5: not a decimal number from 300 to 832"},
      {"CALL 552", 19, "CALL <552> is not <number, name>"},
      {"PUDBL DBL 1.5.2", 39, "DBL 1.5.2: not a real number"},
      // A real past the double's range, large or small; a zero written as zero is zero.
      {"PUDBL DBL 1e-400", 39, "DBL 1e-400: not a real number within the range of a double"},
      {"PUDBL DBL -2e-324", 39, "DBL -2e-324: not a real number within the range of a double"},
      {"PUDBL DBL 1e400", 39, "DBL 1e400: not a real number within the range of a double"},
      {"PUDBL DBL 0x1p-2000", 39, "DBL 0x1p-2000: not a real number within the range of a double"},
      {"PUINT INT -0x80000001", 39, "INT -0x80000001: not a number from -0x80000000 to 0xFFFFFFFF"},
      {"PUSHT SHT -0x8001", 39, "SHT -0x8001: not a number from -0x8000 to 0xFFFF"},
      {"BRA OF7 nowhere", 24, "no label nowhere: in script <t.cpi>"},
      // "L<n>" is a label like any other: no line defines it, so it is no position.
      {"BRA OF7 L0099", 24, "no label L0099: in script <t.cpi>"},
      {"BRA OF7 +40000", 39, "OF7 +40000: not a decimal number from -32768 to 32767"},
      {"BRA OF7 @0", 39, "OF7 @0: not a decimal number from 1 to 65535"},
      {"L1: POP L1: POP", 24, "label L1: defined twice in script <t.cpi>"},
      // Each instruction takes the operands its row of the instruction table gives, no other.
      {"LOGLT INT 5", 19, "INT operand after LOGLT, which takes none"},
      {"POP SHT 1", 19, "SHT operand after POP, which takes none"},
      {"MUL HND <A.v0>", 19, "HND operand after MUL, which takes none"},
      {"PUINT\n POP", 19, "PUINT without its INT operand"},
      {"BRA\n POP", 19, "BRA without its OF7 operand"},
      {"PAVAL SHT 1\n POP", 19, "PAVAL without its HND operand"},
      {"PUINT SHT 0x5", 19, "PUINT takes INT here, not SHT"},
      {"PUINT HND <A.v0>", 19, "PUINT takes INT here, not HND"},
      {"PUINT STR <5>", 19, "PUINT takes INT here, not STR"},
      {"BRA INT 5", 19, "BRA takes OF7 here, not INT"},
      {"PUINT INT 0x5 INT 0x6", 19, "INT operand after PUINT, which takes no more"},
      {"SHT 5", 19, "SHT operand of no instruction"},
      // An instruction stands whole on its line: its operand is not taken from the next.
      {"PUINT INT\n 0x5", 19, "PUINT without its INT operand on its line"},
      // Handles: the whole word, its error forms read whole.
      {"PUSHV HND <_ERROR_0001._ERROR_1zz>", 39, "HND _ERROR_1zz: not a hexadecimal number from 0 to FFFF"},
      {"PUSHV HND <_ERROR_1zz._ERROR_0001>", 39, "HND _ERROR_1zz: not a hexadecimal number"},
      {"PUSHV HND A.v0", 19, "HND A.v0 is not <class.variable>"},
      {"PUSHV HND <A.v0>x", 19, "HND <A.v0>x is not <class.variable>"},
      // A text left open is not closed at its line's end, nor by the next line's ">".
      {"PASTR STR <step\n CALL <345, X_Window_Delete>", 19, "STR: a text without its <...>"},
      {"PASTR STR step>", 19, "STR: a text without its <...>"},
      // A block places one script: its place stands once, before its code.
      {"POP #Module m", 19, "script <t.cpi> (line 1) ends without its ENDS: #Module begins another block inside it"},
      {"POP ENDM", 19, "ENDM  inside script <t.cpi>"},
      {"#Module m", 19, "a second #Module line in script <t.cpi> (line 1); neither block is written"},
      {"#CRC32 00000001", 19, "a second #CRC32 line in the block of script <t.cpi>"},
      {"Default A Default A", 19, "a second Default line in the block of script <t.cpi>"},
      // A 0 byte is no blank between two words.
      {std::string("PUINT INT 0x\0A4", 15), 19, "a 0 byte in the line"},
      // A call's number and name agree.
      {"CALL <345, Write_Trace>", 19, "CALL <345, Write_Trace>: system call 345 is X_Window_Delete"},
      {"CALL <345, func_158_X>", 19, "CALL <345, func_158_X>: system call 345 is X_Window_Delete"},
      {"CALL <345, X_Window_Delete", 19, "CALL <345, X_Window_Delete> is not <number, name>"},
      // A text ends at its first ">": what follows it on its line is no comment, and is refused.
      {"PUSTR STR <st>ep>", 19, "STR <st> ends at its first >, and <ep>> stands after it on its line"},
      {"PUSTR STR <ab> POP", 19, "STR <ab> ends at its first >, and <POP> stands after it"},
      {"PUSTR STR <ab>//x", 19, "and <//x> stands after it"},
      {"PUSTR STR <a\\f>b>", 19, "STR <a\\f> ends at its first >, and <b>> stands after it"},
      {"PUSTR STR <a\\0x41> b", 19, "STR <a\\0x41> ends at its first >, and <b> stands after it"},
      // An instruction and its operands stand on one line.
      {"PUINT\n INT 0x5", 19, "PUINT without its INT operand on its line"},
      {"PUSTR STR\n <ab>", 19, "PUSTR without its STR operand on its line"},
      {"PUSHV HND \n <A.v0>", 19, "PUSHV without its HND operand on its line"},
      {"CALL\n <345, X_Window_Delete>", 19, "CALL without its <number, name> on its line"},
      {"CALL <345,\n X_Window_Delete>", 19, "CALL without its <number, name> on its line"},
      // A column stands only where the decompile writes it.
      {"PUSHT SHT 1 (01)(02)(00)(00)(00)", 19, "<(01)(02)(00)(00)(00)> is no instruction"},
      {"L1: (01)(02)(00)(00)(00) POP", 19, "<(01)(02)(00)(00)(00)> is no instruction"},
      {"(01)(02) POP", 19, "<(01)(02)> is no instruction"},
      {"PUSHT SHT 1 OP_000F POP", 19, "<OP_000F> is no instruction"},
      {"OP_0004  0001", 19, "<OP_0004> is the number column of an instruction, but no instruction follows it"},
      {"OP_0004  0001 SHT 1", 19, "<OP_0004> is the number column of an instruction, but no instruction follows it"},
      // Option `S` writes its comment marks into the source listing only: here they are no mark.
      {"/*       PUSHT    SHT 1*/", 19, "</*> is no instruction"},
      {"PUSHT    SHT 1 */", 19, "<*/> is no instruction"},
  };
  for (const auto& c : cases) {
    std::filesystem::create_directories("vol/m");
    WriteText("vol/m/t.cpi", "original");
    const std::string console = Run(Block(c.body), "qCsxu");
    const std::string head = zetra::Format("Error    E%04d %-13s %5d: ", c.code, "vol.cod", 5);
    const std::size_t at = console.find(head);
    ASSERT_NE(at, std::string::npos) << c.body << "\n" << console;
    EXPECT_NE(console.substr(at, console.find('\n', at) - at).find(c.detail), std::string::npos) << console;
    EXPECT_EQ(ReadFile("vol/m/t.cpi"), kOriginal) << c.body;
  }
  // A class line before a block's "#Script" belongs to no block that can be told.
  const std::string early = Run("#Volume vol\n#Module m\nDefault A\n#Script t.cpi\n#CRC32 0\n POP\n ENDS SHT 0\n", "qCsxu");
  EXPECT_NE(early.find("E0019 vol.cod           3: Sintax               Default A before the #Script line of its block"),
            std::string::npos)
      << early;
  EXPECT_EQ(ReadFile("vol/m/t.cpi"), kOriginal);
  // A block compares its image with its own CRC-32, never with one an earlier block listed.
  const std::string noCrc = Run(Block("POP", "a.cpi") + "#Script t.cpi\n POP\n ENDS SHT 0\n", "qCsxu");
  EXPECT_NE(noCrc.find("E0019 vol.cod           7: Sintax               script <t.cpi> without its #CRC32 line"),
            std::string::npos)
      << noCrc;
  EXPECT_EQ(ReadFile("vol/m/t.cpi"), kOriginal);
  // The CRC-32 of the header likewise.
  const std::string console = Run("#Volume vol\n#Module m\n#Script t.cpi\n#CRC32  12G4\n POP\n ENDS SHT 0\n", "qCsxu");
  EXPECT_NE(console.find("E0039 vol.cod           4: bad number           #CRC32 12G4: not a hexadecimal number"),
            std::string::npos)
      << console;
  EXPECT_EQ(ReadFile("vol/m/t.cpi"), kOriginal);
}

// The lines of a block are read as written whether or not its code changes: an instruction whose
// operand stands on the next line, or a text followed by more than a comment, is refused even
// when the code the listing gives is the script's own (and would not be rewritten).
TEST_F(Assemble, LinesAreReadAsWrittenAlsoWhenTheCodeIsUnchanged) {
  const struct {
    std::string body, unchanged, detail;
  } cases[] = {
      {"PUINT INT\n 0x5", "PUINT INT 0x5", "E0019 vol.cod           5: Sintax               PUINT without its INT "
                                           "operand on its line: an instruction stands whole on one line"},
      {"PUSTR STR <ab>cd>", "PUSTR STR <ab>", "E0019 vol.cod           5: Sintax               STR <ab> ends at its "
                                              "first >, and <cd>> stands after it on its line"},
  };
  for (const auto& c : cases) {
    std::filesystem::remove_all("Nuevo");
    std::filesystem::remove_all("vol");
    Run(Block(c.unchanged));
    const Bytes image = ReadFile("Nuevo/m/t.cpi");
    std::filesystem::remove_all("Nuevo");
    WriteFile("vol/m/t.cpi", image);
    std::string listing = Block(c.body);
    listing.replace(listing.find("00000000"), 8, zetra::Format("%08X", zetra::Crc32(image.data(), image.size())));
    const std::string console = Run(listing, "qsxu");
    EXPECT_NE(console.find(c.detail), std::string::npos) << c.body << "\n" << console;
    EXPECT_NE(console.find("  1 Errors"), std::string::npos) << console;
    EXPECT_EQ(ReadFile("vol/m/t.cpi"), image);
    // Written whole on its line, the same block is the script's own.
    listing = Block(c.unchanged);
    listing.replace(listing.find("00000000"), 8, zetra::Format("%08X", zetra::Crc32(image.data(), image.size())));
    EXPECT_NE(Run(listing, "qsxu").find("  0 Errors"), std::string::npos);
  }
}

// A script name with a blank stands quoted in the header and is written whole.
TEST_F(Assemble, AQuotedScriptNameIsTakenWhole) {
  const std::string console = Run(Block("POP", "\"my script.cpi\""));
  EXPECT_TRUE(Exists("Nuevo/m/my script.cpi")) << console;
  EXPECT_FALSE(Exists("Nuevo/m/my")) << console;
  // A quote left open is an error, and nothing is written.
  std::filesystem::remove_all("Nuevo");
  const std::string open = Run(Block("POP", "\"my script.cpi"));
  EXPECT_NE(
      open.find("E0019 vol.cod           3: Sintax               #Script <my script.cpi> without its closing quote"),
      std::string::npos)
      << open;
  EXPECT_FALSE(Exists("Nuevo"));
}

// The source listing through a build (option B) and the assembly (option c with x), as a user
// runs them: a script whose closing brace was lost, a listing cut inside a script and a number
// past its field are errors of the build naming the script; the build leaves that script's block
// out of the assembly listing, so the assembly that follows keeps the script as it was.
class BuildThenAssemble : public zetra_test::ScratchFolder {
 protected:
  static std::string Script(const std::string& name, const std::string& body, bool closed = true,
                            const std::string& ends = "0") {
    return "#Script " + name + "()\n{\n#Volume vol\n#Module m\n#CRC32  00000000\n#ENDS   " + ends +
           "\n\nDefault A\nPublic  A\n" + body + "\n" + (closed ? "}\n" : "");
  }
  std::string Zetra(const std::string& options) {
    zetra::CodecSet codecs;
    codecs.Install(std::make_unique<FakeClassPass>());
    codecs.Install(std::make_unique<zetra::ScriptFamily>());
    return RunProgram(codecs, {"Zetra", "vol", options});
  }
  // Builds `source` as vol.ccc and assembles it into the volume; the two consoles.
  std::pair<std::string, std::string> BuildAndAssemble(const std::string& source) {
    std::filesystem::create_directories("vol/m");
    for (const char* name : {"one.cpi", "two.cpi"}) WriteText(std::string("vol/m/") + name, "original");
    WriteText("vol.ccc", "#Volume vol\n#Module m\n\n" + source);
    WriteText("vol.var", "");  // the build reads the classes
    std::string build = Zetra("qB");
    return {build, Zetra("qCsxu")};
  }
};

TEST_F(BuildThenAssemble, AScriptWithoutItsClosingBraceIsRefused) {
  // The first script's closing brace is lost: the second "#Script" begins inside it.
  auto [build, assembly] = BuildAndAssemble(Script("one.cpi", "v0 = 1;", false) + Script("two.cpi", "v1 = 2;"));
  EXPECT_NE(build.find("E0019 vol.ccc          14: Sintax               script <one.cpi> ends without its closing }: "
                       "#Script begins inside it"),
            std::string::npos)
      << build;
  EXPECT_EQ(build.find("  0 Errors"), std::string::npos) << build;
  EXPECT_EQ(ReadText("vol.cod").find("one.cpi"), std::string::npos) << ReadText("vol.cod");
  EXPECT_EQ(ReadFile("vol/m/one.cpi"), kOriginal) << assembly;
  EXPECT_NE(ReadFile("vol/m/two.cpi"), kOriginal) << assembly;

  // A listing cut inside its last script.
  std::tie(build, assembly) = BuildAndAssemble(Script("one.cpi", "v0 = 1;") + Script("two.cpi", "v1 = 2;", false));
  EXPECT_NE(build.find("E0019 vol.ccc          15: Sintax               script <two.cpi> ends without its closing }\n"),
            std::string::npos)
      << build;
  EXPECT_EQ(build.find("  0 Errors"), std::string::npos) << build;
  EXPECT_EQ(ReadText("vol.cod").find("two.cpi"), std::string::npos) << ReadText("vol.cod");
  EXPECT_EQ(ReadFile("vol/m/two.cpi"), kOriginal) << assembly;
  EXPECT_NE(ReadFile("vol/m/one.cpi"), kOriginal) << assembly;
}

TEST_F(BuildThenAssemble, NumbersPastTheirFieldAreRefused) {
  // The message names the line of the number: the statement's (14), or the "#ENDS" line (9).
  const struct {
    std::string body, ends, detail;
    int line;
  } cases[] = {
      {"v0 = 0x1FFFFFFFF;", "0", "0x1FFFFFFFF: not a number from -0x80000000 to 0xFFFFFFFF", 14},
      {"v0 = v1[4294967296];", "0", "4294967296: not a number from -0x80000000 to 0xFFFFFFFF", 14},
      {"v0 = 1;", "99999999999", "#ENDS 99999999999: not a decimal number from -32768 to 65535", 9},
      {"v0 = 1;", "1 0", "#ENDS 1: <0> after the number", 9},
      // A negative number is one INT operand: past its field it is refused at its statement, not
      // written into an assembly listing the assembler refuses.
      {"v0 = -4294967295;", "0", "-4294967295: not a number from -0x80000000 to 0xFFFFFFFF", 14},
      {"v0 = -0xFFFFFFFF;", "0", "-0xFFFFFFFF: not a number from -0x80000000 to 0xFFFFFFFF", 14},
      {"v0 = -2147483649;", "0", "-2147483649: not a number from -0x80000000 to 0xFFFFFFFF", 14},
  };
  for (const auto& c : cases) {
    const auto [build, assembly] = BuildAndAssemble(Script("one.cpi", "v1 = 5;\n" + c.body, true, c.ends));
    EXPECT_NE(build.find("E0039"), std::string::npos) << build;
    EXPECT_NE(build.find(c.detail), std::string::npos) << build;
    EXPECT_NE(build.find(zetra::Format("%5d: bad number", c.line)), std::string::npos) << build;
    EXPECT_EQ(build.find("  0 Errors"), std::string::npos) << build;
    EXPECT_EQ(ReadText("vol.cod").find("one.cpi"), std::string::npos) << ReadText("vol.cod");
    EXPECT_EQ(ReadFile("vol/m/one.cpi"), kOriginal) << c.body;
  }
}

// A 0 byte in a line and a text left open are errors of the build naming the line: the script's
// block is left out of the assembly, so the script is not rebuilt without the rest of its line.
TEST_F(BuildThenAssemble, TextsAreReadWholeOrRefused) {
  const struct {
    std::string body, detail;
  } cases[] = {
      {std::string("v0 = \"st\0ep\";\nv1 = 2;", 20), "a 0 byte in the line"},
      {std::string("v0 = 1; \0 v1 = 2;", 18), "a 0 byte in the line"},
      {"v0 = \"step;\nv1 = 2;", "\"step;: a text without its closing quote"},
      // A note of the header moved into the body would become the code of a comment.
      {"// CpiEnd  Module m\nv1 = 2;", "// CpiEnd  Module m: a note of the script's header stands in its body"},
  };
  for (const auto& c : cases) {
    const auto [build, assembly] = BuildAndAssemble(Script("one.cpi", "v1 = 5;\n" + c.body));
    EXPECT_NE(build.find(zetra::Format("E0019 vol.ccc          14: Sintax               %s", c.detail.c_str())),
              std::string::npos)
        << build;
    EXPECT_EQ(ReadText("vol.cod").find("one.cpi"), std::string::npos) << ReadText("vol.cod");
    EXPECT_EQ(ReadFile("vol/m/one.cpi"), kOriginal) << c.body;
  }
}

// A comment or a text is built into the bytes its escapes stand for, whatever else it holds (a
// quote, a ">", backslashes, control bytes written as they are): the build takes it, and the
// script holds exactly the bytes written out here.
TEST_F(BuildThenAssemble, TextsAreBuiltIntoTheBytesTheyStandFor) {
  const struct {
    std::string Line, Bytes;
  } cases[] = {
      {"// the \"start\" step", " the \"start\" step"},
      {"// 5 > 4 \\f", " 5 > 4 >"},
      {"// a\\>b", " a\\>b"},
      {"// ends\\", " ends\\"},
      {"// tab\there\t", " tab\there\t"},
      {"// bell\x07 \\0x07", " bell\x07 \x07"},
      {"// \\0x41\\0x3e\\n", " A>\n"},
      {"// \\\\n and \\\\0x41", " \\\\n and \\\\0x41"},
      {"\"x\\0x22y > \\z\";", "x\"y > \\z"},
      {"\"a\\\\fb\";", "a\\\\fb"},
      {"\"C:\\\";", "C:\\"},
      {"\"\ta\x01\t\";", "\ta\x01\t"},
  };
  for (const auto& c : cases) {
    const auto [build, assembly] = BuildAndAssemble(Script("one.cpi", "v0 = 1;\n" + c.Line));
    EXPECT_NE(build.find("  0 Errors"), std::string::npos) << c.Line << "\n" << build;
    const std::vector<std::uint8_t> script = ReadFile("vol/m/one.cpi");
    std::string operand{static_cast<char>(c.Bytes.size() >> 8), static_cast<char>(c.Bytes.size() & 0xFF)};
    operand += c.Bytes;
    EXPECT_NE(std::string(script.begin(), script.end()).find(operand), std::string::npos) << c.Line << "\n" << assembly;
  }
}

// Decompiled, a comment is written so that it reads back as its bytes: a first "#", which would
// begin a note that no code holds, as its escape; a quote and a tab by theirs. Built again from
// its listing, the script is the same.
TEST_F(BuildThenAssemble, ACommentIsDecompiledAsTheEscapesOfItsBytes) {
  std::filesystem::create_directories("vol/m");
  const auto [build, assembly] = BuildAndAssemble(Script("one.cpi", "v0 = 1;\n//\\0x23define \"x\"\t\n// C:\\dir\\\n") +
                                                  Script("two.cpi", "v0 = 2;"));
  EXPECT_NE(build.find("  0 Errors"), std::string::npos) << build;
  const std::vector<std::uint8_t> built = ReadFile("vol/m/one.cpi");
  std::filesystem::remove_all("vol/m/two.cpi");
  const std::string decompiled = Zetra("qcU");
  const std::string source = ReadText("vol.ccc");
  EXPECT_NE(source.find("\t//\\0x23define \\0x22x\\0x22\\0x09\n\t// C:\\dir\\0x5C\n"), std::string::npos) << source;
  EXPECT_EQ(source.find("//#Refused"), std::string::npos) << source;
  const std::string again = BuildAndAssemble(source).first;
  EXPECT_NE(again.find("  0 Errors"), std::string::npos) << again;
  EXPECT_EQ(ReadFile("vol/m/one.cpi"), built);
}

// A script name that is no word of the source is written quoted by the decompiler and comes back
// whole through the build and the assembly.
TEST_F(BuildThenAssemble, AScriptNameWithABlankComesBackWhole) {
  std::filesystem::create_directories("vol/m");
  const auto [build, assembly] = BuildAndAssemble(Script("\"my one-1.cpi\"", "v0 = 1;"));
  EXPECT_NE(build.find("  0 Errors"), std::string::npos) << build;
  EXPECT_NE(ReadText("vol.cod").find("#Script \"my one-1.cpi\"\n"), std::string::npos) << ReadText("vol.cod");
  EXPECT_TRUE(Exists("vol/m/my one-1.cpi")) << assembly;
  // Decompiled, the name stands quoted in both listings.
  std::filesystem::remove_all("vol/m/one.cpi");
  std::filesystem::remove_all("vol/m/two.cpi");
  const std::string decompiled = Zetra("qcU");  // the assembly wrote it unpacked
  EXPECT_NE(ReadText("vol.ccc").find("#Script \"my one-1.cpi\"("), std::string::npos) << decompiled;
  EXPECT_NE(ReadText("vol.cod").find("#Script \"my one-1.cpi\"\n"), std::string::npos) << ReadText("vol.cod");
  const std::string again = Zetra("qcsU");
  EXPECT_NE(again.find("  0 Errors"), std::string::npos) << again;
  EXPECT_FALSE(Exists("Nuevo")) << again;
}

}  // namespace
