#include <gtest/gtest.h>

#include <cstdio>
#include <random>
#include <sstream>

#include "zetra/codecs/ListingBlocks.h"
#include "zetra/codecs/tests/CodecFixture.h"

namespace zetra_test {
namespace {

using DamagedObjectsTest = CodecTest;

// Objects of every family cut short, grown or with bytes changed: decompiling reports what it
// must and never reads past an object, and the untouched listings rebuild nothing.
TEST_F(DamagedObjectsTest, UntouchedListingsOfDamagedObjectsRebuildNothing) {
  const std::vector<std::uint8_t> panel = Bytes()
      .U16(0xFFFF).U16(0xFFFF).U16(0xFFFF).U16(3).U8(0).Str8("CL").Str8("").U16(0).U16(0).U16(0).U16(0).U16(0).U16(0)
      .U16(1).U8(4).U8(0).U8(1).U8(1).U8(9).U8(9).U8(0).U8(0).U8(0).U8(1).U8(4).U8(2).U8(0).U8(80).U8(1)
      .U8(0x12).U8(0x30).U8(0x11).U32(1).U16(0).U16(0).U16(0).U16(0xFFFF).Str8("n").Str8("").Str8("")
      .Str16("zero").Str16("one").U8(1).Str8("Arial").Data;
  const std::vector<std::uint8_t> klass = Bytes().U16(2).U16(0x0101).U16(0).U16(16).U16(6).U16(2).U16(4)
      .U8(0x02).U8(10).U8(0x40).U8(1).U16(10).ZText("C").ZText("a").ZText("b").U16(0).Data;
  const std::vector<std::uint8_t> app = Bytes().Str16("p").Str16("i").Str16("e").Str16("l").U16(1).Str16("C")
      .U16(0).U16(0).U16(0).U16(0).U16(0).U16(1).Str16("comment").Data;
  const std::vector<std::uint8_t> icons = Bytes().U16(12).U16(1).U16(0).ZText("a").U8(4).U8(1).U8(0).U8(1).U8(2).Data;
  const std::vector<std::uint8_t> text = Bytes().Text("one\ntwo\r\nthree").Data;
  std::mt19937 random(1234);
  std::map<std::string, std::vector<std::uint8_t>> objects;
  const std::pair<const char*, const std::vector<std::uint8_t>*> kinds[] = {
      {"pan", &panel}, {"cla", &klass}, {"app", &app}, {"ico", &icons}, {"txt", &text}, {"im4", &icons},
      {"lut", &text}, {"sat", &app}};
  int number = 0;
  for (const auto& [extension, base] : kinds)
    for (int variant = 0; variant < 12; ++variant) {
      std::vector<std::uint8_t> bytes = *base;
      if (variant % 3 == 0) bytes.resize(random() % (bytes.size() + 1));
      else if (variant % 3 == 1) bytes.push_back(static_cast<std::uint8_t>(random()));
      for (int k = 0; k < variant / 3 && !bytes.empty(); ++k)
        bytes[random() % bytes.size()] = static_cast<std::uint8_t>(random());
      objects["m/o" + std::to_string(number++) + "." + extension] = bytes;
    }
  WriteVolume(objects);
  const std::string decompiled = RunProgram(ProgramCodecs(), {"Zetra", "vol", "s"});
  // Both safety forms are met: blocks known by what they build to, and data listed plainly.
  const std::string blocks = ReadText("vol.var") + ReadText("vol.pas") + ReadText("vol.aps");
  EXPECT_NE(blocks.find("#Canon"), std::string::npos);
  // A block that does not build back its object is one the decompile told of, naming the object.
  for (std::size_t at = blocks.find("#Canon"); at != std::string::npos; at = blocks.find("#Canon", at + 1)) {
    const std::size_t file = blocks.rfind("#File", at);
    ASSERT_NE(file, std::string::npos);
    std::istringstream words(blocks.substr(file + 5, blocks.find('\n', file) - file - 5));
    std::string name;
    words >> name;
    EXPECT_NE(decompiled.find("vol/m/" + name), std::string::npos) << name << "\n" << decompiled;
  }
  EXPECT_NE(ReadText("vol.dat").find("PLAIN"), std::string::npos);
  const std::string output = RunProgram(ProgramCodecs(), {"Zetra", "vol", "vpadb"});
  EXPECT_FALSE(Exists("Nuevo")) << output;
}

// A listing that cannot be read (here a folder opened as a file) is reported and builds nothing,
// rather than compiling as if it were empty.
TEST_F(DamagedObjectsTest, UnreadableListingIsReported) {
  std::ostringstream out;
  zetra::RunContext run(out, zetra::Options::Parse(""), "vol", "vol", FixedDate);
  std::FILE* folder = std::fopen(".", "rb");
  ASSERT_NE(folder, nullptr);
  bool built = false;
  const zetra::BlockBuilder build = [&built](const zetra::ListingBlock&, const zetra::BuildReporter&) {
    built = true;
    return std::optional<std::vector<std::uint8_t>>();
  };
  zetra::CompileObjectListing(
      run, folder, "vol.dat", 'd', [](const std::string&) { return true; }, build, true);
  std::fclose(folder);
  EXPECT_EQ(run.Diag.ErrorCount, 1);
  EXPECT_NE(out.str().find("cannot read <vol.dat>"), std::string::npos) << out.str();
  EXPECT_FALSE(built);
  EXPECT_FALSE(Exists("Nuevo"));
}

}  // namespace
}  // namespace zetra_test
