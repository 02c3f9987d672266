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
#include "scripts/model/ScriptCode.h"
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

using namespace op;

using Code = std::function<void(ScriptBuilder&)>;

std::vector<std::uint8_t> Script(const Code& code, const std::string& defaultClass = "gen",
                                 const std::string& privateClass = "gen", std::int16_t ends = 0) {
  ScriptBuilder s;
  // Every script gets the same header, with default class, private class (the `true` marks it) and
  // public "basic", so each case below differs only in the part it names.
  s.Default(defaultClass).Class(privateClass, true).Class("basic");
  code(s);
  // ENDS closes every script and its word is `ends`: a nonzero one makes the "word of ENDS" case,
  // whose first difference is instruction 3, after PUSHT and POPV.
  s.Sht(ENDS, ends);
  return s.Bytes();
}

// The fixture adds nothing: `g` from GeneratedTreeTest gives the tree and module that
// RefusedConstructNamesWhatAndWhere packs its script into.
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
  // Instructions count from 1: in `plain`, PUSHT is 1, POPV is 2 and ENDS is 3. A short of -1
  // differs from an int of 0xFFFF at instruction 1, because the short reads as 0xFFFFFFFF, as
  // PUSHT -2 reads as 0xFFFFFFFE below.
  const std::vector<Case> cases = {
      {"the same bytes", Script(plain), Script(plain), ScriptMatch::Same, 0},
      {"a short pushed as an int of the same value", Script(plain),
       Script([](ScriptBuilder& s) {
         // The same value in a wider operand is Equivalent, not Same, so a caller can tell a form
         // change from identical bytes.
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
         // Only the variable index changes, from 0 to 1, so the first difference is POPV,
         // instruction 2.
         s.Hnd(POPV, 0, 1);
       }),
       ScriptMatch::Different, 2},
      {"the word of JSR", Script([](ScriptBuilder& s) {
         s.Str(PUSTR, "other");
         // JSR's word is compared too: 5 against 0 makes JSR, instruction 2 after PUSTR, the first
         // difference.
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
         // The extra POPV stands where the stored script has ENDS, so instruction 3 is where they
         // part.
         plain(s);
         s.Hnd(POPV, 0, 0);
       }),
       ScriptMatch::Different, 3},
  };
  for (const Case& c : cases) {
    const ScriptComparison r = CompareCompiledScripts(c.stored, c.fresh);
    EXPECT_EQ(r.Match, c.match) << c.what;
    // `instruction` is checked only for Different; Same and Equivalent cases carry 0 there.
    if (c.match == ScriptMatch::Different) {
      EXPECT_EQ(r.Instruction, c.instruction) << c.what;
    }
    // The comparison does not depend on the side.
    EXPECT_EQ(CompareCompiledScripts(c.fresh, c.stored).Match, c.match) << c.what;
  }
  std::vector<std::uint8_t> tail = Script(plain);
  tail.push_back(0x12);
  tail.push_back(0x34);
  // Bytes after ENDS alone make the scripts Different, though every instruction matches.
  EXPECT_EQ(CompareCompiledScripts(Script(plain), tail).Match, ScriptMatch::Different) << "bytes after ENDS";
  // A byte the values leave that is not 0: the same values, other bytes.
  const auto aligned = Script([](ScriptBuilder& s) { s.Int(PUINT, 7); });
  auto filled = aligned;
  // Twelve bytes from `code`: 2 of opcode, 2 of alignment, 4 of value, then ENDS's 2 of opcode and
  // 2 of word. The assert confirms the count by finding PUINT at code + 1, and code + 3 is the
  // second alignment byte.
  const std::size_t code = aligned.size() - 12;  // PUINT's opcode, two bytes of alignment, the value, ENDS
  ASSERT_EQ(filled[code + 1], PUINT);
  filled[code + 3] = 0x01;
  EXPECT_EQ(CompareCompiledScripts(aligned, filled).Match, ScriptMatch::Different) << "an alignment byte";
}

