#include "shell/core/FindCommand.h"

#include <algorithm>
#include <string>
#include <vector>

#include "firmware/pack/Pack.h"
#include "scripts/model/Decompiler.h"

namespace vespera::shell {

namespace {

// Only 'a'..'z' are raised, so bytes above 127, such as accented Latin-1 letters, still compare
// exactly when case is ignored.
char Fold(char c) { return c >= 'a' && c <= 'z' ? static_cast<char>(c - 'a' + 'A') : c; }

bool Contains(std::string_view haystack, std::string_view needle, bool caseSensitive) {
  // std::search would match an empty needle at the start, so an empty needle is turned into "not
  // found" here; a needle longer than the haystack is ruled out before searching.
  if (needle.empty() || needle.size() > haystack.size()) return false;
  const auto equal = [caseSensitive](char a, char b) { return caseSensitive ? a == b : Fold(a) == Fold(b); };
  return std::search(haystack.begin(), haystack.end(), needle.begin(), needle.end(), equal) != haystack.end();
}

bool EndsWith(const std::string& s, std::string_view tail) {
  return s.size() >= tail.size() && s.compare(s.size() - tail.size(), tail.size(), tail) == 0;
}

// Accepts nullptr so the climb in NextNodeInSearchOrder can ask for the sibling of a parent or
// grandparent that does not exist.
TTreeNode* NextSiblingOf(const TTreeNode* node) { return node ? node->GetNextSibling() : nullptr; }

}  // namespace

TTreeNode* NextNodeInSearchOrder(const TTreeNode* node) {
  if (!node) return nullptr;
  if (TTreeNode* child = node->GetFirstChild()) return child;
  if (TTreeNode* next = node->GetNextSibling()) return next;
  const TTreeNode* parent = node->Parent();
  if (TTreeNode* next = NextSiblingOf(parent)) return next;
  return parent ? NextSiblingOf(parent->Parent()) : nullptr;
}

bool SearchInNode(const TTreeNode* node, std::string_view text, bool caseSensitive) {
  if (!node || !node->Data() || node->Data()->Size <= 0) return false;
  const TNodeData& d = *node->Data();
  // The length is clamped to the stored buffer, so a Size larger than Buffer never reads past it.
  const std::size_t size = std::min(static_cast<std::size_t>(d.Size), d.Buffer.size());
  if (EndsWith(node->Text(), ".cpi") || EndsWith(node->Text(), ".cpz")) {
    const std::vector<std::string> source = DecompileToSource(*node);
    return std::any_of(source.begin(), source.end(),
                       [&](const std::string& line) { return Contains(line, text, caseSensitive); });
  }
  // The output buffer is sized by UnpackCapacity of the packed length; the count UnpackBuffer
  // returns is clamped to that buffer again before the view is made.
  std::vector<std::uint8_t> unpacked(UnpackCapacity(static_cast<std::int64_t>(size)));
  const std::uint32_t n =
      UnpackBuffer(d.Buffer.data(), unpacked.data(), static_cast<std::int32_t>(size), unpacked.size());
  return Contains(
      std::string_view(reinterpret_cast<const char*>(unpacked.data()), std::min<std::size_t>(n, unpacked.size())), text,
      caseSensitive);
}

TTreeNode* FindNextMatch(const TTreeModel& tree, const TTreeNode* selected, std::string_view text, bool caseSensitive,
                         SearchWhere where) {
  if (text.empty()) return nullptr;
  // Names turns the contents test off and Contents turns the name test off; NamesAndContents keeps
  // both on.
  const bool contents = where != SearchWhere::Names;
  const bool names = where != SearchWhere::Contents;
  // The start node itself is never tested, because the walk begins at its successor; a repeated
  // search therefore moves past the current match.
  for (TTreeNode* n = NextNodeInSearchOrder(selected ? selected : tree.GetFirstNode()); n;
       n = NextNodeInSearchOrder(n)) {
    if (contents && !n->IsDirectory() && SearchInNode(n, text, caseSensitive)) return n;
    if (names && n->Text().find(text) != std::string::npos) return n;
  }
  return nullptr;
}

}  // namespace vespera::shell
