// Compiled scripts written from the file layout, instruction by instruction
// (not made by our compiler), decompile to source that compiles back to the
// same bytes. A round trip that starts from our own compiler's bytes cannot
// catch a wrong operand choice: both compiles would make the same wrong one.
//
// The forms below are the code that the compiler's statements, expressions,
// operands and calls give, and every conditional branch, for loop test, real
// and string byte. What no source gives back is refused by name (the
// instruction and its code offset) and tested so; left out are:
// - instructions the compiler never writes but that decompile to an
//   equivalent form: BRK (its keyword writes no operand), PUFLT, PAFLT,
//   PASHT, and numbers that no entry of the table names;
// - GMODE, whose value no expression can take;
// - class names with capitals, which the compiler writes in lower case;
// - an instruction where the compiler writes another: a number pushed short
//   outside a loop step or long in a step where the short form fits, a TOVAL
//   more or less than the element's kind asks, a PEEK whose value is not
//   part of a larger expression.
#include <gtest/gtest.h>

#include <functional>
#include <limits>
#include <utility>
#include <string>
#include <vector>

#include "base/tables/InstructionTable.h"
#include "base/tables/VariableTypes.h"
#include "scripts/model/Compiler.h"
#include "scripts/model/Decompiler.h"
#include "scripts/model/PCodeAssembler.h"
#include "scripts/model/ScriptObject.h"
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
  ENDS = 0, HLT = 1, NOP = 3, PUSHT = 4, PUINT = 5, PUDBL = 7, PUSTR = 8, PUADR = 9, PUSHV = 11, POPV = 12,
  PUFLT = 6, PUHND = 10, POPHDN = 14, TBNE = 20, TBGT = 21, TBLT = 23, TBLE = 24, CBEQ = 25, CBNE = 26, CBGT = 27,
  CBGE = 28, CBLE = 30, TLGT = 35, TLLT = 37, TLLE = 38, IN3 = 41, IN4 = 42, SWI = 55,
  POPADR = 13, POP = 15, JSR = 16, RET = 17, BRA = 18, TBEQ = 19, TBGE = 22, CBLT = 29, PLOOP = 31, NEXT = 32,
  TLEQ = 33, TLNE = 34, TLGE = 36, IN1 = 39, IN2 = 40, PAMOV = 43, PAIND = 44, PAINT = 46, PADBL = 48, PASTR = 49,
  PAVAL = 50, PAREF = 51, PATAB = 52, PUADV = 53, MODADV = 54, DUP = 56, TOVAL = 57, ADD = 100, EVSET = 106,
  EVCLR = 107, NEG = 108, LOGNO = 134, PEEK = 154, POKE = 157, ENABLE_TRACE = 0x1B4, WRITE_TRACE = 552,
};
// clang-format on

// Class slots and variable indexes of the generated tree: gen (private,
// the default class) and basic (public).
constexpr std::uint16_t kGen = 0, kBasic = 1;
enum : std::uint16_t { COUNT = 0, NAME = 1, TABLE = 2, GRID = 3, MEM = 4, FLAG = 5, TOTAL = 6 };
constexpr std::uint16_t SHARED = 0;

using Code = std::function<void(ScriptBuilder&)>;

struct Form {
  const char* what;
  Code code;
};

// The value of `v` of class gen, as the compiler pushes a plain variable.
void Push(ScriptBuilder& s, std::uint16_t v) { s.Hnd(PUSHV, kGen, v); }
void Store(ScriptBuilder& s, std::uint16_t v) { s.Hnd(POPV, kGen, v); }

class LayoutRoundTrip : public GeneratedTreeTest {
 protected:
  // The script of `code` (ENDS after it), decompiled and compiled again:
  // the same bytes.
  void Check(const Form& form, bool names) {
    ScriptBuilder s;
    s.Default("gen").Class("gen", true).Class("basic");
    form.code(s);
    s.Sht(ENDS, 0);
    const std::vector<std::uint8_t> bytes = s.Bytes();
    TTreeNode* node = PackedFile(g.tree, g.module, "main.cpi", bytes);
    auto script = TMHWScript::Create(node, false, nullptr);
    if (!script) {
      ADD_FAILURE() << form.what;
      return;
    }
    DecompileOptions options;
    options.NameConstants = names;
    if (!Decompile(*script, options)) {
      ADD_FAILURE() << form.what << ": " << script->Messages.front();
      return;
    }
    std::string text;
    for (const std::string& l : script->Source) text += l + "\n";
    // The code listing, assembled as it is shown, gives the same bytes.
    std::vector<std::string> listingMessages;
    EXPECT_EQ(AssembleScript(node, "main", script->PCode, nullptr, listingMessages).Bytes, bytes)
        << form.what << " (the code listing)";
    const CompileOutcome again = CompileScript(node, "main", script->Source);
    if (again.Assembled.Bytes != bytes) {
      std::string messages, listing, original;
      for (const std::string& m : again.Messages) messages += m + "\n";
      for (const std::string& l : again.PCode) listing += l + "\n";
      for (const std::string& l : script->PCode) original += l + "\n";
      ADD_FAILURE() << form.what << (names ? " (constants named)" : "") << "\n--- source\n"
                    << text << "--- compiled again\n"
                    << listing << messages << "--- from the bytes\n"
                    << original;
    }
  }

