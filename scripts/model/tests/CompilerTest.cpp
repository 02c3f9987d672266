#include <gtest/gtest.h>

#include <algorithm>

#include "base/tables/InstructionTable.h"
#include "scripts/model/Compiler.h"
#include "scripts/model/ScriptObject.h"
#include "scripts/model/testing/ScriptGenerator.h"
#include "scripts/model/testing/ScriptTree.h"

namespace vespera {
namespace {

using namespace script_testing;

class Compiler : public ::testing::Test {
 protected:
  void SetUp() override {
    ResetInstructionTable();
    ASSERT_TRUE(LoadInstructionTable(VESPERA_TEST_SOURCE_DIR "/data/INIs/asm_inst.ini").ok);
    BuildGeneratedTree(g);
    node = PackedFile(g.tree, g.module, "main.cpi", {0});
  }

  // The instruction lines compiled from `body` in a script of class Gen.
  std::vector<std::string> Body(const std::string& body, CompileOutcome* outcome = nullptr) {
    const auto out = CompileScript(node, "main", {"#Script main()", "{", "#Default Class Gen", "#Private Class Gen",
                                                  "#Public Class Basic", body, "}"});
    if (outcome) *outcome = out;
    std::vector<std::string> lines;
    for (std::size_t i = 6; i + 2 < out.PCode.size(); ++i) lines.push_back(out.PCode[i]);
    return lines;
  }

