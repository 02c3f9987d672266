/*
 * Tests TMHWScript, the script object built from a packed file node in a tree model. Create reads
 * the header: name, extension, default class and class references. It then resolves each reference
 * to a class file, recording a message and a null slot for any it cannot find. FromBytes parses
 * separate bytes against the same node, and LookUpClasses resolves again after Data has been
 * replaced. The last tests cover panel lookup, the "used by" text built from a panel's methods,
 * and small text helpers.
 */
#include <gtest/gtest.h>

#include "scripts/model/ScriptObject.h"
#include "scripts/model/testing/ScriptTree.h"

namespace vespera {
namespace {

using namespace script_testing;

// Four zero bytes serve as a code section, so that ScriptBytes produces a script that Create
// accepts.
const std::vector<std::uint8_t> kEndsCode = {0, 0, 0, 0};

// Both basic and menu hold a class named "Menu", and the reference is written "MENU". The script's
// own module wins, which shows that names match regardless of case. "deep" is found in a nested
// folder of another module through a .clz file.
TEST(ScriptObject, ReadsHeaderAndFindsClassesInLookupOrder) {
  TTreeModel tree;
  TTreeNode* root = Dir(tree, nullptr, "image");
  TTreeNode* basic = Dir(tree, root, "basic");
  TTreeNode* menu = Dir(tree, root, "menu");
  TTreeNode* other = Dir(tree, root, "other");
  TTreeNode* folder = Dir(tree, other, "sub");
  PackedFile(tree, basic, "x.cla", ClassBytes("Menu", {Variable("FROM_BASIC")}));
  PackedFile(tree, menu, "abc.cla", ClassBytes("Menu", {Variable("OWN")}));
  PackedFile(tree, folder, "deep.clz", ClassBytes("Deep", {Variable("D")}));
  TTreeNode* node = PackedFile(tree, menu, "main.cpi",
                               ScriptBytes("menu", {{"MENU", 0x6C}, {"deep", 0}, {"missing", 0}}, kEndsCode));
  std::string error;
  auto script = TMHWScript::Create(node, true, &error);
  ASSERT_TRUE(script) << error;
  EXPECT_EQ(script->Name, "main");
  EXPECT_EQ(script->Ext, ".cpi");
  EXPECT_EQ(script->DefaultClass, "menu");
  ASSERT_EQ(script->ClassRefs.size(), 3u);
  // The reference keeps the case and number written in the header, not those of the class it
  // resolved to.
  EXPECT_EQ(script->ClassRefs[0], (TNomClas{"MENU", 0x6C}));
  ASSERT_TRUE(script->Classes[0]);
  EXPECT_EQ(script->Classes[0]->Variables[0].Name, "OWN");  // the script's own module wins
  ASSERT_TRUE(script->Classes[1]);
  EXPECT_EQ(script->Classes[1]->ClassName, "Deep");
  EXPECT_FALSE(script->Classes[2]);
  EXPECT_EQ(script->Messages, std::vector<std::string>{"The class \"missing\" can't be found!"});
}

// An empty class list still yields one reference and one class slot. No default class and no
// messages result.
TEST(ScriptObject, NoClassEntriesGiveOneEmptySlot) {
  TTreeModel tree;
  TTreeNode* m = Dir(tree, Dir(tree, nullptr, "image"), "m");
  auto script = TMHWScript::Create(PackedFile(tree, m, "s.cpz", ScriptBytes("", {}, kEndsCode)), true, nullptr);
  ASSERT_TRUE(script);
  EXPECT_EQ(script->ClassRefs.size(), 1u);
  EXPECT_EQ(script->Classes.size(), 1u);
  EXPECT_TRUE(script->DefaultClass.empty());
  EXPECT_TRUE(script->Messages.empty());
}

TEST(ScriptObject, DamagedHeadersAreRefused) {
  TTreeModel tree;
  TTreeNode* m = Dir(tree, Dir(tree, nullptr, "image"), "m");
  auto bytes = ScriptBytes("", {{"a", 0}}, kEndsCode);
  // Cutting to 30 bytes leaves the header but splits the class entry, so Create refuses the file
  // and fills error.
  bytes.resize(30);  // the class entry is cut
  std::string error;
  EXPECT_FALSE(TMHWScript::Create(PackedFile(tree, m, "s.cpi", bytes), false, &error));
  EXPECT_FALSE(error.empty());
  // Three bytes are too short for any header.
  EXPECT_FALSE(TMHWScript::Create(PackedFile(tree, m, "t.cpi", {1, 2, 3}), false, &error));
}

// FromBytes parses the bytes it is given, and Bytes() returns them unchanged. The class is still
// looked up from the node's module, and the node's stored buffer is left as it was.
TEST(ScriptObject, FromBytesReadsOtherBytesAndLeavesTheNode) {
  TTreeModel tree;
  TTreeNode* m = Dir(tree, Dir(tree, nullptr, "image"), "m");
  PackedFile(tree, m, "c.cla", ClassBytes("Other", {Variable("V")}));
  TTreeNode* node = PackedFile(tree, m, "s.cpi", ScriptBytes("", {}, kEndsCode));
  const std::vector<std::uint8_t> stored = node->Data()->Buffer;
  const auto bytes = ScriptBytes("Other", {}, {0, 0, 0, 0, 0, 0});
  auto script = TMHWScript::FromBytes(node, bytes, true, nullptr);
  ASSERT_TRUE(script);
  EXPECT_EQ(std::vector<std::uint8_t>(script->Bytes().begin(), script->Bytes().end()), bytes);
  EXPECT_EQ(script->DefaultClass, "Other");
  ASSERT_TRUE(script->Classes[0]);  // looked up from the node's module
  EXPECT_EQ(node->Data()->Buffer, stored);
  std::string error;
  EXPECT_FALSE(TMHWScript::FromBytes(node, {1, 2}, true, &error));
  EXPECT_EQ(error, "The script file is shorter than its header.");
}

// The script's base name matches the panel's base name regardless of case and extension (.pan or
// .paz). Without an exact match, the first panel whose name contains the script's base name is
// taken.
TEST(ScriptObject, PanelByExactBaseNameFirst) {
  TTreeModel tree;
  TTreeNode* m = Dir(tree, Dir(tree, nullptr, "image"), "m");
  TTreeNode* amenu = PackedFile(tree, m, "amenu.pan", {1});
  TTreeNode* menu = PackedFile(tree, m, "Menu.paz", {1});
  TTreeNode* script = PackedFile(tree, m, "menu.cpi", {1});
  TTreeNode* lone = PackedFile(tree, m, "enu.cpi", {1});
  EXPECT_EQ(FindScriptPanelNode(*script), menu);
  EXPECT_EQ(FindScriptPanelNode(*lone), amenu);  // no exact match: the first name that contains it
}

// With no panel the text is empty. Otherwise it lists FinalizationMethod and each element whose
// Method equals the index, as name:Element (index). When nothing uses the method, a warning text
// is returned instead.
TEST(ScriptObject, UsedByText) {
  TMHWScript script;
  script.Name = "menu";
  EXPECT_EQ(script.UsedByText(3), "");
  script.Panel = std::make_unique<TMHWPanel>();
  script.Panel->FinalizationMethod = 3;
  EXPECT_EQ(script.UsedByText(3), " - Used by : menu.FinalizationMethod");
  script.Panel->Elements.resize(3);
  script.Panel->Elements[2].Method = 3;
  script.Panel->Elements[2].Name = "OK";
  EXPECT_EQ(script.UsedByText(3), " - Used by : menu.FinalizationMethod, menu:OK (2)");
  EXPECT_EQ(script.UsedByText(9), " - Method not used by any widget !!!!");
}

// LookUpClasses reads ClassRefs again from the new Data. It returns 2 here, the number of
// references ("a" and "c") that found no class.
TEST(ScriptObject, LookUpFollowsTheClassEntriesOfNewBytes) {
  TTreeModel tree;
  TTreeNode* m = Dir(tree, Dir(tree, nullptr, "image"), "m");
  PackedFile(tree, m, "b.cla", ClassBytes("Bee", {Variable("V")}));
  TTreeNode* node = PackedFile(tree, m, "s.cpi", ScriptBytes("", {{"old", 0}}, kEndsCode));
  auto script = TMHWScript::Create(node, false, nullptr);
  ASSERT_TRUE(script);
  ASSERT_EQ(script->ClassRefs.size(), 1u);
  script->Data = ScriptBytes("", {{"a", 0}, {"bee", 0x6C}, {"c", 0}}, kEndsCode);
  // DataSize is kept in step with the replaced Data before the lookup runs.
  script->DataSize = static_cast<std::int32_t>(script->Data.size());
  EXPECT_EQ(script->LookUpClasses(false), 2);
  ASSERT_EQ(script->ClassRefs.size(), 3u);
  ASSERT_EQ(script->Classes.size(), 3u);
  EXPECT_EQ(script->ClassRefs[1], (TNomClas{"bee", 0x6C}));
  ASSERT_TRUE(script->Classes[1]);
  EXPECT_EQ(script->Classes[1]->ClassName, "Bee");
  EXPECT_FALSE(script->Classes[0]);
  EXPECT_FALSE(script->Classes[2]);
}

// ReplaceLast changes only the last occurrence, and does nothing when there is none. The loop
// checks it against rfind on edge cases. TrimBlanks removes only trailing spaces and stops at the
// tab.
TEST(ScriptObject, TextHelpers) {
  std::string s = "a<X>b<X>c";
  ReplaceLast("<X>", "{", s);
  EXPECT_EQ(s, "a<X>b{c");
  ReplaceLast("zz", "y", s);
  EXPECT_EQ(s, "a<X>b{c");
  // The last place wins also at either end, after near misses, and for a
  // text that is the pattern itself.
  for (const char* text : {"<X>", "<X>ab", "ab<X>", "<<X>", "<X<X>>", "<X", "X>", "", "<X><X>"}) {
    std::string expected = text;
    if (const std::size_t at = expected.rfind("<X>"); at != std::string::npos) expected.replace(at, 3, "[]");
    std::string t = text;
    ReplaceLast("<X>", "[]", t);
    EXPECT_EQ(t, expected) << text;
  }
  const std::uint8_t field[4] = {'a', 'b', 'c', 'd'};
  EXPECT_EQ(FieldText(field, 4), "abcd");
  EXPECT_EQ(TrimBlanks("ab \t  "), "ab \t");
}

}  // namespace
}  // namespace vespera
