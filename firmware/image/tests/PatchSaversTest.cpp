// The savers of the patch files (kinds 43 to 47): what they write reloads
// as the tree that was saved, every write stays in its section and file, a
// deleted module stays deleted, and refused saves write nothing.
#include <gtest/gtest.h>

#include <cstring>
#include <fstream>
#include <sstream>

#include "base/messages/MessageIds.h"
#include "base/files/SafeFile.h"
#include "base/messages/LangMessages.h"
#include "firmware/testing/LoaderTestSupport.h"
#include "firmware/testing/TestPatchBuilder.h"
#include "firmware/tools/DumpTree.h"
#include "firmware/tree/TreeHelpers.h"

namespace vespera::testimage {
namespace {

std::string Dump(const LoadRun& run) {
  std::ostringstream out;
  DumpTree(*run.fw, run.tree, out);
  return out.str();
}

std::vector<std::uint8_t> FileBytes(const std::filesystem::path& p) {
  std::string s;
  EXPECT_TRUE(ReadWholeFile(p, s)) << p;
  return std::vector<std::uint8_t>(s.begin(), s.end());
}

// Saves the loaded run to `out`; true when the saver wrote it.
bool SaveTo(LoadRun& run, const std::filesystem::path& out) {
  ScopedPrompter scope(&run.prompter);
  run.fw->SavePath = out.string();
  return run.fw->Save(false, nullptr);
}

std::vector<PatchSection> SectionsOf(int kind) {
  const std::uint32_t first = kind == 43 ? 1 : 0;
  return {PatchSection{first, TwoPatchModules(), {}}, PatchSection{first + 1, {}, RcuFile(92)},
          PatchSection{first + 2, {TwoPatchModules()[1]}, {}}};
}

TEST(PatchSavers, EveryKindSavesAnEditedTreeThatReloadsTheSame) {
  ResetMessagesToDefaults();
  for (int kind = 43; kind <= 47; ++kind) {
    for (bool clean : {false, true}) {
      SCOPED_TRACE(testing::Message() << "kind " << kind << (clean ? " cleaning" : ""));
      ScratchDir dir;
      const auto original = BuildTestPatch(kind, SectionsOf(kind));
      auto run = LoadBytes(dir, kind, original, "patch.bin", clean);
      ASSERT_TRUE(run->fw->Loaded);
      TTreeNode* root = run->tree.GetFirstNode();
      TTreeNode* first = root->Item(0);
      // Drop the first module, add a file to the other, add a module to the third section.
      DeleteNode(first->Item(0));
      const std::vector<std::uint8_t> added = PackedObject(99, 321);
      AddFileNode(added.data(), static_cast<std::int32_t>(added.size()), "new.cpz", first->Item(0), run->tree);
      TTreeNode* fresh = AddFileNode(nullptr, 0, "FRESH", root->Item(2), run->tree);
      AddFileNode(added.data(), 5, "tiny.dat", fresh, run->tree);
      const std::string want = Dump(*run);

      ASSERT_TRUE(SaveTo(*run, dir.Path("saved.bin")));
      const auto saved = FileBytes(dir.Path("saved.bin"));
      EXPECT_EQ(saved.size(), original.size());
      auto again = LoadBytes(dir, kind, saved, "saved.bin");
      ASSERT_TRUE(again->fw->Loaded);
      EXPECT_EQ(Dump(*again), want);
      if (kind >= 46) {  // the Strong records keep their headers and order
        for (std::size_t rec = 0; rec + 65544 <= saved.size(); rec += 65544)
          EXPECT_EQ(0, std::memcmp(saved.data() + rec, original.data() + rec, 8));
      }
    }
  }
}

// A module holding a file of 0 bytes: the file loads as a file, and an
// unchanged save sizes the module's block by all its entries, so that the
// next module does not overwrite the last bytes of this one.
TEST(PatchSavers, AZeroByteFileStaysAFileAndAnUnchangedSaveKeepsTheNextFile) {
  ResetMessagesToDefaults();
  const std::vector<TestModule> modules = {
      {"A", {{"e", {}}, {"b", {'W', 'X', 'Y', 'Z'}}}, false},
      {"B", {{"c", {'1', '2', '3'}}}, false}};
  for (int kind = 43; kind <= 47; ++kind) {
    SCOPED_TRACE(kind);
    ScratchDir dir;
    auto run = LoadBytes(dir, kind, BuildTestPatch(kind, {PatchSection{kind == 43 ? 1u : 0u, modules, {}}}), "p.bin");
    ASSERT_TRUE(run->fw->Loaded);
    const TTreeNode* empty = run->tree.GetFirstNode()->Item(0)->Item(0)->Item(0);
    ASSERT_EQ(empty->Text(), "e");
    EXPECT_FALSE(empty->IsDirectory());
    EXPECT_EQ(empty->Data()->Size, 0);
    const std::string want = Dump(*run);
    ASSERT_TRUE(SaveTo(*run, dir.Path("saved.bin")));
    EXPECT_EQ(Dump(*LoadBytes(dir, kind, FileBytes(dir.Path("saved.bin")), "saved.bin")), want);
  }
}

TEST(PatchSavers, DeletedModulesAndRemoteControlTablesDoNotComeBack) {
  ResetMessagesToDefaults();
  for (int kind = 43; kind <= 47; ++kind) {
    SCOPED_TRACE(kind);
    ScratchDir dir;
    auto run = LoadBytes(dir, kind, BuildTestPatch(kind, SectionsOf(kind)), "patch.bin", false);
    ASSERT_TRUE(run->fw->Loaded);
    TTreeNode* root = run->tree.GetFirstNode();
    DeleteSubtree(root->Item(0)->GetFirstChild());  // both modules of the first section
    DeleteNode(root->Item(1)->GetFirstChild());     // the remote-control table
    DeleteNode(root->Item(2)->GetFirstChild());     // the only module of the third
    const std::string want = Dump(*run);
    ASSERT_TRUE(SaveTo(*run, dir.Path("saved.bin")));
    auto again = LoadBytes(dir, kind, FileBytes(dir.Path("saved.bin")), "saved.bin");
    ASSERT_TRUE(again->fw->Loaded);
    EXPECT_EQ(Dump(*again), want);
  }
}

TEST(PatchSavers, ASectionWhoseRemoteControlTableMadeWayForAModuleReloadsTheModule) {
  ResetMessagesToDefaults();
  for (int kind = 43; kind <= 47; ++kind) {
    SCOPED_TRACE(kind);
    ScratchDir dir;
    auto run = LoadBytes(dir, kind, BuildTestPatch(kind, SectionsOf(kind)), "patch.bin", false);
    ASSERT_TRUE(run->fw->Loaded);
    TTreeNode* section = run->tree.GetFirstNode()->Item(1);
    DeleteNode(section->GetFirstChild());
    TTreeNode* module = AddFileNode(nullptr, 0, "KEYS", section, run->tree);
    AddFileNode(reinterpret_cast<const std::uint8_t*>("keymap"), 6, "keys.dat", module, run->tree);
    const std::string want = Dump(*run);
    ASSERT_TRUE(SaveTo(*run, dir.Path("saved.bin")));
    EXPECT_EQ(Dump(*LoadBytes(dir, kind, FileBytes(dir.Path("saved.bin")), "saved.bin")), want);
  }
}

TEST(PatchSavers, ASectionThatDoesNotFitRefusesTheSaveAndWritesNothing) {
  ResetMessagesToDefaults();
  for (int kind : {43, 45, 46}) {
    SCOPED_TRACE(kind);
    ScratchDir dir;
    auto run = LoadBytes(dir, kind, BuildTestPatch(kind, SectionsOf(kind)), "patch.bin");
    ASSERT_TRUE(run->fw->Loaded);
    TTreeNode* module = run->tree.GetFirstNode()->Item(0)->Item(0);
    const std::vector<std::uint8_t> big(0x10000 - 100, 0x5A);
    AddFileNode(big.data(), static_cast<std::int32_t>(big.size()), "big.dat", module, run->tree);
    EXPECT_FALSE(SaveTo(*run, dir.Path("saved.bin")));
    EXPECT_TRUE(run->prompter.WasAsked(7));
    EXPECT_FALSE(std::filesystem::exists(dir.Path("saved.bin")));
  }
  // Seventeen modules do not fit the offset table of sixteen.
  ScratchDir dir;
  auto run = LoadBytes(dir, 44, BuildTestPatch(44, SectionsOf(44)), "patch.bin");
  TTreeNode* section = run->tree.GetFirstNode()->Item(0);
  while (section->Count() < 17) {
    TTreeNode* m = AddFileNode(nullptr, 0, std::string(1, static_cast<char>('A' + section->Count())), section, run->tree);
    AddFileNode(reinterpret_cast<const std::uint8_t*>("abcd"), 4, "x.dat", m, run->tree);
  }
  EXPECT_FALSE(SaveTo(*run, dir.Path("saved.bin")));
  EXPECT_FALSE(std::filesystem::exists(dir.Path("saved.bin")));
}

// A file lying directly in a section (not its remote-control table) has no
// place in the section's layout: the save is refused instead of losing it.
TEST(PatchSavers, AFileDirectlyInASectionRefusesTheSaveAndWritesNothing) {
  ResetMessagesToDefaults();
  for (int kind = 43; kind <= 47; ++kind) {
    SCOPED_TRACE(kind);
    ScratchDir dir;
    auto run = LoadBytes(dir, kind, BuildTestPatch(kind, SectionsOf(kind)), "patch.bin");
    ASSERT_TRUE(run->fw->Loaded);
    TTreeNode* section = run->tree.GetFirstNode()->Item(0);
    const std::vector<std::uint8_t> bytes(100, 0x33);
    AddFileNode(bytes.data(), static_cast<std::int32_t>(bytes.size()), "LOOSE.DAT", section, run->tree);
    EXPECT_FALSE(SaveTo(*run, dir.Path("saved.bin")));
    ASSERT_FALSE(run->prompter.asked.empty());
    EXPECT_NE(run->prompter.asked.back().text.find("LOOSE.DAT"), std::string::npos);
    EXPECT_FALSE(std::filesystem::exists(dir.Path("saved.bin")));
  }
}

// "CANAL_P.RCU" beside modules in one section was saved over the modules'
// offset table, and the modules were gone on reload; a section beyond the
// file's sections had no place. Both refuse the save naming the section.
TEST(PatchSavers, ASectionHoldingTheRemoteControlTableBesideModulesOrBeyondTheFileRefusesTheSave) {
  ResetMessagesToDefaults();
  for (int kind = 43; kind <= 47; ++kind) {
    SCOPED_TRACE(kind);
    ScratchDir dir;
    auto run = LoadBytes(dir, kind, BuildTestPatch(kind, SectionsOf(kind)), "patch.bin");
    ASSERT_TRUE(run->fw->Loaded);
    TTreeNode* root = run->tree.GetFirstNode();
    TTreeNode* section = root->Item(0);
    const std::vector<std::uint8_t> table = RcuFile(30);
    TTreeNode* rcu =
        AddFileNode(table.data(), static_cast<std::int32_t>(table.size()), "CANAL_P.RCU", section, run->tree);
    EXPECT_FALSE(SaveTo(*run, dir.Path("saved.bin")));
    EXPECT_EQ(run->prompter.asked.back().text, Msg(7) + "\r\n" + section->Text());
    EXPECT_FALSE(std::filesystem::exists(dir.Path("saved.bin")));
    DeleteNode(rcu);
    AddFileNode(nullptr, 0, "EXTRA", root, run->tree);
    EXPECT_FALSE(SaveTo(*run, dir.Path("saved.bin")));
    EXPECT_EQ(run->prompter.asked.back().text, Msg(556) + "\r\nEXTRA");
    EXPECT_FALSE(std::filesystem::exists(dir.Path("saved.bin")));
  }
}

TEST(PatchSavers, SonyCleanUpStaysInsideTheFileAndKeepsTheBytesOutsideThePatchArea) {
  ResetMessagesToDefaults();
  {  // a one-section file: the 0x70000-byte clean-up is cut at the file's end
    ScratchDir dir;
    auto run = LoadBytes(dir, 45, BuildTestPatch(45, {PatchSection{0, TwoPatchModules(), {}}}), "p.bin", true);
    ASSERT_TRUE(run->fw->Loaded);
    const std::string want = Dump(*run);
    ASSERT_TRUE(SaveTo(*run, dir.Path("saved.bin")));
    const auto saved = FileBytes(dir.Path("saved.bin"));
    EXPECT_EQ(saved.size(), 0x10000u);
    EXPECT_EQ(Dump(*LoadBytes(dir, 45, saved, "saved.bin")), want);
  }
  {  // a whole flash: the first 0x170000 bytes are written back unchanged
    ScratchDir dir;
    PatchOptions options;
    options.wholeSonyFlash = true;
    const auto original = BuildTestPatch(45, {PatchSection{0, TwoPatchModules(), {}}}, options);
    auto run = LoadBytes(dir, 45, original, "p.bin", true);
    ASSERT_TRUE(run->fw->Loaded);
    DeleteNode(run->tree.GetFirstNode()->Item(0)->Item(1));
    ASSERT_TRUE(SaveTo(*run, dir.Path("saved.bin")));
    const auto saved = FileBytes(dir.Path("saved.bin"));
    ASSERT_EQ(saved.size(), original.size());
    EXPECT_EQ(0, std::memcmp(saved.data(), original.data(), 0x170000));
  }
}

TEST(PatchSavers, StrongSectionNumbersComeFromTheNamesAndMustBeZeroToSix) {
  ResetMessagesToDefaults();
  ScratchDir dir;
  // Section 3 has no record: no node, and the saved file still has none.
  const auto original = BuildTestPatch(47, {PatchSection{0, TwoPatchModules(), {}}, PatchSection{5, TwoPatchModules(), {}}});
  auto run = LoadBytes(dir, 47, original, "p.bin");
  ASSERT_TRUE(run->fw->Loaded);
  TTreeNode* root = run->tree.GetFirstNode();
  ASSERT_EQ(root->Count(), 2);
  EXPECT_EQ(root->Item(1)->Text(), Msg(32) + "-05");
  ASSERT_TRUE(SaveTo(*run, dir.Path("saved.bin")));
  EXPECT_EQ(FileBytes(dir.Path("saved.bin")).size(), original.size());

  root->Item(1)->SetText(Msg(32) + "-07");
  EXPECT_FALSE(SaveTo(*run, dir.Path("bad.bin")));
  EXPECT_FALSE(std::filesystem::exists(dir.Path("bad.bin")));
  root->Item(1)->SetText("Section");
  EXPECT_FALSE(SaveTo(*run, dir.Path("bad.bin")));
  EXPECT_FALSE(std::filesystem::exists(dir.Path("bad.bin")));
}

TEST(PatchSavers, AFileThatCannotBeWrittenIsReportedAsAFailure) {
  ResetMessagesToDefaults();
  ScratchDir dir;
  auto run = LoadBytes(dir, 44, BuildTestPatch(44, SectionsOf(44)), "patch.bin");
  ASSERT_TRUE(run->fw->Loaded);
  EXPECT_FALSE(SaveTo(*run, dir.Path("missing-folder") / "saved.bin"));
  EXPECT_TRUE(run->prompter.WasAsked(kMsgUnableToWrite));
  // The same report as the image savers give.
  ASSERT_FALSE(run->prompter.asked.empty());
  EXPECT_NE(run->prompter.asked.back().text.find("Unable to write to"), std::string::npos);
  EXPECT_FALSE(std::filesystem::exists(dir.Path("missing-folder")));
}

}  // namespace
}  // namespace vespera::testimage
