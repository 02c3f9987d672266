// Sorting the variables of every class of an image by name.
#include <gtest/gtest.h>

#include "base/messages/LangMessages.h"
#include "base/messages/MessageIds.h"
#include "base/messages/Prompter.h"
#include "base/tables/InstructionTable.h"
#include "base/tables/VariableTypes.h"
#include "firmware/pack/Pack.h"
#include "scripts/model/ScriptStoreCheck.h"
#include "scripts/model/testing/ScriptTree.h"
#include "shell/core/ClassVariableSort.h"
#include "zetra/script/testing/ScriptBuilder.h"

namespace vespera::shell {
namespace {

using script_testing::ClassBytes;
using script_testing::Dir;
using script_testing::PackedFile;
using script_testing::Variable;

// Parses the node as a class through TMHWClass::Create and lists its variable names in stored
// order. On a parse failure it returns the single name "<unreadable>", so a damaged class fails
// the comparison instead of crashing the test.
std::vector<std::string> VariableNames(TTreeNode* node) {
  std::vector<std::string> out;
  auto cls = TMHWClass::Create(node, nullptr);
  if (!cls) return {"<unreadable>"};
  for (const TVariables& v : cls->Variables) out.push_back(v.Name);
  return out;
}

// Copies the first Size bytes of the node's buffer, which is the form actually stored in the tree,
// so a test can prove a node was not rewritten byte for byte.
std::vector<std::uint8_t> Stored(const TTreeNode* node) {
  const TNodeData* d = node->Data();
  return {d->Buffer.begin(), d->Buffer.begin() + d->Size};
}

// Both .cla and .clz count as class files, in upper or lower case; a bare "cla" with no dot does
// not, and neither do other extensions such as .clb or .cpz.
TEST(ClassVariableSort, NamesOfClassFiles) {
  EXPECT_TRUE(IsClassFileName("menu.cla"));
  EXPECT_TRUE(IsClassFileName("MENU.CLZ"));
  EXPECT_FALSE(IsClassFileName("menu.clb"));
  EXPECT_FALSE(IsClassFileName("cla"));
  EXPECT_FALSE(IsClassFileName("menu.cpz"));
}

// The walk reaches files in a module and in one subdirectory below it, but not two levels down. So
// classes is 3 (menu.cla, OTHER.CLZ and done.cla): menu.cpz fails the name test and deep.cla is
// out of reach. Only changed is 2, because done.cla is already in order.
TEST(ClassVariableSort, SortsEveryClassOfTheWalkAndKeepsTheRest) {
  ScriptedPrompter prompter;
  ScopedPrompter scope(&prompter);
  TTreeModel tree;
  TTreeNode* root = Dir(tree, nullptr, "image.bin");
  TTreeNode* m1 = Dir(tree, root, "M1");
  TTreeNode* m2 = Dir(tree, root, "M2");
  TTreeNode* sub = Dir(tree, m2, "SUB");
  // Alpha carries type 4 so the test can later check that the type moves with its name; the other
  // two variables use the builder's default.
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
  // The progress callback records each percentage so the test can check that the last report is
  // 100.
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

// Cutting three bytes off the end leaves the variable names running past the buffer. The sort must
// list the file in failed, by a path that contains "MOD\bad.cla", raise exactly one error box and
// still sort the good class beside it.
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

// Names are 8-bit text: the box shows them as Latin-1, not as broken UTF-8.
TEST(ClassVariableSort, NamesInTheBoxAreLatin1) {
  ScriptedPrompter prompter;
  ScopedPrompter scope(&prompter);
  TTreeModel tree;
  TTreeNode* root = Dir(tree, nullptr, "image.bin");
  TTreeNode* m = Dir(tree, root, "M\xD3" "D");
  auto bytes = ClassBytes("menu", {Variable("zeta"), Variable("alpha")});
  bytes.resize(bytes.size() - 3);
  PackedFile(tree, m, "b\xE9" "d.cla", bytes);

  SortAllClassVariables(tree);

  ASSERT_EQ(prompter.asked.size(), 1u);
  EXPECT_NE(prompter.asked[0].text.find("M\xC3\x93" "D\\b\xC3\xA9" "d.cla"), std::string::npos) << prompter.asked[0].text;
}

// The predicate marks open.cla as open in an editor. That file is skipped with the exact reason
// text in failed and is named in one box, while other.cla is still sorted.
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

// A compiled script of class "menu" that sets its variable `index` to 7.
std::vector<std::uint8_t> SetterScript(std::uint16_t index) {
  zetra_test::ScriptBuilder s;
  s.Default("menu").Class("menu", true);
  s.Sht(4, 7);          // PUSHT
  s.Hnd(12, 0, index);  // POPV
  s.Sht(0, 0);          // ENDS
  return s.Bytes();
}

// Returns the node's bytes unpacked, so the script can be compared with a freshly built one.
std::vector<std::uint8_t> Unpacked(const TTreeNode* node) {
  const TNodeData* d = node->Data();
  return UnpackBytes(d->Buffer.data(), static_cast<std::size_t>(d->Size));
}

// Each case answers the first box, kMsgScriptsReachMovedVariables naming MOD\menu.cpi, in its own
// way. Yes stores the class with its scripts, so the script now sets index 2. No stores the class
// alone, so the script still sets index 0, and a second box (kMsgScriptsReachOtherVariables) names
// the script. Cancel stores nothing, and the class stays unsorted.
TEST(ClassVariableSort, ScriptsOfASortedClassKeepTheirVariablesOrStayAsTheyWere) {
  ResetMessagesToDefaults();
  ResetInstructionTable();
  // The instruction table and the variable types must be loaded before compiled scripts can be
  // read or compared; the table load is asserted because every case depends on it.
  ASSERT_TRUE(LoadInstructionTable(VESPERA_TEST_SOURCE_DIR "/data/INIs/asm_inst.ini").ok);
  LoadVariableTypes(VESPERA_TEST_SOURCE_DIR "/data/INIs/Var.ini");
  struct Case {
    Answer answer;
    ClassStoreOutcome outcome;
    bool sorted;          // the class is stored sorted
    std::uint16_t index;  // the variable the script sets afterwards
    int told;             // the box after the question, or 0
  };
  const std::vector<Case> cases = {
      {Answer::Yes, ClassStoreOutcome::StoredWithScripts, true, 2, 0},
      {Answer::No, ClassStoreOutcome::StoredAlone, true, 0, kMsgScriptsReachOtherVariables},
      {Answer::Cancel, ClassStoreOutcome::Cancelled, false, 0, 0},
  };
  for (const Case& c : cases) {
    ScriptedPrompter prompter;
    ScopedPrompter scope(&prompter);
    prompter.answers = {c.answer};
    TTreeModel tree;
    TTreeNode* root = Dir(tree, nullptr, "image.bin");
    TTreeNode* m = Dir(tree, root, "MOD");
    TTreeNode* cls =
        PackedFile(tree, m, "menu.cla", ClassBytes("menu", {Variable("zeta"), Variable("Alpha"), Variable("beta")}));
    TTreeNode* script = PackedFile(tree, m, "menu.cpi", SetterScript(0));  // zeta

    const ClassSortReport report = SortAllClassVariables(tree);

    const auto what = static_cast<int>(c.answer);
    EXPECT_EQ(report.outcome, c.outcome) << what;
    EXPECT_EQ(report.changed, c.sorted ? 1 : 0) << what;
    EXPECT_EQ(VariableNames(cls), c.sorted ? (std::vector<std::string>{"Alpha", "beta", "zeta"})
                                           : (std::vector<std::string>{"zeta", "Alpha", "beta"}))
        << what;
    // Any result except Different passes, so the comparison allows matches that are not exact.
    EXPECT_NE(CompareCompiledScripts(SetterScript(c.index), Unpacked(script)).Match, ScriptMatch::Different) << what;
    ASSERT_EQ(prompter.asked.size(), c.told ? 2u : 1u) << what;
    EXPECT_EQ(prompter.asked[0].messageId, kMsgScriptsReachMovedVariables) << what;
    EXPECT_NE(prompter.asked[0].text.find("MOD\\menu.cpi"), std::string::npos) << prompter.asked[0].text;
    if (c.told) {
      EXPECT_EQ(prompter.asked[1].messageId, c.told) << what;
      EXPECT_NE(prompter.asked[1].text.find("MOD\\menu.cpi"), std::string::npos) << prompter.asked[1].text;
    }
  }
}

// A tree with no nodes finds no classes and must return a zero count without failing.
TEST(ClassVariableSort, EmptyTreeDoesNothing) {
  TTreeModel tree;
  const ClassSortReport report = SortAllClassVariables(tree);
  EXPECT_EQ(report.classes, 0);
}

}  // namespace
}  // namespace vespera::shell
