// The fwdump program: its text form of a loaded tree, its edits and saves,
// its failure output and exit codes; and fwmake, whose file of every kind
// fwdump loads.
#include <gtest/gtest.h>

#include <cstdio>
#include <fstream>
#include <sstream>

#include "base/messages/LangMessages.h"
#include "base/messages/MessageIds.h"
#include "base/testing/RunProgram.h"
#include "firmware/tools/DumpTree.h"
#include "firmware/tools/KindTable.h"
#include "firmware/testing/LoaderTestSupport.h"
#include "firmware/testing/TestDumpBuilder.h"
#include "firmware/crc/Crc32.h"
#include "firmware/image/FirmwareKinds.h"
#include "firmware/tree/TreeHelpers.h"

namespace vespera::testimage {
namespace {

// Runs `program` with an argument vector, stdin from /dev/null.
ProgramRun RunProgram(const char* program, const ScratchDir& dir, const std::vector<std::string>& args) {
  return vespera::RunProgram(program, args, dir.Path("out.txt"), dir.Path("err.txt"));
}

ProgramRun RunFwDump(const ScratchDir& dir, const std::vector<std::string>& args) {
  return RunProgram(FWDUMP_PATH, dir, args);
}

ProgramRun RunFwMake(const ScratchDir& dir, const std::vector<std::string>& args) {
  return RunProgram(FWMAKE_PATH, dir, args);
}

std::string FileLine(const std::string& path, const std::vector<std::uint8_t>& bytes) {
  char crc[9];
  std::snprintf(crc, sizeof crc, "%08X", Crc32(static_cast<std::uint32_t>(bytes.size()), bytes.data()));
  return "F " + path + " " + std::to_string(bytes.size()) + " " + crc + "\n";
}

TEST(FwDump, PrintsTheTreeOfALoadedImage) {
  ScratchDir dir;
  BuiltImage img = BuildTestImage(5, SampleModules());
  img.WriteTo(dir.Path("nokia.bin"));
  std::string want = "kind 6 base 0x2C020000\n";
  for (const TestModule& m : img.modules) {
    want += "D " + m.name + "\n";
    for (const TestFile& f : m.files) want += FileLine(m.name + "/" + f.name, f.bytes);
  }
  ProgramRun r = RunFwDump(dir, {"6", dir.Path("nokia.bin").string()});
  EXPECT_EQ(r.status, 0);
  EXPECT_EQ(r.out, want);
  EXPECT_EQ(r.err, "");
}

TEST(FwDump, FailedLoadPrintsTheMessageAndExitsWithOne) {
  ScratchDir dir;
  {
    std::ofstream(dir.Path("zeros.bin"), std::ios::binary) << std::string(0x200000, '\0');
  }
  struct Case {
    std::vector<std::string> args;
    int status;
    std::string err;
  } cases[] = {
      {{"2", dir.Path("zeros.bin").string()}, 1, "The directories list can't be found!\n"},
      {{"2", dir.Path("missing.bin").string()},
       1,
       "The file can not be opened!\r\n" + dir.Path("missing.bin").string() + ": No such file or directory\n"},
      {{"31", dir.Path("zeros.bin").string()},
       1,
       "The file length is incorrect!\r\n" + dir.Path("zeros.bin").string() + ": 2097152 bytes\n"},
      {{"0", dir.Path("zeros.bin").string()}, 2, ""},
      {{"x", dir.Path("zeros.bin").string()}, 2, ""},
      {{"2"}, 2, ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.args[0]);
    ProgramRun r = RunFwDump(dir, c.args);
    EXPECT_EQ(r.status, c.status);
    EXPECT_EQ(r.out, "");
    if (!c.err.empty()) {
      EXPECT_EQ(r.err, c.err);
    } else {
      EXPECT_FALSE(r.err.empty());  // the usage line
    }
  }
}

// Nested directories and further roots keep their paths.
TEST(FwDump, DumpTreeWritesNestedPathsAndFurtherRoots) {
  TFirmware fw;
  fw.FwType = 43;
  fw.BaseAddr = 0x1234;
  TTreeModel tree;
  TTreeNode* root = AddFileNode(nullptr, 0, "patch.bin", nullptr, tree);
  TTreeNode* section = AddFileNode(nullptr, 0, "Section 1", root, tree);
  TTreeNode* module = AddFileNode(nullptr, 0, "CODE", section, tree);
  const std::uint8_t abc[] = {'a', 'b', 'c'};
  AddFileNode(abc, 3, "x.cpz", module, tree);
  TTreeNode* hdl = AddFileNode(nullptr, 0, "HDL", nullptr, tree);
  AddFileNode(abc, 2, "proc_012C (x)", hdl, tree);
  std::ostringstream out;
  DumpTree(fw, tree, out);
  EXPECT_EQ(out.str(),
            "kind 43 base 0x00001234\n"
            "D Section 1\n"
            "D Section 1/CODE\n"
            "F Section 1/CODE/x.cpz 3 352441C2\n"
            "D HDL\n"
            "F HDL/proc_012C (x) 2 9E83486D\n");
}

// --fonts adds the font table after the tree; any other third argument is refused.
TEST(FwDump, FontsOptionListsTheFontTableAfterTheTree) {
  ScratchDir dir;
  ImageOptions options;
  options.fonts = true;
  BuildTestImage(2, SampleModules(), options).WriteTo(dir.Path("kenwood.bin"));
  const ProgramRun plain = RunFwDump(dir, {"2", dir.Path("kenwood.bin").string()});
  const ProgramRun fonts = RunFwDump(dir, {"2", dir.Path("kenwood.bin").string(), "--fonts"});
  EXPECT_EQ(fonts.status, 0);
  std::ostringstream inProcess, err;
  ASSERT_EQ(DumpFirmwareFile(2, dir.Path("kenwood.bin").string(), inProcess, err, true), 0);
  EXPECT_EQ(fonts.out, inProcess.str());
  ASSERT_EQ(fonts.out.substr(0, plain.out.size()), plain.out);
  const std::string tail = fonts.out.substr(plain.out.size());
  EXPECT_EQ(tail.rfind("font 0 fudemi 12 256 ", 0), 0u) << tail;
  EXPECT_NE(tail.find("\nfont 2 big 17 256 "), std::string::npos) << tail;
  const ProgramRun wrong = RunFwDump(dir, {"2", dir.Path("kenwood.bin").string(), "--font"});
  EXPECT_EQ(wrong.status, 2);
  EXPECT_EQ(wrong.out, "");
}

TEST(FwDump, EditsAreAppliedInOrderAndSavedWithTheKindsSaver) {
  ScratchDir dir;
  BuildTestImage(3, SampleModules()).WriteTo(dir.Path("pace.bin"));
  std::ofstream(dir.Path("local.daz"), std::ios::binary) << "local bytes, stored as they are";
  const std::string image = dir.Path("pace.bin").string(), saved = dir.Path("saved.bin").string();
  const ProgramRun edited =
      RunFwDump(dir, {"3", image, "--delete", "MENUS/menu.mpz", "--insert", "GAMES/local.daz",
                      dir.Path("local.daz").string(), "--delete", "GAMES/game.cpz", "--save", saved});
  ASSERT_EQ(edited.status, 0) << edited.err;
  EXPECT_EQ(edited.out.find("menu.mpz"), std::string::npos);
  EXPECT_EQ(edited.out.find("game.cpz"), std::string::npos);
  const std::string local = "F GAMES/local.daz 31 ";
  EXPECT_NE(edited.out.find(local), std::string::npos);
  // The saved image loads to the edited tree.
  const ProgramRun reloaded = RunFwDump(dir, {"3", saved});
  ASSERT_EQ(reloaded.status, 0) << reloaded.err;
  EXPECT_EQ(reloaded.out, edited.out);
  EXPECT_EQ(std::filesystem::file_size(saved), std::filesystem::file_size(image));

  struct Case {
    std::vector<std::string> args;
    int status;
    std::string err;
  } cases[] = {
      {{"3", image, "--delete", "NOPE/x"}, 1, "fwdump: no file or folder NOPE/x\n"},
      {{"3", image, "--insert", "NOPE/x.daz", dir.Path("local.daz").string()}, 1, "fwdump: no module for NOPE/x.daz\n"},
      {{"3", image, "--insert", "GAMES/big.daz", image, "--save", dir.Path("big.bin").string()}, 1,
       "There are too many files inside the firmware.\r\nErase any of the files to save the changes.\n"},
      {{"3", image, "--insert", "GAMES/x.daz"}, 2, ""},
      {{"3", image, "--save"}, 2, ""},
      {{"3", image, "--extract", "GAMES", dir.Path("x").string()}, 1, "fwdump: no file GAMES\n"},
      {{"3", image, "--extract", "GAMES/none.daz", dir.Path("x").string()}, 1, "fwdump: no file GAMES/none.daz\n"},
      {{"3", image, "--extract", "GAMES/x.daz"}, 2, ""},
  };
  // --extract writes a file's stored bytes: the inserted file comes back as it was.
  const ProgramRun extracted =
      RunFwDump(dir, {"3", saved, "--extract", "GAMES/local.daz", dir.Path("back.daz").string()});
  ASSERT_EQ(extracted.status, 0) << extracted.err;
  std::ifstream back(dir.Path("back.daz"), std::ios::binary);
  EXPECT_EQ(std::string(std::istreambuf_iterator<char>(back), {}), "local bytes, stored as they are");
  for (const Case& c : cases) {
    const ProgramRun r = RunFwDump(dir, c.args);
    EXPECT_EQ(r.status, c.status) << c.args.back();
    if (!c.err.empty()) {
      EXPECT_EQ(r.err, c.err);
    }
  }
  EXPECT_FALSE(std::filesystem::exists(dir.Path("big.bin")));
}

// fwmake writes a file of every kind that fwdump loads as that kind.
class FwMakeKind : public ::testing::TestWithParam<int> {};

TEST_P(FwMakeKind, WritesAFileThatFwDumpLoads) {
  const int kind = GetParam();
  ScratchDir dir;
  const std::string file = dir.Path("made.bin").string();
  const ProgramRun made = RunFwMake(dir, {std::to_string(kind), file});
  ASSERT_EQ(made.status, 0) << made.err;
  EXPECT_EQ(made.err, "");
  const ProgramRun dumped = RunFwDump(dir, {std::to_string(kind), file});
  ASSERT_EQ(dumped.status, 0) << dumped.err;
  EXPECT_EQ(dumped.err, "");
  EXPECT_EQ(dumped.out.rfind("kind " + std::to_string(kind) + " base 0x", 0), 0u) << dumped.out;
  // The sample modules, down to a file of "boot".
  EXPECT_NE(dumped.out.find("boot\n"), std::string::npos) << dumped.out;
  EXPECT_NE(dumped.out.find("boot/start.cpz "), std::string::npos) << dumped.out;
  EXPECT_NE(dumped.out.find("MENUS/menu1.paz "), std::string::npos) << dumped.out;
}

INSTANTIATE_TEST_SUITE_P(EveryKind, FwMakeKind, ::testing::Range(1, 48),
                         [](const ::testing::TestParamInfo<int>& info) { return "kind" + std::to_string(info.param); });

TEST(FwMake, RefusesBadArguments) {
  ScratchDir dir;
  const std::string out = dir.Path("x.bin").string();
  for (const std::vector<std::string>& args : std::vector<std::vector<std::string>>{
           {"0", out}, {"48", out}, {"x", out}, {"2"}, {"2", out, "--font"}}) {
    const ProgramRun r = RunFwMake(dir, args);
    EXPECT_EQ(r.status, 2) << args[0];
    EXPECT_FALSE(r.err.empty());
  }
  EXPECT_FALSE(std::filesystem::exists(out));
  // A file that can not be written is named with the reason.
  const std::string nowhere = dir.Path("missing-folder").string() + "/x.bin";
  const ProgramRun failed = RunFwMake(dir, {"2", nowhere});
  EXPECT_EQ(failed.status, 1);
  EXPECT_EQ(failed.err, "fwmake: " + nowhere + ": No such file or directory\n");
}

// A patch file of each patch kind, edited and saved by fwdump, reloads with the edit.
class FwDumpPatchEdit : public ::testing::TestWithParam<int> {};

TEST_P(FwDumpPatchEdit, DeleteInsertAndSaveReloadEdited) {
  const int kind = GetParam();
  ScratchDir dir;
  const std::string made = dir.Path("patch.bin").string(), saved = dir.Path("saved.bin").string();
  ASSERT_EQ(RunFwMake(dir, {std::to_string(kind), made}).status, 0);
  std::ofstream(dir.Path("local.daz"), std::ios::binary) << "local bytes";
  const ProgramRun loaded = RunFwDump(dir, {std::to_string(kind), made});
  ASSERT_EQ(loaded.status, 0) << loaded.err;
  // The first section, as the tree names it ("D Section-01").
  const std::size_t at = loaded.out.find("\nD ");
  ASSERT_NE(at, std::string::npos) << loaded.out;
  const std::string section = loaded.out.substr(at + 3, loaded.out.find('\n', at + 1) - at - 3);
  ASSERT_NE(loaded.out.find("F " + section + "/boot/start.paz "), std::string::npos) << loaded.out;

  const ProgramRun edited =
      RunFwDump(dir, {std::to_string(kind), made, "--delete", section + "/boot/start.paz", "--insert",
                      section + "/MENUS/local.daz", dir.Path("local.daz").string(), "--save", saved});
  ASSERT_EQ(edited.status, 0) << edited.err;
  EXPECT_EQ(edited.out.find("start.paz"), std::string::npos) << edited.out;
  EXPECT_NE(edited.out.find("F " + section + "/MENUS/local.daz 11 "), std::string::npos) << edited.out;
  EXPECT_NE(edited.out, loaded.out);
  const ProgramRun reloaded = RunFwDump(dir, {std::to_string(kind), saved});
  ASSERT_EQ(reloaded.status, 0) << reloaded.err;
  EXPECT_EQ(reloaded.out, edited.out);
  EXPECT_EQ(std::filesystem::file_size(saved), std::filesystem::file_size(made));
}

INSTANTIATE_TEST_SUITE_P(PatchKinds, FwDumpPatchEdit, ::testing::Range(43, 48),
                         [](const ::testing::TestParamInfo<int>& info) { return "kind" + std::to_string(info.param); });

}  // namespace
}  // namespace vespera::testimage

