// The instructions of the script byte code by name: one table for the
// compiler, the decompiler, the assembler, the store check, the editor's
// hints and the completion lists. The numbers are the entries of the
// instruction table, as asm_inst.ini numbers them: the primary opcodes
// 0..57, the operators 100..172 and the system calls from kFirstSystemCall,
// of which only those a rule names are listed (their names are those of
// asm_inst.ini, which holds no other spelling).
#pragma once

#include <cstdint>

#include "base/tables/InstructionTable.h"

namespace vespera {

namespace op {
// clang-format off
enum : std::uint16_t {
  ENDS = 0, HLT = 1, BRK = 2, NOP = 3, PUSHT = 4, PUINT = 5, PUFLT = 6, PUDBL = 7, PUSTR = 8, PUADR = 9,
  PUHND = 10, PUSHV = 11, POPV = 12, POPADR = 13, POPHDN = 14, POP = 15, JSR = 16, RET = 17, BRA = 18,
  TBEQ = 19, TBNE = 20, TBGT = 21, TBGE = 22, TBLT = 23, TBLE = 24,
  CBEQ = 25, CBNE = 26, CBGT = 27, CBGE = 28, CBLT = 29, CBLE = 30,
  PLOOP = 31, NEXT = 32, TLEQ = 33, TLNE = 34, TLGT = 35, TLGE = 36, TLLT = 37, TLLE = 38,
  IN1 = 39, IN2 = 40, IN3 = 41, IN4 = 42, PAMOV = 43, PAIND = 44, PASHT = 45, PAINT = 46, PAFLT = 47,
  PADBL = 48, PASTR = 49, PAVAL = 50, PAREF = 51, PATAB = 52, PUADV = 53, MODADV = 54, SWI = 55, DUP = 56,
  TOVAL = 57,
  ADD = 100, SUB = 101, MUL = 102, DIV = 103, MOD = 104, POW = 105, EVSET = 106, EVCLR = 107, NEG = 108,
  CSHT = 109, LOG10 = 126,
  BAND = 127, BOR = 128, BXOR = 129, BSL = 130, BSR = 131, AND = 132, OR = 133, LOGNO = 134,
  LOGEQ = 135, LOGNE = 136, LOGGT = 137, LOGGE = 138, LOGLT = 139, LOGLE = 140,
  LEFT = 141, CHR = 148, MREAD = 149, MWRITE = 150, ROUND = 151, STRIGO = 152, GTRIGO = 153,
  PEEK = 154, PEEKI = 156, POKE = 157, POKES = 158, POKEI = 159, PEEKB = 160, POKEB = 161, SMODE = 162,
  HVAL = 164, SIZEOF = 166, VCSPARAM = 167, OPENSTREAM = 168, CLOSESTREAM = 169, CALLCIL = 172,
  // The system calls whose arguments the decompiler names, by their names in asm_inst.ini.
  Event_Clear = 316, Clear_To = 318, Device_Alloc_Buffer = 346, Device_Call = 347, Device_Close_Device = 349,
  Device_Event = 350, Device_Info = 352, Device_Io = 355, Device_Open_Device = 358, Display_Po_Var = 363,
  Get_Mematt = 395, Get_Panel_Page = 406, Get_Po_Att = 412, Get_Po_Enum = 413, Get_Po_Focus = 414,
  Get_Po_Text = 423, Event_Dis_En = 434, New_Panel = 459, Open_Df = 461, Event_Send = 466, Refresh_Panel_Var = 478,
  Seek_Df = 489, Set_Vt_Trace = 494, Set_Input_Format = 496, SetLanguage = 497, Set_Mem_Att = 498,
  Set_Mhw_Filter = 499, Set_Object_Buffer = 500, Set_Panel_Cursor = 501, Set_Panel_Page = 502,
  Set_Panel_Value = 503, Set_Panel_FontName = 504, Set_Po_Att = 505, Set_Po_Slider = 506, Set_Po_Enum = 507,
  Set_Panel_Focus = 508, Set_Po_Bitmap = 509, Set_Po_Bitmap_Name = 510, Set_Po_JmpPanel = 511,
  Set_Po_NumText = 512, Set_Po_DoubleText = 513, Set_Po_func_202 = 514, Set_Po_Style = 515, Set_Po_Text = 516,
  Set_Po_ViewLine = 517, func_206 = 518, Set_Po_SubPanelPage = 519, Set_To = 520, Set_Trace_Level = 521,
  Panel_Show = 523, Channel_Flags = 536, Write_Trace = 552, Wait_Event = 561, X_Set_Drawing_Att = 590,
  Device_XCard_func_257 = 599,
};
// clang-format on
}  // namespace op

// A run of instruction numbers, both ends included.
struct OpcodeRange {
  int First = 0, Last = 0;
  [[nodiscard]] constexpr bool Holds(int opcode) const { return opcode >= First && opcode <= Last; }
};

// The operators a script writes as a call, the name and its arguments in
// brackets: POW..EVCLR, CSHT..LOG10 and LEFT..OPENSTREAM.
inline constexpr OpcodeRange kCallOperators[] = {
    {op::POW, op::EVCLR}, {op::CSHT, op::LOG10}, {op::LEFT, op::OPENSTREAM}};
// The system calls, every number from kFirstSystemCall on.
inline constexpr OpcodeRange kSystemCalls{kFirstSystemCall, kInstructionCount - 1};

[[nodiscard]] constexpr bool IsCallOperator(int opcode) {
  for (const OpcodeRange& r : kCallOperators)
    if (r.Holds(opcode)) return true;
  return false;
}

}  // namespace vespera
