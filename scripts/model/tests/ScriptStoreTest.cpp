// The one store path of scripts, on compiled bytes: the built-in compiler's,
// Zetra's form and code no compiler of ours writes. A source is stored only
// when it compiles back to the stored script, and an edit only when every
// statement the user did not change compiles to the instructions it had.
#include "scripts/model/ScriptStore.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <string>
#include <vector>

#include "base/tables/InstructionTable.h"
#include "objects/model/PackedNode.h"
#include "scripts/model/ClassFile.h"
#include "scripts/model/PCodeAssembler.h"
#include "scripts/model/testing/ScriptTree.h"
#include "scripts/model/tests/GeneratedTreeTest.h"
#include "zetra/script/testing/ScriptBuilder.h"

namespace vespera {
namespace {

using namespace script_testing;
using zetra_test::ScriptBuilder;
using Status = ScriptStoreResult::Status;

constexpr std::uint16_t kVideotextPutc = 0x12E, kFunc2A3 = 0x2A3;
// The variables of class Gen by index.
constexpr std::uint16_t kCount = 0, kFlag = 5, kTotal = 6;

std::vector<std::string> Source(const std::vector<std::string>& body) {
  std::vector<std::string> s = {"#Script main()", "{", "#Default Class Gen", "#Private Class Gen",
                                "#Public Class Basic"};
  s.insert(s.end(), body.begin(), body.end());
  s.push_back("}");
  return s;
}

// `lines` with the first `from` replaced by `to`.
std::vector<std::string> Edited(std::vector<std::string> lines, const std::string& from, const std::string& to) {
  for (std::string& line : lines)
    if (const auto at = line.find(from); at != std::string::npos) {
      line.replace(at, from.size(), to);
      return lines;
    }
  ADD_FAILURE() << "no line holds " << from;
  return lines;
}

class ScriptStoreTest : public GeneratedTreeTest {
 protected:
  std::vector<std::uint8_t> Compiled(const std::vector<std::string>& source, TCompileMode mode = TCompileMode::Normal) {
    TTreeNode* scratch = PackedFile(g.tree, g.module, "main.cpi", {0});
    const CompileOutcome out = CompileScript(scratch, "main", source, mode);
    g.tree.Delete(scratch);
    EXPECT_FALSE(out.Assembled.Bytes.empty()) << out.Messages.front();
    return out.Assembled.Bytes;
  }
  // A script node holding `bytes`, decompiled and opened as the editor opens it.
  void Open(const std::vector<std::uint8_t>& bytes) {
    if (node) g.tree.Delete(node);
    node = PackedFile(g.tree, g.module, "main.cpi", bytes);
    script = TMHWScript::Create(node, true, nullptr);
    ASSERT_TRUE(script);
    script->Decompiled = Decompile(*script, DecompileOptions{});
    opened = OpenScript(*script);
  }
  ScriptStoreResult Store(const std::vector<std::string>& text, TCompileMode mode = TCompileMode::Normal,
                          bool listing = false) {
    ScriptEdit edit;
    edit.Text = text;
    edit.Mode = mode;
    edit.Listing = listing;
    return StoreScript(node, opened, edit);
  }
  std::vector<std::uint8_t> Stored() const { return UnpackedNodeBytes(node).value_or(std::vector<std::uint8_t>{}); }
  std::vector<std::uint8_t> Packed() const { return node->Data()->Buffer; }

