#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <memory>
#include <string>

#include "zetra/core/TextFormat.h"
#include "zetra/script/ScriptFamily.h"
#include "zetra/script/testing/EndedScripts.h"
#include "zetra/script/testing/ScriptBuilder.h"
#include "zetra/script/testing/ClassPassStub.h"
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
  // With a class pass that knows "Basic" (x, name, total) and "menu" (item); it fills the class
  // table when the classes are decompiled (`v` without `s`/`b`, or `s`/`b` without `v`).
  static std::string ZetraWithClasses(const std::string& volume, const std::string& options);
  static int FilesIn(const std::string& folder) {
    if (!fs::exists(folder)) return 0;
    int count = 0;
    for (const auto& entry : fs::recursive_directory_iterator(folder)) count += entry.is_regular_file() ? 1 : 0;
    return count;
  }
};

std::string RoundTrip::ZetraWithClasses(const std::string& volume, const std::string& options) {
  zetra::CodecSet codecs;
  codecs.Install(std::make_unique<zetra_test::GeneratedVolumeClasses>());
  codecs.Install(std::make_unique<zetra::ScriptFamily>());
  return RunProgram(codecs, {"Zetra", volume, options});
}

// Decompiling to ".cod" and assembling again gives the same bytes: nothing is written, and with
// option `C` every script is written as "Creado" (its CRC-32 equal to the listed one).
TEST_F(RoundTrip, AssemblyListingOfGeneratedScriptsAssemblesToTheSameBytes) {
  zetra_test::WriteEndedVolume("vol", 12, 11);
  ZetraWithClasses("vol", "qc");
  ZetraWithClasses("vol", "qcs");
  EXPECT_EQ(FilesIn("Nuevo"), 0);
  const std::string console = ZetraWithClasses("vol", "qCsu");
  EXPECT_EQ(FilesIn("Nuevo"), 12);
  EXPECT_EQ(console.find("modificado"), std::string::npos) << console;
  EXPECT_NE(console.find("     s011.cpi Creado\n"), std::string::npos) << console;
}

// Every column and comment the decompile writes beside an instruction (the stack counts of option
// `i`, the hexadecimal words of option `h`, the descriptions and statements of options `o` and
// `O`) is passed over where it stands: the untouched listing assembles to the same bytes.
TEST_F(RoundTrip, ListingsWithEveryColumnAssembleToTheSameBytes) {
  zetra_test::WriteEndedVolume("vol", 12, 11);
  for (const std::string options : {"h", "i", "o", "O", "hoOi"}) {
    std::filesystem::remove_all("Nuevo");
    ZetraWithClasses("vol", "qc" + options);
    const std::string console = ZetraWithClasses("vol", "qCsu");
    EXPECT_NE(console.find("  0 Errors"), std::string::npos) << options << "\n" << console.substr(0, 2000);
    EXPECT_EQ(console.find("modificado"), std::string::npos) << options << "\n" << console.substr(0, 2000);
    EXPECT_EQ(FilesIn("Nuevo"), 12) << options;
  }
}

// Operands of every kind, backward and forward branches and texts with escapes come back as they
// were, through the class table's names.
TEST_F(RoundTrip, EveryOperandKindAssemblesBack) {
  zetra_test::ScriptBuilder s;
  s.Default("Basic").Class("Basic").Class("menu", true);
  const int top = s.Str(8, "a\n>b\\c");  // PUSTR
  s.Op(15);                              // POP
  s.Int(5, -16);                         // PUINT
  s.Hnd(12, 0, 1);                       // POPV
  s.Dbl(7, 2.5);                         // PUDBL
  s.Hnd(12, 1, 0);                       // POPV
  s.Sht(45, 7);                          // PASHT
  s.ShtHnd(50, 0, 0, 1);                 // PAVAL
  s.ShtHnd(51, 0, 1, 0);                 // PAREF
  s.Op(345);                             // a system call
  s.Hnd(11, 0, 2);                       // PUSHV
  s.Branch(20, s.Next() + 2);            // TBNE forward
  s.Op(56);                              // DUP
  s.Op(15);                              // POP
  s.Hnd(11, 0, 2);
  s.Branch(19, top);  // TBEQ backward
  s.Op(17);           // RET
  s.Sht(0, 0);        // ENDS
  WriteFile("vol/basic/main.cpi", Packed(s.Bytes()));
  ZetraWithClasses("vol", "vqc");
  const std::string console = ZetraWithClasses("vol", "qcs");  // the class pass decompiles here
  EXPECT_EQ(FilesIn("Nuevo"), 0) << ReadText("vol.cod") << console;
}

