// The workspace tree: modules, directories and files of the opened image.
//
// A headless tree with the node API the rest of the program is written
// against (Text, Data, ImageIndex, Parent, GetFirstChild, GetNextSibling,
// GetNext ...). The Qt tree control shows it through a TreeObserver.
#pragma once

#include <array>
#include <cstdint>
#include <functional>
#include <memory>
#include <new>
#include <string>
#include <string_view>
#include <vector>

#include "firmware/pack/Pack.h"  // UnpackCapacity
#include "firmware/tree/NodeArena.h"
#include "firmware/tree/NodeBytes.h"

namespace vespera {

// The record behind every tree node.
//   Size   bytes of content (0 for a directory)
//   IsDir  1 for the root, modules, sections and "HDL"; 0 for files
//   Buffer the file's bytes exactly as stored in the image (a packed object
//          stays packed), followed by one zero byte (by the image's next
//          byte while the bytes are a view of the image, see NodeBytes);
//          empty for directories.
// Nothing unpacks in place into Buffer: unpack targets are sized with
// UnpackCapacity().
struct TNodeData {
  std::int32_t Size = 0;
  std::uint8_t IsDir = 0;
  NodeBytes Buffer;

  std::uint8_t* data() { return Buffer.data(); }
  const std::uint8_t* data() const { return Buffer.data(); }
  // Replaces the content with `size` bytes from `src` (a trailing zero is
  // kept), in a buffer of the record's own; `src` may point into the old content.
  void Assign(const std::uint8_t* src, std::int32_t size);
  // Assign, the bytes cut from `arena` instead: only for the record of a
  // node of the tree that owns `arena` (TTreeModel::Arena), whose bytes
  // then go with the tree.
  void AssignHeld(const std::uint8_t* src, std::int32_t size, NodeArena& arena);
  // The content as a view of `size` bytes at `src`, which lie in an image
  // the node's tree keeps alive (TTreeModel::KeepAlive) with at least one
  // byte behind them. Nothing is copied until the record is written.
  void AssignViewed(const std::uint8_t* src, std::int32_t size);
};

class TTreeModel;

// A file an image load adds, for TTreeModel::FileRun: its name (the
// `length` characters at `start` of the 12-byte name field at `field`, all
// of which is read), its images and the `size` bytes at `bytes` its record
// views.
struct ViewedFile {
  static constexpr std::size_t kFieldBytes = 12;
  const char* field = nullptr;
  std::uint8_t start = 0;  // 1 behind a "~" that is not part of the name
  std::uint8_t length = 0;
  int imageIndex = 0;
  const std::uint8_t* bytes = nullptr;
  std::int32_t size = 0;
};

class TTreeNode {
  // What emptying the tree reads of every node (the record's bytes, the
  // children, the text's storage) comes first, in the node's first 64 bytes.
  TNodeData record_;
  std::vector<TTreeNode*> children_;  // owned through the model
  std::string text_;
  int index_ = -1;  // position among its siblings, kept by TTreeModel
  TNodeData* data_ = nullptr;  // &record_ once the node has a record
  TTreeNode* parent_;
  TTreeModel* owner_;

 public:
  TTreeNode(const TTreeNode&) = delete;
  TTreeNode& operator=(const TTreeNode&) = delete;

  const std::string& Text() const { return text_; }
  void SetText(std::string text);

  // The node's record, nullptr when it has none. The record lives inside
  // the node: SetData replaces its content, the pointer stays the same.
  TNodeData* Data() const { return data_; }
  void SetData(std::unique_ptr<TNodeData> data);
  // Gives the node an empty record (replacing its content) and returns it.
  TNodeData& ResetData();

  int ImageIndex = 0;
  int SelectedIndex = 0;

  TTreeNode* Parent() const { return parent_; }
  TTreeModel* Owner() const { return owner_; }
  int Count() const { return static_cast<int>(children_.size()); }
  bool HasChildren() const { return !children_.empty(); }
  TTreeNode* Item(int i) const;
  TTreeNode* GetFirstChild() const { return children_.empty() ? nullptr : children_.front(); }
  TTreeNode* GetLastChild() const { return children_.empty() ? nullptr : children_.back(); }
  TTreeNode* GetNextSibling() const;
  TTreeNode* GetPrevSibling() const;
  // Position among its siblings (roots count as siblings of each other).
  int Index() const;
  // Depth: 0 for a root.
  int Level() const;
  // The next node in tree order (depth first), nullptr after the last.
  TTreeNode* GetNext() const;
  // A directory in the sense of the tree: its record says IsDir, or it has no record.
  bool IsDirectory() const { return !data_ || data_->IsDir != 0; }
  bool Expanded = false;

