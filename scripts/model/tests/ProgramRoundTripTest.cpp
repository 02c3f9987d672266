// Random valid programs of the built-in language through the built-in
// compiler, the built-in decompiler and the compiler again: the second code
// must equal the first instruction by instruction (the same, or a form that
// runs the same). A program the compiler wrote is never refused by the
// decompiler.
//
// The ctest runs 1,000 seeded programs; VESPERA_PROPERTY_PROGRAMS=N runs N
// and VESPERA_PROPERTY_SEED=S starts at seed S. A failure prints the seed,
// the program, the decompiled text and the first instruction that differs.
#include <gtest/gtest.h>

#include <cstdlib>
#include <string>
#include <vector>

#include "base/tables/InstructionTable.h"
#include "base/tables/VariableTypes.h"
#include "scripts/model/Compiler.h"
#include "scripts/model/Decompiler.h"
#include "scripts/model/ScriptObject.h"
#include "scripts/model/ScriptStoreCheck.h"
#include "scripts/model/testing/ProgramGenerator.h"
#include "objects/model/PackedNode.h"
#include "scripts/model/testing/ScriptTree.h"

namespace vespera {
namespace {

using namespace script_testing;

std::uint32_t FromEnvironment(const char* name, std::uint32_t fallback) {
  const char* text = std::getenv(name);
  return text && std::atol(text) > 0 ? static_cast<std::uint32_t>(std::atol(text)) : fallback;
}

std::string Joined(const std::vector<std::string>& lines) {
  std::string out;
  for (const std::string& l : lines) out += l + "\n";
  return out;
}

class ProgramRoundTrip : public ::testing::Test {
 protected:
  void SetUp() override {
    ResetInstructionTable();
    ASSERT_TRUE(LoadInstructionTable(VESPERA_TEST_SOURCE_DIR "/data/INIs/asm_inst.ini").ok);
    LoadVariableTypes(VESPERA_TEST_SOURCE_DIR "/data/INIs/Var.ini");
    BuildProgramTree(t);
    node = PackedFile(t.tree, t.scripts, "prog.cpi", {0});
  }

  // Compiles, decompiles and compiles again program `seed`; empty when its
  // code came back equal, else what went wrong.
  std::string RoundTrip(std::uint32_t seed, bool nameConstants) {
    return RoundTripOf(GenerateProgram(seed, "prog"), "seed " + std::to_string(seed), nameConstants);
  }

  // The same for the program `program`, named `name` in what went wrong.
  std::string RoundTripOf(const std::vector<std::string>& program, const std::string& name, bool nameConstants) {
    const std::string header = name + (nameConstants ? " (constants named)" : "") + "\n";
    const CompileOutcome first = CompileScript(node, "prog", program);
    if (first.Assembled.Bytes.empty())
      return header + "the program does not compile:\n" + Joined(first.Messages) + Joined(program);
    // One script node takes each program in turn.
    if (!AssignPacked(*node->Data(), first.Assembled.Bytes)) return header + "the code cannot be packed";
    auto script = TMHWScript::Create(node, false, nullptr);
    DecompileOptions options;
    options.NameConstants = nameConstants;
    if (!script || !Decompile(*script, options))
      return header + "the code does not decompile\n" + Joined(program);
    const std::string decompiled = Joined(script->Source);
    if (script->SourceRefused)
      return header + "the decompiler refused it: " + RefusedConstruct(script->Source) + "\nPROGRAM\n" +
             Joined(program) + "DECOMPILED\n" + decompiled;
    const CompileOutcome second = CompileScript(node, "prog", script->Source);
    if (second.Assembled.Bytes.empty())
      return header + "the decompiled text does not compile:\n" + Joined(second.Messages) + "PROGRAM\n" +
             Joined(program) + "DECOMPILED\n" + decompiled;
    const ScriptComparison c = CompareCompiledScripts(first.Assembled.Bytes, second.Assembled.Bytes);
    if (c.Match != ScriptMatch::Different) return {};
    const std::string where = c.InHeader ? "in the header" : "at instruction " + std::to_string(c.Instruction);
    return header + "the code differs " + where + ": " + c.Old + " / " + c.New + "\nPROGRAM\n" + Joined(program) +
           "DECOMPILED\n" + decompiled + "FIRST CODE\n" + Joined(first.PCode) + "SECOND CODE\n" + Joined(second.PCode);
  }

