/*
 * Tests the rules that turn the selected tree node, the image facts and the user settings into
 * command changes, that is, the enabled or visible state of named menu items and tool buttons. It
 * also covers the status-bar text, the reading of image facts, the compiler command states and the
 * launch of the HPanel tool. The fixtures build small trees with Dir, FileOfSize and Proc. Select
 * stores the node in the shared ActionContext and asks UpdateActionsChanges for the changes.
 * ChangeOf returns an optional: an empty result means the rules leave that control as it was,
 * which is not the same as false.
 */
#include "shell/core/CommandRules.h"

#include <gtest/gtest.h>

#include <map>

#include "base/messages/LangMessages.h"
#include "base/messages/MessageIds.h"
#include "base/messages/Prompter.h"
#include "firmware/testing/TreeFixture.h"

namespace vespera::shell {
namespace {

using namespace vespera::ui::testing;
using P = CommandChange::Property;

// StatusTextFor joins the size and descendant words with " -- ", while the free-space word carries
// its own " --- " prefix, as the sectioned status texts show.
const StatusWords kWords{"Node size:", "Direct descendants:", " --- Free space in that section:"};

// A tree with the command context over it; Select() picks a node and
// returns the command changes the selection brings.
class ImageFixture : public ::testing::Test {
 protected:
  // The context points at the fixture's own tree. The sectioned fixture names its section
  // directories with the "Section" prefix given here.
  ImageFixture() {
    ctx.tree = &tree;
    ctx.sectionWord = "Section";
  }
  // The selection stays in ctx afterwards, so later StatusTextFor calls see the same node.
  CommandChanges Select(TTreeNode* n) {
    ctx.selected = n;
    return UpdateActionsChanges(ctx);
  }

