/*
 * Builds the list of palette items from the tree, picks a default for an object, turns an item
 * back into its node and loads it into a DrawingPalette. ChoosePalette runs these in order:
 * BuscaPaletas, SeleccionaPaleta over ModulePathOf, then CargaPaleta. When loading fails, the
 * choice keeps the template palette that the DrawingPalette constructor put in. Items are plain
 * text, so FindPaletteNode walks the tree by name on every lookup.
 */
#include "objects/model/PaletteChooser.h"

#include "base/text/AsciiCase.h"
#include "firmware/tree/TreeHelpers.h"
#include "objects/model/ObjectTemplates.h"
#include "objects/model/Palette.h"

namespace vespera {

namespace {

bool IsPaletteName(std::string_view name) {
  // Compares the three characters before the last one, so "x.lu7" and "X.LU1" match, while "x.lu"
  // (which gives "x.l") does not.
  return name.size() >= 4 && AsciiLower(name.substr(name.size() - 4, 3)) == ".lu";
}

// A node without data, a directory or an empty file is not a file here, so empty palette files are
// never listed.
bool IsFile(const TTreeNode* n) { return n->Data() && !n->Data()->IsDir && n->Data()->Size > 0; }

}  // namespace

std::vector<std::string> BuscaPaletas(const TTreeModel& tree) {
  std::vector<std::string> items;
  const TTreeNode* root = tree.GetFirstNode();
  if (!root) return items;
  for (const TTreeNode* module = root->GetFirstChild(); module; module = module->GetNextSibling()) {
    for (const TTreeNode* c = module->GetFirstChild(); c; c = c->GetNextSibling()) {
      // A file child is tested directly; anything else has its children scanned, one level deep
      // only.
      if (IsFile(c)) {
        if (IsPaletteName(c->Text())) items.push_back(module->Text() + ":" + c->Text());
        continue;
      }
      for (const TTreeNode* f = c->GetFirstChild(); f; f = f->GetNextSibling())
        if (IsFile(f) && IsPaletteName(f->Text())) items.push_back(module->Text() + ":" + c->Text() + ":" + f->Text());
    }
  }
  return items;
}

std::string ModulePathOf(const TTreeNode* node, bool sectioned) {
  const TTreeNode* parent = node ? node->Parent() : nullptr;
  if (!parent) return {};
  // A node without a parent gives "", and a sectioned node without a grandparent falls back to the
  // parent's text alone.
  if (sectioned && parent->Parent()) return parent->Parent()->Text() + ":" + parent->Text();
  return parent->Text();
}

int SeleccionaPaleta(const std::vector<std::string>& items, std::string_view modulePath,
                     std::string_view objectName) {
  if (items.empty()) return -1;
  // For object "obj" in "mod", `own` is "mod:obj.lu", and the item "mod:obj.lu3" matches once its
  // last character is dropped.
  const std::string own = std::string(modulePath) + ":" + std::string(objectName) + ".lu";
  const int n = static_cast<int>(items.size());
  for (int i = 0; i < n; ++i) {
    const std::string& item = items[static_cast<std::size_t>(i)];
    if (!item.empty() && std::string_view(item).substr(0, item.size() - 1) == own) return i;
  }
  for (int i = 0; i < n; ++i) {
    const std::string& item = items[static_cast<std::size_t>(i)];
    // For the item "mod:dir:f.lu1" the part before the last colon is "mod:dir", which matches a
    // sectioned module path.
    const std::size_t colon = item.rfind(':');
    if (colon != std::string::npos && std::string_view(item).substr(0, colon) == modulePath) return i;
  }
  for (int i = 0; i < n; ++i) {
    const std::string_view item = items[static_cast<std::size_t>(i)];
    const std::size_t colon = item.find(':');
    if (item.substr(0, 5) == "basic") return i;
    if (colon != std::string_view::npos && item.substr(colon + 1, 5) == "basic") return i;
  }
  // The list is not empty and no pass matched, so the first item is taken.
  return 0;
}

TTreeNode* FindPaletteNode(const TTreeModel& tree, std::string_view item) {
  TTreeNode* current = tree.GetFirstNode();
  if (!current || item.empty()) return nullptr;
  std::size_t start = 0;
  while (current) {
    const std::size_t colon = item.find(':', start);
    const std::string_view part = item.substr(start, colon == std::string_view::npos ? item.npos : colon - start);
    // A missing part leaves `current` null, which ends the loop and gives nullptr. "m:d:f" takes
    // three lookups, each among the children of the node found before.
    current = FindSiblingNamed(current->GetFirstChild(), part);
    if (colon == std::string_view::npos) return current;
    start = colon + 1;
  }
  return nullptr;
}

DrawingPalette::DrawingPalette() : entries(TemplatePalette()) {}

bool DrawingPalette::Concerns(std::string_view name) const { return !fallback && name == NoticeNameOfItem(item); }

std::string NoticeNameOfItem(std::string_view item) {
  const std::size_t last = item.rfind(':');
  // "m:f" gives last = 1 and no earlier colon, so the whole item is returned; "m:d:f" gives "d:f".
  if (last == std::string_view::npos || last == 0) return std::string(item);
  const std::size_t before = item.rfind(':', last - 1);
  return std::string(before == std::string_view::npos ? item : item.substr(before + 1));
}

bool CargaPaleta(const TTreeModel& tree, std::string_view item, DrawingPalette& palette) {
  TTreeNode* node = FindPaletteNode(tree, item);
  if (!node) return false;
  const std::unique_ptr<TMHWPalette> loaded = TMHWPalette::Create(node);
  if (!loaded) return false;
  // These fields are set only after the load succeeds, and the item is kept so that Concerns can
  // match later palette notices.
  palette.item = std::string(item);
  palette.entries = loaded->Entries;
  palette.fallback = false;
  return true;
}

PaletteChoice ChoosePalette(const TTreeModel& tree, const TTreeNode* node, bool sectioned) {
  PaletteChoice choice;
  choice.items = BuscaPaletas(tree);
  choice.selected = SeleccionaPaleta(choice.items, ModulePathOf(node, sectioned), node ? node->Text() : "");
  // The result is ignored: a failed load leaves the fallback palette in the choice.
  if (choice.selected >= 0) CargaPaleta(tree, choice.items[static_cast<std::size_t>(choice.selected)], choice.palette);
  return choice;
}

}  // namespace vespera
