#include <gtest/gtest.h>

#include <QPersistentModelIndex>

#include "shell/ui/THETreeView.h"
#include "firmware/testing/TreeFixture.h"

namespace vespera::ui {
namespace {

using namespace vespera::ui::testing;

QString TextAt(TreeItemModel& m, const QModelIndex& i) { return m.data(i, Qt::DisplayRole).toString(); }

TEST(TreeItemModel, FollowsInsertRemoveAndRename) {
  THETreeView view;
  TTreeModel& tree = view.Items();
  TreeItemModel& m = view.ItemModel();
  TTreeNode* root = Dir(tree, nullptr, "fw.bin");
  TTreeNode* mod = Dir(tree, root, "MOD");
  FileOfSize(tree, mod, "a.pan", 3);
  TTreeNode* b = FileOfSize(tree, mod, "b.pan", 3);
  ASSERT_EQ(m.rowCount(), 1);
  const QModelIndex modIndex = m.index(0, 0, m.index(0, 0));
  EXPECT_EQ(TextAt(m, modIndex), "MOD");
  EXPECT_EQ(m.rowCount(modIndex), 2);

  tree.Insert(b, "between");
  EXPECT_EQ(TextAt(m, m.index(1, 0, modIndex)), "between");
  b->SetText("renamed");
  EXPECT_EQ(TextAt(m, m.index(2, 0, modIndex)), "renamed");
  tree.Delete(mod);
  EXPECT_EQ(m.rowCount(m.index(0, 0)), 0);
  // Names from images are 8-bit text.
  root->SetText("fw\xE9.bin");
  EXPECT_EQ(TextAt(m, m.index(0, 0)), QString::fromUtf8("fw\xC3\xA9.bin"));
}

TEST(TreeItemModel, IndexesFollowTheirNodesThroughASort) {
  THETreeView view;
  TTreeModel& tree = view.Items();
  TTreeNode* root = Dir(tree, nullptr, "fw.bin");
  Dir(tree, root, "ZED");
  TTreeNode* alpha = Dir(tree, root, "alpha");
  TreeItemModel& m = view.ItemModel();
  QPersistentModelIndex kept(m.IndexOf(alpha));
  ASSERT_EQ(kept.row(), 1);
  view.CustomSort();
  EXPECT_EQ(m.NodeAt(kept), alpha);
  // Children are sorted with case: "ZED" before "alpha".
  EXPECT_EQ(kept.row(), 1);
  view.CustomSort([](const TTreeNode* a, const TTreeNode* b) { return b->Text().compare(a->Text()); });
  EXPECT_EQ(kept.row(), 0);
  EXPECT_EQ(m.NodeAt(kept), alpha);
}

TEST(THETreeView, SortingRules) {
  THETreeView view;
  TTreeModel& tree = view.Items();
  Dir(tree, nullptr, "b-root");
  TTreeNode* a = Dir(tree, nullptr, "A-root");
  TTreeNode* top = tree.Root(0);
  Dir(tree, top, "b");
  Dir(tree, top, "C");
  Dir(tree, top, "a");
  EXPECT_EQ(view.SortType(), THETreeView::SortKind::None);

  // Data sorting without a compare handler does nothing.
  view.SetSortType(THETreeView::SortKind::Data);
  EXPECT_EQ(tree.Root(0)->Text(), "b-root");

  // Text sorting: top level without case, children with case.
  view.SetSortType(THETreeView::SortKind::Text);
  EXPECT_EQ(tree.Root(0), a);
  EXPECT_EQ(top->Item(0)->Text(), "C");
  EXPECT_EQ(top->Item(1)->Text(), "a");

  // The tree's compare handler orders the children when no procedure is given.
  view.OnCompare = [](const TTreeNode* x, const TTreeNode* y) { return y->Text().compare(x->Text()); };
  view.SetSortType(THETreeView::SortKind::Both);
  EXPECT_EQ(top->Item(0)->Text(), "b");
  EXPECT_EQ(top->Item(2)->Text(), "C");
  EXPECT_EQ(view.PrintOutTitle(), "");
}

TEST(THETreeView, SelectionFollowsTheTree) {
  THETreeView view;
  TTreeModel& tree = view.Items();
  TTreeNode* root = Dir(tree, nullptr, "fw.bin");
  TTreeNode* mod = Dir(tree, root, "MOD");
  TTreeNode* file = FileOfSize(tree, mod, "a.pan", 3);
  view.SetSelected(file);
  EXPECT_EQ(view.Selected(), file);
  EXPECT_EQ(view.ItemModel().NodeAt(view.currentIndex()), file);
  tree.Delete(mod);
  EXPECT_EQ(view.Selected(), nullptr);
  view.SetSelected(root);
  EXPECT_EQ(tree.Selected, root);
}

TEST(THETreeView, DragScrollsNearTheEdges) {
  struct Case {
    int y;
    bool up, down;
  };
  for (const Case c : {Case{5, true, false}, Case{19, true, false}, Case{20, false, false}, Case{100, false, false},
                       Case{180, false, false}, Case{181, false, true}, Case{199, false, true},
                       Case{200, false, false}}) {
    const DragScroll s = DragScrollAt(c.y, 200);
    EXPECT_EQ(s.up, c.up) << c.y;
    EXPECT_EQ(s.down, c.down) << c.y;
  }
}

}  // namespace
}  // namespace vespera::ui
