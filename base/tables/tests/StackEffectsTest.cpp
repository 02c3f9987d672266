// The stack a run of instructions leaves, summed from asm_inst.ini's pop and
// push: what the store judges a written statement by.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "base/tables/InstructionTable.h"
#include "base/tables/Opcodes.h"
#include "base/tables/StackEffects.h"

namespace vespera {
namespace {

// Loads the test data's asm_inst.ini into the shared global table before each test, because
// StackUseOf reads pop and push from it, and resets the table after.
class StackEffects : public ::testing::Test {
 protected:
  void SetUp() override {
    ResetInstructionTable();
    ASSERT_TRUE(LoadInstructionTable(VESPERA_TEST_SOURCE_DIR "/data/INIs/asm_inst.ini").ok);
  }
  void TearDown() override { ResetInstructionTable(); }
};

TEST_F(StackEffects, ARunIsSummedFromTheTable) {
  using namespace op;
  struct Case {
    const char* what;
    std::vector<int> code;
    // Expected Left and Lowest; negative means values taken that the run never pushed. For {JSR}
    // alone, Lowest becomes min(0, -1) = -1 and Left min(-1, 0) = -1.
    int left, lowest;
    // False where StackBalanceOf must give up: at a loop, at an unknown entry, or at a call
    // finding a value not handed over.
    bool known = true;
  };
  // Numbers 119, 121 and 60 have no enumerator, so they are written as literals; 60 lies past the
  // last primary opcode, 57, and gives an unknown balance.
  const std::vector<Case> cases = {
      {"an assignment", {PUSHV, PUINT, ADD, POPV}, 0, 0},
      {"a value-returning call alone", {GTRIGO}, 1, 0},
      {"an operator given one more", {PUSHV, PUINT, 121 /* ENT */, POPV}, 1, 0},
      {"an operator given one fewer", {PUSHV, 119 /* MIN */, POPV}, -1, -1},
      {"a store without its value", {POPV}, -1, -1},
      {"a system call of constants", {PAINT, PASTR, Write_Trace}, 0, 0},
      {"a system call with fewer than its parameters", {PAINT, Write_Trace}, 0, 0},
      {"a computed argument moved over", {PUSHV, PUINT, ADD, PAMOV, PASTR, Write_Trace}, 0, 0},
      {"a value handed over, then negated", {PAVAL, NEG, PAMOV, Write_Trace}, 0, 0},
      {"EVSET names its script as a parameter", {PASTR, PUINT, PUINT, EVSET}, 0, 0},
      {"EVSET given a not", {PASTR, PUSHV, LOGNO, PUINT, EVSET}, 0, 0},
      {"a double negation handed over", {PAINT, NEG, PAMOV, Write_Trace}, 0, 0},
      {"a not in a sum moved over", {PUSHV, LOGNO, PUINT, ADD, PAMOV, PAINT, Write_Trace}, 0, 0},
      {"an address of an element moved over", {PUINT, PUDBL, PUADV, ADD, IN2, PAMOV, Write_Trace}, 0, 0},
      // A call finding a value never moved to its parameter list: the
      // table does not tell whether the call takes it.
      {"a not as an argument, never moved", {PUSHV, LOGNO, PAINT, Write_Trace}, 1, 0, false},
      {"a not of a string as the last argument", {PAINT, PUSTR, LOGNO, Write_Trace}, 1, 0, false},
      {"a not of an element, never moved", {PUINT, IN1, TOVAL, LOGNO, PAINT, Write_Trace}, 1, 0, false},
      {"a not of a string, a comparison and an address element",
       {PUSTR, LOGNO, PUSHV, LOGNO, PUINT, NEG, LOGLE, PAMOV, PUINT, PUDBL, PUADV, ADD, IN2, PAMOV, Write_Trace},
       1, 0, false},
      {"a value beneath a call's arguments", {GTRIGO, PAINT, Write_Trace}, 1, 0, false},
      {"the abs statement", {PUSHV, DUP, TBGE, NEG}, 1, 0},
      {"a comment", {BRA, NOP, PUSTR, POP}, 0, 0},
      {"a script called", {PUSTR, PUINT, JSR}, 0, 0},
      {"a script called without its name", {JSR}, -1, -1},
      {"a loop", {PUSHT, PLOOP}, 1, 0, false},
      {"no entry", {60}, 0, 0, false},
  };
  for (const Case& c : cases) {
    const StackBalance b = StackBalanceOf(c.code);
    EXPECT_EQ(b.Known, c.known) << c.what;
    // An unknown result returns at the instruction it cannot judge, so Left and Lowest hold only a
    // partial sum and are not compared; {PUSHT, PLOOP} stops at PLOOP.
    if (!c.known) continue;
    EXPECT_EQ(b.Left, c.left) << c.what;
    EXPECT_EQ(b.Lowest, c.lowest) << c.what;
    // Even must agree with the two counts, and is true only for known runs.
    EXPECT_EQ(b.Even(), c.left == 0 && c.lowest == 0) << c.what;
  }
}

}  // namespace
}  // namespace vespera
