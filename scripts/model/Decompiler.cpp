#include "scripts/model/Decompiler.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <cstdio>
#include <cstdlib>
#include <deque>
#include <iterator>
#include <map>
#include <optional>
#include <set>
#include <string_view>

#include "base/messages/LangMessages.h"
#include "base/messages/MessageIds.h"
#include "base/tables/InstructionTable.h"
#include "base/tables/VariableTypes.h"
#include "base/text/HexText.h"
#include "firmware/bytes/ByteHelpers.h"
#include "scripts/model/ExpressionText.h"
#include "scripts/model/PCodeAssembler.h"
#include "scripts/model/ScriptCode.h"
#include "scripts/model/ScriptConstants.h"
#include "scripts/model/ScriptObject.h"

namespace vespera {

using namespace std::string_view_literals;

namespace {

constexpr std::size_t kMaxStackDepth = 4096;
constexpr std::size_t kMaxLabels = 65536;

// A stack of texts; popping or peeking an empty one gives the empty text.
class TStringStack {
 public:
  bool Push(std::string text) {
    if (items_.size() >= kMaxStackDepth) return false;
    items_.push_back(std::move(text));
    return true;
  }
  std::string Pop() {
    if (items_.empty()) return {};
    std::string top = std::move(items_.back());
    items_.pop_back();
    return top;
  }
  const std::string& Peek() const {
    static const std::string kEmpty;
    return items_.empty() ? kEmpty : items_.back();
  }
  bool TopIs(std::string_view text) const { return !items_.empty() && items_.back() == text; }
  std::string& Top() { return items_.back(); }
  std::vector<std::string>& Items() { return items_; }
  bool Empty() const { return items_.empty(); }
  std::size_t Count() const { return items_.size(); }
  // Item `k` counted from the bottom (0 = first pushed).
  const std::string& FromBottom(std::size_t k) const { return items_[k]; }
  void Clear() { items_.clear(); }

 private:
  std::vector<std::string> items_;
};

namespace et = expression_text;

// The values on the machine's stack as the texts of their expressions.
class ValueStack {
 public:
  bool Push(et::Value value) {
    if (items_.size() >= kMaxStackDepth) return false;
    items_.push_back(std::move(value));
    return true;
  }
  // A value that asks nothing of its place.
  bool Push(std::string text) { return Push(et::Called(std::move(text))); }
  et::Value Pop() {
    if (items_.empty()) return {};
    et::Value top = std::move(items_.back());
    items_.pop_back();
    return top;
  }
  const std::string& PeekText() const {
    static const std::string kEmpty;
    return items_.empty() ? kEmpty : items_.back().Text;
  }
  et::Value& Top() { return items_.back(); }
  std::vector<et::Value>& Items() { return items_; }
  bool Empty() const { return items_.empty(); }
  std::size_t Count() const { return items_.size(); }
  // Item `k` counted from the bottom (0 = first pushed).
  const et::Value& FromBottom(std::size_t k) const { return items_[k]; }

 private:
  std::vector<et::Value> items_;
};

// The first or the last '#' of `text` that stands outside double quotes (npos: none).
std::size_t MarkOutsideQuotes(const std::string& text, bool last) {
  std::size_t found = std::string::npos;
  bool quoted = false;
  for (std::size_t i = 0; i < text.size(); ++i) {
    if (text[i] == '"' && (i == 0 || text[i - 1] != '\\')) {
      quoted = !quoted;
    } else if (text[i] == '#' && !quoted) {
      found = i;
      if (!last) break;
    }
  }
  return found;
}

// Marks on expression texts whose value no source expression gives: the
// value a DUP repeats, and the address PUADR pushes. Only the instructions
// of the pattern that the compiler writes around them (a for loop's set-up
// and step, an abs) take them; any other use has no source form. Every
// byte below 0x20 of a string is written as an escape, so the marks never
// stand in a text of their own.
constexpr char kRepeated = '\x01';
constexpr char kAddress = '\x02';
// The mark of an abs value not yet taken: the compiler's own "abs(x);"
// statement leaves its value on the stack, where no later instruction
// takes it.
constexpr char kAbsValue = '\x03';

using namespace op;  // the opcodes by name (base/tables/Opcodes.h)

// The comparison of a condition that branches past its block: the branch
// is taken when the comparison holds (nullptr: not such a branch).
const char* BranchComparison(std::int32_t opcode) {
  switch (opcode) {
    case TBNE: case CBNE: return "!=";
    case TBGT: case CBGT: return ">";
    case TBGE: case CBGE: return ">=";
    case TBLT: return "<";
    case TBLE: case CBLE: return "<=";
    case CBEQ: return "==";
    default: return nullptr;
  }
}

// Instructions that no statement or expression of the source gives.
bool WithoutSourceForm(std::int32_t opcode) {
  return opcode == PUHND || opcode == POPHDN || opcode == IN3 || opcode == IN4 || opcode == SWI ||
         (opcode >= CLOSESTREAM && opcode <= CALLCIL);
}

// The word between an instruction and its operand (JSR, EVSET, EVCLR,
// PAVAL, PAREF): the source has no form for it, the compiler writes the
// usual one. The listing shows any other before the operand, so that the
// listing assembles back to it.
std::uint32_t UsualWordBeforeOperand(std::int32_t opcode) { return opcode == EVSET || opcode == EVCLR ? 0xBA : 0; }
std::string WithWordBeforeOperand(std::int32_t opcode, std::uint32_t word, const std::string& operand) {
  if (word == UsualWordBeforeOperand(opcode)) return operand;
  const std::string text = NumberText(static_cast<std::int32_t>(word));
  return operand.empty() ? text : text + "\t" + operand;
}

// The instruction number of a branch's listed target "lbl_N" (0 for an offset).
std::int64_t ParseLabel(const std::string& k) { return k.rfind("lbl_", 0) == 0 ? std::atoll(k.c_str() + 4) : 0; }


// The types of the newest variable operands, for the declarations of the
// script's parameters: only the newest are ever read, so when full the
// oldest makes room.
class TypeHistory {
 public:
  void Push(std::string type) {
    if (items_.size() >= kMaxStackDepth) items_.pop_front();
    items_.push_back(std::move(type));
  }
  std::string Pop() {
    if (items_.empty()) return {};
    std::string top = std::move(items_.back());
    items_.pop_back();
    return top;
  }

 private:
  std::deque<std::string> items_;
};

// Appends the lines of `text` (each ended by CR LF, the last maybe not) to `lines`.
void AppendCrLfLines(std::string_view text, std::vector<std::string>& lines) {
  std::size_t count = 0;
  for (std::size_t p = text.find("\r\n"); p != std::string_view::npos; p = text.find("\r\n", p + 2)) ++count;
  lines.reserve(lines.size() + count + 2);
  std::size_t start = 0;
  while (start < text.size()) {
    const std::size_t end = text.find("\r\n", start);
    if (end == std::string_view::npos) {
      lines.emplace_back(text.substr(start));
      break;
    }
    lines.emplace_back(text.substr(start, end - start));
    start = end + 2;
  }
}

class Decoder {
 public:
  Decoder(TMHWScript& script, const DecompileOptions& options) : script_(script), options_(options) {}

  bool Refused() const { return refused_; }

  bool Run() {
    std::string error;
    auto code = ReadScriptCode(script_.Bytes(), &error);
    if (!code) return Fail(error);
    code_ = std::move(*code);
    // Each text is written into one buffer, sized from the code so that it
    // seldom grows: the listing takes about ten bytes per byte of code (a
    // line per instruction and a comment per statement), the source one or two.
    const std::size_t size = code_.Bytes->size(), codeStart = code_.Header.CodeStart;
    const std::size_t codeBytes = size > codeStart ? size - codeStart : 0;
    listing_.reserve(1024 + codeBytes * 12);
    source_.reserve(1024 + codeBytes * 2);
    Header(code_.Header);
    const std::vector<CodeInstruction>& instructions = code_.Instructions;
    while (static_cast<std::size_t>(decoded_) < instructions.size()) {
      const CodeInstruction& ins = instructions[static_cast<std::size_t>(decoded_)];
      if (!Instruction(ins.Opcode, &ins, ins.Offset)) return false;
    }
    if (!code_.Whole) {
      // The instruction that runs past the end is named (and refused) as
      // far as its opcode tells, then the run fails on its operand.
      const std::int32_t opcode = OpcodeAt(code_, instructions.size());
      if (opcode < 0) return Fail("The script ends inside an instruction.");
      return Instruction(opcode, nullptr, code_.TailOffset);
    }
    End();
    return true;
  }