 private:
  friend class TTreeModel;
  // Nodes are made and destroyed by their TTreeModel only, in its arena.
  TTreeNode(TTreeModel* owner, TTreeNode* parent, std::string_view text)
      : text_(text), parent_(parent), owner_(owner) {}
  // A loaded file, the `index`th child of `parent`, complete in one step:
  // its text is copied as the whole name field (a move of fixed size) and
  // cut to its length.
  TTreeNode(TTreeModel* owner, TTreeNode* parent, const ViewedFile& f, int index)
      : record_{f.size, 0, NodeBytes::ViewOf(f.bytes, static_cast<std::size_t>(f.size) + 1)},
        text_(f.start == 0 ? std::string(f.field, ViewedFile::kFieldBytes)
                           : std::string(f.field + 1, ViewedFile::kFieldBytes - 1)),
        index_(index),
        data_(&record_),
        parent_(parent),
        owner_(owner),
        ImageIndex(f.imageIndex),
        SelectedIndex(f.imageIndex) {
    text_.erase(f.length);
  }
  ~TTreeNode() = default;
  const std::vector<TTreeNode*>& siblings() const;

};

// Told about every change of the tree, so that a view can follow it.
class TreeObserver {
 public:
  virtual ~TreeObserver() = default;
  virtual void NodeAboutToBeInserted(TTreeNode* parent, int index) = 0;
  virtual void NodeInserted(TTreeNode* node) = 0;
  // `count` complete nodes appended in one step as the children `first`
  // and on of `parent` (the files of an image load): told in place of
  // each one's insertion and change.
  virtual void NodesAboutToBeAppended(TTreeNode* parent, int first, int count) = 0;
  virtual void NodesAppended(TTreeNode* parent, int first, int count) = 0;
  virtual void NodeAboutToBeRemoved(TTreeNode* node) = 0;
  virtual void NodeRemoved(TTreeNode* parent, int index) = 0;
  virtual void NodeChanged(TTreeNode* node) = 0;
  virtual void LayoutAboutToChange() = 0;  // before sorting or moving
  virtual void LayoutChanged() = 0;
};

class TTreeModel {
 public:
  TTreeModel() = default;
  ~TTreeModel();
  TTreeModel(const TTreeModel&) = delete;
  TTreeModel& operator=(const TTreeModel&) = delete;

  int RootCount() const { return static_cast<int>(roots_.size()); }
  TTreeNode* Root(int i) const;
  TTreeNode* GetFirstNode() const { return roots_.empty() ? nullptr : roots_.front(); }
  // Number of nodes in the whole tree.
  int NodeCount() const;

  // Appends a node as the last child of `parent` (nullptr: as the last root).
  TTreeNode* AddChild(TTreeNode* parent, std::string_view text);
  // Makes room for `count` more children of `parent`, so that adding them
  // does not move the list (a loader that knows how many files follow).
  void ReserveChildren(TTreeNode* parent, std::size_t count);
  // Appends a file node as the last child of the directory `parent` in one
  // step (the work of an image load for each of its files): its images
  // `imageIndex`, its record `size` bytes from `src`, held in Arena() or,
  // when `viewed`, a view of them (TNodeData::AssignViewed). The observer
  // hears of it as of AddChild followed by a change of the node.
  TTreeNode* AddLoadedFile(TTreeNode* parent, std::string_view text, int imageIndex, const std::uint8_t* src,
                           std::int32_t size, bool viewed);
  // The loaded files of one directory, each made a complete node as it
  // comes (Make) and appended to the directory's children a run at a time
  // (Append, and Make when the run is full): the observer hears of each run
  // once (NodesAboutToBeAppended), not of each node. A made node is not in
  // the tree until its run is appended; nodes not appended go with the
  // FileRun. Nothing else adds children to the directory while nodes wait.
  class FileRun {
   public:
    static constexpr std::size_t kMost = 256;
    FileRun(TTreeModel& tree, TTreeNode* parent) : tree_(tree), parent_(parent) {}
    ~FileRun();
    FileRun(const FileRun&) = delete;
    FileRun& operator=(const FileRun&) = delete;
    // AddLoadedFile(parent, name of f, f.imageIndex, f.bytes, f.size, true)
    // but for the observer: `f.bytes` lie in an image the tree keeps alive
    // and are not null, `f.size` is 0 or more.
    void Make(const ViewedFile& f) {
      if (count_ == kMost) Append();
      if (count_ == 0) Start();
      void* place = piece_ ? piece_ + count_ * stride_ : tree_.NodePlace();
      made_[count_] = new (place) TTreeNode(&tree_, parent_, f, first_ + static_cast<int>(count_));
      ++count_;
    }
    // Appends the nodes made since the last Append.
    void Append();

