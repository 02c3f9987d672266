// The main window's commands that change the workspace tree directly:
// moving a node by drag and drop, renaming a node by editing its label,
// the tree popup's cut, copy and paste through the node clipboard, and the
// module, file and procedure sorts.
//
// Everything here is headless: the window asks these functions whether a
// drag, an edit or a popup is allowed and lets them change the tree; error
// boxes go through the Prompter. Sectioned images (patch files) follow the
// 64 KB section rules of TreeEdits.h.
#pragma once

#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "firmware/tree/TreeModel.h"
#include "shell/core/TreeEdits.h"

namespace vespera::shell {

// What the commands need to know of the open image.
struct TreeImage {
  TTreeModel* tree = nullptr;
  bool sectioned = false;   // TFirmware.IsPatch
  std::string sectionWord;  // message 32
};

// ---- Drag and drop ----

// Whether `dragged` may be dropped on `target`.
bool AcceptsDrop(const TreeImage& image, const TTreeNode* dragged, const TTreeNode* target);
// Moves `dragged` (with its subtree) into or beside `target` when the drop
// is accepted; true when it moved. The caller marks the image modified.
bool DropNode(const TreeImage& image, TTreeNode* dragged, TTreeNode* target);

// ---- Label editing ----

// Whether the label of `node` may be edited: not the image root, not the
// second root, not a procedure under "HDL", and in a sectioned image not a
// section.
bool MayEditLabel(const TreeImage& image, const TTreeNode* node);
// The typed label in the 8.3 form renaming uses; nullopt when it holds a
// character other than letters, digits, "+", "." and "_", or is empty or
// begins with "." once shaped.
std::optional<std::string> ShapeLabel(std::string_view typed);
// Renames `node` to the shaped label: message 232 for an invalid label,
// message 10 when a sibling already has the name. True when renamed (the
// caller marks the image modified).
bool RenameNode(TTreeNode* node, std::string_view typed);

// ---- The tree popup ----

// Whether the popup is offered for `node` (not nil, not a root, not a
// procedure under "HDL").
bool PopupOffered(const TTreeModel& tree, const TTreeNode* node);

// The node clipboard: one copied file record and its name. It outlives the
// image it was copied from.
class NodeClipboard {
 public:
  bool HasRecord() const { return hasRecord_; }
  const std::string& Name() const { return name_; }
  const std::vector<std::uint8_t>& Bytes() const { return bytes_; }

  // Copies a file node's stored bytes; false (and no change) for a directory.
  bool Copy(const TTreeNode* node);
  // Copies the node, then removes it from the tree; false when it is a
  // directory or `host` says an editor uses it (message 11).
  bool Cut(TTreeNode* node, const std::function<bool(const TTreeNode*)>& inUse);
  // Adds a copy beside a file `place` or into a directory `place`, named
  // uniquely among the nodes of its level (men0.cpz, men1.cpz ...). In a
  // sectioned image the section's room is tested (message 7) and a section
  // itself takes only its remote-control table. Returns the new node.
  TTreeNode* Paste(const TreeImage& image, TTreeNode* place) const;

 private:
  bool hasRecord_ = false;
  std::string name_;
  std::vector<std::uint8_t> bytes_;
};

// The name a pasted copy gets among the nodes from `first` on (sibling order).
std::string UniquePasteName(TTreeNode* first, std::string name, int& counter);

// ---- Sorts ----

// Sorts the modules (children of the image root) by name: "BOOT" goes to
// the front and the first module keeps its place; passes run until one
// moves nothing.
void SortModulesByName(TTreeModel& tree);
// Sorts the direct children of every module by name, or by type (the last
// four characters, then the name).
void SortFilesByName(TTreeModel& tree);
void SortFilesByType(TTreeModel& tree);
// Sorts the procedures of the second root "HDL" by name or by their
// address digits. The nodes are reordered in place, so editor windows on
// them stay on living nodes; "HDL" becomes the last root, and disappears
// when it holds no procedure. False when there is no "HDL" branch.
bool SortProceduresByName(TTreeModel& tree);
bool SortProceduresByAddress(TTreeModel& tree);

}  // namespace vespera::shell