  // The script of `code` is refused by the decompiler (`compiled` false):
  // an error that holds `names`, a source that ends in a line naming it and
  // that no compile takes, and a code listing that assembles to the same
  // bytes (`listed`); or it is refused by the compiler of its source, with
  // an error that holds `names`.
  void CheckRefused(const Form& form, const std::string& names, bool compiled = false, bool listed = true) {
    ScriptBuilder s;
    s.Default("gen").Class("gen", true).Class("basic");
    form.code(s);
    s.Sht(ENDS, 0);
    const std::vector<std::uint8_t> bytes = s.Bytes();
    TTreeNode* node = PackedFile(g.tree, g.module, "main.cpi", bytes);
    auto script = TMHWScript::Create(node, false, nullptr);
    ASSERT_TRUE(script) << form.what;
    ASSERT_TRUE(Decompile(*script, DecompileOptions{})) << form.what;
    std::string messages;
    for (const std::string& m : script->Messages) messages += m + "\n";
    std::string source;
    for (const std::string& l : script->Source) source += l + "\n";
    EXPECT_EQ(script->SourceRefused, !compiled) << form.what << "\n" << messages << source;
    const CompileOutcome again = CompileScript(node, "main", script->Source);
    EXPECT_TRUE(again.Assembled.Bytes.empty()) << form.what << "\n" << source;
    EXPECT_GT(again.Errors, 0) << form.what;
    if (compiled) {
      for (const std::string& m : again.Messages) messages += m + "\n";
    } else {
      EXPECT_NE(source.find("#Refused: " + names), std::string::npos) << form.what << "\n" << source;
      std::vector<std::string> assembled;
      if (listed) {
        EXPECT_EQ(AssembleScript(node, "main", script->PCode, nullptr, assembled).Bytes, bytes) << form.what;
      }
    }
    EXPECT_NE(messages.find(names), std::string::npos) << form.what << "\n" << messages;
  }

  void CheckAll(const std::vector<Form>& forms) {
    for (const Form& form : forms)
      for (bool names : {false, true}) Check(form, names);
  }
};

TEST_F(LayoutRoundTrip, AssignmentsAndOperands) {
  CheckAll({
      {"integer",
       [](ScriptBuilder& s) {
         s.Int(PUINT, 5);
         Store(s, COUNT);
       }},
      {"negative integer",
       [](ScriptBuilder& s) {
         s.Int(PUINT, -7);
         Store(s, COUNT);
       }},
      {"real",
       [](ScriptBuilder& s) {
         s.Dbl(PUDBL, 2.5);
         Store(s, COUNT);
       }},
      {"string",
       [](ScriptBuilder& s) {
         s.Str(PUSTR, "a \"b\" \\ c\nd");
         Store(s, NAME);
       }},
      {"variable",
       [](ScriptBuilder& s) {
         Push(s, FLAG);
         Store(s, COUNT);
       }},
      {"other class",
       [](ScriptBuilder& s) {
         s.Hnd(PUSHV, kBasic, SHARED);
         s.Hnd(POPV, kBasic, SHARED);
       }},
      {"address",
       [](ScriptBuilder& s) {
         s.Hnd(PUADV, kGen, MEM);
         Store(s, COUNT);
       }},
      {"element",
       [](ScriptBuilder& s) {
         Push(s, FLAG);
         s.Hnd(IN1, kGen, TABLE);
         s.Op(TOVAL);
         Store(s, COUNT);
       }},
      {"element of two indexes",
       [](ScriptBuilder& s) {
         s.Int(PUINT, 1);
         Push(s, FLAG);
         s.Hnd(IN2, kGen, GRID);
         s.Op(TOVAL);
         Store(s, COUNT);
       }},
      {"string element",
       [](ScriptBuilder& s) {
         s.Int(PUINT, 1);
         s.Hnd(IN1, kGen, NAME);
         Store(s, COUNT);
       }},
      {"memory element",
       [](ScriptBuilder& s) {
         s.Int(PUINT, 3);
         s.Hnd(IN1, kGen, MEM);
         s.Op(TOVAL);
         Store(s, COUNT);
       }},
      {"memory element in a sum",
       [](ScriptBuilder& s) {
         Push(s, MEM);
         s.Int(PUINT, 3);
         s.Op(PEEK);
         s.Int(PUINT, 1);
         s.Op(ADD);
         Store(s, COUNT);
       }},
      {"element store",
       [](ScriptBuilder& s) {
         s.Int(PUINT, 5);
         Push(s, FLAG);
         s.Hnd(IN1, kGen, TABLE);
         s.Op(POPADR);
       }},
      {"element store, two indexes",
       [](ScriptBuilder& s) {
         Push(s, TOTAL);
         s.Int(PUINT, 1);
         Push(s, FLAG);
         s.Hnd(IN2, kGen, GRID);
         s.Op(POPADR);
       }},
      {"memory store",
       [](ScriptBuilder& s) {
         Push(s, MEM);
         s.Int(PUINT, 2);
         s.Int(PUINT, 7);
         s.Op(POKE);
       }},
      {"negation",
       [](ScriptBuilder& s) {
         Push(s, FLAG);
         s.Op(NEG);
         Store(s, COUNT);
       }},
      {"not",
       [](ScriptBuilder& s) {
         Push(s, FLAG);
         s.Op(LOGNO);
         Store(s, COUNT);
       }},
      {"compound",
       [](ScriptBuilder& s) {
         Push(s, COUNT);
         s.Int(PUINT, 4);
         s.Op(ADD);
         Store(s, COUNT);
       }},
      {"parameters",
       [](ScriptBuilder& s) {
         Store(s, COUNT);
         s.Hnd(MODADV, kGen, FLAG);
         s.Hnd(POPV, kBasic, SHARED);
         Push(s, COUNT);
         Store(s, TOTAL);
       }},
  });
}

// Every operator: the two-operand ones between two variables, the others
// called with variables as their arguments.
TEST_F(LayoutRoundTrip, Operators) {
  std::vector<Form> forms;
  std::vector<std::string> names;
  for (int op = 100; op <= 168; ++op) {
    const TAsmInstr& e = InstructionTable[static_cast<std::size_t>(op)];
    if (op == EVSET || op == EVCLR || op == NEG || op == LOGNO || op == PEEK || op == POKE || op == 163) continue;
    names.push_back(e.name);
    const bool value = e.push > 0;
    const int arguments = e.pop;
    forms.push_back({names.back().c_str(), [op, value, arguments](ScriptBuilder& s) {
                       for (int k = 0; k < arguments; ++k) Push(s, static_cast<std::uint16_t>(k % 2 ? TOTAL : FLAG));
                       s.Op(static_cast<std::uint16_t>(op));
                       if (value) Store(s, COUNT);
                     }});
  }
  CheckAll(forms);
}

