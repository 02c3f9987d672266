// The opcodes by name hold the numbers asm_inst.ini gives those names, and
// the runs of calls are the operators the file declares as calls.
#include <gtest/gtest.h>

#include <string>

#include "base/tables/InstructionTable.h"
#include "base/tables/Opcodes.h"

namespace vespera {
namespace {

// Each test starts from the global InstructionTable as the test data's asm_inst.ini fills it,
// since that one table is shared by every test in the binary.
class Opcodes : public ::testing::Test {
 protected:
  void SetUp() override {
    // Resetting first means an entry the file leaves unnamed shows the defaults, not what an
    // earlier test loaded.
    ResetInstructionTable();
    // A file that fails to load stops the test here, before any entry is compared.
    ASSERT_TRUE(LoadInstructionTable(VESPERA_TEST_SOURCE_DIR "/data/INIs/asm_inst.ini").ok);
  }
  // Leaves the table as a later test expects to find it, without this file's names.
  void TearDown() override { ResetInstructionTable(); }
  // No range check: callers pass numbers from the enum or from loops kept below kInstructionCount.
  static const TAsmInstr& Entry(int i) { return InstructionTable[static_cast<std::size_t>(i)]; }
};

// Each enumerator must name the entry of its own number, so a number that moved in asm_inst.ini or
// in the enum fails with that number printed; for example op::Set_To must find Set_To at entry
// 520.
TEST_F(Opcodes, NamesAreTheTableEntriesOfTheirNumbers) {
  // Pairs an enum value with its name spelled out as text, so a wrong enumerator cannot agree with
  // itself.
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
    {op::CLOSESTREAM, "CLOSESTREAM"}, {op::CALLCIL, "CALLCIL"},
    {op::Event_Clear, "Event_Clear"}, {op::Clear_To, "Clear_To"}, {op::Device_Alloc_Buffer, "Device_Alloc_Buffer"},
    {op::Device_Call, "Device_Call"}, {op::Device_Close_Device, "Device_Close_Device"},
    {op::Device_Event, "Device_Event"}, {op::Device_Info, "Device_Info"}, {op::Device_Io, "Device_Io"},
    {op::Device_Open_Device, "Device_Open_Device"}, {op::Display_Po_Var, "Display_Po_Var"},
    {op::Get_Mematt, "Get_Mematt"}, {op::Get_Panel_Page, "Get_Panel_Page"}, {op::Get_Po_Att, "Get_Po_Att"},
    {op::Get_Po_Enum, "Get_Po_Enum"}, {op::Get_Po_Focus, "Get_Po_Focus"}, {op::Get_Po_Text, "Get_Po_Text"},
    {op::Event_Dis_En, "Event_Dis_En"}, {op::New_Panel, "New_Panel"}, {op::Open_Df, "Open_Df"},
    {op::Event_Send, "Event_Send"}, {op::Refresh_Panel_Var, "Refresh_Panel_Var"}, {op::Seek_Df, "Seek_Df"},
    {op::Set_Vt_Trace, "Set_Vt_Trace"}, {op::Set_Input_Format, "Set_Input_Format"},
    {op::SetLanguage, "SetLanguage"}, {op::Set_Mem_Att, "Set_Mem_Att"}, {op::Set_Mhw_Filter, "Set_Mhw_Filter"},
    {op::Set_Object_Buffer, "Set_Object_Buffer"}, {op::Set_Panel_Cursor, "Set_Panel_Cursor"},
    {op::Set_Panel_Page, "Set_Panel_Page"}, {op::Set_Panel_Value, "Set_Panel_Value"},
    {op::Set_Panel_FontName, "Set_Panel_FontName"}, {op::Set_Po_Att, "Set_Po_Att"},
    {op::Set_Po_Slider, "Set_Po_Slider"}, {op::Set_Po_Enum, "Set_Po_Enum"},
    {op::Set_Panel_Focus, "Set_Panel_Focus"}, {op::Set_Po_Bitmap, "Set_Po_Bitmap"},
    {op::Set_Po_Bitmap_Name, "Set_Po_Bitmap_Name"}, {op::Set_Po_JmpPanel, "Set_Po_JmpPanel"},
    {op::Set_Po_NumText, "Set_Po_NumText"}, {op::Set_Po_DoubleText, "Set_Po_DoubleText"},
    {op::Set_Po_func_202, "Set_Po_func_202"}, {op::Set_Po_Style, "Set_Po_Style"}, {op::Set_Po_Text, "Set_Po_Text"},
    {op::Set_Po_ViewLine, "Set_Po_ViewLine"}, {op::func_206, "func_206"},
    {op::Set_Po_SubPanelPage, "Set_Po_SubPanelPage"}, {op::Set_To, "Set_To"},
    {op::Set_Trace_Level, "Set_Trace_Level"}, {op::Panel_Show, "Panel_Show"}, {op::Channel_Flags, "Channel_Flags"},
    {op::Write_Trace, "Write_Trace"}, {op::Wait_Event, "Wait_Event"}, {op::X_Set_Drawing_Att, "X_Set_Drawing_Att"},
    {op::Device_XCard_func_257, "Device_XCard_func_257"},
  };
  // clang-format on
  for (const Named& n : kNamed) EXPECT_EQ(Entry(n.opcode).name, n.name) << n.opcode;
}

// An operator is written as a call exactly when the file declares it with
// its parameters.
TEST_F(Opcodes, CallOperatorsAreTheDeclaredOperators) {
  // Runs over every operator number from 100 up to 299, gaps included: a number in kCallOperators
  // must have a declaration and any other must have none. For example 105 (POW) needs one, and 108
  // (NEG), between the first two runs, must have none.
  for (int i = op::ADD; i < kFirstSystemCall; ++i)
    EXPECT_EQ(IsCallOperator(i), !Entry(i).declaration.empty()) << i << " " << Entry(i).name;
  // JSR lies below the loop, so the check that a low opcode is not a call operator is made here.
  EXPECT_FALSE(IsCallOperator(op::JSR));
  // 300 is the first number past the loop; system calls are covered by kSystemCalls, not by the
  // call operator runs.
  EXPECT_FALSE(IsCallOperator(kFirstSystemCall));
}

}  // namespace
}  // namespace vespera
