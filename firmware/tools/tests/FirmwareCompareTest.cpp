/*
 * Tests the firmware compare: how a name in one tree finds its match in the other, when two file
 * nodes count as equal (stored bytes, then unpacked bytes, then script source from a hook), and
 * whole runs over two written test images. A run loads both images, walks each directory, logs
 * every differing or missing file and the totals, and returns counts. An optional step callback
 * receives a rising percentage and can stop the walk. The fixture writes images to a scratch
 * directory and collects the logged lines.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "base/messages/LangMessages.h"
#include "base/messages/MessageIds.h"
#include "base/messages/Prompter.h"
#include "firmware/pack/Pack.h"
#include "firmware/testing/LoaderTestSupport.h"
#include "firmware/testing/TestImageBuilder.h"
#include "firmware/tools/FirmwareCompare.h"
#include "firmware/tree/TreeHelpers.h"

using namespace vespera;
using namespace vespera::testimage;

namespace {

// Every image here is built and loaded as this one kind.
constexpr int kKind = 2;

TTreeNode* File(TTreeModel& tree, TTreeNode* parent, const std::string& name, const std::vector<std::uint8_t>& b) {
  return AddFileNode(b.data(), static_cast<std::int32_t>(b.size()), name, parent, tree);
}

// Each byte is seed plus index mod 7, so Plain(400, 3) starts 3,4,5,6,7,8,9,3 and Plain(401, 3) is
// the same run one byte longer.
std::vector<std::uint8_t> Plain(std::size_t n, std::uint8_t seed) {
  std::vector<std::uint8_t> b(n);
  for (std::size_t i = 0; i < n; ++i) b[i] = static_cast<std::uint8_t>(seed + i % 7);
  return b;
}

class CompareRun : public ::testing::Test {
 protected:
  // StillFileList is shared state outside the comparer; TearDown clears it so later tests start
  // without it.
  void SetUp() override { StillFileList = {"fondos:sky.fnu"}; }
  void TearDown() override { StillFileList.clear(); }

  std::string Write(const std::string& name, const std::vector<TestModule>& modules) {
    const BuiltImage img = BuildTestImage(kKind, modules);
    const std::string path = dir_.Path(name).string();
    img.WriteTo(path);
    return path;
  }
  CompareCounts Run(const std::string& a, const std::string& b) {
    log_.clear();
    // Clears the log first so each call's lines stand alone; each logged line is appended in
    // order.
    return comparer_.Run(a, kKind, b, kKind, [this](const std::string& l) { log_.push_back(l); });
  }
  bool Logged(const std::string& line) const { return std::find(log_.begin(), log_.end(), line) != log_.end(); }

  ScratchDir dir_;
  ScriptedPrompter prompter_;
  // Declared after prompter_, so it is built after it and destroyed before it; while it lives, the
  // scripted prompter answers what the loader asks.
  ScopedPrompter scope_{&prompter_};
  FirmwareComparer comparer_;
  std::vector<std::string> log_;
};

}  // namespace

// Case is ignored, and for objects (.cpz against .cpi) so is the last letter of the extension;
// other names, .daz included, must match whole, and a null directory finds nothing.
TEST(FirmwareCompare, NamesMatchWithoutTheLastLetterOnlyForObjects) {
  TTreeModel tree;
  TTreeNode* dir = AddFileNode(nullptr, 0, "MENUS", nullptr, tree);
  TTreeNode* script = File(tree, dir, "MENU.CPZ", {1});
  File(tree, dir, "table.daz", {1});
  TTreeNode* plain = File(tree, dir, "Readme", {1});
  EXPECT_EQ(CompareName(dir, "menu.cpi"), script);
  EXPECT_EQ(CompareName(dir, "menu.cpz"), script);
  EXPECT_EQ(CompareName(dir, "table.dat"), nullptr) << ".da? names match whole";
  EXPECT_EQ(CompareName(dir, "readme"), plain);
  EXPECT_EQ(CompareName(dir, "readm"), nullptr);
  EXPECT_EQ(CompareName(nullptr, "x"), nullptr);
}

TEST(FirmwareCompare, StoredBytesFirstThenUnpackedBytes) {
  TTreeModel tree;
  TTreeNode* dir = AddFileNode(nullptr, 0, "m", nullptr, tree);
  const std::vector<std::uint8_t> content = Plain(400, 3);
  const std::vector<std::uint8_t> packed = PackBytes(content.data(), content.size());
  // The same content in a second stored form; the assert needs the sizes to differ so the equality
  // below comes from unpacking, not from matching bytes.
  const std::vector<std::uint8_t> literal = PackBytes(content.data(), content.size(), 0);
  ASSERT_NE(packed.size(), literal.size());
  TTreeNode* a = File(tree, dir, "a.paz", packed);
  TTreeNode* b = File(tree, dir, "b.paz", literal);
  EXPECT_TRUE(FilesCompareEqual(*a, *b)) << "different stored sizes, same unpacked bytes";

  // Equal stored sizes that differ are different, whatever they unpack to.
  std::vector<std::uint8_t> other = packed;
  // Flipping one bit keeps the size, so the stored bytes are compared directly and differ.
  other.back() ^= 0x01;
  TTreeNode* c = File(tree, dir, "c.paz", other);
  EXPECT_FALSE(FilesCompareEqual(*a, *c));
  // One byte longer before packing, so the unpacked contents differ.
  TTreeNode* d = File(tree, dir, "d.paz", PackBytes(Plain(401, 3).data(), 401));
  EXPECT_FALSE(FilesCompareEqual(*a, *d));
  // Directories inside modules are always equal.
  TTreeNode* sub1 = AddFileNode(nullptr, 0, "sub", dir, tree);
  TTreeNode* sub2 = AddFileNode(nullptr, 0, "sub2", dir, tree);
  EXPECT_TRUE(FilesCompareEqual(*sub1, *sub2));
}

TEST(FirmwareCompare, ScriptsThatDifferInBytesCompareByTheirSource) {
  TTreeModel tree;
  TTreeNode* dir = AddFileNode(nullptr, 0, "m", nullptr, tree);
  const std::vector<std::uint8_t> one = PackBytes(Plain(40, 1).data(), 40);
  const std::vector<std::uint8_t> two = PackBytes(Plain(400, 2).data(), 400);
  const std::vector<std::uint8_t> three = PackBytes(Plain(4000, 3).data(), 4000);
  ASSERT_NE(one.size(), two.size());
  // The fake "decompiler" gives one line per node: its stored size, except
  // the scripts that say the same thing twice.
  std::vector<std::string> asked;
  // Records each node asked for; "junk" names give no source, "same" names give identical lines,
  // others give their stored size as one line.
  const ScriptSourceFn source = [&](const TTreeNode& n) -> std::vector<std::string> {
    asked.push_back(n.Text());
    if (n.Text().starts_with("junk")) return {};
    if (n.Text().starts_with("same")) return {"#Script s()", "{", "}"};
    return {std::to_string(n.Data()->Size)};
  };
  TTreeNode* s1 = File(tree, dir, "same1.cpz", one);
  TTreeNode* s2 = File(tree, dir, "same2.cpi", two);
  EXPECT_FALSE(FilesCompareEqual(*s1, *s2)) << "no hook: bytes only";
  EXPECT_TRUE(FilesCompareEqual(*s1, *s2, source));
  EXPECT_EQ(asked, (std::vector<std::string>{"same1.cpz", "same2.cpi"}));
  TTreeNode* d1 = File(tree, dir, "d.cpz", one);
  // Same name as d1 but a different stored size, which the hook turns into a different source
  // line.
  TTreeNode* d2 = File(tree, dir, "d.cpz", three);
  EXPECT_FALSE(FilesCompareEqual(*d1, *d2, source));
  // Only scripts (exact-case extension of the first file) are decompiled.
  asked.clear();
  TTreeNode* p1 = File(tree, dir, "same.paz", one);
  TTreeNode* p2 = File(tree, dir, "same.CPZ", two);
  EXPECT_FALSE(FilesCompareEqual(*p1, *p2, source));
  EXPECT_FALSE(FilesCompareEqual(*p2, *s1, source));
  EXPECT_TRUE(asked.empty());
  // Scripts that give no source are never equal to each other.
  TTreeNode* j1 = File(tree, dir, "junk1.cpz", one);
  TTreeNode* j2 = File(tree, dir, "junk2.cpz", two);
  EXPECT_FALSE(FilesCompareEqual(*j1, *j2, source));
  // Equal bytes never need the source.
  asked.clear();
  // d1 and s1 both hold the bytes of one, so equality is settled before the hook is called.
  EXPECT_TRUE(FilesCompareEqual(*d1, *s1, source));
  EXPECT_TRUE(asked.empty());
}

TEST_F(CompareRun, LogsDifferencesAndMissingFilesAndModules) {
  std::vector<TestModule> one = SampleModules();
  std::vector<TestModule> two = SampleModules();
  two[1].files[0].bytes = PackedObject(33, 500);          // MENUS:menu1.paz differs
  one[1].files.push_back({"onlyin1.paz", PackedObject(7, 50)});
  // A file only firmware 2 has; with onlyin1.paz it makes the two missing files.
  two[2].files.push_back({"onlyin2.daz", PackedObject(8, 40)});
  // An upper-case object name with the other last letter still pairs with firmware 1's boot.cpz,
  // so it is neither different nor missing.
  two[0].files[0].name = "BOOT.CPI";                     // matches boot.cpz
  // FONDOS:sky.fnu is the name SetUp put in StillFileList; the checks after the run show the
  // compare leaves that list as it was.
  one.push_back({"FONDOS", {{"sky.fnu", Plain(64, 1)}}});   // a still named like the open image's
  two.push_back({"FONDOS", {{"sky.fnu", Plain(64, 1)}}});
  two.push_back({"EXTRA", {{"x.daz", PackedObject(9, 30)}}});

  const CompareCounts counts = Run(Write("one.bin", one), Write("two.bin", two));
  EXPECT_EQ(counts.differentFiles, 1);
  EXPECT_EQ(counts.missingFiles, 2) << "the module only in firmware 2 adds nothing";
  const std::vector<std::string> expected = {
      "Loading firmware 1 ...one.bin",
      "Loading firmware 2 ...two.bin",
      "Comparing each directory...",
      "The number of directories is different!",
      "The file \"MENUS:menu1.paz\" is different",
      "The file \"MENUS:onlyin1.paz\" does not exists in firmware 2",
      "The file \"GAMES:onlyin2.daz\" does not exists in firmware 1",
      "The directory \"EXTRA\" was not found in firmware 1",
      "Number of different files : 1",
      "Number of files that couldn't be found : 2",
  };
  EXPECT_EQ(log_, expected);
  EXPECT_EQ(StillFileList, (std::vector<std::string>{"fondos:sky.fnu"}));
  // Clear empties the comparer's first tree but must not touch StillFileList.
  comparer_.Clear();
  EXPECT_EQ(StillFileList, (std::vector<std::string>{"fondos:sky.fnu"})) << "the open image's still stays";
  EXPECT_EQ(comparer_.Tree1().RootCount(), 0);
}

TEST_F(CompareRun, EqualImagesEndWithTheNoDifferenceLines) {
  const std::vector<TestModule> modules = SampleModules();
  const CompareCounts counts = Run(Write("a.bin", modules), Write("b.bin", modules));
  EXPECT_EQ(counts.differentFiles, 0);
  EXPECT_EQ(counts.missingFiles, 0);
  ASSERT_GE(log_.size(), 2u);
  EXPECT_EQ(log_[log_.size() - 2], "There are no differences in the files with the same name");
  EXPECT_EQ(log_.back(), "There's no file missing");
}

// A load failure logs the loading line without a path, skips the walk and still logs the zero
// totals; the reason goes through the prompter.
TEST_F(CompareRun, AFileThatDoesNotLoadStopsTheCompare) {
  const std::string good = Write("a.bin", SampleModules());
  Run(dir_.Path("missing.bin").string(), good);
  EXPECT_EQ(log_, (std::vector<std::string>{"Loading firmware 1 ...", "There are no differences in the files with the same name",
                                            "There's no file missing"}));
  Run(good, dir_.Path("missing.bin").string());
  ASSERT_EQ(log_.size(), 4u);
  EXPECT_EQ(log_[1], "Loading firmware 2 ...");
  EXPECT_FALSE(prompter_.asked.empty()) << "the loader says why";
}

// The walk tells how far it got after every file and stops where the step
// says so: the lines of the files after it and the totals are not logged.
TEST_F(CompareRun, TheStepSeesTheShareDoneAndCanStopTheWalk) {
  std::vector<TestModule> two = SampleModules();
  two[1].files[0].bytes = PackedObject(33, 500);  // MENUS:menu1.paz differs
  const std::string a = Write("a.bin", SampleModules()), b = Write("b.bin", two);

  std::vector<int> shares;
  log_.clear();
  CompareCounts counts = comparer_.Run(a, kKind, b, kKind, [this](const std::string& l) { log_.push_back(l); },
                                       [&](int percent) {
                                         shares.push_back(percent);
                                         return true;
                                       });
  EXPECT_FALSE(counts.stopped);
  EXPECT_EQ(counts.differentFiles, 1);
  ASSERT_FALSE(shares.empty());
  // Shares never go down and reach 100 when the walk runs to its end.
  EXPECT_TRUE(std::is_sorted(shares.begin(), shares.end()));
  EXPECT_EQ(shares.back(), 100);

  // Stopped after the first file (boot:boot.cpz): menu1.paz is never reached.
  log_.clear();
  int steps = 0;
  counts = comparer_.Run(a, kKind, b, kKind, [this](const std::string& l) { log_.push_back(l); },
                         [&](int) { return ++steps < 1; });
  EXPECT_TRUE(counts.stopped);
  EXPECT_EQ(steps, 1);
  // The only file reached, boot:boot.cpz, is equal, so no difference is counted.
  EXPECT_EQ(counts.differentFiles, 0);
  EXPECT_FALSE(Logged("The file \"MENUS:menu1.paz\" is different"));
  EXPECT_FALSE(Logged("Number of different files : 1"));
  ASSERT_FALSE(log_.empty());
  // A stopped run ends its log with the stop message rather than the totals.
  EXPECT_EQ(log_.back(), Msg(kMsgCompareStopped));
}