TEST_F(LayoutRoundTrip, ControlStatements) {
  CheckAll({
      {"if",
       [](ScriptBuilder& s) {
         Push(s, FLAG);
         s.Branch(TBEQ, s.Next() + 3);
         s.Int(PUINT, 1);
         Store(s, COUNT);
       }},
      {"if else",
       [](ScriptBuilder& s) {
         const int start = s.Next();
         Push(s, FLAG);
         s.Branch(TBEQ, start + 5);
         s.Int(PUINT, 1);
         Store(s, COUNT);
         s.Branch(BRA, start + 6);
         s.Branch(BRA, start + 7);
         s.Branch(BRA, start + 9);
         s.Int(PUINT, 2);
         Store(s, COUNT);
       }},
      {"while",
       [](ScriptBuilder& s) {
         const int start = s.Next();
         s.Sht(PUSHT, 0);
         s.Branch(PLOOP, start + 3);
         s.Branch(BRA, start + 5);
         s.Int(PUINT, 1);
         Store(s, COUNT);
         Push(s, FLAG);
         s.Op(TLNE);
       }},
      {"do",
       [](ScriptBuilder& s) {
         const int start = s.Next();
         s.Sht(PUSHT, 0);
         s.Branch(PLOOP, start + 2);
         s.Int(PUINT, 1);
         Store(s, COUNT);
         Push(s, FLAG);
         s.Op(TLEQ);
       }},
      {"for",
       [](ScriptBuilder& s) {
         const int start = s.Next();
         s.Int(PUINT, 9);
         s.Op(DUP);
         s.Int(PUINT, 0);
         s.Op(DUP);
         Store(s, COUNT);
         s.Branch(CBLT, start + 14);
         s.Branch(PLOOP, start + 7);
         s.Int(PUINT, 1);
         Store(s, TOTAL);
         s.Hnd(PUADR, kGen, COUNT);
         s.Sht(PUSHT, 1);
         s.Op(NEXT);
         s.Op(TLGE);
         s.Branch(BRA, start + 15);
         s.Op(POP);
       }},
      {"for down",
       [](ScriptBuilder& s) {
         const int start = s.Next();
         Push(s, FLAG);
         s.Op(DUP);
         s.Int(PUINT, 9);
         s.Op(DUP);
         Store(s, COUNT);
         s.Branch(CBLT, start + 12);
         s.Branch(PLOOP, start + 7);
         s.Hnd(PUADR, kGen, COUNT);
         s.Int(PUINT, -1);
         s.Op(NEXT);
         s.Op(TLGE);
         s.Branch(BRA, start + 13);
         s.Op(POP);
       }},
      {"abs",
       [](ScriptBuilder& s) {
         Push(s, FLAG);
         s.Op(DUP);
         s.Branch(TBGE, s.Next() + 2);
         s.Op(NEG);
         Store(s, COUNT);
       }},
      {"comment",
       [](ScriptBuilder& s) {
         s.Branch(BRA, s.Next() + 4);
         s.Sht(NOP, 1);
         s.Str(PUSTR, " a note");
         s.Op(POP);
       }},
      {"method",
       [](ScriptBuilder& s) {
         s.Sht(NOP, 26);
         s.Int(PUINT, 1);
         Store(s, COUNT);
         s.Sht(HLT, 26);
       }},
      {"return", [](ScriptBuilder& s) { s.Op(RET); }},
      {"abs in a sum",
       [](ScriptBuilder& s) {
         Push(s, FLAG);
         s.Op(DUP);
         s.Branch(TBGE, s.Next() + 2);
         s.Op(NEG);
         s.Int(PUINT, 1);
         s.Op(ADD);
         Store(s, COUNT);
       }},
      {"for with a long step and a computed limit",
       [](ScriptBuilder& s) {
         const int start = s.Next();
         Push(s, TOTAL);
         s.Int(PUINT, 1);
         s.Op(ADD);
         s.Op(DUP);
         s.Int(PUINT, 0);
         s.Op(DUP);
         Store(s, COUNT);
         s.Branch(CBLT, start + 14);
         s.Branch(PLOOP, start + 9);
         s.Hnd(PUADR, kGen, COUNT);
         s.Int(PUINT, 70000);
         s.Op(NEXT);
         s.Op(TLGE);
         s.Branch(BRA, start + 15);
         s.Op(POP);
       }},
      {"for with a variable step",
       [](ScriptBuilder& s) {
         const int start = s.Next();
         s.Int(PUINT, 5);
         s.Op(DUP);
         Push(s, FLAG);
         s.Op(DUP);
         Store(s, COUNT);
         s.Branch(CBLT, start + 12);
         s.Branch(PLOOP, start + 7);
         s.Hnd(PUADR, kGen, COUNT);
         Push(s, TOTAL);
         s.Op(NEXT);
         s.Op(TLGE);
         s.Branch(BRA, start + 13);
         s.Op(POP);
       }},
  });
}