   private:
    // A new run: its first index, and a piece of the arena for its nodes
    // unless places of deleted nodes are to be filled first.
    void Start();
    // Gives the piece's places not used back to the arena.
    void EndPiece();
    TTreeModel& tree_;
    TTreeNode* parent_;
    int first_ = 0;  // the index of the first node waiting
    std::size_t count_ = 0;
    unsigned char* piece_ = nullptr;  // kMost places `stride_` bytes apart
    std::size_t stride_ = 0;
    const void* mark_ = nullptr;  // the arena's Mark behind the piece
    std::array<TTreeNode*, kMost> made_;
  };
  // Keeps `owner` alive until the tree is left without roots: the image
  // whose bytes the records of AddLoadedFile view.
  void KeepAlive(std::shared_ptr<const void> owner);
  // Inserts a node in front of `sibling`, as its sibling.
  TTreeNode* Insert(TTreeNode* sibling, std::string_view text);
  // Removes `node` with everything below it.
  void Delete(TTreeNode* node);
  void Clear();
  // Moves `node` (with its subtree) to be the child of `newParent` at `index`
  // (nullptr parent: among the roots; index -1 or past the end: last).
  void Move(TTreeNode* node, TTreeNode* newParent, int index);
  // Stable sort of the children of `parent` (nullptr: the roots).
  void SortChildren(TTreeNode* parent, const std::function<bool(const TTreeNode*, const TTreeNode*)>& less);
  // Tells the observer that a node's text, record or images changed.
  void NotifyChanged(TTreeNode* node);

  void SetObserver(TreeObserver* observer) { observer_ = observer; }
  TreeObserver* Observer() const { return observer_; }

  // The memory for the bytes of the files an image load adds
  // (TNodeData::AssignHeld). It is given back at once, with the memory of
  // the nodes, when the tree is left without roots.
  NodeArena& Arena() { return arena_; }
  // Bytes of the blocks the tree's arenas hold.
  std::size_t MemoryHeld() const { return nodeArena_.HeldBytes() + arena_.HeldBytes(); }

  TTreeNode* Selected = nullptr;
  // The MPEG-2 still files of this tree are listed in StillFileList. Trees
  // that hold a second image for a moment (the compare window's) turn it
  // off, so that their files never enter or leave the open image's list.
  bool KeepsStillList = true;

 private:
  friend class TTreeNode;
  std::vector<TTreeNode*>& childList(TTreeNode* parent) { return parent ? parent->children_ : roots_; }
  static void Renumber(std::vector<TTreeNode*>& list, std::size_t from);
  // Nodes start on a cache line: what emptying the tree reads of a node lies in one line.
  static constexpr std::size_t kNodeAlign = 64;
  // The memory for the next node: a place of a deleted node, or the arena's.
  void* NodePlace();
  TTreeNode* NewNode(TTreeNode* parent, std::string_view text);
  // Destroys `node` and everything below it; its place in the list is the
  // caller's. `keepPlace`: their places go to freeSlots_ for later nodes.
  void Destroy(TTreeNode* node, bool keepPlace);
  std::vector<TTreeNode*> roots_;
  TreeObserver* observer_ = nullptr;
  // Nodes and file bytes are cut from arenas of their own, so that the
  // nodes lie one behind the other, each in two cache lines.
  NodeArena nodeArena_;
  NodeArena arena_;
  std::vector<void*> freeSlots_;  // node places of deleted nodes, for the next nodes
  std::vector<std::shared_ptr<const void>> keptAlive_;  // images viewed by records
};

}  // namespace vespera
