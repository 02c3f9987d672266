// Inserting files, new directories, the 8.3 cut and the section rules.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include "base/messages/LangMessages.h"
#include "base/messages/MessageIds.h"
#include "base/messages/Prompter.h"
#include "base/testing/TestDir.h"
#include "firmware/pack/Pack.h"
#include "firmware/testing/TreeFixture.h"
#include "firmware/tree/TreeHelpers.h"
#include "shell/core/TreeEdits.h"

namespace vespera::shell {
namespace {

using ui::testing::Dir;
using ui::testing::File;
using ui::testing::FileOfSize;

// Stands in for the window around an insert and records what the insert asks of it: `closed` lists
// every node whose editor it was asked to close, `refuse` makes each such request fail, `modified`
// holds the last flag passed to SetModified, and `statusRefreshes` counts status refreshes.
struct RecordingHost : InsertHost {
  std::vector<const TTreeNode*> closed;
  bool refuse = false;
  bool modified = false;
  int statusRefreshes = 0;
  // Records the node even when refusing, so a test can check which node's editor an insert tried
  // to close before replacing it.
  bool CloseNodeEditor(TTreeNode* node) override {
    closed.push_back(node);
    return !refuse;
  }
  void SetModified(bool m) override { modified = m; }
  void RefreshNodeStatus() override { ++statusRefreshes; }
};

// Each test builds its own tree and its own scripted prompter. The messages are reset first, so
// Msg(n) gives the default texts that the expected strings are built from.
class TreeEdits : public ::testing::Test {
 protected:
  void SetUp() override { ResetMessagesToDefaults(); }

  // The temporary stream is closed at the end of the statement, so the file holds all `size` bytes
  // before its path is returned.
  std::string Write(const std::string& name, std::size_t size, char fill = 'x') {
    const auto path = dir_.path() / name;
    std::ofstream(path, std::ios::binary) << std::string(size, fill);
    return path.string();
  }

  // Targets the fixture's tree by default; tests that build another tree overwrite `tree`
  // afterwards.
  InsertRequest Request(TTreeNode* selected, std::vector<std::string> paths, bool pack = false) {
    InsertRequest r;
    r.tree = &tree_;
    r.selected = selected;
    r.paths = std::move(paths);
    r.pack = pack;
    // The same word the tests use to name sections ("Msg(32)-00"), so the insert treats those
    // directories as sections.
    r.sectionWord = Msg(32);
    return r;
  }

