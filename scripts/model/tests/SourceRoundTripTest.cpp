#include <gtest/gtest.h>

#include <random>

#include "base/tables/InstructionTable.h"
#include "scripts/model/Compiler.h"
#include "scripts/model/Decompiler.h"
#include "scripts/model/ScriptObject.h"
#include "scripts/model/testing/ScriptGenerator.h"
#include "scripts/model/testing/ScriptTree.h"

namespace vespera {
namespace {

using namespace script_testing;

class SourceRoundTrip : public ::testing::Test {
 protected:
  void SetUp() override {
    ResetInstructionTable();
    ASSERT_TRUE(LoadInstructionTable(VESPERA_TEST_SOURCE_DIR "/data/INIs/asm_inst.ini").ok);
    BuildGeneratedTree(g);
  }

  // Compiles `body`, decompiles the bytes to source, compiles that again;
  // gives the source the decompiler wrote.
  std::string Check(const std::string& body, bool same = true) {
    const std::vector<std::string> source = {"#Script main()", "{", "#Default Class Gen", "#Private Class Gen",
                                             "#Public Class Basic", body, "}"};
    TTreeNode* node = PackedFile(g.tree, g.module, "main.cpi", {0});
    const auto first = CompileScript(node, "main", source);
    EXPECT_FALSE(first.Assembled.Bytes.empty()) << body << "\n" << first.Messages.front();
    TTreeNode* stored = PackedFile(g.tree, g.module, "main.cpi", first.Assembled.Bytes);
    auto script = TMHWScript::Create(stored, false, nullptr);
    if (!script || !Decompile(*script, {})) {
      ADD_FAILURE() << body;
      return {};
    }
    const auto second = CompileScript(stored, "main", script->Source);
    std::string text;
    for (const auto& l : script->Source) text += l + "\n";
    if (same) {
      EXPECT_FALSE(second.Assembled.Bytes.empty()) << body << "\n" << text << second.Messages.front();
      EXPECT_EQ(second.Assembled.Bytes, first.Assembled.Bytes) << body << "\n" << text;
    } else {
      EXPECT_NE(second.Assembled.Bytes, first.Assembled.Bytes) << body << "\n" << text;
    }
    return text;
  }

  GeneratedTree g;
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
  };
  for (const char* body : bodies) Check(body);
}

// What the decompiled source does not carry back (each checked on its own):
// arguments handed to a system call by the parameter instructions are not
// on the decompiler's expression stack, so the call is written without them.
TEST_F(SourceRoundTrip, CallArgumentsAreNotCarried) {
  const std::string text = Check("Write_Trace(COUNT + 1, \"x\");", false);
  EXPECT_NE(text.find("Write_Trace();"), std::string::npos) << text;
}

}  // namespace
}  // namespace vespera
