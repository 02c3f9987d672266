// The Find window's search order and node tests.
#include <gtest/gtest.h>

#include <string>

#include "base/tables/InstructionTable.h"
#include "firmware/pack/Pack.h"
#include "firmware/testing/TreeFixture.h"
#include "scripts/model/Compiler.h"
#include "scripts/model/testing/ScriptGenerator.h"
#include "scripts/model/testing/ScriptTree.h"
#include "shell/core/FindCommand.h"

namespace vespera::shell {
namespace {

using ui::testing::Dir;
using ui::testing::File;

class Find : public ::testing::Test {
 protected:
  void SetUp() override {
    root = Dir(tree, nullptr, "fw.bin");
    m1 = Dir(tree, root, "MENU");
    a = File(tree, m1, "a.pan", PackBytes(reinterpret_cast<const std::uint8_t*>(kText.data()), kText.size()));
    script = File(tree, m1, "s.dat", PackBytes(reinterpret_cast<const std::uint8_t*>("call Show_Panel"), 15));
    m2 = Dir(tree, root, "M2");
    last = File(tree, m2, "z.dat", PackBytes(reinterpret_cast<const std::uint8_t*>("0123"), 4));
    hdl = Dir(tree, nullptr, "HDL");
  }
  const std::string kText = "Hello Channel List";
  TTreeModel tree;
  TTreeNode *root, *m1, *a, *script, *m2, *last, *hdl;
};

TEST_F(Find, SearchOrderClimbsAtMostTwoLevels) {
  EXPECT_EQ(NextNodeInSearchOrder(root), m1);
  EXPECT_EQ(NextNodeInSearchOrder(a), script);
  EXPECT_EQ(NextNodeInSearchOrder(script), m2);
  EXPECT_EQ(NextNodeInSearchOrder(last), hdl);  // the last file of the last module: then "HDL"
  EXPECT_EQ(NextNodeInSearchOrder(hdl), nullptr);
}

TEST_F(Find, ContentsAreSearchedUnpackedWithOptionalCaseFolding) {
  EXPECT_TRUE(SearchInNode(a, "Channel", true));
  EXPECT_TRUE(SearchInNode(a, "channel list", false));
  EXPECT_FALSE(SearchInNode(a, "channel", true));
  EXPECT_TRUE(SearchInNode(a, "List", true));             // the last bytes of the file
  EXPECT_TRUE(SearchInNode(script, "Show_Panel", true));
  EXPECT_TRUE(SearchInNode(last, "123", true));
  EXPECT_FALSE(SearchInNode(m1, "MENU", true));
}

TEST_F(Find, OneStepFindsTheNextMatchAfterTheSelection) {
  // Nothing selected: the first node itself is never tested.
  EXPECT_EQ(FindNextMatch(tree, nullptr, "fw", true, SearchWhere::Names), nullptr);
  EXPECT_EQ(FindNextMatch(tree, nullptr, "ENU", true, SearchWhere::NamesAndContents), m1);
  EXPECT_EQ(FindNextMatch(tree, nullptr, "menu", false, SearchWhere::Names), nullptr);  // names: exact case
  EXPECT_EQ(FindNextMatch(tree, nullptr, "hello", false, SearchWhere::Contents), a);
  EXPECT_EQ(FindNextMatch(tree, a, "hello", false, SearchWhere::Contents), nullptr);
  EXPECT_EQ(FindNextMatch(tree, a, "HDL", true, SearchWhere::Names), hdl);
  EXPECT_EQ(FindNextMatch(tree, nullptr, "", true, SearchWhere::NamesAndContents), nullptr);
}

// Compiled scripts are searched in the source the decompiler makes of them,
// not in their bytes.
TEST(FindInScripts, ScriptsAreSearchedInTheirDecompiledSource) {
  ResetInstructionTable();
  ASSERT_TRUE(LoadInstructionTable(VESPERA_TEST_SOURCE_DIR "/data/INIs/asm_inst.ini").ok);
  script_testing::GeneratedTree g;
  script_testing::BuildGeneratedTree(g);
  TTreeNode* place = script_testing::PackedFile(g.tree, g.module, "find.cpi", {0});
  const CompileOutcome compiled = CompileScript(place, "find", {"#Script find()", "{", "#Default Class Gen",
                                                                "#Private Class Gen", "COUNT = 4242;", "}"});
  const std::vector<std::uint8_t>& bytes = compiled.Assembled.Bytes;
  ASSERT_FALSE(bytes.empty());
  for (const char* name : {"find.cpz", "find.cpi"}) {
    TTreeNode* node = script_testing::PackedFile(g.tree, g.module, name, bytes);
    EXPECT_TRUE(SearchInNode(node, "#Script find()", true)) << name;  // a whole line
    // The source reads "\tgen.COUNT = 0x1092;".
    EXPECT_TRUE(SearchInNode(node, "count = 0x1092;", false)) << name;  // the end of a line
    EXPECT_FALSE(SearchInNode(node, "count = 0x1092", true)) << name;
    EXPECT_TRUE(SearchInNode(node, "gen.COUNT", true)) << name;
  }
  // The same bytes under another name are searched as unpacked bytes: the
  // source's text is not in them.
  TTreeNode* plain = script_testing::PackedFile(g.tree, g.module, "find.dat", bytes);
  EXPECT_FALSE(SearchInNode(plain, "#Script", true));
  EXPECT_FALSE(SearchInNode(plain, "0x1092", true));
  // A script the decompiler cannot read holds nothing.
  TTreeNode* junk = script_testing::PackedFile(g.tree, g.module, "junk.cpz", {'a', 'b'});
  EXPECT_FALSE(SearchInNode(junk, "ab", true));
}

}  // namespace
}  // namespace vespera::shell
