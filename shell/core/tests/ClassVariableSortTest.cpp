// Sorting the variables of every class of an image by name.
#include <gtest/gtest.h>

#include "base/messages/Prompter.h"
#include "scripts/model/testing/ScriptTree.h"
#include "shell/core/ClassVariableSort.h"

namespace vespera::shell {
namespace {

using script_testing::ClassBytes;
using script_testing::Dir;
using script_testing::PackedFile;
using script_testing::Variable;

std::vector<std::string> VariableNames(TTreeNode* node) {
  std::vector<std::string> out;
  auto cls = TMHWClass::Create(node, nullptr);
  if (!cls) return {"<unreadable>"};
  for (const TVariables& v : cls->Variables) out.push_back(v.Name);
  return out;
}

std::vector<std::uint8_t> Stored(const TTreeNode* node) {
  const TNodeData* d = node->Data();
  return {d->Buffer.begin(), d->Buffer.begin() + d->Size};
}

TEST(ClassVariableSort, NamesOfClassFiles) {
  EXPECT_TRUE(IsClassFileName("menu.cla"));
  EXPECT_TRUE(IsClassFileName("MENU.CLZ"));
  EXPECT_FALSE(IsClassFileName("menu.clb"));
  EXPECT_FALSE(IsClassFileName("cla"));
  EXPECT_FALSE(IsClassFileName("menu.cpz"));
}

TEST(ClassVariableSort, SortsEveryClassOfTheWalkAndKeepsTheRest) {
  ScriptedPrompter prompter;
  ScopedPrompter scope(&prompter);
  TTreeModel tree;
  TTreeNode* root = Dir(tree, nullptr, "image.bin");
  TTreeNode* m1 = Dir(tree, root, "M1");
  TTreeNode* m2 = Dir(tree, root, "M2");
  TTreeNode* sub = Dir(tree, m2, "SUB");
  const auto unsorted = ClassBytes("menu", {Variable("zeta"), Variable("Alpha", 4), Variable("beta")});
  TTreeNode* top = PackedFile(tree, m1, "menu.cla", unsorted);
  TTreeNode* inDir = PackedFile(tree, sub, "OTHER.CLZ", unsorted);
  TTreeNode* sorted = PackedFile(tree, m1, "done.cla", ClassBytes("done", {Variable("a"), Variable("b")}));
  TTreeNode* notClass = PackedFile(tree, m1, "menu.cpz", unsorted);
  // Deeper than the walk goes: left alone.
  TTreeNode* deep = PackedFile(tree, Dir(tree, Dir(tree, m2, "D1"), "D2"), "deep.cla", unsorted);
  const auto sortedBefore = Stored(sorted);
  const auto otherBefore = Stored(notClass);

  std::vector<int> percents;
  const ClassSortReport report = SortAllClassVariables(tree, [&](int p) { percents.push_back(p); });

  EXPECT_EQ(report.classes, 3);
  EXPECT_EQ(report.changed, 2);
  EXPECT_TRUE(report.failed.empty());
  EXPECT_TRUE(prompter.asked.empty());
  const std::vector<std::string> want = {"Alpha", "beta", "zeta"};
  EXPECT_EQ(VariableNames(top), want);
  EXPECT_EQ(VariableNames(inDir), want);
  EXPECT_EQ(Stored(sorted), sortedBefore);  // already in order: not rewritten
  EXPECT_EQ(Stored(notClass), otherBefore);
  EXPECT_EQ(VariableNames(deep), (std::vector<std::string>{"zeta", "Alpha", "beta"}));
  ASSERT_FALSE(percents.empty());
  EXPECT_EQ(percents.back(), 100);
  // The types travel with their variables.
  auto cls = TMHWClass::Create(top, nullptr);
  ASSERT_TRUE(cls);
  EXPECT_EQ(cls->Variables[0].VarType, 4);
}

TEST(ClassVariableSort, DamagedClassIsReportedAndLeftUntouched) {
  ScriptedPrompter prompter;
  ScopedPrompter scope(&prompter);
  TTreeModel tree;
  TTreeNode* root = Dir(tree, nullptr, "image.bin");
  TTreeNode* m = Dir(tree, root, "MOD");
  auto bytes = ClassBytes("menu", {Variable("zeta"), Variable("alpha")});
  bytes.resize(bytes.size() - 3);  // names run past the end
  TTreeNode* damaged = PackedFile(tree, m, "bad.cla", bytes);
  TTreeNode* good = PackedFile(tree, m, "good.cla", ClassBytes("g", {Variable("y"), Variable("x")}));
  const auto damagedBefore = Stored(damaged);

  const ClassSortReport report = SortAllClassVariables(tree);

  EXPECT_EQ(report.changed, 1);
  ASSERT_EQ(report.failed.size(), 1u);
  EXPECT_NE(report.failed[0].find("MOD\\bad.cla"), std::string::npos);
  EXPECT_EQ(Stored(damaged), damagedBefore);
  EXPECT_EQ(VariableNames(good), (std::vector<std::string>{"x", "y"}));
  ASSERT_EQ(prompter.asked.size(), 1u);
  EXPECT_EQ(prompter.asked[0].kind, BoxKind::Error);
  EXPECT_NE(prompter.asked[0].text.find("bad.cla"), std::string::npos);
}

TEST(ClassVariableSort, AClassOpenInAnEditorIsLeftAndNamed) {
  ScriptedPrompter prompter;
  ScopedPrompter scope(&prompter);
  TTreeModel tree;
  TTreeNode* root = Dir(tree, nullptr, "image.bin");
  TTreeNode* m = Dir(tree, root, "MOD");
  TTreeNode* open = PackedFile(tree, m, "open.cla", ClassBytes("o", {Variable("b"), Variable("a")}));
  TTreeNode* other = PackedFile(tree, m, "other.cla", ClassBytes("p", {Variable("d"), Variable("c")}));
  const auto openBefore = Stored(open);

  const ClassSortReport report =
      SortAllClassVariables(tree, {}, [open](const TTreeNode* node) { return node == open; });

  EXPECT_EQ(report.changed, 1);
  EXPECT_EQ(Stored(open), openBefore);
  EXPECT_EQ(VariableNames(other), (std::vector<std::string>{"c", "d"}));
  ASSERT_EQ(report.failed.size(), 1u);
  EXPECT_EQ(report.failed[0], "MOD\\open.cla: an editor window is open on it");
  ASSERT_EQ(prompter.asked.size(), 1u);
  EXPECT_NE(prompter.asked[0].text.find("open.cla"), std::string::npos);
}

TEST(ClassVariableSort, EmptyTreeDoesNothing) {
  TTreeModel tree;
  const ClassSortReport report = SortAllClassVariables(tree);
  EXPECT_EQ(report.classes, 0);
}

}  // namespace
}  // namespace vespera::shell