// The reader gives each instruction its values as the table shapes them,
// at the offsets the layout aligns them to.
TEST_F(ScriptStoreCheckTest, TheReaderTakesEveryOperandKind) {
  ScriptBuilder s;
  s.Default("gen").Class("gen", true).Class("basic");
  s.Sht(PUSHT, -2);
  s.Int(PUINT, 0x12345678);
  s.Dbl(PUDBL, 1.5);
  s.Str(PUSTR, "ab");
  s.ShtHnd(PAVAL, 3, 1, 2);
  s.Op(ADD);
  s.Sht(EVSET, 0xBA);
  s.Sht(NOP, 1);
  s.Branch(BRA, 1);
  s.Sht(ENDS, 0);
  std::vector<std::uint8_t> bytes = s.Bytes();
  // Two bytes after ENDS become the tail that the checks at the end expect.
  bytes.insert(bytes.end(), {0xAB, 0xCD});
  const auto code = ReadScriptCode(bytes, nullptr);
  ASSERT_TRUE(code);
  EXPECT_EQ(code->Header.DefaultClass, "gen");
  struct Expected {
    std::uint16_t opcode;
    std::size_t offset;
    OperandKind kind;
    std::string text;
  };
  // Offsets follow the alignment: PUINT's value is padded to 8, so PUDBL starts at 12, and its
  // double is padded to 16, so PUSTR starts at 24. From there ENDS ends at 58, which is
  // TailOffset.
  const std::vector<Expected> expected = {
      {PUSHT, 0, OperandKind::Number, "PUSHT 0xFFFFFFFE"},  // as the listing writes it: -1 alone in decimal
      {PUINT, 4, OperandKind::Number, "PUINT 0x12345678"},
      {PUDBL, 12, OperandKind::Real, "PUDBL 1.500000"},
      {PUSTR, 24, OperandKind::Text, "PUSTR \"ab\""},  // length, "ab", zero, a pad byte: 32
      {PAVAL, 32, OperandKind::Variable, "PAVAL 0x3 1:2"},
      {ADD, 40, OperandKind::None, "ADD"},
      {EVSET, 42, OperandKind::None, "EVSET 0xBA"},
      {NOP, 46, OperandKind::Number, "NOP 0x1"},
      {BRA, 50, OperandKind::Branch, "BRA -9"},
      {ENDS, 54, OperandKind::Number, "ENDS 0x0"},
  };
  ASSERT_EQ(code->Instructions.size(), expected.size());
  for (std::size_t k = 0; k < expected.size(); ++k) {
    const CodeInstruction& r = code->Instructions[k];
    EXPECT_EQ(r.Opcode, expected[k].opcode) << k;
    EXPECT_EQ(r.Offset, expected[k].offset) << k;
    EXPECT_EQ(r.Kind, expected[k].kind) << k;
    EXPECT_EQ(InstructionText(r), expected[k].text) << k;
    // ZeroFill holds for every instruction because the builder leaves each pad byte at zero.
    EXPECT_TRUE(r.ZeroFill) << k;
  }
  // BRA's word is 0xFFF7, which is -9 as a short, and BranchTarget turns it at the ninth
  // instruction into 1, where Branch(BRA, 1) aimed.
  EXPECT_EQ(BranchTarget(code->Instructions[8], 9), 1);
  EXPECT_EQ(UnsignedOperand(code->Instructions[0]), 0xFFFEu);
  EXPECT_EQ(UnsignedOperand(code->Instructions[8]), 0xFFF7u);
  // The opcode of any instruction, of the bytes after ENDS, and none past them.
  EXPECT_EQ(OpcodeAt(*code, 9), ENDS);
  // Index 10 reads the tail's two bytes high first as 0xABCD; 11 lies past everything and gives
  // -1.
  EXPECT_EQ(OpcodeAt(*code, 10), 0xABCD);
  EXPECT_EQ(OpcodeAt(*code, 11), -1);
  EXPECT_TRUE(code->Whole);
  EXPECT_EQ(code->TailOffset, 58u);
  EXPECT_EQ(code->Tail, (std::vector<std::uint8_t>{0xAB, 0xCD}));

  // Cut inside the real: what was read, then the rest as it is.
  const std::size_t codeStart = code->Header.CodeStart;
  // The cut at code offset 20 lands inside PUDBL's double (16 to 23). So two instructions are
  // read, the tail starts at 12 and holds 20 - 12 = 8 bytes, and OpcodeAt still finds PUDBL there.
  const std::vector<std::uint8_t> cut(bytes.begin(), bytes.begin() + static_cast<std::ptrdiff_t>(codeStart + 20));
  const auto broken = ReadScriptCode(cut, nullptr);
  ASSERT_TRUE(broken);
  EXPECT_FALSE(broken->Whole);
  EXPECT_EQ(broken->Instructions.size(), 2u);
  EXPECT_EQ(broken->TailOffset, 12u);
  EXPECT_EQ(broken->Tail.size(), 8u);
  EXPECT_EQ(OpcodeAt(*broken, 2), PUDBL);  // the instruction cut
  std::string error;
  // Ten zero bytes give no code at all, only an error text through the pointer that earlier calls
  // left null.
  EXPECT_FALSE(ReadScriptCode(std::vector<std::uint8_t>(10, 0), &error));
  EXPECT_FALSE(error.empty());
}

// What the source of a script cannot express, as a job says it.
TEST_F(ScriptStoreCheckTest, RefusedConstructNamesWhatAndWhere) {
  const auto stored = Script([](ScriptBuilder& s) {
    s.Str(PUSTR, "other");
    // The offset in the expected text follows from PUSTR "other": 2 bytes of opcode, 2 of length,
    // 5 characters and a zero put JSR at 0x000A.
    s.Sht(JSR, 5);
  });
  TTreeNode* node = PackedFile(g.tree, g.module, "main.cpi", stored);
  auto script = TMHWScript::Create(node, false, nullptr);
  ASSERT_TRUE(script && Decompile(*script, {}));
  EXPECT_EQ(LeftAsItWasText(RefusedConstruct(script->Source)),
            "left as it was: its source cannot express JSR at code offset 0x000A: the word 0x0005 before its operand "
            "has no source form.");
  // A source of plain statements names no construct and gives the empty string.
  EXPECT_EQ(RefusedConstruct({"#Script main()", "{", "\tx = 1;", "}"}), "");
}

}  // namespace
}  // namespace vespera