  TestDir dir_{"edits"};
  TTreeModel tree_;
  ScriptedPrompter prompter_;
  // Declared after `prompter_`, so it is destroyed first and never points at a prompter that has
  // already been destroyed.
  ScopedPrompter scope_{&prompter_};
  RecordingHost host_;
};

// The stem is cut to 8 characters and the extension to 3: "averylongname.panel" becomes
// "averylon.pan". Names with a second dot, names with a trailing dot and the empty name are kept
// as they are.
TEST(RecortaNombre, CutsNamesToEightDotThree) {
  const std::pair<const char*, const char*> cases[] = {
      {"abcdefghij.pan", "abcdefgh.pan"}, {"abc.cpi", "abc.cpi"},       {"abcdefghijk", "abcdefgh"},
      {"a.panel", "a.pan"},               {"averylongname.panel", "averylon.pan"}, {"x.y.z", "x.y.z"},
      {"abcdefgh.", "abcdefgh."},         {"", ""},
  };
  for (auto [in, out] : cases) EXPECT_EQ(RecortaNombre(in), out) << in;
}

TEST_F(TreeEdits, DirectoryAndSectionSizesFollowTheRoundingRule) {
  TTreeNode* root = Dir(tree_, nullptr, "p.bin");
  TTreeNode* a = Dir(tree_, root, "Section-00");
  FileOfSize(tree_, a, "f", 3);
  Dir(tree_, a, "sub");
  EXPECT_EQ(DirectorySize(a), 40u);  // 23 + 16 = 39, rounded behind the directory
  TTreeNode* b = Dir(tree_, root, "Section-01");
  Dir(tree_, b, "sub");
  FileOfSize(tree_, b, "f", 3);
  EXPECT_EQ(DirectorySize(b), 39u);  // 16, then 23: a file never rounds
  // The first child of b is "sub", so SectionSize of a node inside a section measures the whole
  // enclosing section: 39 + 32.
  EXPECT_EQ(SectionSize(b->GetFirstChild()), 39u + 32u);
  EXPECT_EQ(SectionSize(root), DirectorySize(root) + 32u);
}

TEST_F(TreeEdits, SectionRoomDecidesAnUnpackedInsert) {
  TTreeNode* root = Dir(tree_, nullptr, "p.bin");
  TTreeNode* section = Dir(tree_, root, Msg(32) + "-00");
  TTreeNode* module = Dir(tree_, section, "CODE");
  // SectionSize = 32 + the module's 16 + (filler + 20), rounded to 4: 65416 + 120 is one too many.
  TTreeNode* filler = FileOfSize(tree_, module, "fill.dat", 65416 - 16 - 32 - 20);
  ASSERT_EQ(SectionSize(module), 65416u);
  const std::string file = Write("c.dat", 100);
  // The insert returns how many files it stored: 0 here, and the prompter's last message is id 7.
  EXPECT_EQ(InsertFilesSectioned(Request(module, {file}), host_), 0);
  EXPECT_EQ(prompter_.LastMessageId(), 7);
  EXPECT_TRUE(host_.modified);  // marked modified although refused

  // A section of directories measures a multiple of 4: 65412 + 120 is the last size accepted.
  const std::vector<std::uint8_t> smaller(static_cast<std::size_t>(filler->Data()->Size) - 4, 1);
  // Shrinks the same filler node by 4 bytes instead of replacing it, so only the section size
  // changes.
  filler->Data()->Assign(smaller.data(), static_cast<std::int32_t>(smaller.size()));
  ASSERT_EQ(SectionSize(module), 65412u);
  prompter_.asked.clear();
  EXPECT_EQ(InsertFilesSectioned(Request(module, {file}), host_), 1);
  EXPECT_TRUE(prompter_.asked.empty());
  EXPECT_EQ(module->GetLastChild()->Text(), "c.dat");
  // 65412 + 100 + 20 = 65532, the largest multiple of 4 below 65536.
  EXPECT_EQ(SectionSize(module), 65532u);
}

TEST_F(TreeEdits, ReplacingInAFullSectionCountsTheOldSize) {
  TTreeNode* root = Dir(tree_, nullptr, "p.bin");
  TTreeNode* section = Dir(tree_, root, Msg(32) + "-00");
  TTreeNode* module = Dir(tree_, section, "CODE");
  TTreeNode* old = FileOfSize(tree_, module, "x.dat", 200);
  // Filler is 65112 bytes: 32 + 16 + (200 + 20) + (65112 + 20) = 65400.
  FileOfSize(tree_, module, "fill.dat", 65400 - 16 - 32 - 20 - 220);
  ASSERT_EQ(SectionSize(module), 65400u);
  // Answers the overwrite question for x.dat. Without it, the clash would not be replaced.
  prompter_.answers = {Answer::Yes};
  // Counting the new file's full 320 would give 65720, which is refused. Subtracting the old 200
  // first gives 65500, which fits.
  EXPECT_EQ(InsertFilesSectioned(Request(module, {Write("x.dat", 300)}), host_), 1);  // 65400 - 200 + 300
  ASSERT_EQ(host_.closed.size(), 1u);
  EXPECT_EQ(host_.closed[0], old);
  // The new file takes the old node's place, first among the children, and the child count stays
  // at 2.
  EXPECT_EQ(module->GetFirstChild()->Text(), "x.dat");
  EXPECT_EQ(module->GetFirstChild()->Data()->Size, 300);
  EXPECT_EQ(module->Count(), 2);
  EXPECT_EQ(prompter_.asked[0].buttons, Buttons::YesNoAll);
  EXPECT_EQ(prompter_.asked[0].text, Msg(8) + " x.dat\r\n" + Msg(9));
}

TEST_F(TreeEdits, SectionsTakeOnlyTheRemoteControlTableAndNeverPackIt) {
  TTreeNode* root = Dir(tree_, nullptr, "p.bin");
  TTreeNode* section = Dir(tree_, root, Msg(32) + "-00");
  const std::string rcu = Write("canal_p.rcu", 50), script = Write("x.cpi", 50);
  // Only the table is stored, even with packing asked for. The script is refused, yet the call
  // still reports 1.
  EXPECT_EQ(InsertFilesSectioned(Request(section, {rcu, script}, true), host_), 1);
  ASSERT_EQ(section->Count(), 1);
  EXPECT_EQ(section->GetFirstChild()->Text(), "canal_p.rcu");
  EXPECT_EQ(section->GetFirstChild()->Data()->Size, 50);  // stored as it is
  // The other file is refused with the message the save would give.
  ASSERT_EQ(prompter_.asked.size(), 1u);
  EXPECT_EQ(prompter_.asked[0].messageId, kMsgLooseFileInSection);
  EXPECT_EQ(prompter_.asked[0].text, Msg(kMsgLooseFileInSection) + "\r\n" + Msg(32) + "-00/x.cpi");
  // The root takes nothing, so the call reports 0.
  EXPECT_EQ(InsertFilesSectioned(Request(root, {rcu}), host_), 0);  // the root takes nothing

  // "patch" is never packed in a sectioned image, but packed in a volume image.
  TTreeNode* module = Dir(tree_, section, "CODE");
  const std::string patch = Write("patch", 400, 'p');
  // With packing on, the 400 bytes are still stored as they are in a sectioned image.
  EXPECT_EQ(InsertFilesSectioned(Request(module, {patch}, true), host_), 1);
  EXPECT_EQ(module->GetFirstChild()->Data()->Size, 400);
  TTreeModel volume;
  TTreeNode* vroot = Dir(volume, nullptr, "v.bin");
  TTreeNode* vmod = Dir(volume, vroot, "boot");
  InsertRequest r = Request(vmod, {patch}, true);
  // Request points at the fixture's tree, so it is redirected to the volume tree.
  r.tree = &volume;
  EXPECT_EQ(InsertFiles(r, host_), 1);
  // Stored smaller than 400 bytes; unpacking must still give back all 400 'p' bytes.
  EXPECT_LT(vmod->GetFirstChild()->Data()->Size, 400);
  const auto unpacked = UnpackBytes(vmod->GetFirstChild()->Data()->data(), vmod->GetFirstChild()->Data()->Size);
  EXPECT_EQ(unpacked, std::vector<std::uint8_t>(400, 'p'));
}

// A section holds its modules or its remote-control table: the table is
// stored from the section's first byte, over the modules' offset table.
// Inserting one beside the other is refused as the save refuses it.
TEST_F(TreeEdits, ASectionTakesNoRemoteControlTableBesideModulesAndNoModuleBesideIt) {
  TTreeNode* root = Dir(tree_, nullptr, "p.bin");
  TTreeNode* withModules = Dir(tree_, root, Msg(32) + "-00");
  Dir(tree_, withModules, "CODE");
  TTreeNode* withTable = Dir(tree_, root, Msg(32) + "-01");
  File(tree_, withTable, "CANAL_P.RCU", {'u', 'c', 'r'});
  // The table is refused in a section that already has a module, and the message names that
  // section.
  EXPECT_EQ(InsertFilesSectioned(Request(withModules, {Write("CANAL_P.RCU", 60)}), host_), 0);
  EXPECT_EQ(withModules->Count(), 1);
  EXPECT_EQ(prompter_.LastMessageId(), kMsgNoRoomInSection);
  EXPECT_EQ(prompter_.asked.back().text, Msg(kMsgNoRoomInSection) + "\r\n" + Msg(32) + "-00");
  // NewSectionDirectory reads the directory name "KEYS" from the prompter and is refused in the
  // section that holds the table.
  prompter_.inputs = {std::string("KEYS")};
  EXPECT_FALSE(NewSectionDirectory(tree_, withTable, host_));
  EXPECT_EQ(withTable->Count(), 1);
  EXPECT_EQ(prompter_.asked.back().text, Msg(kMsgNoRoomInSection) + "\r\n" + Msg(32) + "-01");
}

TEST_F(TreeEdits, VolumeInsertAdaptsExtensionsToTheImage) {
  TTreeNode* root = Dir(tree_, nullptr, "v.bin");
  TTreeNode* boot = Dir(tree_, root, "boot");
  File(tree_, boot, "main.cpz", {1, 2, 3});
  TTreeNode* menus = Dir(tree_, root, "MENUS");
  InsertRequest r = Request(menus, {Write("menu.cpi", 10), Write("MENU2.CPI", 10), Write("data.bin", 10)});
  EXPECT_EQ(InsertFiles(r, host_), 3);
  ASSERT_EQ(menus->Count(), 3);
  EXPECT_EQ(menus->Item(0)->Text(), "menu.cpz");
  EXPECT_EQ(menus->Item(1)->Text(), "MENU2.CPI");  // upper-case extensions stay
  EXPECT_EQ(menus->Item(2)->Text(), "data.bin");
  // While the image holds main.cpz, lower-case extensions take the "z" form: ".paa" becomes
  // ".paz".
  EXPECT_EQ(AdaptExtension("x.paa", root), "x.paz");
  // Renaming that file to main.cpi switches the image's form, so ".luz" goes back to ".lut".
  boot->GetFirstChild()->SetText("main.cpi");
  EXPECT_EQ(AdaptExtension("x.luz", root), "x.lut");
  // The request is reused with the `menus` selection, and the flag lowers the whole name.
  r.lowercase = true;
  r.paths = {Write("LOGO.IMA", 5)};
  EXPECT_EQ(InsertFiles(r, host_), 1);
  EXPECT_EQ(menus->GetLastChild()->Text(), "logo.ima");
  EXPECT_EQ(InsertFiles(Request(root, {Write("z.dat", 5)}), host_), 0);  // not into the root
}

TEST_F(TreeEdits, NoToAllEndsTheRunAndYesToAllStopsAsking) {
  TTreeNode* root = Dir(tree_, nullptr, "v.bin");
  TTreeNode* m = Dir(tree_, root, "boot");
  File(tree_, m, "a.dat", {1});
  File(tree_, m, "X.CPZ", {2});  // clashes with x.cpi: the last letter of an object name is free
  const std::string a = Write("a.dat", 4), x = Write("x.cpi", 4), b = Write("b.dat", 4);
  // The first clash is a.dat. NoToAll declines it and ends the run, so b.dat, which has no clash,
  // is not stored either.
  prompter_.answers = {Answer::NoToAll};
  EXPECT_EQ(InsertFiles(Request(m, {a, b}), host_), 0);
  EXPECT_EQ(m->Count(), 2);
  EXPECT_EQ(prompter_.asked.size(), 1u);

  prompter_.asked.clear();
  // One question, for a.dat. YesToAll then replaces X.CPZ without asking and adds b.dat: 3 stored.
  prompter_.answers = {Answer::YesToAll};
  EXPECT_EQ(InsertFiles(Request(m, {a, x, b}), host_), 3);
  EXPECT_EQ(prompter_.asked.size(), 1u);
  ASSERT_EQ(m->Count(), 3);
  // The replacement keeps X.CPZ's place at index 1 but takes the chosen file's name and its 4
  // bytes.
  EXPECT_EQ(m->Item(1)->Text(), "x.cpi");
  EXPECT_EQ(m->Item(1)->Data()->Size, 4);

  // An editor that refuses to close keeps its node, and the user is told.
  host_.refuse = true;
  prompter_.answers = {Answer::Yes};
  EXPECT_EQ(InsertFiles(Request(m, {Write("a.dat", 9)}), host_), 0);
  EXPECT_EQ(m->Item(0)->Data()->Size, 4);
  EXPECT_EQ(prompter_.LastMessageId(), 11);
}

TEST_F(TreeEdits, YesToAllThenAFullSectionRefusesThatFileAndGoesOn) {
  TTreeNode* root = Dir(tree_, nullptr, "p.bin");
  TTreeNode* section = Dir(tree_, root, Msg(32) + "-00");
  TTreeNode* m = Dir(tree_, section, "CODE");
  FileOfSize(tree_, m, "a.dat", 10);
  FileOfSize(tree_, m, "b.dat", 10);
  FileOfSize(tree_, m, "fill.dat", 65000);
  prompter_.answers = {Answer::YesToAll};
  // a.dat, grown from 10 to 20 bytes, fits. A 1000-byte b.dat would push a section already past
  // 65100 bytes beyond 65535, so only b is refused and the call reports 1.
  EXPECT_EQ(InsertFilesSectioned(Request(m, {Write("a.dat", 20), Write("b.dat", 1000)}), host_), 1);
  EXPECT_EQ(m->Item(0)->Data()->Size, 20);
  EXPECT_EQ(m->Item(1)->Data()->Size, 10);
  EXPECT_EQ(prompter_.asked.size(), 2u);  // one question, then message 7
  EXPECT_EQ(prompter_.LastMessageId(), 7);
}

// A chosen file's name is checked as the tree will hold it, without the "~" a reserved device
// name carries on disk: "~.." and "~." would make nodes named ".." and ".", and "~com1" is the
// file com1 that the module already holds.
TEST_F(TreeEdits, InsertChecksTheNameTheTreeWillHold) {
  using InsertFn = int (*)(const InsertRequest&, InsertHost&);
  // Both insert functions must apply the same name checks.
  const std::pair<const char*, InsertFn> inserts[] = {{"volume", InsertFiles}, {"sectioned", InsertFilesSectioned}};
  for (const auto& [what, insert] : inserts) {
    SCOPED_TRACE(what);
    // A fresh tree on each pass, so the first pass's inserts do not meet the second's. The
    // prompter is shared, so its record of questions is cleared below.
    TTreeModel tree;
    TTreeNode* root = Dir(tree, nullptr, "p.bin");
    TTreeNode* module = Dir(tree, Dir(tree, root, Msg(32) + "-00"), "CODE");
    File(tree, module, "com1", {1});
    // "~.." and "~." are refused with kMsgIncorrectName. "~ok.dat" is stored as ok.dat, which
    // makes the 1.
    InsertRequest request = Request(module, {Write("~..", 2), Write("~.", 3), Write("~ok.dat", 4)});
    request.tree = &tree;
    prompter_.asked.clear();
    EXPECT_EQ(insert(request, host_), 1);
    ASSERT_EQ(module->Count(), 2);
    EXPECT_EQ(module->Item(1)->Text(), "ok.dat");
    EXPECT_EQ(module->Item(1)->Data()->Size, 4);
    ASSERT_EQ(prompter_.asked.size(), 2u);
    for (std::size_t i = 0; i < 2; ++i) {
      EXPECT_EQ(prompter_.asked[i].messageId, kMsgIncorrectName);
      EXPECT_EQ(prompter_.asked[i].text, Msg(kMsgIncorrectName) + (i == 0 ? " ~.." : " ~."));
    }

    // "~com1" meets com1: the question names it, and Yes replaces it.
    request.paths = {Write("~com1", 5)};
    prompter_.asked.clear();
    prompter_.answers = {Answer::Yes};
    EXPECT_EQ(insert(request, host_), 1);
    ASSERT_EQ(prompter_.asked.size(), 1u);
    EXPECT_EQ(prompter_.asked[0].messageId, kMsgAlreadyThere);
    EXPECT_NE(prompter_.asked[0].text.find(" com1\r\n"), std::string::npos) << prompter_.asked[0].text;
    // The replacement stays at index 0 with the new 5 bytes, and no third node appears.
    ASSERT_EQ(module->Count(), 2);
    EXPECT_EQ(module->Item(0)->Text(), "com1");
    EXPECT_EQ(module->Item(0)->Data()->Size, 5);
  }
}

TEST_F(TreeEdits, NewDirectoriesFollowTheNameRules) {
  TTreeNode* root = Dir(tree_, nullptr, "p.bin");
  TTreeNode* section = Dir(tree_, root, Msg(32) + "-00");
  // Inputs are consumed one per call in order: 10 characters accepted, 11 too long, a case-only
  // clash with the first name, and "..".
  prompter_.inputs = {std::string("ABCDEFGHIJ"), std::string("ABCDEFGHIJK"), std::string("abcdefghij"),
                      std::string("..")};
  EXPECT_TRUE(NewSectionDirectory(tree_, section, host_));
  EXPECT_EQ(prompter_.inputCaptions.back(), Msg(28));
  EXPECT_EQ(prompter_.inputPrompts.back(), Msg(29) + " ");
  EXPECT_EQ(prompter_.inputInitials.back(), Msg(230));
  for (int i = 0; i < 3; ++i) EXPECT_FALSE(NewSectionDirectory(tree_, section, host_));  // long, clash, unsafe
  EXPECT_EQ(section->Count(), 1);
  // Only the last refusal's message id is checked.
  EXPECT_EQ(prompter_.LastMessageId(), 231);

  TTreeModel volume;
  TTreeNode* vroot = Dir(volume, nullptr, "v.bin");
  TTreeNode* boot = Dir(volume, vroot, "boot");
  TTreeNode* last = File(volume, boot, "last.dat", {7});
  prompter_.inputs = {std::string("ABCDEFGHIJKL"), std::string("ABCDEFGHIJKLM"), std::string("FIRST"),
                      std::string("INNER")};
  EXPECT_TRUE(NewDirectory(volume, boot, host_));   // after the selected module
  EXPECT_EQ(vroot->Item(1)->Text(), "ABCDEFGHIJKL");
  // Volume directories take up to 12 characters. The 12-character name was accepted just above.
  EXPECT_FALSE(NewDirectory(volume, boot, host_));  // 13 characters
  // The root: a new module behind the first, which the image's directory is found by.
  EXPECT_TRUE(NewDirectory(volume, vroot, host_));
  EXPECT_EQ(vroot->Item(0)->Text(), "boot");
  // The root's new module lands at index 1 and moves the 12-character one to index 2.
  EXPECT_EQ(vroot->Item(1)->Text(), "FIRST");
  EXPECT_TRUE(NewDirectory(volume, last, host_));   // the last file: the module's last child
  EXPECT_EQ(boot->GetLastChild()->Text(), "INNER");
  EXPECT_TRUE(boot->GetLastChild()->IsDirectory());
  // Selecting a file makes the new directory the module's last child; the file keeps its data.
  EXPECT_EQ(last->Data()->Size, 1);
}

TEST(MayDelete, KeepsTheRootSectionsAndHdl) {
  // A plain test without the fixture, so it resets the messages itself before calling Msg(32).
  ResetMessagesToDefaults();
  TTreeModel tree;
  TTreeNode* root = Dir(tree, nullptr, "p.bin");
  TTreeNode* section = Dir(tree, root, Msg(32) + "-00");
  TTreeNode* module = Dir(tree, section, "CODE");
  // A second top-level node, beside the image root.
  TTreeNode* hdl = Dir(tree, nullptr, "HDL");
  TTreeNode* proc = File(tree, hdl, "proc_012C", {1, 2, 3});
  // Refused: the image root, a section named with the section word, the HDL node and a file inside
  // it. A module inside a section may be deleted.
  EXPECT_FALSE(MayDelete(root, "p.bin", Msg(32)));
  EXPECT_FALSE(MayDelete(section, "p.bin", Msg(32)));
  EXPECT_FALSE(MayDelete(hdl, "p.bin", Msg(32)));
  EXPECT_FALSE(MayDelete(proc, "p.bin", Msg(32)));
  EXPECT_TRUE(MayDelete(module, "p.bin", Msg(32)));
}

}  // namespace
}  // namespace vespera::shell
