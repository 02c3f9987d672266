// What a run of code does to the expression stack, summed from the tables: the values it leaves,
// the lowest it reaches, and the rules the listings read the code by (a script call takes every
// value before it, an address is one value, a system call takes nothing from the stack).
#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

#include "zetra/script/StackBalance.h"
#include "zetra/script/testing/ScriptBuilder.h"
#include "zetra/tables/Opcodes.h"

namespace {

using namespace zetra;

// An instruction and its one operand, of the kind given (none, SHT, INT, a text or a handle).
struct Op {
  std::uint16_t Number;
  int Kind = OperandNone;
  std::int32_t Value = 0;
};

std::vector<std::uint8_t> Script(const std::vector<Op>& code) {
  zetra_test::ScriptBuilder script;
  for (const Op& op : code) {
    if (op.Kind == OperandSHT)
      script.Sht(op.Number, static_cast<std::int16_t>(op.Value));
    else if (op.Kind == OperandINT)
      script.Int(op.Number, op.Value);
    else if (op.Kind == OperandSTR)
      script.Str(op.Number, "s");
    else if (op.Kind == OperandHND)
      script.Hnd(op.Number, 0, 0);
    else
      script.Op(op.Number);
  }
  script.Sht(kENDS, 0);
  return script.Bytes();
}

TEST(StackBalance, CodeIsSummedFromTheTables) {
  const Op one{kPUINT, OperandINT, 1}, variable{kPUSHV, OperandHND}, text{kPUSTR, OperandSTR};
  const Op event{kEVSET, OperandSHT, 186}, unset{kEVCLR, OperandSHT, 186}, move{kPAMOV, OperandSHT};
  const Op call{345};  // a system call of one parameter
  // clang-format off
  const struct {
    const char* What;
    std::vector<Op> Code;
    int Left, Lowest;
  } cases[] = {
      {"an assignment", {one, {kPOPV, OperandHND}}, 0, 0},
      {"a comparison left", {variable, one, {kLOGEQ}}, 1, 0},
      {"a script call of two arguments", {one, one, text, {kJSR, OperandSHT}}, 0, 0},
      {"a script call with nothing pushed", {{kJSR, OperandSHT}}, -1, -1},
      {"a system call of a parameter", {{kPAINT, OperandINT, 1}, call}, 0, 0},
      {"a value handed over by PAMOV", {one, move, call}, 0, 0},
      {"an address read", {{kPUADV, OperandHND}, one, {kPEEK}}, 1, 0},
      {"an event set, its script from the parameters", {text, move, one, one, event}, 0, 0},
      {"an event unset short of a value", {one, unset}, -1, -1},
      {"an operator statement", {one, one, one, {kMREAD}}, 0, 0},
      {"GTRIGO, a statement that leaves its value", {{kGTRIGO}}, 1, 0},
      {"a negation of nothing, then a value dropped", {{kNEG}, one, {kPOP}}, 0, -1},
      {"an element stored", {one, one, {kIN1, OperandHND}, {kPOPADR}}, 0, 0},
  };
  // clang-format on
  for (const auto& c : cases) {
    const StackBalance balance = CodeStackBalance(Script(c.Code));
    EXPECT_TRUE(balance.Known) << c.What;
    EXPECT_EQ(balance.Left, c.Left) << c.What;
    EXPECT_EQ(balance.Lowest, c.Lowest) << c.What;
  }
  // A number of no row says nothing of the stack.
  EXPECT_FALSE(CodeStackBalance(Script({{99}})).Known);
}

}  // namespace
