// The patch files of kinds 43 to 47: sections, module blocks, the RCU file,
// the length rules and the Strong records.
#include <gtest/gtest.h>

#include <cstring>

#include "base/messages/LangMessages.h"
#include "firmware/testing/LoaderTestSupport.h"
#include "firmware/testing/TestPatchBuilder.h"
#include "firmware/bytes/ByteHelpers.h"

namespace vespera::testimage {
namespace {

// Section nodes in order, and for the listed ones their modules and files.
void ExpectSections(const TTreeModel& tree, const std::vector<std::string>& names,
                    const std::vector<std::pair<std::size_t, std::vector<TestModule>>>& modules) {
  // The tree must have one root whose children are exactly the named section nodes in order; only
  // sections listed in `modules` are then opened further, and the rest are checked by name alone.
  ASSERT_EQ(tree.RootCount(), 1);
  const TTreeNode* root = tree.Root(0);
  ASSERT_EQ(root->Count(), static_cast<int>(names.size()));
  for (std::size_t i = 0; i < names.size(); ++i) EXPECT_EQ(root->Item(static_cast<int>(i))->Text(), names[i]);
  // `index` is the position of the section node under the root, not the number the patch gives
  // that section.
  for (const auto& [index, mods] : modules) {
    const TTreeNode* section = root->Item(static_cast<int>(index));
    ASSERT_EQ(section->Count(), static_cast<int>(mods.size())) << section->Text();
    for (std::size_t m = 0; m < mods.size(); ++m) {
      const TTreeNode* mod = section->Item(static_cast<int>(m));
      EXPECT_EQ(mod->Text(), mods[m].name);
      ASSERT_EQ(mod->Count(), static_cast<int>(mods[m].files.size()));
      for (std::size_t f = 0; f < mods[m].files.size(); ++f) {
        const TTreeNode* file = mod->Item(static_cast<int>(f));
        const auto& want = mods[m].files[f];
        EXPECT_EQ(file->Text(), want.name);
        // The size is asserted before the byte comparison, so memcmp never reads past a file node
        // that came out shorter than expected.
        ASSERT_EQ(file->Data()->Size, static_cast<std::int32_t>(want.bytes.size()));
        EXPECT_EQ(0, std::memcmp(file->Data()->data(), want.bytes.data(), want.bytes.size()));
      }
    }
  }
}

// Each number becomes the section word from message 32 followed by a dash and two upper-case hex
// digits: with default messages, 1 gives "Section-01" and 10 gives "Section-0A".
std::vector<std::string> Names(std::initializer_list<int> numbers) {
  std::vector<std::string> v;
  for (int n : numbers) {
    char b[16];
    std::snprintf(b, sizeof b, "-%02X", n);
    v.push_back(Msg(32) + b);
  }
  return v;
}

// Kind 43 always shows seven section nodes. Here section 1 holds the modules at node 0, and
// section 3 holds the RCU file at node 2. RcuFile(92) puts "patch.dbg" at offset 100, so the file
// node ends after that name and its NUL: 100 + 9 + 1 = 110 bytes.
TEST(PatchLoaders, PhilipsPatchShowsSevenSections) {
  ResetMessagesToDefaults();
  ScratchDir dir;
  PatchSection modules{1, TwoPatchModules(), {}};
  PatchSection rcu{3, {}, RcuFile(92)};  // "patch.dbg" at offset 100
  auto run = LoadBytes(dir, 43, BuildTestPatch(43, {modules, rcu}), "patch.bin");
  ASSERT_TRUE(run->fw->Loaded);
  EXPECT_TRUE(run->fw->IsPatch);
  ExpectSections(run->tree, Names({1, 2, 3, 4, 5, 6, 7}), {{0, TwoPatchModules()}, {1, {}}, {6, {}}});
  EXPECT_EQ(run->tree.Root(0)->Item(0)->Text(), "Section-01");
  const TTreeNode* rcuSection = run->tree.Root(0)->Item(2);
  ASSERT_EQ(rcuSection->Count(), 1);
  EXPECT_EQ(rcuSection->Item(0)->Text(), "CANAL_P.RCU");
  EXPECT_EQ(rcuSection->Item(0)->Data()->Size, 110);
  // The file stays in Data for the saver.
  EXPECT_EQ(run->fw->Data.size(), 0x200001u);
}

// For kinds 44 and 45, section nodes are numbered from 0, so a section's number is also its node
// index. The file length decides how many nodes appear: an 0x80000 file with sections up to 7
// gives 8 nodes for kind 44.
TEST(PatchLoaders, SectionCountsFollowTheFileLength) {
  ScratchDir dir;
  struct Case {
    int kind;
    PatchOptions options;
    std::vector<PatchSection> sections;
    int sectionNodes;
  } cases[] = {
      {44, {}, {{0, TwoPatchModules(), {}}}, 1},
      {44, {0x80000, false, true}, {{7, TwoPatchModules(), {}}}, 8},
      {45, {0x80000, false, true}, {{6, TwoPatchModules(), {}}}, 7},
      {45, {0, true, true}, {{2, TwoPatchModules(), {}}}, 7},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE("kind " + std::to_string(c.kind) + " sections " + std::to_string(c.sectionNodes));
    auto run = LoadBytes(dir, c.kind, BuildTestPatch(c.kind, c.sections, c.options));
    ASSERT_TRUE(run->fw->Loaded);
    std::vector<std::string> names;
    for (int i = 0; i < c.sectionNodes; ++i) names.push_back(Names({i})[0]);
    ExpectSections(run->tree, names, {{c.sections[0].number, TwoPatchModules()}});
  }
}

TEST(PatchLoaders, SectionKinds) {
  ScratchDir dir;
  // A section whose first 32 bytes are 0xFF counts as empty even when bytes other than 0xFF
  // follow.
  std::vector<std::uint8_t> ff32(32, 0xFF);
  ff32.resize(64, 7);
  std::vector<std::uint8_t> upper(300, 1);
  std::memcpy(upper.data() + 200, "UCR", 3);
  // Both markers are present, and "patch.dbg" is not, so the RCU file is the whole section.
  std::vector<std::uint8_t> both = upper;
  std::memcpy(both.data() + 255, "ucr", 3);
  std::vector<std::uint8_t> noDbg = RcuFile(10);
  noDbg.resize(noDbg.size() - 4);  // "patch." only
  auto run = LoadBytes(dir, 44,
                       BuildTestPatch(44, {{0, {}, ff32}, {1, {}, upper}, {2, {}, both}, {3, {}, noDbg}}));
  ASSERT_TRUE(run->fw->Loaded);
  const TTreeNode* root = run->tree.Root(0);
  ASSERT_EQ(root->Count(), 4);
  EXPECT_EQ(root->Item(0)->Count(), 0);  // first 32 bytes 0xFF: empty
  EXPECT_EQ(root->Item(1)->Count(), 0);  // "UCR" alone: neither kind
  ASSERT_EQ(root->Item(2)->Count(), 1);  // "ucr" at 255 makes it an RCU section
  EXPECT_EQ(root->Item(2)->Item(0)->Data()->Size, 0x10000);
  ASSERT_EQ(root->Item(3)->Count(), 1);
  EXPECT_EQ(root->Item(3)->Item(0)->Data()->Size, 0x10000);  // no "patch.dbg": the whole section
}

// Seventeen one-file modules are written, but the offset table before the first block has room for
// only 16, so only 16 module nodes may appear.
TEST(PatchLoaders, OffsetTableEndsAfterSixteenBlocks) {
  ScratchDir dir;
  std::vector<TestModule> many(17);
  for (int i = 0; i < 17; ++i) {
    many[i].name = "M";
    many[i].name += std::to_string(i);
    many[i].files = {{"f.daz", {std::uint8_t(i), 1, 2}}};
  }
  std::vector<std::uint8_t> section = ModuleSectionBytes(many, false);
  // A 17th offset would sit where the first block starts: the table has room for 16.
  auto run = LoadBytes(dir, 44, BuildTestPatch(44, {{0, {}, section}}));
  ASSERT_TRUE(run->fw->Loaded);
  EXPECT_EQ(run->tree.Root(0)->Item(0)->Count(), 16);
}

TEST(PatchLoaders, StrongPatchSectionsFromTheirRecords) {
  ResetMessagesToDefaults();
  ScratchDir dir;
  // Kinds 46 and 47 take their sections from records. Sections 0, 2 and 5 hold modules, an RCU
  // file and modules, so the other numbers must not show up as nodes.
  for (int kind : {46, 47}) {
    SCOPED_TRACE(kind);
    // A Strong section is read only when its first 16-bit word is 32.
    std::vector<std::uint8_t> rcu = RcuFile(5);
    rcu.insert(rcu.begin(), {0x00, 0x20});
    auto file = BuildTestPatch(kind, {{0, TwoPatchModules(), {}}, {2, {}, rcu}, {5, TwoPatchModules(), {}}});
    auto run = LoadBytes(dir, kind, file);
    ASSERT_TRUE(run->fw->Loaded);
    ExpectSections(run->tree, Names({0, 2, 5}), {{0, TwoPatchModules()}, {2, TwoPatchModules()}});
    ASSERT_EQ(run->tree.Root(0)->Item(1)->Count(), 1);
    EXPECT_EQ(run->tree.Root(0)->Item(1)->Item(0)->Data()->Size, 25);  // 2 + 8 + 5 + "patch.dbg" + NUL
    // The image spans the sections named in the records, while FileSize and Raw keep the file's
    // own length; Raw again has one trailing zero byte.
    EXPECT_EQ(run->fw->ImageSize, 0x70000u);
    EXPECT_EQ(run->fw->FileSize, file.size());
    EXPECT_EQ(run->fw->Raw.size(), file.size() + 1);
    // The flat sections are released: an empty image, still a buffer.
    EXPECT_EQ(run->fw->ImageLength(), 0u);
    EXPECT_NE(run->fw->ImageBytes(), nullptr);
  }
}

// Message 5 is the length message, 229 refuses Strong files, and 0 is the three-line text whose
// first line names the file and its length.
TEST(PatchLoaders, RefusedFiles) {
  ResetMessagesToDefaults();
  ScratchDir dir;
  // The first line names the file and its length.
  const std::string threeLines =
      Msg(0) + "\r\n" + dir.Path("image.bin").string() + ": %u bytes\n" + Msg(1) + "\n" + Msg(2);
  struct Case {
    int kind;
    std::size_t size;
    int message;
  } cases[] = {{43, 0x1F0000, 5}, {44, 0x18000, 0}, {44, 0x90000, 0}, {44, 0, 0}, {45, 0x1F0001, 0},
               {46, 0x20000, 229}, {47, 100, 229}};
  for (const Case& c : cases) {
    SCOPED_TRACE("kind " + std::to_string(c.kind) + " size " + std::to_string(c.size));
    auto run = LoadBytes(dir, c.kind, std::vector<std::uint8_t>(c.size, 0));
    ExpectRefused(*run, c.message);
    if (c.message == 0) {
      std::string want = threeLines;
      // The length goes in as a decimal number: 0x18000 reads "98304 bytes", and an empty file
      // reads "0 bytes".
      want.replace(want.find("%u"), 2, std::to_string(c.size));
      EXPECT_EQ(run->prompter.asked.back().text, want);
    }
    // Kinds 46 and 47 keep a non-null image buffer even after refusing the file.
    if (c.kind >= 46) {
      EXPECT_NE(run->fw->ImageBytes(), nullptr);
    }
  }
  ScriptedPrompter prompter;
  ScopedPrompter scope(&prompter);
  TTreeModel tree;
  // A file that does not exist, read as kind 44, gets message 3, the one the open test shows for a
  // folder read as kind 44.
  TFirmware fw(dir.Path("none.bin").string(), 44, tree, false);
  EXPECT_EQ(prompter.LastMessageId(), 3);
}

// Kind 44 has no record header, and section 0 starts at offset 0, so each `at` is both the offset
// in the file and the offset in the section. Each damaged word makes a block reach past the file,
// and the load is refused with message 4 and an empty tree.
TEST(PatchLoaders, BlocksReachingPastTheFileEmptyTheTree) {
  ScratchDir dir;
  struct Case {
    const char* what;
    std::size_t at;      // offset in the section
    std::uint32_t value;
    int bytes;
  } cases[] = {
      {"file count", 32 + 12, 0x7FFFFFFF, 4},
      {"file size", 32 + 16 + 16, 0x00FFFFFF, 4},
      {"block name past the end", 0, 0xFFF8, 2},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    std::vector<std::uint8_t> file = BuildTestPatch(44, {{0, TwoPatchModules(), {}}});
    // The value is written little-endian over `c.bytes` bytes, so the 0xFFF8 case changes only the
    // first 16-bit word.
    IntToBytesLE(file.data() + c.at, c.value, static_cast<std::uint8_t>(c.bytes));
    auto run = LoadBytes(dir, 44, file);
    ExpectRefused(*run, 4);
  }
}

}  // namespace
}  // namespace vespera::testimage
