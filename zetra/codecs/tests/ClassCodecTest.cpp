#include <gtest/gtest.h>

#include <algorithm>

#include "zetra/codecs/tests/CodecFixture.h"
#include "zetra/core/TextFormat.h"

namespace zetra_test {
namespace {

// One variable as the IDE's class editor holds it.
struct IdeVariable {
  std::string Name;
  int Type = 2;
  unsigned Length = 10;
  unsigned Attribute = 0;
  unsigned Dim1 = 1, Dim2 = 1;
};

bool HasLengthWord(int type) { return type != 2 && type != 3 && type != 5 && type != 10; }

// A class file as the IDE writes it: descriptors, names, and its own data-size rule.
std::vector<std::uint8_t> IdeClass(const std::string& className, const std::vector<IdeVariable>& variables) {
  Bytes descriptors, names;
  unsigned total = 0, namesSize = 0;
  for (const IdeVariable& v : variables) {
    const bool array = v.Dim1 > 1 || v.Dim2 > 1;
    descriptors.U8(static_cast<unsigned>(v.Type) | (HasLengthWord(v.Type) ? 0x40 : 0) | (array ? 0x80 : 0));
    if (v.Type == 2 || v.Type == 5) descriptors.U8(v.Length);
    else if (v.Type == 3 || v.Type == 10) descriptors.U8(v.Attribute << 4 | v.Length);
    else descriptors.U8(v.Attribute);
    if (HasLengthWord(v.Type)) descriptors.U16(v.Length);
    if (array) descriptors.U16(v.Dim1).U16(v.Dim2);
    unsigned size = 4;
    if (v.Type == 3 || v.Type == 10) size = 8;
    else if (v.Type == 9) size = v.Length + 4;
    else if (HasLengthWord(v.Type)) size = (v.Length & 0xFFFE) + 2;
    if (array) size = v.Dim1 * v.Dim2 * size + 4;
    total += (size + 3) & ~3u;
    names.ZText(v.Name);
    namesSize += static_cast<unsigned>(v.Name.size()) + 1;
  }
  Bytes out;
  out.U16(static_cast<unsigned>(variables.size())).U8(1).U8(1).U8(0).U8(0).U16(((total + 7) & ~7u) & 0xFFFF);
  out.U16(static_cast<unsigned>(descriptors.Data.size())).U16(static_cast<unsigned>(className.size()) + 1);
  out.U16(namesSize);
  out.Text(std::string(descriptors.Data.begin(), descriptors.Data.end())).ZText(className);
  out.Text(std::string(names.Data.begin(), names.Data.end())).U16(0);
  return out.Data;
}

using ClassCodecTest = CodecTest;

TEST_F(ClassCodecTest, ClassesMadeByTheIdeComeBackExactly) {
  ExpectExactRoundTrip('v', {
      {"main/empty.cla", IdeClass("EMPTY", {})},
      {"main/every.cla",
       IdeClass("EVERY", {{"name", 0, 10, 1},
                          {"upper", 0, 1, 0},        // ALPHA of length 1
                          {"anu", 1, 20, 0x20},      // attribute with bits 4-7 set
                          {"count", 2, 5},
                          {"table", 2, 10, 0, 3, 2},  // INTEGER array
                          {"price", 3, 0, 0},         // REAL_00_00
                          {"reals", 3, 7, 2, 4, 1},   // REAL array: the IDE's data size
                          {"t4", 4, 6, 3},
                          {"t5", 5, 3},
                          {"form", 6, 12, 0x81},
                          {"t7", 7, 4, 2},
                          {"text", 8, 200, 1, 2, 3},
                          {"mem", 9, 5, 0x11},
                          {"ta", 10, 3, 4}})},
      {"main/names.clz",
       IdeClass("with blank", {{"@"}, {""}, {"two words"}, {"*star"}, {"br[acket"}, {"\"q"}, {"dup"}, {"dup"},
                                         {";"}, {";x"}, {"//x"}})},  // names a plain word would make comments
      {"other/noname.cla", IdeClass("", {{"x", 8, 1, 1}})},
  });
}

TEST_F(ClassCodecTest, ListingFormsOfTheTypeWordsAndVariableParts) {
  WriteVolume({{"m/c.cla", IdeClass("CL", {{"n", 2, 10}, {"f", 2, 5}, {"buf", 1, 0, 1, 1, 4}, {"", 8, 2, 1}})}});
  const std::string output = RunProgram(ProgramCodecs(), {"Zetra", "vol", "v"});
  const std::string listing = ReadText("vol.var");
  EXPECT_NE(listing.find("Class   CL {\n#Volume vol\n#Module m\n#File   c.cla\n#CRC32  "), std::string::npos);
  EXPECT_NE(listing.find("\nINTEGER               n" + std::string(27, ' ') + ";\n"), std::string::npos) << listing;
  EXPECT_NE(listing.find("INTEGER_05            f "), std::string::npos);
  EXPECT_NE(listing.find("ALPHANU               *buf[1][4] "), std::string::npos);
  EXPECT_NE(listing.find("TEXT                  @[2] "), std::string::npos);
  EXPECT_EQ(listing.find("#Rule"), std::string::npos);
  EXPECT_EQ(listing.find("#Canon"), std::string::npos);
  EXPECT_NE(output.find("Warning  W0001"), std::string::npos);
}

TEST_F(ClassCodecTest, AListingWithDescriptorWordsReadsBackToo) {
  WriteVolume({{"m/c.cla", IdeClass("CL", {{"n", 2, 10}, {"tab", 0, 12, 1, 3, 2}, {"r", 3, 4, 2}})}});
  RunProgram(ProgramCodecs(), {"Zetra", "vol", "vh"});
  EXPECT_NE(ReadText("vol.var").find("\nC001  000C  0003  0002  ALPHA"), std::string::npos) << ReadText("vol.var");
  const std::string output = RunProgram(ProgramCodecs(), {"Zetra", "vol", "vs"});
  EXPECT_FALSE(Exists("Nuevo")) << output;
}

TEST_F(ClassCodecTest, MessagesPointAtTheirLineAlsoAfterACanonicalLine) {
  std::vector<std::uint8_t> bytes = IdeClass("CL", {{"a"}, {""}});
  bytes[13] = 9;  // a names size no rebuild gives
  WriteVolume({{"m/c.cla", bytes}});
  const std::string output = RunProgram(ProgramCodecs(), {"Zetra", "vol", "v"});
  const std::string listing = ReadText("vol.var");
  ASSERT_NE(listing.find("#Canon"), std::string::npos);
  const std::size_t unnamed = listing.find("INTEGER               @");
  const auto end = listing.begin() + static_cast<std::ptrdiff_t>(unnamed);
  const int line = 1 + static_cast<int>(std::count(listing.begin(), end, '\n'));
  EXPECT_NE(output.find(zetra::Format("Warning  W0001 %-13s %5d:", "vol.var", line)), std::string::npos)
      << output << listing;
}

TEST_F(ClassCodecTest, OneEditedVariableRewritesOnlyItsClass) {
  WriteVolume({{"m/a.cla", IdeClass("A", {{"v", 2, 10}})}, {"m/b.cla", IdeClass("B", {{"w", 2, 10}})}});
  RunProgram(ProgramCodecs(), {"Zetra", "vol", "v"});
  std::string listing = ReadText("vol.var");
  const std::size_t at = listing.find("INTEGER               w");
  ASSERT_NE(at, std::string::npos);
  listing.replace(at, 23, "INTEGER_04            wide");
  WriteText("vol.var", listing);
  const std::string output = RunProgram(ProgramCodecs(), {"Zetra", "vol", "vsu"});
  EXPECT_EQ(Entries("Nuevo/m"), std::vector<std::string>{"b.cla"}) << output;
  EXPECT_EQ(ReadFile("Nuevo/m/b.cla"), IdeClass("B", {{"wide", 2, 4}}));
  EXPECT_NE(output.find("b.cla modificado Crc_leido"), std::string::npos);
}

// A class whose word after the names is not 0 rebuilds with it: untouched
// with the capital letter, and after an edit.
TEST_F(ClassCodecTest, TheWordAfterTheNamesIsKept) {
  std::vector<std::uint8_t> bytes = IdeClass("Gen", {{"count", 2, 10}, {"title", 0, 20, 1}});
  bytes[bytes.size() - 2] = 0x03;
  WriteVolume({{"m/c.cla", bytes}});
  RunProgram(ProgramCodecs(), {"Zetra", "vol", "v"});
  std::string listing = ReadText("vol.var");
  EXPECT_NE(listing.find("\n#EndWord 0300\n"), std::string::npos) << listing;
  EXPECT_EQ(listing.find("#Canon"), std::string::npos) << listing;
  std::string output = RunProgram(ProgramCodecs(), {"Zetra", "vol", "vsVu"});
  EXPECT_EQ(ReadFile("Nuevo/m/c.cla"), bytes) << output;

  std::filesystem::remove_all("Nuevo");
  const std::size_t at = listing.find("INTEGER               count");
  ASSERT_NE(at, std::string::npos);
  listing.replace(at, 27, "INTEGER_04            count");
  WriteText("vol.var", listing);
  output = RunProgram(ProgramCodecs(), {"Zetra", "vol", "vsu"});
  std::vector<std::uint8_t> edited = IdeClass("Gen", {{"count", 2, 4}, {"title", 0, 20, 1}});
  edited[edited.size() - 2] = 0x03;
  EXPECT_EQ(ReadFile("Nuevo/m/c.cla"), edited) << output;
}

// A block that does not hold all of its class's bytes (its "#Canon" line
// says so) is not rebuilt even with the capital letter, and the run says so.
TEST_F(ClassCodecTest, AForcedRebuildLeavesAnIncompleteBlockAndSaysSo) {
  std::vector<std::uint8_t> bytes = IdeClass("CL", {{"a"}, {"b"}});
  bytes[13] = 9;  // a names size no rebuild gives
  WriteVolume({{"m/c.cla", bytes}});
  RunProgram(ProgramCodecs(), {"Zetra", "vol", "v"});
  ASSERT_NE(ReadText("vol.var").find("#Canon"), std::string::npos);
  const std::string output = RunProgram(ProgramCodecs(), {"Zetra", "vol", "vsVu"});
  EXPECT_FALSE(Exists("Nuevo/m/c.cla")) << output;
  EXPECT_NE(output.find("Warning  W0040 vol.var"), std::string::npos) << output;
  EXPECT_NE(output.find("listing incomplete"), std::string::npos) << output;
}

TEST_F(ClassCodecTest, HandWrittenFormsAndFaults) {
  std::filesystem::create_directories("vol");
  WriteText("vol.var",
            "Class   H {\n#Volume vol\n#Module m\n#File   h.cla\n#CRC32  0\n\n"
            "REAL                  r   ;\n"          // a bare REAL: 10 digits and 9 decimals
            "INTEGER_05            i   ; comment\n"
            "}\n\nstray\n"
            "Class   Cut {\n#File   cut.cla\nINTEGER x ;\n");  // never closed: never built
  const std::string output = RunProgram(ProgramCodecs(), {"Zetra", "vol", "vsu"});
  EXPECT_FALSE(Exists("Nuevo/cut.cla"));
  const std::vector<std::uint8_t> expected = Bytes()
                                                 .U16(2).U16(0x0101).U16(0).U16(16).U16(4).U16(2).U16(4)
                                                 .U8(0x03).U8(0xA9).U8(0x02).U8(5)
                                                 .ZText("H").ZText("r").ZText("i").U16(0).Data;
  EXPECT_EQ(ReadFile("Nuevo/m/h.cla"), expected);
  EXPECT_NE(output.find("Warning  W0015 vol.var          11: Sintax               stray"), std::string::npos) << output;
  EXPECT_NE(output.find("Error    E0019 vol.var          12:"), std::string::npos);
}

// A class or variable name met before is a warning at its own line; a type the compiler has no
// data-size rule for is an error, and the variable is written all the same.
TEST_F(ClassCodecTest, DuplicateNamesAndTypesWithoutARule) {
  std::filesystem::create_directories("vol");
  WriteText("vol.var",
            "Class   D {\n#Volume vol\n#Module m\n#File   d.cla\n#CRC32  0\n\n"
            "INTEGER               a   ;\n"  // line 7
            "Type4                 b   ;\n"  // 8
            "INTEGER               a   ;\n"  // 9
            "TypeA                 c   ;\n"  // 10
            "}\n"
            "Class   D {\n#Volume vol\n#Module m\n#File   e.cla\n#CRC32  0\n\n"  // 12
            "INTEGER               z   ;\n}\n");
  const std::string output = RunProgram(ProgramCodecs(), {"Zetra", "vol", "vsu"});
  auto message = [](const char* code, int line, const char* text, const char* detail) {
    return zetra::Format("%s %-13s %5d: %-20s %s\n", code, "vol.var", line, text, detail);
  };
  for (const std::string& wanted :
       {message("Error    E0026", 8, "Unknown type", "Type4"), message("Warning  W0004", 9, "duplicate name", "a"),
        message("Error    E0026", 10, "Unknown type", "TypeA"), message("Warning  W0004", 12, "duplicate name", "D")})
    EXPECT_NE(output.find(wanted), std::string::npos) << wanted << output;
  EXPECT_EQ(output.find("E0027"), std::string::npos) << output;
  EXPECT_EQ(CountOf(output, "W0004"), 2) << output;
  EXPECT_EQ(ReadFile("Nuevo/m/d.cla").at(1), 4);  // every variable written
  EXPECT_TRUE(Exists("Nuevo/m/e.cla"));
}

TEST_F(ClassCodecTest, OddDescriptorsAndHeadersStillComeBack) {
  // Bit 5 (one byte more), a type code above 15, unused header words and a size of neither rule.
  const std::vector<std::uint8_t> odd = Bytes()
                                            .U16(2)
                                            .U16(0x0202)
                                            .U16(7)
                                            .U16(0x1234)
                                            .U16(7)
                                            .U16(2)
                                            .U16(4)
                                            .U8(0x22)
                                            .U8(5)
                                            .U8(0xEE)
                                            .U8(0x54)
                                            .U8(1)
                                            .U16(9)
                                            .ZText("O")
                                            .ZText("a")
                                            .ZText("b")
                                            .U16(0)
                                            .Data;
  WriteVolume({{"m/o.cla", odd}});
  RunProgram(ProgramCodecs(), {"Zetra", "vol", "v"});
  const std::string listing = ReadText("vol.var");
  EXPECT_NE(listing.find("RAW_22_05_EE"), std::string::npos) << listing;
  EXPECT_NE(listing.find("#Const  0202 0007"), std::string::npos);
  EXPECT_NE(listing.find("#Size   1234"), std::string::npos);
  std::filesystem::remove("vol.var");
  ExpectExactRoundTrip('v', {{"m/o.cla", odd}});
}

}  // namespace
}  // namespace zetra_test
