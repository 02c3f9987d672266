// The Find window's search over the workspace tree: the search order, the
// test of one node's contents and one search step from the selected node.
#pragma once

#include <string_view>

#include "firmware/tree/TreeModel.h"

namespace vespera::shell {

// The node after `node` in search order: its first child, else its next
// sibling, else its parent's or its grandparent's next sibling (the walk
// climbs at most two levels); nullptr at the end.
TTreeNode* NextNodeInSearchOrder(const TTreeNode* node);

// Whether `text` occurs in a file node's contents. Bytes compare exactly,
// or without case sensitivity with the ASCII letters folded. A compiled
// script (a name ending in ".cpi" or ".cpz", exact case) is searched line by
// line in the source the built-in decompiler makes of it (nothing is found
// in a script it cannot read); any other file in its unpacked bytes.
bool SearchInNode(const TTreeNode* node, std::string_view text, bool caseSensitive);

enum class SearchWhere { NamesAndContents, Names, Contents };

// One search step: from the node after `selected` (after the tree's first
// node when nothing is selected) to the first node whose contents or name
// hold `text`. Names compare with exact case. nullptr when nothing matches
// (the caller shows message 273); an empty text finds nothing.
TTreeNode* FindNextMatch(const TTreeModel& tree, const TTreeNode* selected, std::string_view text, bool caseSensitive,
                         SearchWhere where);

}  // namespace vespera::shell