 private:
  enum class VarKind { Unknown, Number, NumberArray, Memory, MemoryCell, Other };

  // What one instruction carries from the reading of its operand to the
  // lines it writes.
  struct Step {
    Step(std::int32_t code, const CodeInstruction* read, std::size_t offset, std::int64_t instructionNumber)
        : opcode(code), ins(read), at(offset), number(instructionNumber) {
      known = opcode < kInstructionCount;
      if (!known) {  // an opcode past the table reads as an undefined call
        fallback.emplace();
        fallback->name = "func" + UpperHexText(static_cast<std::uint32_t>(opcode), 4);
        fallback->type = "function";
        fallback->comment = "????";
      }
      entry = known ? &InstructionTable[static_cast<std::size_t>(opcode)] : &*fallback;
      primary = entry->type == "primary"sv;
      jump = entry->type == "jump"sv;
      loop = entry->type == "loop"sv;
      function = entry->type == "function"sv;
      intOperand = entry->par == "int"sv;
      statementTemplate = entry->mnem;
      push = entry->push;
      pop = entry->pop;
      shift = entry->shift;
      modpush = entry->modpush;
    }
    Step(const Step&) = delete;
    Step& operator=(const Step&) = delete;

    std::int32_t opcode;
    const CodeInstruction* ins;  // as read; nullptr for one that runs past the end
    std::size_t at;        // the instruction's offset from the first code byte
    std::int64_t number;   // counted from 1: the label a branch to it names
    std::optional<TAsmInstr> fallback;
    const TAsmInstr* entry = nullptr;
    bool known = false, primary = false, jump = false, loop = false, function = false, intOperand = false;
    std::string_view statementTemplate;
    int push = 0, pop = 0, shift = 0, modpush = 0;
    std::string operand;     // the operand as source text
    std::string line;        // the statement as it is built
    std::string realListed;  // a real as the listing writes it
    std::optional<et::Value> composed;  // the value an operator leaves
    std::string altLine;                // an element written with its indexes' other texts
    bool unless = false;     // a branch past its block on a comparison
    bool absTest = false;    // the TBGE of the compiler's abs pattern
    bool parameter = false;  // a value handed to the next call
    bool labelWritten = false;
  };

  bool Fail(const std::string& why) {
    script_.Messages.push_back("Error Message, Line " + std::to_string(sourceLines_) + ":  " + why);
    return false;
  }

  // An instruction whose meaning the source cannot carry: an error with
  // its name and its code offset, and the source ends there with a line
  // naming it, which no compile takes. The code listing goes on to the end.
  // The instruction is then decoded for the listing as usual.
  void Refuse(std::size_t at, const std::string& name, const std::string& why) {
    if (refused_) return;
    refused_ = true;
    const std::string text =
        name + " at code offset 0x" + UpperHexText(static_cast<std::uint32_t>(at), 4) + ": " + why + ".";
    script_.Messages.push_back("Error Message, Line " + std::to_string(sourceLines_) + ":  " + text);
    ++errors_;
    refusedSource_ = source_ + "\t#Refused: " + text + "\r\n";
  }
  void Refuse(const Step& st, const std::string& why) { Refuse(st.at, st.entry->name, why); }

  // The top value, taken by an instruction: an abs value it takes is no
  // longer a statement of its own.
  et::Value PopValue() {
    et::Value w = values_.Pop();
    std::erase(w.Text, kAbsValue);
    return w;
  }
  // The abs values that no instruction took become "abs(x);" statements,
  // before the line or the block end now written.
  void AbsStatements() {
    std::vector<et::Value>& items = values_.Items();
    for (std::size_t i = 0; i < items.size();) {
      if (items[i].Text.empty() || items[i].Text[0] != kAbsValue) {
        ++i;
        continue;
      }
      if (refused_) {
        items.erase(items.begin() + static_cast<std::ptrdiff_t>(i));
        continue;
      }
      AppendIndent();
      source_.append(items[i].Text, 1);
      source_ += ";\r\n";
      ++sourceLines_;
      items.erase(items.begin() + static_cast<std::ptrdiff_t>(i));
    }
  }

  void AppendIndent() { source_.append(static_cast<std::size_t>(std::max(indent_, 0)), '\t'); }

  // (A loop: find_first_of looks each byte up in the set with memchr, and
  // this runs on every statement's text at every instruction.)
  static bool Marked(std::string_view text) {
    return std::any_of(text.begin(), text.end(), [](char c) { return c == kRepeated || c == kAddress; });
  }
  void RefuseMarked(const Step& st, std::string_view text) {
    Refuse(st, text.find(kRepeated) != std::string_view::npos ? "a value repeated by DUP has no source form here"
                                                              : "an address pushed by PUADR has no source form here");
  }

  void Header(const CompiledScriptHeader& h) {
    std::vector<std::string> lines = {"#Script " + script_.Name + "()", "{"};
    if (!script_.DefaultClass.empty()) lines.push_back("#Default Class " + script_.DefaultClass);
    for (const TNomClas& c : h.Entries)
      lines.push_back((c.Kind == kPrivateClassKind ? "#Private Class " : "#Public Class ") + c.Name);
    if (!h.Entries.empty()) lines.push_back("");
    for (const std::string& l : lines) {
      source_ += l;
      source_ += "\r\n";
      listing_ += l;
      listing_ += "\r\n";
    }
    sourceLines_ = static_cast<int>(lines.size()) + 1;
  }

  // The opcode of the instruction after `st`; -1 past the script's end.
  std::int32_t NextOpcode(const Step& st) const { return OpcodeAt(code_, static_cast<std::size_t>(st.number)); }

  void AddLabel(std::multiset<std::int64_t>& list, std::int64_t t) {
    if (list.size() < kMaxLabels) list.insert(t);
    else overflow_ = true;
  }
  void RemoveOne(std::multiset<std::int64_t>& list, std::int64_t t) {
    const auto it = list.find(t);
    if (it != list.end()) list.erase(it);
  }