namespace vespera::testimage {
namespace {

// --insert shapes and checks the name by the window's insert rule (8.3, the
// image's extensions, the name the tree will hold): "averyverylongname.paz"
// was stored and saved as "averyverylon". A name whose tree text is no plain
// component is refused, and so is a file a section of a patch can not hold.
TEST(FwDump, InsertShapesNamesAsTheWindowsInsertDoes) {
  ResetMessagesToDefaults();
  ScratchDir dir;
  ImageOptions room;
  room.spareFileEntries = 8;
  BuildTestImage(3, SampleModules(), room).WriteTo(dir.Path("pace.bin"));
  std::ofstream(dir.Path("local.bin"), std::ios::binary) << "local";
  std::ofstream(dir.Path("empty.bin"), std::ios::binary).flush();
  const std::string image = dir.Path("pace.bin").string(), local = dir.Path("local.bin").string();
  const std::string saved = dir.Path("saved.bin").string();
  // A file of 0 bytes is inserted as the window inserts it (it was refused).
  const ProgramRun edited =
      RunFwDump(dir, {"3", image, "--insert", "MENUS/averyverylongname.paz", local, "--insert", "MENUS/x.cpi", local,
                      "--insert", "MENUS/e.cpi", dir.Path("empty.bin").string(), "--save", saved});
  ASSERT_EQ(edited.status, 0) << edited.err;
  EXPECT_NE(edited.out.find("F MENUS/averyver.paz 5 "), std::string::npos) << edited.out;
  EXPECT_NE(edited.out.find("F MENUS/x.cpz 5 "), std::string::npos) << edited.out;
  EXPECT_NE(edited.out.find("F MENUS/e.cpz 0 "), std::string::npos) << edited.out;
  EXPECT_EQ(RunFwDump(dir, {"3", saved}).out, edited.out);

  // The name the tree will hold decides, as in the window's Insert: without
  // the "~" a reserved device name carries on disk, "~.." and "~." would be
  // ".." and ".".
  struct NameCase {
    const char* typed;
    const char* held;  // nullptr: refused, nothing saved
  };
  for (const NameCase& c : {NameCase{"..", nullptr}, NameCase{"~..", nullptr}, NameCase{"~.", nullptr},
                            NameCase{"~com1", "com1"}, NameCase{"~x.cpi", "x.cpz"}}) {
    SCOPED_TRACE(c.typed);
    const std::string out = dir.Path("named.bin").string();
    std::filesystem::remove(out);
    const ProgramRun run = RunFwDump(dir, {"3", image, "--insert", std::string("MENUS/") + c.typed, local, "--save", out});
    if (!c.held) {
      EXPECT_EQ(run.status, 1);
      EXPECT_EQ(run.err, std::string("fwdump: not a plain file name: ") + c.typed + "\n");
      EXPECT_EQ(run.out, "");
      EXPECT_FALSE(std::filesystem::exists(out));
      continue;
    }
    ASSERT_EQ(run.status, 0) << run.err;
    EXPECT_NE(run.out.find(std::string("\nF MENUS/") + c.held + " 5 "), std::string::npos) << run.out;
    EXPECT_EQ(RunFwDump(dir, {"3", out}).out, run.out);
  }

  // A file is replaced as the window replaces it: found by the name the
  // tree will hold, whatever its case and the last letter of an object's
  // extension, and renamed to the inserted name; never a second node.
  for (const char* typed : {"MENU1.PAZ", "menu1.pai", "menu1.paz"}) {
    SCOPED_TRACE(typed);
    const ProgramRun run = RunFwDump(dir, {"3", image, "--insert", std::string("MENUS/") + typed, local});
    ASSERT_EQ(run.status, 0) << run.err;
    std::string lower = run.out;
    for (char& ch : lower) ch = static_cast<char>(std::tolower(static_cast<unsigned char>(ch)));
    const std::size_t at = lower.find("\nf menus/menu1.pa");
    ASSERT_NE(at, std::string::npos) << run.out;
    EXPECT_EQ(lower.substr(at + 18, 3), " 5 ") << run.out;  // the inserted bytes
    EXPECT_EQ(at, lower.rfind("\nf menus/menu1.pa")) << run.out;
  }
  const ProgramRun folder = RunFwDump(dir, {"3", image, "--insert", "boot", local});
  EXPECT_EQ(folder.status, 1);

  ASSERT_EQ(RunFwMake(dir, {"44", dir.Path("patch.bin").string()}).status, 0);
  const ProgramRun loose =
      RunFwDump(dir, {"44", dir.Path("patch.bin").string(), "--insert", Msg(32) + "-00/x.daz", local});
  EXPECT_EQ(loose.status, 1);
  EXPECT_EQ(loose.err, Msg(kMsgLooseFileInSection) + "\r\n" + Msg(32) + "-00/x.daz\n");
}

// What a load tells goes to standard error, and the load goes on.
TEST(FwDump, TheEntriesALoadCanNotReadAreToldOnStandardError) {
  ScratchDir dir;
  const std::string finding =
      (std::filesystem::path(VESPERA_TEST_SOURCE_DIR) / "firmware/image/tests/data/type42-huge-size-field.bin")
          .string();
  const ProgramRun r = RunFwDump(dir, {"42", finding});
  EXPECT_EQ(r.status, 0);
  EXPECT_EQ(r.err.rfind(Msg(kMsgUnreadEntries) + "\r\n", 0), 0u) << r.err;
}

void BuildTestDumpFile(int kind, const DumpOptions& options, const std::filesystem::path& path) {
  const std::vector<std::uint8_t> bytes = BuildTestDump(kind, SampleModules(), options).bytes;
  std::ofstream(path, std::ios::binary)
      .write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
}

// A kind-37 dump lacking a block of its second flash takes its fonts from the
// external files, in the window and in --fonts alike (none lie beside it).
TEST(FwDump, FontsFollowTheDumpsExternalFontsFlag) {
  ScratchDir dir;
  DumpOptions options;
  options.fonts = true;
  options.missingSlots = {32 + 16};  // the first slot of the second flash
  BuildTestDumpFile(37, options, dir.Path("strong.bin"));
  const ProgramRun external = RunFwDump(dir, {"37", dir.Path("strong.bin").string(), "--fonts"});
  ASSERT_EQ(external.status, 0) << external.err;
  EXPECT_NE(external.out.find("\nfont 0  0 0 00000000\n"), std::string::npos) << external.out;
  options.missingSlots.clear();
  BuildTestDumpFile(37, options, dir.Path("whole.bin"));
  const ProgramRun own = RunFwDump(dir, {"37", dir.Path("whole.bin").string(), "--fonts"});
  EXPECT_NE(own.out.find("\nfont 0 fudemi "), std::string::npos) << own.out;
}

TEST(KindTable, TheDocumentedTableIsTheProgramsOwn) {
  std::ifstream in(std::string(VESPERA_TEST_SOURCE_DIR) + "/docs/Kinds.md", std::ios::binary);
  ASSERT_TRUE(in) << "docs/Kinds.md is missing: write it with fwdump --kinds";
  std::stringstream text;
  text << in.rdbuf();
  EXPECT_EQ(text.str(), KindTableMarkdown()) << "docs/Kinds.md differs from the kind table: fwdump --kinds > docs/Kinds.md";
}

TEST(KindTable, HasARowPerKindWithItsTextPatternsAndFonts) {
  const std::string table = KindTableMarkdown();
  EXPECT_NE(table.find("| 1 | Asscom Firmware (BIN) | `.bin` | yes |\n"), std::string::npos);
  EXPECT_NE(table.find("| 13 | Philips 6071 NDS Firmware (BIN) | `.bin` | no |\n"), std::string::npos);
  EXPECT_NE(table.find("| 26 | Pioneer BCT-14xx Firmware (RCU,BIN) | `.rcu`, `.bin` | yes |\n"), std::string::npos);
  int rows = 0;
  for (std::size_t at = table.find("\n| "); at != std::string::npos; at = table.find("\n| ", at + 1)) ++rows;
  EXPECT_EQ(rows, 1 + kFirmwareKindCount);  // the heading row and one per kind
}

TEST(FwDump, KindsPrintsTheKindTable) {
  ScratchDir dir;
  const ProgramRun run = RunFwDump(dir, {"--kinds"});
  EXPECT_EQ(run.status, 0);
  EXPECT_EQ(run.out, KindTableMarkdown());
}

}  // namespace
}  // namespace vespera::testimage
