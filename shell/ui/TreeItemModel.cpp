/*
 * Adapts the tree to Qt's one-column item model. Each index carries its TTreeNode pointer, rows
 * come from the node's own Index(), and an invalid index stands for the top level. The constructor
 * registers the model as the tree's observer. Each tree hook maps to a Qt begin or end call, so
 * the tree must call every "about to" hook and its matching "done" hook in pairs around an edit.
 * Rename, MayRename, NodeLeaving and the icon provider are optional callbacks, each checked before
 * use.
 */
#include "shell/ui/TreeItemModel.h"

namespace vespera::ui {

TreeItemModel::TreeItemModel(TTreeModel& tree, QObject* parent) : QAbstractItemModel(parent), tree_(tree) {
  tree_.SetObserver(this);
}

TreeItemModel::~TreeItemModel() {
  // Unhooks only while still registered, so a model that replaced this one on the same tree keeps
  // being told.
  if (tree_.Observer() == this) tree_.SetObserver(nullptr);
}

TTreeNode* TreeItemModel::NodeAt(const QModelIndex& index) const {
  return index.isValid() ? static_cast<TTreeNode*>(index.internalPointer()) : nullptr;
}

QModelIndex TreeItemModel::IndexOf(const TTreeNode* node) const {
  if (!node) return {};
  const int row = node->Index();
  // A node the tree reports no row for gets an invalid index, the same as the top level.
  if (row < 0) return {};
  return createIndex(row, 0, const_cast<TTreeNode*>(node));
}

QModelIndex TreeItemModel::index(int row, int column, const QModelIndex& parent) const {
  if (column != 0 || row < 0) return {};
  TTreeNode* p = NodeAt(parent);
  // Without a valid parent, the row counts among the tree's root nodes.
  TTreeNode* child = p ? p->Item(row) : tree_.Root(row);
  return child ? createIndex(row, 0, child) : QModelIndex();
}

QModelIndex TreeItemModel::parent(const QModelIndex& child) const {
  TTreeNode* node = NodeAt(child);
  return node ? IndexOf(node->Parent()) : QModelIndex();
}

int TreeItemModel::rowCount(const QModelIndex& parent) const {
  // Only column 0 has children.
  if (parent.column() > 0) return 0;
  TTreeNode* p = NodeAt(parent);
  return p ? p->Count() : tree_.RootCount();
}

int TreeItemModel::columnCount(const QModelIndex&) const { return 1; }

QVariant TreeItemModel::data(const QModelIndex& index, int role) const {
  TTreeNode* node = NodeAt(index);
  if (!node) return {};
  switch (role) {
    case Qt::DisplayRole:
    case Qt::EditRole:
      // Names inside images are 8-bit text.
      return QString::fromLatin1(node->Text().data(), static_cast<qsizetype>(node->Text().size()));
    case Qt::DecorationRole:
      return icons_ ? QVariant(icons_(node->ImageIndex)) : QVariant();
    default:
      return {};
  }
}

Qt::ItemFlags TreeItemModel::flags(const QModelIndex& index) const {
  if (!index.isValid()) return Qt::NoItemFlags;
  Qt::ItemFlags f = Qt::ItemIsEnabled | Qt::ItemIsSelectable | Qt::ItemIsDragEnabled;
  // The item is editable only when MayRename is set and accepts the node.
  if (MayRename && MayRename(NodeAt(index))) f |= Qt::ItemIsEditable;
  return f;
}

bool TreeItemModel::setData(const QModelIndex& index, const QVariant& value, int role) {
  TTreeNode* node = NodeAt(index);
  if (role != Qt::EditRole || !node || !Rename) return false;
  // The rename shows its own messages and keeps the old label when it refuses.
  Rename(node, value.toString().toLatin1().toStdString());
  return true;
}

void TreeItemModel::NodeAboutToBeInserted(TTreeNode* parent, int index) {
  beginInsertRows(IndexOf(parent), index, index);
}

void TreeItemModel::NodeInserted(TTreeNode*) { endInsertRows(); }

void TreeItemModel::NodesAboutToBeAppended(TTreeNode* parent, int first, int count) {
  // The rows are first to first+count-1: first 3 with count 2 announces rows 3 and 4.
  beginInsertRows(IndexOf(parent), first, first + count - 1);
}

void TreeItemModel::NodesAppended(TTreeNode*, int, int) { endInsertRows(); }

void TreeItemModel::NodeAboutToBeRemoved(TTreeNode* node) {
  // NodeLeaving runs before beginRemoveRows, while the node and its subtree are still reachable
  // from the model.
  if (NodeLeaving) NodeLeaving(node);
  const int row = node->Index();
  beginRemoveRows(IndexOf(node->Parent()), row, row);
}

void TreeItemModel::NodeRemoved(TTreeNode*, int) { endRemoveRows(); }

void TreeItemModel::NodeChanged(TTreeNode* node) {
  const QModelIndex i = IndexOf(node);
  if (i.isValid()) emit dataChanged(i, i);
}

void TreeItemModel::LayoutAboutToChange() {
  emit layoutAboutToBeChanged();
  // Each persistent index is paired with its node now, so LayoutChanged can find the node's new
  // row after the tree reorders.
  pendingPersistent_ = persistentIndexList();
  pendingNodes_.clear();
  for (const QModelIndex& i : pendingPersistent_) pendingNodes_.push_back(NodeAt(i));
}

void TreeItemModel::LayoutChanged() {
  QModelIndexList moved;
  moved.reserve(pendingPersistent_.size());
  for (TTreeNode* node : pendingNodes_) moved.push_back(IndexOf(node));
  changePersistentIndexList(pendingPersistent_, moved);
  pendingPersistent_.clear();
  pendingNodes_.clear();
  emit layoutChanged();
}

}  // namespace vespera::ui