  ProgramTree t;
  TTreeNode* node = nullptr;
};

TEST_F(ProgramRoundTrip, DecompiledProgramsCompileToTheirCode) {
  const std::uint32_t count = FromEnvironment("VESPERA_PROPERTY_PROGRAMS", 1000);
  const std::uint32_t start = FromEnvironment("VESPERA_PROPERTY_SEED", 1);
  const std::uint32_t shown = FromEnvironment("VESPERA_PROPERTY_SHOWN", 3);
  std::uint32_t failures = 0;
  for (std::uint32_t seed = start; seed < start + count; ++seed) {
    // Half of them as the editor shows them with constant names.
    const std::string fault = RoundTrip(seed, seed % 2 == 0);
    if (fault.empty()) continue;
    if (++failures <= shown) ADD_FAILURE() << fault;
  }
  EXPECT_EQ(failures, 0) << "of " << count << " programs";
}

// Forms the generated programs met that the decompiler once wrote as other
// code: a method's end right after the jump of an else or a loop (taken for
// a comment's mark), and a for step that negates a named constant (read as
// that number negated in one push), and an element of a text array read as
// it is under a minus in a call's argument (written without its "&").
TEST_F(ProgramRoundTrip, TheseProgramsCompileToTheirCode) {
  const std::vector<std::vector<std::string>> bodies = {
      {"\tMethod(0x1);", "\tif (other.VALUE == 0) {", "\t\tprog.RATE = 1;", "\t} else {", "\t}", "\tEndMethod(0x1);"},
      {"\tMethod(0x1);", "\twhile (other.VALUE) {", "\t\tprog.RATE = 1;", "\t}", "\tEndMethod(0x1);"},
      {"\tif (other.VALUE) {", "\t} else {", "\t\tEndMethod(0x1);", "\t\tprog.NAME = \"x\";", "\t}", "\t// after"},
      {"\tfor (prog.COUNT = 1; prog.COUNT <= prog.TAB; prog.COUNT += (-(0xffffffff))) { }"},
      {"\tfor (prog.COUNT = 9; prog.COUNT >= prog.TAB; prog.COUNT += -$E_FAILED) { }"},
      {"\tWrite_Trace(-&prog.NAMES[2], 0x1);", "\tWrite_Trace(-prog.NAMES[2], 0x1);"},
  };
  for (const auto& body : bodies) {
    std::vector<std::string> program = {"#Script prog()", "{", "#Default Class prog", "#Private Class prog",
                                        "#Public Class other", ""};
    program.insert(program.end(), body.begin(), body.end());
    program.push_back("}");
    for (const bool names : {false, true}) {
      const std::string fault = RoundTripOf(program, body.front(), names);
      EXPECT_TRUE(fault.empty()) << fault;
    }
  }
}

// The generator itself: the same seed gives the same text, and the
// programs hold the forms the property is about.
TEST_F(ProgramRoundTrip, GeneratorCoversTheLanguage) {
  EXPECT_EQ(GenerateProgram(7, "prog"), GenerateProgram(7, "prog"));
  EXPECT_NE(GenerateProgram(7, "prog"), GenerateProgram(8, "prog"));
  std::string all;
  for (std::uint32_t seed = 1; seed <= 300; ++seed) all += Joined(GenerateProgram(seed, "prog"));
  for (const char* form :
       {"++;", "--;", " += ", " <<= ", " ||= ", "if (", "} else {", "unless (", "while (", "do {", "} while (!", "for (",
        "Break;", "Method(", "EndMethod(", "abs(", "Write_Trace(", "EVSET(", "JSR(", "//", "/*", "1e-07", "5e-324",
        "1.7976931348623157e+308", "0.3333333333333333", "\\\"", "\\\\", "\\0x", "$", "&", "MGRID[", "GRID[", "MEM[",
        "other.", "prog.", " %= ", " >= ", " << ", "!("})
    EXPECT_NE(all.find(form), std::string::npos) << form;
}

}  // namespace
}  // namespace vespera
