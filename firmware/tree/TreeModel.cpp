/*
 * Implements the node records and the tree that owns them. Nodes are placement-constructed in
 * nodeArena_, and freed places are recycled through freeSlots_. A node's bytes are an owned
 * buffer, bytes held in arena_, or a view into an image that keptAlive_ holds. Each node caches
 * its position (index_) in its sibling list, either the parent's children_ or roots_; Renumber
 * refreshes it after every insert, erase, move or sort. Every structural change is bracketed by
 * "about to" and "done" observer calls, and FileRun hands a batch of finished file nodes to one
 * parent in a single insertion.
 */
#include "firmware/tree/TreeModel.h"

#include <algorithm>
#include <cstring>
#include <new>
#include <stdexcept>

namespace vespera {

// A negative size counts as 0, and the buffer always has one more byte, set to 0, behind the data:
// size 3 takes 4 bytes with to[3] = 0.
void TNodeData::Assign(const std::uint8_t* src, std::int32_t size) {
  if (size < 0) size = 0;
  const auto n = static_cast<std::size_t>(size);
  // One allocation and one copy: the bytes are not zero-filled first. The
  // new buffer is filled before the old one goes, so `src` may lie in it.
  NodeBytes fresh;
  std::uint8_t* to = fresh.MakeOwn(n + 1, !(size > 0 && src));
  if (size > 0 && src) std::memcpy(to, src, n);
  to[n] = 0;
  // Bytes the tree held are not to be read once replaced (under AddressSanitizer).
  if (Buffer.Held()) NodeArena::Drop(Buffer.data(), Buffer.size());
  Buffer = std::move(fresh);
  Size = size;
}

// Takes size + 1 bytes from the arena at alignment 1. Without src the n data bytes are zeroed;
// either way a trailing 0 follows them.
void TNodeData::AssignHeld(const std::uint8_t* src, std::int32_t size, NodeArena& arena) {
  if (size < 0) size = 0;
  const auto n = static_cast<std::size_t>(size);
  auto* to = static_cast<std::uint8_t*>(arena.Take(n + 1, 1));
  if (size > 0 && src) std::memcpy(to, src, n);
  else std::memset(to, 0, n);
  to[n] = 0;
  Buffer.Hold(to, n + 1);
  Size = size;
}

// The record lives inside the node: data_ either points at record_ or is null. A null argument
// also empties record_, which ResetData relies on.
void TTreeNode::SetData(std::unique_ptr<TNodeData> data) {
  if (!data) {
    record_ = TNodeData{};
    data_ = nullptr;
    return;
  }
  record_ = std::move(*data);
  data_ = &record_;
}

// Hands back an empty record and marks the node as having one.
TNodeData& TTreeNode::ResetData() {
  // Without a record the node's record_ is empty already (see SetData).
  if (data_) record_ = TNodeData{};
  data_ = &record_;
  return record_;
}

void TTreeNode::SetText(std::string text) {
  text_ = std::move(text);
  if (owner_) owner_->NotifyChanged(this);
}

// Out-of-range indexes give nullptr rather than failing.
TTreeNode* TTreeNode::Item(int i) const {
  if (i < 0 || i >= Count()) return nullptr;
  return children_[static_cast<std::size_t>(i)];
}

// A root has no parent, so its siblings are the owner's roots_.
const std::vector<TTreeNode*>& TTreeNode::siblings() const {
  return parent_ ? parent_->children_ : owner_->roots_;
}

// Uses the cached index_ while it still names this node; otherwise it searches the list, and gives
// -1 when the node is not in it.
int TTreeNode::Index() const {
  const auto& list = siblings();
  if (index_ >= 0 && static_cast<std::size_t>(index_) < list.size() &&
      list[static_cast<std::size_t>(index_)] == this)
    return index_;
  for (std::size_t i = 0; i < list.size(); ++i)
    if (list[i] == this) return static_cast<int>(i);
  return -1;
}

TTreeNode* TTreeNode::GetNextSibling() const {
  const auto& list = siblings();
  int i = Index();
  if (i < 0 || static_cast<std::size_t>(i) + 1 >= list.size()) return nullptr;
  return list[static_cast<std::size_t>(i) + 1];
}

TTreeNode* TTreeNode::GetPrevSibling() const {
  const auto& list = siblings();
  int i = Index();
  if (i <= 0) return nullptr;
  return list[static_cast<std::size_t>(i) - 1];
}

int TTreeNode::Level() const {
  int level = 0;
  for (const TTreeNode* p = parent_; p; p = p->parent_) ++level;
  return level;
}

// Walks in preorder: the first child, else the next sibling of this node or of the nearest
// ancestor that has one. For the last child of a last child this climbs two levels.
TTreeNode* TTreeNode::GetNext() const {
  if (!children_.empty()) return children_.front();
  for (const TTreeNode* n = this; n; n = n->parent_)
    if (TTreeNode* s = n->GetNextSibling()) return s;
  return nullptr;
}

void TTreeModel::Renumber(std::vector<TTreeNode*>& list, std::size_t from) {
  for (std::size_t i = from; i < list.size(); ++i) list[i]->index_ = static_cast<int>(i);
}

// A freed place is reused before any new one is cut from the arena, so deleting and re-adding
// nodes does not grow the arena.
void* TTreeModel::NodePlace() {
  if (!freeSlots_.empty()) {
    void* place = freeSlots_.back();
    freeSlots_.pop_back();
    NodeArena::Reuse(place, sizeof(TTreeNode));
    return place;
  }
  void* place = nodeArena_.Take(sizeof(TTreeNode), kNodeAlign);
  // Loads add nodes one behind the other: the lines of the ones to come
  // are on their way while this one is filled.
  nodeArena_.PrefetchAhead(4 * sizeof(TTreeNode));
  nodeArena_.PrefetchAhead(4 * sizeof(TTreeNode) + 64);
  return place;
}

inline TTreeNode* TTreeModel::NewNode(TTreeNode* parent, std::string_view text) {
  return new (NodePlace()) TTreeNode(this, parent, text);
}

// Destroys depth-first, children before their parent, and releases arena-held bytes before the
// destructor runs. It does not unlink the node, so callers erase it from its list first. With
// keepPlace the place goes on freeSlots_ for NodePlace.
void TTreeModel::Destroy(TTreeNode* node, bool keepPlace) {
  const std::vector<TTreeNode*>& children = node->children_;
  for (std::size_t i = 0; i < children.size(); ++i) {
    // The nodes of a large directory lie apart in the arena: the next ones
    // are asked for while this one goes.
    if (i + 8 < children.size()) {
      const char* ahead = reinterpret_cast<const char*>(children[i + 8]);
      __builtin_prefetch(ahead);
      __builtin_prefetch(ahead + sizeof(TTreeNode) - 1);
    }
    Destroy(children[i], keepPlace);
  }
  NodeBytes& bytes = node->record_.Buffer;
  if (bytes.Held()) NodeArena::Drop(bytes.data(), bytes.size());
  node->~TTreeNode();
  NodeArena::Drop(node, sizeof(TTreeNode));
  if (keepPlace) freeSlots_.push_back(node);
}

// The observer is cleared first so that the deletions done by Clear notify no one during
// destruction.
TTreeModel::~TTreeModel() {
  observer_ = nullptr;
  Clear();
}

TTreeNode* TTreeModel::Root(int i) const {
  if (i < 0 || i >= RootCount()) return nullptr;
  return roots_[static_cast<std::size_t>(i)];
}

int TTreeModel::NodeCount() const {
  int n = 0;
  for (TTreeNode* p = GetFirstNode(); p; p = p->GetNext()) ++n;
  return n;
}

// The observer learns the new index before the node exists. If push_back throws, the node is
// destroyed without keeping its place, and the exception passes on.
TTreeNode* TTreeModel::AddChild(TTreeNode* parent, std::string_view text) {
  auto& list = childList(parent);
  int index = static_cast<int>(list.size());
  if (observer_) observer_->NodeAboutToBeInserted(parent, index);
  TTreeNode* node = NewNode(parent, text);
  try {
    list.push_back(node);
  } catch (...) {
    Destroy(node, false);
    throw;
  }
  node->index_ = index;
  if (observer_) observer_->NodeInserted(node);
  return node;
}

// A negative size or a null src falls back to an owned copy. Otherwise the record views size + 1
// bytes, so the byte behind the data must be readable.
void TNodeData::AssignViewed(const std::uint8_t* src, std::int32_t size) {
  if (size < 0 || !src) {
    Assign(src, size);
    return;
  }
  if (Buffer.Held()) NodeArena::Drop(Buffer.data(), Buffer.size());
  Buffer.View(src, static_cast<std::size_t>(size) + 1);
  Size = size;
}

// Null owners are ignored and the same owner is kept only once; the list empties when the last
// root is deleted.
void TTreeModel::KeepAlive(std::shared_ptr<const void> owner) {
  if (owner && std::find(keptAlive_.begin(), keptAlive_.end(), owner) == keptAlive_.end())
    keptAlive_.push_back(std::move(owner));
}

// The viewed branch skips AssignViewed because a fresh record has no held bytes to drop. The
// observer hears NodeInserted from AddChild, then NodeChanged once the bytes are set.
TTreeNode* TTreeModel::AddLoadedFile(TTreeNode* parent, std::string_view text, int imageIndex,
                                     const std::uint8_t* src, std::int32_t size, bool viewed) {
  TTreeNode* node = AddChild(parent, text);
  node->ImageIndex = imageIndex;
  node->SelectedIndex = imageIndex;
  node->data_ = &node->record_;
  if (viewed && src && size >= 0) {
    // A fresh record: nothing to give back first.
    node->record_.Buffer.View(src, static_cast<std::size_t>(size) + 1);
    node->record_.Size = size;
  } else
    node->record_.AssignHeld(src, size, arena_);
  if (observer_) observer_->NodeChanged(node);
  return node;
}

// Nodes made but never appended are destroyed here, and then the unused tail of the piece is
// returned.
TTreeModel::FileRun::~FileRun() {
  for (std::size_t i = 0; i < count_; ++i) tree_.Destroy(made_[i], false);
  EndPiece();
}

// first_ is where the run will land, so no other child may be added to the parent between Start
// and Append. A piece is taken only when no freed place waits; mark_ lets EndPiece return what
// stays unused.
void TTreeModel::FileRun::Start() {
  first_ = static_cast<int>(tree_.childList(parent_).size());
  // A whole run's places in one step (kMost of them stay well inside a
  // quarter of a block, the most Take cuts from a block it shares).
  static_assert(kMost * (sizeof(TTreeNode) + 2 * kNodeAlign) <= NodeArena::kBlockBytes / 4);
  if (tree_.freeSlots_.empty()) {
    piece_ = static_cast<unsigned char*>(tree_.nodeArena_.TakeRun(kMost, sizeof(TTreeNode), kNodeAlign, &stride_));
    mark_ = tree_.nodeArena_.Mark();
  }
}

// Returns the places behind the ones used: with count_ 10, everything from piece_ + 10 * stride_
// on.
void TTreeModel::FileRun::EndPiece() {
  if (!piece_) return;
  tree_.nodeArena_.GiveBack(piece_ + count_ * stride_, mark_);
  piece_ = nullptr;
}

// Reserving at least twice the current capacity keeps repeated runs from growing the list in small
// steps, and it guarantees the insert below cannot reallocate.
void TTreeModel::FileRun::Append() {
  EndPiece();
  if (count_ == 0) return;
  auto& list = tree_.childList(parent_);
  const std::size_t needed = list.size() + count_;
  if (needed > list.capacity()) list.reserve(std::max(needed, 2 * list.capacity()));
  const int count = static_cast<int>(count_);
  // The run's nodes are complete before the observer hears of them: it is
  // told once, of the run, and of no change of each.
  if (TreeObserver* o = tree_.observer_) o->NodesAboutToBeAppended(parent_, first_, count);
  list.insert(list.end(), made_.data(), made_.data() + count_);  // within the capacity reserved above
  count_ = 0;
  if (TreeObserver* o = tree_.observer_) o->NodesAppended(parent_, first_, count);
}

void TTreeModel::ReserveChildren(TTreeNode* parent, std::size_t count) {
  auto& list = childList(parent);
  list.reserve(list.size() + count);
}

// A null sibling appends a root. Otherwise the new node takes the sibling's index, and the sibling
// and all nodes after it are renumbered.
TTreeNode* TTreeModel::Insert(TTreeNode* sibling, std::string_view text) {
  if (!sibling) return AddChild(nullptr, text);
  TTreeNode* parent = sibling->parent_;
  auto& list = childList(parent);
  int index = sibling->Index();
  if (observer_) observer_->NodeAboutToBeInserted(parent, index);
  TTreeNode* node = NewNode(parent, text);
  try {
    list.insert(list.begin() + index, node);
  } catch (...) {
    Destroy(node, false);
    throw;
  }
  Renumber(list, static_cast<std::size_t>(index));
  if (observer_) observer_->NodeInserted(node);
  return node;
}

// Ignores nodes of other trees. Selected is cleared when it is the node or lies below it. When the
// last root goes, both arenas are released at once and the kept images are let go.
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
  list.erase(list.begin() + index);
  Renumber(list, static_cast<std::size_t>(index));
  // When the last root goes, the places of its nodes are not kept: the
  // arena goes back in one piece.
  const bool last = roots_.empty();
  Destroy(node, !last);
  if (last) {
    freeSlots_.clear();
    nodeArena_.Release();
    arena_.Release();
    keptAlive_.clear();
  }
  if (observer_) observer_->NodeRemoved(parent, index);
}

