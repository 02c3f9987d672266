// The palette chooser of the image and icon-library views (and the panel
// editor): the list of every palette file of the image, the default pick
// for an object, and loading the picked palette, with a fixed fallback
// (the template palette) when the image has none or the pick does not load.
//
// An item is the palette's place as text: "module:file", or
// "module:directory:file" for a palette inside a directory of a module, the
// node texts as they stand. The chooser keeps texts, not nodes: a palette
// that leaves the tree is simply not found again.
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "firmware/raster/Blend.h"
#include "firmware/tree/TreeModel.h"

namespace vespera {

// BuscaPaletas: for every module (child of the root) in tree order, every
// file child whose name has the key ".lu" gives "module:file"; every
// directory child gives "module:directory:file" for its palette files.
std::vector<std::string> BuscaPaletas(const TTreeModel& tree);

// The module path of an object: its parent's text; in a sectioned image
// the grandparent's text, ":" and the parent's text.
std::string ModulePathOf(const TTreeNode* node, bool sectioned);

// SeleccionaPaleta: the index of the default item for the object named
// `objectName` (its node text) in `modulePath`, or -1 for an empty list.
// The first pass with a hit decides, its first hit wins:
//   a. the item less its last character is modulePath:objectName.lu;
//   b. the item up to its last ":" is modulePath;
//   c. the item begins with "basic", or the five characters after its
//      first ":" are "basic".
// Without a hit item 0. Every comparison is exact (case counts).
int SeleccionaPaleta(const std::vector<std::string>& items, std::string_view modulePath,
                     std::string_view objectName);

// The node an item names, part by part from the root: each part is looked
// up among the children of the node before (case ignored, and the last
// letter of an object file name too); nullptr when a part is missing.
TTreeNode* FindPaletteNode(const TTreeModel& tree, std::string_view item);

// The palette an image or icon view draws with.
struct DrawingPalette {
  std::string item;                 // the item it was loaded from; "" for the fallback
  PaletteEntries entries;           // the colours
  bool fallback = true;             // the template palette, as no palette loaded

  DrawingPalette();
  // Whether the palette notice `name` (the stored palette's parent text,
  // ":" and its own text) is about this palette; never for the fallback.
  bool Concerns(std::string_view name) const;
};

// The notice name of a palette item: the palette's parent and its own
// text ("dir:file" for "module:dir:file").
std::string NoticeNameOfItem(std::string_view item);

// CargaPaleta: loads `item` into `palette`; false, with `palette`
// unchanged, when the item does not resolve or its node holds no palette.
bool CargaPaleta(const TTreeModel& tree, std::string_view item, DrawingPalette& palette);

// The chooser's start for an object node: every palette item, the default
// pick, and that pick loaded (the fallback when the list is empty or it
// does not load).
struct PaletteChoice {
  std::vector<std::string> items;
  int selected = -1;
  DrawingPalette palette;
};
PaletteChoice ChoosePalette(const TTreeModel& tree, const TTreeNode* node, bool sectioned);

}  // namespace vespera
