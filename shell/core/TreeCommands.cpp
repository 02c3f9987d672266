/*
 * Decides and carries out the tree edits the main window asks for directly: drag and drop, label
 * renames, the popup's cut, copy and paste, and the sorts. AcceptsDrop checks that both nodes
 * belong to the image's tree and that the target is not below the dragged node. It then applies
 * the sectioned or the volume rules and finally the name test at the landing level. DropNode
 * re-runs that check and uses the same DropsInto answer, so the place that was checked is the
 * place the node is moved to. NodeClipboard keeps one file's bytes and name between Copy or Cut
 * and Paste, and Paste names the copy through UniquePasteName. The sorts reorder existing nodes
 * with Move and SortChildren instead of rebuilding them.
 */
#include "shell/core/TreeCommands.h"

#include <algorithm>
#include <charconv>
#include <limits>

#include "base/messages/MessageIds.h"
#include "base/messages/Prompter.h"
#include "base/text/AsciiCase.h"
#include "base/text/HexText.h"
#include "firmware/tree/TreeHelpers.h"

namespace vespera::shell {

namespace {

// Bytes added to a section's size for a new directory (16) or a new file entry (20) in the room
// tests below.
constexpr std::uint32_t kDirectoryHeader = 16;
constexpr std::uint32_t kFileEntry = 20;

// The image root is the tree's first node; a null node never matches.
bool IsImageRoot(const TTreeModel& tree, const TTreeNode* n) { return n && n == tree.GetFirstNode(); }
// There is a second root only when the tree has more than one root.
bool IsSecondRoot(const TTreeModel& tree, const TTreeNode* n) { return n && tree.RootCount() > 1 && n == tree.Root(1); }
// Exact, case-sensitive text test on the parent: a procedure is any node whose parent is named
// "HDL".
bool UnderHdl(const TTreeNode* n) { return n && n->Parent() && n->Parent()->Text() == "HDL"; }
// A section is a directory directly under the image root, and exists only in sectioned images.
bool IsSection(const TreeImage& image, const TTreeNode* n) {
  return image.sectioned && n && n->IsDirectory() && n->Parent() && n->Parent() == image.tree->GetFirstNode();
}
// A node without data counts as size 0, as directories built with no data do.
std::int32_t SizeOf(const TTreeNode* n) { return n->Data() ? n->Data()->Size : 0; }
bool IsRemoteControl(const TTreeNode* n) { return n && IsRemoteControlName(n->Text()); }

// The index `node` would take in front of `sibling` once it left its place.
int IndexBefore(const TTreeNode* node, const TTreeNode* sibling) {
  // Example: siblings A(0) B(1) C(2); putting A in front of C gives 2 - 1 = 1, because C moves up
  // to index 1 once A is taken out.
  int index = sibling->Index();
  if (node->Parent() == sibling->Parent() && node->Index() < index) --index;
  return index;
}
void MoveBefore(TTreeModel& tree, TTreeNode* node, TTreeNode* sibling) {
  tree.Move(node, sibling->Parent(), IndexBefore(node, sibling));
}
// One past the adjusted index puts the node right behind `sibling`.
void MoveAfter(TTreeModel& tree, TTreeNode* node, TTreeNode* sibling) {
  tree.Move(node, sibling->Parent(), IndexBefore(node, sibling) + 1);
}

// Where an accepted drop puts the dragged node.
bool DropsInto(const TreeImage& image, const TTreeNode* d, const TTreeNode* t) {
  // Mixed sizes (a file with data on an empty directory) mean into the target. Two files with data
  // mean beside it.
  const bool bothFull = SizeOf(d) > 0 && SizeOf(t) > 0;
  const bool bothEmpty = SizeOf(d) == 0 && SizeOf(t) == 0;
  // Two empty nodes go beside each other, except in a sectioned image, where an empty directory
  // dropped on a section goes into it.
  if (image.sectioned) return !(bothFull || (bothEmpty && !IsSection(image, t)));
  return !(bothFull || bothEmpty);
}

// The name clash of the drag rules.
bool DragClash(const TreeImage& image, const TTreeNode* d, const TTreeNode* t) {
  // A move within the same level only reorders it, so the name cannot clash.
  if (d->Parent() == t->Parent()) return false;
  const TTreeNode* start = nullptr;
  // A directory target checks its own level when a directory is dropped on it below the sections.
  // Otherwise it checks its children, because the node lands inside it.
  if (t->IsDirectory()) {
    if (t->Parent() != image.tree->GetFirstNode() && d->IsDirectory())
      start = t->Parent() ? t->Parent()->GetFirstChild() : image.tree->GetFirstNode();
    else if (t->HasChildren())
      start = t->GetFirstChild();
  } else {
    // A file target is always checked at its own level; at root level the search starts at the
    // first root.
    start = t->Parent() ? t->Parent()->GetFirstChild() : image.tree->GetFirstNode();
  }
  return start && FindChildByName(const_cast<TTreeNode*>(start), d->Text(), true);
}

// The level a drop lands in must not already hold the name (the drag rules
// look at one level only, which is not always the one the node lands in).
bool ClashAtLanding(const TreeImage& image, const TTreeNode* d, const TTreeNode* t) {
  // The landing level follows DropsInto. The loop skips `d` itself, so a node that returns to its
  // own level does not clash with its own name.
  const TTreeNode* parent = DropsInto(image, d, t) ? t : t->Parent();
  TTreeNode* first = parent ? parent->GetFirstChild() : image.tree->GetFirstNode();
  for (TTreeNode* n = FindClash(first, d->Text()); n; n = FindClash(n->GetNextSibling(), d->Text()))
    if (n != d) return true;
  return false;
}

// Sectioned rules: the image root and the sections stay in place, and no remote-control table, nor
// a directory whose first child is one, takes part in a drag.
bool AcceptsSectioned(const TreeImage& image, const TTreeNode* d, const TTreeNode* t) {
  const TTreeModel& tree = *image.tree;
  if (IsImageRoot(tree, t) || IsImageRoot(tree, d) || IsSection(image, d) || DragClash(image, d, t)) return false;
  if (IsRemoteControl(d) || IsRemoteControl(t) || IsRemoteControl(t->GetFirstChild())) return false;
  if (IsSection(image, t)) {
    // Onto a section only a directory goes: the section must hold fewer than 8 directories, and
    // its size plus a header plus the directory's size must stay below the limit. The sums use 64
    // bits so they cannot wrap.
    return d->IsDirectory() && t->Count() < kMaxSectionDirectories &&
           FitsSection(std::uint64_t{SectionSize(t)} + kDirectoryHeader + DirectorySize(d));
  }
  // A file is tested against the size of the target's parent plus the file's size and one entry.
  if (!d->IsDirectory())
    return t->Parent() &&
           FitsSection(std::uint64_t{SectionSize(t->Parent())} + static_cast<std::uint32_t>(SizeOf(d)) + kFileEntry);
  // A directory dropped on another directory needs room for a header and its own size, and fewer
  // than 8 directories at the target's parent level.
  return t->IsDirectory() && t->Parent() && t->Parent()->Count() < kMaxSectionDirectories &&
         FitsSection(std::uint64_t{SectionSize(t)} + kDirectoryHeader + DirectorySize(d));
}

// Volume rules: the "HDL" branch and its procedures take no part in a drag, and a directory never
// lands on a file.
bool AcceptsVolume(const TreeImage& image, const TTreeNode* d, const TTreeNode* t) {
  const TTreeModel& tree = *image.tree;
  if (IsImageRoot(tree, t) || IsImageRoot(tree, d)) return false;
  if (d->Text() == "HDL" || t->Text() == "HDL" || UnderHdl(d) || UnderHdl(t)) return false;
  if (DragClash(image, d, t)) return false;
  return !(d->IsDirectory() && !t->IsDirectory());
}

bool ValidLabelChar(char c) {
  // Only ASCII letters, digits, "+", "." and "_" are allowed; a space or any other byte rejects
  // the whole label.
  return c == '+' || c == '.' || c == '_' || (c >= '0' && c <= '9') || (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z');
}

}  // namespace

bool AcceptsDrop(const TreeImage& image, const TTreeNode* dragged, const TTreeNode* target) {
  // A node dropped on itself, a null node, or a node from another tree is refused first.
  if (!image.tree || !dragged || !target || dragged == target) return false;
  if (dragged->Owner() != image.tree || target->Owner() != image.tree) return false;
  // A node never goes below itself.
  for (const TTreeNode* p = target; p; p = p->Parent())
    if (p == dragged) return false;
  const bool ok = image.sectioned ? AcceptsSectioned(image, dragged, target) : AcceptsVolume(image, dragged, target);
  // The kind-specific rules run before the landing-level name test; both must pass.
  return ok && !ClashAtLanding(image, dragged, target);
}

bool DropNode(const TreeImage& image, TTreeNode* d, TTreeNode* t) {
  if (!AcceptsDrop(image, d, t)) return false;
  TTreeModel& tree = *image.tree;
  // Into the target means appending as its last child (-1).
  if (DropsInto(image, d, t)) {
    tree.Move(d, t, -1);
  } else if (d->Parent() == t->Parent()) {
    // Within one level a node moving up goes in front of the target and a node moving down goes
    // behind it, so either way it takes the target's slot.
    if (d->Index() > t->Index())
      MoveBefore(tree, d, t);
    else
      MoveAfter(tree, d, t);
  } else if (t->IsDirectory()) {
    // A directory target from another level receives the node in front of it.
    MoveBefore(tree, d, t);
  } else {
    // For a file target from another level, the parents' indices decide. Example: target parent at
    // 3, dragged parent at 1 gives "after". A root-level parent counts as 0.
    const int tParentIndex = t->Parent() ? t->Parent()->Index() : 0;
    const int dParentIndex = d->Parent() ? d->Parent()->Index() : 0;
    if (tParentIndex > dParentIndex)
      MoveAfter(tree, d, t);
    else
      MoveBefore(tree, d, t);
  }
  return true;
}

bool MayEditLabel(const TreeImage& image, const TTreeNode* node) {
  if (!image.tree || !node) return false;
  if (IsImageRoot(*image.tree, node) || IsSecondRoot(*image.tree, node) || UnderHdl(node)) return false;
  // A section is recognised by its name beginning with the section word; this test runs only when
  // a section word is set.
  if (image.sectioned && !image.sectionWord.empty() && node->Text().rfind(image.sectionWord, 0) == 0) return false;
  return true;
}

std::optional<std::string> ShapeLabel(std::string_view typed) {
  // An empty label passes this test and is refused at the empty check below.
  if (!std::all_of(typed.begin(), typed.end(), ValidLabelChar)) return std::nullopt;
  std::string s(typed);
  std::size_t dot = s.find('.');
  // Examples: "longfilename.textx" gives "longfile.tex" here, "ab.cdefg" gives "ab.cde" at the
  // next step, "abc." gives "abc", and "abcdefghij" gives "abcdefgh". Only the first dot counts.
  if (dot != std::string::npos && dot > 8) s = s.substr(0, 8) + s.substr(dot, 4);
  dot = s.find('.');
  if (dot != std::string::npos && s.size() - dot > 4) s = s.substr(0, dot) + s.substr(dot, 4);
  dot = s.find('.');
  if (dot != std::string::npos && dot + 1 == s.size()) s.erase(dot, 1);
  // A label that ends up empty or begins with "." (such as ".x") is refused.
  if (s.empty() || s.front() == '.') return std::nullopt;
  if (s.find('.') == std::string::npos && s.size() > 8) s.resize(8);
  return s;
}

bool RenameNode(TTreeNode* node, std::string_view typed) {
  if (!node) return false;
  const auto shaped = ShapeLabel(typed);
  if (!shaped) {
    ShowError(kMsgNameNotValid);
    return false;
  }
  // Root-level nodes are compared with the owner's roots, starting at its first node.
  TTreeNode* first = node->Parent() ? node->Parent()->GetFirstChild() : node->Owner()->GetFirstNode();
  // Another node of the level with the name (the node itself may only
  // change case or its object extension's last letter).
  for (TTreeNode* n = FindClash(first, *shaped); n; n = FindClash(n->GetNextSibling(), *shaped)) {
    // Only a clash with another node refuses the name, so the node may take a name that clashes
    // with its own current one.
    if (n != node) {
      ShowError(kMsgNameTaken);
      return false;
    }
  }
  node->SetText(*shaped);
  // A directory gets image 0. A file gets the type of its new name, so a changed extension changes
  // its icon.
  const int image = node->IsDirectory() ? 0 : FileTypeOfName(*shaped, false);
  node->ImageIndex = image;
  node->SelectedIndex = image;
  // The owner is told about the change after the text and icons are set.
  node->Owner()->NotifyChanged(node);
  return true;
}

bool PopupOffered(const TTreeModel& tree, const TTreeNode* node) {
  return node && !IsImageRoot(tree, node) && !IsSecondRoot(tree, node) && !UnderHdl(node);
}

bool NodeClipboard::Copy(const TTreeNode* node) {
  if (!node || node->IsDirectory() || !node->Data()) return false;
  const TNodeData& d = *node->Data();
  // A negative Size copies nothing, and the copy never reads past the buffer's end. The previous
  // record is replaced.
  const std::size_t size = d.Size > 0 ? static_cast<std::size_t>(d.Size) : 0;
  bytes_.assign(d.Buffer.begin(), d.Buffer.begin() + static_cast<std::ptrdiff_t>(std::min(size, d.Buffer.size())));
  name_ = node->Text();
  hasRecord_ = true;
  return true;
}

bool NodeClipboard::Cut(TTreeNode* node, const std::function<bool(const TTreeNode*)>& inUse) {
  if (!node || node->IsDirectory()) return false;
  // An empty `inUse` skips the in-use test.
  if (inUse && inUse(node)) {
    ShowError(kMsgNodeInUse);
    return false;
  }
  // The node is deleted only after the copy succeeded.
  if (!Copy(node)) return false;
  DeleteNode(node);
  return true;
}

std::string UniquePasteName(TTreeNode* first, std::string name, int& counter) {
  // Example: "menu.cpz" clashes, so "men" + "0" + ".cpz" gives "men0.cpz". The next clash gives
  // "men1.cpz", because the character in front of the last four is always replaced. A name of up
  // to four characters gets the number in front.
  while (FindClash(first, name)) {
    const std::size_t keep = name.size() > 5 ? name.size() - 5 : 0;
    const std::string tail = name.size() > 4 ? name.substr(name.size() - 4) : name;
    name = name.substr(0, keep) + UpperHexNumber(static_cast<std::uint32_t>(counter)) + tail;
    ++counter;
  }
  return name;
}

TTreeNode* NodeClipboard::Paste(const TreeImage& image, TTreeNode* place) const {
  // Nothing happens without a copied record, an open tree and a place.
  if (!hasRecord_ || !image.tree || !place) return nullptr;
  TTreeModel& tree = *image.tree;
  const bool intoPlace = place->IsDirectory();
  TTreeNode* level = intoPlace ? place : place->Parent();
  if (!level) return nullptr;  // no file lands among the roots
  if (image.sectioned) {
    // A section holds directories, or only its remote-control table as a file.
    if (level == tree.GetFirstNode()) return nullptr;
    if (IsSection(image, level)) {
      if (const int refusal = SectionRefusal(level, name_, false)) {
        ShowSectionRefusal(refusal, level, name_);
        return nullptr;
      }
    }
    // The room test counts the copy's bytes plus one file entry on top of the level's section
    // size.
    if (!FitsSection(std::uint64_t{SectionSize(level)} + bytes_.size() + kFileEntry)) {
      ShowError(kMsgNoRoomInSection);
      return nullptr;
    }
  }
  // The name is made unique among the place's own level first. When pasting into a directory, it
  // is also made unique among that directory's children. The shared counter keeps numbers from
  // being reused between the two passes.
  int counter = 0;
  std::string name =
      UniquePasteName(place->Parent() ? place->Parent()->GetFirstChild() : tree.GetFirstNode(), name_, counter);
  if (intoPlace) name = UniquePasteName(place->GetFirstChild(), name, counter);
  const auto size = static_cast<std::int32_t>(bytes_.size());
  TTreeNode* copy = AddFileNodeOfFile(bytes_.data(), size, name, level, tree);
  if (!copy) return nullptr;
  // A copy pasted beside a file is moved right behind `place` unless it already sits there.
  if (!intoPlace && place->GetNextSibling() != copy) MoveAfter(tree, copy, place);
  return copy;
}

// Repeated passes, case-insensitive. Example: X C A → C moves behind A (X A C) and the pass ends
// because C reached the end. The next pass moves nothing, so the loop stops.
void SortModulesByName(TTreeModel& tree) {
  TTreeNode* root = tree.GetFirstNode();
  if (!root) return;
  bool moved = true;
  while (moved) {
    moved = false;
    // Each pass starts at the second module; the first module is moved only when "BOOT" goes to
    // index 0.
    TTreeNode* a = root->Count() > 1 ? root->Item(1) : nullptr;
    while (a) {
      TTreeNode* b = a->GetNextSibling();
      if (AsciiUpper(a->Text()) == "BOOT") {
        if (AsciiUpper(root->GetFirstChild()->Text()) != "BOOT") {
          tree.Move(a, root, 0);
          moved = true;
        }
        a = b;
        continue;
      }
      if (b && AsciiUpper(a->Text()) > AsciiUpper(b->Text())) {
        // When `b` was the last module, `a` lands at the end and nothing remains to compare in
        // this pass.
        const bool toEnd = !b->GetNextSibling();
        MoveAfter(tree, a, b);
        moved = true;
        if (toEnd) break;
        continue;  // a against its new next sibling
      }
      a = b;
    }
  }
}

namespace {

// Only the direct children of each module are sorted. The key is recomputed on every comparison.
void SortEveryModule(TTreeModel& tree, std::string (*key)(const TTreeNode*)) {
  TTreeNode* root = tree.GetFirstNode();
  if (!root) return;
  for (TTreeNode* m = root->GetFirstChild(); m; m = m->GetNextSibling())
    tree.SortChildren(m, [key](const TTreeNode* a, const TTreeNode* b) { return key(a) < key(b); });
}

std::string NameKey(const TTreeNode* n) { return AsciiUpper(n->Text()); }
std::string TypeKey(const TTreeNode* n) {
  const std::string& t = n->Text();
  // Example: "menu.cpz" gives ".CPZMENU.CPZ", so files group by their last four characters and
  // then by name. A name of four characters or fewer uses the whole name as its type part.
  return AsciiUpper(t.size() > 4 ? t.substr(t.size() - 4) : t) + AsciiUpper(t);
}

// The trailer's address digits read as hex ("1A00" gives 6656). A node with no data, no trailer,
// empty digits or any non-hex character gets the maximum and sorts last.
std::uint64_t AddressKey(const TTreeNode* n) {
  constexpr std::uint64_t kUnreadable = std::numeric_limits<std::uint64_t>::max();
  if (!n->Data()) return kUnreadable;
  const auto trailer = ReadHdlTrailer(*n->Data());
  if (!trailer) return kUnreadable;
  std::uint64_t value = 0;
  const std::string& digits = trailer->AddressDigits;
  const auto r = std::from_chars(digits.data(), digits.data() + digits.size(), value, 16);
  return r.ec == std::errc() && r.ptr == digits.data() + digits.size() ? value : kUnreadable;
}

bool SortProcedures(TTreeModel& tree, const std::function<bool(const TTreeNode*, const TTreeNode*)>& less) {
  // Only a second root named exactly "HDL" is sorted.
  if (tree.RootCount() < 2 || tree.Root(1)->Text() != "HDL") return false;
  TTreeNode* hdl = tree.Root(1);
  // An empty "HDL" branch is deleted, and this still counts as done.
  if (!hdl->HasChildren()) {
    DeleteNode(hdl);
    return true;
  }
  tree.SortChildren(hdl, less);
  // Every sorted procedure gets the procedure icon back.
  for (TTreeNode* p = hdl->GetFirstChild(); p; p = p->GetNextSibling()) {
    p->ImageIndex = kTypeHdlProc;
    p->SelectedIndex = kTypeHdlProc;
  }
  // A null parent with index -1 moves "HDL" behind all the other roots.
  tree.Move(hdl, nullptr, -1);
  return true;
}

}  // namespace

void SortFilesByName(TTreeModel& tree) { SortEveryModule(tree, NameKey); }
void SortFilesByType(TTreeModel& tree) { SortEveryModule(tree, TypeKey); }

bool SortProceduresByName(TTreeModel& tree) {
  return SortProcedures(tree, [](const TTreeNode* a, const TTreeNode* b) { return NameKey(a) < NameKey(b); });
}

bool SortProceduresByAddress(TTreeModel& tree) {
  return SortProcedures(tree, [](const TTreeNode* a, const TTreeNode* b) { return AddressKey(a) < AddressKey(b); });
}

}  // namespace vespera::shell
