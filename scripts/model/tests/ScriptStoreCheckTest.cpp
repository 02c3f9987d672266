// The check before a compiled script replaces the stored one, on scripts
// written from the file layout (not by our compiler).
#include <gtest/gtest.h>

#include <functional>
#include <random>
#include <string>
#include <vector>

#include "base/tables/InstructionTable.h"
#include "base/tables/VariableTypes.h"
#include "scripts/model/Compiler.h"
#include "scripts/model/Decompiler.h"
#include "scripts/model/PCodeAssembler.h"
#include "scripts/model/ScriptObject.h"
#include "scripts/model/ScriptStoreCheck.h"
#include "scripts/model/testing/ScriptGenerator.h"
#include "scripts/model/testing/ScriptTree.h"
#include "scripts/model/tests/GeneratedTreeTest.h"
#include "zetra/script/testing/ScriptBuilder.h"

namespace vespera {
namespace {

using namespace script_testing;
using zetra_test::ScriptBuilder;

// clang-format off
enum : std::uint16_t {
  ENDS = 0, PUSHT = 4, PUINT = 5, PUFLT = 6, PUDBL = 7, PUSTR = 8, POPV = 12, JSR = 16, PASHT = 45, PAINT = 46,
  EVSET = 106,
};
// clang-format on

using Code = std::function<void(ScriptBuilder&)>;

std::vector<std::uint8_t> Script(const Code& code, const std::string& defaultClass = "gen",
                                 const std::string& privateClass = "gen", std::int16_t ends = 0) {
  ScriptBuilder s;
  s.Default(defaultClass).Class(privateClass, true).Class("basic");
  code(s);
  s.Sht(ENDS, ends);
  return s.Bytes();
}

class ScriptStoreCheckTest : public GeneratedTreeTest {};

TEST_F(ScriptStoreCheckTest, ComparesInstructionByInstruction) {
  const Code plain = [](ScriptBuilder& s) {
    s.Sht(PUSHT, 5);
    s.Hnd(POPV, 0, 0);
  };
  struct Case {
    const char* what;
    std::vector<std::uint8_t> stored, fresh;
    ScriptMatch match;
    int instruction;  // of the first difference
  };
  const std::vector<Case> cases = {
      {"the same bytes", Script(plain), Script(plain), ScriptMatch::Same, 0},
      {"a short pushed as an int of the same value", Script(plain),
       Script([](ScriptBuilder& s) {
         s.Int(PUINT, 5);
         s.Hnd(POPV, 0, 0);
       }),
       ScriptMatch::Equivalent, 0},
      {"a negative short pushed as an int", Script([](ScriptBuilder& s) { s.Sht(PASHT, -2); }),
       Script([](ScriptBuilder& s) { s.Int(PAINT, -2); }), ScriptMatch::Equivalent, 0},
      {"a short and an int of other values", Script([](ScriptBuilder& s) { s.Sht(PUSHT, -1); }),
       Script([](ScriptBuilder& s) { s.Int(PUINT, 0xFFFF); }), ScriptMatch::Different, 1},
      {"a float pushed as a double", Script([](ScriptBuilder& s) { s.Dbl(PUFLT, 2.5); }),
       Script([](ScriptBuilder& s) { s.Dbl(PUDBL, 2.5); }), ScriptMatch::Equivalent, 0},
      {"class names in another case", Script(plain, "Gen", "GEN"), Script(plain), ScriptMatch::Equivalent, 0},
      {"another private class", Script(plain, "gen", "menu"), Script(plain), ScriptMatch::Different, 0},
      {"another variable", Script(plain),
       Script([](ScriptBuilder& s) {
         s.Sht(PUSHT, 5);
         s.Hnd(POPV, 0, 1);
       }),
       ScriptMatch::Different, 2},
      {"the word of JSR", Script([](ScriptBuilder& s) {
         s.Str(PUSTR, "other");
         s.Sht(JSR, 5);
       }),
       Script([](ScriptBuilder& s) {
         s.Str(PUSTR, "other");
         s.Sht(JSR, 0);
       }),
       ScriptMatch::Different, 2},
      {"the word of EVSET", Script([](ScriptBuilder& s) { s.Sht(EVSET, 7); }),
       Script([](ScriptBuilder& s) { s.Sht(EVSET, 0xBA); }), ScriptMatch::Different, 1},
      {"the word of ENDS", Script(plain, "gen", "gen", 3), Script(plain), ScriptMatch::Different, 3},
      {"an instruction more", Script(plain),
       Script([&](ScriptBuilder& s) {
         plain(s);
         s.Hnd(POPV, 0, 0);
       }),
       ScriptMatch::Different, 3},
  };
  for (const Case& c : cases) {
    const ScriptComparison r = CompareCompiledScripts(c.stored, c.fresh);
    EXPECT_EQ(r.Match, c.match) << c.what;
    if (c.match == ScriptMatch::Different) {
      EXPECT_EQ(r.Instruction, c.instruction) << c.what;
    }
    // The comparison does not depend on the side.
    EXPECT_EQ(CompareCompiledScripts(c.fresh, c.stored).Match, c.match) << c.what;
  }
  std::vector<std::uint8_t> tail = Script(plain);
  tail.push_back(0x12);
  tail.push_back(0x34);
  EXPECT_EQ(CompareCompiledScripts(Script(plain), tail).Match, ScriptMatch::Different) << "bytes after ENDS";
}

// A stored script whose source cannot express all of it shows a rebuilt
// difference in its code listing, which holds every operand; a difference
// not even the listing shows is refused.
TEST_F(ScriptStoreCheckTest, RebuiltScriptWhoseSourceIsRefusedIsJudgedByItsListing) {
  const auto stored = Script([](ScriptBuilder& s) {
    s.Str(PUSTR, "other");
    s.Sht(JSR, 5);
  });
  TTreeNode* node = PackedFile(g.tree, g.module, "main.cpi", stored);
  const auto fresh = Script([](ScriptBuilder& s) {
    s.Str(PUSTR, "other");
    s.Sht(JSR, 6);
  });
  const StoreCheck r = CheckRebuiltScript(node, stored, fresh);
  EXPECT_TRUE(r.Ok) << r.Message;
  EXPECT_EQ(r.Match, ScriptMatch::Different);
  auto tail = stored;
  tail.insert(tail.end(), {0x12, 0x34});
  const StoreCheck hidden = CheckRebuiltScript(node, stored, tail);
  EXPECT_FALSE(hidden.Ok);
  EXPECT_NE(hidden.Message.find("differs where no text shows it"), std::string::npos) << hidden.Message;
}

// What the source of a script cannot express, as a job says it.
TEST_F(ScriptStoreCheckTest, RefusedConstructNamesWhatAndWhere) {
  const auto stored = Script([](ScriptBuilder& s) {
    s.Str(PUSTR, "other");
    s.Sht(JSR, 5);
  });
  TTreeNode* node = PackedFile(g.tree, g.module, "main.cpi", stored);
  auto script = TMHWScript::Create(node, false, nullptr);
  ASSERT_TRUE(script && Decompile(*script, {}));
  EXPECT_EQ(LeftAsItWasText(RefusedConstruct(script->Source)),
            "left as it was: its source cannot express JSR at code offset 0x000A: the word 0x0005 before its operand "
            "has no source form.");
  EXPECT_EQ(RefusedConstruct({"#Script main()", "{", "\tx = 1;", "}"}), "");
}

}  // namespace
}  // namespace vespera
