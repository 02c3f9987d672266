// The workspace tree control: a tree view that owns the workspace tree
// (Items) and shows it through a TreeItemModel.
#pragma once

#include <QPoint>
#include <QTreeView>
#include <functional>
#include <memory>

#include "shell/ui/TreeItemModel.h"
#include "firmware/tree/TreeModel.h"

namespace vespera::ui {

// Which scroll requests a drag-over at client height `y` of a control
// `height` pixels high posts: one line down near the bottom edge, one line
// up near the top edge.
struct DragScroll {
  bool up = false;
  bool down = false;
};
DragScroll DragScrollAt(int y, int height);

class THETreeView : public QTreeView {
  Q_OBJECT
  Q_PROPERTY(SortKind SortType READ SortType WRITE SetSortType)
  Q_PROPERTY(QString PrintOutTitle READ PrintOutTitle WRITE SetPrintOutTitle)

 public:
  enum class SortKind { None, Data, Text, Both };
  Q_ENUM(SortKind)
  // Negative, zero or positive like a three-way comparison.
  using Compare = std::function<int(const TTreeNode*, const TTreeNode*)>;

  explicit THETreeView(QWidget* parent = nullptr);
  ~THETreeView() override;

  TTreeModel& Items() { return *tree_; }
  TreeItemModel& ItemModel() { return *model_; }

  TTreeNode* Selected() const;
  void SetSelected(TTreeNode* node);
  TTreeNode* NodeAtPosition(const QPoint& viewportPos) const;
  void SetExpanded(TTreeNode* node, bool expanded);
  // The width the shown rows need: indentation, icon and text.
  int ContentWidth() const { return sizeHintForColumn(0); }

  SortKind SortType() const { return sortType_; }
  void SetSortType(SortKind kind);
  QString PrintOutTitle() const { return printOutTitle_; }
  void SetPrintOutTitle(const QString& title) { printOutTitle_ = title; }

  // Drag and drop inside the tree: whether the selected node may go onto
  // the node under the mouse, and the move itself.
  std::function<bool(TTreeNode* dragged, TTreeNode* target)> OnDragOver;
  std::function<void(TTreeNode* dragged, TTreeNode* target)> OnDragDrop;

  // The tree's own compare handler, used by sorting without a procedure.
  Compare OnCompare;
  // Sorts the top level with `proc` (or by text ignoring case), then the
  // children of every node in tree order with `proc`, else OnCompare, else
  // by text with case. Returns whether the top level was sorted.
  bool CustomSort(const Compare& proc = {});

 signals:
  void NodeClicked();
  void NodeKeyReleased();
  void SelectionMoved(vespera::TTreeNode* node);
  void RightButtonReleased(vespera::TTreeNode* node, const QPoint& globalPos);
  void NodeDoubleClicked();

 protected:
  void mouseReleaseEvent(QMouseEvent* event) override;
  void mouseDoubleClickEvent(QMouseEvent* event) override;
  void keyReleaseEvent(QKeyEvent* event) override;
  void dragEnterEvent(QDragEnterEvent* event) override;
  void dragMoveEvent(QDragMoveEvent* event) override;
  void dropEvent(QDropEvent* event) override;
  void startDrag(Qt::DropActions supportedActions) override;
  void currentChanged(const QModelIndex& current, const QModelIndex& previous) override;

 private:
  void ScrollOneLine(bool down);

  std::unique_ptr<TTreeModel> tree_;
  TreeItemModel* model_;
  SortKind sortType_ = SortKind::None;
  QString printOutTitle_;
};

}  // namespace vespera::ui
