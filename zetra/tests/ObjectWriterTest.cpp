#include "zetra/tests/RunFixture.h"

#include <fstream>
#include <iterator>
#include <sstream>

#include "zetra/core/Crc32.h"
#include "zetra/core/ObjectWriter.h"
#include "zetra/core/Packer.h"
#include "zetra/core/TextFormat.h"

namespace {

using zetra::WriteOutcome;

class ObjectWriter : public zetra_test::ScratchFolder {
 protected:
  std::ostringstream out;

  zetra::RunContext Run(const char* options, const char* volume = "vol") {
    return zetra::RunContext(out, zetra::Options::Parse(options), volume, "vol", "date\n");
  }
};

const std::vector<std::uint8_t> Object = {'P', 'A', 'N', 0, 0, 0, 0, 0, 0, 1, 2, 3};
const std::uint32_t ObjectCrc = zetra::Crc32(Object.data(), Object.size());

TEST_F(ObjectWriter, WritesOnlyWhenTheCrcChangedOrAllAreWanted) {
  auto run = Run("p");
  WriteFile("vol/menu/main.pan", Packed(Object));
  EXPECT_EQ(zetra::WriteRebuiltObject(run, {"vol", "menu", "main.pan", ObjectCrc}, Object, false),
            WriteOutcome::Unchanged);
  EXPECT_FALSE(Exists("Nuevo"));
  EXPECT_EQ(out.str(), "");

  EXPECT_EQ(zetra::WriteRebuiltObject(run, {"vol", "menu", "main.pan", ObjectCrc}, Object, true),
            WriteOutcome::Written);
  EXPECT_EQ(out.str(), "     main.pan Creado\n");
  EXPECT_EQ(ReadFile("Nuevo/menu/main.pan"), Packed(Object));

  // The CRC-32 of its block, but an object the volume does not hold (a block copied under a new
  // name with its "#CRC32" line): created, never passed over.
  out.str("");
  EXPECT_EQ(zetra::WriteRebuiltObject(run, {"vol", "menu", "copy.pan", ObjectCrc}, Object, false),
            WriteOutcome::Written);
  EXPECT_EQ(out.str(), "     copy.pan Creado\n");
  EXPECT_EQ(ReadFile("Nuevo/menu/copy.pan"), Packed(Object));

  out.str("");
  EXPECT_EQ(zetra::WriteRebuiltObject(run, {"vol", "menu", "other.pan", 0x1234ABCD}, Object, false),
            WriteOutcome::Written);
  EXPECT_EQ(out.str(), zetra::Format("    other.pan modificado Crc_leido 1234ABCD nuevo %08X\n", ObjectCrc));
  const auto packed = ReadFile("Nuevo/menu/other.pan");
  std::vector<std::uint8_t> unpacked(zetra::kObjectBufferSize);
  unpacked.resize(zetra::UnpackStream(packed.data(), packed.size(), unpacked.data(), unpacked.size()).Size);
  EXPECT_EQ(unpacked, Object);
  EXPECT_EQ(Entries("Nuevo/menu"), (std::vector<std::string>{"copy.pan", "main.pan", "other.pan"}));  // no temporaries
}

TEST_F(ObjectWriter, UnpackedInPlaceAndWithoutModule) {
  WriteText("exported/vol 1/menu/main.pan", "old");
  auto run = Run("pux", "exported/vol 1");
  EXPECT_EQ(zetra::WriteRebuiltObject(run, {"exported\\vol 1\\", "menu", "main.pan", 0}, Object, false),
            WriteOutcome::Written);
  EXPECT_EQ(ReadFile("exported/vol 1/menu/main.pan"), Object);
  EXPECT_FALSE(Exists("Nuevo"));

  auto nuevo = Run("u");
  std::string target;
  EXPECT_EQ(zetra::WriteRebuiltObject(nuevo, {"vol", "", "loose.dat", 0}, Object, false, &target),
            WriteOutcome::Written);
  EXPECT_EQ(target, "Nuevo/");
  EXPECT_EQ(ReadFile("Nuevo/loose.dat"), Object);
}

TEST_F(ObjectWriter, RefusesNamesThatAreNotOnePlainComponent) {
  struct Case {
    const char* module;
    const char* file;
    WriteOutcome outcome;
  } cases[] = {
      {"menu", "", WriteOutcome::NoFileName}, {"..", "a.pan", WriteOutcome::BadName},
      {"menu", "../../a.pan", WriteOutcome::BadName}, {"a/b", "a.pan", WriteOutcome::BadName},
      {"menu", "x\\y.pan", WriteOutcome::BadName}, {".", "a.pan", WriteOutcome::BadName},
      {"menu", "..", WriteOutcome::BadName},
      {"menu", "a\x1B[2J.pan", WriteOutcome::BadName}, {"m\tx", "a.pan", WriteOutcome::BadName},
      {"menu", "a\x7F.pan", WriteOutcome::BadName}, {"menu", "a\n.pan", WriteOutcome::BadName},
  };
  for (const Case& c : cases) {
    out.str("");
    auto run = Run("p");
    std::string target;
    EXPECT_EQ(zetra::WriteRebuiltObject(run, {"vol", c.module, c.file, 0}, Object, false, &target), c.outcome)
        << c.module << " " << c.file;
    if (c.outcome == WriteOutcome::BadName) {
      EXPECT_EQ(run.Diag.ErrorCount, 1);
      EXPECT_NE(out.str().find("ERROR name is not a plain file name"), std::string::npos) << out.str();
      // Control characters are shown, not sent to the terminal.
      EXPECT_EQ(out.str().find_first_of("\x1B\t\x7F"), std::string::npos) << out.str();
    } else {
      EXPECT_EQ(target, "Nuevo/menu/");
      EXPECT_EQ(out.str(), "");
    }
  }
  EXPECT_FALSE(Exists("Nuevo"));
  EXPECT_FALSE(zetra::IsPlainComponent(std::string("a\0b", 3)));
  EXPECT_TRUE(zetra::IsPlainComponent("main.pan"));
  EXPECT_TRUE(zetra::IsPlainComponent("b\xE9zier.pan"));  // a Latin-1 letter is a plain byte
}

// A link planted where an object is written would send it elsewhere: at
// "Nuevo", at a module folder, at the object's name, or (with `x`) at a
// module folder of the volume. Nothing is written through it.
TEST_F(ObjectWriter, RefusesLinksWhereObjectsAreWritten) {
  namespace fs = std::filesystem;
  const struct {
    const char* options;
    const char* link;
    const char* folders;  // made before the link
  } cases[] = {
      {"p", "Nuevo", ""},
      {"p", "Nuevo/menu", "Nuevo"},
      {"p", "Nuevo/menu/main.pan", "Nuevo/menu"},
      {"px", "vol/menu", "vol"},
      {"px", "vol/menu/main.pan", "vol/menu"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.link);
    fs::remove_all("Nuevo");
    fs::remove_all("vol");
    fs::remove_all("outside");
    fs::create_directories("outside/menu");
    fs::create_directories("vol");
    if (*c.folders) fs::create_directories(c.folders);
    const bool file = std::string(c.link).ends_with(".pan");
    fs::create_symlink(fs::absolute(file ? "outside/main.pan" : "outside"), c.link);
    out.str("");
    auto run = Run(c.options);
    EXPECT_EQ(zetra::WriteRebuiltObject(run, {"vol", "menu", "main.pan", 0}, Object, false), WriteOutcome::BadName);
    EXPECT_EQ(run.Diag.ErrorCount, 1);
    EXPECT_NE(out.str().find("ERROR a link stands where an object is written"), std::string::npos) << out.str();
    EXPECT_EQ(Entries("outside"), std::vector<std::string>{"menu"});
    EXPECT_TRUE(Entries("outside/menu").empty());
  }
}

// The temporary an object is written into first, beside it, is made anew:
// a link planted under its name (symbolic or hard, to a file elsewhere) is
// removed, and the file it reached keeps its bytes.
TEST_F(ObjectWriter, ALinkAtTheTemporaryIsNotWrittenThrough) {
  namespace fs = std::filesystem;
  for (const bool hard : {false, true}) {
    SCOPED_TRACE(hard ? "hard link" : "symbolic link");
    fs::remove_all("Nuevo");
    fs::remove_all("outside");
    fs::create_directories("Nuevo/menu");
    fs::create_directories("outside");
    { std::ofstream("outside/keep") << "kept"; }
    if (hard)
      fs::create_hard_link("outside/keep", "Nuevo/menu/main.pan.tmp~");
    else
      fs::create_symlink(fs::absolute("outside/keep"), "Nuevo/menu/main.pan.tmp~");
    auto run = Run("pu");
    EXPECT_EQ(zetra::WriteRebuiltObject(run, {"vol", "menu", "main.pan", 0}, Object, false), WriteOutcome::Written);
    std::ifstream kept("outside/keep");
    EXPECT_EQ(std::string(std::istreambuf_iterator<char>(kept), {}), "kept");
    EXPECT_EQ(fs::file_size("Nuevo/menu/main.pan"), Object.size());
    EXPECT_FALSE(fs::exists(fs::symlink_status("Nuevo/menu/main.pan.tmp~")));
  }
}

// With `x` the listed volume must be the run's volume as a folder too, not
// only as text: "vol/lnk/.." reads as "vol" but names the folder above
// wherever the link points.
TEST_F(ObjectWriter, TheListedVolumeIsComparedAsAFolder) {
  namespace fs = std::filesystem;
  fs::create_directories("vol/menu");
  fs::create_directories("outside/deep");
  fs::create_symlink(fs::absolute("outside/deep"), "vol/lnk");
  auto run = Run("pux");
  EXPECT_EQ(zetra::WriteRebuiltObject(run, {"vol/lnk/..", "menu", "main.pan", 0}, Object, false),
            WriteOutcome::BadName);
  EXPECT_NE(out.str().find("ERROR volume <vol/lnk/..> is not the volume of the run <vol>"), std::string::npos)
      << out.str();
  EXPECT_EQ(Entries("outside"), std::vector<std::string>{"deep"});
  EXPECT_EQ(zetra::WriteRebuiltObject(run, {"./vol/", "menu", "main.pan", 0}, Object, false), WriteOutcome::Written);
  EXPECT_EQ(ReadFile("vol/menu/main.pan"), Object);
}

TEST(BlockHeader, LinesOfAListingBlock) {
  using zetra::HeaderLine;
  zetra::RebuiltBlock block;
  EXPECT_EQ(zetra::TakeBlockHeader("#Volume", " /home/user/My Exports/vol 1\r\n", block), HeaderLine::Taken);
  EXPECT_EQ(zetra::TakeBlockHeader("#Module", " basic\n", block), HeaderLine::Taken);
  EXPECT_EQ(zetra::TakeBlockHeader("#File", "   menu.pan  // note\n", block), HeaderLine::Taken);
  EXPECT_EQ(zetra::TakeBlockHeader("#CRC32", "  3E5C58A5\n", block), HeaderLine::Taken);
  EXPECT_EQ(zetra::TakeBlockHeader("#Other", " x\n", block), HeaderLine::NotHeader);
  EXPECT_EQ(block.Volume, "/home/user/My Exports/vol 1");
  EXPECT_EQ(block.Module, "basic");
  EXPECT_EQ(block.File, "menu.pan");
  EXPECT_EQ(block.ListedCrc, 0x3E5C58A5u);
  EXPECT_EQ(zetra::TakeBlockHeader("#Script", " main.cpi\n", block), HeaderLine::Taken);
  EXPECT_EQ(block.File, "main.cpi");
  // A name with a blank stands quoted and is taken whole.
  EXPECT_EQ(zetra::TakeBlockHeader("#File", " \"my menu.mpg\"\n", block), HeaderLine::Taken);
  EXPECT_EQ(block.File, "my menu.mpg");
  EXPECT_EQ(zetra::TakeBlockHeader("#Module", " \"my mod\" ; note\n", block), HeaderLine::Taken);
  EXPECT_EQ(block.Module, "my mod");
  // What a field cannot hold is refused and leaves the field as it was.
  for (const char* bad : {" \n", " 12G4\n", " x\n", " -1\n", " +5\n", " 0x10\n", " 1FFFFFFFF\n", " 12 34\n"}) {
    block.ListedCrc = 7;
    std::string problem;
    EXPECT_EQ(zetra::TakeBlockHeader("#CRC32", bad, block, &problem), HeaderLine::Bad) << bad;
    EXPECT_EQ(block.ListedCrc, 7u) << bad;
    EXPECT_NE(problem.find("#CRC32"), std::string::npos) << problem;
  }
  // A sound number with a word after it: the word is named, the number is not called bad.
  std::string problem;
  EXPECT_EQ(zetra::TakeBlockHeader("#CRC32", " 3E5C58A5 junk\n", block, &problem), HeaderLine::Bad);
  EXPECT_EQ(problem, "#CRC32 3E5C58A5 junk: <junk> after the number");
  for (const char* bad : {" my menu.mpg\n", " \"my menu.mpg\n", " \n"}) {
    EXPECT_EQ(zetra::TakeBlockHeader("#File", bad, block), HeaderLine::Bad) << bad;
    EXPECT_EQ(block.File, "my menu.mpg") << bad;
  }
}

TEST_F(ObjectWriter, AFailedWriteKeepsTheEarlierFile) {
  WriteText("Nuevo/menu/main.pan/inside", "a folder where the file should go");
  auto run = Run("p");
  EXPECT_EQ(zetra::WriteRebuiltObject(run, {"vol", "menu", "main.pan", 0}, Object, false), WriteOutcome::Failed);
  EXPECT_EQ(run.Diag.ErrorCount, 1);
  EXPECT_EQ(ReadText("Nuevo/menu/main.pan/inside"), "a folder where the file should go");
  EXPECT_EQ(Entries("Nuevo/menu"), std::vector<std::string>{"main.pan"});
}

}  // namespace