  std::string ClassText(std::uint32_t slot) const {
    if (slot < script_.Classes.size() && script_.Classes[slot]) return script_.ClassRefs[slot].Name + ".";
    return "UnknownClass" + UpperHexText(slot, 4) + ".";
  }
  // Applies the naming rules of the call arguments to `value`, the one at
  // `position` (counted from 1, the first value pushed) of the `count` taken.
  // The rules are a table by call: the operators by name, the system calls
  // by their number in the instruction table.
  void Substitute(std::int32_t opcode, std::size_t position, std::size_t count, std::string& value) {
    auto is = [&](const char* t) { return value == t; };
    auto argAt = [&](std::size_t pos) -> std::string {  // the argument at position pos (1 = first pushed)
      return pos >= 1 && pos <= takenValues_.size() ? takenValues_[pos - 1] : std::string();
    };
    const bool last = position == count;
    switch (opcode) {
      case EVSET: if (position == 2) FormatEvent(value); else if (position == 3) FormatEventCode(value); break;
      case EVCLR: if (position == 1) FormatEvent(value); else if (position == 2) FormatEventCode(value); break;
      case CHR: FormatSymbol(value); break;
      case 316: case 318:
        if (position == 1) FormatFixed(value, "-1", "$CURRENT"); else if (position == 2) FormatEvent(value); else if (position == 3) FormatEventCode(value);
        break;
      case 346: if (position == 3) FormatLock(value); break;
      case 347: if (position == 2) FormatDevice(value); else if (position == 3) FormatCommand(value); break;
      case 349: case 352: case 358: if (position == 2) FormatDevice(value); break;
      case 350:
        if (position == 2) FormatDevice(value); else if (position == 3) FormatOnOff(value); else if (position == 4) FormatEvent(value);
        else if (position == 5) FormatPriority(value);
        break;
      case 355:
        if (position == 2) FormatDevice(value); else if (position == 3) FormatCommand(value); else if (position == 4) FormatEvent(value);
        else if (position == 5) FormatPriority(value);
        break;
      case 363: case 406: case 413: case 414: case 423: case 478: case 496: case 497: case 499: case 500: case 502:
      case 504: case 507: case 508: case 509: case 510: case 512: case 513: case 514: case 515: case 516: case 517:
      case 518: case 519: case 523:
        if (position == 1) FormatFixed(value, "-1", "$CURRENT");
        break;
      case 395: if (position == 1 && is("0x0")) FormatFixed(value, "0x0", "$BYTE_ORDER"); FormatFixed(value, "0x1", "$STRING_FORMAT"); break;
      case 412: if (position == 1) FormatFixed(value, "-1", "$CURRENT"); else if (position == 3) FormatAttribute(value); break;
      case 434: if (position == 1) FormatEvent(value); else if (position == 3) FormatEventCode(value); if (last) FormatEnable(value); break;
      case 459:
        if (position == 3) FormatPanelPos(value);
        else if (position == 6) {
          FormatFixed(value, "0x40", "$DISP_MODE_HIDE");
          FormatFixed(value, "0x200", "$DISP_MODE_CONTINUE");
          FormatFixed(value, "0x2000", "$DISP_MODE_EXCLUSIVE");
        }
        break;
      case 461: if (position == 3) { FormatFixed(value, "0x0", "$MODE_BINARY"); FormatFixed(value, "0x4", "$MODE_TEXT"); } break;
      case 466: case 561: if (position == 1) FormatEvent(value); else if (position == 2) FormatEventCode(value); break;
      case 489: if (position == 3) FormatSeekMode(value); break;
      case 494: case 521: if (position == 1) FormatHexName(value, "TraceMessCat_"); if (last) FormatOnOff(value); break;
      case 498:
        if (position == 1) { FormatFixed(value, "0x0", "$BYTE_ORDER"); FormatFixed(value, "0x1", "$STRING_FORMAT"); }
        else if (position == 2 && argAt(1) == "0x1"sv) FormatStringFormat(value);
        break;
      case 501:
        if (position == 1) FormatFixed(value, "-1", "$CURRENT"); else if (position == 2) FormatKeyPanel(value); else if (position == 3) FormatEnable(value);
        break;
      case 503:
        if (position == 1) FormatFixed(value, "-1", "$CURRENT"); else if (position == 2) FormatValueOption(value);
        else if (position == 3 && argAt(2) == "0x0"sv) FormatBlock(value);
        break;
      case 505:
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
      case 506: if (position == 1) FormatFixed(value, "-1", "$CURRENT"); else if (position == 3) FormatSlider(value); break;
      case 511:
        if (position == 1) FormatFixed(value, "-1", "$CURRENT"); else if (position == 4) FormatQuitPanel(value); else if (position == 5) FormatPanelPos(value);
        break;
      case 520:
        if (position == 1) FormatTimer(value); else if (position == 3) FormatEvent(value); else if (position == 4) FormatEventCode(value);
        break;
      case 536: if (position == 3) { FormatFixed(value, "0x0", "$OptionRead"); FormatFixed(value, "0x1", "$OptionWrite"); } break;
      case Write_Trace: if (position + 1 == count) FormatHexName(value, "TraceMessCat_"); break;  // the second value taken
      case 590: if (position == 2) FormatWindowAttrib(value); else if (position == 3) FormatHexName(value, "COL_"); break;
      case 599: if (position == 1) FormatDevice(value); break;
      default: break;
    }
  }

  void NameNumber(std::string& value) {
    FormatFixed(value, "-1", "$E_FAILED");
    if (value.find("0x") != std::string::npos) FormatCode(value);
  }

