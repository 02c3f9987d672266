// Storing a class whose variables moved, on scripts written from the file
// layout: the scripts that use the class keep addressing the variables they
// named, or nothing is stored and the ones that cannot are named, or the
// class goes alone and the scripts that now address other variables are
// named.
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "base/messages/LangMessages.h"
#include "base/messages/MessageIds.h"
#include "base/messages/Prompter.h"
#include "base/tables/InstructionTable.h"
#include "base/tables/VariableTypes.h"
#include "firmware/pack/Pack.h"
#include "scripts/model/ScriptRetarget.h"
#include "scripts/model/ScriptStoreCheck.h"
#include "scripts/model/testing/ScriptTree.h"
#include "zetra/script/testing/ScriptBuilder.h"

namespace vespera {
namespace {

using namespace script_testing;
using zetra_test::ScriptBuilder;

enum : std::uint16_t { ENDS = 0, PUSHT = 4, POPV = 12 };

// A script of class "counter" that sets variable `index` of it to 5, and
// variable `second` to 6 when there is one.
std::vector<std::uint8_t> SetterScript(std::uint16_t index, int second = -1) {
  ScriptBuilder s;
  s.Default("counter").Class("counter", true);
  s.Sht(PUSHT, 5);
  s.Hnd(POPV, 0, index);
  if (second >= 0) {
    s.Sht(PUSHT, 6);
    s.Hnd(POPV, 0, static_cast<std::uint16_t>(second));
  }
  s.Sht(ENDS, 0);
  return s.Bytes();
}

std::vector<std::uint8_t> Unpacked(const TTreeNode* node) {
  const TNodeData* d = node->Data();
  return UnpackBytes(d->Buffer.data(), static_cast<std::size_t>(d->Size));
}

std::vector<std::string> NamesOf(const std::vector<TVariables>& vars) {
  std::vector<std::string> out;
  for (const TVariables& v : vars) out.push_back(v.Name);
  return out;
}

// An image whose module "menu" holds the class "counter" (TOTAL, COUNT,
// LIMIT) and a script that sets LIMIT (field 2) and TOTAL (field 0); a
// script of another module that finds the class through the module walk;
// a module with a class of its own of the same name and a script using it;
// and a script of another class.
class ScriptRetarget : public ::testing::Test {
 protected:
  void SetUp() override {
    ResetMessagesToDefaults();
    ResetInstructionTable();
    ASSERT_TRUE(LoadInstructionTable(VESPERA_TEST_SOURCE_DIR "/data/INIs/asm_inst.ini").ok);
    LoadVariableTypes(VESPERA_TEST_SOURCE_DIR "/data/INIs/Var.ini");
    Build();
  }

  // A fresh image, as described above.
  void Build() {
    treeHolder = std::make_unique<TTreeModel>();
    others.clear();
    prompter.asked.clear();
    TTreeModel& tree = *treeHolder;
    TTreeNode* root = Dir(tree, nullptr, "image");
    TTreeNode* menu = Dir(tree, root, "menu");
    TTreeNode* far = Dir(tree, root, "far");
    TTreeNode* own = Dir(tree, root, "own");
    classNode = PackedFile(tree, menu, "counter.cla", ClassBytes("counter", Vars({"TOTAL", "COUNT", "LIMIT"})));
    main = PackedFile(tree, menu, "main.cpi", SetterScript(2, 0));
    PackedFile(tree, menu, "misc.cla", ClassBytes("misc", Vars({"B", "A"})));
    ScriptBuilder misc;
    misc.Default("misc").Class("misc", true);
    misc.Sht(PUSHT, 1);
    misc.Hnd(POPV, 0, 1);
    misc.Sht(ENDS, 0);
    others.push_back(PackedFile(tree, menu, "misc.cpi", misc.Bytes()));
    remote = PackedFile(tree, Dir(tree, far, "sub"), "remote.cpz", SetterScript(2));
    ownClass = PackedFile(tree, own, "counter.cla", ClassBytes("Counter", Vars({"X", "Y", "Z"})));
    others.push_back(PackedFile(tree, own, "mine.cpi", SetterScript(2)));
  }

  static std::vector<TVariables> Vars(const std::vector<std::string>& names) {
    std::vector<TVariables> out;
    for (const std::string& n : names) out.push_back(Variable(n));
    return out;
  }
  std::unique_ptr<TMHWClass> Edited(const std::function<void(TMHWClass&)>& edit, TTreeNode* node = nullptr) {
    auto cls = TMHWClass::Create(node ? node : classNode, nullptr);
    edit(*cls);
    return cls;
  }
  ClassStoreOutcome Store(TMHWClass& cls, const NodeInUseFn& inUse = {}) {
    std::string error;
    return StoreClassesKeepingScripts(*treeHolder, {&cls}, inUse, &error);
  }
  std::vector<std::vector<std::uint8_t>> Snapshot() const {
    std::vector<std::vector<std::uint8_t>> out{Unpacked(classNode), Unpacked(main), Unpacked(remote)};
    for (const TTreeNode* n : others) out.push_back(Unpacked(n));
    return out;
  }

