// Two compiled scripts compared instruction by instruction: what counts as the same code, and where
// a difference is named when the operands' layout (alignment, texts, the word after EVSET and
// EVCLR, the handle after PAVAL) decides where the next instruction starts.
#include "zetra/script/CodeComparison.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "zetra/script/testing/ScriptBuilder.h"
#include "zetra/tables/Opcodes.h"

namespace zetra {
namespace {

using Build = std::function<void(zetra_test::ScriptBuilder&)>;

std::vector<std::uint8_t> Script(const Build& build) {
  zetra_test::ScriptBuilder s;
  s.Default("Basic").Class("Basic");
  build(s);
  s.Sht(kENDS, 0);
  return s.Bytes();
}

struct Case {
  const char* Name;
  Build First, Second;
  CodeMatch Match;
  const char* Difference;  // DescribeDifference, "" unless Different
};

TEST(CodeComparison, NamesTheFirstDifferenceAfterEveryOperandLayout) {
  const ClassTable classes;
  const Case cases[] = {
      {"the same bytes", [](auto& s) { s.Sht(kPUSHT, 7); }, [](auto& s) { s.Sht(kPUSHT, 7); }, CodeMatch::Same, ""},
      {"a short pushed as an int", [](auto& s) { s.Sht(kPUSHT, -2); }, [](auto& s) { s.Int(kPUINT, -2); },
       CodeMatch::Equivalent, ""},
      {"a short handed over as an int", [](auto& s) { s.Sht(kPASHT, 9); }, [](auto& s) { s.Int(kPAINT, 9); },
       CodeMatch::Equivalent, ""},
      {"a float pushed as a double", [](auto& s) { s.Dbl(kPUFLT, 2.5); }, [](auto& s) { s.Dbl(kPUDBL, 2.5); },
       CodeMatch::Equivalent, ""},
      {"another value", [](auto& s) { s.Sht(kPUSHT, 5); }, [](auto& s) { s.Int(kPUINT, 6); }, CodeMatch::Different,
       "instruction 1 at code offset 0x0000: PUSHT SHT 5 comes back as PUINT INT 0x6"},
      {"after an int's alignment",
       [](auto& s) {
         s.Sht(kPUSHT, 1);
         s.Int(kPUINT, 2);
         s.Sht(kPUSHT, 3);
       },
       [](auto& s) {
         s.Sht(kPUSHT, 1);
         s.Int(kPUINT, 2);
         s.Sht(kPUSHT, 4);
       },
       CodeMatch::Different, "instruction 3 at code offset 0x000C: PUSHT SHT 3 comes back as PUSHT SHT 4"},
      {"after a double's alignment",
       [](auto& s) {
         s.Sht(kPUSHT, 1);
         s.Dbl(kPUDBL, 0.5);
         s.Op(kADD);
       },
       [](auto& s) {
         s.Sht(kPUSHT, 1);
         s.Dbl(kPUDBL, 0.5);
         s.Op(kSUB);
       },
       CodeMatch::Different, "instruction 3 at code offset 0x0010: ADD comes back as SUB"},
      {"after a text of odd length",
       [](auto& s) {
         s.Str(kPUSTR, "abc");
         s.Op(kPOP);
       },
       [](auto& s) {
         s.Str(kPUSTR, "abc");
         s.Op(kRET);
       },
       CodeMatch::Different, "instruction 2 at code offset 0x0008: POP comes back as RET"},
      {"after a text of even length",
       [](auto& s) {
         s.Str(kPUSTR, "abcd");
         s.Op(kPOP);
       },
       [](auto& s) {
         s.Str(kPUSTR, "abcd");
         s.Op(kRET);
       },
       CodeMatch::Different, "instruction 2 at code offset 0x000A: POP comes back as RET"},
      {"a text of another length", [](auto& s) { s.Str(kPUSTR, "ab"); }, [](auto& s) { s.Str(kPUSTR, "abc"); },
       CodeMatch::Different,
       "instruction 1 at code offset 0x0000: PUSTR STR of 2 bytes comes back as PUSTR STR of 3 bytes"},
      {"the word after EVSET",
       [](auto& s) {
         s.Sht(kEVSET, kEventOperand);
         s.Op(kPOP);
       },
       [](auto& s) {
         s.Sht(kEVSET, kEventOperand);
         s.Op(kRET);
       },
       CodeMatch::Different, "instruction 2 at code offset 0x0004: POP comes back as RET"},
      {"the word after EVCLR itself", [](auto& s) { s.Sht(kEVCLR, kEventOperand); },
       [](auto& s) { s.Sht(kEVCLR, 185); }, CodeMatch::Different,
       "instruction 1 at code offset 0x0000: EVCLR SHT 186 comes back as EVCLR SHT 185"},
      {"the handle after PAVAL's word",
       [](auto& s) {
         s.Sht(kPUSHT, 1);
         s.ShtHnd(kPAVAL, 0, 0, 1);
         s.Op(kPOP);
       },
       [](auto& s) {
         s.Sht(kPUSHT, 1);
         s.ShtHnd(kPAVAL, 0, 0, 1);
         s.Op(kRET);
       },
       CodeMatch::Different, "instruction 3 at code offset 0x000C: POP comes back as RET"},
      {"another handle", [](auto& s) { s.Hnd(kPUSHV, 0, 1); }, [](auto& s) { s.Hnd(kPUSHV, 0, 2); },
       CodeMatch::Different,
       "instruction 1 at code offset 0x0000: PUSHV HND <_ERROR_0000._ERROR_0001> comes back as "
       "PUSHV HND <_ERROR_0000._ERROR_0002>"},
      {"a system call and an unknown number", [](auto& s) { s.Op(kModuleLoad); }, [](auto& s) { s.Op(58); },
       CodeMatch::Different, "instruction 1 at code offset 0x0000: CALL <451, Module_Load> comes back as OP_003A"},
      {"a script that ends sooner", [](auto& s) { s.Op(kPOP); }, [](auto&) {}, CodeMatch::Different,
       "instruction 1 at code offset 0x0000: POP comes back as ENDS SHT 0"},
      // A branch is named by the label of the instruction it reaches, backward as forward; one that
      // reaches before the script's first instruction by its distance.
      {"a backward branch",
       [](auto& s) {
         s.Sht(kPUSHT, 1);
         s.Branch(kBRA, 1);
       },
       [](auto& s) {
         s.Sht(kPUSHT, 1);
         s.Branch(kTBEQ, 1);
       },
       CodeMatch::Different, "instruction 2 at code offset 0x0004: BRA OF7 L0001 comes back as TBEQ OF7 L0001"},
      {"a forward branch",
       [](auto& s) {
         s.Branch(kBRA, 3);
         s.Op(kPOP);
       },
       [](auto& s) {
         s.Branch(kTBEQ, 3);
         s.Op(kPOP);
       },
       CodeMatch::Different, "instruction 1 at code offset 0x0000: BRA OF7 L0003 comes back as TBEQ OF7 L0003"},
      {"a branch before the script",
       [](auto& s) {
         s.Sht(kPUSHT, 1);
         s.Branch(kBRA, -1);
       },
       [](auto& s) {
         s.Sht(kPUSHT, 1);
         s.Branch(kTBEQ, -1);
       },
       CodeMatch::Different, "instruction 2 at code offset 0x0004: BRA OF7 -4 comes back as TBEQ OF7 -4"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.Name);
    const CodeComparison result = CompareScriptCode(Script(c.First), Script(c.Second), classes);
    EXPECT_EQ(result.Match, c.Match);
    EXPECT_EQ(DescribeDifference(result), c.Difference);
  }
}

// The words an alignment skips are not in the listings: 0 on one side and not on the other is a
// difference, named at the instruction whose operand they come before.
TEST(CodeComparison, AlignmentWordsOtherThanZeroDiffer) {
  const ClassTable classes;
  const std::vector<std::uint8_t> clean = Script([](auto& s) {
    s.Sht(kPUSHT, 1);
    s.Int(kPUINT, 7);
  });
  std::vector<std::uint8_t> dirty = clean;
  const std::size_t code = kScriptHeaderSize + kScriptClassEntrySize;
  ASSERT_EQ(dirty[code + 6], 0);  // the word between PUINT and its int
  dirty[code + 6] = 0xAB;
  const CodeComparison result = CompareScriptCode(clean, dirty, classes);
  EXPECT_EQ(result.Match, CodeMatch::Different);
  EXPECT_EQ(DescribeDifference(result),
            "instruction 2 at code offset 0x0004: PUINT INT 0x7 comes back as PUINT INT 0x7 after bytes other than 0");
  // The same words on both sides are the same code.
  EXPECT_EQ(CompareScriptCode(dirty, dirty, classes).Match, CodeMatch::Same);
}

// A script whose last operand its code area ends inside of is not the whole script, however the
// words it lacks would read: an operand cut short is a decode error, on either side.
TEST(CodeComparison, AScriptCutShortIsNeverTheWholeOne) {
  const ClassTable classes;
  struct Case {
    const char* Name;
    Build Code;
    const char* Cut;  // the last instruction as the cut script has it
  };
  const Case cases[] = {
      {"an int without its low word", [](auto& s) { s.Int(kPUINT, 0x10000); }, "PUINT INT 0x10000"},
      {"a text without its last word", [](auto& s) { s.Str(kPUSTR, "ab"); }, "PUSTR STR of 2 bytes"},
      {"a branch without its distance", [](auto& s) { s.Branch(kBRA, 3); }, "BRA OF7 L0003"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.Name);
    zetra_test::ScriptBuilder s;
    s.Default("Basic").Class("Basic");
    s.Sht(kPUSHT, 1);
    c.Code(s);
    const std::vector<std::uint8_t> whole = s.Bytes();
    std::vector<std::uint8_t> cut(whole.begin(), whole.end() - 2);
    const std::size_t size = static_cast<std::size_t>(whole[0] << 8 | whole[1]) - 2;
    cut[0] = static_cast<std::uint8_t>(size >> 8);
    cut[1] = static_cast<std::uint8_t>(size);
    const std::string last = c.Cut;
    const CodeComparison forth = CompareScriptCode(whole, cut, classes);
    EXPECT_EQ(forth.Match, CodeMatch::Different);
    EXPECT_EQ(DescribeDifference(forth), "instruction 2 at code offset 0x0004: " + last + " comes back as " + last +
                                             " cut short by the end of the code");
    const CodeComparison back = CompareScriptCode(cut, whole, classes);
    EXPECT_EQ(back.Match, CodeMatch::Different);
    EXPECT_EQ(DescribeDifference(back), "instruction 2 at code offset 0x0004: " + last +
                                            " cut short by the end of the code comes back as " + last);
  }
}

}  // namespace
}  // namespace zetra
