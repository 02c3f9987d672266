#include <gtest/gtest.h>

#include <algorithm>

#include "base/tables/InstructionTable.h"
#include "base/tables/VariableTypes.h"
#include "scripts/model/Decompiler.h"
#include "scripts/model/PCodeAssembler.h"
#include "scripts/model/ScriptCode.h"
#include "scripts/model/ScriptObject.h"
#include "scripts/model/testing/ScriptGenerator.h"
#include "scripts/model/testing/ScriptTree.h"
#include "scripts/model/tests/GeneratedTreeTest.h"

namespace vespera {
namespace {

using namespace script_testing;

// Adds to the generated-tree fixture a helper that turns an assembler listing into a stored
// script.
class Decompiler : public GeneratedTreeTest {
 protected:
  // Assembles `lines` as script `name` of module "gen" and stores it there.
  TTreeNode* Store(const std::string& name, const std::vector<std::string>& lines, std::vector<std::uint8_t>* bytes) {
    std::vector<std::string> messages;
    const auto out = AssembleScript(g.module, name, lines, nullptr, messages);
    // The streamed message is only built when the check fails.
    EXPECT_EQ(out.Errors, 0) << messages.front();
    // `bytes` is optional; callers that need only the node pass nullptr.
    if (bytes) *bytes = out.Bytes;
    // The file is stored even when assembly reported errors, with whatever bytes came out.
    return PackedFile(g.tree, g.module, name + ".cpi", out.Bytes);
  }
};

// An empty class name, no class table and four zero code bytes, which the listing reads as one
// `ENDS 0`.
TEST_F(Decompiler, ScriptWithoutClassesListsHeaderAndCode) {
  TTreeNode* node = PackedFile(g.tree, g.module, "bare.cpi", ScriptBytes("", {}, {0, 0, 0, 0}));
  // The second argument turns dialogs on, as the class-error test below relies on.
  auto script = TMHWScript::Create(node, true, nullptr);
  ASSERT_TRUE(script);
  ASSERT_TRUE(Decompile(*script, {}));
  ASSERT_GE(script->Source.size(), 3u);
  EXPECT_EQ(script->Source[0], "#Script bare()");
  EXPECT_EQ(script->Source[1], "{");
  // Index 2 is the first instruction, after the header and the opening brace; the "code:" field
  // shows the instruction's table index, as the edited entries 0x3A and 0x3B show in a later test.
  EXPECT_EQ(script->PCode[2], "\tENDS\t0x0\t// code: 0000 | End Script");
  EXPECT_EQ(script->PCode.back(), "}");
  // The last message is always the error count, even when nothing went wrong.
  EXPECT_EQ(script->Messages.back(), "  0 Errors");
}

TEST_F(Decompiler, UnknownInstructionsAreCountedAsWarnings) {
  // The two words before the final `ENDS` are expected to read as unknown instructions, one
  // warning each.
  TTreeNode* node = PackedFile(g.tree, g.module, "w.cpi", ScriptBytes("", {}, {0x0F, 0xFF, 0x0F, 0xFE, 0, 0, 0, 0}));
  auto script = TMHWScript::Create(node, false, nullptr);
  ASSERT_TRUE(script);
  ASSERT_TRUE(Decompile(*script, {true, true}));
  ASSERT_GE(script->Messages.size(), 2u);
  // `rfind(prefix, 0) == 0` is a starts-with check.
  EXPECT_EQ(script->Messages[0].rfind("Warning Message, Line ", 0), 0u) << script->Messages[0];
  // The counts come last: warnings second to last, errors last.
  EXPECT_EQ(script->Messages[script->Messages.size() - 2], "  2 Warnings");
  EXPECT_EQ(script->Messages.back(), "  0 Errors");
}

TEST_F(Decompiler, StringsEscapedInBothListings) {
  std::vector<std::uint8_t> bytes;
  // The assembler receives the text already escaped; the listing must write the quote and the
  // backslash back in the same escaped form.
  TTreeNode* node = Store("s", {"#Script s()", "{", "\tPUSTR\tsay \"hi\"\\nnow", "\tPOP", "\tENDS\t0", "}"}, &bytes);
  auto script = TMHWScript::Create(node, true, nullptr);
  ASSERT_TRUE(Decompile(*script, {}));
  EXPECT_EQ(script->PCode[2], "\tPUSTR\tsay \"hi\"\\nnow\t// code: 0008 | Push String");
}

TEST_F(Decompiler, InvalidVariablesAreReportedAndNamed) {
  // Class `gen` is declared, but one variable the code names has no name in it.
  TTreeNode* node = PackedFile(g.tree, g.module, "v.cpi",
                               ScriptBytes("gen", {{"gen", 0x6C}}, {0, 11, 0, 0, 0, 0, 0, 99, 0, 12, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0}));
  auto script = TMHWScript::Create(node, false, nullptr);
  ASSERT_TRUE(Decompile(*script, {}));
  // The invented name carries the variable's number in four hex digits.
  EXPECT_NE(script->PCode[5].find("\tPUSHV\tgen.UnknownVariable0063\t"), std::string::npos) << script->PCode[5];
  EXPECT_EQ(script->Messages[0], "Error Message, Line 6:  Invalid Variable gen.UnknownVariable0063");
  EXPECT_EQ(script->Messages.back(), "  1 Error");
}

// With dialogs, a class that cannot be found is one error of the run, as
// every variable that cannot be named is.
TEST_F(Decompiler, ClassesNotFoundCountAsErrors) {
  TTreeNode* node = PackedFile(g.tree, g.module, "c.cpi",
                               ScriptBytes("gen", {{"gen", 0x6C}, {"missing", 0}},
                                           {0, 11, 0, 0, 0, 1, 0, 0, 0, 11, 0, 0, 0, 0, 0, 99, 0, 100, 0, 12, 0, 0, 0, 0, 0, 0, 0, 0}));
  // With dialogs, the three errors are the missing class plus the two variables that cannot be
  // named; without dialogs only those two remain.
  auto script = TMHWScript::Create(node, true, nullptr);
  ASSERT_TRUE(script);
  ASSERT_TRUE(Decompile(*script, {true, true}));
  // The class report comes first, ahead of the variable errors.
  EXPECT_EQ(script->Messages[0], "The class \"missing\" can't be found!");
  EXPECT_EQ(script->Messages[script->Messages.size() - 2], "  0 Warnings");
  EXPECT_EQ(script->Messages.back(), "  3 Errors");
  // Without dialogs the class is neither reported nor counted.
  script = TMHWScript::Create(node, false, nullptr);
  ASSERT_TRUE(Decompile(*script, {}));
  EXPECT_EQ(script->Messages.back(), "  2 Errors");
}

TEST_F(Decompiler, TruncatedScriptsGiveAMessageAndNoListing) {
  std::vector<std::uint8_t> bytes;
  Store("t", {"#Script t()", "{", "\tPUINT\t5", "\tPUSTR\tabcdef", "\tENDS\t0", "}"}, &bytes);
  // Every prefix from 20 bytes up to 5 bytes short of the whole is tried.
  for (std::size_t cut = 20; cut + 4 < bytes.size(); ++cut) {
    // The cast to long is for iterator arithmetic.
    TTreeNode* node = PackedFile(g.tree, g.module, "t.cpi", std::vector<std::uint8_t>(bytes.begin(), bytes.begin() + static_cast<long>(cut)));
    auto script = TMHWScript::Create(node, false, nullptr);
    ASSERT_TRUE(script);
    if (!Decompile(*script, {})) {
      EXPECT_TRUE(script->Source.empty());
      EXPECT_TRUE(script->PCode.empty());
      EXPECT_FALSE(script->Messages.empty());
    }
  }
}

// A table read from an edited asm_inst.ini may lay instructions out as the
// shipped one does not: a number operand on an entry of another type, a
// word of one byte. The store check's reader and the decompiler read them
// alike, and neither reads a byte past the word.
TEST_F(Decompiler, EditedTableLayoutsReadAlikeByCheckAndDecompiler) {
  // Copies a table entry on construction and writes it back in its destructor, so the edits below
  // are undone even when an ASSERT returns early; `at` is declared before `saved`, so it is set
  // before `saved` is read from it.
  struct Restore {
    std::size_t at;
    TAsmInstr saved = InstructionTable[at];
    ~Restore() { InstructionTable[at] = saved; }
  } restoreCall{0x3A}, restoreWord{0x3B};
  TAsmInstr& call = InstructionTable[0x3A];
  // The comma operator chains the field writes into one statement.
  call.name = "XCALL", call.type = "system", call.par = "int", call.parlen = 2, call.comment = "x", call.Undefined = 0;
  TAsmInstr& worded = InstructionTable[0x3B];
  // An `oplen` of 3 is the two opcode bytes plus a one-byte word, so `XWORD` at offset 4 ends at
  // 7.
  worded.name = "XWORD", worded.type = "secondary", worded.oplen = 3, worded.comment = "y", worded.Undefined = 0;
  // XCALL 0x102 at 0, XWORD with the word 7 at 4, ENDS 0 at 7.
  const std::vector<std::uint8_t> bytes = ScriptBytes("", {}, {0x00, 0x3A, 0x01, 0x02, 0x00, 0x3B, 0x07, 0, 0, 0, 0});

  const auto code = ReadScriptCode(bytes, nullptr);
  ASSERT_TRUE(code);
  ASSERT_EQ(code->Instructions.size(), 3u);
  // `XCALL` has an int operand two bytes wide, so it spans offsets 0 to 3 and `XWORD` starts at 4.
  EXPECT_EQ(InstructionText(code->Instructions[0]), "XCALL 0x102");
  EXPECT_EQ(InstructionText(code->Instructions[1]), "XWORD 0x7");
  EXPECT_EQ(code->Instructions[2].Offset, 7u);
  EXPECT_TRUE(code->Whole);

  auto script = TMHWScript::Create(PackedFile(g.tree, g.module, "x.cpi", bytes), false, nullptr);
  ASSERT_TRUE(script);
  ASSERT_TRUE(Decompile(*script, {}));
  ASSERT_GE(script->PCode.size(), 5u);
  EXPECT_EQ(script->PCode[2], "\tXCALL\t0x102\t// code: 003A | x");
  EXPECT_EQ(script->PCode[3], "\tXWORD\t0x7\t// code: 003B | y");
  EXPECT_EQ(script->PCode[4], "\tENDS\t0x0\t// code: 0000 | End Script");
  // The word is kept in the code listing but is reported because the source listing has no way to
  // write it.
  EXPECT_TRUE(std::any_of(script->Messages.begin(), script->Messages.end(), [](const std::string& m) {
    return m.ends_with(":  XWORD at code offset 0x0004: the word 0x0007 before its operand has no source form.");
  }));

  // Cut inside XWORD's word: the reader stops at it, the decompiler fails
  // on it.
  const std::vector<std::uint8_t> cut(bytes.begin(), bytes.end() - 5);
  // Dropping the last five bytes removes the word and the final `ENDS`, leaving `XWORD`'s opcode
  // with nothing after it.
  const auto broken = ReadScriptCode(cut, nullptr);
  ASSERT_TRUE(broken);
  EXPECT_FALSE(broken->Whole);
  EXPECT_EQ(OpcodeAt(*broken, 1), 0x3B);
  // -1 means there is no instruction at that index.
  EXPECT_EQ(OpcodeAt(*broken, 2), -1);
  auto cutScript = TMHWScript::Create(PackedFile(g.tree, g.module, "x.cpi", cut), false, nullptr);
  ASSERT_TRUE(cutScript);
  EXPECT_FALSE(Decompile(*cutScript, {}));
  ASSERT_FALSE(cutScript->Messages.empty());
  EXPECT_TRUE(cutScript->Messages.back().ends_with(":  The script ends inside an instruction."))
      << cutScript->Messages.back();
}

// A table may give branches a distance of any width. The assembler writes
// it signed over its bytes, and the reader and the decompiler read it so:
// a distance back comes back, one the width cannot hold is no code.
TEST_F(Decompiler, BranchDistancesAreSignedAtEveryWidth) {
  // The label before the first instruction, a branch over the next one, a branch back to the first.
  const std::vector<std::string> lines = {"#Script wide()", "{",        "lbl_1:", "\tPUSHT\t1",
                                          "\tBRA\tlbl_4",   "\tBRA\tlbl_1", "lbl_4:", "\tENDS\t0", "}"};
  for (const int width : {1, 2, 4, 8}) {
    SCOPED_TRACE(width);
    // Every jump and loop entry gets the same operand width, so `BRA` follows it.
    for (TAsmInstr& e : InstructionTable)
      if (e.type == "jump" || e.type == "loop") e.parlen = width;
    std::vector<std::uint8_t> bytes;
    TTreeNode* node = Store("wide", lines, &bytes);
    const auto code = ReadScriptCode(bytes, nullptr);
    ASSERT_TRUE(code);
    ASSERT_EQ(code->Instructions.size(), 4u);
    // The forward branch is stored as +1 and the backward one as -3, and both must survive sign
    // extension at every width.
    EXPECT_EQ(code->Instructions[1].Value, 1);
    EXPECT_EQ(code->Instructions[2].Value, -3);
    EXPECT_EQ(BranchTarget(code->Instructions[2], 3), 1);
    EXPECT_TRUE(code->Instructions[2].ZeroFill);
    // The decompiler's listing gives the same code back.
    auto script = TMHWScript::Create(node, true, nullptr);
    ASSERT_TRUE(script);
    ASSERT_TRUE(Decompile(*script, {}));
    std::vector<std::string> messages;
    const auto again = AssembleScript(node, "wide", script->PCode, nullptr, messages);
    ASSERT_EQ(again.Errors, 0) << messages.front();
    EXPECT_EQ(again.Bytes, bytes);
  }
  // A distance past the width, either way, is an error, not another branch.
  struct Far {
    int width;
    std::string distance;
  };
  // Each distance is one step past the signed range of its width: 1 byte holds -128..127, 2 bytes
  // hold -32768..32767, and 4 bytes reach at most 2147483647 (40000 is well past it).
  for (const Far& f : {Far{1, "128"}, Far{1, "-129"}, Far{2, "40000"}, Far{2, "-32769"}, Far{4, "2147483648"}}) {
    for (TAsmInstr& e : InstructionTable)
      if (e.type == "jump" || e.type == "loop") e.parlen = f.width;
    std::vector<std::string> messages;
    const auto out = AssembleScript(g.module, "far", {"#Script far()", "{", "\tBRA\t" + f.distance, "\tENDS\t0", "}"},
                                    nullptr, messages);
    // An overflowing distance produces no bytes at all, rather than a wrapped branch.
    EXPECT_TRUE(out.Bytes.empty()) << f.width << " " << f.distance;
    ASSERT_FALSE(messages.empty());
    EXPECT_EQ(messages[0], "Error Message, Line 3:  Label Too Far") << f.distance;
  }
}

// Compiled script -> code listing -> assembler gives the same bytes.
TEST_F(Decompiler, GeneratedScriptsRoundTripThroughTheCodeListing) {
  // The fixed seed makes every run generate the same 40 listings, from 50 to 440 lines long.
  std::mt19937 rng(1801);
  for (int round = 0; round < 40; ++round) {
    const std::string name = "s" + std::to_string(round);
    std::vector<std::uint8_t> bytes;
    TTreeNode* node = Store(name, GenerateListing(rng, name, 50 + round * 10), &bytes);
    auto script = TMHWScript::Create(node, true, nullptr);
    ASSERT_TRUE(script);
    ASSERT_TRUE(Decompile(*script, {})) << script->Messages.front();
    std::vector<std::string> messages;
    const auto again = AssembleScript(node, name, script->PCode, nullptr, messages);
    ASSERT_EQ(again.Errors, 0) << messages.front();
    ASSERT_EQ(again.Bytes, bytes) << name;
  }
}

// Source lines of small listings: constant names, compound assignments,
// parameters, spare argument marks of a call, method markers.
TEST_F(Decompiler, SourceLinesOfSmallListings) {
  // `line` indexes `Source`: 0 is the header, which gains any parameters, and 5 is the first
  // statement after the class directives.
  struct Case {
    std::vector<std::string> code;
    bool names;
    std::size_t line;  // index in Source
    const char* want;
  };
  const Case cases[] = {
      {{"\tPUINT\t-1", "\tPOPV\tCOUNT"}, true, 5, "\tgen.COUNT = $E_FAILED;"},
      {{"\tPUINT\t-1", "\tPOPV\tCOUNT"}, false, 5, "\tgen.COUNT = -1;"},
      {{"\tPUSHV\tCOUNT", "\tPUINT\t4", "\tADD", "\tPOPV\tCOUNT"}, false, 5, "\tgen.COUNT += 0x4;"},
      {{"\tPUSHV\tCOUNT", "\tPUSHV\tFLAG", "\tOR", "\tPOPV\tCOUNT"}, false, 5, "\tgen.COUNT ||= gen.FLAG;"},
      {{"\tPOPV\tCOUNT", "\tMODADV\tFLAG", "\tPUINT\t1", "\tPOPV\tTOTAL"}, false, 0,
       "#Script e(INTEGER gen.COUNT, INTEGER *gen.FLAG)"},
      {{"\tPOPV\tCOUNT", "\tPUINT\t1", "\tPOPV\tTOTAL"}, false, 5, "\tgen.TOTAL = 0x1;"},
      {{"\tPAVAL\tCOUNT", "\tWrite_Trace"}, false, 5, "\tWrite_Trace(gen.COUNT);"},
      {{"\tNOP\t26", "\tHLT\t26"}, false, 5, "\tMethod(0x001A); //#001A"},
      {{"\tNOP\t26", "\tHLT\t26"}, false, 6, "\tEndMethod(0x001A);"},
      {{"\tPAINT\t1", "\tPASTR\tx", "\tWrite_Trace"}, true, 5, "\tWrite_Trace($TraceMessCat_01, \"x\");"},
      {{"\tPUADV\tMEM", "\tPOPV\tCOUNT"}, false, 5, "\tgen.COUNT = &gen.MEM;"},
      {{"\tPUSHV\tFLAG", "\tPUSTR\tsub", "\tJSR"}, false, 5, "\tJSR(\"sub\", gen.FLAG);"},
      {{"\tPASTR\tmain", "\tPUINT\t2", "\tPUINT\t3", "\tEVSET"}, false, 5, "\tEVSET(\"main\", 0x2, 0x3);"},
      {{"\tRET"}, false, 5, "\t Return;"},
      {{"\t_ERROR_NOT_AVAIL_2BA"}, false, 5, "\t_ERROR_NOT_AVAIL_2BA();"},
  };
  for (const Case& c : cases) {
    // The class directives make `gen` the class of bare names such as `COUNT`, which is why the
    // expected texts read `gen.COUNT`.
    std::vector<std::string> lines = {"#Script e()", "{", "#Default Class Gen", "#Private Class Gen", ""};
    lines.insert(lines.end(), c.code.begin(), c.code.end());
    lines.insert(lines.end(), {"\tENDS\t0", "}"});
    TTreeNode* node = Store("e", lines, nullptr);
    auto script = TMHWScript::Create(node, false, nullptr);
    ASSERT_TRUE(script);
    DecompileOptions options;
    options.NameConstants = c.names;
    // `NameConstants` decides whether -1 prints as `$E_FAILED` or as the number.
    ASSERT_TRUE(Decompile(*script, options));
    ASSERT_GT(script->Source.size(), c.line) << c.want;
    EXPECT_EQ(script->Source[c.line], c.want) << c.code.front();
  }
}

TEST_F(Decompiler, DecompileToSourceForComparingAndSearching) {
  TTreeNode* node = Store("find", {"#Script find()", "{", "\tPUSTR\tneedle", "\tPOP", "\tENDS\t0", "}"}, nullptr);
  const std::vector<std::string> source = DecompileToSource(*node);
  ASSERT_FALSE(source.empty());
  EXPECT_EQ(source[0], "#Script find()");
  TTreeNode* junk = PackedFile(g.tree, g.module, "junk.cpi", {1, 2});
  // A two-byte file cannot be read, and the result is an empty vector rather than a failure.
  EXPECT_TRUE(DecompileToSource(*junk).empty());
}

}  // namespace
}  // namespace vespera
