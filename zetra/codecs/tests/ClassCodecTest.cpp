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
  ExpectExactRoundTrip(
      'v', {
               {"main/empty.cla", IdeClass("EMPTY", {})},
               {"main/every.cla", IdeClass("EVERY", {{"name", 0, 10, 1},
                                                     {"upper", 0, 2, 0},    // ALPHA of the shortest length
                                                     {"anu", 1, 20, 0x20},  // attribute with bits 4-7 set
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
               {"main/names.clz", IdeClass("with blank", {{"@"},
                                                          {""},
                                                          {"two words"},
                                                          {"*star"},
                                                          {"br[acket"},
                                                          {"\"q"},
                                                          {"dup"},
                                                          {"dup2"},
                                                          {";"},
                                                          {";x"},
                                                          {"//x"}})},  // names a plain word would make comments
               {"other/noname.cla", IdeClass("", {{"x", 8, 1, 1}})},
           });
}

// What the listing of a class reports as an error is an error when its block is compiled, at the
// same line: an ALPHA shorter than 2 characters (E0010), a variable named twice (E0027). The class
// is not written, even when every class is asked for.
TEST_F(ClassCodecTest, WhatItsListingReportsRefusesAClassAlike) {
  WriteVolume({{"m/short.cla", IdeClass("SHORT", {{"n", 2, 10}, {"upper", 0, 1, 0}})},
               {"m/twice.cla", IdeClass("TWICE", {{"dup", 2, 10}, {"x", 2, 10}, {"dup", 2, 10}})},
               {"m/fine.cla", IdeClass("FINE", {{"n", 2, 10}})}});
  const std::string listed = RunProgram(ProgramCodecs(), {"Zetra", "vol", "v"});
  const std::string listing = ReadText("vol.var");
  auto lineOf = [&listing](const std::string& text) {
    const std::size_t at = listing.find(text);
    EXPECT_NE(at, std::string::npos) << text;
    return 1 + static_cast<int>(std::count(listing.begin(), listing.begin() + static_cast<std::ptrdiff_t>(at), '\n'));
  };
  const int upper = lineOf("ALPHA_UPPER           upper[1]"), dup = lineOf("x  ") + 1;
  for (const std::string& output : {listed, RunProgram(ProgramCodecs(), {"Zetra", "vol", "vsVx"})}) {
    EXPECT_NE(output.find(zetra::Format("Error    E0010 %-13s %5d:", "vol.var", upper)), std::string::npos) << output;
    EXPECT_NE(output.find(zetra::Format("Error    E0027 %-13s %5d:", "vol.var", dup)), std::string::npos) << output;
    EXPECT_EQ(CountOf(output, "Error "), 2) << output;
  }
  EXPECT_EQ(listing.find("#Canon"), std::string::npos) << listing;
  // Only the class without an error is written (its bytes are its own).
  EXPECT_EQ(ReadFile("vol/m/short.cla"), Packed(IdeClass("SHORT", {{"n", 2, 10}, {"upper", 0, 1, 0}})));
  EXPECT_EQ(ReadFile("vol/m/twice.cla"), Packed(IdeClass("TWICE", {{"dup", 2, 10}, {"x", 2, 10}, {"dup", 2, 10}})));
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

// The descriptor words a listing of option h writes before a type word say the variable too: an
// edit of them that the type word and variable part do not say is refused, never passed over.
TEST_F(ClassCodecTest, DescriptorWordsSayTheirVariable) {
  WriteVolume({{"m/c.cla", IdeClass("CL", {{"n", 2, 10}, {"tab", 0, 12, 1, 3, 2}})}});
  RunProgram(ProgramCodecs(), {"Zetra", "vol", "vh"});
  const std::string listing = ReadText("vol.var");
  struct Case {
    const char* from;
    const char* to;
    int code;  // 0: taken, the class written
  };
  const Case cases[] = {
      {"C001  000C  0003  0002  ALPHA ", "C001  000D  0003  0002  ALPHA ", 40},
      {"C001  000C  0003  0002  ALPHA ", "0201  ALPHA ", 40},
      {"tab[12][3][2]", "tab[13][3][2]", 40},
      {"C001  000C  0003  0002  ALPHA                 tab[12]", "C001  000D  0003  0002  ALPHA                 tab[13]",
       0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.to);
    std::filesystem::remove_all("Nuevo");
    std::string edited = listing;
    const std::size_t at = edited.find(c.from);
    ASSERT_NE(at, std::string::npos) << listing;
    edited.replace(at, std::string(c.from).size(), c.to);
    WriteText("vol.var", edited);
    const std::string output = RunProgram(ProgramCodecs(), {"Zetra", "vol", "vsu"});
    if (c.code == 0) {
      EXPECT_TRUE(Exists("Nuevo/m/c.cla")) << output;
    } else {
      EXPECT_NE(output.find(zetra::Format("Error    E%04d", c.code)), std::string::npos) << output;
      EXPECT_NE(output.find("say another variable than"), std::string::npos) << output;
      EXPECT_FALSE(Exists("Nuevo")) << output;
    }
  }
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
            "REAL                  r   ;\n"  // a bare REAL: 10 digits and 9 decimals
            "INTEGER_05            i   ; comment\n"
            "}\n\n"
            "Class   Cut {\n#Module m\n#File   cut.cla\nINTEGER x ;\n");  // never closed: never built
  const std::string output = RunProgram(ProgramCodecs(), {"Zetra", "vol", "vsu"});
  EXPECT_FALSE(Exists("Nuevo/cut.cla"));
  const std::vector<std::uint8_t> expected = Bytes()
                                                 .U16(2).U16(0x0101).U16(0).U16(16).U16(4).U16(2).U16(4)
                                                 .U8(0x03).U8(0xA9).U8(0x02).U8(5)
                                                 .ZText("H").ZText("r").ZText("i").U16(0).Data;
  EXPECT_EQ(ReadFile("Nuevo/m/h.cla"), expected);
  EXPECT_NE(output.find("Error    E0019 vol.var          11:"), std::string::npos) << output;
}

// A variable named as an earlier one of its class is an error at its own line, and so is a class
// named as an earlier class of other variables (the class pass reports both so when listing): each
// such block is refused. A class given again with the same variables is a warning. The types the
// IDE's class editor has beside Zetra's own (Type4, Type5, Type7, TypeA) are written as listed.
TEST_F(ClassCodecTest, DuplicateNamesAndTheIdesOtherTypes) {
  std::filesystem::create_directories("vol");
  WriteText("vol.var",
            "Class   D {\n#Volume vol\n#Module m\n#File   d.cla\n#CRC32  0\n\n"
            "INTEGER               a   ;\n"  // line 7
            "Type4                 b   ;\n"  // 8
            "INTEGER               a   ;\n"  // 9
            "TypeA                 c   ;\n"  // 10
            "}\n"
            "Class   D {\n#Volume vol\n#Module m\n#File   e.cla\n#CRC32  0\n\n"  // 12
            "INTEGER               z   ;\n}\n"
            "Class   T {\n#Volume vol\n#Module m\n#File   t.cla\n#CRC32  0\n\n"  // 20
            "Type4_03              b[6] ;\nType5_03 f ;\nType7_TYPE_02 g[4] ;\nTypeA c ;\n}\n"
            "Class   T {\n#Volume vol\n#Module m\n#File   u.cla\n#CRC32  0\n\n"  // 31
            "Type4_03              b[6] ;\nType5_03 f ;\nType7_TYPE_02 g[4] ;\nTypeA c ;\n}\n");
  const std::string output = RunProgram(ProgramCodecs(), {"Zetra", "vol", "vsu"});
  auto message = [](const char* code, int line, const char* text, const char* detail) {
    return zetra::Format("%s %-13s %5d: %-20s %s", code, "vol.var", line, text, detail);
  };
  for (const std::string& wanted : {message("Error    E0027", 9, "duplicate name", "a is declared at line 7 too"),
                                    message("Warning  W0004", 31, "duplicate name", "T")})
    EXPECT_NE(output.find(wanted), std::string::npos) << wanted << output;
  EXPECT_EQ(CountOf(output, "Error "), 1) << output;
  EXPECT_EQ(output.find("E0026"), std::string::npos) << output;
  EXPECT_FALSE(Exists("Nuevo/m/d.cla"));
  // The second D is the only D now: its class is written.
  EXPECT_TRUE(Exists("Nuevo/m/e.cla"));
  EXPECT_TRUE(Exists("Nuevo/m/t.cla"));
  EXPECT_TRUE(Exists("Nuevo/m/u.cla"));
  // A second class D of other variables beside the first is refused.
  WriteText("vol.var",
            ReadText("vol.var").replace(ReadText("vol.var").find("INTEGER               a   ;\n", 100), 28, ""));
  std::filesystem::remove_all("Nuevo");
  const std::string again = RunProgram(ProgramCodecs(), {"Zetra", "vol", "vsu"});
  EXPECT_NE(again.find(message("Error    E0027", 11, "duplicate name", "class D is given at line 1 too")),
            std::string::npos)
      << again;
  EXPECT_TRUE(Exists("Nuevo/m/d.cla"));
  EXPECT_FALSE(Exists("Nuevo/m/e.cla"));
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
