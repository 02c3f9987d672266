#include <gtest/gtest.h>

#include <algorithm>
#include <random>

#include "base/tables/InstructionTable.h"
#include "base/tables/VariableTypes.h"
#include "scripts/model/Compiler.h"
#include "scripts/model/CountingDownLoopCheck.h"
#include "scripts/model/Decompiler.h"
#include "scripts/model/ScriptObject.h"
#include "scripts/model/testing/ScriptGenerator.h"
#include "scripts/model/testing/ScriptTree.h"
#include "scripts/model/tests/GeneratedTreeTest.h"
#include "zetra/core/testing/ListingMeaning.h"

namespace vespera {
namespace {

using namespace script_testing;

class SourceRoundTrip : public GeneratedTreeTest {
 protected:
  // Compiles `body`, decompiles the bytes to source, compiles that again;
  // gives the source the decompiler wrote.
  std::string Check(const std::string& body, bool same = true, const std::string& parameters = "") {
    // The body is a single element even when it holds several lines, so multi-line bodies are
    // compiled as written, between the header lines and the closing brace.
    const std::vector<std::string> source = {"#Script main(" + parameters + ")", "{", "#Default Class Gen", "#Private Class Gen",
                                             "#Public Class Basic", body, "}"};
    TTreeNode* node = PackedFile(g.tree, g.module, "main.cpi", {0});
    const auto first = CompileScript(node, "main", source);
    EXPECT_FALSE(first.Assembled.Bytes.empty()) << body << "\n" << first.Messages.front();
    TTreeNode* stored = PackedFile(g.tree, g.module, "main.cpi", first.Assembled.Bytes);
    auto script = TMHWScript::Create(stored, false, nullptr);
    // On failure it returns an empty string, so callers that search the text also fail rather than
    // reading stale output.
    if (!script || !Decompile(*script, {})) {
      ADD_FAILURE() << body;
      return {};
    }
    const auto second = CompileScript(stored, "main", script->Source);
    std::string text;
    for (const auto& l : script->Source) text += l + "\n";
    // Balanced braces are checked even in the not-same mode, so a block left unclosed is caught
    // whatever the bytes turn out to be.
    EXPECT_EQ(std::count(text.begin(), text.end(), '{'), std::count(text.begin(), text.end(), '}')) << text;
    if (same) {
      EXPECT_FALSE(second.Assembled.Bytes.empty()) << body << "\n" << text << second.Messages.front();
      if (second.Assembled.Bytes != first.Assembled.Bytes) {
        // Drops every "GEN." so a listing line written with or without that prefix still counts as
        // equal when finding where the two listings part.
        auto plain = [](std::string l) {
          for (std::size_t p = l.find("GEN."); p != std::string::npos; p = l.find("GEN.")) l.erase(p, 4);
          return l;
        };
        std::size_t i = 0;
        while (i < first.PCode.size() && i < second.PCode.size() && plain(first.PCode[i]) == plain(second.PCode[i])) ++i;
        std::string around;
        for (std::size_t k = i > 3 ? i - 3 : 0; k < i + 3 && k < first.PCode.size(); ++k) around += first.PCode[k] + " | ";
        around += "\n";
        for (std::size_t k = i > 3 ? i - 3 : 0; k < i + 3 && k < second.PCode.size(); ++k) around += second.PCode[k] + " | ";
        ADD_FAILURE() << "listings part at line " << i << "\n" << around << text << "\nBODY\n" << body;
      }
    } else {
      // In the not-same mode the recompiled bytes must differ from the first compile.
      EXPECT_NE(second.Assembled.Bytes, first.Assembled.Bytes) << body << "\n" << text;
    }
    return text;
  }
};

// Compiler-made script -> source -> compiler gives the same bytes.
TEST_F(SourceRoundTrip, StatementsAndExpressions) {
  const char* const bodies[] = {
      "COUNT = 5;",
      "COUNT = COUNT + FLAG * TOTAL;",
      "COUNT = (COUNT - 1) / (FLAG % 3) << 2;",
      "COUNT = !FLAG & TOTAL | COUNT ^ 7;",
      "COUNT += 3;",
      "COUNT ||= FLAG;",
      "COUNT = -TOTAL;",
      "if (FLAG == 1) { COUNT = 1; }",
      "if (FLAG) { COUNT = 1; } else { COUNT = 2; }",
      "while (FLAG < 3) { FLAG++; }",
      "TABLE[COUNT] = 5;",
      "Basic.SHARED = TABLE[2] + GRID[1][COUNT];",
      "COUNT = 1; // a note\n TOTAL = 2;",
      "FLAG = GRID[0][COUNT];",
      "TABLE[TABLE[COUNT]] = 1;",
      "TOTAL &&= 93787;",
      "COUNT = (54485 % ((GRID[1][COUNT] || 97250) - (60076 * TABLE[COUNT])));",
      "while (COUNT == TABLE[COUNT]) { COUNT = 1; }",
      "if (FLAG >= TABLE[TOTAL]) { COUNT = TABLE[FLAG]; }",
      "TOTAL <<= 3;",
      "if (FLAG) { COUNT = 1; } while (TOTAL) { TOTAL = 1; }",
      "if (FLAG) {\n // note\n }\n TOTAL = 1;",
      "while (FLAG) {\n if (COUNT) { COUNT = 1; } else { COUNT = 2; }\n if (TOTAL) { TOTAL = 1; }\n }\n TOTAL = 1;",
      "while (COUNT) { if (FLAG) { COUNT = 1; } else { COUNT = 2; } } TOTAL = 1;",
      "if (COUNT) { COUNT = 1; } else { while (FLAG) { COUNT = 2; } } TOTAL = 1;",
      "if (COUNT) { if (FLAG) { COUNT = 1; } } else { COUNT = 2; } TOTAL = 1;",
      "if (COUNT) { COUNT = 1; } else { if (FLAG) { COUNT = 2; } } TOTAL = 1;",
      "if (COUNT) { COUNT = 1; } else { if (FLAG) { COUNT = 2; } else { COUNT = 3; } } TOTAL = 1;",
      "if (COUNT) { if (FLAG) { COUNT = 2; } else { COUNT = 3; } } else { COUNT = 1; } TOTAL = 1;",
  };
  for (const char* body : bodies) Check(body);
}

TEST_F(SourceRoundTrip, GeneratedScripts) {
  // A fixed seed makes every run generate the same 40 scripts.
  std::mt19937 rng(18);
  for (int round = 0; round < 40; ++round) {
    // Rounds 0 to 35 cycle the size argument through 1, 2 and 3; the last four rounds use 15.
    const auto source = GenerateSource(rng, "main", round < 36 ? 1 + round % 3 : 15);
    std::string body;
    // Skips the generator's first five lines and its last line, keeping only the inner statements,
    // because Check adds its own frame around them.
    for (std::size_t i = 5; i + 1 < source.size(); ++i) body += source[i] + "\n";
    Check(body);
    // Stops at the first failing round, so one bad script does not bury the report under later
    // failures.
    if (HasFailure()) break;
  }
}

// System calls take their arguments from the parameter instructions.
TEST_F(SourceRoundTrip, CallArguments) {
  const char* const bodies[] = {
      "Write_Trace(COUNT + 1, \"x\");",
      "Write_Trace(COUNT, 3);",
      "Write_Trace(TABLE[COUNT], \"a\\nb\");",
      "Write_Trace(-1, \"x\");",
  };
  for (const char* body : bodies) {
    const std::string text = Check(body);
    // The call must be written back by name, not merely compile to the same bytes.
    EXPECT_NE(text.find("Write_Trace("), std::string::npos) << text;
  }
}

// Loops, abs, method markers and the statements that open a loop body.
TEST_F(SourceRoundTrip, LoopsAndMethods) {
  const char* const bodies[] = {
      "for (COUNT = 0; COUNT <= 10; COUNT++) { TOTAL = TOTAL + COUNT; }",
      "for (COUNT = 10; COUNT >= 0; COUNT--) { TOTAL = 1; }",
      "for (COUNT = 0; COUNT <= TOTAL + 1; COUNT += 2) { FLAG = 1; }",
      "for (COUNT = 9; COUNT >= 0; COUNT -= 3) { FLAG = 1; }",
      "for (COUNT = 9; COUNT >= -4; COUNT += -1) { FLAG = 1; }",
      "for (COUNT = 0; COUNT <= 900000; COUNT += 70000) { FLAG = 1; }",
      "for (COUNT = FLAG; COUNT <= 5; COUNT += TOTAL) { for (FLAG = 0; FLAG <= 3; FLAG++) { TOTAL = 1; } }",
      "for (COUNT = 0; COUNT <= 5; COUNT++) { Enable_Trace(); }",
      "do { COUNT++; } while (!FLAG);",
      "do { Enable_Trace(); COUNT++; } while (!(COUNT < 5));",
      "do { while (FLAG) { FLAG = 0; } } while (!COUNT); TOTAL = 2;",
      "while (FLAG) { do { COUNT = 1; } while (!COUNT); }",
      "if (FLAG) { for (COUNT = 0; COUNT <= 2; COUNT++) { TOTAL = 1; } } else { COUNT = 3; }",
      "COUNT = abs(TOTAL - 5);",
      "COUNT = abs(TOTAL) + abs(FLAG);",
      "Method(5);\n COUNT = 1;\n EndMethod(5);\n Method(26);\n if (FLAG) { TOTAL = 1; }\n EndMethod(26);",
  };
  for (const char* body : bodies) {
    const std::string text = Check(body);
    // the start is written once, in the header
    if (std::string(body).rfind("for", 0) == 0) {
      // Because find returns the first match, the first "gen.COUNT = " must sit right after "for
      // (". That means the start value appears only inside the header and is not also emitted as a
      // statement before the loop.
      EXPECT_EQ(text.find("gen.COUNT = "), text.find("for (") + 5) << text;
    }
  }
  const std::string text = Check("for (COUNT = 0; COUNT <= 10; COUNT++) { TOTAL = TOTAL + COUNT; }");
  // Pins the exact listing: constants in hex, one tab of indent per level, and TOTAL = TOTAL +
  // COUNT written back as +=.
  EXPECT_NE(text.find("\tfor (gen.COUNT = 0x0; gen.COUNT <= 0xA; gen.COUNT += 0x1) {\n\t\tgen.TOTAL += gen.COUNT;\n\t}"),
            std::string::npos)
      << text;
}

// The loop test of a compiled script's counted loop: the mnemonic of the
// PCode line after its NEXT ("" when there is none).
std::string LoopTestOf(const std::vector<std::string>& pcode) {
  // Only the first NEXT counts, and a NEXT on the last line has no following line, so it yields
  // "".
  for (std::size_t k = 0; k + 1 < pcode.size(); ++k)
    if (pcode[k].find("\tNEXT") != std::string::npos) {
      const std::size_t from = pcode[k + 1].find_first_not_of('\t');
      // Skips leading tabs and takes text up to the next tab or carriage return; "\t\tTLEQ\tx"
      // gives "TLEQ", and a line with neither after the name gives the rest of the line.
      return pcode[k + 1].substr(from, pcode[k + 1].find_first_of("\t\r", from) - from);
    }
  return {};
}

// A for loop of each relation the language takes with steps of every sign
// and size: its code repeats the loop by the test that holds while the
// relation written holds, counting the way the step's value does (as the
// tables' loop tests are read), and it lists back with that relation and
// a step that adds the same, written as the number it is. A step of a
// variable counts up.
TEST_F(SourceRoundTrip, ForLoopsTestTheRelationWrittenWhateverTheStep) {
  static const char* const kTests[] = {"TLEQ", "TLNE", "TLGT", "TLGE", "TLLT", "TLLE"};
  const char* const relations[] = {"<", "<=", ">", ">="};
  const char* const steps[] = {"++",        "--",         "+= 1",    "+= 2",          "+= -1",
                               "+= -2",     "-= 1",       "-= 2",    "+= 0xFFFFFFFE", "+= -0x8000",
                               "+= 0x8000", "-= 0x12345", "+= (-3)", "+= TOTAL"};
  for (const char* relation : relations)
    for (const char* step : steps) {
      // Only "++" is joined to the variable with no space, so "--" lists as "COUNT --". For "<"
      // with "+= 2" this builds "for (COUNT = 5; COUNT < 1; COUNT += 2) {".
      const std::string header = std::string("for (COUNT = 5; COUNT ") + relation + " 1; COUNT" +
                                 (step[0] == '+' && step[1] == '+' ? "" : " ") + step + ") {";
      const std::optional<zetra_test::ForHeader> typed = zetra_test::ForHeaderOf(header);
      ASSERT_TRUE(typed) << header;
      const std::vector<std::string> source = {
          "#Script main()",         "{", "#Default Class Gen", "#Private Class Gen", "#Public Class Basic",
          header + " TOTAL = 1; }", "}"};
      TTreeNode* node = PackedFile(g.tree, g.module, "main.cpi", {0});
      const auto first = CompileScript(node, "main", source);
      ASSERT_FALSE(first.Assembled.Bytes.empty()) << header << "\n" << first.Messages.front();
      // Stored so, it comes back as it is; written in the editor, the store refuses it.
      EXPECT_EQ(ForCountsDown(header), typed->Step && *typed->Step < 0) << header;
      const int test = zetra_test::LoopTestOf(relation, typed->Step && *typed->Step < 0);
      // Codes from 33 index kTests from its start, so 35 expects "TLGT". A code of 0 expects "?",
      // which no mnemonic read by LoopTestOf equals.
      EXPECT_EQ(LoopTestOf(first.PCode), test ? kTests[test - 33] : "?") << header;
      const std::string text = Check(header + " TOTAL = 1; }");
      const std::size_t at = text.find("for (");
      ASSERT_NE(at, std::string::npos) << text;
      // Takes only the first line starting at "for (", so a nested loop or the body is not part of
      // the parsed header.
      const std::string listed = text.substr(at, text.find('\n', at) - at);
      const std::optional<zetra_test::ForHeader> back = zetra_test::ForHeaderOf(listed);
      ASSERT_TRUE(back) << header << "\n" << listed;
      EXPECT_EQ(back->Relation, relation) << header << "\n" << listed;
      // The step must come back with the same value even when it is written differently, for
      // example "-= 2" listed as an addition of -2.
      EXPECT_EQ(back->Step, typed->Step) << header << "\n" << listed;
      EXPECT_EQ(back->StepAsRead, back->Step) << header << "\n" << listed;
    }
}

// The parameters come back as the decompiler declares them, with their
// types, and compile to the same code.
TEST_F(SourceRoundTrip, Parameters) {
  const std::string text = Check("TOTAL = COUNT;", true, "COUNT, *FLAG, Basic.SHARED");
  EXPECT_EQ(text.substr(0, text.find('\n')), "#Script main(INTEGER gen.COUNT, INTEGER *gen.FLAG, INTEGER basic.SHARED)");
  Check("COUNT = 1;", true, "*TOTAL");
}

}  // namespace
}  // namespace vespera