TEST_F(LayoutRoundTrip, Calls) {
  CheckAll({
      {"variable",
       [](ScriptBuilder& s) {
         s.ShtHnd(PAVAL, 0, kGen, FLAG);
         s.Str(PASTR, "x");
         s.Op(WRITE_TRACE);
       }},
      {"number and string",
       [](ScriptBuilder& s) {
         s.Int(PAINT, 1);
         s.Str(PASTR, "x");
         s.Op(WRITE_TRACE);
       }},
      {"minus one",
       [](ScriptBuilder& s) {
         s.Int(PAINT, -1);
         s.Str(PASTR, "x");
         s.Op(WRITE_TRACE);
       }},
      {"real",
       [](ScriptBuilder& s) {
         s.Dbl(PADBL, 1.5);
         s.Str(PASTR, "x");
         s.Op(WRITE_TRACE);
       }},
      {"table",
       [](ScriptBuilder& s) {
         s.Hnd(PATAB, kGen, TABLE);
         s.Str(PASTR, "x");
         s.Op(WRITE_TRACE);
       }},
      {"reference",
       [](ScriptBuilder& s) {
         s.ShtHnd(PAREF, 0, kGen, FLAG);
         s.Str(PASTR, "x");
         s.Op(WRITE_TRACE);
       }},
      {"computed",
       [](ScriptBuilder& s) {
         Push(s, FLAG);
         s.Int(PUINT, 1);
         s.Op(ADD);
         s.Sht(PAMOV, 0);
         s.Str(PASTR, "x");
         s.Op(WRITE_TRACE);
       }},
      {"constant first in a sum",
       [](ScriptBuilder& s) {
         s.Int(PUINT, 3);
         Push(s, FLAG);
         s.Op(ADD);
         s.Sht(PAMOV, 0);
         s.Str(PASTR, "x");
         s.Op(WRITE_TRACE);
       }},
      {"element",
       [](ScriptBuilder& s) {
         Push(s, FLAG);
         s.Hnd(IN1, kGen, TABLE);
         s.Sht(PAIND, 0);
         s.Str(PASTR, "x");
         s.Op(WRITE_TRACE);
       }},
      {"element with a constant index",
       [](ScriptBuilder& s) {
         s.Int(PUINT, 1);
         s.Hnd(IN1, kGen, TABLE);
         s.Sht(PAIND, 0);
         s.Str(PASTR, "x");
         s.Op(WRITE_TRACE);
       }},
      {"element of two indexes",
       [](ScriptBuilder& s) {
         s.Int(PUINT, 1);
         Push(s, FLAG);
         s.Hnd(IN2, kGen, GRID);
         s.Sht(PAIND, 0);
         s.Str(PASTR, "x");
         s.Op(WRITE_TRACE);
       }},
      {"element address",
       [](ScriptBuilder& s) {
         Push(s, FLAG);
         s.Hnd(IN1, kGen, TABLE);
         s.Sht(PAMOV, 0);
         s.Str(PASTR, "x");
         s.Op(WRITE_TRACE);
       }},
      {"no arguments", [](ScriptBuilder& s) { s.Op(ENABLE_TRACE); }},
      {"subroutine",
       [](ScriptBuilder& s) {
         Push(s, TOTAL);
         Push(s, FLAG);
         s.Str(PUSTR, "sub");
         s.Sht(JSR, 0);
       }},
      {"subroutine alone",
       [](ScriptBuilder& s) {
         s.Str(PUSTR, "sub");
         s.Sht(JSR, 0);
       }},
      {"event set",
       [](ScriptBuilder& s) {
         s.Str(PASTR, "main");
         s.Int(PUINT, 2);
         s.Int(PUINT, 3);
         s.Sht(EVSET, 186);
       }},
      {"event set, computed script",
       [](ScriptBuilder& s) {
         Push(s, FLAG);
         s.Int(PUINT, 1);
         s.Op(ADD);
         s.Sht(PAMOV, 0);
         s.Int(PUINT, 2);
         s.Int(PUINT, 3);
         s.Sht(EVSET, 186);
       }},
      {"event clear",
       [](ScriptBuilder& s) {
         s.Int(PUINT, 2);
         s.Int(PUINT, 3);
         s.Sht(EVCLR, 186);
       }},
      {"not available", [](ScriptBuilder& s) { s.Op(698); }},
      {"variable of another class",
       [](ScriptBuilder& s) {
         s.ShtHnd(PAVAL, 0, kBasic, SHARED);
         s.Str(PASTR, "a \"b\"\n");
         s.Op(WRITE_TRACE);
       }},
      {"string variable",
       [](ScriptBuilder& s) {
         s.ShtHnd(PAVAL, 0, kGen, NAME);
         s.Op(WRITE_TRACE);
       }},
      {"string element",
       [](ScriptBuilder& s) {
         s.Int(PUINT, 2);
         s.Hnd(IN1, kGen, NAME);
         s.Sht(PAIND, 0);
         s.Op(WRITE_TRACE);
       }},
      {"memory element in a sum",
       [](ScriptBuilder& s) {
         Push(s, MEM);
         s.Int(PUINT, 1);
         s.Op(PEEK);
         s.Int(PUINT, 1);
         s.Op(ADD);
         s.Sht(PAMOV, 0);
         s.Op(WRITE_TRACE);
       }},
      {"element address, two indexes",
       [](ScriptBuilder& s) {
         s.Int(PUINT, 1);
         s.Int(PUINT, 2);
         s.Hnd(IN2, kGen, GRID);
         s.Sht(PAMOV, 0);
         s.Op(WRITE_TRACE);
       }},
      {"operator in an argument",
       [](ScriptBuilder& s) {
         s.Str(PUSTR, "abc");
         s.Int(PUINT, 2);
         s.Op(141);  // LEFT
         s.Sht(PAMOV, 0);
         s.Op(WRITE_TRACE);
       }},
      {"subroutine with every kind of argument",
       [](ScriptBuilder& s) {
         s.Hnd(PUADV, kGen, COUNT);
         Push(s, FLAG);
         s.Hnd(IN1, kGen, TABLE);
         s.Op(TOVAL);
         s.Dbl(PUDBL, 0.25);
         s.Int(PUINT, 7);
         s.Str(PUSTR, "sub");
         s.Sht(JSR, 0);
       }},
  });
}

// Every system call, each with as many arguments as the table gives it,
// numbers that the constant names of its arguments cover.
TEST_F(LayoutRoundTrip, EverySystemCall) {
  CheckAll({{"every system call", [](ScriptBuilder& s) {
               for (int call = 300; call < kInstructionCount; ++call) {
                 for (int k = 1; k <= InstructionTable[static_cast<std::size_t>(call)].pop; ++k) s.Int(PAINT, k);
                 s.Op(static_cast<std::uint16_t>(call));
               }
             }}});
}