  TTreeNode* node = nullptr;
  std::unique_ptr<TMHWScript> script;
  OpenedScript opened;
};

std::vector<std::uint8_t> Built(const std::function<void(ScriptBuilder&)>& code) {
  ScriptBuilder s;
  s.Default("gen").Class("gen", true).Class("basic");
  code(s);
  s.Sht(op::ENDS, 0);
  return s.Bytes();
}

// An edit of one number elsewhere stores the statement the user did not
// touch as it was, or nothing (the source does not compile back to the
// script), saying which instruction of which statement stands in the way.
TEST_F(ScriptStoreTest, AnEditElsewhereNeverChangesAStatementTheUserDidNotTouch) {
  auto zetraPutc = [](std::int32_t count) {
    return Built([&](ScriptBuilder& s) {
      s.Int(op::PUINT, count);
      s.Hnd(op::POPV, 0, kCount);
      s.Hnd(op::PUSHV, 0, kCount);
      s.Op(op::NEG);
      s.Sht(op::PAMOV, 0);
      s.Op(kVideotextPutc);
    });
  };
  auto foreignCall = [](std::int32_t count) {
    return Built([&](ScriptBuilder& s) {
      s.Int(op::PUINT, count);
      s.Hnd(op::POPV, 0, kCount);
      s.Sht(op::PUSHT, 0);
      s.Op(kFunc2A3);
    });
  };
  struct Case {
    const char* what;
    std::vector<std::uint8_t> stored, expected;  // the expected: the edit made in the program itself
  };
  const std::vector<Case> cases = {
      {"a negated not in an or", Compiled(Source({"COUNT = 0x1234;", "TOTAL = (-(!(0xA)) || FLAG);"})),
       Compiled(Source({"COUNT = 0x1235;", "TOTAL = (-(!(0xA)) || FLAG);"}))},
      {"a negated not as a call argument", Compiled(Source({"COUNT = 0x1234;", "Write_Trace(-(!(12)), \"x\");"})),
       Compiled(Source({"COUNT = 0x1235;", "Write_Trace(-(!(12)), \"x\");"}))},
      {"Zetra's negated variable as a call argument", zetraPutc(0x1234), zetraPutc(0x1235)},
      {"a call no compiler of ours writes", foreignCall(0x1234), foreignCall(0x1235)},
  };
  for (const Case& c : cases) {
    Open(c.stored);
    const auto before = Packed();
    const ScriptStoreResult out = Store(Edited(script->Source, "0x1234", "0x1235"));
    if (out.Result == Status::Stored) {
      EXPECT_NE(CompareCompiledScripts(Stored(), c.expected).Match, ScriptMatch::Different) << c.what;
    } else {
      EXPECT_EQ(out.Result, Status::Refused) << c.what;
      EXPECT_EQ(Packed(), before) << c.what;
      EXPECT_NE(out.Reason.find(" at code offset 0x"), std::string::npos) << c.what << ": " << out.Reason;
    }
  }
}

// What the user typed is what is stored, once it compiled without errors.
TEST_F(ScriptStoreTest, OrdinaryEditsAreStoredAsWritten) {
  const std::vector<std::string> body = {"COUNT = 5;", "if (COUNT == 2) {",      "TOTAL = 1;",
                                         "}",          "Write_Trace(1, \"a\");", "// n\xE9"};
  struct Case {
    const char* from;
    const char* to;
  };
  for (const Case& c : {Case{"= 0x5;", "= -3;"}, Case{"== 0x2)", "== -1)"}, Case{"\"a\"", "\"a\\\"b\\\\c\""},
                        Case{"// n\xE9", "// n\xE9\xE9"}}) {
    Open(Compiled(Source(body)));
    ASSERT_TRUE(opened.Faithful()) << opened.Fidelity.Reason;
    const std::vector<std::string> text = Edited(script->Source, c.from, c.to);
    const ScriptStoreResult out = Store(text);
    ASSERT_EQ(out.Result, Status::Stored) << c.to << ": " << out.Reason;
    EXPECT_EQ(CompareCompiledScripts(Stored(), Compiled(text)).Match, ScriptMatch::Same) << c.to;
  }
}

// An edit that carries the compile its caller showed stores that compile:
// the text is not compiled again. Between the compile and the store a
// variable of the class is renamed, so the text no longer compiles; only
// an edit without its compile is compiled, and refused.
TEST_F(ScriptStoreTest, AnEditStoresTheCompileItCarries) {
  for (const bool carried : {true, false}) {
    SCOPED_TRACE(carried ? "compile carried" : "compiled at the store");
    Open(Compiled(Source({"COUNT = 5;", "TOTAL = 1;"})));
    ASSERT_TRUE(opened.Faithful()) << opened.Fidelity.Reason;
    ScriptEdit edit;
    edit.Text = Edited(script->Source, "= 0x5;", "= 0x6;");
    const CompileOutcome shown = CompileScript(node, "main", edit.Text);
    ASSERT_FALSE(shown.Assembled.Bytes.empty()) << shown.Messages.front();
    if (carried) edit.Compiled = std::make_shared<const CompileOutcome>(shown);

    TTreeNode* classNode = FindClassNode(*node, "Gen");
    ASSERT_TRUE(classNode);
    auto gen = TMHWClass::Create(classNode, nullptr);
    ASSERT_TRUE(gen);
    const std::vector<std::uint8_t> classBefore = UnpackedNodeBytes(classNode).value_or(std::vector<std::uint8_t>{});
    gen->Variables[kTotal].Name = "RENAMED";
    const auto renamed = gen->Serialize(nullptr);
    ASSERT_TRUE(renamed && AssignPacked(*classNode->Data(), *renamed));

    const auto before = Packed();
    const ScriptStoreResult out = StoreScript(node, opened, edit);
    if (carried) {
      ASSERT_EQ(out.Result, Status::Stored) << out.Reason;
      EXPECT_EQ(Stored(), shown.Assembled.Bytes);
    } else {
      EXPECT_EQ(out.Result, Status::NotCompiled);
      EXPECT_NE(out.Reason.find("TOTAL Variable Not Declared"), std::string::npos) << out.Reason;
      EXPECT_EQ(Packed(), before);
    }
    ASSERT_TRUE(AssignPacked(*classNode->Data(), classBefore));
  }
}

TEST_F(ScriptStoreTest, AStatementTheUserDidNotChangeMustCompileAsBefore) {
  Open(Compiled(Source({"COUNT = 5;", "Write_Trace(COUNT, \"n\xE9\");", "Basic.SHARED = 1;"})));
  ASSERT_TRUE(opened.Faithful()) << opened.Fidelity.Reason;
  const auto before = Packed();
  // The class lines swapped: the statements name the same variables, whose
  // classes now sit in other slots.
  std::vector<std::string> text = script->Source;
  ASSERT_EQ(text[3], "#Private Class gen");
  std::swap(text[3], text[4]);
  const ScriptStoreResult out = Store(text);
  EXPECT_EQ(out.Result, Status::Refused);
  EXPECT_EQ(Packed(), before);
  EXPECT_EQ(out.Reason.rfind(
                "Line 7, \"gen.COUNT = 0x5;\", which was not changed, compiles otherwise than before: "
                "\"POPV gen.COUNT (POPV 0:0)\" (instruction 2 at code offset 0x0008 of the stored script) becomes "
                "\"POPV gen.COUNT (POPV 1:0)\"",
                0),
            0u)
      << out.Reason;

  // Unchanged: the node keeps its very bytes.
  const ScriptStoreResult same = Store(script->Source);
  EXPECT_EQ(same.Result, Status::Unchanged);
  EXPECT_EQ(Packed(), before);
  // Indentation and blank lines do not count: a statement keeps its code.
  std::vector<std::string> moved = script->Source;
  for (std::string& line : moved) line.insert(0, "  ");
  moved.insert(moved.begin() + 7, "");
  EXPECT_EQ(Store(moved).Result, Status::Unchanged);
}

// A statement the user wrote is held to what its code does to the stack,
// summed from the instruction table: one that leaves a value nothing takes,
// or takes one it did not push, is refused by its line and nothing is
// stored; an operator given one argument more or fewer does not compile.
// The rest are stored as the compiler writes them.
TEST_F(ScriptStoreTest, AWrittenStatementLeavesTheStackAsItFoundIt) {
  struct Case {
    std::string text;
    Status result;
    std::string reason;  // what the reason holds
  };
  const std::vector<Case> cases = {
      {"GTRIGO();", Status::Refused, "\"GTRIGO();\", leaves 1 value on the stack that nothing takes"},
      {"LEN(\"abc\");", Status::Refused, "\"LEN(\"abc\");\", leaves 1 value on the stack"},
      {"min(COUNT, 2);", Status::Refused, "leaves 1 value on the stack"},
      {"COUNT = ENT(COUNT, 0xA);", Status::NotCompiled, "ENT Takes 1 Parameter, Not 2"},
      {"TABLE[COUNT] = MIN(COUNT);", Status::NotCompiled, "MIN Takes 2 Parameters, Not 1"},
      {"COUNT = MIN(COUNT, 0x2);", Status::Stored, ""},
      {"abs(COUNT);", Status::Stored, ""},
      {"EVSET(\"s\", 1, 2);", Status::Stored, ""},
      {"MREAD(COUNT, 1, 2);", Status::Stored, ""},
      {"Write_Trace(COUNT + 1, \"x\");", Status::Stored, ""},
      // A not as an argument is not moved to the parameter list.
      {"Write_Trace(!(\"v\xE9\"), (!(COUNT) <= - -0x42), &GRID[0x1][(0.3333333333333333 + &NAME)]);", Status::Stored,
       ""},
      {"Write_Trace(!(COUNT), 1);", Status::Stored, ""},
      {"Write_Trace(1, !(TEXT));", Status::Stored, ""},
      {"EVSET(\"s\", !(COUNT), 2);", Status::Stored, ""},
      {"JSR(\"a\", 1);", Status::Stored, ""},
      {"if (GTRIGO()) { COUNT = 1; }", Status::Stored, ""},
      {"// GTRIGO();", Status::Stored, ""},
  };
  for (const Case& c : cases) {
    Open(Compiled(Source({"COUNT = 5;", "TOTAL = 2;"})));
    ASSERT_TRUE(opened.Faithful()) << opened.Fidelity.Reason;
    const auto before = Packed();
    const std::vector<std::string> text = Edited(script->Source, "gen.TOTAL = 0x2;", c.text);
    const ScriptStoreResult out = Store(text);
    ASSERT_EQ(out.Result, c.result) << c.text << ": " << out.Reason;
    if (c.result == Status::Stored) {
      EXPECT_EQ(CompareCompiledScripts(Stored(), Compiled(text)).Match, ScriptMatch::Same) << c.text;
      continue;
    }
    EXPECT_EQ(Packed(), before) << c.text;
    EXPECT_NE(out.Reason.find(c.reason), std::string::npos) << c.text << ": " << out.Reason;
    if (c.result == Status::Refused) EXPECT_EQ(out.Reason.rfind("Line 8, ", 0), 0u) << out.Reason;
  }
  // A new script is every statement written.
  Open(std::vector<std::uint8_t>(19, 0));
  EXPECT_EQ(Store(Source({"COUNT = 1;", "GTRIGO();"})).Result, Status::Refused);
  EXPECT_EQ(Stored(), std::vector<std::uint8_t>(19, 0));
}

// A for loop is entered with CBLT, only when its start is not above its
// limit, whichever way its step counts: an edited or new loop whose step is
// a number that counts down (which C would run from 5 down) is refused by
// its line, nothing stored; one stored so, unedited, stands as it is, and
// a loop counting up is stored as written.
TEST_F(ScriptStoreTest, AWrittenForLoopCountingDownIsRefused) {
  struct Case {
    const char* step;
    bool down;
  };
  for (const Case& c : {Case{"COUNT -= 2", true}, Case{"COUNT += -2", true}, Case{"COUNT--", true},
                        Case{"COUNT += 0xFFFFFFFE", true}, Case{"COUNT += (-3)", true}, Case{"COUNT += 2", false},
                        Case{"COUNT++", false}, Case{"COUNT += TOTAL", false}}) {
    Open(Compiled(Source({"COUNT = 5;", "TOTAL = 2;"})));
    const auto before = Packed();
    const std::string loop = std::string("for (COUNT = 5; COUNT > 1; ") + c.step + ") { TOTAL = 1; }";
    const ScriptStoreResult out = Store(Edited(script->Source, "gen.TOTAL = 0x2;", loop));
    if (!c.down) {
      EXPECT_EQ(out.Result, Status::Stored) << c.step << ": " << out.Reason;
      continue;
    }
    ASSERT_EQ(out.Result, Status::Refused) << c.step;
    EXPECT_EQ(out.Reason.rfind("Line 8, \"for (COUNT = 5; COUNT > 1; " + std::string(c.step) +
                                   ") {\", counts down, and its code enters the loop only when its start is not "
                                   "above its limit (CBLT)",
                               0),
              0u)
        << out.Reason;
    EXPECT_EQ(Packed(), before) << c.step;
  }
  // Stored by a compiler: unchanged, or another statement edited, it stands; its own header edited, refused.
  const std::vector<std::uint8_t> stored =
      Compiled(Source({"COUNT = 5;", "for (COUNT = 5; COUNT > 1; COUNT -= 2) { TOTAL = 1; }", "TOTAL = 2;"}));
  Open(stored);
  ASSERT_TRUE(opened.Faithful()) << opened.Fidelity.Reason;
  EXPECT_EQ(Store(script->Source).Result, Status::Unchanged);
  const ScriptStoreResult elsewhere = Store(Edited(script->Source, "gen.COUNT = 0x5;", "gen.COUNT = 0x6;"));
  EXPECT_EQ(elsewhere.Result, Status::Stored) << elsewhere.Reason;
  Open(stored);
  const ScriptStoreResult limit = Store(Edited(script->Source, "> 0x1;", "> 0x2;"));
  EXPECT_EQ(limit.Result, Status::Refused) << limit.Reason;
  EXPECT_NE(limit.Reason.find("counts down"), std::string::npos) << limit.Reason;
  // A new script is every statement written.
  Open(std::vector<std::uint8_t>(19, 0));
  EXPECT_EQ(Store(Source({"for (COUNT = 5; COUNT > 1; COUNT -= 2) { TOTAL = 1; }"})).Result, Status::Refused);
  EXPECT_EQ(Stored(), std::vector<std::uint8_t>(19, 0));
}

TEST_F(ScriptStoreTest, TheModesTakeOutCommentsAndTracesAndNothingElse) {
  const std::vector<std::string> source = Source(
      {"// first", "COUNT = 5;", "Write_Trace(COUNT, \"a\");", "if (COUNT == 5) {", "// inside", "}", "TOTAL = 2;"});
  for (const TCompileMode mode : {TCompileMode::WithoutComments, TCompileMode::WithoutTraces}) {
    Open(Compiled(source));
    const ScriptStoreResult out = Store(script->Source, mode);
    ASSERT_EQ(out.Result, Status::Stored) << out.Reason;
    EXPECT_EQ(CompareCompiledScripts(Stored(), Compiled(source, mode)).Match, ScriptMatch::Same);
  }
}

// A statement the user did not change keeps the form it was stored in
// where the compiler writes an equivalent one, and class names their case.
TEST_F(ScriptStoreTest, UnchangedStatementsKeepTheirStoredForm) {
  auto code = [](std::int32_t total) {
    ScriptBuilder s;
    s.Default("Gen").Class("GEN", true).Class("Basic");
    s.Sht(op::PUSHT, 5);
    s.Hnd(op::POPV, 0, kCount);
    s.Int(op::PUINT, total);
    s.Hnd(op::POPV, 0, kTotal);
    s.Sht(op::ENDS, 0);
    return s.Bytes();
  };
  Open(code(7));
  ASSERT_TRUE(opened.Faithful()) << opened.Fidelity.Reason;
  const ScriptStoreResult out = Store(Edited(script->Source, "= 0x7;", "= 0x8;"));
  ASSERT_EQ(out.Result, Status::Stored) << out.Reason;
  EXPECT_EQ(Stored(), code(8));
}

TEST_F(ScriptStoreTest, ASourceThatDoesNotCompileBackIsReadOnlyItsListingIsNot) {
  // Bytes after the end: the source reads, but compiles to a script without them.
  auto tail = Built([](ScriptBuilder& s) {
    s.Int(op::PUINT, 3);
    s.Hnd(op::POPV, 0, kFlag);
  });
  tail.insert(tail.end(), {0x12, 0x34});
  Open(tail);
  EXPECT_FALSE(opened.Faithful());
  EXPECT_EQ(opened.ReadOnlyReason(),
            "The source shown cannot be stored: its source compiles to other code: instruction 4 at code offset "
            "0x0014, \"bytes after ENDS\", becomes \"(end of the script)\", at the end of the script (line 8). Its "
            "code listing can.");
  // A call handed a short no compiler of ours writes: the source cannot say it.
  Open(Built([](ScriptBuilder& s) {
    s.Int(op::PUINT, 3);
    s.Hnd(op::POPV, 0, kFlag);
    s.Sht(op::PUSHT, 0);
    s.Op(kFunc2A3);
  }));
  EXPECT_FALSE(opened.Faithful());
  EXPECT_EQ(opened.ReadOnlyReason(),
            "The source shown cannot be stored: its source cannot express func_2A3 at code offset 0x0014: a value "
            "pushed for a larger expression has no source form alone here. Its code listing can.");
  const auto before = Packed();
  const ScriptStoreResult refused = Store(Edited(script->Source, "= 0x3;", "= 0x4;"));
  EXPECT_EQ(refused.Result, Status::Refused);
  EXPECT_EQ(refused.Reason, opened.ReadOnlyReason() + " Nothing was stored.");
  EXPECT_EQ(Packed(), before);

  EXPECT_EQ(Store(script->PCode, TCompileMode::Normal, true).Result, Status::Unchanged);
  const ScriptStoreResult listing =
      Store(Edited(script->PCode, "\tPUINT\t0x3", "\tPUINT\t0x4"), TCompileMode::Normal, true);
  ASSERT_EQ(listing.Result, Status::Stored) << listing.Reason;
  EXPECT_EQ(Stored(), Built([](ScriptBuilder& s) {
              s.Int(op::PUINT, 4);
              s.Hnd(op::POPV, 0, kFlag);
              s.Sht(op::PUSHT, 0);
              s.Op(kFunc2A3);
            }));
}

// A branch of a statement the user did not change reaches the statement it
// reached, wherever that now stands; statements it passed may change.
TEST_F(ScriptStoreTest, BranchesAreComparedByTheStatementTheyReach) {
  struct Case {
    const char* what;
    std::vector<std::string> before, after;
  };
  const std::vector<Case> cases = {
      {"the statement after the block changed",
       {"if (COUNT == 1) {", "TOTAL = 1;", "}", "FLAG = 1;", "COUNT = 2;"},
       {"if (COUNT == 1) {", "TOTAL = 1;", "}", "FLAG = 3;", "COUNT = 2;"}},
      {"a statement moved into the block",
       {"if (COUNT == 1) {", "TOTAL = 1;", "}", "FLAG = 1;", "COUNT = 2;"},
       {"if (COUNT == 1) {", "TOTAL = 1;", "FLAG = 1;", "}", "COUNT = 2;"}},
      {"the only statement of a loop taken out",
       {"while (FLAG) {", "TOTAL = 1;", "}", "COUNT = 2;"},
       {"while (FLAG) {", "}", "COUNT = 2;"}},
      {"an else block grown",
       {"if (COUNT == 1) {", "TOTAL = 1;", "} else {", "FLAG = 1;", "}"},
       {"if (COUNT == 1) {", "TOTAL = 1;", "} else {", "FLAG = 1;", "COUNT = 4;", "}"}},
  };
  for (const Case& c : cases) {
    Open(Compiled(Source(c.before)));
    ASSERT_TRUE(opened.Faithful()) << c.what << ": " << opened.Fidelity.Reason;
    const ScriptStoreResult out = Store(Source(c.after));
    EXPECT_EQ(out.Result, Status::Stored) << c.what << ": " << out.Reason;
    EXPECT_EQ(Stored(), Compiled(Source(c.after))) << c.what;
  }
}

// The check itself on code that the compiler did not write so: a branch
// that reaches another statement, a value of another statement.
TEST_F(ScriptStoreTest, CheckNamesTheStatementWhoseCodeChanged) {
  const std::vector<std::string> body = {"if (COUNT == 1) {", "TOTAL = 1;", "}", "FLAG = 1;", "COUNT = 2;"};
  Open(Compiled(Source(body)));
  ASSERT_TRUE(opened.Faithful());
  TTreeNode* scratch = PackedFile(g.tree, g.module, "main.cpi", {0});
  const CompileOutcome edit =
      CompileScript(scratch, "main", Edited(script->Source, "gen.FLAG = 0x1;", "gen.FLAG = 0x9;"));
  ScriptCode code = *ReadScriptCode(edit.Assembled.Bytes, nullptr);
  const ScriptCode stored = *ReadScriptCode(opened.Bytes, nullptr);
  const StatementCode before{&opened.Fidelity.Statements, &stored, nullptr};
  const StatementCode after{&edit.Statements, &code, nullptr};
  ASSERT_TRUE(CheckEditedScript(before, after).Ok);

  struct Case {
    const char* what;
    std::function<void(ScriptCode&)> tamper;
    const char* message;
  };
  const std::vector<Case> cases = {
      {"the branch of the if into the middle of COUNT = 2",
       [](ScriptCode& c) {
         for (CodeInstruction& r : c.Instructions)
           if (r.Opcode == op::TBEQ) r.Value += 3;
       },
       "Line 7, \"if ((gen.COUNT == 0x1)) { }\", which was not changed, compiles otherwise than before: its branch "
       "\"TBEQ +2\" (instruction 4 at code offset 0x0012 of the stored script) reached instruction 1 of "
       "\"gen.COUNT = 0x2;\" of line 11 and now reaches instruction 2 of \"gen.COUNT = 0x2;\" of line 11"},
      {"the branch of the if into the middle of the edited FLAG = 9",
       [](ScriptCode& c) {
         for (CodeInstruction& r : c.Instructions)
           if (r.Opcode == op::TBEQ) r.Value += 1;
       },
       "Line 7, \"if ((gen.COUNT == 0x1)) { }\", which was not changed, compiles otherwise than before: its branch "
       "\"TBEQ +2\" (instruction 4 at code offset 0x0012 of the stored script) reached instruction 1 of "
       "\"gen.COUNT = 0x2;\" of line 11 and now reaches instruction 2 of the edited statement \"gen.FLAG = 0x9;\" of "
       "line 10"},
      {"another value in the last statement",
       [](ScriptCode& c) {
         for (CodeInstruction& r : c.Instructions)
           if (r.Opcode == op::PUINT && r.Value == 2) r.Value = 3;
       },
       "Line 11, \"gen.COUNT = 0x2;\", which was not changed, compiles otherwise than before: \"PUINT 0x2\" "
       "(instruction "},
  };
  for (const Case& c : cases) {
    ScriptCode tampered = code;
    c.tamper(tampered);
    const StatementCode changed{&edit.Statements, &tampered, nullptr};
    const EditCheck r = CheckEditedScript(before, changed);
    EXPECT_FALSE(r.Ok) << c.what;
    EXPECT_EQ(r.Message.rfind(c.message, 0), 0u) << c.what << ": " << r.Message;
  }
  g.tree.Delete(scratch);
}

// The whole text is read: what follows the script's closing brace (the
// compiler and the assembler read no further) is refused, naming its line,
// and the node keeps its script.
TEST_F(ScriptStoreTest, TextAfterTheScriptsEndIsRefusedNamingItsLine) {
  Open(Compiled(Source({"COUNT = 5;", "TOTAL = 2;"})));
  ASSERT_TRUE(opened.Faithful()) << opened.Fidelity.Reason;
  const auto before = Packed();
  auto with = [](std::vector<std::string> text, const std::vector<std::string>& more) {
    text.insert(text.end(), more.begin(), more.end());
    return text;
  };
  const std::vector<std::string> source = script->Source, listing = script->PCode;
  const int end = static_cast<int>(source.size());
  std::vector<std::string> onTheBrace = source;
  onTheBrace.back() = "} gen.COUNT = 0x6;";
  struct Case {
    const char* what;
    std::vector<std::string> text;
    bool listing;
    int line;
    std::string shown;
  };
  const std::vector<Case> cases = {
      {"a statement after the brace", with(source, {"\tgen.COUNT = 0x6;"}), false, end + 1, "gen.COUNT = 0x6;"},
      {"a second copy of the script holding the edit", with(source, Edited(source, "= 0x5;", "= 0x6;")), false,
       end + 1, "#Script main()"},
      {"garbage after blank lines", with(source, {"", "  ", "\x01zz"}), false, end + 3, "\x01zz"},
      {"a comment", with(source, {"// later"}), false, end + 1, "// later"},
      {"a statement on the brace's line", onTheBrace, false, end, "} gen.COUNT = 0x6;"},
      {"an instruction after the listing's end", with(listing, {"\tPUINT\t0x6"}), true,
       static_cast<int>(listing.size()) + 1, "PUINT\t0x6"},
  };
  for (const Case& c : cases) {
    const ScriptStoreResult out = Store(c.text, TCompileMode::Normal, c.listing);
    EXPECT_EQ(out.Result, Status::Refused) << c.what << ": " << out.Reason;
    EXPECT_EQ(out.Reason, "Line " + std::to_string(c.line) + ", \"" + c.shown + "\", stands after the end of the " +
                              (c.listing ? "code listing" : "script") + ", where nothing is read; nothing was stored.")
        << c.what;
    EXPECT_EQ(Packed(), before) << c.what;
  }
  // A statement the compiler cannot read ends the script early, at its own block's brace: the
  // compile's error is told, not the lines after that brace the user did not touch.
  const ScriptStoreResult early =
      Store(Source({"COUNT = 5;", "for (COUNT = 0; COUNT != 5; COUNT += 1) {", "TOTAL = 2;", "}", "TOTAL = 3;"}));
  EXPECT_EQ(early.Result, Status::NotCompiled) << early.Reason;
  EXPECT_NE(early.Reason.find("Line 7:  < or > Expected"), std::string::npos) << early.Reason;
  EXPECT_EQ(Packed(), before);
  // An empty text has no script at all: it does not compile, at its first line.
  const ScriptStoreResult empty = Store({});
  EXPECT_EQ(empty.Result, Status::NotCompiled);
  EXPECT_NE(empty.Reason.find("Line 1:  #Script Expected"), std::string::npos) << empty.Reason;
  EXPECT_EQ(Packed(), before);
}

// A comment's code holds its text to the end of its line, blanks too: a
// changed comment is an edit of that comment, stored as written.
TEST_F(ScriptStoreTest, CommentsCompareByTheirText) {
  const std::vector<std::string> body = {"// note", "COUNT = 5;", "/* two", "lines */", "TOTAL = 1;"};
  struct Case {
    const char* what;
    const char* from;
    const char* to;
  };
  for (const Case& c : {Case{"blanks added at its end", "// note", "// note   "},
                        Case{"a tab added at its end", "// note", "// note\t"},
                        Case{"the blank at the end of a block comment's line taken out", "//lines ", "//lines"},
                        Case{"a blank added after the slashes", "// note", "//  note"}}) {
    Open(Compiled(Source(body)));
    ASSERT_TRUE(opened.Faithful()) << opened.Fidelity.Reason;
    const std::vector<std::string> text = Edited(script->Source, c.from, c.to);
    const ScriptStoreResult out = Store(text);
    ASSERT_EQ(out.Result, Status::Stored) << c.what << ": " << out.Reason;
    EXPECT_EQ(Stored(), Compiled(text)) << c.what;
  }
}

// A code listing compiled in the code view after a source compile is the
// listing of that source: the source is checked statement by statement as
// the source view checks it, the listing's own edits line by line.
TEST_F(ScriptStoreTest, AListingFromASourceCompileIsCheckedAsThatSource) {
  Open(Compiled(Source({"COUNT = 5;", "Write_Trace(COUNT, \"n\xE9\");", "Basic.SHARED = 1;"})));
  ASSERT_TRUE(opened.Faithful()) << opened.Fidelity.Reason;
  const auto before = Packed();
  auto listingOf = [&](const std::vector<std::string>& source, std::vector<std::string>* listing) {
    auto from = std::make_shared<ScriptEdit>();
    from->Text = source;
    *listing = CompileScript(node, "main", source).PCode;
    return from;
  };
  auto storeListing = [&](const std::vector<std::string>& text, std::shared_ptr<ScriptEdit> from) {
    ScriptEdit edit;
    edit.Text = text;
    edit.Listing = true;
    edit.From = std::move(from);
    return StoreScript(node, opened, edit);
  };
  // The class lines swapped: the source view refuses it, and so does its listing.
  std::vector<std::string> swapped = script->Source, listing;
  std::swap(swapped[3], swapped[4]);
  auto from = listingOf(swapped, &listing);
  const ScriptStoreResult refused = storeListing(listing, from);
  EXPECT_EQ(refused.Result, Status::Refused);
  EXPECT_NE(refused.Reason.find("The code listing was compiled from a source that cannot be stored. Line 7, "),
            std::string::npos)
      << refused.Reason;
  EXPECT_EQ(Packed(), before);

  // An edit of the source: its listing stores what the source stores; the
  // listing edited further stores that edit too.
  const std::vector<std::string> edited = Edited(script->Source, "= 0x5;", "= 0x6;");
  from = listingOf(edited, &listing);
  ASSERT_EQ(storeListing(listing, from).Result, Status::Stored);
  EXPECT_EQ(Stored(), Compiled(edited));
  Open(Compiled(Source({"COUNT = 5;", "Write_Trace(COUNT, \"n\xE9\");", "Basic.SHARED = 1;"})));
  const std::vector<std::string> further = Edited(listing, "\tPUINT\t1", "\tPUINT\t2");
  const ScriptStoreResult out = storeListing(further, from);
  ASSERT_EQ(out.Result, Status::Stored) << out.Reason;
  EXPECT_EQ(Stored(), Compiled(Edited(edited, "= 0x1;", "= 0x2;")));
}

// The lines of an edited code listing are checked as statements: a line
// the user did not change assembles to the instruction it stood for, a
// branch reaching the same instruction; a branch whose label line moved
// is the user's edit.
TEST_F(ScriptStoreTest, AnEditedListingKeepsTheInstructionsOfItsUnchangedLines) {
  Open(Compiled(Source({"if (COUNT == 1) {", "TOTAL = 1;", "}", "FLAG = 1;", "COUNT = 2;"})));
  ASSERT_TRUE(opened.Faithful()) << opened.Fidelity.Reason;
  const std::vector<std::string> shown = script->PCode;
  // The label the if's branch names: the line of its TBEQ holds it.
  const auto tbeq = std::find_if(shown.begin(), shown.end(), [](const std::string& l) { return l.starts_with("\tTBEQ\t"); });
  ASSERT_NE(tbeq, shown.end());
  const std::string label = tbeq->substr(6, tbeq->find('\t', 6) - 6);
  // Its line also closes the if's block in a note: "lbl_7:\t\t\t/* } */".
  const auto labelLine =
      std::find_if(shown.begin(), shown.end(), [&](const std::string& l) { return l.starts_with(label + ":"); });
  ASSERT_NE(labelLine, shown.end()) << label;
  const std::vector<std::string> edited = Edited(shown, "\tPUINT\t0x2", "\tPUINT\t0x3");
  auto assemble = [&](const std::vector<std::string>& lines) {
    std::vector<std::string> messages;
    return AssembleScript(node, "main", lines, nullptr, messages);
  };
  const AssembleOutcome base = assemble(shown), now = assemble(edited);
  ASSERT_FALSE(now.Bytes.empty());
  const ScriptCode stored = *ReadScriptCode(opened.Bytes, nullptr), fresh = *ReadScriptCode(now.Bytes, nullptr);
  ASSERT_TRUE(CheckEditedListing({&shown, &base.InstructionLines, &stored, nullptr},
                                 {&edited, &now.InstructionLines, &fresh, nullptr})
                  .Ok);
  // The if's label moved past FLAG = 1: the if now skips it, as the user wrote.
  std::vector<std::string> moved = edited;
  const auto at = static_cast<std::size_t>(labelLine - shown.begin());
  const auto flag = std::find_if(moved.begin() + static_cast<std::ptrdiff_t>(at), moved.end(),
                                 [](const std::string& l) { return l.starts_with("\tPOPV\tgen.FLAG"); });
  ASSERT_NE(flag, moved.end());
  moved.insert(flag + 1, label + ":");
  moved[at].erase(0, label.size() + 1);
  const AssembleOutcome jumped = assemble(moved);
  ASSERT_FALSE(jumped.Bytes.empty());
  const ScriptCode jumping = *ReadScriptCode(jumped.Bytes, nullptr);
  EXPECT_TRUE(CheckEditedListing({&shown, &base.InstructionLines, &stored, nullptr},
                                 {&moved, &jumped.InstructionLines, &jumping, nullptr})
                  .Ok);
  const ScriptStoreResult out = Store(moved, TCompileMode::Normal, true);
  ASSERT_EQ(out.Result, Status::Stored) << out.Reason;
  EXPECT_EQ(Stored(), jumped.Bytes);

  // The same text, its code not what it says: the if's branch one further,
  // or a number the line did not change.
  struct Case {
    const char* what;
    std::function<void(ScriptCode&)> tamper;
    const char* message;
  };
  const std::vector<Case> cases = {
      {"the if's branch into the next instruction",
       [](ScriptCode& c) {
         for (CodeInstruction& r : c.Instructions)
           if (r.Opcode == op::TBEQ) r.Value += 1;
       },
       "\", which was not changed, compiles otherwise than before: its branch \"TBEQ +2\""},
      {"another value of an unchanged line",
       [](ScriptCode& c) {
         for (CodeInstruction& r : c.Instructions)
           if (r.Opcode == op::PUINT && r.Value == 1) r.Value = 7;
       },
       "\", which was not changed, compiles otherwise than before: \"PUINT 0x1\""},
  };
  for (const Case& c : cases) {
    ScriptCode tampered = fresh;
    c.tamper(tampered);
    const EditCheck r = CheckEditedListing({&shown, &base.InstructionLines, &stored, nullptr},
                                           {&edited, &now.InstructionLines, &tampered, nullptr});
    EXPECT_FALSE(r.Ok) << c.what;
    EXPECT_EQ(r.Message.rfind("Line ", 0), 0u) << c.what << ": " << r.Message;
    EXPECT_NE(r.Message.find(c.message), std::string::npos) << c.what << ": " << r.Message;
  }
}

// With an instruction table whose branches take four bytes, a loop's
// branch back is a negative distance: the listing says so, and an edit
// elsewhere in it stores the loop as it was, not as a jump to the end.
TEST_F(ScriptStoreTest, AListingOfWideBranchesKeepsItsLoops) {
  for (TAsmInstr& e : InstructionTable)
    if (e.type == "jump" || e.type == "loop") e.parlen = 4;
  auto loop = [&](int total) {
    TTreeNode* scratch = PackedFile(g.tree, g.module, "main.cpi", {0});
    std::vector<std::string> messages;
    const auto out = AssembleScript(scratch, "main",
                                    {"#Script main()", "{", "#Default Class Gen", "#Private Class Gen",
                                     "#Public Class Basic", "lbl_1:", "\tPUSHV\tCOUNT", "\tTBEQ\tlbl_2", "\tPUSHV\tCOUNT",
                                     "\tPUINT\t1", "\tSUB", "\tPOPV\tCOUNT", "\tBRA\tlbl_1", "lbl_2:",
                                     "\tPUINT\t" + std::to_string(total), "\tPOPV\tTOTAL", "\tENDS\t0", "}"},
                                    nullptr, messages);
    g.tree.Delete(scratch);
    EXPECT_FALSE(out.Bytes.empty()) << messages.front();
    return out.Bytes;
  };
  Open(loop(5));
  const ScriptStoreResult out = Store(Edited(script->PCode, "\tPUINT\t0x5", "\tPUINT\t0x6"), TCompileMode::Normal, true);
  ASSERT_EQ(out.Result, Status::Stored) << out.Reason;
  EXPECT_EQ(Stored(), loop(6));
}

// An edit of more statements than the check can line up is refused: the statements between its
// ends could not be told from edited ones and would go unchecked.
TEST_F(ScriptStoreTest, AnEditTooLargeToLineUpIsRefused) {
  std::vector<std::string> body, edited;
  for (int k = 0; k < 1100; ++k) {
    body.push_back("COUNT = " + std::to_string(k) + ";");
    edited.push_back("COUNT = " + std::to_string(k + 5000) + ";");
  }
  Open(Compiled(Source(body)));
  ASSERT_TRUE(opened.Faithful()) << opened.Fidelity.Reason;
  const std::vector<std::uint8_t> stored = Stored();
  const ScriptStoreResult out = Store(Source(edited));
  EXPECT_EQ(out.Result, Status::Refused) << out.Reason;
  EXPECT_NE(out.Reason.find("too many statements at once"), std::string::npos) << out.Reason;
  EXPECT_EQ(Stored(), stored);
}

TEST_F(ScriptStoreTest, ANewScriptTakesAnyTextAndAnEmptyOneStaysEmpty) {
  Open(std::vector<std::uint8_t>(19, 0));
  EXPECT_TRUE(opened.Nothing);
  EXPECT_EQ(Store(script->Source).Result, Status::Unchanged);
  EXPECT_EQ(Stored(), std::vector<std::uint8_t>(19, 0));
  const std::vector<std::string> text = Source({"COUNT = 1;"});
  ASSERT_EQ(Store(text).Result, Status::Stored);
  EXPECT_EQ(Stored(), Compiled(text));
  const ScriptStoreResult bad = Store(Source({"COUNT = ;"}));
  EXPECT_EQ(bad.Result, Status::NotCompiled);
  EXPECT_EQ(Stored(), Compiled(text));
  // A number no operand holds, positive or negative: it does not compile,
  // and the reason names the number and its line.
  for (const std::string number : {"0x123456789", "-0xFFFFFFFF", "-2147483649"}) {
    const ScriptStoreResult wide = Store(Source({"COUNT = 1;", "TOTAL = " + number + ";"}));
    EXPECT_EQ(wide.Result, Status::NotCompiled) << number;
    EXPECT_NE(wide.Reason.find("Line 7:  Number Too Large: " + number + " is not a number from -0x80000000"),
              std::string::npos)
        << wide.Reason;
    EXPECT_EQ(Stored(), Compiled(text)) << number;
  }
}

// The compiler's record of each statement: its own text without what is
// nested in it, its depth, its line and the instructions it wrote.
TEST_F(ScriptStoreTest, TheCompilerRecordsWhatEachStatementWrote) {
  TTreeNode* scratch = PackedFile(g.tree, g.module, "main.cpi", {0});
  const std::vector<std::string> source = Source(
      {"  COUNT = 1;  ", "while (FLAG) {", "", "\tTOTAL = COUNT + 2;", "}", "// note", "Write_Trace(1, \"a\");"});
  struct Expected {
    std::string text;
    int line, depth, instructions;
    bool dropped;
  };
  const std::vector<Expected> expected = {
      {"#Script main()\n{\n#Default Class Gen\n#Private Class Gen\n#Public Class Basic", 1, 0, 0, false},
      {"COUNT = 1;", 6, 0, 2, false},
      {"while (FLAG) {\n}", 7, 0, 5, false},  // PUSHT, PLOOP, BRA; the condition after the body: PUSHV, TLNE
      {"TOTAL = COUNT + 2;", 9, 1, 4, false},
      {"// note", 11, 0, 4, false},
      {"Write_Trace(1, \"a\");", 12, 0, 3, false},
      {"", 13, 0, 1, false},
  };
  for (const TCompileMode mode : {TCompileMode::Normal, TCompileMode::WithoutComments, TCompileMode::WithoutTraces}) {
    const CompileOutcome out = CompileScript(scratch, "main", source, mode);
    ASSERT_FALSE(out.Assembled.Bytes.empty());
    ASSERT_EQ(out.Statements.size(), expected.size());
    std::vector<int> all;
    for (std::size_t k = 0; k < expected.size(); ++k) {
      const CompiledStatement& st = out.Statements[k];
      const bool dropped =
          (mode == TCompileMode::WithoutComments && k == 4) || (mode == TCompileMode::WithoutTraces && k == 5);
      EXPECT_EQ(st.Text, expected[k].text) << k;
      EXPECT_EQ(st.Line, expected[k].line) << k;
      EXPECT_EQ(st.Depth, expected[k].depth) << k;
      EXPECT_EQ(st.Dropped, dropped) << k;
      EXPECT_EQ(static_cast<int>(st.Instructions.size()), dropped ? 0 : expected[k].instructions) << k;
      all.insert(all.end(), st.Instructions.begin(), st.Instructions.end());
    }
    // Every instruction once, each listed on its line of the listing.
    std::sort(all.begin(), all.end());
    const std::size_t count = ReadScriptCode(out.Assembled.Bytes, nullptr)->Instructions.size();
    ASSERT_EQ(all.size(), count);
    for (std::size_t k = 0; k < count; ++k) EXPECT_EQ(all[k], static_cast<int>(k) + 1);
    ASSERT_EQ(out.InstructionLines.size(), count);
    EXPECT_EQ(out.PCode[out.InstructionLines.back()], "\tENDS\t0");
  }
  g.tree.Delete(scratch);
}

}  // namespace
}  // namespace vespera
