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
  };
  const std::string head = "#Volume vol\n#Module m\n#File   f.x\n#CRC32  0\n";
  const Case cases[] = {
      {"ds", "vol.dat", "File    f {\n" + head + "L1_STR_0000 <" + std::string(256, 'a') + ">\n}\n", "E0011"},
      {"ds", "vol.dat", "File    f {\n" + head + "DUP FFFF 01\nDUP FFFF 02\n}\n", "E0018"},
      {"ps", "vol.pas", "PanF    f\n{\n" + head + "Widget 01  $PANBOX\nName       " + std::string(256, 'n') + "\n}\n",
       "E0011"},
      {"ps", "vol.pas", "PanF    f\n{\n" + head + "Widget 01  $PANBOX\nFONTS 100 big\n}\n", "E0039"},
      {"as", "vol.aps", "App     f {\n" + head + "Coment   19  <past the last list>\n}\n", "E0039"},
      {"ds", "vol.dat", "File    f {\n" + head + "HEX  01 02\n", "E0019"},  // cut short
  };
  for (const Case& c : cases) {
    std::filesystem::create_directories("vol");
    WriteText(c.Listing, c.Block);
    const std::string output = RunProgram(ProgramCodecs(), {"Zetra", "vol", c.Family});
    EXPECT_NE(output.find(c.Message), std::string::npos) << c.Block << output;
    EXPECT_FALSE(Exists("Nuevo/m/f.x")) << c.Block;
    std::filesystem::remove_all("Nuevo");
    std::filesystem::remove(c.Listing);
  }
}

}  // namespace
}  // namespace zetra_test