  GeneratedTree g;
  TTreeNode* node = nullptr;
};

TEST_F(Compiler, MinimalScript) {
  const auto out = CompileScript(node, "main", {"#Script main()", "{", "}"});
  EXPECT_EQ(out.PCode, (std::vector<std::string>{"#Script main()", "{", "", "\tENDS\t0", "}"}));
  EXPECT_EQ(out.Errors, 0);
  ASSERT_FALSE(out.Assembled.Bytes.empty());
  EXPECT_EQ(out.Messages.back(), "  0 Errors");
}

TEST_F(Compiler, ExpressionsFollowTheOperatorLevels) {
  struct Case {
    std::string source;
    std::vector<std::string> code;
  };
  const std::vector<Case> cases = {
      {"COUNT = COUNT + FLAG * TOTAL;",
       {"\tPUSHV\tCOUNT", "\tPUSHV\tFLAG", "\tPUSHV\tTOTAL", "\tMUL", "\tADD", "\tPOPV\tCOUNT"}},
      {"COUNT = !FLAG & TOTAL;", {"\tPUSHV\tFLAG", "\tLOGNO", "\tPUSHV\tTOTAL", "\tBAND", "\tPOPV\tCOUNT"}},
      {"COUNT = 32768;", {"\tPUINT\t32768", "\tPOPV\tCOUNT"}},
      {"COUNT = 32767;", {"\tPUINT\t32767", "\tPOPV\tCOUNT"}},
      {"COUNT <<= 2;", {"\tPUSHV\tCOUNT", "\tPUINT\t2", "\tBSL", "\tPOPV\tCOUNT"}},
      {"COUNT++;", {"\tPUSHV\tCOUNT", "\tPUINT\t1", "\tADD", "\tPOPV\tCOUNT"}},
      {"COUNT = 0x1F;", {"\tPUINT\t31", "\tPOPV\tCOUNT"}},
      {"COUNT = $ON;", {"\tPUINT\t1", "\tPOPV\tCOUNT"}},
      {"TABLE[COUNT] = 5;", {"\tPUINT\t5", "\tPUSHV\tCOUNT", "\tIN1\tTABLE", "\tPOPADR"}},
  };
  for (const Case& c : cases) {
    CompileOutcome out;
    EXPECT_EQ(Body(c.source, &out), c.code) << c.source;
    EXPECT_EQ(out.Errors, 0) << c.source << " " << out.Messages.front();
  }
}

// An argument written alone is handed over directly; a constant, variable
// or element that is part of a larger expression (an operator follows it,
// after its indexes) is pushed, and the value is moved over.
TEST_F(Compiler, SystemCallArgumentsPassedDirectlyOrMoved) {
  struct Case {
    std::string source;
    std::vector<std::string> code;
  };
  const std::vector<Case> cases = {
      {"Write_Trace(COUNT, 3, \"s\");", {"\tPAVAL\tCOUNT", "\tPAINT\t3", "\tPASTR\ts", "\tWrite_Trace"}},
      {"Write_Trace(COUNT + 1);", {"\tPUSHV\tCOUNT", "\tPUINT\t1", "\tADD", "\tPAMOV\t0", "\tWrite_Trace"}},
      {"JSR(\"a\", \"b\", \"c\");", {"\tPUSTR\tc", "\tPUSTR\tb", "\tPUSTR\ta", "\tJSR"}},
      {"Set_Po_NumText(3 + COUNT, 1, 2);",
       {"\tPUINT\t3", "\tPUSHV\tCOUNT", "\tADD", "\tPAMOV\t0", "\tPAINT\t1", "\tPAINT\t2", "\tSet_Po_NumText"}},
      {"Write_Trace(2 * COUNT + 1);",
       {"\tPUINT\t2", "\tPUSHV\tCOUNT", "\tMUL", "\tPUINT\t1", "\tADD", "\tPAMOV\t0", "\tWrite_Trace"}},
      {"Write_Trace(-2 + COUNT);", {"\tPUINT\t-2", "\tPUSHV\tCOUNT", "\tADD", "\tPAMOV\t0", "\tWrite_Trace"}},
      {"Write_Trace(-2, 2.5 * COUNT);",
       {"\tPAINT\t-2", "\tPUDBL\t2.5", "\tPUSHV\tCOUNT", "\tMUL", "\tPAMOV\t0", "\tWrite_Trace"}},
      {"Write_Trace(TABLE[1]);", {"\tPUINT\t1", "\tIN1\tTABLE", "\tPAIND\t0", "\tWrite_Trace"}},
      {"Write_Trace(GRID[1][COUNT]);", {"\tPUINT\t1", "\tPUSHV\tCOUNT", "\tIN2\tGRID", "\tPAIND\t0", "\tWrite_Trace"}},
      {"Write_Trace(&COUNT, &TABLE[2]);",
       {"\tPAREF\tCOUNT", "\tPUINT\t2", "\tIN1\tTABLE", "\tPAMOV\t0", "\tWrite_Trace"}},
      {"COUNT = &MEM;", {"\tPUADV\tMEM", "\tPOPV\tCOUNT"}},
  };
  for (const Case& c : cases) {
    CompileOutcome out;
    EXPECT_EQ(Body(c.source, &out), c.code) << c.source;
    EXPECT_EQ(out.Errors, 0) << c.source << " " << out.Messages.front();
  }
}

// Before an operand the compiler looks past its indexes for an operator; a
// string inside the brackets is passed over whole, its bytes read as no
// tokens and no errors.
TEST_F(Compiler, LookingPastIndexesReadsStringsWhole) {
  const struct {
    std::string source;
    std::vector<std::string> code;
  } cases[] = {
      {"Write_Trace(TABLE[\"0w\"]);", {"\tPUSTR\t0w", "\tIN1\tTABLE", "\tPAIND\t0", "\tWrite_Trace"}},
      {"Write_Trace(TABLE[\"]\"] + 1);",
       {"\tPUSTR\t]", "\tIN1\tTABLE", "\tTOVAL", "\tPUINT\t1", "\tADD", "\tPAMOV\t0", "\tWrite_Trace"}},
      {"Write_Trace(TABLE[\"\\\"[\"]);", {"\tPUSTR\t\"[", "\tIN1\tTABLE", "\tPAIND\t0", "\tWrite_Trace"}},
  };
  for (const auto& c : cases) {
    CompileOutcome out;
    EXPECT_EQ(Body(c.source, &out), c.code) << c.source;
    EXPECT_EQ(out.Errors, 0) << c.source << " " << out.Messages.front();
  }
}

// Without traces a Write_Trace call is left out up to its ";"; one inside
// its strings is text.
TEST_F(Compiler, WithoutTracesPassesSemicolonsInStrings) {
  for (const std::string call : {"Write_Trace(0x1, \"a;b\");", "Write_Trace(0x1, \"a\\\";b\", \";\");",
                                 "Write_Trace(0x1,\n \"x;\");"}) {
    const auto out = CompileScript(node, "main",
                                   {"#Script main()", "{", "#Default Class Gen", "#Private Class Gen", call, "COUNT = 1;", "}"},
                                   TCompileMode::WithoutTraces);
    EXPECT_EQ(out.Errors, 0) << call << "\n" << out.Messages.front();
    EXPECT_EQ(std::vector<std::string>(out.PCode.begin() + 5, out.PCode.end() - 2),
              (std::vector<std::string>{"\tPUINT\t1", "\tPOPV\tCOUNT"}))
        << call;
  }
}

TEST_F(Compiler, ControlStatementsUseTheirLabels) {
  EXPECT_EQ(Body("if (FLAG) { COUNT = 1; } else { COUNT = 2; }"),
            (std::vector<std::string>{"\tPUSHV\tFLAG", "\tTBEQ\tlbl_0", "\tPUINT\t1", "\tPOPV\tCOUNT", "\tBRA\tlbl_1",
                                      "lbl_0:", "\tBRA\tlbl_2", "lbl_1:", "\tBRA\tlbl_3", "lbl_2:", "\tPUINT\t2",
                                      "\tPOPV\tCOUNT", "lbl_3:"}));
  EXPECT_EQ(Body("while (FLAG) { COUNT++; }"),
            (std::vector<std::string>{"\tPUSHT\t0x0", "\tPLOOP\tlbl_0", "\tBRA\tlbl_1", "lbl_0:", "\tPUSHV\tCOUNT",
                                      "\tPUINT\t1", "\tADD", "\tPOPV\tCOUNT", "lbl_1:", "\tPUSHV\tFLAG", "\tTLNE"}));
  EXPECT_EQ(Body("for (COUNT = 1; COUNT <= 9; COUNT += 5) { }"),
            (std::vector<std::string>{"\tPUINT\t9", "\tDUP", "\tPUINT\t1", "\tDUP", "\tPOPV\tCOUNT", "\tCBLT\tlbl_0",
                                      "\tPLOOP\tlbl_1", "lbl_1:", "\tPUADR\tCOUNT", "\tPUSHT\t5", "\tNEXT", "\tTLGE",
                                      "\tBRA\tlbl_2", "lbl_0:", "\tPOP", "lbl_2:"}));
}

TEST_F(Compiler, CommentsByMode) {
  EXPECT_EQ(Body("// note"), (std::vector<std::string>{"\tBRA\tlbl_0", "\tNOP\t0x1", "\tPUSTR\t note", "\tPOP", "lbl_0:\t"}));
  EXPECT_TRUE(Body("//# hidden").empty());
}

// A source that passes the first pass but whose listing does not assemble
// is refused with the listing's line and the error counted.
TEST_F(Compiler, ListingErrorsNamedWithTheirCodeListingLine) {
  CompileOutcome out;
  Body("NAME = \"" + std::string(70000, 'a') + "\";", &out);
  EXPECT_TRUE(out.Assembled.Bytes.empty());
  EXPECT_EQ(out.Errors, 2);  // the string, and the code past 64 KB
  std::string messages;
  for (const std::string& m : out.Messages) messages += m + "\n";
  EXPECT_NE(messages.find("Error Message, PCode Line 7:  String Too Long"), std::string::npos) << messages;
  EXPECT_NE(messages.find("  2 Errors"), std::string::npos) << messages;
}

TEST_F(Compiler, ErrorsWithLineNumbersAndNoBytes) {
  CompileOutcome out;
  Body("COUNT = 12abc;", &out);
  EXPECT_EQ(out.Messages[0], "Error Message, Line 6:  Number Expected");
  EXPECT_TRUE(out.Assembled.Bytes.empty());
  Body("TABLE[1] += 2;", &out);
  EXPECT_GE(out.Errors, 1);
  EXPECT_TRUE(out.Assembled.Bytes.empty());
  Body("NOPE = 1;", &out);
  EXPECT_EQ(out.Messages[0], "Error Message, Line 6:  NOPE Variable Not Declared");
  Body("COUNT = $NO_SUCH;", &out);
  EXPECT_EQ(out.Messages[0], "Error Message, Line 6:  Unknown Costant Mnemonics NO_SUCH");
  Body("for (COUNT = 0; COUNT 9; COUNT++) { }", &out);
  EXPECT_EQ(out.Messages[0], "Error Message, Line 6:  < or > Expected");
  EXPECT_EQ(out.Messages.back(), "  1 Error");
}

// An operator written as a call takes as many arguments as its entry of
// the instruction table pops: one more or one fewer is an error naming the
// operator and its count, in a statement or inside an expression, and no
// bytes are made. The right count compiles; a system call's count is read
// back as written and JSR takes any.
TEST_F(Compiler, AnOperatorTakesTheArgumentsOfItsEntry) {
  struct Case {
    std::string source;
    std::string error;  // empty: compiles
  };
  const std::vector<Case> cases = {
      {"TABLE[COUNT] = ENT(COUNT, 0xA);", "ENT Takes 1 Parameter, Not 2"},
      {"TABLE[COUNT] = ent(COUNT);", ""},
      {"TABLE[COUNT] = MIN(COUNT);", "MIN Takes 2 Parameters, Not 1"},
      {"TABLE[COUNT] = min(COUNT, 3);", ""},
      {"COUNT = 1 + MAX(COUNT, 2, 3) * 2;", "MAX Takes 2 Parameters, Not 3"},
      {"COUNT = GTRIGO(1);", "GTRIGO Takes 0 Parameters, Not 1"},
      {"COUNT = LEN();", "LEN Takes 1 Parameter, Not 0"},
      {"COUNT = MID(NAME, 1);", "MID Takes 3 Parameters, Not 2"},
      {"COUNT = MIN(ENT(COUNT, 1), 2);", "ENT Takes 1 Parameter, Not 2"},
      {"MREAD(COUNT, 1);", "MREAD Takes 3 Parameters, Not 2"},
      {"POKEB(COUNT, 1, 2, 3, 4);", "POKEB Takes 4 Parameters, Not 5"},
      {"EVCLR(1);", "EVCLR Takes 2 Parameters, Not 1"},
      {"EVSET(\"s\", 1, 2);", ""},
      {"VCSPARAM(1);", "VCSPARAM Takes 0 Parameters, Not 1"},
      {"Write_Trace(1);", ""},
      {"JSR(\"a\", 1, 2, 3);", ""},
  };
  for (const Case& c : cases) {
    CompileOutcome out;
    Body(c.source, &out);
    if (c.error.empty()) {
      EXPECT_EQ(out.Errors, 0) << c.source << ": " << out.Messages.front();
      EXPECT_FALSE(out.Assembled.Bytes.empty()) << c.source;
      continue;
    }
    EXPECT_EQ(out.Errors, 1) << c.source;
    EXPECT_EQ(out.Messages.front(), "Error Message, Line 6:  " + c.error) << c.source;
    EXPECT_TRUE(out.Assembled.Bytes.empty()) << c.source;
  }
}

TEST_F(Compiler, NumbersPastSixtyFourBitsAreAnErrorNotAThrow) {
  for (const std::string body : {"COUNT = 99999999999999999999;", "COUNT = 0x10000000000000000;",
                                 "COUNT = 0x8000000000000000;", "COUNT = -9223372036854775809;"}) {
    CompileOutcome out;
    Body(body, &out);
    ASSERT_FALSE(out.Messages.empty()) << body;
    EXPECT_EQ(out.Messages[0], "Error Message, Line 6:  Number Too Large") << body;
    EXPECT_TRUE(out.Assembled.Bytes.empty()) << body;
  }
  const std::vector<std::string> largest = {"\tPUINT\t9223372036854775807", "\tPOPV\tCOUNT"};
  EXPECT_EQ(Body("COUNT = 9223372036854775807;"), largest);
  EXPECT_EQ(Body("COUNT = 0x7FFFFFFFFFFFFFFF;"), largest);
}

// A number its operand cannot hold, negative or positive, is an error of
// the statement's line naming the number as written, and no bytes come
// out: the code would hold another number (-4294967295 would be 1).
// Constants, negated constants, call arguments, for steps and the number
// of a method share the one rule of the assembler.
TEST_F(Compiler, ANumberItsOperandCannotHoldIsRefusedByName) {
  const std::string kInt = " is not a number from -0x80000000 to 0xFFFFFFFF";
  const std::string kShort = " is not a number from -0x8000 to 0xFFFF";
  struct Case {
    std::string body;
    std::string refusal;  // after "Number Too Large: "; empty: it compiles
  };
  const std::vector<Case> cases = {
      {"COUNT = -4294967295;", "-4294967295" + kInt},
      {"COUNT = -0xFFFFFFFF;", "-0xFFFFFFFF" + kInt},
      {"COUNT = -2147483649;", "-2147483649" + kInt},
      {"COUNT = - 0x80000001;", "-0x80000001" + kInt},
      {"COUNT = 0x100000000;", "0x100000000" + kInt},
      {"COUNT = -4294967296;", "-4294967296" + kInt},
      {"COUNT = 1 + -0xFFFFFFFF;", "-0xFFFFFFFF" + kInt},
      {"Write_Trace(-0xFFFFFFFF, \"a\");", "-0xFFFFFFFF" + kInt},
      {"for (COUNT = 9; COUNT >= 0; COUNT -= 0xFFFFFFFF) { }", "-0xFFFFFFFF" + kInt},
      {"for (COUNT = 0; COUNT <= 9; COUNT += -2147483649) { }", "-2147483649" + kInt},
      {"Method(70000);", "70000" + kShort},
      {"EndMethod(0x10000);", "0x10000" + kShort},
      {"COUNT = -0x80000000;", ""},
      {"COUNT = -2147483648;", ""},
      {"COUNT = 0xFFFFFFFF;", ""},
      {"Write_Trace(-2147483648, \"a\");", ""},
      {"for (COUNT = 9; COUNT >= 0; COUNT -= 0x80000000) { }", ""},
      {"Method(0xFFFF);", ""},
  };
  for (const Case& c : cases) {
    CompileOutcome out;
    Body(c.body, &out);
    if (c.refusal.empty()) {
      EXPECT_EQ(out.Errors, 0) << c.body << ": " << out.Messages.front();
      continue;
    }
    EXPECT_EQ(out.Errors, 1) << c.body;
    EXPECT_TRUE(out.Assembled.Bytes.empty()) << c.body;
    ASSERT_FALSE(out.Messages.empty()) << c.body;
    EXPECT_EQ(out.Messages[0], "Error Message, Line 6:  Number Too Large: " + c.refusal) << c.body;
  }
}

// A real past the double's range, large or small, is an error naming it;
// a zero written as zero (whatever its exponent) is zero, and a number
// below the normal ones is that number.
TEST_F(Compiler, ARealPastTheDoublesRangeIsRefused) {
  struct Case {
    std::string real;
    std::string refusal;  // empty: it compiles
  };
  const std::vector<Case> cases = {
      {"1e-400", "Number Too Small: 1e-400"},   {"2e-324", "Number Too Small: 2e-324"},
      {"1.5E-999", "Number Too Small: 1.5e-999"}, {"1e400", "Number Too Large: 1e400"},
      {"1.8e308", "Number Too Large: 1.8e308"}, {"0.0", ""},
      {"0e5", ""},                              {"0e-999", ""},
      {"0.000e-999", ""},                       {"5e-324", ""},
      {"1e-310", ""},                           {"1.7976931348623157e308", ""},
  };
  for (const std::string sign : {"", "-"}) {
    for (const Case& c : cases) {
      const std::string body = "COUNT = " + sign + c.real + ";";
      CompileOutcome out;
      Body(body, &out);
      if (c.refusal.empty()) {
        EXPECT_EQ(out.Errors, 0) << body << ": " << out.Messages.front();
        continue;
      }
      EXPECT_EQ(out.Errors, 1) << body;
      EXPECT_TRUE(out.Assembled.Bytes.empty()) << body;
      ASSERT_FALSE(out.Messages.empty()) << body;
      EXPECT_EQ(out.Messages[0], "Error Message, Line 6:  " + c.refusal + " is past the range of a double") << body;
    }
  }
}

// A real may begin with its point (".5", "-.5", ".5e1"): it compiles as
// the usual spelling does, alone and as a call's argument.
TEST_F(Compiler, ARealMayBeginWithItsPoint) {
  const std::pair<std::string, std::string> spellings[] = {
      {"COUNT = .5;", "COUNT = 0.5;"},
      {"COUNT = -.5;", "COUNT = -0.5;"},
      {"COUNT = .5e1;", "COUNT = 0.5e1;"},
      {"COUNT = COUNT * .25;", "COUNT = COUNT * 0.25;"},
      {"Write_Trace(.5, COUNT, \"game\");", "Write_Trace(0.5, COUNT, \"game\");"},
  };
  for (const auto& [point, usual] : spellings) {
    CompileOutcome out;
    const std::vector<std::string> code = Body(point, &out);
    EXPECT_EQ(out.Errors, 0) << point << ": " << out.Messages.front();
    EXPECT_EQ(code, Body(usual)) << point;
  }
}

// An operator is named by its instruction's name, in any case: "poke"
// is POKE, as in Zetra; a part of a name is no operator and is refused
// by name, with the names that hold it, and nothing is compiled.
TEST_F(Compiler, AnOperatorIsNamedByItsWholeName) {
  EXPECT_EQ(Body("POKE(COUNT, 1, 2);").back(), "\tPOKE");
  EXPECT_EQ(Body("poke(COUNT, 1, 2);").back(), "\tPOKE");
  EXPECT_EQ(Body("pokes(COUNT, 1, 2);").back(), "\tPOKES");
  const std::pair<std::string, std::string> fragments[] = {
      {"COUNT = MA(5, 6);", "Unknown Function MA; Operators Named Like It: MAX"},
      {"COUNT = PE(COUNT, 1);", "Unknown Function PE; Operators Named Like It: PEEK, PEEKS, PEEKI, PEEKB, OPENSTREAM"},
      {"COUNT = LO(COUNT);", "Unknown Function LO; Operators Named Like It: LOG, LOG10"},
      {"COUNT = ZZ(COUNT);", "Unknown Function ZZ"},
      {"POK(COUNT, 1, 2);", "POK Variable Not Declared"},
  };
  for (const auto& [fragment, refusal] : fragments) {
    CompileOutcome out;
    Body(fragment, &out);
    EXPECT_TRUE(out.Assembled.Bytes.empty()) << fragment;
    EXPECT_NE(std::find(out.Messages.begin(), out.Messages.end(), "Error Message, Line 6:  " + refusal),
              out.Messages.end())
        << fragment;
  }
}

// Nothing after the script's closing brace is read: text there is an
// error at its line (and TrailingLine names it), so no compile passes a
// text the store refuses; blank lines after it are nothing.
TEST_F(Compiler, TextAfterTheClosingBraceIsAnErrorAtItsLine) {
  const std::vector<std::string> script = {"#Script main()", "{", "#Default Class Gen", "#Private Class Gen",
                                           "\tCOUNT = 1;", "}"};
  struct Case {
    const char* what;
    std::vector<std::string> after;
    std::string last;  // the script's last line
    int line;          // of the error; 0: none
  };
  const std::vector<Case> cases = {
      {"a statement", {"\tCOUNT = 2;"}, "}", 7},
      {"a comment after a blank line", {"", "// later"}, "}", 8},
      {"a second script", {"#Script main()", "{", "}"}, "}", 7},
      {"a statement on the brace's line", {}, "} COUNT = 2;", 6},
      {"a stray brace", {"}"}, "}", 7},
      {"blank lines", {"", "  \t"}, "}", 0},
  };
  for (const Case& c : cases) {
    std::vector<std::string> text = script;
    text.back() = c.last;
    text.insert(text.end(), c.after.begin(), c.after.end());
    const CompileOutcome out = CompileScript(node, "main", text);
    EXPECT_EQ(out.TrailingLine, c.line) << c.what;
    if (c.line == 0) {
      EXPECT_EQ(out.Errors, 0) << c.what << ": " << out.Messages.front();
      continue;
    }
    EXPECT_EQ(out.Errors, 1) << c.what;
    EXPECT_TRUE(out.Assembled.Bytes.empty()) << c.what;
    ASSERT_FALSE(out.Messages.empty()) << c.what;
    EXPECT_EQ(out.Messages[0], "Error Message, Line " + std::to_string(c.line) + ":  Text After The Closing Brace")
        << c.what;
  }
}

// The script object's compile gives its outcome and the lists it shows;
// nothing reaches the node (storing is the one store path's, ScriptStore.h).
TEST_F(Compiler, ScriptObjectCompilesAndAssemblesWithoutStoring) {
  const auto first = CompileScript(node, "main", {"#Script main()", "{", "#Default Class Gen", "#Private Class Gen",
                                                  "COUNT = 1;", "}"});
  ASSERT_FALSE(first.Assembled.Bytes.empty());
  TTreeNode* stored = PackedFile(g.tree, g.module, "main.cpi", first.Assembled.Bytes);
  auto script = TMHWScript::Create(stored, false, nullptr);
  ASSERT_TRUE(script);
  const auto before = stored->Data()->Buffer;
  script->Source = {"#Script main()", "{", "#Default Class Gen", "#Private Class Gen", "COUNT = ;", "}"};
  const CompileOutcome failed = CompileSource(*script);
  EXPECT_TRUE(failed.Assembled.Bytes.empty());
  EXPECT_EQ(script->Messages, failed.Messages);
  EXPECT_NE(script->Messages.back().rfind("  0", 0), 0u);
  EXPECT_EQ(stored->Data()->Buffer, before);
  script->Source = {"#Script main()", "{", "#Default Class Gen", "#Private Class Gen", "COUNT = 2;", "}"};
  const CompileOutcome compiled = CompileSource(*script);
  ASSERT_FALSE(compiled.Assembled.Bytes.empty());
  EXPECT_EQ(script->Messages.back(), "  0 Errors");
  EXPECT_EQ(script->PCode, compiled.PCode);
  EXPECT_EQ(stored->Data()->Buffer, before);
  // The listing of that compile assembles to the same code.
  const CompileOutcome assembled = AssembleListing(*script);
  EXPECT_EQ(assembled.Assembled.Bytes, compiled.Assembled.Bytes);
  EXPECT_EQ(script->Messages, assembled.Messages);
  EXPECT_EQ(stored->Data()->Buffer, before);
}

}  // namespace
}  // namespace vespera
