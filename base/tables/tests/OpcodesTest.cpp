// The opcodes by name hold the numbers asm_inst.ini gives those names, and
// the runs of calls are the operators the file declares as calls.
#include <gtest/gtest.h>

#include <string>

#include "base/tables/InstructionTable.h"
#include "base/tables/Opcodes.h"

namespace vespera {
namespace {

class Opcodes : public ::testing::Test {
 protected:
  void SetUp() override {
    ResetInstructionTable();
    ASSERT_TRUE(LoadInstructionTable(VESPERA_TEST_SOURCE_DIR "/data/INIs/asm_inst.ini").ok);
  }
  void TearDown() override { ResetInstructionTable(); }
  static const TAsmInstr& Entry(int i) { return InstructionTable[static_cast<std::size_t>(i)]; }
};

TEST_F(Opcodes, NamesAreTheTableEntriesOfTheirNumbers) {
  struct Named {
    int opcode;
    const char* name;
  };
  // clang-format off
  static constexpr Named kNamed[] = {
    {op::ENDS, "ENDS"}, {op::HLT, "HLT"}, {op::BRK, "BRK"}, {op::NOP, "NOP"}, {op::PUSHT, "PUSHT"},
    {op::PUINT, "PUINT"}, {op::PUFLT, "PUFLT"}, {op::PUDBL, "PUDBL"}, {op::PUSTR, "PUSTR"}, {op::PUADR, "PUADR"},
    {op::PUHND, "PUHND"}, {op::PUSHV, "PUSHV"}, {op::POPV, "POPV"}, {op::POPADR, "POPADR"}, {op::POPHDN, "POPHDN"},
    {op::POP, "POP"}, {op::JSR, "JSR"}, {op::RET, "RET"}, {op::BRA, "BRA"},
    {op::TBEQ, "TBEQ"}, {op::TBNE, "TBNE"}, {op::TBGT, "TBGT"}, {op::TBGE, "TBGE"}, {op::TBLT, "TBLT"},
    {op::TBLE, "TBLE"}, {op::CBEQ, "CBEQ"}, {op::CBNE, "CBNE"}, {op::CBGT, "CBGT"}, {op::CBGE, "CBGE"},
    {op::CBLT, "CBLT"}, {op::CBLE, "CBLE"}, {op::PLOOP, "PLOOP"}, {op::NEXT, "NEXT"}, {op::TLEQ, "TLEQ"},
    {op::TLNE, "TLNE"}, {op::TLGT, "TLGT"}, {op::TLGE, "TLGE"}, {op::TLLT, "TLLT"}, {op::TLLE, "TLLE"},
    {op::IN1, "IN1"}, {op::IN2, "IN2"}, {op::IN3, "IN3"}, {op::IN4, "IN4"}, {op::PAMOV, "PAMOV"},
    {op::PAIND, "PAIND"}, {op::PASHT, "PASHT"}, {op::PAINT, "PAINT"}, {op::PAFLT, "PAFLT"}, {op::PADBL, "PADBL"},
    {op::PASTR, "PASTR"}, {op::PAVAL, "PAVAL"}, {op::PAREF, "PAREF"}, {op::PATAB, "PATAB"}, {op::PUADV, "PUADV"},
    {op::MODADV, "MODADV"}, {op::SWI, "SWI"}, {op::DUP, "DUP"}, {op::TOVAL, "TOVAL"},
    {op::ADD, "ADD"}, {op::SUB, "SUB"}, {op::MUL, "MUL"}, {op::DIV, "DIV"}, {op::MOD, "MOD"}, {op::POW, "POW"},
    {op::EVSET, "EVSET"}, {op::EVCLR, "EVCLR"}, {op::NEG, "NEG"}, {op::CSHT, "CSHT"}, {op::LOG10, "LOG10"},
    {op::BAND, "BAND"}, {op::BOR, "BOR"}, {op::BXOR, "BXOR"}, {op::BSL, "BSL"}, {op::BSR, "BSR"}, {op::AND, "AND"},
    {op::OR, "OR"}, {op::LOGNO, "LOGNO"}, {op::LOGEQ, "LOGEQ"}, {op::LOGNE, "LOGNE"}, {op::LOGGT, "LOGGT"},
    {op::LOGGE, "LOGGE"}, {op::LOGLT, "LOGLT"}, {op::LOGLE, "LOGLE"}, {op::LEFT, "LEFT"}, {op::CHR, "CHR"},
    {op::MREAD, "MREAD"}, {op::MWRITE, "MWRITE"}, {op::ROUND, "ROUND"}, {op::STRIGO, "STRIGO"},
    {op::GTRIGO, "GTRIGO"}, {op::PEEK, "PEEK"}, {op::PEEKI, "PEEKI"}, {op::POKE, "POKE"}, {op::POKES, "POKES"},
    {op::POKEI, "POKEI"}, {op::PEEKB, "PEEKB"}, {op::POKEB, "POKEB"}, {op::SMODE, "SMODE"}, {op::HVAL, "HVAL"},
    {op::SIZEOF, "SIZEOF"}, {op::VCSPARAM, "VCSPARAM"}, {op::OPENSTREAM, "OPENSTREAM"},
    {op::CLOSESTREAM, "CLOSESTREAM"}, {op::CALLCIL, "CALLCIL"}, {op::Write_Trace, "Write_Trace"},
  };
  // clang-format on
  for (const Named& n : kNamed) EXPECT_EQ(Entry(n.opcode).name, n.name) << n.opcode;
}

// An operator is written as a call exactly when the file declares it with
// its parameters.
TEST_F(Opcodes, CallOperatorsAreTheDeclaredOperators) {
  for (int i = op::ADD; i < kFirstSystemCall; ++i)
    EXPECT_EQ(IsCallOperator(i), !Entry(i).declaration.empty()) << i << " " << Entry(i).name;
  EXPECT_FALSE(IsCallOperator(op::JSR));
  EXPECT_FALSE(IsCallOperator(kFirstSystemCall));
}

}  // namespace
}  // namespace vespera