// Every branch that passes over a block on a condition keeps its condition:
// the one-value tests against 0 and the two-value compares, alone and with
// an else part.
TEST_F(LayoutRoundTrip, EveryConditionalBranch) {
  std::vector<Form> forms;
  for (const std::uint16_t branch : {TBEQ, TBNE, TBGT, TBGE, TBLT, TBLE, CBEQ, CBNE, CBGT, CBGE, CBLE}) {
    const bool two = branch >= CBEQ;
    forms.push_back({"if", [branch, two](ScriptBuilder& s) {
                       Push(s, FLAG);
                       if (two) Push(s, TOTAL);
                       s.Branch(branch, s.Next() + 3);
                       s.Int(PUINT, 1);
                       Store(s, COUNT);
                     }});
    forms.push_back({"if on a negation", [branch, two](ScriptBuilder& s) {
                       Push(s, FLAG);
                       s.Op(LOGNO);
                       if (two) {
                         Push(s, TOTAL);
                         s.Op(LOGNO);
                       }
                       s.Branch(branch, s.Next() + 3);
                       s.Int(PUINT, 1);
                       Store(s, COUNT);
                     }});
    forms.push_back({"if with a zero pushed", [branch, two](ScriptBuilder& s) {
                       Push(s, FLAG);
                       if (two) s.Int(PUINT, 0);
                       s.Branch(branch, s.Next() + 3);
                       s.Int(PUINT, 1);
                       Store(s, COUNT);
                     }});
    forms.push_back({"if else", [branch, two](ScriptBuilder& s) {
                       Push(s, FLAG);
                       s.Int(PUINT, 1);
                       s.Op(ADD);
                       if (two) Push(s, TOTAL);
                       const int start = s.Next();
                       s.Branch(branch, start + 4);
                       s.Int(PUINT, 1);
                       Store(s, COUNT);
                       s.Branch(BRA, start + 5);
                       s.Branch(BRA, start + 6);
                       s.Branch(BRA, start + 8);
                       s.Int(PUINT, 2);
                       Store(s, COUNT);
                     }});
  }
  for (const Form& form : forms) {
    SCOPED_TRACE(form.what);
    for (bool names : {false, true}) Check(form, names);
  }
}

// A for loop keeps the test that repeats it, counting up and down.
TEST_F(LayoutRoundTrip, EveryForLoopTest) {
  std::vector<Form> forms;
  for (const std::uint16_t test : {TLGE, TLGT, TLLT, TLLE})
    for (const std::int32_t step : {1, -1, 3, -3}) {
      forms.push_back({"for", [test, step](ScriptBuilder& s) {
                         const int start = s.Next();
                         s.Int(PUINT, 9);
                         s.Op(DUP);
                         s.Int(PUINT, 0);
                         s.Op(DUP);
                         Store(s, COUNT);
                         s.Branch(CBLT, start + 14);
                         s.Branch(PLOOP, start + 7);
                         Push(s, FLAG);
                         Store(s, TOTAL);
                         s.Hnd(PUADR, kGen, COUNT);
                         if (step > 0) s.Sht(PUSHT, static_cast<std::int16_t>(step));
                         else s.Int(PUINT, step);
                         s.Op(NEXT);
                         s.Op(test);
                         s.Branch(BRA, start + 15);
                         s.Op(POP);
                       }});
    }
  for (const Form& form : forms) {
    SCOPED_TRACE(form.what);
    Check(form, false);
  }
}

// Reals come back bit for bit: more digits than six decimals, small values,
// denormals, large values and a negative zero; as a value and as an argument.
TEST_F(LayoutRoundTrip, EveryReal) {
  std::vector<Form> forms;
  for (const double v : {3.14159265, 0.0000001, 5e-7, 1.0 / 3, -2.0 / 3, 5e-324, 2.5e-310, -0.0, 1e300, 1e22, 123456789.125,
                         0.1, -1e-300, 2.0}) {
    forms.push_back({"real", [v](ScriptBuilder& s) {
                       s.Dbl(PUDBL, v);
                       Store(s, COUNT);
                     }});
    forms.push_back({"real argument", [v](ScriptBuilder& s) {
                       s.Dbl(PADBL, v);
                       s.Str(PASTR, "x");
                       s.Op(WRITE_TRACE);
                     }});
    forms.push_back({"real in a sum", [v](ScriptBuilder& s) {
                       Push(s, FLAG);
                       s.Dbl(PUDBL, v);
                       s.Op(ADD);
                       Store(s, COUNT);
                     }});
  }
  for (const Form& form : forms) {
    SCOPED_TRACE(form.what);
    Check(form, false);
  }
}

// Every byte a string can hold comes back, through the source and through
// the code listing: line feeds, control bytes, 0x00, quotes, backslashes (a
// backslash before an "n" too) and bytes above 0x7F.
TEST_F(LayoutRoundTrip, EveryStringByte) {
  std::string all;
  for (int c = 0; c < 256; ++c) all += static_cast<char>(c);
  std::vector<Form> forms;
  for (const std::string& text : {std::string("a\0b", 3), std::string("\r\n\t\x01\x1F"), std::string("\"q\" \\ \\\\"),
                                 std::string("end\\"), std::string("\\0x41"), std::string("a\\nb\\n"),
                                 std::string("\\\\n\\0\t// code: 0008"), all}) {
    forms.push_back({"string", [text](ScriptBuilder& s) {
                       s.Str(PUSTR, text);
                       Store(s, NAME);
                     }});
    forms.push_back({"string argument", [text](ScriptBuilder& s) {
                       s.Str(PASTR, text);
                       s.Op(WRITE_TRACE);
                     }});
  }
  for (const Form& form : forms) {
    SCOPED_TRACE(form.what);
    Check(form, false);
  }
}

