// Drag and drop, label editing, the node clipboard and the sorts.
#include <gtest/gtest.h>

#include "base/messages/LangMessages.h"
#include "base/messages/MessageIds.h"
#include "base/messages/Prompter.h"
#include "firmware/testing/TreeFixture.h"
#include "firmware/tree/TreeHelpers.h"
#include "shell/core/TreeCommands.h"

namespace vespera::shell {
namespace {

using ui::testing::Dir;
using ui::testing::File;
using ui::testing::FileOfSize;
using ui::testing::Proc;

// Texts of the node's direct children, first to last; deeper levels are not included.
std::vector<std::string> Names(const TTreeNode* parent) {
  std::vector<std::string> out;
  for (const TTreeNode* n = parent->GetFirstChild(); n; n = n->GetNextSibling()) out.push_back(n->Text());
  return out;
}
using V = std::vector<std::string>;

class TreeCommands : public ::testing::Test {
 protected:
  // Resets the messages so that Msg(kMsgSection) gives its default text in every test.
  void SetUp() override {
    ResetMessagesToDefaults();
    root_ = Dir(tree_, nullptr, "image.bin");
  }
  // Both views share the same tree. Only the second applies the section rules, as the label, paste
  // and drop tests show.
  TreeImage Volume() { return TreeImage{&tree_, false, Msg(kMsgSection)}; }
  TreeImage Sectioned() { return TreeImage{&tree_, true, Msg(kMsgSection)}; }