void TTreeModel::Clear() {
  while (!roots_.empty()) Delete(roots_.back());
  Selected = nullptr;
}

// Throws when newParent is the node or lies below it. The index counts within the target list
// after the node has been removed, and an out-of-range index appends: -1 into 3 children gives 3.
void TTreeModel::Move(TTreeNode* node, TTreeNode* newParent, int index) {
  if (!node || node->owner_ != this) return;
  for (TTreeNode* p = newParent; p; p = p->parent_)
    if (p == node) throw std::invalid_argument("a node cannot move below itself");
  if (observer_) observer_->LayoutAboutToChange();
  auto& from = childList(node->parent_);
  int oldIndex = node->Index();
  TTreeNode* owned = from[static_cast<std::size_t>(oldIndex)];
  from.erase(from.begin() + oldIndex);
  Renumber(from, static_cast<std::size_t>(oldIndex));
  auto& to = childList(newParent);
  if (index < 0 || index > static_cast<int>(to.size())) index = static_cast<int>(to.size());
  owned->parent_ = newParent;
  to.insert(to.begin() + index, owned);
  Renumber(to, static_cast<std::size_t>(index));
  if (observer_) observer_->LayoutChanged();
}

// A stable sort, so children that compare equal keep their order; all indexes are then renumbered
// from 0.
void TTreeModel::SortChildren(TTreeNode* parent,
                              const std::function<bool(const TTreeNode*, const TTreeNode*)>& less) {
  auto& list = childList(parent);
  if (observer_) observer_->LayoutAboutToChange();
  std::stable_sort(list.begin(), list.end(),
                   [&](const TTreeNode* a, const TTreeNode* b) { return less(a, b); });
  Renumber(list, 0);
  if (observer_) observer_->LayoutChanged();
}

void TTreeModel::NotifyChanged(TTreeNode* node) {
  if (observer_) observer_->NodeChanged(node);
}

}  // namespace vespera