// What the source cannot carry is refused with the instruction's name and
// its code offset, never decompiled to something else.
TEST_F(LayoutRoundTrip, RefusedByName) {
  // Plain function pointers: a std::function in this table makes GCC 12 warn falsely.
  struct Case {
    struct {
      const char* what;
      void (*code)(ScriptBuilder&);
    } form;
    std::string names;
    bool listed = true;  // the code listing assembles to the same bytes
  };
  const std::vector<Case> cases = {
      {{"branch backwards", [](ScriptBuilder& s) {
          s.Int(PUINT, 1);
          Store(s, COUNT);
          Push(s, FLAG);
          s.Branch(TBNE, 1);
        }},
       "TBNE at code offset 0x0018"},
      {{"compare backwards", [](ScriptBuilder& s) {
          s.Int(PUINT, 1);
          Store(s, COUNT);
          Push(s, FLAG);
          Push(s, TOTAL);
          s.Branch(CBGE, 1);
        }},
       "CBGE at code offset 0x0020"},
      {{"not a number", [](ScriptBuilder& s) {
          s.Dbl(PUDBL, std::numeric_limits<double>::quiet_NaN());
          Store(s, COUNT);
        }},
       "PUDBL at code offset 0x0000", false},
      {{"infinity", [](ScriptBuilder& s) {
          s.Int(PUINT, 1);
          s.Dbl(PADBL, std::numeric_limits<double>::infinity());
          s.Op(WRITE_TRACE);
        }},
       "PADBL at code offset 0x0008", false},
      {{"repeated value", [](ScriptBuilder& s) {
          Push(s, COUNT);
          s.Op(DUP);
          s.Op(ADD);
          Store(s, TOTAL);
        }},
       "ADD at code offset 0x000A"},
      {{"repeated value stored", [](ScriptBuilder& s) {
          Push(s, COUNT);
          s.Op(DUP);
          Store(s, TOTAL);
          Store(s, FLAG);
        }},
       "POPV at code offset 0x000A"},
      {{"address", [](ScriptBuilder& s) {
          s.Hnd(PUADR, kGen, COUNT);
          Store(s, TOTAL);
        }},
       "POPV at code offset 0x0008"},
      {{"loop test outside a for", [](ScriptBuilder& s) {
          Push(s, FLAG);
          s.Op(TLGT);
        }},
       "TLGT at code offset 0x0008"},
      {{"comment with a zero byte", [](ScriptBuilder& s) {
          s.Branch(BRA, s.Next() + 4);
          s.Sht(NOP, 1);
          s.Str(PUSTR, std::string("a\0b", 3));
          s.Op(POP);
        }},
       "PUSTR at code offset 0x0008"},
      {{"handle push", [](ScriptBuilder& s) {
          s.Hnd(PUHND, kGen, COUNT);
          Store(s, TOTAL);
        }},
       "PUHND at code offset 0x0000"},
      {{"handle store", [](ScriptBuilder& s) {
          Push(s, COUNT);
          Push(s, TOTAL);
          s.Op(POPHDN);
        }},
       "POPHDN at code offset 0x0010"},
      {{"table parameter of a plain variable", [](ScriptBuilder& s) {
          s.Hnd(PATAB, kGen, FLAG);
          s.Op(WRITE_TRACE);
        }},
       "PATAB at code offset 0x0000"},
      {{"value parameter of a table", [](ScriptBuilder& s) {
          s.ShtHnd(PAVAL, 0, kGen, TABLE);
          s.Op(WRITE_TRACE);
        }},
       "PAVAL at code offset 0x0000"},
      {{"element without TOVAL", [](ScriptBuilder& s) {
          Push(s, FLAG);
          s.Hnd(IN1, kGen, TABLE);
          Store(s, COUNT);
        }},
       "POPV at code offset 0x0010"},
      {{"text element with TOVAL", [](ScriptBuilder& s) {
          s.Int(PUINT, 1);
          s.Hnd(IN1, kGen, NAME);
          s.Op(TOVAL);
          Store(s, COUNT);
        }},
       "TOVAL at code offset 0x0010"},
      {{"two TOVALs", [](ScriptBuilder& s) {
          Push(s, FLAG);
          s.Hnd(IN1, kGen, TABLE);
          s.Op(TOVAL);
          s.Op(TOVAL);
          Store(s, COUNT);
        }},
       "TOVAL at code offset 0x0012"},
      {{"break of another compiler", [](ScriptBuilder& s) {
          const int start = s.Next();
          s.Sht(PUSHT, 0);
          s.Branch(PLOOP, start + 3);
          s.Branch(BRA, start + 6);
          s.Branch(BRA, start + 7);
          s.Sht(2, 0);
          Push(s, FLAG);
          s.Op(TLNE);
        }},
       "BRK at code offset 0x0010"},
      {{"continue of another compiler", [](ScriptBuilder& s) {
          const int start = s.Next();
          s.Sht(PUSHT, 0);
          s.Branch(PLOOP, start + 3);
          s.Branch(BRA, start + 6);
          s.Branch(BRA, start + 6);
          s.Op(NEXT);
          Push(s, FLAG);
          s.Op(TLNE);
        }},
       "NEXT at code offset 0x0010"},
      {{"case of another compiler's switch", [](ScriptBuilder& s) {
          Push(s, FLAG);
          s.Op(DUP);
          s.Int(PUINT, 3);
          s.Op(135);  // LOGEQ
          s.Branch(TBEQ, s.Next() + 3);
          s.Int(PUINT, 1);
          Store(s, COUNT);
        }},
       "LOGEQ at code offset 0x0010"},
      {{"third index", [](ScriptBuilder& s) { s.Op(IN3); }}, "IN3 at code offset 0x0000"},
      {{"fourth index", [](ScriptBuilder& s) { s.Op(IN4); }}, "IN4 at code offset 0x0000"},
      {{"software interrupt", [](ScriptBuilder& s) { s.Sht(SWI, 2); }}, "SWI at code offset 0x0000"},
      {{"operator 169", [](ScriptBuilder& s) { s.Op(169); }}, "CLOSESTREAM at code offset 0x0000"},
      {{"operator 172", [](ScriptBuilder& s) { s.Op(172); }}, "CALLCIL at code offset 0x0000"},
      // The word before an operand other than the compiler's: the listing
      // shows it and assembles back to it.
      {{"subroutine of word 5", [](ScriptBuilder& s) {
          s.Str(PUSTR, "sub");
          s.Sht(JSR, 5);
        }},
       "JSR at code offset 0x0008: the word 0x0005"},
      {{"event set of word 7", [](ScriptBuilder& s) {
          s.Str(PASTR, "main");
          s.Int(PUINT, 2);
          s.Int(PUINT, 3);
          s.Sht(EVSET, 7);
        }},
       "EVSET at code offset 0x0018: the word 0x0007"},
      {{"event clear of word 0", [](ScriptBuilder& s) {
          s.Int(PUINT, 2);
          s.Int(PUINT, 3);
          s.Sht(EVCLR, 0);
        }},
       "EVCLR at code offset 0x0010: the word 0x0000"},
      {{"value parameter of word -1", [](ScriptBuilder& s) {
          s.ShtHnd(PAVAL, -1, kGen, NAME);
          s.Op(WRITE_TRACE);
        }},
       "PAVAL at code offset 0x0000: the word 0xFFFF"},
      {{"address parameter of word 2", [](ScriptBuilder& s) {
          s.ShtHnd(PAREF, 2, kGen, FLAG);
          s.Op(WRITE_TRACE);
        }},
       "PAREF at code offset 0x0000: the word 0x0002"},
  };
  for (const Case& c : cases) CheckRefused({c.form.what, c.form.code}, c.names, false, c.listed);
}

