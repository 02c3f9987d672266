// Changes of the workspace tree's shape outside the object editors:
// inserting files from disk (packed or as they are), new directories, the
// 8.3 cut of inserted names and the section rules of the patch images.
//
// The operations work on a tree and a selected node; what they need of the
// main window (closing an editor window, marking the image modified) comes
// through an InsertHost. Questions and errors go through the Prompter.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "firmware/tree/TreeHelpers.h"
#include "firmware/tree/TreeModel.h"

namespace vespera::shell {

// The name an inserted file gets (the 8.3 cut, the extension of the image's
// convention, the name the tree will hold) is the tree's one rule,
// InsertedFileName (TreeHelpers.h), which fwdump's --insert follows too.

// The sibling from `first` on whose name clashes with `name`: case is
// ignored, and for object files the last extension letter too (x.cpi
// clashes with x.cpz).
TTreeNode* FindClash(TTreeNode* first, std::string_view name);

// The section rules: a section takes at most 0xFFFF bytes, holds at most 8
// directories, directory names have 1..10 characters in a sectioned image
// and 1..12 in a volume image.
constexpr std::uint32_t kSectionLimit = 0x10000;  // every size test is "new size < kSectionLimit"
constexpr int kMaxSectionDirectories = 8;
constexpr std::size_t kSectionDirNameMax = 10;
constexpr std::size_t kVolumeDirNameMax = 12;
bool FitsSection(std::uint64_t newSize);

// What the tree edits need of the main window.
class InsertHost {
 public:
  virtual ~InsertHost() = default;
  // Closes every editor window bound to `node` or to a node below it (each
  // may ask about its changes); false when one stays open (the node then
  // stays as it is).
  virtual bool CloseNodeEditor(TTreeNode* node) = 0;
  virtual void SetModified(bool modified) = 0;
  // Status panel 0 after a section changed.
  virtual void RefreshNodeStatus() {}
};

// Closes the editor windows of `node` before it is replaced or removed;
// when one stays open, says so (message 11, the node is in use) and
// returns false: the caller leaves the node as it is.
bool CloseEditorsOf(InsertHost& host, TTreeNode* node);

struct InsertRequest {
  TTreeModel* tree = nullptr;
  TTreeNode* selected = nullptr;
  std::vector<std::string> paths;  // the chosen files, in the dialog's order
  bool pack = false;
  bool lowercase = false;          // the "lower-case names on import" option
  std::string sectionWord;         // message 32
};

// Inserts the chosen files at the selected node of a sectioned image (room
// rules of the sections; a file a section can not hold is refused with the
// save's message) or of a volume image. A name is checked as the tree will
// hold it (InsertedFileName): one that is then no plain name ("~.." gives
// "..") is refused with message 231. They return the number of files
// inserted or replaced.
int InsertFilesSectioned(const InsertRequest& request, InsertHost& host);
int InsertFiles(const InsertRequest& request, InsertHost& host);

// Ask a name and add an empty directory relative to the selected node;
// true when one was added. In a volume image with the root selected the new
// module goes behind the first one (the image's directory is found by the
// first module's name); a section that holds its remote-control table takes
// no module.
bool NewSectionDirectory(TTreeModel& tree, TTreeNode* selected, InsertHost& host);
bool NewDirectory(TTreeModel& tree, TTreeNode* selected, InsertHost& host);

// A new directory record node named `name`: appended as the last child of
// `parent`, or placed in front of `before` when that is given.
TTreeNode* AddDirectoryNode(TTreeModel& tree, TTreeNode* parent, const std::string& name,
                            TTreeNode* before = nullptr);

// The delete rule: the node is neither the image root nor "HDL", its text
// does not begin with the section word, and it is a directory or not under
// "HDL".
bool MayDelete(const TTreeNode* node, const std::string& imageName, const std::string& sectionWord);

}  // namespace vespera::shell