  // An empty value taken: a parameter of the script, declared in its first
  // line with the type of the variable it was handed as.
  void DeclareParameter(std::string& l) {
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

  // Puts `w` in the last "#" of `l` that stands outside quotes.
  void PutLast(std::string& l, const std::string& w) {
    const std::size_t mark = MarkOutsideQuotes(l, true);
    if (mark != std::string::npos) l.replace(mark, 1, w);
  }

  // One instruction: its operand read, the value it leaves or the
  // statement it makes, the blocks its label closes or it opens, its line of
  // the listing and of the source. False when the script ends inside it
  // (`read` is nullptr) or a bound is passed.
  bool Instruction(std::int32_t opcode, const CodeInstruction* read, std::size_t at) {
    Step st(opcode, read, at, decoded_ + 1);
    noSourceLine_ = false;
    if ((!st.known || st.entry->Undefined) && options_.ShowDialogs)
      script_.Messages.push_back("Warning Message, Line " + std::to_string(sourceLines_) + ":  " + Msg(kMsgUnknownFunction) + " " +
                                 UpperHexText(static_cast<std::uint32_t>(opcode), 4));
    if (WithoutSourceForm(opcode)) Refuse(st, "this instruction has no source form");
    if (!ReadOperand(st)) return Fail("The script ends inside an instruction.");
    CheckElementReads(st);
    CheckLoopControl(st);
    // The POP that closes a comment group drops the comment's text, which
    // was never pushed: it takes no value (an empty one would read as a
    // parameter of the script).
    if (opcode == POP && lastOpcode_ == PUSTR && opcodeBeforeLast_ == NOP) st.pop = 0;
    HandOverParameter(st);
    ForStepTest(st);
    if (st.unless) UnlessCondition(st);
    StatementFromTemplate(st);
    // A system call takes the whole stack: an abs value not handed to it
    // by PAMOV is a statement before it.
    if (opcode >= kFirstSystemCall) AbsStatements();
    // A system call takes the values handed to it even where the table
    // gives it none, as the compiler hands over whatever it is given.
    if (opcode >= kFirstSystemCall && st.known && !st.entry->Undefined && st.pop == 0 && !values_.Empty()) st.pop = 1;
    ComposeOperator(st);
    TakeValues(st);
    CheckValuesLeft(st);
    CallOfWholeStack(st);
    CloseLoopHeader(st);
    LeaveValue(st);
    CloseBlocksAtLabel(st);
    std::string statement = FinishStatement(st);
    OpenBlock(st, statement);
    WriteListingLine(st);
    if (!noSourceLine_) WriteStatement(st, statement);
    return NextInstruction(st);
  }

  // ---- operands

  bool ReadOperand(Step& st) {
    if (!st.ins) return false;
    const CodeInstruction& ins = *st.ins;
    if (st.primary && st.entry->par == "char"sv) return ReadText(st, ins.Text);
    if (st.primary) return ReadNumberOrVariable(st, ins);
    if (st.entry->type == "secondary"sv) {  // operators: no operand
      listedOperand_.clear();
      return true;
    }
    if (st.jump || st.loop) return ReadBranch(st, ins);
    return ReadCallOperand(st, ins);
  }

  // PUSTR and PASTR: the text's bytes. After NOP and a jump it is a
  // comment line.
  bool ReadText(Step& st, std::string_view bytes) {
    // The listing carries a line feed as "\n" and every other byte as it is.
    std::string listed;
    listed.reserve(bytes.size());
    for (char c : bytes) {
      if (c == '\n') listed += "\\n";
      else listed += c;
    }
    if (lastOpcode_ == NOP && opcodeBeforeLast_ == BRA) {
      // A comment line is read back up to its line end, as it is.
      for (std::size_t i = 0; i < bytes.size(); ++i) {
        const auto c = static_cast<unsigned char>(bytes[i]);
        if ((c < 0x20 && c != '\n' && c != '\t') || (c == '\\' && i + 1 < bytes.size() && bytes[i + 1] == 'n'))
          Refuse(st, "a comment holding the byte 0x" + UpperHexText(c, 2) + " has no source form");
      }
      if (!bytes.empty() && bytes[0] == '#') Refuse(st, "a comment beginning with # has no source form");
      st.push = 0;
      st.line = "//" + listed;
      currentBlock_ = blocks_.Pop();
    }
    listedOperand_ = ListingStringText(bytes);
    st.operand = "\"" + SourceStringText(bytes) + "\"";
    return true;
  }

  // The other pushes and pops: a number (SHT, INT or DBL), a variable
  // (class slot and index), or no operand.
  bool ReadNumberOrVariable(Step& st, const CodeInstruction& ins) {
    if (st.intOperand) {
      if (ins.Kind == OperandKind::Real) {
        double value;
        std::memcpy(&value, &ins.Bits, sizeof value);
        if (!std::isfinite(value)) Refuse(st, "a real that is not a finite number has no source form");
        st.operand = RealSourceText(value);
        st.realListed = RealListingText(value);
      } else if (ins.Width == 2) {
        st.operand = NumberText(static_cast<std::int16_t>(ins.Value));
      } else {
        st.operand = NumberText(static_cast<std::int32_t>(UnsignedOperand(ins)));
      }
    } else if (st.entry->par == "var"sv) {
      ReadVariable(ins.Slot, ins.Index);
      st.operand = variable_;
    }
    listedOperand_ = st.realListed.empty() ? st.operand : st.realListed;
    return true;
  }

  // Names the variable `index` of the class in `slot` ("Class.name") and
  // keeps its kind and type.
  void ReadVariable(std::uint32_t slot, std::uint32_t index) {
    variable_ = ClassText(slot);
    const bool found = slot < script_.Classes.size() && script_.Classes[slot];
    variableKind_ = VarKind::Unknown;
    if (found && index < script_.Classes[slot]->Variables.size()) {
      const TVariables& var = script_.Classes[slot]->Variables[index];
      const bool numeric = var.VarType == 2 || var.VarType == 3 || var.VarType == 6;
      variableKind_ = numeric ? (var.Dim1 > 1 || var.Dim2 > 1 ? VarKind::NumberArray : VarKind::Number)
                      : var.VarType == 9 ? (var.Dim1 < 2 && var.Dim2 < 2 ? VarKind::MemoryCell : VarKind::Memory)
                                         : VarKind::Other;
      variable_ += var.Name;
      variableTypes_.Push(var.VarType < kVariableTypeCount ? VariableTypeTable[var.VarType].type : std::string());
    } else {
      variable_ += "UnknownVariable" + UpperHexText(index, 4);
      script_.Messages.push_back("Error Message, Line " + std::to_string(sourceLines_) + ":  Invalid Variable " +
                                 variable_);
      ++errors_;
    }
  }

  // Jumps, conditional branches and loop instructions: the distance to the
  // target, which gets a label; where the target closes a block it is
  // listed as a plain label too when no block end is written there.
  bool ReadBranch(Step& st, const CodeInstruction& ins) {
    const std::int32_t opcode = st.opcode;
    // The distance as the reader reads it: signed, whatever its width.
    const std::int64_t distance = ins.Value;
    const std::int64_t target = BranchTarget(ins, st.number);
    // A target already passed can no longer get its label: the listing
    // keeps the branch's own offset, which the assembler takes as it is.
    st.operand = target < st.number ? std::to_string(distance) : "lbl_" + std::to_string(target);
    st.absTest = opcode == TBGE && lastOpcode_ == DUP && distance == 1 && NextOpcode(st) == NEG;
    if ((opcode == TBEQ || BranchComparison(opcode)) && !st.absTest) {
      if (target <= st.number) Refuse(st, "a branch backwards has no source form");
      else st.unless = opcode != TBEQ;
    }
    if (st.loop) {
      AddLabel(labels_, target);
      if (opcode == PLOOP) AddLabel(plainLabels_, target);
    } else if (st.absTest) {
      AddLabel(labels_, target);
      AddLabel(plainLabels_, target);
      noSourceLine_ = true;
    } else if (opcode == BRA) {
      AddLabel(labels_, target);
      // An else begins after three jumps: the first over the second, the
      // second over the third (the if part's end and the else's start), the
      // third past the else. Only that third jump is the else: a jump that
      // follows two others by chance (an if part ending in an else, then
      // the end of an outer if part) is none.
      const bool elseJump = lastOpcode_ == BRA && opcodeBeforeLast_ == BRA && braTargetBeforeLast_ == st.number &&
                            lastBraTarget_ == st.number + 1;
      if (distance != 1 || elseJump) {
        if (currentBlock_ == "if"sv && elseJump) {
          st.statementTemplate = "else";
          currentBlock_.clear();
        } else {
          noSourceLine_ = true;
          AddLabel(plainLabels_, target);
        }
      } else {
        noSourceLine_ = true;
        AddLabel(plainLabels_, target);
      }
    } else {
      AddLabel(labels_, target);
      AddLabel(plainLabels_, target);
    }
    listedOperand_ = st.operand;
    // A jump without a line of its own is part of a comment, an if with
    // else, or a loop; any other the source would lose.
    if (opcode == BRA && noSourceLine_) {
      const std::int32_t after = NextOpcode(st);
      if (!(after == BRA || after == NOP || lastOpcode_ == BRA || lastOpcode_ == PLOOP ||
            (lastOpcode_ >= TLEQ && lastOpcode_ <= TLLE)))
        Refuse(st, "a jump that no statement gives has no source form");
    }
    return true;
  }

  // Whether the marker `st` (NOP or HLT 1 after a jump) opens a comment:
  // the jump goes past it, the text after it and the POP that drops the
  // text. A method's start or end after the jump of an else or a loop is a
  // statement of its own.
  bool CommentAfter(const Step& st) const {
    const auto text = static_cast<std::size_t>(st.number);  // the index of the instruction after it
    return lastBraTarget_ == st.number + 3 && OpcodeAt(code_, text) == PUSTR && text < code_.Instructions.size() &&
           OpcodeAt(code_, text + 1) == POP;
  }

  // Calls and the other instructions of type "function": a number operand
  // (a method's number, a return value) when the entry has one.
  bool ReadCallOperand(Step& st, const CodeInstruction& ins) {
    if (st.intOperand) {
      const std::uint32_t v = UnsignedOperand(ins);
      if ((st.opcode == NOP || st.opcode == HLT) && v == 1 && lastOpcode_ == BRA && CommentAfter(st)) {
        noSourceLine_ = true;
        st.pop = 0;
        st.shift = 0;
      } else if (!values_.Push(UpperHexText(v, 4))) {
        overflow_ = true;
      }
      st.operand = NumberText(static_cast<std::int32_t>(v));
    }
    listedOperand_ = st.operand;
    return true;
  }

  // ---- forms the source has not

  // Variables handed to calls and elements read: the instruction the
  // compiler writes for the kind of variable.
  void CheckElementReads(const Step& st) {
    const std::int32_t opcode = st.opcode;
    // A parameter of a variable goes as PATAB for an array of numbers and
    // as PAVAL for every other variable.
    if ((opcode == PAVAL || opcode == PATAB) && variableKind_ != VarKind::Unknown &&
        (opcode == PATAB) != (variableKind_ == VarKind::NumberArray))
      Refuse(st, "this parameter instruction for a variable of this kind has no source form");
    // The element of a number array is read with TOVAL (or handed over,
    // or stored to); an element of a text is never followed by one.
    if (lastOpcode_ == IN1 || lastOpcode_ == IN2) {
      if (opcode == TOVAL && (indexedKind_ == VarKind::Other))
        Refuse(st, "a TOVAL after an element of a text has no source form");
    }
    if (opcode == TOVAL && lastOpcode_ == TOVAL) Refuse(st, "a second TOVAL has no source form");
    if (opcode == IN1 || opcode == IN2) indexedKind_ = variableKind_;
  }

  // A jump followed by BRK or NEXT is a break or a continue of another
  // compiler: the source has neither. The jumps into a body are no such
  // jump: "Break;" may be the first statement of a while loop or an else.
  void CheckLoopControl(const Step& st) {
    if (st.opcode == BRK && lastOpcode_ == BRA && !jumpIntoBody_) Refuse(st, "a break has no source form");
    if (st.opcode == NEXT && lastOpcode_ == BRA) Refuse(st, "a continue has no source form");
    if (st.opcode == BRK && st.operand != "0x0") Refuse(st, "a break with an operand other than 0 has no source form");
  }

  // Values that no instruction took when the script or a method ends have
  // no statement: the source would lose them (an abs value not taken is a
  // statement of its own); so would a value handed to a call that takes
  // none. A branch's target is kept, to refuse one past the end.
  void CheckValuesLeft(const Step& st) {
    const std::int32_t opcode = st.opcode;
    const auto valueLeft = [this] {
      for (const et::Value& left : values_.Items())
        if (left.Text.empty() || left.Text[0] != kAbsValue) return true;
      return false;
    };
    if ((opcode == ENDS || opcode == HLT) && valueLeft())
      Refuse(st, "a value left on the stack at its end has no source form");
    if (opcode == TOVAL && lastOpcode_ != IN1 && lastOpcode_ != IN2 && lastOpcode_ != TOVAL)
      Refuse(st, "a TOVAL after no element has no source form");
    if (st.jump || st.loop) branchFrom_.emplace(ParseLabel(st.operand), std::make_pair(st.at, st.entry->name));
  }

  // ---- calls

  // The parameter instructions hand their value to the next call. The
  // instruction table counts their effect on the machine's stack (PAMOV
  // and PAIND take a value, the others take none); in the source the
  // argument stays on the expression stack for the call to take.
  void HandOverParameter(Step& st) {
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
  void CallOfWholeStack(Step& st) {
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

  // ---- branches and loops

  // The test that ends a for loop's step; the loop's comparison follows
  // from it when the set-up's POP closes the loop.
  void ForStepTest(Step& st) {
    if (st.opcode < TLEQ || st.opcode > TLLE) return;
    if (lastOpcode_ == NEXT) {
      if (st.opcode == TLEQ || st.opcode == TLNE) Refuse(st, "a for loop ending in this test has no source form");
      forTest_ = st.opcode;
      st.pop = 0;
      st.modpush = 0;
    } else if (st.opcode >= TLGT) {
      Refuse(st, "this test outside the step of a for loop has no source form");
    }
  }

  // A condition that branches past its block on a comparison: "unless".
  void UnlessCondition(Step& st) {
    const char* comparison = BranchComparison(st.opcode);
    std::string right = st.opcode >= CBEQ ? Placed(st, PopValue(), et::kPlain) : std::string("0");
    // The comparison follows the left side: a negation "!(x)" there would
    // take it into its operand, and an operand alone gets brackets.
    std::string left = Placed(st, PopValue(), et::kPlain, true);
    if (left.empty() || right.empty()) {
      Refuse(st, "a condition without its value has no source form");
      left = right = "0";
    }
    st.line = "unless (" + left + " " + comparison + " " + right + ")";
    st.pop = 0;
  }

  // The loop variable in a loop instruction's statement, and the set-up or
  // the test that closes a loop's header: the for header, "while (x) {" or
  // "do {" written in place of the mark its start left in both texts.
  void CloseLoopHeader(Step& st) {
    const std::int32_t opcode = st.opcode;
    if (st.loop)
      for (std::size_t p = st.line.find('$'); p != std::string::npos; p = st.line.find('$', p + variable_.size()))
        st.line.replace(p, 1, variable_);
    // A POP closes a comment (its text pushed after NOP) or a for loop's
    // set-up (after its jump). Another compiler's comment, a text pushed
    // and dropped, has no source form: the text would be taken as a value.
    if (opcode == POP && !(lastOpcode_ == PUSTR && opcodeBeforeLast_ == NOP) && lastOpcode_ != BRA)
      Refuse(st, lastOpcode_ == PUSTR ? "a text pushed and dropped by POP has no source form"
                                      : "a POP that closes no comment and no for loop has no source form");
    // The end of a counted loop's set-up.
    if (opcode == POP && !(lastOpcode_ == PUSTR && opcodeBeforeLast_ == NOP)) {
      const std::string var = forParts_.Pop();
      std::string step = forParts_.Pop();
      const std::string bound = forParts_.Pop(), start = forParts_.Pop();
      // A step that starts with a minus is read as a negative number alone
      // (and counts down); any other value that does gets brackets. A
      // constant's name after the minus is a NEG the compiler wrote, which
      // the header would read as that number negated in one push.
      const bool negativeNumber = step.size() > 1 && step[0] == '-' &&
                                  ((step[1] >= '0' && step[1] <= '9') || step[1] == '.');
      if (!step.empty() && step[0] == '-' && !negativeNumber) step = "(" + step + ")";
      const bool down = negativeNumber;
      const char* comparison = " <= ";
      switch (forTest_) {
        case TLGT: comparison = down ? " > " : " < "; break;
        case TLLT: comparison = down ? " < " : " > "; break;
        case TLLE: comparison = down ? " <= " : " >= "; break;
        default: comparison = down ? " >= " : " <= "; break;
      }
      forTest_ = TLGE;
      const std::string header = var + " = " + start + "; " + var + comparison + bound + "; " + var + " += " + step;
      ReplaceLast("<FOR>", header, source_);
      ReplaceLast("<FOR>", header, listing_);
      ReplaceLast("<LOOP>", " {", source_);
      ReplaceLast("<LOOP>", " {", listing_);
      currentBlock_ = blocks_.Pop();
    }
    if (opcode == TLNE) {
      const std::string head = "while (" + forParts_.Pop() + ") {";
      ReplaceLast("<LOOP>", head, source_);
      ReplaceLast("<LOOP>", head, listing_);
      st.line = "}";
      blocks_.Pop();
    }
    if (opcode == TLEQ) {
      const std::string var = forParts_.Pop();
      ReplaceLast("<LOOP>", "do {", source_);
      ReplaceLast("<LOOP>", "do {", listing_);
      st.line = "} while (!" + var + ");";
      blocks_.Pop();
    }
  }

  // The labels of this instruction: a branch's target closes its block
  // ("}" in the source) unless it is a plain label, which only the listing
  // carries.
  void CloseBlocksAtLabel(Step& st) {
    while (labels_.count(st.number) > 0) {
      if (plainLabels_.count(st.number) == 0) {
        AbsStatements();
        --indent_;
        AppendIndent();
        source_ += "}\r\n";
        ++sourceLines_;
        if (!st.labelWritten) AppendLabel(st.number);
        listing_ += "\t\t\t/* } */\r\n";
        currentBlock_ = blocks_.Pop();
      } else {
        if (!st.labelWritten) AppendLabel(st.number);
        RemoveOne(plainLabels_, st.number);
      }
      st.labelWritten = true;
      RemoveOne(labels_, st.number);
    }
  }
  void AppendLabel(std::int64_t number) {
    listing_ += "lbl_";
    listing_ += std::to_string(number);
    listing_ += ':';
  }

  // The blocks the statement opens: a method, a loop (its header written
  // once the loop's set-up or test closes it), an if.
  void OpenBlock(const Step& st, std::string& statement) {
    const std::int32_t opcode = st.opcode;
    if (opcode == NOP) blocks_.Push("method");
    if (opcode == CBLT) {
      statement = "for (<FOR>)";
      forHeaderOpen_ = true;
      blocks_.Push("loop");
    }
    if (opcode == PLOOP) {
      if (lastOpcode_ == PUSHT) values_.Pop();
      statement = "<LOOP>";
      blocks_.Push("loop");
    }
    if (st.unless) {
      AddLabel(labels_, std::atoll(st.operand.c_str() + 4));
      statement += " {";
      blocks_.Push("if");
    } else if (opcode == TBEQ) {
      const std::size_t us = statement.rfind('_');
      if (us != std::string::npos) AddLabel(labels_, std::atoll(statement.c_str() + us + 1));
      const std::size_t open = statement.find('('), close = statement.rfind(')');
      const std::string inside = open != std::string::npos && close != std::string::npos && close > open
                                     ? statement.substr(open + 1, close - open - 1)
                                     : std::string();
      statement = "if (" + inside + ") {";
      blocks_.Push("if");
    }
  }

  // ---- statements and values

  // The statement's text from the instruction's template and operand.
  void StatementFromTemplate(Step& st) {
    const std::int32_t opcode = st.opcode;
    const std::string_view templ = st.statementTemplate;
    if (opcode == BRK) {
      st.line = templ.substr(0, templ.find('('));
    } else if (!templ.empty() && !(lastOpcode_ == DUP && (opcode == POPV || opcode == TBGE))) {
      // (After DUP a POPV stores a for loop's start and TBGE tests an abs:
      // the patterns write their own statements. Any other instruction
      // there starts a for loop's start value and keeps its text.)
      if (st.jump || st.loop) {
        st.line = templ;
        st.line += ' ';
        st.line += st.operand;
      } else if (st.primary) {
        if (opcode == POPV || opcode == IN1 || opcode == IN2) {
          st.line = st.operand;
          st.line += templ;
        } else if ((opcode >= IN3 && opcode <= PAVAL) || opcode == PATAB) {
          st.line = st.operand;
        } else if (opcode == PAREF || opcode == PUADV || opcode == MODADV) {
          st.line = templ;
          st.line += st.operand;
        } else {
          st.line = st.operand;
          st.line += ' ';
          st.line += templ;
        }
      } else {
        st.line = templ;
      }
    }
    if (st.entry->peek > 0) st.line += values_.PeekText();
  }

  // The values the instruction takes, put into its statement: an argument
  // of a call, an operand of an operator, the value stored.
  void TakeValues(Step& st) {
    const std::int32_t opcode = st.opcode;
    const std::int32_t next = NextOpcode(st);
    const bool takesRepeated = opcode == CBLT || (opcode == TBGE && st.absTest) ||
                               (opcode == POPV && lastOpcode_ == DUP && next == CBLT);
    if (opcode == POPV && lastOpcode_ == DUP && next != CBLT) Refuse(st, "a value repeated by DUP has no source form");
    if (st.pop <= 0) return;
    const std::size_t count = opcode >= kFirstSystemCall ? values_.Count() : static_cast<std::size_t>(st.pop);
    const std::size_t first = values_.Count() > count ? values_.Count() - count : 0;
    takenValues_.clear();
    for (std::size_t i = first; i < values_.Count(); ++i) takenValues_.push_back(values_.FromBottom(i).Text);
    elementContexts_ = et::kEveryContext;
    std::uint8_t altContexts = et::kEveryContext;
    bool anyAlt = false;
    std::string altIndex;
    std::string& l = st.line;
    for (std::size_t taken = 1; taken <= count; ++taken) {
      et::Value value = PopValue();
      std::string& w = value.Text;
      if (!w.empty() && ((w[0] == kRepeated && takesRepeated) || (w[0] == kAddress && opcode == NEXT))) w.erase(0, 1);
      if (Marked(w)) RefuseMarked(st, w);
      // The indexes of an element: those of IN1 and IN2, and the second
      // value POKE takes.
      if (opcode == IN1 || opcode == IN2 || (opcode == POKE && taken == 2)) {
        std::string why;
        if (!w.empty() && !et::PlaceIndex(value, &why)) Refuse(st, why);
        elementContexts_ &= value.Contexts;
        // An index written otherwise to read back in more places makes
        // the element's other text.
        if (taken == 1) st.altLine = l;
        anyAlt = anyAlt || value.Alt;
        altIndex = value.Alt ? value.Alt->Text : w;
        altContexts &= value.Alt ? value.Alt->Contexts : value.Contexts;
        if (opcode == POKE && (value.Contexts & et::kPlain) == 0) Refuse(st, "this index has no source form here");
      } else if (!w.empty()) {
        // EVSET moves its first argument over only when it was computed:
        // an element's address it takes as it is, written without "&".
        if (opcode == EVSET && taken == count && !value.Moved && w[0] == '&' && w.back() == ']') w.erase(0, 1);
        w = Placed(st, std::move(value), CallContext(opcode));
      }
      if (w.empty()) {
        DeclareParameter(l);
        continue;
      }
      if (st.modpush > 0) {
        if (!forParts_.Push(w)) overflow_ = true;
        --st.modpush;
      }
      // A call's "#" inside a string value already put in is no place for
      // another value.
      if (l.find('#') == std::string::npos ||
          (opcode >= kFirstSystemCall && MarkOutsideQuotes(l, true) == std::string::npos)) {
        const std::size_t open = l.find('(');
        if (open != std::string::npos) l.insert(open + 1, taken > 1 ? w + ", " : w);
        else if (opcode >= kFirstSystemCall) Refuse(st, "a value that this call has no place for has no source form");
      } else if (opcode == POPADR) {
        // (The element put in first may hold a "#" in a string.)
        const std::size_t mark = MarkOutsideQuotes(l, false);
        if (mark != std::string::npos) l.replace(mark, 1, w);
      } else if (opcode == POPV) {
        if (options_.NameConstants) NameNumber(w);
        CompoundOrPlain(l, st.operand, w);
      } else {
        if (options_.NameConstants) {
          Substitute(opcode, count - taken + 1, count, w);  // counted from the first pushed
          NameNumber(w);
        }
        if (opcode == NOP) {
          const std::size_t mark = MarkOutsideQuotes(l, true);
          if (mark != std::string::npos) {
            l.insert(std::min(mark + 2, l.size()), w);
            l.replace(l.find('#'), 1, w);
            const std::int64_t method = HexToInt(w);
            l += script_.UsedByText(static_cast<std::int32_t>(method));
          }
        } else {
          PutLast(l, w);
          if (opcode == IN1 || opcode == IN2) PutLast(st.altLine, altIndex);
        }
      }
    }
    if (opcode >= kFirstSystemCall) RemoveSpareMarks(l);
    if (!anyAlt) st.altLine.clear();
    elementAltContexts_ = altContexts;
  }

  // The value the instruction leaves on the stack, with the marks of the
  // values that only the compiler's patterns take.
  void LeaveValue(Step& st) {
    const std::int32_t opcode = st.opcode;
    const bool leavesOperand = st.primary && !(opcode >= IN1 && opcode <= PUADV);
    // A repeated value or an address that reached any other instruction.
    if (opcode != DUP && opcode != PUADR) {
      const std::string_view made = st.push > 0 && leavesOperand ? std::string_view(st.operand) : std::string_view(st.line);
      if (Marked(made)) RefuseMarked(st, made);
    }
    if (opcode == DUP && (st.line.empty() || st.line[0] != kRepeated)) st.line.insert(0, 1, kRepeated);
    if (opcode == PUADR) st.operand.insert(0, 1, kAddress);
    if (st.push <= 0) return;
    et::Value value;
    if (st.composed) {
      value = std::move(*st.composed);
    } else if (opcode == IN1 || opcode == IN2) {
      value = ElementValue(st.line, NextOpcode(st), elementContexts_);
      if (!st.altLine.empty())
        value.Alt = std::make_shared<et::Value>(ElementValue(st.altLine, NextOpcode(st), elementAltContexts_));
    } else if (opcode == PUADV || (leavesOperand && opcode != PUADR && opcode != DUP)) {
      value = et::Operand(leavesOperand ? st.operand : st.line, opcode == PUSTR ? et::Lead::PushedText : et::Lead::Pushed);
    } else {
      value = et::Called(leavesOperand ? st.operand : st.line);
    }
    if (!values_.Push(std::move(value))) overflow_ = true;
  }

  // An element read: what it asks of its place follows from the
  // instruction after IN1 or IN2 and the kind of its variable, as the
  // compiler reads an element in each place; its indexes may restrict that.
  et::Value ElementValue(std::string text, std::int32_t next, std::uint8_t indexContexts) const {
    using et::Lead;
    Lead lead = Lead::Any;
    std::uint8_t contexts = et::kEveryContext;
    const VarKind kind = indexedKind_;
    const bool memoryCell = kind == VarKind::MemoryCell;
    if (next == TOVAL) {
      // Read by TOVAL: where a statement or a call below the system calls
      // takes it; a number in a system call's argument too, an array's
      // element only inside a larger expression; a one-cell MEMORY
      // variable's only alone.
      if (memoryCell) lead = Lead::Alone;
      if (kind == VarKind::NumberArray) lead = Lead::Pushed;
      if (kind == VarKind::Memory || memoryCell) contexts = et::kPlain;
      if (kind == VarKind::Number || kind == VarKind::NumberArray) contexts = et::kPlain | et::kCall;
    } else if (next == PAIND) {
      lead = Lead::Handed;
      contexts = et::kCall;
    } else if (next == PAMOV) {  // an address handed to a call
      text.insert(0, 1, '&');
      if (memoryCell) lead = Lead::Alone;
      contexts = et::kCall | et::kEvent;
    } else if (next != POPADR) {
      // Read as it is: an element of a text anywhere but alone in a system
      // call's argument (there PAIND hands it over); any other in an EVSET
      // or EVCLR argument, where the compiler writes no TOVAL, or as an
      // address in a system call's argument.
      if (kind == VarKind::Other) {
        lead = Lead::Pushed;
        // Where it would stand alone in a system call's argument (after a
        // minus, which hands an element over), its address reads as it is.
        et::Value v = et::Operand(text, lead, contexts & indexContexts);
        v.Alt = std::make_shared<et::Value>(et::Operand("&" + text, Lead::Any, (et::kCall | et::kEvent) & indexContexts));
        return v;
      } else if (kind != VarKind::Unknown) {
        // (A one-cell MEMORY variable's element inside a larger expression
        // is read by PEEK: alone only.)
        if (memoryCell) lead = Lead::Alone;
        text.insert(0, 1, '&');
        contexts = et::kCall | et::kEvent;
      }
    }
    return et::Operand(std::move(text), lead, contexts & indexContexts);
  }

  // Where the values an instruction takes end: in a system call's
  // argument, in EVSET's or EVCLR's, or anywhere else.
  static et::Context CallContext(std::int32_t opcode) {
    if (opcode >= kFirstSystemCall) return et::kCall;
    return opcode == EVSET || opcode == EVCLR ? et::kEvent : et::kPlain;
  }

  // The text of `v` where an instruction takes it (followed by a
  // comparison: `operatorFollows`); a value that would read back as other
  // code there refuses the instruction.
  std::string Placed(const Step& st, et::Value v, et::Context context, bool operatorFollows = false) {
    if (Marked(v.Text)) RefuseMarked(st, v.Text);
    std::string why;
    if (!v.Text.empty() && !et::Place(v, context, operatorFollows, &why)) Refuse(st, why);
    return std::move(v.Text);
  }

  // The operators of expressions and NEG and LOGNO: their operands'
  // texts, with the brackets that keep each operand read as it was.
  bool ComposeOperator(Step& st) {
    const std::int32_t opcode = st.opcode;
    if (opcode == PEEK) return ComposePeek(st);
    const char* op = BinaryOperator(opcode);
    if (!op && opcode != NEG && opcode != LOGNO) return false;
    std::vector<et::Value> taken;
    for (int k = 0; k < (op ? 2 : 1); ++k) taken.insert(taken.begin(), PopValue());
    for (et::Value& v : taken) {
      if (Marked(v.Text)) RefuseMarked(st, v.Text);
      if (v.Text.empty()) {
        Refuse(st, "an operator without its value has no source form");
        v.Text = "0";
      }
      if (options_.NameConstants) NameNumber(v.Text);
    }
    std::string why;
    bool ok = true;
    if (op) {
      ok = et::Binary(taken[0], op, taken[1], &why);
    } else if (opcode == LOGNO) {
      ok = et::Not(taken[0], &why);
    } else if (lastOpcode_ == TBGE && opcodeBeforeLast_ == DUP) {
      // The NEG of the compiler's abs pattern (DUP, TBGE over it, NEG).
      ok = et::Abs(taken[0], &why);
      taken[0].Text.insert(0, 1, kAbsValue);
    } else {
      et::Negated(taken[0]);
    }
    if (!ok) Refuse(st, why);
    st.line = taken[0].Text;
    st.composed = std::move(taken[0]);
    st.pop = 0;
    return true;
  }

  // PEEK as the call it is: an element of a one-cell MEMORY variable
  // compiles to it only inside a larger expression (and to IN1 and TOVAL
  // elsewhere). Where its index reads back only between brackets, the
  // element itself is written, which reads back only inside a larger
  // expression.
  bool ComposePeek(Step& st) {
    et::Value index = PopValue();
    et::Value memory = PopValue();
    for (et::Value* v : {&memory, &index})
      if (Marked(v->Text)) RefuseMarked(st, v->Text);
    if (index.Text.empty() || memory.Text.empty()) Refuse(st, "an operator without its value has no source form");
    if (options_.NameConstants) NameNumber(index.Text);
    et::Value callIndex = index, callMemory = memory;
    std::string why;
    const bool call = et::Place(callMemory, et::kPlain, false, &why) && et::Place(callIndex, et::kPlain, false, &why);
    et::Value element;
    const bool asElement = memory.Open && memory.First == et::Lead::Pushed && et::PlaceIndex(index, &why);
    if (asElement) element = et::Operand(memory.Text + "[" + index.Text + "]", et::Lead::Within, index.Contexts);
    if (call) {
      st.composed = et::Called("PEEK(" + callMemory.Text + ", " + callIndex.Text + ")");
      if (asElement) st.composed->Alt = std::make_shared<et::Value>(std::move(element));
    } else if (asElement) {
      st.composed = std::move(element);
    } else {
      Refuse(st, why);
      st.composed = et::Called("PEEK(" + memory.Text + ", " + index.Text + ")");
    }
    st.line = st.composed->Text;
    st.pop = 0;
    return true;
  }

  static const char* BinaryOperator(std::int32_t opcode) {
    switch (opcode) {
      case ADD: return "+";
      case SUB: return "-";
      case MUL: return "*";
      case DIV: return "/";
      case MOD: return "%";
      case BAND: return "&";
      case BOR: return "|";
      case BXOR: return "^";
      case BSL: return "<<";
      case BSR: return ">>";
      case AND: return "&&";
      case OR: return "||";
      case LOGEQ: return "==";
      case LOGNE: return "!=";
      case LOGGT: return ">";
      case LOGGE: return ">=";
      case LOGLT: return "<";
      case LOGLE: return "<=";
      default: return nullptr;
    }
  }

  // The statement as the source writes it, and whether it writes one at all.
  std::string FinishStatement(Step& st) {
    const std::int32_t opcode = st.opcode;
    if (opcode == HLT && !blocks_.TopIs("method")) st.shift = 0;
    if (st.labelWritten && (listing_.size() < 2 || listing_.compare(listing_.size() - 2, 2, "\r\n") != 0))
      listing_ += "\r\n";
    if (st.shift < 0) --indent_;
    if (st.line.empty() || st.push > 0) noSourceLine_ = true;
    if (st.statementTemplate == "else"sv) st.line = "else {";
    if ((st.function && opcode != NOP) ||
        (!st.function && (opcode == BRK || opcode == POPV || opcode == RET || opcode == MODADV || opcode == POKE ||
                          opcode == POKES || opcode == POKEI || opcode == POKEB)))
      st.line += ";";
    // PUFLT and POPHDN, the conditional branches but TBEQ and CBLT (an
    // unless writes its line below), NEXT and the for loop tests but TLEQ,
    // TLGE and TLNE, IN3 and IN4, PASHT and PAFLT, SWI and DUP write no line.
    switch (opcode) {
      case PUFLT: case POPHDN: case TBNE: case TBGT: case TBGE: case TBLT: case TBLE: case CBEQ: case CBNE: case CBGT:
      case CBGE: case CBLE: case NEXT: case TLGT: case TLLT: case TLLE: case IN3: case IN4: case PASHT: case PAFLT:
      case SWI: case DUP:
        noSourceLine_ = true;
        break;
      default: break;
    }
    if (st.unless) noSourceLine_ = false;
    if (opcode == NEG && lastOpcode_ == TBGE && opcodeBeforeLast_ == DUP) noSourceLine_ = true;
    if (st.parameter) noSourceLine_ = true;
    // The instruction after a loop start writes no line when it is the jump
    // to a while loop's condition; the first statement of a do or for body
    // keeps its line.
    if (afterLoopStart_) {
      if (st.jump) noSourceLine_ = true;
      afterLoopStart_ = false;
    }
    return std::move(st.line);
  }

  // ---- the lines

  void WriteListingLine(const Step& st) {
    if (st.ins && st.ins->HasWord) {
      // The first two bytes of the word (the one byte of a shorter one).
      const CodeInstruction& ins = *st.ins;
      const auto bits = static_cast<std::uint32_t>(ins.Word);
      const std::uint32_t word = ins.WordWidth >= 2 ? bits >> (8 * (ins.WordWidth - 2)) & 0xFFFF : bits;
      if (word != UsualWordBeforeOperand(st.opcode)) {
        listedOperand_ = WithWordBeforeOperand(st.opcode, word, listedOperand_);
        Refuse(st, "the word 0x" + UpperHexText(word, 4) + " before its operand has no source form");
      }
    }
    if (st.opcode == ENDS && st.primary && st.intOperand && st.operand != "0x0")
      Refuse(st, "an end word other than 0 has no source form");
    listing_ += '\t';
    listing_ += st.entry->name;
    listing_ += '\t';
    listing_ += listedOperand_;
    listing_ += "\t// code: ";
    listing_ += UpperHexText(static_cast<std::uint32_t>(st.opcode), 4);
    listing_ += " | ";
    listing_ += st.entry->comment;
    listing_ += "\r\n";
  }

  // The statement in a comment of the listing and as a line of the source.
  void WriteStatement(const Step& st, const std::string& statement) {
    AbsStatements();
    // The statement stands in a block comment of the listing: a "*/" of
    // its own would end that comment early.
    listing_ += "\t\t\t/* ";
    if (statement.find("*/") == std::string::npos) {
      listing_ += statement;
    } else {
      std::string commented = statement;
      for (std::size_t p = commented.find("*/"); p != std::string::npos; p = commented.find("*/", p + 3))
        commented.replace(p, 2, "* /");
      listing_ += commented;
    }
    listing_ += " */\r\n";
    if (st.opcode == CBLT) {
      // The loop variable's start assignment just before is part of the
      // for header: written twice, it would compile to one more store.
      if (lastOpcode_ == POPV && opcodeBeforeLast_ == DUP && lastLineBy_ == decoded_ - 1) {
        source_.erase(lastLineAt_);
        --sourceLines_;
      }
      AppendIndent();
      source_ += statement;
    } else if (st.opcode == PLOOP && forHeaderOpen_) {
      source_ += statement;
      source_ += "\r\n";
      forHeaderOpen_ = false;
      ++sourceLines_;
    } else {
      lastLineAt_ = source_.size();
      lastLineBy_ = decoded_;
      AppendIndent();
      source_ += statement;
      source_ += "\r\n";
      ++sourceLines_;
    }
  }

  // The history of opcodes, the else block and the loop start's label that
  // the next instructions look at, and the indent of the next line.
  bool NextInstruction(const Step& st) {
    // The jump of a while loop's start to its condition (the loop's body
    // begins right after it), and the jump that begins an else.
    jumpIntoBody_ = st.opcode == BRA && (st.statementTemplate == "else"sv ||
                                         (lastOpcode_ == PLOOP && loopStartTarget_ == st.number + 1));
    if (st.opcode == PLOOP) loopStartTarget_ = ParseLabel(st.operand);
    braTargetBeforeLast_ = lastBraTarget_;
    lastBraTarget_ = st.opcode == BRA ? ParseLabel(st.operand) : 0;
    opcodeBeforeLast_ = lastOpcode_;
    lastOpcode_ = st.opcode;
    if (st.statementTemplate == "else"sv) {
      blocks_.Push("else");
      RemoveOne(labels_, st.number);
      RemoveOne(plainLabels_, st.number);
      ++indent_;
    }
    if (st.opcode == PLOOP) {
      const std::size_t us = st.operand.rfind('_');
      if (us != std::string::npos && std::atoll(st.operand.c_str() + us + 1) > 0) {
        AddLabel(plainLabels_, std::atoll(st.operand.c_str() + us + 1));
        afterLoopStart_ = true;
      }
    }
    if (st.shift > 0) ++indent_;
    ++decoded_;
    if (overflow_) return Fail("The script is too deeply nested or has too many labels.");
    return true;
  }

  void CompoundOrPlain(std::string& l, const std::string& k, const std::string& w) {
    const std::string head = "(" + k + " ";
    if (w.rfind(head, 0) == 0 && w.size() > head.size()) {
      const char op = w[head.size()];
      const char next = w.size() > head.size() + 1 ? w[head.size() + 1] : '\0';
      std::string assign;
      std::size_t opLength = 1;
      switch (op) {
        case '+': assign = " += "; break;
        case '-': assign = " -= "; break;
        case '*': assign = " *= "; break;
        case '/': assign = " /= "; break;
        case '%': assign = " %= "; break;
        case '^': assign = " ^= "; break;
        case '|': assign = next == '|' ? " ||= " : " |= "; opLength = next == '|' ? 2 : 1; break;
        case '&': assign = next == '&' ? " &&= " : " &= "; opLength = next == '&' ? 2 : 1; break;
        case '>': if (next == '>') { assign = " >>= "; opLength = 2; } break;
        case '<': if (next == '<') { assign = " <<= "; opLength = 2; } break;
        default: break;
      }
      if (!assign.empty()) {
        std::size_t restAt = head.size() + opLength;
        if (restAt < w.size() && w[restAt] == ' ') ++restAt;
        l = k + assign + w.substr(std::min(restAt, w.size()));
        const std::size_t close = l.rfind(')');
        if (close != std::string::npos) l.erase(close, 1);
        return;
      }
    }
    PutLast(l, w);
  }

  static void RemoveSpareMarks(std::string& l) {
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

  void End() {
    AbsStatements();
    // A branch past the last instruction: the listing gets its label after
    // the end; the source has no form for it.
    for (const auto& [target, from] : branchFrom_) {
      if (target <= decoded_) continue;
      listing_ += "lbl_" + std::to_string(target) + ":\r\n";
      Refuse(from.first, from.second, "a branch past the end of the script has no source form");
    }
    if (refused_) {
      source_ = std::move(refusedSource_);
      blocks_.Clear();
    }
    while (!blocks_.Empty()) {
      --indent_;
      if (!blocks_.TopIs("method")) {
        AppendIndent();
        source_ += "}\r\n";
      }
      blocks_.Pop();
    }
    AppendCrLfLines(source_, script_.Source);
    script_.Source.push_back("}");
    AppendCrLfLines(listing_, script_.PCode);
    script_.PCode.push_back("}");
    script_.CurrentOpcode = lastOpcode_;
    script_.PreviousOpcode = opcodeBeforeLast_;
    // Every message line of the run is a warning or an error. The classes
    // not found were reported when the script was read; with dialogs they
    // count as errors of the run.
    const int warnings = static_cast<int>(script_.Messages.size()) - errors_;
    const int classErrors = options_.ShowDialogs ? script_.MissingClasses : 0;
    script_.Messages.emplace_back();
    script_.Messages.push_back(CompileStamp());
    script_.Messages.emplace_back();
    AppendCounters(script_.Messages, std::max(warnings, 0), errors_ + classErrors);
  }

  TMHWScript& script_;
  DecompileOptions options_;
  ScriptCode code_;                // the script's code as read
  std::int64_t decoded_ = 0;       // instructions decoded before this one
  std::int32_t lastOpcode_ = -1;   // the instruction before this one
  std::int32_t opcodeBeforeLast_ = -1;
  std::string source_, listing_;   // the texts, lines ended by CR LF
  std::size_t lastLineAt_ = 0;     // where the last whole source line starts
  std::int64_t lastLineBy_ = -1;   // the instruction that wrote it
  int sourceLines_ = 3;            // the source line now written, for messages
  int indent_ = 1;
  int errors_ = 0;
  ValueStack values_;              // the expression texts of the values on the stack
  TStringStack forParts_;          // a loop's start, bound, step and variable, as they are taken
  TStringStack blocks_;            // the open blocks: "method", "loop", "if", "else"
  TypeHistory variableTypes_;      // the types of the variable operands
  std::string currentBlock_;       // the block an else may follow ("if"), or empty
  std::multiset<std::int64_t> labels_;       // instruction numbers that branches lead to
  std::multiset<std::int64_t> plainLabels_;  // those of them that close no block
  std::string variable_;           // the last variable operand, "Class.name"
  std::string listedOperand_;      // the operand as the listing writes it
  std::map<std::int64_t, std::pair<std::size_t, std::string>> branchFrom_;  // target: the first branch to it
  std::vector<std::string> takenValues_;  // the values a call takes, first pushed first
  bool refused_ = false;
  std::string refusedSource_;      // the source up to a refused instruction
  VarKind variableKind_ = VarKind::Unknown;  // of the last variable operand
  VarKind indexedKind_ = VarKind::Unknown;   // of the variable of the last IN1 or IN2
  std::uint8_t elementContexts_ = et::kEveryContext;  // where the indexes of the last IN1 or IN2 read back
  std::uint8_t elementAltContexts_ = et::kEveryContext;  // the same, of the indexes written otherwise
  std::int32_t forTest_ = TLGE;    // the test of the for loop being closed
  bool noSourceLine_ = false;      // this instruction writes no source line
  bool forHeaderOpen_ = false;     // a for header waits for its loop's start
  bool afterLoopStart_ = false;    // the instruction before was a loop's start
  bool jumpIntoBody_ = false;      // the instruction before jumped over a while's start or into an else
  std::int64_t loopStartTarget_ = 0;  // where the last loop start leads
  std::int64_t lastBraTarget_ = 0;       // where the instruction before jumped, when it was BRA
  std::int64_t braTargetBeforeLast_ = 0;  // the same of the one before it
  bool overflow_ = false;
};

}  // namespace

bool Decompile(TMHWScript& script, const DecompileOptions& options) {
  TMHWScript scratch;  // collects the texts so that a failed run appends nothing
  scratch.Name = script.Name;
  scratch.DefaultClass = script.DefaultClass;
  scratch.ClassRefs = script.ClassRefs;
  scratch.MissingClasses = script.MissingClasses;
  scratch.Data = script.Data;
  scratch.DataSize = script.DataSize;
  scratch.Node = script.Node;
  std::vector<std::unique_ptr<TMHWClass>> borrowed = std::move(script.Classes);
  scratch.Classes = std::move(borrowed);
  scratch.Panel = std::move(script.Panel);
  Decoder decoder(scratch, options);
  const bool ok = decoder.Run();
  script.Classes = std::move(scratch.Classes);
  script.Panel = std::move(scratch.Panel);
  auto moveAll = [](std::vector<std::string>& to, std::vector<std::string>& from) {
    if (to.empty()) to = std::move(from);
    else to.insert(to.end(), std::make_move_iterator(from.begin()), std::make_move_iterator(from.end()));
  };
  moveAll(script.Messages, scratch.Messages);
  if (ok) {
    moveAll(script.Source, scratch.Source);
    moveAll(script.PCode, scratch.PCode);
  }
  script.CurrentOpcode = scratch.CurrentOpcode;
  script.PreviousOpcode = scratch.PreviousOpcode;
  script.Decompiled = ok;
  script.SourceRefused = ok && decoder.Refused();
  return ok;
}

std::vector<std::string> DecompileToSource(const TTreeNode& node, bool nameConstants) {
  auto script = TMHWScript::Create(const_cast<TTreeNode*>(&node), false, nullptr);
  if (!script) return {};
  DecompileOptions options;
  options.NameConstants = nameConstants;
  if (!Decompile(*script, options)) return {};
  return script->Source;
}

}  // namespace vespera