// An end word other than 0 has no source form either; the listing keeps it.
TEST_F(LayoutRoundTrip, EndWordRefusedAndListed) {
  for (const std::int16_t word : {std::int16_t{9}, std::int16_t{-2}}) {
    ScriptBuilder s;
    s.Default("gen").Class("gen", true).Class("basic");
    s.Int(PUINT, 1);
    Store(s, COUNT);
    s.Sht(ENDS, word);
    const std::vector<std::uint8_t> bytes = s.Bytes();
    TTreeNode* node = PackedFile(g.tree, g.module, "main.cpi", bytes);
    auto script = TMHWScript::Create(node, false, nullptr);
    ASSERT_TRUE(script && Decompile(*script, DecompileOptions{}));
    EXPECT_TRUE(script->SourceRefused);
    std::string source;
    for (const std::string& l : script->Source) source += l + "\n";
    EXPECT_NE(source.find("#Refused: ENDS at code offset 0x0010: an end word other than 0"), std::string::npos) << source;
    std::vector<std::string> messages;
    EXPECT_EQ(AssembleScript(node, "main", script->PCode, nullptr, messages).Bytes, bytes) << word;
  }
}

// Forms that the decompiler dropped or rewrote: the compiler's own abs
// statement, a memory element read by PEEK where a plain element would be
// read by IN1 and TOVAL, and the break keyword.
TEST_F(LayoutRoundTrip, StatementsOnceDroppedOrRewritten) {
  CheckAll({
      {"abs statement",
       [](ScriptBuilder& s) {
         Push(s, FLAG);
         s.Op(DUP);
         s.Branch(TBGE, s.Next() + 2);
         s.Op(NEG);
         s.Int(PUINT, 1);
         Store(s, COUNT);
       }},
      {"abs statement last",
       [](ScriptBuilder& s) {
         Push(s, FLAG);
         s.Op(DUP);
         s.Branch(TBGE, s.Next() + 2);
         s.Op(NEG);
       }},
      {"abs statement ending an if",
       [](ScriptBuilder& s) {
         Push(s, TOTAL);
         s.Branch(TBEQ, s.Next() + 5);
         Push(s, FLAG);
         s.Op(DUP);
         s.Branch(TBGE, s.Next() + 2);
         s.Op(NEG);
         s.Int(PUINT, 1);
         Store(s, COUNT);
       }},
      {"abs statement before a system call",
       [](ScriptBuilder& s) {
         Push(s, FLAG);
         s.Op(DUP);
         s.Branch(TBGE, s.Next() + 2);
         s.Op(NEG);
         s.Int(PAINT, 1);
         s.Str(PASTR, "x");
         s.Op(WRITE_TRACE);
       }},
      {"abs handed to a system call",
       [](ScriptBuilder& s) {
         Push(s, FLAG);
         s.Op(DUP);
         s.Branch(TBGE, s.Next() + 2);
         s.Op(NEG);
         s.Sht(PAMOV, 0);
         s.Str(PASTR, "x");
         s.Op(WRITE_TRACE);
       }},
      {"memory element read by PEEK",
       [](ScriptBuilder& s) {
         Push(s, MEM);
         s.Int(PUINT, 3);
         s.Op(PEEK);
         Store(s, COUNT);
       }},
      {"break", [](ScriptBuilder& s) { s.Sht(2, 0); }},
  });
}

// "Break;" first in a body follows the jump into that body: the while
// loop's jump to its condition, or the jump that begins an else. Another
// compiler's break (a jump out of the loop, then BRK) stays refused.
TEST_F(LayoutRoundTrip, BreakFirstInABody) {
  CheckAll({
      {"break first in a while",
       [](ScriptBuilder& s) {
         const int start = s.Next();
         s.Sht(PUSHT, 0);
         s.Branch(PLOOP, start + 3);
         s.Branch(BRA, start + 4);
         s.Sht(2, 0);
         Push(s, FLAG);
         s.Op(TLNE);
       }},
      {"break first in an else",
       [](ScriptBuilder& s) {
         const int start = s.Next();
         Push(s, FLAG);
         s.Branch(TBEQ, start + 5);
         s.Int(PUINT, 1);
         Store(s, COUNT);
         s.Branch(BRA, start + 6);
         s.Branch(BRA, start + 7);
         s.Branch(BRA, start + 10);
         s.Sht(2, 0);
         s.Int(PUINT, 2);
         Store(s, COUNT);
       }},
  });
  CheckRefused({"break of another compiler first in a do", [](ScriptBuilder& s) {
                  const int start = s.Next();
                  s.Sht(PUSHT, 0);
                  s.Branch(PLOOP, start + 2);
                  s.Branch(BRA, start + 6);
                  s.Sht(2, 0);
                  Push(s, FLAG);
                  s.Op(TLEQ);
                }},
               "BRK at code offset 0x000C");
}