// A branch whose target no line of the listing holds (before the script's start, past its end, as
// scripts of other tools hold) is listed by its distance, never by a label no line defines, and
// assembles back to the same bytes.
TEST_F(RoundTrip, BranchesToNoLineComeBackByTheirDistance) {
  zetra_test::ScriptBuilder s;
  s.Op(15);  // POP
  s.Code().Instruction(18);
  s.Code().Of7(static_cast<std::int16_t>(-4));  // BRA before the start
  s.Code().Instruction(20);
  s.Code().Of7(static_cast<std::int16_t>(7));  // TBNE past the end
  s.Op(17);                                    // RET
  s.Sht(0, 0);                                 // ENDS
  WriteFile("vol/basic/main.cpi", Packed(s.Bytes()));
  ZetraWithClasses("vol", "vqc");
  const std::string cod = ReadText("vol.cod");
  EXPECT_NE(cod.find("BRA      OF7 -4 "), std::string::npos) << cod;
  EXPECT_NE(cod.find("TBNE     OF7 +7 "), std::string::npos) << cod;
  EXPECT_EQ(cod.find("OF7 L"), std::string::npos) << cod;
  const std::string console = ZetraWithClasses("vol", "qcs");
  EXPECT_NE(console.find("  0 Errors"), std::string::npos) << console;
  EXPECT_EQ(FilesIn("Nuevo"), 0) << cod << console;
}

// A script whose code area ends inside its last operand (the word of its ENDS): the decompile
// lists it as far as it goes and reports it (E0011), its source block is refused, and no build
// from the untouched listings rebuilds it whole, which would add the missing word.
TEST_F(RoundTrip, AScriptCutShortInsideAnOperandIsNotRebuilt) {
  zetra_test::ScriptBuilder s;
  s.Default("Basic").Class("Basic");
  s.Int(5, 9);   // PUINT
  s.Hnd(12, 0, 0);  // POPV
  s.Op(17);         // RET
  s.Sht(0, 0);      // ENDS
  std::vector<std::uint8_t> bytes = s.Bytes();
  bytes.resize(bytes.size() - 2);
  bytes[1] = static_cast<std::uint8_t>(bytes[1] - 2);  // the code size, one word less
  WriteFile("vol/basic/main.cpi", Packed(bytes));
  const std::string decompiled = ZetraWithClasses("vol", "vqc");
  EXPECT_NE(decompiled.find("E0011 vol.cod"), std::string::npos) << decompiled;
  EXPECT_NE(decompiled.find("ENDS in the instruction at code offset 0x0012: the code area ends inside its operand"),
            std::string::npos)
      << decompiled;
  EXPECT_NE(ReadText("vol.cod").find("ENDS     SHT 0 "), std::string::npos);
  EXPECT_NE(ReadText("vol.ccc").find("//#Refused "), std::string::npos) << ReadText("vol.ccc");
  ZetraWithClasses("vol", "qB");
  const std::string built = ZetraWithClasses("vol", "qcs");
  EXPECT_EQ(FilesIn("Nuevo"), 0) << built;
}

// The assembly listing of a volume with every short push written as the int push of the same
// value (the source has one form for both) and without the CRC-32 lines.
std::string ShortsAsInts(const std::string& listing) {
  std::string result;
  std::size_t from = 0;
  while (from < listing.size()) {
    std::size_t end = listing.find('\n', from);
    if (end == std::string::npos) end = listing.size();
    std::string line = listing.substr(from, end - from);
    from = end + 1;
    if (line.starts_with("#CRC32")) continue;
    for (const auto& [shortForm, intForm] :
         {std::pair{"PASHT    SHT ", "PAINT    INT "}, {"PUSHT    SHT ", "PUINT    INT "}}) {
      const std::size_t at = line.find(shortForm);
      if (at == std::string::npos) continue;
      const auto value = static_cast<std::uint32_t>(std::atoi(line.c_str() + at + 13));
      line = line.substr(0, at) + intForm + (value == 0 ? std::string("0") : zetra::Format("0x%X", value));
    }
    while (!line.empty() && line.back() == ' ') line.pop_back();
    result += line + "\n";
  }
  return result;
}

