/*
 * A tree view that owns the workspace tree and shows it through a TreeItemModel. It keeps the
 * tree's Selected node in step with the view's current index. Mouse and key events go out as
 * signals. Drag and drop is limited to moves inside this same view, and the OnDragOver and
 * OnDragDrop callbacks decide each move; dragging near an edge scrolls one line. CustomSort sorts
 * the tree itself with a compare procedure, OnCompare or text order.
 */
#include "shell/ui/THETreeView.h"

#include <QDrag>
#include <QDragEnterEvent>
#include <QDragMoveEvent>
#include <QDropEvent>
#include <QHeaderView>
#include <QKeyEvent>
#include <QMimeData>
#include <QMouseEvent>
#include <QScrollBar>
#include <QTimer>
#include <cctype>

namespace vespera::ui {

namespace {
// Lowers each byte and compares them in turn; a shorter prefix sorts first. For example, "abc"
// against "ABD" gives -1 at index 2, and "ab" against "ABC" gives -1 by length. The unsigned char
// cast keeps bytes above 127 valid for tolower.
int CompareIgnoringCase(const std::string& a, const std::string& b) {
  const std::size_t n = std::min(a.size(), b.size());
  for (std::size_t i = 0; i < n; ++i) {
    const int ca = std::tolower(static_cast<unsigned char>(a[i]));
    const int cb = std::tolower(static_cast<unsigned char>(b[i]));
    if (ca != cb) return ca < cb ? -1 : 1;
  }
  return a.size() == b.size() ? 0 : (a.size() < b.size() ? -1 : 1);
}
}  // namespace

DragScroll DragScrollAt(int y, int height) {
  DragScroll s;
  // The edge bands are 20 pixels. With height 300, y 285 asks for down and y 10 asks for up, while
  // y 300 or more is outside and asks for neither.
  s.down = height - 20 < y && y < height;
  s.up = y < 20;
  return s;
}

THETreeView::THETreeView(QWidget* parent)
    : QTreeView(parent), tree_(std::make_unique<TTreeModel>()), model_(new TreeItemModel(*tree_, this)) {
  setModel(model_);
  setHeaderHidden(true);
  setDragEnabled(true);
  setDragDropMode(QAbstractItemView::InternalMove);
  setSelectionMode(QAbstractItemView::SingleSelection);
  setEditTriggers(QAbstractItemView::NoEditTriggers);
  setExpandsOnDoubleClick(true);
  setUniformRowHeights(true);
}

THETreeView::~THETreeView() {
  // The item model goes before the tree it watches.
  setModel(nullptr);
  delete model_;
  model_ = nullptr;
}

TTreeNode* THETreeView::Selected() const { return tree_->Selected; }

void THETreeView::SetSelected(TTreeNode* node) {
  tree_->Selected = node;
  const QModelIndex i = model_->IndexOf(node);
  // setCurrentIndex calls back into currentChanged, which sets Selected again from the new index
  // and emits SelectionMoved.
  if (i.isValid())
    setCurrentIndex(i);
  else
    selectionModel()->clearCurrentIndex();
}

TTreeNode* THETreeView::NodeAtPosition(const QPoint& viewportPos) const {
  return model_->NodeAt(indexAt(viewportPos));
}

void THETreeView::SetExpanded(TTreeNode* node, bool expanded) {
  if (!node) return;
  node->Expanded = expanded;
  setExpanded(model_->IndexOf(node), expanded);
}

void THETreeView::SetSortType(SortKind kind) {
  if (kind == sortType_) return;
  sortType_ = kind;
  // Data sorts only when OnCompare is set. None never sorts, and setting the kind already in use
  // does nothing.
  if (kind == SortKind::Text || kind == SortKind::Both || ((kind == SortKind::Data) && OnCompare))
    CustomSort();
}

bool THETreeView::CustomSort(const Compare& proc) {
  auto lessBy = [](const Compare& c) {
    return [c](const TTreeNode* a, const TTreeNode* b) { return c(a, b) < 0; };
  };
  // The top level uses proc or case-insensitive text, never OnCompare. The children use proc, then
  // OnCompare, then case-sensitive text, so the two levels can end up in different orders.
  if (proc)
    tree_->SortChildren(nullptr, lessBy(proc));
  else
    tree_->SortChildren(nullptr, [](const TTreeNode* a, const TTreeNode* b) {
      return CompareIgnoringCase(a->Text(), b->Text()) < 0;
    });
  const Compare& inner = proc ? proc : OnCompare;
  // GetNext walks every node, so each child list is sorted once. The result is always true.
  for (TTreeNode* n = tree_->GetFirstNode(); n; n = n->GetNext()) {
    if (!n->HasChildren()) continue;
    if (inner)
      tree_->SortChildren(n, lessBy(inner));
    else
      tree_->SortChildren(n, [](const TTreeNode* a, const TTreeNode* b) { return a->Text() < b->Text(); });
  }
  return true;
}

void THETreeView::currentChanged(const QModelIndex& current, const QModelIndex& previous) {
  QTreeView::currentChanged(current, previous);
  // A null model_, which the destructor leaves behind, gives a null selection.
  TTreeNode* node = model_ ? model_->NodeAt(current) : nullptr;
  tree_->Selected = node;
  emit SelectionMoved(node);
}

void THETreeView::mouseReleaseEvent(QMouseEvent* event) {
  QTreeView::mouseReleaseEvent(event);
  if (event->button() == Qt::LeftButton) emit NodeClicked();
  if (event->button() == Qt::RightButton) {
    // The node is null when the release is over empty space.
    TTreeNode* node = NodeAtPosition(event->position().toPoint());
    emit RightButtonReleased(node, event->globalPosition().toPoint());
  }
}

void THETreeView::mouseDoubleClickEvent(QMouseEvent* event) {
  QTreeView::mouseDoubleClickEvent(event);
  if (event->button() == Qt::LeftButton) emit NodeDoubleClicked();
}

void THETreeView::keyReleaseEvent(QKeyEvent* event) {
  QTreeView::keyReleaseEvent(event);
  emit NodeKeyReleased();
}

void THETreeView::dragEnterEvent(QDragEnterEvent* event) {
  // Only drags started in this view are taken; drags from anywhere else are ignored.
  if (event->source() == this)
    event->accept();
  else
    event->ignore();
}

void THETreeView::dragMoveEvent(QDragMoveEvent* event) {
  if (event->source() != this) {
    event->ignore();
    return;
  }
  TTreeNode* target = NodeAtPosition(event->position().toPoint());
  // The dragged node is always the current selection, not anything read from the mime data.
  if (OnDragOver && OnDragOver(Selected(), target))
    event->accept();
  else
    event->ignore();
  // The view scrolls on every move event near an edge, even when the drop is refused.
  const DragScroll s = DragScrollAt(event->position().toPoint().y(), viewport()->height());
  if (s.down) ScrollOneLine(true);
  if (s.up) ScrollOneLine(false);
}

void THETreeView::dropEvent(QDropEvent* event) {
  TTreeNode* target = NodeAtPosition(event->position().toPoint());
  if (event->source() != this || !OnDragOver || !OnDragOver(Selected(), target)) {
    event->ignore();
    return;
  }
  // The tree moves the node itself; the drag's source removes nothing.
  event->setDropAction(Qt::IgnoreAction);
  event->accept();
  if (OnDragDrop) OnDragDrop(Selected(), target);
}

void THETreeView::ScrollOneLine(bool down) {
  QScrollBar* bar = verticalScrollBar();
  // The step is posted with a zero timer, so it runs after the drag event has been handled.
  QTimer::singleShot(0, bar, [bar, down] {
    bar->triggerAction(down ? QAbstractSlider::SliderSingleStepAdd : QAbstractSlider::SliderSingleStepSub);
  });
}

void THETreeView::startDrag(Qt::DropActions supportedActions) {
  // No drag image: the tree shows where a node would land, not a picture of it.
  const QModelIndexList indexes = selectedIndexes();
  // With no selection or no mime data, no drag starts.
  if (indexes.isEmpty()) return;
  QMimeData* data = model()->mimeData(indexes);
  if (!data) return;
  auto* drag = new QDrag(this);
  drag->setMimeData(data);
  drag->exec(supportedActions, Qt::MoveAction);
}

}  // namespace vespera::ui