  std::unique_ptr<TTreeModel> treeHolder;
  TTreeNode* classNode = nullptr;
  TTreeNode* ownClass = nullptr;  // own\counter.cla, used by own\mine.cpi (its Z)
  TTreeNode* main = nullptr;
  TTreeNode* remote = nullptr;
  std::vector<TTreeNode*> others;  // never touched
  ScriptedPrompter prompter;
  ScopedPrompter installed{&prompter};
};

TEST_F(ScriptRetarget, MovedVariablesAreTold) {
  struct Case {
    const char* what;
    std::vector<std::string> before, after;
    bool moved;
  };
  const std::vector<Case> cases = {
      {"the same", {"A", "B"}, {"A", "B"}, false},
      {"one added at the end", {"A", "B"}, {"A", "B", "C"}, false},
      {"one renamed in place", {"A", "B"}, {"A", "X"}, false},
      {"the last one removed", {"A", "B"}, {"A"}, false},
      {"another case of the same name", {"A", "B"}, {"a", "b"}, false},
      {"equal names kept", {"A", "A"}, {"A", "A"}, false},
      {"one inserted before others", {"A", "B"}, {"A", "NEW_VAR", "B"}, true},
      {"one removed before others", {"A", "B", "C"}, {"A", "C"}, true},
      {"two swapped", {"A", "B"}, {"B", "A"}, true},
  };
  for (const Case& c : cases) EXPECT_EQ(VariablesMoved(Vars(c.before), Vars(c.after)), c.moved) << c.what;
}

TEST_F(ScriptRetarget, ScriptsKeepAddressingTheVariablesTheyNamed) {
  struct Case {
    const char* what;
    std::function<void(TMHWClass&)> edit;
    std::uint16_t limit, total;  // where LIMIT and TOTAL are afterwards
  };
  const std::vector<Case> cases = {
      {"a new variable after the first", [](TMHWClass& c) { c.InsertVariable(0); }, 3, 0},
      {"a new variable first", [](TMHWClass& c) { c.InsertVariable(-1); }, 3, 1},
      {"sorted by name", [](TMHWClass& c) { SortClassVariablesByName(c); }, 1, 2},
      {"the last dragged first", [](TMHWClass& c) { c.MoveVariable(2, 0); }, 0, 1},
      {"one before it deleted", [](TMHWClass& c) { c.DeleteVariable(1); }, 1, 0},
  };
  for (const Case& c : cases) {
    Build();
    const auto before = Snapshot();
    auto cls = Edited(c.edit);
    prompter.answers = {Answer::Yes};

    EXPECT_EQ(Store(*cls), ClassStoreOutcome::StoredWithScripts) << c.what;

    ASSERT_EQ(prompter.asked.size(), 1u) << c.what;
    const auto& q = prompter.asked[0];
    EXPECT_EQ(q.messageId, kMsgScriptsReachMovedVariables) << c.what;
    EXPECT_EQ(q.buttons, Buttons::YesNoCancel) << c.what;
    EXPECT_NE(q.text.find("menu\\counter.cla"), std::string::npos) << q.text;
    EXPECT_NE(q.text.find("menu\\main.cpi"), std::string::npos) << q.text;
    EXPECT_NE(q.text.find("far\\sub\\remote.cpz"), std::string::npos) << q.text;
    EXPECT_EQ(q.text.find("mine.cpi"), std::string::npos) << q.text;
    EXPECT_EQ(q.text.find("misc.cpi"), std::string::npos) << q.text;

    EXPECT_EQ(NamesOf(TMHWClass::Create(classNode, nullptr)->Variables), NamesOf(cls->Variables)) << c.what;
    EXPECT_NE(CompareCompiledScripts(SetterScript(c.limit, c.total), Unpacked(main)).Match, ScriptMatch::Different)
        << c.what;
    EXPECT_NE(CompareCompiledScripts(SetterScript(c.limit), Unpacked(remote)).Match, ScriptMatch::Different) << c.what;
    for (std::size_t k = 0; k < others.size(); ++k) EXPECT_EQ(Unpacked(others[k]), before[3 + k]) << c.what;
  }
}

TEST_F(ScriptRetarget, AScriptThatCannotBeCompiledAgainIsNamedAndNothingIsStored) {
  // COUNT renamed while LIMIT moves first: a script that sets COUNT names a
  // variable the new class does not have.
  TTreeNode* menu = classNode->Parent();
  TTreeNode* countSetter = PackedFile(*treeHolder, menu, "count.cpi", SetterScript(1));
  struct Case {
    const char* what;
    NodeInUseFn inUse;
    const char* named;   // the script named among the failures
    const char* reason;  // a part of the reason
  };
  const std::vector<Case> cases = {
      {"a variable it uses is gone", {}, "menu\\count.cpi", "COUNT"},
      {"an editor holds the script", [&](const TTreeNode* n) { return n == remote; }, "far\\sub\\remote.cpz", "editor"},
  };
  for (const Case& c : cases) {
    prompter.asked.clear();
    const auto before = Snapshot();
    const auto countBefore = Unpacked(countSetter);
    auto cls = Edited([&](TMHWClass& k) {
      k.MoveVariable(2, 0);
      if (!c.inUse) k.Variables[2].Name = "CNT";
    });
    prompter.answers = {Answer::Yes};

    EXPECT_EQ(Store(*cls, c.inUse), ClassStoreOutcome::Refused) << c.what;

    ASSERT_EQ(prompter.asked.size(), 2u) << c.what;
    const auto& told = prompter.asked[1];
    EXPECT_EQ(told.kind, BoxKind::Error) << c.what;
    EXPECT_EQ(told.messageId, kMsgScriptsNotRecompiled) << c.what;
    const std::size_t at = told.text.find(std::string("\r\n") + c.named + ": ");
    ASSERT_NE(at, std::string::npos) << told.text;
    EXPECT_NE(told.text.find(c.reason, at), std::string::npos) << told.text;
    EXPECT_EQ(told.text.find("main.cpi"), std::string::npos) << "main.cpi compiles: " << told.text;
    EXPECT_EQ(Snapshot(), before) << c.what;
    EXPECT_EQ(Unpacked(countSetter), countBefore) << c.what;
  }
}

// A class or a script that cannot be written when the user has said Yes
// (here: taken from under the store while the question is shown) puts back
// everything written before it, and is named.
TEST_F(ScriptRetarget, WhatCannotBeWrittenPutsBackWhatWasWrittenBeforeIt) {
  struct Case {
    const char* what;
    std::function<void(TMHWClass& other)> meanwhile;
    const char* named;
  };
  const std::vector<Case> cases = {
      {"the second class no longer serialises",
       [](TMHWClass& other) { other.ClassName = "a_name_too_long_for_a_class"; }, "own\\counter.cla"},
      {"the second script lost its file", [&](TMHWClass&) { remote->SetData(nullptr); }, "far\\sub\\remote.cpz"},
  };
  for (const Case& c : cases) {
    Build();
    const auto classBefore = Unpacked(classNode), mainBefore = Unpacked(main), ownBefore = Unpacked(ownClass);
    auto cls = Edited([](TMHWClass& k) { k.MoveVariable(2, 0); });
    auto other = Edited([](TMHWClass& k) { k.Variables[0].Name = "W"; }, ownClass);
    prompter.answers = {Answer::Yes};
    prompter.whileShowing = [&] { c.meanwhile(*other); };
    std::string error;

    EXPECT_EQ(StoreClassesKeepingScripts(*treeHolder, {cls.get(), other.get()}, {}, &error),
              ClassStoreOutcome::NotWritten)
        << c.what;

    prompter.whileShowing = nullptr;
    EXPECT_NE(error.find(c.named), std::string::npos) << c.what << ": " << error;
    EXPECT_EQ(Unpacked(classNode), classBefore) << c.what;
    EXPECT_EQ(Unpacked(main), mainBefore) << c.what;
    EXPECT_EQ(Unpacked(ownClass), ownBefore) << c.what;
  }
}

// A script whose decompiled source compiles to other code, or cannot say
// all of it, cannot be carried: compiled again it would do something else.
TEST_F(ScriptRetarget, AScriptWhoseSourceDoesNotCompileBackCannotBeCarried) {
  // Both set LIMIT; one has bytes after its end, the other pushes a short
  // for a call, which no source of ours writes.
  auto limitThen = [](const std::function<void(ScriptBuilder&)>& more) {
    ScriptBuilder s;
    s.Default("counter").Class("counter", true);
    s.Sht(PUSHT, 5);
    s.Hnd(POPV, 0, 2);
    more(s);
    s.Sht(ENDS, 0);
    return s.Bytes();
  };
  auto tail = limitThen([](ScriptBuilder&) {});
  tail.insert(tail.end(), {0x12, 0x34});
  const auto call = limitThen([](ScriptBuilder& s) {
    s.Sht(PUSHT, 0);
    s.Op(0x2A3);
  });
  struct Case {
    const char* what;
    std::vector<std::uint8_t> bytes;
    const char* reason;
  };
  const std::vector<Case> cases = {
      {"bytes after the end", tail,
       "\r\nmenu\\foreign.cpi: it cannot be carried: its source compiles to other code: instruction 4 at code "
       "offset 0x0010, \"bytes after ENDS\", becomes \"(end of the script)\", at the end of the script"},
      {"a short for a call", call,
       "\r\nmenu\\foreign.cpi: it cannot be carried: its source cannot express func_2A3 at code offset 0x0010: "
       "a value pushed for a larger expression has no source form alone here\r\n"},
  };
  for (const Case& c : cases) {
    TTreeNode* foreign = PackedFile(*treeHolder, classNode->Parent(), "foreign.cpi", c.bytes);
    const auto before = Snapshot();
    const auto foreignBefore = Unpacked(foreign);
    auto cls = Edited([](TMHWClass& k) { k.MoveVariable(2, 0); });
    prompter.asked.clear();
    prompter.answers = {Answer::Yes};

    EXPECT_EQ(Store(*cls), ClassStoreOutcome::Refused) << c.what;

    ASSERT_EQ(prompter.asked.size(), 2u) << c.what;
    const std::string told = prompter.asked[1].text + "\r\n";
    EXPECT_NE(told.find(c.reason), std::string::npos) << told;
    EXPECT_EQ(told.find("main.cpi"), std::string::npos) << told;
    EXPECT_EQ(Snapshot(), before) << c.what;
    EXPECT_EQ(Unpacked(foreign), foreignBefore) << c.what;
    treeHolder->Delete(foreign);
  }
}

TEST_F(ScriptRetarget, TheClassAloneNamesTheScriptsThatNowAddressOtherVariables) {
  // A script that sets TOTAL only: TOTAL keeps its place.
  TTreeNode* totalSetter = PackedFile(*treeHolder, classNode->Parent(), "total.cpi", SetterScript(0));
  auto cls = Edited([](TMHWClass& c) { c.InsertVariable(1); });  // TOTAL, COUNT, NEW_VAR, LIMIT
  const auto before = Snapshot();
  const auto totalBefore = Unpacked(totalSetter);

  prompter.answers = {Answer::Cancel};
  EXPECT_EQ(Store(*cls), ClassStoreOutcome::Cancelled);
  EXPECT_EQ(Snapshot(), before);

  prompter.asked.clear();
  prompter.answers = {Answer::No};
  EXPECT_EQ(Store(*cls), ClassStoreOutcome::StoredAlone);

  ASSERT_EQ(prompter.asked.size(), 2u);
  const auto& told = prompter.asked[1];
  EXPECT_EQ(told.kind, BoxKind::Warning);
  EXPECT_EQ(told.messageId, kMsgScriptsReachOtherVariables);
  EXPECT_NE(told.text.find("\r\nmenu\\main.cpi"), std::string::npos) << told.text;
  EXPECT_NE(told.text.find("\r\nfar\\sub\\remote.cpz"), std::string::npos) << told.text;
  EXPECT_EQ(told.text.find("total.cpi"), std::string::npos) << told.text;
  EXPECT_EQ(NamesOf(TMHWClass::Create(classNode, nullptr)->Variables),
            (std::vector<std::string>{"TOTAL", "COUNT", Msg(kMsgNewVariableName), "LIMIT"}));
  EXPECT_EQ(Unpacked(main), before[1]);
  EXPECT_EQ(Unpacked(remote), before[2]);
  EXPECT_EQ(Unpacked(totalSetter), totalBefore);
}

TEST_F(ScriptRetarget, NothingIsAskedWhenNoScriptWouldChange) {
  struct Case {
    const char* what;
    bool ownClass;
    std::function<void(TMHWClass&)> edit;
  };
  const std::vector<Case> cases = {
      {"a variable added at the end", false, [](TMHWClass& c) { c.InsertVariable(2); }},
      {"a variable renamed in place", false, [](TMHWClass& c) { c.Variables[1].Name = "CNT"; }},
      {"two swapped that no script uses", true, [](TMHWClass& c) { c.MoveVariable(1, 0); }},
  };
  for (const Case& c : cases) {
    Build();
    const auto before = Snapshot();
    auto cls = Edited(c.edit, c.ownClass ? ownClass : classNode);
    EXPECT_EQ(Store(*cls), ClassStoreOutcome::Stored) << c.what;
    EXPECT_TRUE(prompter.asked.empty()) << c.what;
    EXPECT_EQ(NamesOf(TMHWClass::Create(cls->Node, nullptr)->Variables), NamesOf(cls->Variables)) << c.what;
    const auto after = Snapshot();
    for (std::size_t k = 1; k < after.size(); ++k) EXPECT_EQ(after[k], before[k]) << c.what << ": no script changes";
  }
}

}  // namespace
}  // namespace vespera
