// The Zetra jobs headless: with the real Zetra built beside the tests, and
// with a scripted runner for the runs Zetra would not give.
#include <gtest/gtest.h>

#include <cctype>
#include <filesystem>
#include <functional>
#include <regex>
#include <string>
#include <tuple>

#include "base/files/SafeFile.h"
#include "base/testing/SpawnChildRunner.h"
#include "base/testing/TestDir.h"
#include "base/messages/LangMessages.h"
#include "base/messages/MessageIds.h"
#include "base/tables/InstructionTable.h"
#include "base/tables/VariableTypes.h"
#include "base/text/HexText.h"
#include "firmware/pack/Pack.h"
#include "objects/model/PackedNode.h"
#include "firmware/testing/TreeFixture.h"
#include "firmware/tree/TreeHelpers.h"
#include "shell/core/ZetraJobs.h"
#include "scripts/model/testing/JobImage.h"
#include "shell/core/tests/JobTesting.h"
#include "zetra/script/testing/ScriptBuilder.h"

namespace vespera::shell {
namespace {

namespace fs = std::filesystem;
using namespace job_testing;
using vespera::ScriptedRunner;

// The code of a script with one class entry begins after its header and that entry.
constexpr std::size_t kScriptCodeStartForTest = 19 + 18;

std::string ReadText(const fs::path& p) {
  std::string s;
  ReadWholeFile(p, s);
  return s;
}

// Replaces the first `from` after `anchor` in the file.
void EditListing(const fs::path& file, const std::string& anchor, const std::string& from, const std::string& to) {
  std::string text = ReadText(file);
  const std::size_t at = text.find(from, text.find(anchor));
  ASSERT_NE(text.find(anchor), std::string::npos) << anchor;
  ASSERT_NE(at, std::string::npos) << from;
  text.replace(at, from.size(), to);
  ASSERT_TRUE(WriteFileReplacing(file, text));
}

class ZetraJobsTest : public ::testing::Test {
 protected:
  // The take-back reads scripts with the instruction table, as the program does.
  void SetUp() override {
    ResetInstructionTable();
    ASSERT_TRUE(LoadInstructionTable(VESPERA_TEST_SOURCE_DIR "/data/INIs/asm_inst.ini").ok);
    LoadVariableTypes(VESPERA_TEST_SOURCE_DIR "/data/INIs/Var.ini");
  }
  TestDir dir{"zetrajobs"};
  TTreeModel tree;
  TTreeNode* root = BuildJobImage(tree);
  const std::vector<std::pair<std::string, std::string>> original = StoredObjects(tree);
  RecordingHost host;
  JobLog log;
  SpawnChildRunner runner;
  ZetraJobSetup setup{ZetraProgram(), dir.path() / "Ses0", &runner};
  JobContext job{tree, host, log};
  std::string exportDir;