// The generated volume comes back through its source listing with the same instructions: the
// assembly listing of the rebuilt volume is the original one, but for the short pushes, which come
// back as int pushes of the same values.
TEST_F(RoundTrip, GeneratedVolumeComesBackThroughItsSource) {
  zetra_test::WriteEndedVolume("vol", 200, 3);
  const std::string decompiled = ZetraWithClasses("vol", "vqc");
  EXPECT_NE(decompiled.find("  0 Errors"), std::string::npos) << decompiled;
  const std::string original = ShortsAsInts(ReadText("vol.cod"));
  WriteText("vol.var", "");
  const std::string built = ZetraWithClasses("vol", "qB");
  EXPECT_NE(built.find("  0 Errors"), std::string::npos) << built.substr(0, 2000);
  ZetraWithClasses("vol", "qCs");
  EXPECT_EQ(FilesIn("Nuevo"), 200);
  fs::rename("Nuevo", "back");
  const std::string again = ZetraWithClasses("back", "vqc");
  EXPECT_NE(again.find("  0 Errors"), std::string::npos) << again;
  std::string rebuilt = ShortsAsInts(ReadText("back.cod"));
  // The volume's name stands in the listing.
  for (std::size_t at = rebuilt.find("#Volume back\n"); at != std::string::npos;
       at = rebuilt.find("#Volume back\n", at))
    rebuilt.replace(at, 13, "#Volume vol\n");
  EXPECT_TRUE(rebuilt == original);
  if (rebuilt != original) {
    std::size_t at = 0;
    while (at < rebuilt.size() && at < original.size() && rebuilt[at] == original[at]) ++at;
    ADD_FAILURE() << original.substr(at > 300 ? at - 300 : 0, 600) << "\n----\n"
                  << rebuilt.substr(at > 300 ? at - 300 : 0, 600);
  }
}

// End to end through the source listing: a volume of scripts that the compiler wrote decompiles,
// compiles and assembles back to the same scripts; editing one statement rewrites that script only.
TEST_F(RoundTrip, UnchangedSourceWritesNothingAndOneEditRewritesOneScript) {
  zetra_test::WriteEndedVolume("gen", 8, 5);
  ZetraWithClasses("gen", "qc");
  ZetraWithClasses("gen", "qB");
  ZetraWithClasses("gen", "qCs");  // the compiler's own form of every script
  ASSERT_EQ(FilesIn("Nuevo"), 8);
  fs::rename("Nuevo", "vol");

  const std::string decompiled = ZetraWithClasses("vol", "qc");
  EXPECT_NE(decompiled.find("  0 Errors"), std::string::npos) << decompiled;
  ZetraWithClasses("vol", "qB");
  ZetraWithClasses("vol", "qcs");
  EXPECT_EQ(FilesIn("Nuevo"), 0);

  std::string source = ReadText("vol.ccc");
  const std::size_t script = source.find("#Script s005.cpi");
  ASSERT_NE(script, std::string::npos);
  const std::size_t statement = source.find(" = 0x", script);
  ASSERT_NE(statement, std::string::npos);
  source.replace(statement, 5, " = 1 + 0x");
  WriteText("vol.ccc", source);
  ZetraWithClasses("vol", "qB");
  const std::string console = ZetraWithClasses("vol", "qcs");
  EXPECT_EQ(FilesIn("Nuevo"), 1);
  EXPECT_TRUE(Exists("Nuevo/mod1/s005.cpi"));
  EXPECT_NE(console.find("     s005.cpi modificado Crc_leido "), std::string::npos) << console;
}

}  // namespace
