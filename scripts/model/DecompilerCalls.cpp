// The decoder's calls: values handed to the next call, calls that take the
// whole stack, and the names of constants put in for call arguments.
#include "scripts/model/DecompilerDecoder.h"

#include "scripts/model/ScriptConstants.h"

namespace vespera::decompiler {

using namespace op;  // the opcodes by name (base/tables/Opcodes.h)

// The parameter instructions hand their value to the next call. The
// instruction table counts their effect on the machine's stack (PAMOV
// and PAIND take a value, the others take none); in the source the
// argument stays on the expression stack for the call to take.
void Decoder::HandOverParameter(Step& st) {
  if ((st.opcode == PAMOV || st.opcode == PAIND) && values_.Empty())
    Refuse(st, "a parameter instruction without a value has no source form");
  if (st.opcode == PAMOV || st.opcode == PAIND) {
    // A value handed to a call is no statement of its own.
    if (!values_.Empty()) {
      std::erase(values_.Top().Text, kAbsValue);
      values_.Top().Moved = true;
    }
    st.pop = 0;
    st.push = 0;
    st.parameter = true;
  } else if (st.opcode >= PASHT && st.opcode <= PATAB) {
    st.pop = 0;
    st.push = 0;
    st.parameter = true;
    const std::uint8_t contexts = st.opcode == PASTR ? et::kCall | et::kEvent : et::kCall;
    if (!values_.Push(et::Operand(st.opcode == PAREF ? "&" + st.operand : st.operand, et::Lead::Handed, contexts)))
      overflow_ = true;
  }
}

// JSR, and a function the table leaves undefined, take the whole stack
// as their arguments.
void Decoder::CallOfWholeStack(Step& st) {
  if (st.function && (st.entry->Undefined || !st.known) && st.pop == 0) {
    std::vector<std::string> arguments;
    while (!values_.Empty()) arguments.insert(arguments.begin(), Placed(st, PopValue(), CallContext(st.opcode)));
    st.line = st.entry->name + "(";
    for (std::size_t i = 0; i < arguments.size(); ++i) {
      if (i) st.line += ", ";
      st.line += arguments[i];
    }
    st.line += ")";
  }
  if (st.opcode == JSR) {
    std::string called = Placed(st, PopValue(), et::kPlain);
    std::string rest;
    while (!values_.Empty()) {
      rest += ", ";
      rest += Placed(st, PopValue(), et::kPlain);
    }
    st.line = st.entry->name + "(" + called + rest + ")";
  }
}

// Where the values an instruction takes end: in a system call's
// argument, in EVSET's or EVCLR's, or anywhere else.
et::Context Decoder::CallContext(std::int32_t opcode) {
  if (opcode >= kFirstSystemCall) return et::kCall;
  return opcode == EVSET || opcode == EVCLR ? et::kEvent : et::kPlain;
}

// Applies the naming rules of the call arguments to `value`, the one at
// `position` (counted from 1, the first value pushed) of the `count` taken.
// The rules are a table by call, each named in op:: as the instruction
// table names it.
// clang-format off
void Decoder::Substitute(std::int32_t opcode, std::size_t position, std::size_t count, std::string& value) {
  auto is = [&](const char* t) { return value == t; };
  auto argAt = [&](std::size_t pos) -> std::string {  // the argument at position pos (1 = first pushed)
    return pos >= 1 && pos <= takenValues_.size() ? takenValues_[pos - 1] : std::string();
  };
  const bool last = position == count;
  switch (opcode) {
    case EVSET: if (position == 2) FormatEvent(value); else if (position == 3) FormatEventCode(value); break;
    case EVCLR: if (position == 1) FormatEvent(value); else if (position == 2) FormatEventCode(value); break;
    case CHR: FormatSymbol(value); break;
    case Event_Clear: case Clear_To:
      if (position == 1) FormatFixed(value, "-1", "$CURRENT"); else if (position == 2) FormatEvent(value); else if (position == 3) FormatEventCode(value);
      break;
    case Device_Alloc_Buffer: if (position == 3) FormatLock(value); break;
    case Device_Call: if (position == 2) FormatDevice(value); else if (position == 3) FormatCommand(value); break;
    case Device_Close_Device: case Device_Info: case Device_Open_Device: if (position == 2) FormatDevice(value); break;
    case Device_Event:
      if (position == 2) FormatDevice(value); else if (position == 3) FormatOnOff(value); else if (position == 4) FormatEvent(value);
      else if (position == 5) FormatPriority(value);
      break;
    case Device_Io:
      if (position == 2) FormatDevice(value); else if (position == 3) FormatCommand(value); else if (position == 4) FormatEvent(value);
      else if (position == 5) FormatPriority(value);
      break;
    case Display_Po_Var: case Get_Panel_Page: case Get_Po_Enum: case Get_Po_Focus: case Get_Po_Text:
    case Refresh_Panel_Var: case Set_Input_Format: case SetLanguage: case Set_Mhw_Filter: case Set_Object_Buffer:
    case Set_Panel_Page: case Set_Panel_FontName: case Set_Po_Enum: case Set_Panel_Focus: case Set_Po_Bitmap:
    case Set_Po_Bitmap_Name: case Set_Po_NumText: case Set_Po_DoubleText: case Set_Po_func_202: case Set_Po_Style:
    case Set_Po_Text: case Set_Po_ViewLine: case func_206: case Set_Po_SubPanelPage: case Panel_Show:
      if (position == 1) FormatFixed(value, "-1", "$CURRENT");
      break;
    case Get_Mematt: if (position == 1 && is("0x0")) FormatFixed(value, "0x0", "$BYTE_ORDER"); FormatFixed(value, "0x1", "$STRING_FORMAT"); break;
    case Get_Po_Att: if (position == 1) FormatFixed(value, "-1", "$CURRENT"); else if (position == 3) FormatAttribute(value); break;
    case Event_Dis_En: if (position == 1) FormatEvent(value); else if (position == 3) FormatEventCode(value); if (last) FormatEnable(value); break;
    case New_Panel:
      if (position == 3) FormatPanelPos(value);
      else if (position == 6) {
        FormatFixed(value, "0x40", "$DISP_MODE_HIDE");
        FormatFixed(value, "0x200", "$DISP_MODE_CONTINUE");
        FormatFixed(value, "0x2000", "$DISP_MODE_EXCLUSIVE");
      }
      break;
    case Open_Df: if (position == 3) { FormatFixed(value, "0x0", "$MODE_BINARY"); FormatFixed(value, "0x4", "$MODE_TEXT"); } break;
    case Event_Send: case Wait_Event: if (position == 1) FormatEvent(value); else if (position == 2) FormatEventCode(value); break;
    case Seek_Df: if (position == 3) FormatSeekMode(value); break;
    case Set_Vt_Trace: case Set_Trace_Level: if (position == 1) FormatHexName(value, "TraceMessCat_"); if (last) FormatOnOff(value); break;
    case Set_Mem_Att:
      if (position == 1) { FormatFixed(value, "0x0", "$BYTE_ORDER"); FormatFixed(value, "0x1", "$STRING_FORMAT"); }
      else if (position == 2 && argAt(1) == "0x1"sv) FormatStringFormat(value);
      break;
    case Set_Panel_Cursor:
      if (position == 1) FormatFixed(value, "-1", "$CURRENT"); else if (position == 2) FormatKeyPanel(value); else if (position == 3) FormatEnable(value);
      break;
    case Set_Panel_Value:
      if (position == 1) FormatFixed(value, "-1", "$CURRENT"); else if (position == 2) FormatValueOption(value);
      else if (position == 3 && argAt(2) == "0x0"sv) FormatBlock(value);
      break;
    case Set_Po_Att:
      if (position == 1) FormatFixed(value, "-1", "$CURRENT");
      else if (position == 3) FormatAttribute(value);
      else if (position == 4) {
        const auto attribute = OperandValue(argAt(3));
        if (attribute && (*attribute == 0 || *attribute == 1 || *attribute == 4 || (*attribute >= 0x34 && *attribute <= 0x37) ||
                          (*attribute >= 0x3C && *attribute <= 0x43)))
          FormatHexName(value, "COL_");
        else if (argAt(3) == "0x3A"sv) FormatOnOff(value);
        else if (argAt(3) == "0x6"sv) FormatJustification(value);
      }
      break;
    case Set_Po_Slider: if (position == 1) FormatFixed(value, "-1", "$CURRENT"); else if (position == 3) FormatSlider(value); break;
    case Set_Po_JmpPanel:
      if (position == 1) FormatFixed(value, "-1", "$CURRENT"); else if (position == 4) FormatQuitPanel(value); else if (position == 5) FormatPanelPos(value);
      break;
    case Set_To:
      if (position == 1) FormatTimer(value); else if (position == 3) FormatEvent(value); else if (position == 4) FormatEventCode(value);
      break;
    case Channel_Flags: if (position == 3) { FormatFixed(value, "0x0", "$OptionRead"); FormatFixed(value, "0x1", "$OptionWrite"); } break;
    case Write_Trace: if (position + 1 == count) FormatHexName(value, "TraceMessCat_"); break;  // the second value taken
    case X_Set_Drawing_Att: if (position == 2) FormatWindowAttrib(value); else if (position == 3) FormatHexName(value, "COL_"); break;
    case Device_XCard_func_257: if (position == 1) FormatDevice(value); break;
    default: break;
  }
}
// clang-format on

void Decoder::NameNumber(std::string& value) {
  FormatFixed(value, "-1", "$E_FAILED");
  if (value.find("0x") != std::string::npos) FormatCode(value);
}

// An empty value taken: a parameter of the script, declared in its first
// line with the type of the variable it was handed as.
void Decoder::DeclareParameter(std::string& l) {
  const std::size_t eq = l.find('=');
  if (eq != std::string::npos && eq >= 1) l.erase(eq - 1, std::min<std::size_t>(4, l.size() - (eq - 1)));
  const std::string type = variableTypes_.Pop();
  const std::size_t amp = l.find('&');
  if (amp != std::string::npos) l[amp] = '*';
  const std::string declaration = type + " " + l;
  const std::size_t firstLineEnd = source_.find("\r\n");
  std::string first = source_.substr(0, firstLineEnd);
  if (first.size() >= 2 && first.compare(first.size() - 2, 2, "()") == 0)
    first.insert(first.size() - 1, declaration);
  else if (!first.empty() && first.back() == ')')
    first.insert(first.size() - 1, ", " + declaration);
  source_.replace(0, firstLineEnd, first);
  noSourceLine_ = true;
}

void Decoder::RemoveSpareMarks(std::string& l) {
  for (;;) {
    const std::size_t p = MarkOutsideQuotes(l, false);
    if (p == std::string::npos) return;
    if (p + 1 < l.size() && l[p + 1] == ',') {
      l.erase(p, std::min<std::size_t>(3, l.size() - p));
    } else if (p + 1 < l.size() && l[p + 1] == ')' && p >= 2 && l.compare(p - 2, 2, ", ") == 0) {
      l.erase(p - 2, 3);
    } else {
      l.erase(p, 1);
    }
  }
}

}  // namespace vespera::decompiler