  TTreeModel tree_;
  TTreeNode* root_ = nullptr;
  ScriptedPrompter prompter_;
  ScopedPrompter scope_{&prompter_};
};

// Each case rebuilds the tree from scratch and compares the module order after one call. A BOOT
// module, in any case of letters, ends first.
TEST_F(TreeCommands, ModuleSortRunsUntilAPassMovesNothing) {
  const std::vector<std::pair<V, V>> cases = {
      {{"X", "A", "BOOT"}, {"BOOT", "A", "X"}},
      {{"Z", "B", "A"}, {"Z", "A", "B"}},
      {{"BOOT", "Z", "A"}, {"BOOT", "A", "Z"}},
      // Two "BOOT" modules: the second stays where the sort leaves it, and the sort ends.
      {{"M", "boot", "C", "b", "Boot"}, {"boot", "b", "Boot", "C", "M"}},
  };
  for (const auto& [before, after] : cases) {
    tree_.Clear();
    root_ = Dir(tree_, nullptr, "image.bin");
    for (const auto& name : before) Dir(tree_, root_, name);
    SortModulesByName(tree_);
    // The failure message names only the first three modules of each case.
    EXPECT_EQ(Names(root_), after) << before[0] << before[1] << before[2];
  }
}

// Both file sorts run over every module. By type, files group by extension compared without case
// (.cpi, .cpz, .ico, and .PAN beside .pan), and a name with no extension goes last. By name, case
// is also ignored, so sub comes first and y.PAN before Z.pan.
TEST_F(TreeCommands, FileSortsOrderEveryModuleByNameOrType) {
  TTreeNode* m1 = Dir(tree_, root_, "M1");
  TTreeNode* m2 = Dir(tree_, root_, "M2");
  for (const char* n : {"b.ico", "a.cpz", "c.cpi"}) FileOfSize(tree_, m1, n, 4);
  for (const char* n : {"Z.pan", "y.PAN", "sub"}) FileOfSize(tree_, m2, n, 4);
  SortFilesByType(tree_);
  EXPECT_EQ(Names(m1), (V{"c.cpi", "a.cpz", "b.ico"}));
  EXPECT_EQ(Names(m2), (V{"y.PAN", "Z.pan", "sub"}));
  SortFilesByName(tree_);
  EXPECT_EQ(Names(m1), (V{"a.cpz", "b.ico", "c.cpi"}));
  EXPECT_EQ(Names(m2), (V{"sub", "y.PAN", "Z.pan"}));
}

// The proc lambda writes a six-digit address into each procedure's trailer. Sorting by address
// gives 000100, 000200, 001234, and the HDL root ends up as the last root.
TEST_F(TreeCommands, ProcedureSortsReorderInPlaceAndMoveHdlLast) {
  Dir(tree_, root_, "M1");
  TTreeNode* hdl = Dir(tree_, nullptr, "HDL");
  Dir(tree_, nullptr, "Other");
  auto proc = [&](const std::string& name, const std::string& address) {
    TTreeNode* p = Proc(tree_, hdl, name, 4, 0);
    NodeBytes& b = p->Data()->Buffer;
    // trailer digits: number (3) then address (6), before mode and n
    const std::size_t at = static_cast<std::size_t>(p->Data()->Size) - 1 - 1 - 6;
    for (std::size_t i = 0; i < 6; ++i) b[at + i] = static_cast<std::uint8_t>(address[i]);
    return p;
  };
  TTreeNode* high = proc("proc_2", "001234");
  TTreeNode* low = proc("proc_10", "000100");
  TTreeNode* mid = proc("PROC_1", "000200");
  ASSERT_TRUE(SortProceduresByAddress(tree_));
  EXPECT_EQ(Names(hdl), (V{"proc_10", "PROC_1", "proc_2"}));
  // HDL was the second of three roots; the address sort moved it behind Other.
  EXPECT_EQ(tree_.Root(tree_.RootCount() - 1), hdl);
  // The same nodes live on, so an editor window on one of them stays valid.
  EXPECT_EQ(hdl->Item(0), low);
  EXPECT_EQ(hdl->Item(2), high);
  EXPECT_EQ(mid->ImageIndex, kTypeHdlProc);
  // The second root is now "Other": nothing to sort.
  EXPECT_FALSE(SortProceduresByName(tree_));
  // Moving HDL back to index 1 lets the name sort find it. Names compare without case, character
  // by character, so PROC_1 < proc_10 < proc_2.
  tree_.Move(hdl, nullptr, 1);
  ASSERT_TRUE(SortProceduresByName(tree_));
  EXPECT_EQ(Names(hdl), (V{"PROC_1", "proc_10", "proc_2"}));
}

// An HDL root with no procedures is removed, the sort still reports success, and only the image
// root remains.
TEST_F(TreeCommands, ProcedureSortDropsAnEmptyHdl) {
  Dir(tree_, root_, "M1");
  Dir(tree_, nullptr, "HDL");
  EXPECT_TRUE(SortProceduresByName(tree_));
  EXPECT_EQ(tree_.RootCount(), 1);
}

// ShapeLabel keeps at most eight characters before the dot and three after it, and drops a
// trailing dot. It refuses a blank, an empty stem or name, and a byte above ASCII, while + and _
// are accepted.
TEST_F(TreeCommands, ShapeLabelCutsTo83AndRefusesBadNames) {
  const std::vector<std::pair<std::string, std::optional<std::string>>> cases = {
      {"verylongname.cpz", "verylong.cpz"},
      {"abc.cpzx", "abc.cpz"},
      {"abc.", "abc"},
      {"my file.cpz", std::nullopt},
      {"mymodule12", "mymodule"},
      {".cpz", std::nullopt},
      {"", std::nullopt},
      {"a+b_c.x", "a+b_c.x"},
      {"caf\xe9", std::nullopt},
  };
  for (const auto& [typed, shaped] : cases) EXPECT_EQ(ShapeLabel(typed), shaped) << typed;
}

TEST_F(TreeCommands, RenameKeepsNamesUniqueOnALevel) {
  TTreeNode* m = Dir(tree_, root_, "M1");
  TTreeNode* menu = FileOfSize(tree_, m, "menu.cpi", 4);
  FileOfSize(tree_, m, "Other.cpz", 4);
  EXPECT_TRUE(RenameNode(menu, "MENU.CPZ"));  // only case and the last letter: no clash with itself
  EXPECT_EQ(menu->Text(), "MENU.CPZ");
  EXPECT_EQ(menu->ImageIndex, kTypeScript);
  EXPECT_FALSE(RenameNode(menu, "other.cpi"));
  EXPECT_EQ(prompter_.LastMessageId(), kMsgNameTaken);
  EXPECT_FALSE(RenameNode(menu, "bad name"));
  EXPECT_EQ(prompter_.LastMessageId(), kMsgNameNotValid);
  EXPECT_EQ(menu->Text(), "MENU.CPZ");
  // A module name is shaped like any other label, cut here to eight characters, and keeps icon 0.
  EXPECT_TRUE(RenameNode(m, "mymodule12"));
  EXPECT_EQ(m->Text(), "mymodule");
  EXPECT_EQ(m->ImageIndex, 0);
}

// Roots, the HDL node and its procedures are never editable and are never offered a popup. A
// section is editable only in a plain volume, while a directory inside it stays editable in a
// sectioned image.
TEST_F(TreeCommands, LabelEditingAndPopupSkipRootsProceduresAndSections) {
  TTreeNode* s = Dir(tree_, root_, Msg(kMsgSection) + "-00");
  TTreeNode* d = Dir(tree_, s, "DIR");
  TTreeNode* hdl = Dir(tree_, nullptr, "HDL");
  TTreeNode* p = Proc(tree_, hdl, "proc_1", 4, 0);
  for (TTreeNode* n : {root_, hdl, p}) {
    EXPECT_FALSE(MayEditLabel(Volume(), n)) << n->Text();
    EXPECT_FALSE(PopupOffered(tree_, n)) << n->Text();
  }
  EXPECT_FALSE(PopupOffered(tree_, nullptr));
  EXPECT_TRUE(MayEditLabel(Volume(), s));
  EXPECT_FALSE(MayEditLabel(Sectioned(), s));
  EXPECT_TRUE(MayEditLabel(Sectioned(), d));
  EXPECT_TRUE(PopupOffered(tree_, s));
}

TEST_F(TreeCommands, PasteNamesCopiesUniquelyBesideTheCopiedFile) {
  TTreeNode* m = Dir(tree_, root_, "M1");
  TTreeNode* menu = File(tree_, m, "menu.cpz", {1, 2, 3});
  FileOfSize(tree_, m, "last.pan", 2);
  NodeClipboard clip;
  EXPECT_FALSE(clip.Copy(m));
  ASSERT_TRUE(clip.Copy(menu));
  // Copy refuses a directory. The first paste onto the copied file puts men0.cpz right after it,
  // with the copied bytes and the script icon.
  TTreeNode* first = clip.Paste(Volume(), menu);
  ASSERT_TRUE(first);
  EXPECT_EQ(Names(m), (V{"menu.cpz", "men0.cpz", "last.pan"}));
  EXPECT_EQ(first->Data()->Size, 3);
  EXPECT_EQ(first->Data()->Buffer[2], 3);
  EXPECT_EQ(first->ImageIndex, kTypeScript);
  for (int i = 0; i < 16; ++i) ASSERT_TRUE(clip.Paste(Volume(), menu));
  EXPECT_EQ(m->Item(1)->Text(), "men10.cpz");  // the seventeenth copy, pasted right after menu.cpz
  EXPECT_EQ(clip.Name(), "menu.cpz");
  // Into a directory: appended as its last child, unique there too.
  TTreeNode* other = Dir(tree_, root_, "M2");
  // M2 already holds MENU.CPI, which clashes with menu.cpz under the case and last-letter rule, so
  // the pasted copy must take another name there.
  FileOfSize(tree_, other, "MENU.CPI", 1);
  TTreeNode* into = clip.Paste(Volume(), other);
  ASSERT_TRUE(into);
  EXPECT_EQ(into->Parent(), other);
  EXPECT_FALSE(FindClash(other->GetFirstChild(), "menu.cpz") == into);
}

// The predicate tells Cut whether a node is in use. When it is, Cut shows kMsgNodeInUse and leaves
// both the tree and the clipboard untouched. Otherwise the node leaves the tree, and the kept
// record pastes back under the same name.
TEST_F(TreeCommands, CutRefusesAFileInUseAndRemovesOtherwise) {
  TTreeNode* m = Dir(tree_, root_, "M1");
  TTreeNode* a = FileOfSize(tree_, m, "a.pan", 2);
  NodeClipboard clip;
  EXPECT_FALSE(clip.Cut(a, [](const TTreeNode*) { return true; }));
  EXPECT_EQ(prompter_.LastMessageId(), kMsgNodeInUse);
  EXPECT_EQ(m->Count(), 1);
  EXPECT_FALSE(clip.HasRecord());
  EXPECT_TRUE(clip.Cut(a, [](const TTreeNode*) { return false; }));
  EXPECT_EQ(m->Count(), 0);
  EXPECT_TRUE(clip.HasRecord());
  TTreeNode* pasted = clip.Paste(Volume(), m);
  ASSERT_TRUE(pasted);
  EXPECT_EQ(pasted->Text(), "a.pan");
}

TEST_F(TreeCommands, PasteInASectionedImageKeepsTheSectionRules) {
  TTreeNode* s = Dir(tree_, root_, Msg(kMsgSection) + "-00");
  TTreeNode* d = Dir(tree_, s, "DIR");
  TTreeNode* big = FileOfSize(tree_, d, "big.dat", 40000);
  NodeClipboard clip;
  ASSERT_TRUE(clip.Copy(big));
  EXPECT_EQ(clip.Paste(Sectioned(), big), nullptr);  // 2 x 40000 bytes do not fit in 64 KB
  EXPECT_EQ(prompter_.LastMessageId(), kMsgNoRoomInSection);
  EXPECT_EQ(d->Count(), 1);
  // A section takes no file but its remote-control table, and that only
  // while it holds no modules: refused as the save refuses them.
  EXPECT_EQ(clip.Paste(Sectioned(), s), nullptr);
  EXPECT_EQ(prompter_.LastMessageId(), kMsgLooseFileInSection);
  // The refusal text is the message, a CRLF, and the copied file's path under the section.
  EXPECT_EQ(prompter_.asked.back().text, Msg(kMsgLooseFileInSection) + "\r\n" + s->Text() + "/big.dat");
  TTreeNode* small = FileOfSize(tree_, d, "small.dat", 10);
  ASSERT_TRUE(clip.Copy(small));
  EXPECT_NE(clip.Paste(Sectioned(), small), nullptr);
  TTreeNode* table = FileOfSize(tree_, d, "CANAL_P.RCU", 10);
  ASSERT_TRUE(clip.Copy(table));
  // The section already holds DIR, so the remote-control table is refused; this message names only
  // the section.
  EXPECT_EQ(clip.Paste(Sectioned(), s), nullptr);
  EXPECT_EQ(prompter_.asked.back().text, Msg(kMsgNoRoomInSection) + "\r\n" + s->Text());
  EXPECT_EQ(s->Count(), 1);
}

// A node dropped on a sibling below it lands just after the target, and on one above it just
// before. A drop on a directory appends the node as the last child. Drops onto the image root, of
// a directory onto a file, and of a directory onto its own child are refused.
TEST_F(TreeCommands, DropWithinAModuleAndOntoADirectory) {
  TTreeNode* m1 = Dir(tree_, root_, "M1");
  TTreeNode* a = FileOfSize(tree_, m1, "a.pan", 2);
  TTreeNode* b = FileOfSize(tree_, m1, "b.pan", 2);
  TTreeNode* c = FileOfSize(tree_, m1, "c.pan", 2);
  ASSERT_TRUE(DropNode(Volume(), a, b));  // from above: right after the target
  EXPECT_EQ(Names(m1), (V{"b.pan", "a.pan", "c.pan"}));
  ASSERT_TRUE(DropNode(Volume(), c, b));  // from below: right before it
  EXPECT_EQ(Names(m1), (V{"c.pan", "b.pan", "a.pan"}));
  TTreeNode* m2 = Dir(tree_, root_, "M2");
  TTreeNode* sub = Dir(tree_, m2, "SUB");
  FileOfSize(tree_, sub, "x.pan", 2);
  ASSERT_TRUE(DropNode(Volume(), a, sub));
  EXPECT_EQ(sub->GetLastChild(), a);
  EXPECT_FALSE(AcceptsDrop(Volume(), root_, m1));
  EXPECT_FALSE(AcceptsDrop(Volume(), m1, c));    // a directory onto a file
  EXPECT_FALSE(AcceptsDrop(Volume(), m2, sub));  // below itself
}

// A drop is refused wherever it would leave two siblings with clashing names. A directory dropped
// on a module would land among the modules, and X.CPZ dropped on M1 clashes with x.cpi.
TEST_F(TreeCommands, DropNeverMakesTwoSiblingsWithOneName) {
  TTreeNode* m1 = Dir(tree_, root_, "M1");
  TTreeNode* m2 = Dir(tree_, root_, "M2");
  TTreeNode* inner = Dir(tree_, m1, "M2");  // a directory named like a module
  FileOfSize(tree_, m2, "y.pan", 2);
  // Dropped on module M2 it would land beside it, among the modules.
  EXPECT_FALSE(AcceptsDrop(Volume(), inner, m2));
  FileOfSize(tree_, m1, "x.cpi", 2);
  TTreeNode* x2 = FileOfSize(tree_, m2, "X.CPZ", 2);
  EXPECT_FALSE(DropNode(Volume(), x2, m1));
  // The refused drop leaves the node where it was.
  EXPECT_EQ(x2->Parent(), m2);
}

// A sectioned drop adds the moved bytes to the target section. 6000 bytes onto a section already
// holding 60000 would pass 64 KB (65536), while 100 bytes fit. Sections themselves never move, and
// a file never lands directly in a section. A directory dropped on a section goes into it when its
// files fit.
TEST_F(TreeCommands, SectionedDropsMeasureTheSection) {
  TTreeNode* s0 = Dir(tree_, root_, Msg(kMsgSection) + "-00");
  TTreeNode* s1 = Dir(tree_, root_, Msg(kMsgSection) + "-01");
  TTreeNode* d0 = Dir(tree_, s0, "D0");
  TTreeNode* d1 = Dir(tree_, s1, "D1");
  FileOfSize(tree_, d1, "fill.dat", 60000);
  TTreeNode* f = FileOfSize(tree_, d0, "f.dat", 6000);
  EXPECT_FALSE(AcceptsDrop(Sectioned(), f, d1));  // 60000 + 6000 would pass 64 KB
  TTreeNode* g = FileOfSize(tree_, d0, "g.dat", 100);
  EXPECT_TRUE(DropNode(Sectioned(), g, d1));
  EXPECT_EQ(g->Parent(), d1);
  EXPECT_FALSE(AcceptsDrop(Sectioned(), s1, s0));  // sections stay
  EXPECT_FALSE(AcceptsDrop(Sectioned(), f, s1));   // a file never lands in a section itself
  EXPECT_FALSE(AcceptsDrop(Sectioned(), d0, s1));  // its 6 KB file would not fit
  TTreeNode* d2 = Dir(tree_, s0, "D2");
  EXPECT_TRUE(DropNode(Sectioned(), d2, s1));  // a directory onto a section: into it
  EXPECT_EQ(d2->Parent(), s1);
}

}  // namespace
}  // namespace vespera::shell
