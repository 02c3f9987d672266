/*
 * Writes one small listing at a time whose single block goes past a limit, runs the program over
 * it with that listing's family word, and checks that the output names the expected error code and
 * that the block's object is never written under Nuevo/m.
 */
#include <gtest/gtest.h>

#include <filesystem>

#include "zetra/codecs/tests/CodecFixture.h"

namespace zetra_test {
namespace {

using LimitsTest = CodecTest;

// A listing block that asks for more than its object can hold is reported and writes nothing.
TEST_F(LimitsTest, BlocksPastALimitAreReportedAndNotBuilt) {
  struct Case {
    const char* Family;
    const char* Listing;
    std::string Block;
    const char* Message;
    const char* File;
  };
  // Each block names an object of its listing's family.
  const auto head = [](const char* file) {
    return "#Volume vol\n#Module m\n#File   " + std::string(file) + "\n#CRC32  0\n";
  };
  // Panel blocks share these box lines so the line under test comes after a widget's box.
  const std::string window = "Widget 01  $PANBOX\nOrigen     000,000\nWidth      010\nHigth      010\n";
  const Case cases[] = {
      {"ds", "vol.dat", "File    f {\n" + head("f.x") + "L1_STR_0000 <" + std::string(256, 'a') + ">\n}\n", "E0011",
       "f.x"},
      {"ds", "vol.dat", "File    f {\n" + head("f.x") + "DUP FFFF 01\nDUP FFFF 02\n}\n", "E0018", "f.x"},
      {"ps", "vol.pas", "PanF    f\n{\n" + head("f.pan") + window + "Name       " + std::string(256, 'n') + "\n}\n",
       "E0011", "f.pan"},
      {"ps", "vol.pas", "PanF    f\n{\n" + head("f.pan") + window + "FONTS 100 big\n}\n", "E0039", "f.pan"},
      {"as", "vol.aps", "App     f {\n" + head("f.app") + "Coment   19  <past the last list>\n}\n", "E0039", "f.app"},
      {"ds", "vol.dat", "File    f {\n" + head("f.x") + "HEX  01 02\n", "E0019", "f.x"},  // cut short
  };
  // Nuevo and the listing are removed after each case so one case's output cannot satisfy or fail
  // the next.
  for (const Case& c : cases) {
    std::filesystem::create_directories("vol");
    WriteText(c.Listing, c.Block);
    const std::string output = RunProgram(ProgramCodecs(), {"Zetra", "vol", c.Family});
    EXPECT_NE(output.find(c.Message), std::string::npos) << c.Block << output;
    // m is the module every block's header names.
    EXPECT_FALSE(Exists(std::string("Nuevo/m/") + c.File)) << c.Block;
    std::filesystem::remove_all("Nuevo");
    std::filesystem::remove(c.Listing);
  }
}

}  // namespace
}  // namespace zetra_test
