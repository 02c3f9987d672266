// The eight "New ..." commands of the Insert menu and tool bar: each asks
// a name, checks it, places a new file node holding a minimal object of
// its kind (packed) beside or inside the selected node, and leaves the
// opening of its editor and the unsaved-changes flag to the window.
#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "firmware/tree/TreeModel.h"

namespace vespera::shell {

struct NewObjectKind {
  const char* command;    // the menu item
  const char* tool;       // the tool button
  const char* extension;  // of the new file
  int imageIndex;         // its tree image
  const char* editorKey;  // the extension key of its editor
};

// Application, class, script, palette, icon library, image, panel, text strings.
const std::array<NewObjectKind, 8>& NewObjectKinds();
// The kind a menu item or tool button makes; nullptr for any other command.
const NewObjectKind* NewObjectKindOfCommand(std::string_view name);

// True for a typed name the commands take: 1 to 8 letters, digits, "+" or
// "_" (the characters a renamed label may hold, less the dot).
bool IsNewObjectName(std::string_view typed);

// The unpacked template of `kind` for the typed name; `shortStrings`
// chooses the form of a text-strings file.
std::vector<std::uint8_t> NewObjectTemplate(const NewObjectKind& kind, std::string_view typedName,
                                            bool shortStrings);

// The command on the selected node: asks the name (caption message 28,
// prompt message 29 and a blank, proposing message 230); an incorrect name
// or one already present among the files of the target directory gives
// message 231 and nothing more; for text strings asks the form (message
// 558, Yes short, anything else long). Then places the node: a directory
// that has children gets it as its first child, one without children as
// its only child, a selected file gets it right after itself. Returns the
// new node (template packed into it), or nullptr when nothing was made.
TTreeNode* NewObjectCommand(TTreeModel& tree, TTreeNode* selected, const NewObjectKind& kind);

}  // namespace vespera::shell
