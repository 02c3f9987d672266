/*
 * Tests the reference-count pass. The first test writes a small volume of application, panel,
 * class and other files and runs the program with options `rsq`. It then reads each file's count
 * from the "Ref Analysis" listing. The second test calls ReferenceCount::Track directly on a
 * RunContext to show how quoted possible references are counted.
 */
#include <gtest/gtest.h>

#include <sstream>

#include "zetra/codecs/tests/CodecFixture.h"
#include "zetra/core/RunContext.h"

namespace zetra_test {
namespace {

// Builds an application file: the panInit and cpiInit names, an empty string, the lut name, the
// class count and each class name as 16-bit strings, then 25 zero words.
std::vector<std::uint8_t> App(const std::string& panInit, const std::string& cpiInit, const std::string& lut,
                              const std::vector<std::string>& classes) {
  Bytes out;
  out.Str16(panInit).Str16(cpiInit).Str16("").Str16(lut).U16(static_cast<unsigned>(classes.size()));
  for (const std::string& name : classes) out.Str16(name);
  for (int k = 0; k < 25; ++k) out.U16(0);
  return out.Data;
}

// A panel with one element that names a jump panel and a variable.
std::vector<std::uint8_t> Panel(const std::string& className, const std::string& jump, const std::string& variable) {
  Bytes out;
  // Three 0xFFFF words, an element count of 1 and the class name open the panel; the single
  // element record below ends with the variable and jump names.
  out.U16(0xFFFF).U16(0xFFFF).U16(0xFFFF).U16(1).U8(0).Str8(className).Str8("").U16(0);
  for (int k = 0; k < 5; ++k) out.U16(0);
  out.U16(1).U8(4).U8(0).U8(1).U8(1).U8(9).U8(9).U8(0).U8(0).U8(0).U8(1).U8(0).U8(2).U8(0).U8(80).U8(0);
  out.U32(1).U16(0).U16(0).U16(0).U16(0xFFFF).Str8("").Str8(variable).Str8(jump).Str16("");
  out.U8(0);
  return out.Data;
}

// A class file whose only varying part is the name, preceded by its length plus one.
std::vector<std::uint8_t> Class(const std::string& name) {
  return Bytes().U16(0).U16(0x0101).U16(0).U16(0).U16(0).U16(static_cast<unsigned>(name.size()) + 1).U16(0)
      .ZText(name).U16(0).Data;
}

using ReferenceCountTest = CodecTest;

TEST_F(ReferenceCountTest, PanelsAndApplicationsCountWhatTheyName) {
  WriteVolume({{"boot/boot.app", App("menu:menu", "start", "pal", {"BOOTCL"})},
               {"boot/start.cpi", {0}},
               {"boot/bootcl.cla", Class("BOOTCL")},
               {"install/pal.lut", std::vector<std::uint8_t>(64)},
               {"menu/menu.pan", Panel("MENUCL", "other:next", "MENUCL.v")},
               {"menu/cls.cla", Class("MENUCL")},
               {"other/next.pan", Panel("", "", "")},
               {"_hidden/x.pan", Panel("", "other:next", "")}});
  // Entries in the listing read module:name with the extension cut to two letters, so
  // "boot/boot.app" is looked up as "boot:boot.ap".
  const std::string output = RunProgram(ProgramCodecs(), {"Zetra", "vol", "rsq"});
  // Returns the listing text from the entry followed by a space up to the end of its line, or an
  // empty string when the entry is absent.
  auto line = [&output](const std::string& entry) {
    const std::size_t at = output.find(entry + " ");
    return at == std::string::npos ? std::string() : output.substr(at, output.find('\n', at) - at);
  };
  EXPECT_NE(output.find("          Ref Analysis\n"), std::string::npos) << output;
  EXPECT_EQ(line("boot:boot.ap"), "boot:boot.ap                  1 ref");
  EXPECT_EQ(line("boot:start.cp"), "boot:start.cp                 1 ref");
  EXPECT_EQ(line("install:pal.lu"), "install:pal.lu                1 ref");
  EXPECT_EQ(line("menu:menu.pa"), "menu:menu.pa                  1 ref");
  EXPECT_EQ(line("other:next.pa"), "other:next.pa                 1 ref");  // not counted from "_hidden"
  EXPECT_EQ(line("boot:bootcl.cl"), "boot:bootcl.cl                1 ref");
  EXPECT_EQ(line("menu:cls.cl"), "menu:cls.cl                   2 ref");  // by class name, twice
  EXPECT_EQ(output.find("_hidden:"), std::string::npos);
}

TEST_F(ReferenceCountTest, PossibleReferencesCountApartAndNeverWarn) {
  WriteVolume({{"m/a.pan", Panel("", "", "")}});
  std::ostringstream out;
  zetra::RunContext run(out, zetra::Options::Parse("r"), "vol", "vol", FixedDate);
  run.Diag.FinalPass = false;
  run.References.Build(run);
  run.CurrentModule = "m";
  // Quoted "a" finds m/a.pan in the current module and returns 0; the unknown "zz" returns 1.
  EXPECT_EQ(run.References.Track(run, "\"a\"", ".pa", zetra::ReferenceCount::kMaybe5), 0);
  EXPECT_EQ(run.References.Track(run, "\"zz\"", ".pa", zetra::ReferenceCount::kMaybe5), 1);
  // The single possible hit is counted as 65536 rather than 1, which keeps possible references
  // apart from plain ones, and the miss on "zz" raises no warning.
  EXPECT_EQ(run.References.Counts()[0], 65536u);
  EXPECT_EQ(run.Diag.WarningCount, 0);
  EXPECT_EQ(run.References.Track(run, "a", ".pa", zetra::ReferenceCount::kFromScript), 0);  // not in quotes
  run.Opt = zetra::Options::Parse("");
  EXPECT_EQ(run.References.Track(run, "\"a\"", ".pa", zetra::ReferenceCount::kMaybe5), 0);  // without `r`
}

}  // namespace
}  // namespace zetra_test
