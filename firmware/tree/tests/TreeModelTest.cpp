/*
 * Runs a randomized test of TTreeModel against a plain shadow copy of the expected sibling order.
 * A seeded generator picks a parent (the root level, A or B) and an action on each step: append,
 * insert before a child, delete, move a child between A and B, or sort descending. After each step
 * the children of all three parents must match the shadow lists. The Index, Item/Root and sibling
 * links must also agree for each node reached by GetNext. A fixed seed makes a failing step
 * repeatable.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <map>
#include <random>
#include <string>
#include <vector>

#include "firmware/tree/TreeModel.h"

using namespace vespera;

namespace {

// Reads the texts of a parent's children by following the sibling chain, or of the root level when
// parent is null; the chain ending in null is what stops the loop.
std::vector<std::string> Texts(const TTreeModel& tree, const TTreeNode* parent) {
  std::vector<std::string> out;
  const TTreeNode* n = parent ? parent->GetFirstChild() : tree.GetFirstNode();
  for (; n; n = n->GetNextSibling()) out.push_back(n->Text());
  return out;
}

// Every node knows its place: Index, the sibling links and Item agree.
void ExpectConsistent(const TTreeModel& tree) {
  // For the last sibling, GetNextSibling gives null, so Item(i + 1) or Root(i + 1) one past the
  // end must also give null for the check below to pass.
  for (TTreeNode* n = tree.GetFirstNode(); n; n = n->GetNext()) {
    const int i = n->Index();
    const TTreeNode* p = n->Parent();
    const TTreeNode* at = p ? p->Item(i) : tree.Root(i);
    ASSERT_EQ(at, n) << n->Text();
    const TTreeNode* next = p ? p->Item(i + 1) : tree.Root(i + 1);
    ASSERT_EQ(n->GetNextSibling(), next) << n->Text();
    if (i > 0) {
      ASSERT_EQ(n->GetPrevSibling()->GetNextSibling(), n) << n->Text();
    }
  }
}

}  // namespace

TEST(TreeModel, SiblingOrderFollowsEveryChange) {
  TTreeModel tree;
  TTreeNode* a = tree.AddChild(nullptr, "A");
  TTreeNode* b = tree.AddChild(nullptr, "B");
  // Keyed by parent, with the null key for the root level. Names are unique through serial, so the
  // stable sort below never has to break ties.
  std::map<TTreeNode*, std::vector<std::string>> shadow{{nullptr, {"A", "B"}}, {a, {}}, {b, {}}};
  std::vector<TTreeNode*> parents = {nullptr, a, b};
  std::mt19937 rng(3);
  int serial = 0;
  for (int step = 0; step < 600; ++step) {
    TTreeNode* parent = parents[rng() % parents.size()];
    auto& names = shadow[parent];
    const auto kids = static_cast<int>(names.size());
    std::string name = "n";
    name += std::to_string(serial++);
    switch (rng() % 5) {
      case 0:
        tree.AddChild(parent, name);
        names.push_back(name);
        break;
      case 1:
        // Root-level steps are skipped, so Insert is only tried under A or B. Insert places the
        // new node before the node passed, as the shadow insert at `at` shows.
        if (kids == 0 || !parent) break;  // A and B stay the first two roots
        {
          const int at = static_cast<int>(rng() % kids);
          tree.Insert(parent ? parent->Item(at) : tree.Root(at), name);
          names.insert(names.begin() + at, name);
        }
        break;
      case 2:
        if (kids <= (parent ? 0 : 2)) break;  // the two roots stay
        {
          // At the root, deletion draws only from index 2 upward. For example, roots {A, B, n3,
          // n7} give kids 4 and at = 2 + rng() % 2, so 2 or 3.
          const int at = (parent ? 0 : 2) + static_cast<int>(rng() % (kids - (parent ? 0 : 2)));
          TTreeNode* n = parent ? parent->Item(at) : tree.Root(at);
          tree.Delete(n);
          names.erase(names.begin() + at);
        }
        break;
      case 3:
        if (!parent || kids == 0) break;
        {
          TTreeNode* to = parent == a ? b : a;
          const int at = static_cast<int>(rng() % kids);
          // dest ranges over 0..size, so a move can also append after the last child of the
          // target.
          const int dest = static_cast<int>(rng() % (shadow[to].size() + 1));
          tree.Move(parent->Item(at), to, dest);
          shadow[to].insert(shadow[to].begin() + dest, names[static_cast<std::size_t>(at)]);
          names.erase(names.begin() + at);
        }
        break;
      default:
        if (!parent) break;
        tree.SortChildren(parent, [](const TTreeNode* x, const TTreeNode* y) { return x->Text() > y->Text(); });
        std::stable_sort(names.begin(), names.end(), std::greater<>());
    }
    for (TTreeNode* p : parents) ASSERT_EQ(Texts(tree, p), shadow[p]) << "step " << step;
    ExpectConsistent(tree);
    // ASSERT_* in a helper returns only from that helper, so the test stops here itself once a
    // fatal failure is recorded.
    if (HasFatalFailure()) return;
  }
}
