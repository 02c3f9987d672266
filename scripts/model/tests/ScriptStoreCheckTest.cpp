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

TEST_F(ScriptStoreCheckTest, RebuiltScriptThatLosesAWordIsRefusedWithItsStatement) {
  // New bytes whose JSR lost its word, as another tool might write them.
  const auto stored = Script([](ScriptBuilder& s) {
    s.Sht(PUSHT, 1);
    s.Hnd(POPV, 0, 0);
    s.Str(PUSTR, "other");
    s.Sht(JSR, 5);
  });
  TTreeNode* node = PackedFile(g.tree, g.module, "main.cpi", stored);
  auto script = TMHWScript::Create(node, false, nullptr);
  ASSERT_TRUE(script && Decompile(*script, {}));
  auto fresh = stored;
  fresh[fresh.size() - 6] = 0;  // JSR's word, before ENDS and its word
  fresh[fresh.size() - 5] = 0;
  ASSERT_EQ(CompareCompiledScripts(stored, fresh).Instruction, 4);
  const StoreCheck r = CheckScriptStore(node, stored, fresh, nullptr);
  EXPECT_FALSE(r.Ok);
  EXPECT_NE(r.Message.find("instruction 4 at code offset 0x"), std::string::npos) << r.Message;
  EXPECT_NE(r.Message.find("JSR 0005"), std::string::npos) << r.Message;
  EXPECT_NE(r.Message.find("JSR(\"other\")"), std::string::npos) << r.Message;
  EXPECT_TRUE(CheckScriptStore(node, stored, stored, nullptr).Ok);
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

TEST_F(ScriptStoreCheckTest, EditedTextPassesWhenItReadsBackAsItself) {
  std::mt19937 rng(11);
  for (int n = 0; n < 20; ++n) {
    const std::vector<std::string> source = GenerateSource(rng, "main", 30);
    TTreeNode* node = PackedFile(g.tree, g.module, "main.cpi", {0});
    const CompileOutcome out = CompileScript(node, "main", source);
    ASSERT_FALSE(out.Assembled.Bytes.empty()) << n;
    const auto stored = Script([](ScriptBuilder& s) { s.Sht(PUSHT, 1); });
    const StoreCheck r = CheckScriptStore(node, stored, out.Assembled.Bytes, &source);
    EXPECT_TRUE(r.Ok) << n << ": " << r.Message;
    EXPECT_EQ(r.Match, ScriptMatch::Different);
  }
}

TEST_F(ScriptStoreCheckTest, SourceComparisonNamesTheFirstStatementThatReadsBackOtherwise) {
  const std::vector<std::string> decompiled = {"#Script main()", "{", "\tGen.COUNT = 0x5;", "\t// note",
                                               "\tWrite_Trace($X, \"a  b\");", "}"};
  const std::vector<std::string> numbers = {"#Script main()", "{", "\tGen.COUNT = 0x5;", "\t// note",
                                            "\tWrite_Trace(0x1, \"a  b\");", "}"};
  struct Case {
    const char* what;
    std::vector<std::string> compiled;
    TCompileMode mode;
    std::size_t line;  // 0: the same
  };
  const std::vector<Case> cases = {
      {"blanks, case and number forms do not count",
       {"#script   MAIN ( )", "{", "", "gen.count=5 ;", "//note", "Write_Trace(1, \"a  b\");", "}"},
       TCompileMode::Normal, 0},
      {"another value", {"#Script main()", "{", "Gen.COUNT = 6;", "// note", "Write_Trace($X, \"a  b\");", "}"},
       TCompileMode::Normal, 3},
      {"blanks inside a string count",
       {"#Script main()", "{", "Gen.COUNT = 5;", "// note", "Write_Trace($X, \"a b\");", "}"}, TCompileMode::Normal, 5},
      {"a statement missing from the bytes",
       {"#Script main()", "{", "Gen.COUNT = 5;", "Gen.NAME = 1;", "// note", "Write_Trace($X, \"a  b\");", "}"},
       TCompileMode::Normal, 4},
      {"a comment left in the bytes that the mode drops",
       {"#Script main()", "{", "Gen.COUNT = 5;", "// note", "Write_Trace($X, \"a  b\");", "}"},
       TCompileMode::WithoutComments, 5},
      {"++ and a compound assignment",
       {"#Script main()", "{", "Gen.COUNT++;", "}"}, TCompileMode::Normal, 3},
  };
  for (const Case& c : cases) {
    const SourceComparison r = CompareSourceWithDecompiled(c.compiled, {decompiled, numbers}, c.mode);
    EXPECT_EQ(r.Same, c.line == 0) << c.what;
    EXPECT_EQ(r.Line, c.line) << c.what;
  }
  // A constant by name in one statement and by number in another.
  const std::vector<std::string> twoNamed = {"#Script main()", "{", "\tWrite_Trace($X, \"a\");",
                                             "\tWrite_Trace($Y, \"b\");", "}"};
  const std::vector<std::string> twoNumbered = {"#Script main()", "{", "\tWrite_Trace(0x1, \"a\");",
                                                "\tWrite_Trace(0x2, \"b\");", "}"};
  EXPECT_TRUE(CompareSourceWithDecompiled(
                  {"#Script main()", "{", "Write_Trace($X, \"a\");", "Write_Trace(2, \"b\");", "}"},
                  {twoNamed, twoNumbered}, TCompileMode::Normal)
                  .Same);
  EXPECT_EQ(CompareSourceWithDecompiled(
                {"#Script main()", "{", "Write_Trace($X, \"a\");", "Write_Trace(3, \"b\");", "}"},
                {twoNamed, twoNumbered}, TCompileMode::Normal)
                .Line,
            4u);
  // A real is its value, however it is written.
  const std::vector<std::string> reals = {"#Script main()", "{", "\tGen.COUNT = 1.500000;", "\tGen.COUNT = 1e-07;",
                                          "}"};
  EXPECT_TRUE(CompareSourceWithDecompiled(
                  {"#Script main()", "{", "Gen.COUNT = 1.5;", "Gen.COUNT = 0.0000001;", "}"}, {reals},
                  TCompileMode::Normal)
                  .Same);
  EXPECT_EQ(CompareSourceWithDecompiled({"#Script main()", "{", "Gen.COUNT = 1.5;", "Gen.COUNT = 1E-7;", "}"},
                                        {reals}, TCompileMode::Normal)
                .Line,
            0u);
  EXPECT_EQ(CompareSourceWithDecompiled({"#Script main()", "{", "Gen.COUNT = 1.25;", "Gen.COUNT = 1e-07;", "}"},
                                        {reals}, TCompileMode::Normal)
                .Line,
            3u);
  // Comments and traces the mode drops are not looked for in the bytes.
  const std::vector<std::string> bare = {"#Script main()", "{", "\tGen.COUNT = 0x5;", "}"};
  EXPECT_TRUE(CompareSourceWithDecompiled({"#Script main()", "{", "Gen.COUNT = 5;", "// gone", "}"}, {bare},
                                          TCompileMode::WithoutComments)
                  .Same);
  EXPECT_TRUE(CompareSourceWithDecompiled({"#Script main()", "{", "Gen.COUNT = 5;", "Write_Trace(1, \"x\");", "}"},
                                          {bare}, TCompileMode::WithoutTraces)
                  .Same);
  EXPECT_FALSE(CompareSourceWithDecompiled({"#Script main()", "{", "Gen.COUNT = 5;", "// kept", "}"}, {bare},
                                           TCompileMode::Normal)
                   .Same);
}

}  // namespace
}  // namespace vespera
