// Qt item model over the workspace tree. It follows every change of the
// tree through the TreeObserver interface, so views stay in step with code
// that edits the tree directly.
#pragma once

#include <QAbstractItemModel>
#include <QIcon>
#include <functional>

#include "firmware/tree/TreeModel.h"

namespace vespera::ui {

class TreeItemModel : public QAbstractItemModel, private TreeObserver {
  Q_OBJECT

 public:
  using IconForIndex = std::function<QIcon(int imageIndex)>;

  TreeItemModel(TTreeModel& tree, QObject* parent = nullptr);
  ~TreeItemModel() override;

  void SetIconProvider(IconForIndex provider) { icons_ = std::move(provider); }

  TTreeModel& Tree() const { return tree_; }
  TTreeNode* NodeAt(const QModelIndex& index) const;
  QModelIndex IndexOf(const TTreeNode* node) const;

  QModelIndex index(int row, int column, const QModelIndex& parent = {}) const override;
  QModelIndex parent(const QModelIndex& child) const override;
  int rowCount(const QModelIndex& parent = {}) const override;
  int columnCount(const QModelIndex& parent = {}) const override;
  QVariant data(const QModelIndex& index, int role = Qt::DisplayRole) const override;
  Qt::ItemFlags flags(const QModelIndex& index) const override;
  bool setData(const QModelIndex& index, const QVariant& value, int role = Qt::EditRole) override;

  // Label editing: which nodes may be renamed, and the rename itself (the
  // typed text, in Latin-1 like every node text).
  std::function<bool(const TTreeNode*)> MayRename;
  std::function<void(TTreeNode*, const std::string&)> Rename;
  // Told of a node, with everything below it, about to leave the tree (it
  // is still whole then), so that the window drops what points into it.
  std::function<void(const TTreeNode*)> NodeLeaving;

 private:
  void NodeAboutToBeInserted(TTreeNode* parent, int index) override;
  void NodeInserted(TTreeNode* node) override;
  void NodesAboutToBeAppended(TTreeNode* parent, int first, int count) override;
  void NodesAppended(TTreeNode* parent, int first, int count) override;
  void NodeAboutToBeRemoved(TTreeNode* node) override;
  void NodeRemoved(TTreeNode* parent, int index) override;
  void NodeChanged(TTreeNode* node) override;
  void LayoutAboutToChange() override;
  void LayoutChanged() override;

  TTreeModel& tree_;
  IconForIndex icons_;
  QModelIndexList pendingPersistent_;
  std::vector<TTreeNode*> pendingNodes_;
};

}  // namespace vespera::ui
