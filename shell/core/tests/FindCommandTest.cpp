// The Find window's search order and node tests.
#include <gtest/gtest.h>

#include <string>

#include "firmware/pack/Pack.h"
#include "firmware/testing/TreeFixture.h"
#include "shell/core/FindCommand.h"

namespace vespera::ui {
namespace {

using testing::Dir;
using testing::File;

std::vector<std::uint8_t> Bytes(const std::string& s) { return {s.begin(), s.end()}; }

class Find : public ::testing::Test {
 protected:
  void SetUp() override {
    root = Dir(tree, nullptr, "fw.bin");
    m1 = Dir(tree, root, "MENU");
    a = File(tree, m1, "a.pan", PackBytes(reinterpret_cast<const std::uint8_t*>(kText.data()), kText.size()));
    script = File(tree, m1, "s.cpi", Bytes("call Show_Panel"));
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
  EXPECT_TRUE(SearchInNode(script, "Show_Panel", true));  // a script stored unpacked, to its end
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

}  // namespace
}  // namespace vespera::ui