  fs::path Export() const { return exportDir; }
  fs::path Listing(const char* extension) const { return Export() / (std::string("~genima") + extension); }
  // The objects whose stored bytes differ from those of the generated image.
  std::vector<std::string> Changed() const {
    std::vector<std::string> out;
    const auto now = StoredObjects(tree);
    for (std::size_t i = 0; i < now.size(); ++i)
      if (now[i] != original[i]) out.push_back(now[i].first);
    return out;
  }
};

TEST_F(ZetraJobsTest, UntouchedImageGivesListingsAndReplacesNothing) {
  ASSERT_TRUE(RunZetraDecompileAll(job, setup, exportDir));
  // The export root strips the image's extension and names the listings.
  EXPECT_EQ(Export(), setup.sessionFolder / "genima~0");
  EXPECT_TRUE(HasLine(log.Lines(), "> " + ZetraProgram() + " ~genima -sqOTW0012Q ~genima"));
  EXPECT_TRUE(fs::exists(Listing(".ccc")));
  EXPECT_TRUE(fs::exists(Listing(".var")));
  EXPECT_TRUE(fs::exists(Export() / "~genima" / "mod0" / "menu.cla"));
  EXPECT_TRUE(fs::exists(Export() / "~genima" / "mod2" / "s002.cpi"));
  EXPECT_FALSE(fs::exists(Export() / "~genima" / "mod1" / "logo.imz"));  // only classes and scripts

  for (const bool refresh : {true, false}) {
    TakeBackReport report;
    log.Add("from before");
    EXPECT_TRUE(RunZetraUpdate(job, setup, Export(), refresh, &report)) << refresh;
    EXPECT_FALSE(HasLine(log.Lines(), "from before"));  // each job clears the log
    EXPECT_EQ(report.replaced, 0);
    EXPECT_FALSE(fs::exists(Export() / "Nuevo"));
    EXPECT_TRUE(HasLine(log.Lines(), "No object was taken back."));
  }
  EXPECT_TRUE(Changed().empty());
  EXPECT_FALSE(host.modified);

  // A second decompile removes the first export and makes a fresh one.
  ASSERT_TRUE(WriteFileReplacing(Export() / "left.txt", "x"));
  fs::create_directories(setup.sessionFolder / "genima~1");
  ASSERT_TRUE(RunZetraDecompileAll(job, setup, exportDir));
  EXPECT_EQ(Export(), setup.sessionFolder / "genima~0");
  EXPECT_FALSE(fs::exists(Export() / "left.txt"));
  EXPECT_TRUE(fs::exists(Listing(".ccc")));
}

TEST_F(ZetraJobsTest, OneEditedClassVariableRebuildsThatClassAndASecondRunNothing) {
  ASSERT_TRUE(RunZetraDecompileAll(job, setup, exportDir));
  EditListing(Listing(".var"), "Class   Class002 {", "THIRD[4][1]", "THIRD[5][1]");
  TakeBackReport report;
  ASSERT_TRUE(RunZetraUpdate(job, setup, Export(), false, &report));
  EXPECT_EQ(report.replaced, 1);
  EXPECT_EQ(Changed(), std::vector<std::string>{"mod2/c002.cla"});
  EXPECT_TRUE(HasLine(log.Lines(), "Taken back: mod2/c002.cla"));
  EXPECT_TRUE(host.modified);

  host.modified = false;
  ASSERT_TRUE(RunZetraUpdate(job, setup, Export(), false, &report));
  EXPECT_EQ(report.replaced, 0);
  EXPECT_EQ(report.skipped, 0);
  EXPECT_FALSE(host.modified);
  EXPECT_EQ(Changed(), std::vector<std::string>{"mod2/c002.cla"});
}

TEST_F(ZetraJobsTest, TakeBackLeavesNodesWithAnEditorOrNewerBytesAndNothingOfAnEarlierRun) {
  ASSERT_TRUE(RunZetraDecompileAll(job, setup, exportDir));
  for (const char* script : {"s000.cpi", "s001.cpi", "s002.cpi"})
    EditListing(Listing(".ccc"), std::string("#Script ") + script, " = 0x", " = 1 + 0x");
  TTreeNode* open = NodeAt(tree, "mod1", "s001.cpi");
  host.inUse.insert(open);
  // s002 was stored from an editor after the listings were made.
  TTreeNode* newer = NodeAt(tree, "mod2", "s002.cpi");
  const TTreeNode* other = NodeAt(tree, "mod3", "s003.cpi");
  newer->Data()->Assign(other->Data()->data(), other->Data()->Size);
  const std::string newerBytes = StoredObjects(tree)[0].second;
  // An object left in "Nuevo" by an earlier run.
  const fs::path stale = Export() / "Nuevo" / "mod3" / "s007.cpi";
  fs::create_directories(stale.parent_path());
  ASSERT_TRUE(WriteFileReplacing(stale, ReadText(Export() / "~genima" / "mod3" / "s003.cpi")));

  TakeBackReport report;
  ASSERT_TRUE(RunZetraUpdate(job, setup, Export(), false, &report));
  EXPECT_EQ(report.replaced, 1);
  EXPECT_EQ(report.skipped, 2);
  EXPECT_TRUE(HasLine(log.Lines(), "Taken back: mod0/s000.cpi"));
  EXPECT_TRUE(HasLine(log.Lines(), "Not taken back: mod1/s001.cpi: an editor window is open on it"));
  EXPECT_TRUE(HasLine(log.Lines(), "Not taken back: mod2/s002.cpi: it changed in the image since"));
  EXPECT_EQ(Changed(), (std::vector<std::string>{"mod0/s000.cpi", "mod2/s002.cpi"}));
  EXPECT_EQ(std::string(reinterpret_cast<const char*>(newer->Data()->data()), newer->Data()->Size),
            std::string(reinterpret_cast<const char*>(other->Data()->data()), other->Data()->Size));
}

TEST_F(ZetraJobsTest, JobTwoKeepsTheEditedScriptsListingOrSaysItCouldNotReadIt) {
  ASSERT_TRUE(RunZetraDecompileAll(job, setup, exportDir));
  EditListing(Listing(".ccc"), "#Script s004.cpi", " = 0x", " = 2 + 0x");
  const std::string edited = ReadText(Listing(".ccc"));
  TakeBackReport report;
  ASSERT_TRUE(RunZetraUpdate(job, setup, Export(), true, &report));
  EXPECT_EQ(ReadText(Listing(".ccc")), edited);
  EXPECT_EQ(Changed(), std::vector<std::string>{"mod0/s004.cpi"});

  fs::remove(Listing(".ccc"));
  ASSERT_TRUE(RunZetraUpdate(job, setup, Export(), true, &report));
  EXPECT_TRUE(HasLine(log.Lines(), "The scripts listing could not be read"));
  EXPECT_NE(ReadText(Listing(".ccc")).find("#Script s004.cpi"), std::string::npos);  // the fresh one
  EXPECT_EQ(report.replaced, 0);
}

TEST_F(ZetraJobsTest, AZetraThatCannotStartIsLoggedWithItsPathAndTheJobEnds) {
  setup.program = dir.path() / "no-such-folder" / "Zetra";
  EXPECT_FALSE(RunZetraDecompileAll(job, setup, exportDir));
  EXPECT_TRUE(HasLine(log.Lines(), "Cannot start " + setup.program.string()));
  ASSERT_FALSE(exportDir.empty());
  EXPECT_FALSE(RunZetraUpdate(job, setup, Export(), false));
  EXPECT_TRUE(HasLine(log.Lines(), "Cannot start " + setup.program.string()));
  EXPECT_FALSE(HasLine(log.Lines(), "-bvcq"));  // no step after the one that failed
  EXPECT_FALSE(host.modified);
}

TEST_F(ZetraJobsTest, StopEndsTheChildAndTheJob) {
  ASSERT_TRUE(RunZetraDecompileAll(job, setup, exportDir));
  log.Changed = [&] {
    if (runner.Running() && !log.StopRequested()) {
      log.RequestStop();
      runner.Stop();
    }
  };
  EXPECT_FALSE(RunZetraUpdate(job, setup, Export(), false));
  EXPECT_TRUE(HasLine(log.Lines(), "was stopped."));
  EXPECT_FALSE(HasLine(log.Lines(), "-bvcq"));
}

TEST_F(ZetraJobsTest, ACompileWithErrorsRebuildsNothingAndAFailedRebuildTakesNothingBack) {
  ScriptedRunner scripted;
  setup.runner = &scripted;
  const fs::path exported = dir.path() / "export";
  fs::create_directories(exported);
  scripted.steps.push_back({{"  0 Warnings\n", "  1 Errors\n"}, {}, ChildOutcome::End::Finished});
  EXPECT_FALSE(RunZetraUpdate(job, setup, exported, false));
  EXPECT_EQ(scripted.commands.size(), 1u);
  EXPECT_EQ(scripted.commands[0].arguments, (std::vector<std::string>{"~genima", "-BOqT", "~genima"}));
  EXPECT_EQ(scripted.commands[0].workingDir, exported);
  EXPECT_TRUE(HasLine(log.Lines(), "Zetra reported 1 error: nothing is rebuilt."));

  // The rebuild writes an object but ends without its closing lines.
  scripted.commands.clear();
  scripted.steps.push_back({{"  0 Warnings\n  0 Errors\n"}, {}, ChildOutcome::End::Finished});
  scripted.steps.push_back({{"   s000.cpi modificado"},
                            [&](const ChildCommand&) {
                              fs::create_directories(exported / "Nuevo" / "mod0");
                              WriteFileReplacing(exported / "Nuevo" / "mod0" / "s000.cpi", "x");
                            },
                            ChildOutcome::End::Finished});
  EXPECT_FALSE(RunZetraUpdate(job, setup, exported, false));
  EXPECT_EQ(scripted.commands.size(), 2u);
  EXPECT_TRUE(HasLine(log.Lines(), "did not end its run normally: nothing is taken back."));
  EXPECT_TRUE(Changed().empty());
}

TEST_F(ZetraJobsTest, TakeBackRefusesWhatDoesNotUnpackOrIsNoObjectOfTheImage) {
  const fs::path exported = dir.path() / "export";
  const std::string garbage(64, '\xFF');
  fs::create_directories(exported / "Nuevo" / "mod0");
  fs::create_directories(exported / "Nuevo" / "mod1");
  ASSERT_TRUE(WriteFileReplacing(exported / "Nuevo" / "mod0" / "s000.cpi", garbage));
  ASSERT_TRUE(WriteFileReplacing(exported / "Nuevo" / "mod0" / "s999.cpi", garbage));
  ASSERT_TRUE(WriteFileReplacing(exported / "Nuevo" / "mod1" / "logo.imz", garbage));
  const TakeBackReport report = TakeBackRebuilt(job, exported);
  EXPECT_EQ(report.replaced, 0);
  EXPECT_EQ(report.skipped, 3);
  EXPECT_TRUE(HasLine(log.Lines(), "Not taken back: mod0/s000.cpi: the rebuilt file does not unpack"));
  EXPECT_TRUE(HasLine(log.Lines(), "Not taken back: mod0/s999.cpi: no such class or script"));
  EXPECT_TRUE(HasLine(log.Lines(), "Not taken back: mod1/logo.imz: no such class or script"));
  EXPECT_TRUE(Changed().empty());
  EXPECT_FALSE(host.modified);
}

// A script whose stored bytes are no object (an empty or broken stream) has nothing a rebuilt
// one could be checked against: it is not taken back, though its export is as the image holds it.
TEST_F(ZetraJobsTest, AScriptWhoseStoredStreamIsBrokenIsNotTakenBack) {
  TTreeNode* mod0 = NodeAt(tree, "mod0", "menu.cla")->Parent();
  TTreeNode* broken = ui::testing::File(tree, mod0, "s900.cpi", {0x05, 0x08}, kTypeScript);
  ProgressTotal = 0;
  ProgressCount = 0;
  const fs::path out = dir.path() / "out";
  ASSERT_TRUE(ExportTreeForZetra(job, root, out, "~genima"));
  const std::vector<std::uint8_t> rebuilt = {1, 2, 3, 4};
  const std::vector<std::uint8_t> packed = PackBytes(rebuilt.data(), rebuilt.size());
  fs::create_directories(out / "Nuevo" / "mod0");
  ASSERT_TRUE(WriteFileReplacing(out / "Nuevo" / "mod0" / "s900.cpi", std::string(packed.begin(), packed.end())));
  const TakeBackReport report = TakeBackRebuilt(job, out);
  EXPECT_EQ(report.replaced, 0);
  EXPECT_EQ(report.skipped, 1);
  EXPECT_TRUE(HasLine(log.Lines(), "Not taken back: mod0/s900.cpi: the stored script is empty or does not unpack"));
  EXPECT_EQ(broken->Data()->Size, 2);
  EXPECT_FALSE(host.modified);
}

TEST_F(ZetraJobsTest, AnUneditedScriptComesBackByteExactOrNotAtAll) {
  ASSERT_TRUE(RunZetraDecompileAll(job, setup, exportDir));
  auto rebuilt = [&](const char* module, const char* name, const std::function<void(std::vector<std::uint8_t>&)>& change) {
    std::vector<std::uint8_t> bytes = UnpackedNodeBytes(NodeAt(tree, module, name)).value();
    change(bytes);
    const std::vector<std::uint8_t> packed = PackBytes(bytes.data(), bytes.size());
    fs::create_directories(Export() / "Nuevo" / module);
    ASSERT_TRUE(WriteFileReplacing(Export() / "Nuevo" / module / name,
                                   std::string(packed.begin(), packed.end())));
  };
  // Two bytes after the final ENDS, which no text shows.
  rebuilt("mod0", "s000.cpi", [](std::vector<std::uint8_t>& b) { b.insert(b.end(), {0x12, 0x34}); });
  // The default class in capitals: the same script.
  rebuilt("mod1", "s001.cpi", [](std::vector<std::uint8_t>& b) {
    for (std::size_t i = 2; i < 18; ++i) b[i] = static_cast<std::uint8_t>(std::toupper(b[i]));
  });
  const TakeBackReport report = TakeBackRebuilt(job, Export());
  EXPECT_EQ(report.replaced, 0);
  EXPECT_EQ(report.skipped, 2);
  EXPECT_TRUE(HasLine(log.Lines(),
                      "Not taken back: mod0/s000.cpi: its source was not edited, yet the script comes back changed"));
  EXPECT_TRUE(HasLine(log.Lines(), "Not taken back: mod1/s001.cpi: the rebuilt script does what the stored one does"));
  EXPECT_TRUE(Changed().empty());
  EXPECT_FALSE(host.modified);
}

// Honest edits of the scripts listing, one a script: a switch nested in an if, an else, each loop
// and another switch's case, with statements after it, and comments under case labels, put
// before the first statement of the script's body. Every script comes back from its edit, and
// the next decompile lists each edit as it was written.
TEST_F(ZetraJobsTest, NestedSwitchesAndCommentsUnderLabelsComeBackFromTheirEdits) {
  ASSERT_TRUE(RunZetraDecompileAll(job, setup, exportDir));
  const std::vector<SourceEdit>& edits = NestedSwitchEdits();
  std::string listing = ReadText(Listing(".ccc"));
  for (std::size_t k = 0; k < edits.size(); ++k) {
    const std::size_t block = listing.find("#Script s00" + std::to_string(k) + ".cpi(");
    ASSERT_NE(block, std::string::npos) << k;
    const std::size_t body = listing.find("\n\t", block);
    ASSERT_NE(body, std::string::npos) << k;
    listing.insert(body + 1, edits[k].Typed);
  }
  ASSERT_TRUE(WriteFileReplacing(Listing(".ccc"), listing));
  TakeBackReport report;
  ASSERT_TRUE(RunZetraUpdate(job, setup, Export(), false, &report));
  EXPECT_EQ(report.skipped, 0);
  std::string lines;
  for (const std::string& line : log.Lines()) lines += line + "\n";
  EXPECT_EQ(report.replaced, static_cast<int>(edits.size())) << lines;
  ASSERT_TRUE(RunZetraDecompileAll(job, setup, exportDir));
  const std::string again = ReadText(Listing(".ccc"));
  for (const SourceEdit& edit : edits) EXPECT_NE(again.find(edit.Listed), std::string::npos) << edit.What;
}

// Two statements copied in decimal above themselves, the second's number changed, are taken back
// where they stand and come back in the decompile's spelling; nothing else changes.
TEST_F(ZetraJobsTest, CopiesInDecimalAboveLikeLinesAreTakenBack) {
  ASSERT_TRUE(RunZetraDecompileAll(job, setup, exportDir));
  std::string listing = ReadText(Listing(".ccc"));
  // The first two assignments of a number in a row, at a block's first depth.
  const std::regex two(
      "\n(\t([A-Za-z_][A-Za-z0-9_.]*) = 0x([0-9A-F]+);\n)(\t([A-Za-z_][A-Za-z0-9_.]*) = 0x([0-9A-F]+);\n)");
  std::smatch found;
  ASSERT_TRUE(std::regex_search(listing, found, two));
  const std::string first = found[1].str(), second = found[4].str(), variable = found[5].str();
  const unsigned long number = std::stoul(found[6].str(), nullptr, 16);
  const std::string copies = "\t" + found[2].str() + " = " + std::to_string(std::stoul(found[3].str(), nullptr, 16)) +
                             ";\n\t" + variable + " = " + std::to_string(number + 1) + ";\n";
  const std::string back = first + "\t" + variable + " = 0x" + UpperHexNumber(static_cast<std::uint32_t>(number + 1)) +
                           ";\n" + first + second;
  listing.insert(static_cast<std::size_t>(found.position(0)) + 1, copies);
  ASSERT_TRUE(WriteFileReplacing(Listing(".ccc"), listing));
  TakeBackReport report;
  ASSERT_TRUE(RunZetraUpdate(job, setup, Export(), false, &report));
  std::string lines;
  for (const std::string& line : log.Lines()) lines += line + "\n";
  EXPECT_EQ(report.replaced, 1) << copies << lines;
  EXPECT_EQ(Changed().size(), 1u) << lines;
  ASSERT_TRUE(RunZetraDecompileAll(job, setup, exportDir));
  EXPECT_NE(ReadText(Listing(".ccc")).find(back), std::string::npos) << back;
}

// A script whose source Zetra refuses (its PUADR reads back as a value): decompiling and
// compiling the image with no edit takes nothing back, an edit of its block stops the compile,
// and a rebuilt file of it that reaches "Nuevo" all the same is left out.
TEST_F(ZetraJobsTest, AScriptWhoseSourceZetraRefusedIsNeverTakenBackFromIt) {
  zetra_test::ScriptBuilder s;
  s.Default("Basic").Class("Basic");
  s.Hnd(9, 0, 0);   // PUADR
  s.Hnd(12, 0, 2);  // POPV
  s.Op(17);         // RET
  s.Sht(0, 0);      // ENDS
  const std::vector<std::uint8_t> bytes = s.Bytes();
  TTreeNode* mod0 = NodeAt(tree, "mod0", "menu.cla")->Parent();
  const std::vector<std::uint8_t> packed = PackBytes(bytes.data(), bytes.size());
  ui::testing::File(tree, mod0, "r001.cpi", packed, kTypeScript);
  const auto before = StoredObjects(tree);

  ASSERT_TRUE(RunZetraDecompileAll(job, setup, exportDir));
  EXPECT_NE(ReadText(Listing(".ccc")).find("//#Refused "), std::string::npos);
  TakeBackReport report;
  ASSERT_TRUE(RunZetraUpdate(job, setup, Export(), false, &report));
  EXPECT_EQ(report.replaced, 0);
  EXPECT_EQ(StoredObjects(tree), before);

  EditListing(Listing(".ccc"), "#Script r001.cpi", "Basic.TOTAL = Basic.COUNT;", "Basic.TOTAL = Basic.COUNT + 1;");
  EXPECT_FALSE(RunZetraUpdate(job, setup, Export(), false, &report));
  EXPECT_TRUE(HasLine(log.Lines(), "Zetra reported 1 error: nothing is rebuilt."));

  std::vector<std::uint8_t> changed = bytes;
  changed[kScriptCodeStartForTest + 1] = 11;  // PUSHV
  const std::vector<std::uint8_t> rebuilt = PackBytes(changed.data(), changed.size());
  fs::create_directories(Export() / "Nuevo" / "mod0");
  ASSERT_TRUE(WriteFileReplacing(Export() / "Nuevo" / "mod0" / "r001.cpi", std::string(rebuilt.begin(), rebuilt.end())));
  report = TakeBackRebuilt(job, Export());
  EXPECT_EQ(report.replaced, 0);
  EXPECT_TRUE(HasLine(log.Lines(), "Not taken back: mod0/r001.cpi: Zetra's decompile refused its source (instruction 1 "
                                   "at code offset 0x0000: PUADR HND <Basic.COUNT> comes back as PUSHV HND <Basic.COUNT>)"));
  EXPECT_EQ(StoredObjects(tree), before);
}

// Scripts of one module whose names meet on disk (the same name, names
// that differ in case only) are exported under the names the extraction of
// files gives them, each with its own bytes, and a rebuilt file comes back
// to the node it was exported from.
TEST_F(ZetraJobsTest, ObjectsOfOneNameAreExportedAndTakenBackUnderNamesOfTheirOwn) {
  TTreeNode* mod0 = NodeAt(tree, "mod0", "s000.cpi")->Parent();
  ui::testing::File(tree, mod0, "s000.cpi", {1, 2, 3}, kTypeScript);
  ui::testing::File(tree, mod0, "S000.CPI", {4, 5, 6}, kTypeScript);
  const std::vector<std::string> names = ChildDiskNames(mod0);
  ProgressTotal = 0;
  ProgressCount = 0;
  const fs::path out = dir.path() / "out";
  ASSERT_TRUE(ExportTreeForZetra(job, root, out, "~genima"));
  const fs::path module = out / "~genima" / "mod0";
  const TNodeData* first = NodeAt(tree, "mod0", "s000.cpi")->Data();
  EXPECT_EQ(ReadText(module / "s000.cpi"), std::string(first->data(), first->data() + first->Size));
  EXPECT_EQ(ReadText(module / "s000~2.cpi"), "\x01\x02\x03");
  EXPECT_EQ(ReadText(module / "S000~3.CPI"), "\x04\x05\x06");
  EXPECT_EQ(names[names.size() - 2], "s000~2.cpi") << "the names of the extraction";
  EXPECT_EQ(names.back(), "S000~3.CPI");
  EXPECT_TRUE(HasLine(log.Lines(), "Exported under another name, as another of its folder has its name: S000.CPI as S000~3.CPI"));

  // Taken back: the file of the numbered name reaches the third node, not the first.
  const std::string garbage(64, '\xFF');
  fs::create_directories(out / "Nuevo" / "mod0");
  ASSERT_TRUE(WriteFileReplacing(out / "Nuevo" / "mod0" / "S000~3.CPI", garbage));
  const TakeBackReport report = TakeBackRebuilt(job, out);
  EXPECT_EQ(report.skipped, 1);
  EXPECT_TRUE(HasLine(log.Lines(), "Not taken back: mod0/S000~3.CPI: the rebuilt file does not unpack"));
}

// A rebuilt object exported under a numbered name is checked against, and
// comes back with, the file of that name, never the one of its node text.
TEST_F(ZetraJobsTest, AnObjectExportedUnderANumberedNameIsTakenBackFromIt) {
  TTreeNode* first = NodeAt(tree, "mod0", "menu.cla");
  const std::vector<std::uint8_t> firstBytes = UnpackedNodeBytes(first).value();
  TTreeNode* mod0 = first->Parent();
  TTreeNode* twin = ui::testing::File(tree, mod0, "MENU.CLA", {4, 5, 6}, kTypeClass);
  ProgressTotal = 0;
  ProgressCount = 0;
  const fs::path out = dir.path() / "out";
  ASSERT_TRUE(ExportTreeForZetra(job, root, out, "~genima"));
  const fs::path module = out / "~genima" / "mod0";
  const std::string firstExport = ReadText(module / "menu.cla");
  ASSERT_EQ(ReadText(module / "MENU~2.CLA"), "\x04\x05\x06");

  const std::vector<std::uint8_t> rebuilt = {7, 8, 9, 10};
  const std::vector<std::uint8_t> packed = PackBytes(rebuilt.data(), rebuilt.size());
  fs::create_directories(out / "Nuevo" / "mod0");
  ASSERT_TRUE(WriteFileReplacing(out / "Nuevo" / "mod0" / "MENU~2.CLA", std::string(packed.begin(), packed.end())));
  const TakeBackReport report = TakeBackRebuilt(job, out);
  EXPECT_EQ(report.replaced, 1);
  EXPECT_EQ(report.skipped, 0);
  EXPECT_EQ(UnpackedNodeBytes(twin), rebuilt);
  EXPECT_EQ(ReadText(module / "MENU~2.CLA"), std::string(packed.begin(), packed.end()));
  EXPECT_EQ(ReadText(module / "menu.cla"), firstExport);
  EXPECT_EQ(UnpackedNodeBytes(first), firstBytes) << "the first menu.cla is left as it was";
}

// Save As names the image anew (the root's text), while the session made by job 1 keeps the
// listings and the export it made under the old name: both jobs still find them, and an edit
// of the scripts listing made before the Save As comes back.
TEST_F(ZetraJobsTest, AfterSaveAsUnderANewNameTheSessionKeepsItsListingsAndEdits) {
  ASSERT_TRUE(RunZetraDecompileAll(job, setup, exportDir));
  EditListing(Listing(".ccc"), "#Script s000.cpi", " = 0x", " = 1 + 0x");
  root->SetText("renamed.bin");
  EXPECT_EQ(ZetraSessionRootName(Export(), root->Text()), "~genima");
  TakeBackReport report;
  ASSERT_TRUE(RunZetraUpdate(job, setup, Export(), false, &report));
  EXPECT_EQ(report.replaced, 1);
  EXPECT_TRUE(HasLine(log.Lines(), "> " + ZetraProgram() + " ~genima -BOqT ~genima"));
  EXPECT_EQ(Changed(), std::vector<std::string>{"mod0/s000.cpi"});

  EditListing(Listing(".ccc"), "#Script s004.cpi", " = 0x", " = 2 + 0x");
  ASSERT_TRUE(RunZetraUpdate(job, setup, Export(), true, &report));  // job 2 exports the tree again
  EXPECT_EQ(report.replaced, 1);
  EXPECT_EQ(Changed(), (std::vector<std::string>{"mod0/s000.cpi", "mod0/s004.cpi"}));
  EXPECT_FALSE(fs::exists(Export() / "~rename"));

  // The next job 1 makes a session of the new name.
  ASSERT_TRUE(RunZetraDecompileAll(job, setup, exportDir));
  EXPECT_EQ(Export(), setup.sessionFolder / "rename~0");
  EXPECT_TRUE(fs::exists(Export() / "~rename.ccc"));
}

TEST(ZetraSessionRootName, TheRootJobOneNamedItsFolderAfter) {
  const std::tuple<const char*, const char*, const char*> cases[] = {
      {"/s/Ses0/genima~0", "renamed.bin", "~genima"},
      {"/s/Ses0/genima~12", "renamed.bin", "~genima"},
      {"/s/Ses0/a~b~3", "x.bin", "~a~b"},             // an image name with a "~" of its own
      {"/s/Ses0/export", "genimage.bin", "~genima"},  // not a folder of job 1: the image's
      {"/s/Ses0/genima~", "pioneer.bin", "~pionee"},
      {"/s/Ses0/~0", "pioneer.bin", "~pionee"},
      {"/s/Ses0/genima~0x", "pioneer.bin", "~pionee"},
  };
  for (const auto& [folder, image, expected] : cases)
    EXPECT_EQ(ZetraSessionRootName(folder, image), expected) << folder;
}

// A comment added to the scripts listing with a quote, a ">", a backslash, a tab and a tab at its
// end comes back with the script: its bytes are what the rebuilt script holds.
TEST_F(ZetraJobsTest, ACommentOfAnyBytesComesBackWithItsScript) {
  TTreeNode* script = NodeAt(tree, "mod0", "s000.cpi");
  ASSERT_TRUE(RunZetraDecompileAll(job, setup, exportDir));
  const std::string comment = " the \"start\" > C:\\dir\\ a\tb\t";
  EditListing(Listing(".ccc"), "#Script s000.cpi(", "\n\treturn;", "\n\t//" + comment + "\n\treturn;");
  TakeBackReport report;
  ASSERT_TRUE(RunZetraUpdate(job, setup, Export(), false, &report));
  EXPECT_EQ(report.skipped, 0);
  EXPECT_EQ(report.replaced, 1);
  EXPECT_TRUE(HasLine(log.Lines(), "Taken back: mod0/s000.cpi"));
  const std::vector<std::uint8_t> bytes = UnpackedNodeBytes(script).value();
  const std::string operand = std::string{0, static_cast<char>(comment.size())} + comment;
  EXPECT_NE(std::string(bytes.begin(), bytes.end()).find(operand), std::string::npos);
}

// Zetra quotes a name that is no plain word in the header of a script's block ("#Script
// \"my menu.cpi\"(", "#Module \"mod 0\""): the take-back finds the block by those names, and the
// edit of a script whose names have blanks comes back.
TEST_F(ZetraJobsTest, AScriptWhoseNamesZetraQuotesComesBackFromItsEdit) {
  TTreeNode* script = NodeAt(tree, "mod0", "s000.cpi");
  script->SetText("my menu.cpi");
  script->Parent()->SetText("mod 0");
  const auto before = UnpackedNodeBytes(script);
  ASSERT_TRUE(RunZetraDecompileAll(job, setup, exportDir));
  const std::string listing = ReadText(Listing(".ccc"));
  ASSERT_NE(listing.find("#Script \"my menu.cpi\"("), std::string::npos);
  ASSERT_NE(listing.find("#Module \"mod 0\""), std::string::npos);
  EditListing(Listing(".ccc"), "#Script \"my menu.cpi\"(", " = 0x", " = 1 + 0x");
  TakeBackReport report;
  ASSERT_TRUE(RunZetraUpdate(job, setup, Export(), false, &report));
  EXPECT_EQ(report.skipped, 0);
  EXPECT_EQ(report.replaced, 1);
  EXPECT_TRUE(HasLine(log.Lines(), "Taken back: mod 0/my menu.cpi"));
  EXPECT_NE(UnpackedNodeBytes(script), before);
}

TEST_F(ZetraJobsTest, TreeNamesThatAreNoPlainComponentAreRefusedAndLogged) {
  TTreeNode* evil = ui::testing::Dir(tree, root, "..");
  ui::testing::File(tree, evil, "s100.cpi", {1, 2, 3}, kTypeScript);
  ui::testing::File(tree, NodeAt(tree, "mod0", "menu.cla")->Parent(), "../up.cpi", {1, 2, 3}, kTypeScript);
  ProgressTotal = 0;
  ProgressCount = 0;
  const fs::path out = dir.path() / "out" / "in";
  EXPECT_TRUE(ExportTreeForZetra(job, root, out, "~genima"));
  EXPECT_TRUE(HasLine(log.Lines(), "Not exported, not a plain folder name: .."));
  EXPECT_TRUE(HasLine(log.Lines(), "Not exported, not a plain file name: ../up.cpi"));
  EXPECT_FALSE(fs::exists(out / "s100.cpi"));
  EXPECT_FALSE(fs::exists(out / "~genima" / "up.cpi"));
  EXPECT_FALSE(fs::exists(out / "up.cpi"));
  // The percentage of a job with nothing to count is 0 %.
  EXPECT_EQ(host.progress.front(), Msg(kMsgSavingFiles) + " 0%");

  const std::pair<const char*, const char*> roots[] = {
      {"genimage.bin", "~genima"}, {"ab.bin", "~ab"}, {"x", "~x"}, {"pioneer.dump.bin", "~pionee"}, {"", ""}};
  for (const auto& [image, expected] : roots) EXPECT_EQ(ZetraExportRootName(image), expected) << image;
}

}  // namespace
}  // namespace vespera::shell
