/*
 * Tests TreeItemModel, the Qt item model over the view's TTreeModel, together with THETreeView's
 * sorting, selection and drag-scroll rules. Edits made through TTreeModel and TTreeNode must show
 * up in the model at once. A real image load is run under QAbstractItemModelTester, and persistent
 * indexes are followed through sorts.
 */
#include <gtest/gtest.h>

#include <QAbstractItemModelTester>
#include <QPersistentModelIndex>
#include <QSignalSpy>
#include <filesystem>
#include <memory>
#include <string>

#include <unistd.h>

#include "firmware/image/TFirmware.h"
#include "firmware/testing/TestImageBuilder.h"
#include "firmware/testing/TreeFixture.h"
#include "shell/ui/THETreeView.h"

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
  // The first child of the only root.
  const QModelIndex modIndex = m.index(0, 0, m.index(0, 0));
  EXPECT_EQ(TextAt(m, modIndex), "MOD");
  EXPECT_EQ(m.rowCount(modIndex), 2);

  // Insert places the new node before b, at row 1, which pushes b to row 2.
  tree.Insert(b, "between");
  EXPECT_EQ(TextAt(m, m.index(1, 0, modIndex)), "between");
  b->SetText("renamed");
  EXPECT_EQ(TextAt(m, m.index(2, 0, modIndex)), "renamed");
  // Deleting the module leaves the root with no rows.
  tree.Delete(mod);
  EXPECT_EQ(m.rowCount(m.index(0, 0)), 0);
  // Names from images are 8-bit text.
  root->SetText("fw\xE9.bin");
  EXPECT_EQ(TextAt(m, m.index(0, 0)), QString::fromUtf8("fw\xC3\xA9.bin"));
}

// A load adds the files of a module a run at a time: the model announces
// each run as rows that Qt's model checker finds consistent, and the view
// shows every file.
TEST(TreeItemModel, FollowsAnImageLoad) {
  namespace fs = std::filesystem;
  // The process id in the name keeps runs in parallel from writing the same file.
  const fs::path path = fs::temp_directory_path() / ("vespera_view_load_" + std::to_string(::getpid()) + ".bin");
  testimage::BuildTestImage(2, testimage::ManyFileModules(3, 600, 40)).WriteTo(path);
  THETreeView view;
  TreeItemModel& m = view.ItemModel();
  // Fatal mode stops the test at the first inconsistency the checker finds in the model's signals.
  QAbstractItemModelTester checker(&m, QAbstractItemModelTester::FailureReportingMode::Fatal);
  QSignalSpy inserted(&m, &QAbstractItemModel::rowsInserted);
  view.show();
  const auto fw = std::make_unique<TFirmware>(path.string(), 2, view.Items(), false);
  std::error_code ec;
  // The image is read during construction, so the file can go right away. The error_code form
  // keeps a failed removal from throwing.
  fs::remove(path, ec);
  ASSERT_TRUE(fw->Loaded);
  const QModelIndex root = m.index(0, 0);
  ASSERT_EQ(m.rowCount(root), 3);
  for (int module = 0; module < 3; ++module) {
    const QModelIndex mod = m.index(module, 0, root);
    TTreeNode* node = m.NodeAt(mod);
    ASSERT_EQ(m.rowCount(mod), 600);
    ASSERT_EQ(node->Count(), 600);
    // Rows sampled at both ends and in the middle must match the node's own children.
    for (int row : {0, 255, 256, 599}) EXPECT_EQ(TextAt(m, m.index(row, 0, mod)), QString::fromLatin1(node->Item(row)->Text()));
  }
  // The rows of the files came in runs, not one signal a file.
  EXPECT_LT(inserted.count(), 3 * 600 / 100);
  view.expandAll();
  // After expanding everything, the last file of the third module still maps to its node.
  EXPECT_EQ(m.NodeAt(m.index(599, 0, m.index(2, 0, root))), view.Items().Root(0)->Item(2)->Item(599));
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
  // The default sort compares children with case, and "ZED" orders before "alpha", so alpha stays
  // at row 1 and the persistent index still finds it.
  view.CustomSort();
  EXPECT_EQ(m.NodeAt(kept), alpha);
  // Children are sorted with case: "ZED" before "alpha".
  EXPECT_EQ(kept.row(), 1);
  // A reversed comparison moves alpha to row 0, and the persistent index follows it.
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
  // With no OnCompare set, the data sort leaves b-root first.
  EXPECT_EQ(tree.Root(0)->Text(), "b-root");

  // Text sorting: top level without case, children with case.
  view.SetSortType(THETreeView::SortKind::Text);
  // A-root moves ahead of b-root because the top level ignores case. Among the children "b", "C",
  // "a", case order gives "C", "a", "b".
  EXPECT_EQ(tree.Root(0), a);
  EXPECT_EQ(top->Item(0)->Text(), "C");
  EXPECT_EQ(top->Item(1)->Text(), "a");

  // The tree's compare handler orders the children when no procedure is given.
  view.OnCompare = [](const TTreeNode* x, const TTreeNode* y) { return y->Text().compare(x->Text()); };
  // Reversed by OnCompare, the children become "b", "a", "C".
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
  // Deleting an ancestor of the selected node clears the selection.
  tree.Delete(mod);
  EXPECT_EQ(view.Selected(), nullptr);
  view.SetSelected(root);
  // SetSelected also records the node in the tree's Selected field.
  EXPECT_EQ(tree.Selected, root);
}

TEST(THETreeView, DragScrollsNearTheEdges) {
  struct Case {
    int y;
    bool up, down;
  };
  // With a height of 200, y below 20 scrolls up and y from 181 to 199 scrolls down. From 20 to
  // 180, and at 200, it does neither.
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