  TTreeModel tree;
  ActionContext ctx;
};

// fw.bin
//   MOD1: a.cpi (10 bytes), b.fnu (5), c.pan (7)
//   MOD2: (empty)
// HDL
//   proc_012C (6 code bytes, 2 parameter types)
class OrdinaryImage : public ImageFixture {
 protected:
  // Along with the tree, the image facts are set: three directory entries, firmware type 1 and
  // fonts present, which the later tests change one at a time.
  void SetUp() override {
    root = Dir(tree, nullptr, "fw.bin");
    mod1 = Dir(tree, root, "MOD1");
    cpi = FileOfSize(tree, mod1, "a.cpi", 10);
    fnu = FileOfSize(tree, mod1, "b.fnu", 5);
    pan = FileOfSize(tree, mod1, "c.pan", 7);
    mod2 = Dir(tree, root, "MOD2");
    hdl = Dir(tree, nullptr, "HDL");
    proc = Proc(tree, hdl, "proc_012C (Foo)", 6, 2);
    ctx.image.fileName = "fw.bin";
    ctx.image.dirEntryCount = 3;
    ctx.image.fwType = 1;
    ctx.image.hasFonts = true;
  }
  TTreeNode *root, *mod1, *cpi, *fnu, *pan, *mod2, *hdl, *proc;
};

// Each row gives the expected enabled value for the nine columns, in order. A false here means an
// explicit disable, not an absent change.
TEST_F(OrdinaryImage, TruthTableOfTheNodeCommands) {
  // Columns: insert, extract packed, hex unpacked, hex raw, extract and
  // decompile, import and compile module, new object, new directory, delete.
  const char* columns[] = {"ToolButton4",  "ToolButton12", "ToolButton16",          "ToolButton17", "Estraiedecompila1",
                           "Importaecompilamoduli1", "ToolButton33", "ToolButton7", "ToolButton8"};
  struct Row {
    const char* label;
    TTreeNode* node;
    bool expect[9];
  };
  TTreeNode* neverPacked = FileOfSize(tree, mod2, "tcs", 4);  // stored unpacked like a still
  const Row rows[] = {
      {"never-packed file", neverPacked, {true, true, false, true, false, true, true, false, true}},
      {"image root", root, {false, true, false, true, true, true, false, true, false}},
      {"module", mod1, {true, true, false, false, true, true, true, true, true}},
      {"script file", cpi, {true, true, true, true, true, true, true, false, true}},
      {"still file", fnu, {true, false, false, true, false, true, true, false, true}},
      {"panel file", pan, {true, true, true, true, false, true, true, false, true}},
      {"HDL branch", hdl, {false, false, false, false, false, false, false, false, false}},
      {"proc node", proc, {false, false, false, true, false, false, false, false, false}},
  };
  for (const Row& row : rows) {
    const CommandChanges changes = Select(row.node);
    for (int c = 0; c < 9; ++c)
      EXPECT_EQ(ChangeOf(changes, columns[c]), row.expect[c]) << row.label << " / " << columns[c];
  }
}

// Every menu item must get the same change as its paired tool button for each selected node.
// ToolButton33 is paired with two items.
TEST_F(OrdinaryImage, MenuItemsFollowTheirToolButtons) {
  const std::pair<const char*, const char*> pairs[] = {
      {"ToolButton4", "Insertarsincompresin1"},    {"ToolButton11", "Insertarconcompresin1"},
      {"ToolButton12", "Extraercondescompresion1"}, {"ToolButton16", "EditorHexadecimaltrasdescompresin1"},
      {"ToolButton17", "EditorHexadecimalsindescompresion1"}, {"ToolButton7", "Nuevodirectorio1"},
      {"ToolButton8", "Borrarnodo1"},              {"ToolButton33", "NuovaApp1"},
      {"ToolButton40", "NuovoMpg1"},               {"ToolButton33", "Importaecompila1"},
  };
  for (TTreeNode* n : {root, mod1, fnu, hdl, proc}) {
    const CommandChanges changes = Select(n);
    for (auto [tool, item] : pairs) EXPECT_EQ(ChangeOf(changes, tool), ChangeOf(changes, item)) << n->Text() << item;
  }
}

// Each check changes one setting or fact and reselects MOD1. With MOD1 and MOD2 under the root, a
// count of 3 leaves room for a new directory and a count of 2 does not, unless fwType is 5.
TEST_F(OrdinaryImage, SettingsAndImageFactsDecideTheirCommands) {
  ctx.lastFirmwareTypeOpened = 5;
  EXPECT_EQ(ChangeOf(Select(mod1), "ToolButton31"), true);
  ctx.lastFirmwareTypeOpened = 4;
  EXPECT_EQ(ChangeOf(Select(mod1), "NuovaprocHDL1"), false);

  EXPECT_EQ(ChangeOf(Select(mod1), "ToolButton10"), true);
  ctx.useExternalFontFiles = true;
  EXPECT_EQ(ChangeOf(Select(mod1), "Estrailistadeifont1"), false);
  ctx.useExternalFontFiles = false;
  ctx.image.hasFonts = false;
  EXPECT_EQ(ChangeOf(Select(mod1), "Inseriscilistadeifont1"), false);

  // A full directory allows no new module, unless the kind is 5.
  ctx.image.dirEntryCount = 2;
  EXPECT_EQ(ChangeOf(Select(mod1), "ToolButton7"), false);
  ctx.image.fwType = 5;
  EXPECT_EQ(ChangeOf(Select(mod1), "ToolButton7"), true);
}

// On an ordinary image, selecting a directory hides both section imports and enables ToolButton19.
TEST_F(OrdinaryImage, OrdinaryImagesHideTheSectionImportsOnlyForDirectories) {
  auto changes = Select(mod1);
  EXPECT_EQ(ChangeOf(changes, "Importasegmento1", P::Visible), false);
  EXPECT_EQ(ChangeOf(changes, "Importasezione1", P::Visible), false);
  EXPECT_EQ(ChangeOf(changes, "ToolButton19"), true);
  // Files and the HDL branch leave them as they were.
  for (TTreeNode* n : {cpi, hdl, proc}) {
    changes = Select(n);
    EXPECT_FALSE(ChangeOf(changes, "Importasegmento1", P::Visible).has_value()) << n->Text();
    EXPECT_FALSE(ChangeOf(changes, "Importasezione1", P::Visible).has_value()) << n->Text();
  }
}

// With no selection there are no changes at all and the status text is empty.
TEST_F(OrdinaryImage, NoSelectionChangesNothing) {
  EXPECT_TRUE(Select(nullptr).empty());
  EXPECT_EQ(StatusTextFor(ctx, kWords), "");
}

// A directory reports the summed size of its files: 10 + 5 + 7 = 22 for MOD1 and for the root. An
// empty module reports 0 and 0 descendants. A file shows only its size. The HDL branch counts the
// 6 code bytes of its one proc.
TEST_F(OrdinaryImage, StatusTexts) {
  const std::pair<TTreeNode*, const char*> cases[] = {
      {root, "Node size: 22 -- Direct descendants: 2"},
      {mod1, "Node size: 22 -- Direct descendants: 3"},
      {mod2, "Node size: 0 -- Direct descendants: 0"},
      {cpi, "Node size: 10"},
      {hdl, "Node size: 6 -- Direct descendants: 1"},
      {proc, "Node size: 6"},
  };
  for (auto [node, text] : cases) {
    ctx.selected = node;
    EXPECT_EQ(StatusTextFor(ctx, kWords), text) << node->Text();
  }
}

// Malformed proc records count as zero code bytes. Adding them leaves the HDL total at 6 while its
// descendant count rises to 3.
TEST_F(OrdinaryImage, ProcRecordsTooShortForTheirTrailerCountAsNoCode) {
  // 3 bytes cannot hold an 11-byte trailer; 12 bytes whose last byte claims
  // 9 parameter types cannot either.
  TTreeNode* tiny = File(tree, hdl, "proc_bad", {1, 2, 9});
  std::vector<std::uint8_t> bytes(12, 0);
  bytes.back() = 9;
  TTreeNode* overlong = File(tree, hdl, "proc_worse", bytes);
  for (TTreeNode* n : {tiny, overlong}) {
    ctx.selected = n;
    EXPECT_EQ(StatusTextFor(ctx, kWords), "Node size: 0") << n->Text();
  }
  ctx.selected = hdl;
  EXPECT_EQ(StatusTextFor(ctx, kWords), "Node size: 6 -- Direct descendants: 3");
}

// p.upg
//   Section-00: CANAL_P.RCU (100 bytes)
//   Section-01: MODA: 5 and 7 bytes
//   Section-02: eight empty directories
//   Section-03: one file of `bigFile` bytes
class SectionedImage : public ImageFixture {
 protected:
  // The size of the big file is a parameter so the section-limit test can rebuild the same image
  // at different sizes. The image is marked as a patch.
  void Build(std::size_t bigFile) {
    root = Dir(tree, nullptr, "p.upg");
    rcu = Dir(tree, root, "Section-00");
    rcuFile = FileOfSize(tree, rcu, "CANAL_P.RCU", 100);
    s1 = Dir(tree, root, "Section-01");
    moda = Dir(tree, s1, "MODA");
    fileA = FileOfSize(tree, moda, "x.pan", 5);
    FileOfSize(tree, moda, "y.pan", 7);
    s2 = Dir(tree, root, "Section-02");
    // Creates eight empty directories, D0 to D7.
    for (int i = 0; i < 8; ++i) Dir(tree, s2, std::string("D").append(std::to_string(i)));
    s3 = Dir(tree, root, "Section-03");
    FileOfSize(tree, s3, "big", bigFile);
    ctx.image.fileName = "p.upg";
    ctx.image.isPatch = true;
  }
  TTreeNode *root, *rcu, *rcuFile, *s1, *moda, *fileA, *s2, *s3;
};

// Rows give the expected visibility of the segment and section imports, which must match their
// enabled state, along with new directory, new object and delete.
TEST_F(SectionedImage, SectionCommands) {
  Build(10);
  struct Row {
    TTreeNode* node;
    bool segment, section, newDirectory, newObject, erase;
  };
  const Row rows[] = {
      {rcu, false, true, false, false, false},
      {s1, true, false, true, false, false},
      {moda, false, true, false, true, true},
      {s2, false, false, true, false, false},
  };
  for (const Row& r : rows) {
    const CommandChanges changes = Select(r.node);
    EXPECT_EQ(ChangeOf(changes, "Importasegmento1", P::Visible), r.segment) << r.node->Text();
    EXPECT_EQ(ChangeOf(changes, "Importasezione1", P::Visible), r.section) << r.node->Text();
    // Where they are offered they can be used.
    EXPECT_EQ(ChangeOf(changes, "Importasegmento1"), r.segment) << r.node->Text();
    EXPECT_EQ(ChangeOf(changes, "Importasezione1"), r.section) << r.node->Text();
    EXPECT_EQ(ChangeOf(changes, "ToolButton7"), r.newDirectory) << r.node->Text();
    EXPECT_EQ(ChangeOf(changes, "NuovoPan1"), r.newObject) << r.node->Text();
    EXPECT_EQ(ChangeOf(changes, "Borrarnodo1"), r.erase) << r.node->Text();
    // The files-order commands are never disabled here and not enabled for patch files.
    EXPECT_FALSE(ChangeOf(changes, "ToolButton19").has_value());
  }
}

// Worked through with the rule above, 65467 bytes give a section of 65519 bytes and the import is
// shown, while 65468 bytes give 65520 and it is hidden. The tree is cleared first because Build
// adds a fresh root each time.
TEST_F(SectionedImage, SegmentImportStopsAtTheSectionLimit) {
  // A file of n bytes makes the section n + 20 + 32 bytes long.
  const std::pair<std::size_t, bool> cases[] = {{65467, true}, {65468, false}};
  // Clear must come before Build on each pass, or the previous image would still be in the tree
  // beside the new root.
  for (auto [size, shown] : cases) {
    tree.Clear();
    Build(size);
    EXPECT_EQ(ChangeOf(Select(s3), "Importasegmento1", P::Visible), shown) << size;
  }
}

// The image root gets an empty status text. Every node inside the first two sections reports the
// same free space, while its own size varies.
TEST_F(SectionedImage, StatusTextsCountTheRemoteControlAllowance) {
  Build(10);
  const std::pair<TTreeNode*, const char*> cases[] = {
      {root, ""},
      {rcu, "Node size: 100 --- Free space in that section: 65435"},
      {rcuFile, "Node size: 100 --- Free space in that section: 65435"},
      {s1, "Node size: 100 --- Free space in that section: 65435"},
      {moda, "Node size: 52 --- Free space in that section: 65435"},
      {fileA, "Node size: 5 --- Free space in that section: 65435"},
  };
  for (auto [node, text] : cases) {
    ctx.selected = node;
    EXPECT_EQ(StatusTextFor(ctx, kWords), text) << node->Text();
  }
}

// A null image gives no facts. Otherwise the fields are copied, and a directory count of
// 0xFFFFFFFF is clamped to 0x7FFFFFFF instead of wrapping to a negative int.
TEST(ImageFacts, TakenFromTheImageObject) {
  EXPECT_FALSE(ImageFactsOf(nullptr).has_value());
  TFirmware fw;
  fw.FileName = "dump.bin";
  fw.IsPatch = true;
  fw.HasFonts = false;
  fw.DirEntryCount = 0xFFFFFFFFu;
  fw.FwType = 5;
  const auto f = ImageFactsOf(&fw);
  ASSERT_TRUE(f.has_value());
  EXPECT_EQ(f->fileName, "dump.bin");
  EXPECT_TRUE(f->isPatch);
  EXPECT_FALSE(f->hasFonts);
  // A huge directory count stays a large positive room, never a negative one.
  EXPECT_EQ(f->dirEntryCount, 0x7FFFFFFF);
  EXPECT_EQ(f->fwType, 5);
}

TEST(CompilerCommands, VisibilityAtStartFollowsTheCheckedCompiler) {
  struct Row {
    int kind;
    bool decompile, update, recompile;
  };
  for (const Row r : {Row{kInternalCompiler, true, false, true}, Row{kZetraCompiler, true, true, false}}) {
    const CommandChanges c = CompilerCommandsAtStart(r.kind);
    EXPECT_EQ(ChangeOf(c, "ToolButton42", P::Visible), r.decompile);
    EXPECT_EQ(ChangeOf(c, "ToolButton46", P::Visible), r.decompile);
    EXPECT_EQ(ChangeOf(c, "AggiornatuttigliscriptallenuoveclassiconZetra1", P::Visible), r.update);
    EXPECT_EQ(ChangeOf(c, "ToolButton45", P::Visible), r.update);
    EXPECT_EQ(ChangeOf(c, "RicompilaedeliminaWriteTraces1", P::Visible), r.recompile);
  }
  EXPECT_TRUE(CompilerCommandsAtStart(kGlimmetCompiler).empty());
}

// For the internal compiler, ToolButton47 is only made visible, and its enabled state is left
// alone; for Zetra, ToolButton44 likewise only gets visibility. Glimmet with an image and Zetra
// without one both disable the four compile commands, and Glimmet also hides ToolButton42 and
// ToolButton47.
TEST(CompilerCommands, SwitchingCompiler) {
  // After an open that failed nothing changes.
  EXPECT_TRUE(CompilerSwitchChanges(kZetraCompiler, true, false).empty());

  CommandChanges c = CompilerSwitchChanges(kInternalCompiler, true, true);
  EXPECT_EQ(ChangeOf(c, "ToolButton42"), true);
  EXPECT_EQ(ChangeOf(c, "ToolButton44"), false);
  EXPECT_EQ(ChangeOf(c, "ToolButton47", P::Visible), true);
  EXPECT_FALSE(ChangeOf(c, "ToolButton47").has_value());

  c = CompilerSwitchChanges(kZetraCompiler, true, true);
  EXPECT_EQ(ChangeOf(c, "ToolButton44", P::Visible), true);
  EXPECT_FALSE(ChangeOf(c, "ToolButton44").has_value());

  for (auto [kind, image] : {std::pair{kGlimmetCompiler, true}, std::pair{kZetraCompiler, false}}) {
    c = CompilerSwitchChanges(kind, image, true);
    for (const char* name : {"ToolButton41", "ToolButton42", "ToolButton49", "Ricompilatutto1"})
      EXPECT_EQ(ChangeOf(c, name), false) << kind << name;
  }
  c = CompilerSwitchChanges(kGlimmetCompiler, true, true);
  EXPECT_EQ(ChangeOf(c, "ToolButton42", P::Visible), false);
  EXPECT_EQ(ChangeOf(c, "ToolButton47", P::Visible), false);
}

// The program, the one argument and the working directory are all built from the folder, and a
// trailing slash is not doubled. An empty folder gives no launch.
TEST(HPanelTool, ProgramArgumentsAndFolder) {
  const auto launch = HPanelLaunch("/opt/hpanel/");
  ASSERT_TRUE(launch.has_value());
  EXPECT_EQ(launch->program, "/opt/hpanel/exe/run.exe");
  EXPECT_EQ(launch->arguments, std::vector<std::string>{"/opt/hpanel/direct/toolkit.vol"});
  EXPECT_EQ(launch->workingDir, "/opt/hpanel/exe");
  // A folder with blanks and shell characters stays one argument.
  const auto odd = HPanelLaunch("/tmp/a b;rm -rf x");
  ASSERT_TRUE(odd.has_value());
  EXPECT_EQ(odd->arguments.size(), 1u);
  EXPECT_EQ(odd->program, "/tmp/a b;rm -rf x/exe/run.exe");
  EXPECT_FALSE(HPanelLaunch("").has_value());
}

// Without its folder the tool is not started, and an error box says which field to set and
// where; with one, the tool starts and nothing is said.
TEST(HPanelTool, WithoutItsFolderTheBoxSaysWhatToSetAndWhere) {
  ResetMessagesToDefaults();
  for (const char* folder : {"", "/", "/opt/hpanel"}) {
    SCOPED_TRACE(folder);
    ScriptedPrompter prompter;
    ScopedPrompter installed(&prompter);
    std::vector<ToolLaunch> started;
    const bool ran = StartHPanelTool(folder, "Tools > Settings...", [&](const ToolLaunch& launch) {
      started.push_back(launch);
      return true;
    });
    // This is an empty-string test on the C string. Every other folder must start the tool once,
    // with the working directory equal to the folder plus "/exe", and raise no box.
    if (*folder == '\0') {
      EXPECT_FALSE(ran);
      EXPECT_TRUE(started.empty());
      ASSERT_EQ(prompter.asked.size(), 1u);
      EXPECT_EQ(prompter.asked[0].kind, BoxKind::Error);
      EXPECT_EQ(prompter.asked[0].messageId, kMsgHPanelNotSet);
      EXPECT_EQ(
          prompter.asked[0].text,
          "The HPanel/PCBoot tool cannot be started: no folder is set for it. Set \"HPanel/PCBoot directory\" in "
          "Tools > Settings... to the folder of the tool, the one that holds exe/run.exe and direct/toolkit.vol.");
    } else {
      EXPECT_TRUE(ran);
      ASSERT_EQ(started.size(), 1u);
      EXPECT_EQ(started[0].workingDir, std::string(folder) + "/exe");
      EXPECT_TRUE(prompter.asked.empty());
    }
  }
}

}  // namespace
}  // namespace vespera::shell