// Operands inside expressions keep the instruction the compiler read them
// with: a negated number stays a number negated (not a negative number),
// an operand that stood alone (a one-cell MEMORY element read by IN1, an
// element or a number handed to a system call) stays alone in brackets,
// and "!" keeps its operand part of a larger expression.
TEST_F(LayoutRoundTrip, OperandsKeepTheirReading) {
  constexpr std::uint16_t AND = 132, OR = 133, WRITE_TRACE_CALL = WRITE_TRACE;
  CheckAll({
      {"a number negated",
       [](ScriptBuilder& s) {
         s.Int(PUINT, 0xB);
         s.Op(NEG);
         Store(s, COUNT);
       }},
      {"abs of a memory element",
       [](ScriptBuilder& s) {
         s.Int(PUINT, 2);
         s.Hnd(IN1, kGen, MEM);
         s.Op(TOVAL);
         s.Op(DUP);
         s.Branch(TBGE, s.Next() + 2);
         s.Op(NEG);
         Store(s, COUNT);
       }},
      {"a memory element negated",
       [](ScriptBuilder& s) {
         s.Int(PUINT, 2);
         s.Hnd(IN1, kGen, MEM);
         s.Op(TOVAL);
         s.Op(NEG);
         Store(s, COUNT);
       }},
      {"a memory element by IN1 in a sum",
       [](ScriptBuilder& s) {
         s.Int(PUINT, 3);
         s.Hnd(IN1, kGen, MEM);
         s.Op(TOVAL);
         s.Int(PUINT, 1);
         s.Op(ADD);
         Store(s, COUNT);
       }},
      {"a memory element by PEEK negated",
       [](ScriptBuilder& s) {
         Push(s, MEM);
         s.Int(PUINT, 2);
         s.Op(PEEK);
         s.Op(NEG);
         Store(s, COUNT);
       }},
      {"an element handed over, negated and in a conjunction",
       [](ScriptBuilder& s) {
         s.Int(PUINT, 2);
         s.Hnd(IN1, kGen, TABLE);
         s.Sht(PAIND, 0);
         s.Op(NEG);
         s.Int(PUINT, 1);
         s.Op(AND);
         s.Sht(PAMOV, 0);
         s.Str(PASTR, "x");
         s.Op(WRITE_TRACE_CALL);
       }},
      {"a negated negation as an argument",
       [](ScriptBuilder& s) {
         s.Int(PUINT, 12);
         s.Op(LOGNO);
         s.Op(NEG);
         s.Sht(PAMOV, 0);
         s.Str(PASTR, "x");
         s.Op(WRITE_TRACE_CALL);
       }},
      {"a negated negation in a disjunction",
       [](ScriptBuilder& s) {
         s.Int(PUINT, 10);
         s.Op(LOGNO);
         s.Op(NEG);
         Push(s, FLAG);
         s.Op(OR);
         Store(s, TOTAL);
       }},
      {"a variable handed over and negated",
       [](ScriptBuilder& s) {
         s.ShtHnd(PAVAL, 0, kGen, COUNT);
         s.Op(NEG);
         s.Sht(PAMOV, 0);
         s.Op(WRITE_TRACE_CALL);
       }},
      {"negative numbers",
       [](ScriptBuilder& s) {
         s.Int(PUINT, -3);
         Store(s, COUNT);
         Push(s, COUNT);
         s.Int(PUINT, -1);
         s.Op(135);  // LOGEQ
         s.Branch(TBEQ, s.Next() + 3);
         s.Int(PUINT, 1);
         Store(s, FLAG);
       }},
  });
  // Another compiler's forms that no text compiles to.
  CheckRefused({"a variable pushed and negated as an argument", [](ScriptBuilder& s) {
                  Push(s, COUNT);
                  s.Op(NEG);
                  s.Sht(PAMOV, 0);
                  s.Op(0x12E);  // Videotext_putc
                }},
               "Videotext_putc at code offset 0x000E");
  CheckRefused({"a number pushed for a call", [](ScriptBuilder& s) {
                  s.Sht(PUSHT, 0);
                  s.Op(675);
                }},
               "func_2A3 at code offset 0x0004");
}

// Statements the compiler writes that came back as other code or were
// refused: an if part that ends in an if with an empty else, then an else
// of its own (three jumps in a row that are no else); an element stored
// whose index holds a "#" in a string; an address or a call first in a for
// loop's start; a step that starts with a minus but is no negative number;
// a system call the table gives no arguments, called with some.
TEST_F(LayoutRoundTrip, StatementsTheCompilerWrites) {
  CheckAll({
      {"an if ending in an if that ends in an empty else, then an else",
       [](ScriptBuilder& s) {
         const int start = s.Next();
         Push(s, TOTAL);
         s.Branch(TBEQ, start + 12);
         Push(s, COUNT);
         s.Branch(TBEQ, start + 11);
         Push(s, FLAG);
         s.Branch(TBEQ, start + 9);
         s.Int(PUINT, 1);
         Store(s, COUNT);
         s.Branch(BRA, start + 10);
         s.Branch(BRA, start + 11);
         s.Branch(BRA, start + 11);
         s.Branch(BRA, start + 13);
         s.Branch(BRA, start + 14);
         s.Branch(BRA, start + 16);
         s.Int(PUINT, 2);
         Store(s, COUNT);
       }},
      {"an element stored whose index holds a # in a string",
       [](ScriptBuilder& s) {
         s.Int(PUINT, 1);
         s.Str(PUSTR, "a#b");
         s.Hnd(IN1, kGen, TABLE);
         s.Op(POPADR);
       }},
      {"an address first in a for loop's start",
       [](ScriptBuilder& s) {
         const int start = s.Next();
         s.Int(PUINT, 9);
         s.Op(DUP);
         s.Hnd(PUADV, kGen, TOTAL);
         s.Op(NEG);
         s.Op(DUP);
         Store(s, COUNT);
         s.Branch(CBLT, start + 13);
         s.Branch(PLOOP, start + 8);
         s.Hnd(PUADR, kGen, COUNT);
         s.Sht(PUSHT, 1);
         s.Op(NEXT);
         s.Op(TLGE);
         s.Branch(BRA, start + 14);
         s.Op(POP);
       }},
      {"a step starting with a minus that is no negative number",
       [](ScriptBuilder& s) {
         const int start = s.Next();
         s.Int(PUINT, 9);
         s.Op(DUP);
         s.Int(PUINT, 0);
         s.Op(DUP);
         Store(s, COUNT);
         s.Branch(CBLT, start + 13);
         s.Branch(PLOOP, start + 7);
         s.Hnd(PUADR, kGen, COUNT);
         Push(s, FLAG);
         s.Op(NEG);
         s.Op(NEXT);
         s.Op(TLGE);
         s.Branch(BRA, start + 14);
         s.Op(POP);
       }},
      {"a system call of no arguments called with one",
       [](ScriptBuilder& s) {
         s.Int(PAINT, 3);
         s.Op(0x1B4);  // Enable_Trace
       }},
  });
}

// Another compiler's comment, a text pushed and dropped, has no source
// form: the text would be taken as a value by what follows.
TEST_F(LayoutRoundTrip, TextPushedAndDroppedIsRefused) {
  CheckRefused({"a text pushed and dropped", [](ScriptBuilder& s) {
                  s.Str(PUSTR, "note");
                  s.Op(POP);
                  s.Int(PAINT, 3);
                  s.Op(WRITE_TRACE);
                }},
               "POP at code offset 0x000A: a text pushed and dropped");
}

}  // namespace
}  // namespace vespera
