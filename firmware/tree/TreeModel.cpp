#include "firmware/tree/TreeModel.h"

#include <algorithm>
#include <cstring>
#include <stdexcept>

namespace vespera {

void TNodeData::Assign(const std::uint8_t* src, std::int32_t size) {
  if (size < 0) size = 0;
  Size = size;
  // One allocation and one copy: the bytes are not zero-filled first.
  Buffer.clear();
  Buffer.reserve(static_cast<std::size_t>(size) + 1);
  if (size > 0 && src) Buffer.insert(Buffer.end(), src, src + size);
  else Buffer.resize(static_cast<std::size_t>(size));
  Buffer.push_back(0);
}

void TTreeNode::SetText(std::string text) {
  text_ = std::move(text);
  if (owner_) owner_->NotifyChanged(this);
}

TTreeNode* TTreeNode::Item(int i) const {
  if (i < 0 || i >= Count()) return nullptr;
  return children_[static_cast<std::size_t>(i)].get();
}

const std::vector<std::unique_ptr<TTreeNode>>& TTreeNode::siblings() const {
  return parent_ ? parent_->children_ : owner_->roots_;
}

int TTreeNode::Index() const {
  const auto& list = siblings();
  if (index_ >= 0 && static_cast<std::size_t>(index_) < list.size() &&
      list[static_cast<std::size_t>(index_)].get() == this)
    return index_;
  for (std::size_t i = 0; i < list.size(); ++i)
    if (list[i].get() == this) return static_cast<int>(i);
  return -1;
}

TTreeNode* TTreeNode::GetNextSibling() const {
  const auto& list = siblings();
  int i = Index();
  if (i < 0 || static_cast<std::size_t>(i) + 1 >= list.size()) return nullptr;
  return list[static_cast<std::size_t>(i) + 1].get();
}

TTreeNode* TTreeNode::GetPrevSibling() const {
  const auto& list = siblings();
  int i = Index();
  if (i <= 0) return nullptr;
  return list[static_cast<std::size_t>(i) - 1].get();
}

int TTreeNode::Level() const {
  int level = 0;
  for (const TTreeNode* p = parent_; p; p = p->parent_) ++level;
  return level;
}

TTreeNode* TTreeNode::GetNext() const {
  if (!children_.empty()) return children_.front().get();
  for (const TTreeNode* n = this; n; n = n->parent_)
    if (TTreeNode* s = n->GetNextSibling()) return s;
  return nullptr;
}

void TTreeModel::Renumber(std::vector<std::unique_ptr<TTreeNode>>& list, std::size_t from) {
  for (std::size_t i = from; i < list.size(); ++i) list[i]->index_ = static_cast<int>(i);
}

TTreeModel::~TTreeModel() {
  observer_ = nullptr;
  Clear();
}

TTreeNode* TTreeModel::Root(int i) const {
  if (i < 0 || i >= RootCount()) return nullptr;
  return roots_[static_cast<std::size_t>(i)].get();
}

int TTreeModel::NodeCount() const {
  int n = 0;
  for (TTreeNode* p = GetFirstNode(); p; p = p->GetNext()) ++n;
  return n;
}

TTreeNode* TTreeModel::AddChild(TTreeNode* parent, std::string text) {
  auto& list = childList(parent);
  int index = static_cast<int>(list.size());
  if (observer_) observer_->NodeAboutToBeInserted(parent, index);
  list.push_back(std::unique_ptr<TTreeNode>(new TTreeNode(this, parent, std::move(text))));
  TTreeNode* node = list.back().get();
  node->index_ = index;
  if (observer_) observer_->NodeInserted(node);
  return node;
}

void TTreeModel::ReserveChildren(TTreeNode* parent, std::size_t count) {
  auto& list = childList(parent);
  list.reserve(list.size() + count);
}

TTreeNode* TTreeModel::Insert(TTreeNode* sibling, std::string text) {
  if (!sibling) return AddChild(nullptr, std::move(text));
  TTreeNode* parent = sibling->parent_;
  auto& list = childList(parent);
  int index = sibling->Index();
  if (observer_) observer_->NodeAboutToBeInserted(parent, index);
  auto it = list.insert(list.begin() + index, std::unique_ptr<TTreeNode>(new TTreeNode(this, parent, std::move(text))));
  TTreeNode* node = it->get();
  Renumber(list, static_cast<std::size_t>(index));
  if (observer_) observer_->NodeInserted(node);
  return node;
}

void TTreeModel::Delete(TTreeNode* node) {
  if (!node || node->owner_ != this) return;
  for (TTreeNode* p = Selected; p; p = p->parent_)
    if (p == node) {
      Selected = nullptr;
      break;
    }
  TTreeNode* parent = node->parent_;
  auto& list = childList(parent);
  int index = node->Index();
  if (index < 0) return;
  if (observer_) observer_->NodeAboutToBeRemoved(node);
  std::unique_ptr<TTreeNode> owned = std::move(list[static_cast<std::size_t>(index)]);
  list.erase(list.begin() + index);
  Renumber(list, static_cast<std::size_t>(index));
  owned.reset();
  if (observer_) observer_->NodeRemoved(parent, index);
}

void TTreeModel::Clear() {
  while (!roots_.empty()) Delete(roots_.back().get());
  Selected = nullptr;
}

void TTreeModel::Move(TTreeNode* node, TTreeNode* newParent, int index) {
  if (!node || node->owner_ != this) return;
  for (TTreeNode* p = newParent; p; p = p->parent_)
    if (p == node) throw std::invalid_argument("a node cannot move below itself");
  if (observer_) observer_->LayoutAboutToChange();
  auto& from = childList(node->parent_);
  int oldIndex = node->Index();
  std::unique_ptr<TTreeNode> owned = std::move(from[static_cast<std::size_t>(oldIndex)]);
  from.erase(from.begin() + oldIndex);
  Renumber(from, static_cast<std::size_t>(oldIndex));
  auto& to = childList(newParent);
  if (index < 0 || index > static_cast<int>(to.size())) index = static_cast<int>(to.size());
  owned->parent_ = newParent;
  to.insert(to.begin() + index, std::move(owned));
  Renumber(to, static_cast<std::size_t>(index));
  if (observer_) observer_->LayoutChanged();
}

void TTreeModel::SortChildren(TTreeNode* parent,
                              const std::function<bool(const TTreeNode*, const TTreeNode*)>& less) {
  auto& list = childList(parent);
  if (observer_) observer_->LayoutAboutToChange();
  std::stable_sort(list.begin(), list.end(),
                   [&](const std::unique_ptr<TTreeNode>& a, const std::unique_ptr<TTreeNode>& b) {
                     return less(a.get(), b.get());
                   });
  Renumber(list, 0);
  if (observer_) observer_->LayoutChanged();
}

void TTreeModel::NotifyChanged(TTreeNode* node) {
  if (observer_) observer_->NodeChanged(node);
}

}  // namespace vespera
