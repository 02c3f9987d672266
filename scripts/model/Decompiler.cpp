#include "scripts/model/Decompiler.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <cstdio>
#include <cstdlib>
#include <iterator>
#include <map>
#include <optional>
#include <set>
#include <string_view>

#include "base/messages/LangMessages.h"
#include "base/tables/InstructionTable.h"
#include "base/tables/VariableTypes.h"
#include "base/text/HexText.h"
#include "firmware/bytes/ByteHelpers.h"
#include "scripts/model/PCodeAssembler.h"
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
  // For a stack of which only the newest items are ever read: when full,
  // the oldest item makes room.
  void PushDroppingOldest(std::string text) {
    if (items_.size() >= kMaxStackDepth) items_.erase(items_.begin());
    items_.push_back(std::move(text));
  }
  std::string Peek() const { return items_.empty() ? std::string() : items_.back(); }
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
// The mark of an element of a memory variable of one cell read by IN1 and
// TOVAL: inside a larger expression the compiler reads it by PEEK.
constexpr char kMemoryElement = '\x04';

// The comparison of a condition that branches past its block: the branch
// is taken when the comparison holds (nullptr: not such a branch).
const char* BranchComparison(std::int32_t opcode) {
  switch (opcode) {
    case 20: case 26: return "!=";
    case 21: case 27: return ">";
    case 22: case 28: return ">=";
    case 23: return "<";
    case 24: case 30: return "<=";
    case 25: return "==";
    default: return nullptr;
  }
}

// Instructions that no statement or expression of the source gives.
bool WithoutSourceForm(std::int32_t opcode) {
  return opcode == 10 || opcode == 14 || opcode == 41 || opcode == 42 || opcode == 55 ||
         (opcode >= 169 && opcode <= 172);
}

// The word between an instruction and its operand (JSR, EVSET, EVCLR,
// PAVAL, PAREF): the source has no form for it, the compiler writes the
// usual one. The listing shows any other before the operand, so that the
// listing assembles back to it.
std::uint32_t UsualWordBeforeOperand(std::int32_t opcode) { return opcode == 106 || opcode == 107 ? 0xBA : 0; }
std::string WithWordBeforeOperand(std::int32_t opcode, std::uint32_t word, const std::string& operand) {
  if (word == UsualWordBeforeOperand(opcode)) return operand;
  const std::string text = NumberText(static_cast<std::int32_t>(word));
  return operand.empty() ? text : text + "\t" + operand;
}

// The instruction number of a branch's listed target "lbl_N" (0 for an offset).
std::int64_t ParseLabel(const std::string& k) { return k.rfind("lbl_", 0) == 0 ? std::atoll(k.c_str() + 4) : 0; }

class Decoder {
 public:
  Decoder(TMHWScript& script, const DecompileOptions& options) : s_(script), o_(options) {}

  bool Refused() const { return refused_; }

  bool Run() {
    const std::span<const std::uint8_t> data = s_.Bytes();
    std::string error;
    const auto header = ReadCompiledScriptHeader(data, &error);
    if (!header) return Fail(error);
    data_ = data;
    codeStart_ = header->CodeStart;
    g_ = codeStart_;
    Header(*header);
    std::int32_t opcode = -1;
    while (opcode != 0 && g_ < data_.size()) {
      if (g_ + 2 > data_.size()) return Fail("The script ends inside an instruction.");
      opcode = static_cast<std::int32_t>(data_[g_] << 8 | data_[g_ + 1]);
      if (!Instruction(opcode)) return false;
    }
    End();
    return true;
  }

 private:
  bool Fail(const std::string& why) {
    s_.Messages.push_back("Error Message, Line " + std::to_string(sourceLines_) + ":  " + why);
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
        name + " at code offset 0x" + UpperHexText(static_cast<std::uint32_t>(at - codeStart_), 4) + ": " + why + ".";
    s_.Messages.push_back("Error Message, Line " + std::to_string(sourceLines_) + ":  " + text);
    ++errors_;
    refusedSource_ = source_ + "\t#Refused: " + text + "\r\n";
  }

  // The top value, taken by an instruction: an abs value it takes is no
  // longer a statement of its own.
  std::string PopValue() {
    std::string w = expr_.Pop();
    w.erase(std::remove_if(w.begin(), w.end(), [](char c) { return c == kAbsValue || c == kMemoryElement; }), w.end());
    return w;
  }
  // The abs values that no instruction took become "abs(x);" statements,
  // before the line or the block end now written.
  void AbsStatements() {
    std::vector<std::string>& items = expr_.Items();
    for (std::size_t i = 0; i < items.size();) {
      if (items[i].empty() || items[i][0] != kAbsValue) {
        ++i;
        continue;
      }
      if (refused_) {
        items.erase(items.begin() + static_cast<std::ptrdiff_t>(i));
        continue;
      }
      source_ += std::string(static_cast<std::size_t>(std::max(indent_, 0)), '\t') + items[i].substr(1) + ";\r\n";
      ++sourceLines_;
      items.erase(items.begin() + static_cast<std::ptrdiff_t>(i));
    }
  }

  static bool Marked(std::string_view text) { return text.find_first_of("\x01\x02") != std::string_view::npos; }
  void RefuseMarked(std::size_t at, const std::string& name, std::string_view text) {
    Refuse(at, name,
                  text.find(kRepeated) != std::string_view::npos
                      ? "a value repeated by DUP has no source form here"
                      : "an address pushed by PUADR has no source form here");
  }

  void SrcLine(const std::string& line) {
    source_ += line;
    source_ += "\r\n";
  }
  void CodeLine(const std::string& line) {
    code_ += line;
    code_ += "\r\n";
  }

  void Header(const CompiledScriptHeader& h) {
    std::vector<std::string> lines = {"#Script " + s_.Name + "()", "{"};
    if (!s_.DefaultClass.empty()) lines.push_back("#Default Class " + s_.DefaultClass);
    for (const TNomClas& c : h.Entries)
      lines.push_back((c.Kind == kPrivateClassKind ? "#Private Class " : "#Public Class ") + c.Name);
    if (!h.Entries.empty()) lines.push_back("");
    for (const std::string& l : lines) {
      SrcLine(l);
      CodeLine(l);
    }
    sourceLines_ = static_cast<int>(lines.size()) + 1;
  }

  bool Need(std::size_t bytes) const { return g_ <= data_.size() && data_.size() - g_ >= bytes; }
  std::uint32_t ReadU(std::size_t at, int n) const { return BytesToIntBE(data_.data() + at, static_cast<std::uint8_t>(n)); }

  void AddLabel(std::multiset<std::int64_t>& list, std::int64_t t) {
    if (list.size() < kMaxLabels) list.insert(t);
    else overflow_ = true;
  }
  void RemoveOne(std::multiset<std::int64_t>& list, std::int64_t t) {
    const auto it = list.find(t);
    if (it != list.end()) list.erase(it);
  }

  std::string ClassText(std::uint32_t slot) const {
    if (slot < s_.Classes.size() && s_.Classes[slot]) return s_.ClassRefs[slot].Name + ".";
    return "UnknownClass" + UpperHexText(slot, 4) + ".";
  }

  // Applies the naming rules of the call arguments (position k counted from
  // the first value pushed) to W.
  void Substitute(std::int32_t op, std::size_t k, std::size_t total, std::string& w) {
    auto is = [&](const char* t) { return w == t; };
    auto argAt = [&](std::size_t pos) -> std::string {  // the argument at position pos (1 = first pushed)
      return pos >= 1 && pos <= takenArgs_.size() ? takenArgs_[pos - 1] : std::string();
    };
    const bool last = k == total;
    switch (op) {
      case 106: if (k == 2) FormatEvent(w); else if (k == 3) FormatEventCode(w); break;
      case 107: if (k == 1) FormatEvent(w); else if (k == 2) FormatEventCode(w); break;
      case 148: FormatSymbol(w); break;
      case 316: case 318:
        if (k == 1) FormatFixed(w, "-1", "$CURRENT"); else if (k == 2) FormatEvent(w); else if (k == 3) FormatEventCode(w);
        break;
      case 346: if (k == 3) FormatLock(w); break;
      case 347: if (k == 2) FormatDevice(w); else if (k == 3) FormatCommand(w); break;
      case 349: case 352: case 358: if (k == 2) FormatDevice(w); break;
      case 350:
        if (k == 2) FormatDevice(w); else if (k == 3) FormatOnOff(w); else if (k == 4) FormatEvent(w);
        else if (k == 5) FormatPriority(w);
        break;
      case 355:
        if (k == 2) FormatDevice(w); else if (k == 3) FormatCommand(w); else if (k == 4) FormatEvent(w);
        else if (k == 5) FormatPriority(w);
        break;
      case 363: case 406: case 413: case 414: case 423: case 478: case 496: case 497: case 499: case 500: case 502:
      case 504: case 507: case 508: case 509: case 510: case 512: case 513: case 514: case 515: case 516: case 517:
      case 518: case 519: case 523:
        if (k == 1) FormatFixed(w, "-1", "$CURRENT");
        break;
      case 395: if (k == 1 && is("0x0")) FormatFixed(w, "0x0", "$BYTE_ORDER"); FormatFixed(w, "0x1", "$STRING_FORMAT"); break;
      case 412: if (k == 1) FormatFixed(w, "-1", "$CURRENT"); else if (k == 3) FormatAttribute(w); break;
      case 434: if (k == 1) FormatEvent(w); else if (k == 3) FormatEventCode(w); if (last) FormatEnable(w); break;
      case 459:
        if (k == 3) FormatPanelPos(w);
        else if (k == 6) {
          FormatFixed(w, "0x40", "$DISP_MODE_HIDE");
          FormatFixed(w, "0x200", "$DISP_MODE_CONTINUE");
          FormatFixed(w, "0x2000", "$DISP_MODE_EXCLUSIVE");
        }
        break;
      case 461: if (k == 3) { FormatFixed(w, "0x0", "$MODE_BINARY"); FormatFixed(w, "0x4", "$MODE_TEXT"); } break;
      case 466: case 561: if (k == 1) FormatEvent(w); else if (k == 2) FormatEventCode(w); break;
      case 489: if (k == 3) FormatSeekMode(w); break;
      case 494: case 521: if (k == 1) FormatHexName(w, "TraceMessCat_"); if (last) FormatOnOff(w); break;
      case 498:
        if (k == 1) { FormatFixed(w, "0x0", "$BYTE_ORDER"); FormatFixed(w, "0x1", "$STRING_FORMAT"); }
        else if (k == 2 && argAt(1) == "0x1"sv) FormatStringFormat(w);
        break;
      case 501:
        if (k == 1) FormatFixed(w, "-1", "$CURRENT"); else if (k == 2) FormatKeyPanel(w); else if (k == 3) FormatEnable(w);
        break;
      case 503:
        if (k == 1) FormatFixed(w, "-1", "$CURRENT"); else if (k == 2) FormatValueOption(w);
        else if (k == 3 && argAt(2) == "0x0"sv) FormatBlock(w);
        break;
      case 505:
        if (k == 1) FormatFixed(w, "-1", "$CURRENT");
        else if (k == 3) FormatAttribute(w);
        else if (k == 4) {
          const auto attribute = OperandValue(argAt(3));
          if (attribute && (*attribute == 0 || *attribute == 1 || *attribute == 4 || (*attribute >= 0x34 && *attribute <= 0x37) ||
                            (*attribute >= 0x3C && *attribute <= 0x43)))
            FormatHexName(w, "COL_");
          else if (argAt(3) == "0x3A"sv) FormatOnOff(w);
          else if (argAt(3) == "0x6"sv) FormatJustification(w);
        }
        break;
      case 506: if (k == 1) FormatFixed(w, "-1", "$CURRENT"); else if (k == 3) FormatSlider(w); break;
      case 511:
        if (k == 1) FormatFixed(w, "-1", "$CURRENT"); else if (k == 4) FormatQuitPanel(w); else if (k == 5) FormatPanelPos(w);
        break;
      case 520:
        if (k == 1) FormatTimer(w); else if (k == 3) FormatEvent(w); else if (k == 4) FormatEventCode(w);
        break;
      case 536: if (k == 3) { FormatFixed(w, "0x0", "$OptionRead"); FormatFixed(w, "0x1", "$OptionWrite"); } break;
      case 552: if (k + 1 == total) FormatHexName(w, "TraceMessCat_"); break;  // the second value taken
      case 590: if (k == 2) FormatWindowAttrib(w); else if (k == 3) FormatHexName(w, "COL_"); break;
      case 599: if (k == 1) FormatDevice(w); break;
      default: break;
    }
  }

  void NameNumber(std::string& w) {
    FormatFixed(w, "-1", "$E_FAILED");
    if (w.find("0x") != std::string::npos) FormatCode(w);
  }

  void DeclareParameter(std::string& l) {
    const std::size_t eq = l.find('=');
    if (eq != std::string::npos && eq >= 1) l.erase(eq - 1, std::min<std::size_t>(4, l.size() - (eq - 1)));
    const std::string type = typeStack_.Pop();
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
    noSource_ = true;
  }

  void PutLast(std::string& l, const std::string& w) {
    const std::size_t mark = MarkOutsideQuotes(l, true);
    if (mark != std::string::npos) l.replace(mark, 1, w);
  }

  bool Instruction(std::int32_t opcode) {
    const bool known = opcode < kInstructionCount;
    std::optional<TAsmInstr> fallback;  // built only for an opcode past the table
    if (!known) {
      fallback.emplace();
      fallback->name = "func" + UpperHexText(static_cast<std::uint32_t>(opcode), 4);
      fallback->type = "function";
      fallback->comment = "????";
    }
    const TAsmInstr& entry = known ? InstructionTable[static_cast<std::size_t>(opcode)] : *fallback;
    const bool isPrimary = entry.type == "primary"sv, isJump = entry.type == "jump"sv, isLoop = entry.type == "loop"sv,
               isFunction = entry.type == "function"sv;
    const bool parInt = entry.par == "int"sv;
    std::string k, l;
    std::string templ = entry.mnem;
    int push = entry.push, pop = entry.pop, shift = entry.shift, modpush = entry.modpush;
    noSource_ = false;
    bool labelWritten = false;
    const std::size_t oplen = static_cast<std::size_t>(std::max(entry.oplen, 2));
    const std::size_t parlen = static_cast<std::size_t>(std::clamp(entry.parlen, 0, 8));
    if ((!known || entry.Undefined) && o_.ShowDialogs)
      s_.Messages.push_back("Warning Message, Line " + std::to_string(sourceLines_) + ":  " + Msg(341) + " " +
                            UpperHexText(static_cast<std::uint32_t>(opcode), 4));
    auto truncated = [&] { return Fail("The script ends inside an instruction."); };
    const std::size_t here = g_;  // the instruction's offset
    if (WithoutSourceForm(opcode)) Refuse(here, entry.name, "this instruction has no source form");
    std::string realListed;
    // The opcode after this instruction, once its operand has been read.
    auto nextOpcode = [&] { return g_ + 2 <= data_.size() ? static_cast<std::int32_t>(ReadU(g_, 2)) : -1; };
    bool unless = false, absTest = false;
    const std::int64_t number = f_ + 1;
    if (isPrimary && entry.par == "char"sv) {
      if (!Need(oplen + 2)) return truncated();
      const std::size_t n = ReadU(g_ + oplen, 2);
      const std::size_t textAt = g_ + oplen + std::max<std::size_t>(parlen, 2);
      if (textAt > data_.size() || data_.size() - textAt < n + 1) return truncated();
      const std::string_view bytes(reinterpret_cast<const char*>(data_.data() + textAt), n);
      g_ = textAt + n + 1;
      if ((g_ - codeStart_) % 2 != 0) ++g_;
      // The listing carries a line feed as "\n" and every other byte as it is.
      std::string listed;
      listed.reserve(n);
      for (char c : bytes) {
        if (c == '\n') listed += "\\n";
        else listed += c;
      }
      if (h1_ == 3 && h2_ == 18) {
        // A comment line is read back up to its line end, as it is.
        for (std::size_t i = 0; i < bytes.size(); ++i) {
          const auto c = static_cast<unsigned char>(bytes[i]);
          if ((c < 0x20 && c != '\n' && c != '\t') || (c == '\\' && i + 1 < bytes.size() && bytes[i + 1] == 'n'))
            Refuse(here, entry.name, "a comment holding the byte 0x" + UpperHexText(c, 2) + " has no source form");
        }
        if (!bytes.empty() && bytes[0] == '#') Refuse(here, entry.name, "a comment beginning with # has no source form");
        push = 0;
        l = "//" + listed;
        currentBlock_ = blocks_.Pop();
      }
      codeOperand_ = ListingStringText(bytes);
      k = "\"" + SourceStringText(bytes) + "\"";
    } else if (isPrimary) {
      std::size_t at = g_ + oplen;
      if (parInt || entry.par == "var"sv) {
        if (parlen > 2) {
          if ((at - codeStart_) % 4 != 0) at += 2;
          if (parlen == 8 && (at - codeStart_) % 8 != 0) at += 4;
        }
        if (at > data_.size() || data_.size() - at < parlen) return truncated();
      }
      if (parInt) {
        if (parlen == 8) {
          const std::uint64_t bits = static_cast<std::uint64_t>(ReadU(at, 4)) << 32 | ReadU(at + 4, 4);
          double value;
          std::memcpy(&value, &bits, sizeof value);
          if (!std::isfinite(value)) Refuse(here, entry.name, "a real that is not a finite number has no source form");
          k = RealSourceText(value);
          realListed = RealListingText(value);
        } else if (parlen == 2) {
          k = NumberText(static_cast<std::int16_t>(ReadU(at, 2)));
        } else {
          k = NumberText(static_cast<std::int32_t>(ReadU(at, static_cast<int>(std::min<std::size_t>(parlen, 4)))));
        }
        g_ = at + parlen;
      } else if (entry.par == "var"sv) {
        if (parlen < 4) return truncated();
        const std::uint32_t slot = ReadU(at, 2);
        const std::uint32_t index = ReadU(at + 2, 2);
        v_ = ClassText(slot);
        const bool found = slot < s_.Classes.size() && s_.Classes[slot];
        varKind_ = VarKind::Unknown;
        if (found && index < s_.Classes[slot]->Variables.size()) {
          const TVariables& var = s_.Classes[slot]->Variables[index];
          const bool numeric = var.VarType == 2 || var.VarType == 3 || var.VarType == 6;
          varKind_ = numeric ? (var.Dim1 > 1 || var.Dim2 > 1 ? VarKind::NumberArray : VarKind::Number)
                     : var.VarType == 9 ? (var.Dim1 < 2 && var.Dim2 < 2 ? VarKind::MemoryCell : VarKind::Memory)
                                        : VarKind::Other;
          v_ += var.Name;
          typeStack_.PushDroppingOldest(var.VarType < kVariableTypeCount ? VariableTypeTable[var.VarType].type
                                                                         : std::string());
        } else {
          v_ += "UnknownVariable" + UpperHexText(index, 4);
          s_.Messages.push_back("Error Message, Line " + std::to_string(sourceLines_) + ":  Invalid Variable " + v_);
          ++errors_;
        }
        k = v_;
        g_ = at + parlen;
      } else {
        if (!Need(oplen)) return truncated();
        g_ += oplen;
      }
      codeOperand_ = realListed.empty() ? k : realListed;
    } else if (entry.type == "secondary"sv) {
      if (!Need(oplen)) return truncated();
      g_ += oplen;
      codeOperand_.clear();
    } else if (isJump || isLoop) {
      if (!Need(oplen + parlen)) return truncated();
      std::int64_t d = parlen == 2 ? static_cast<std::int16_t>(ReadU(g_ + oplen, 2))
                                   : static_cast<std::int64_t>(ReadU(g_ + oplen, static_cast<int>(std::min<std::size_t>(parlen, 4))));
      const std::int64_t t = f_ + d + 2;
      // A target already passed can no longer get its label: the listing
      // keeps the branch's own offset, which the assembler takes as it is.
      k = t < number ? std::to_string(d) : "lbl_" + std::to_string(t);
      g_ += oplen + parlen;
      absTest = opcode == 22 && h1_ == 56 && d == 1 && nextOpcode() == 108;
      g_ -= oplen + parlen;
      if ((opcode == 19 || BranchComparison(opcode)) && !absTest) {
        if (t <= number) Refuse(here, entry.name, "a branch backwards has no source form");
        else unless = opcode != 19;
      }
      if (isLoop) {
        AddLabel(targets_, t);
        if (opcode == 31) AddLabel(plain_, t);
      } else if (absTest) {
        AddLabel(targets_, t);
        AddLabel(plain_, t);
        noSource_ = true;
      } else if (opcode == 18) {
        AddLabel(targets_, t);
        if (d != 1 || (h1_ == 18 && h2_ == 18)) {
          const std::size_t next = g_ + oplen + parlen;
          const bool nextIsNop = next + 2 <= data_.size() && ReadU(next, 2) == 3;
          // The jump right after a loop start leads to the loop's condition:
          // it is never the else of an if that closed before the loop.
          if (currentBlock_ == "if"sv && !nextIsNop && h1_ != 31) {
            templ = "else";
            currentBlock_.clear();
          } else {
            noSource_ = true;
            AddLabel(plain_, t);
          }
        } else {
          noSource_ = true;
          AddLabel(plain_, t);
        }
      } else {
        AddLabel(targets_, t);
        AddLabel(plain_, t);
      }
      g_ += oplen + parlen;
      codeOperand_ = k;
      // A jump without a line of its own is part of a comment, an if with
      // else, or a loop; any other the source would lose.
      if (opcode == 18 && noSource_) {
        const std::int32_t after = nextOpcode();
        if (!(after == 18 || after == 3 || h1_ == 18 || h1_ == 31 || (h1_ >= 33 && h1_ <= 38)))
          Refuse(here, entry.name, "a jump that no statement gives has no source form");
      }
    } else {  // function
      if (!Need(oplen)) return truncated();
      g_ += oplen;
      if (parInt) {
        if (!Need(parlen)) return truncated();
        const std::uint32_t v = parlen == 0 ? 0 : ReadU(g_, static_cast<int>(std::min<std::size_t>(parlen, 4)));
        if ((opcode == 3 || opcode == 1) && v == 1 && h1_ == 18) {
          noSource_ = true;
          pop = 0;
          shift = 0;
        } else if (!expr_.Push(UpperHexText(v, 4))) {
          overflow_ = true;
        }
        k = NumberText(static_cast<std::int32_t>(v));
        g_ += parlen;
      }
      codeOperand_ = k;
    }
    // A parameter of a variable goes as PATAB for an array of numbers and
    // as PAVAL for every other variable.
    if ((opcode == 50 || opcode == 52) && varKind_ != VarKind::Unknown &&
        (opcode == 52) != (varKind_ == VarKind::NumberArray))
      Refuse(here, entry.name, "this parameter instruction for a variable of this kind has no source form");
    // The element of a number array is read with TOVAL (or handed over,
    // or stored to); an element of a text is never followed by one.
    if (h1_ == 39 || h1_ == 40) {
      if (opcode == 57 && (indexedKind_ == VarKind::Other))
        Refuse(here, entry.name, "a TOVAL after an element of a text has no source form");
      if (opcode != 57 && opcode != 13 && opcode != 43 && opcode != 44 &&
          (indexedKind_ == VarKind::Number || indexedKind_ == VarKind::NumberArray))
        Refuse(here, entry.name, "an element of a number variable read without TOVAL has no source form");
    }
    if (opcode == 57 && h1_ == 57) Refuse(here, entry.name, "a second TOVAL has no source form");
    if (opcode == 39 || opcode == 40) indexedKind_ = varKind_;
    // A jump followed by BRK or NEXT is a break or a continue of another
    // compiler: the source has neither.
    if (opcode == 2 && h1_ == 18) Refuse(here, entry.name, "a break has no source form");
    if (opcode == 32 && h1_ == 18) Refuse(here, entry.name, "a continue has no source form");
    if (opcode == 2 && k != "0x0") Refuse(here, entry.name, "a break with an operand other than 0 has no source form");
    // The POP that closes a comment group drops the comment's text, which
    // was never pushed: it takes no value (an empty one would read as a
    // parameter of the script).
    if (opcode == 15 && h1_ == 8 && h2_ == 3) pop = 0;
    // The parameter instructions hand their value to the next call. The
    // instruction table counts their effect on the machine's stack (PAMOV
    // and PAIND take a value, the others take none); in the source the
    // argument stays on the expression stack for the call to take.
    bool parameter = false;
    if ((opcode == 43 || opcode == 44) && expr_.Empty())
      Refuse(here, entry.name, "a parameter instruction without a value has no source form");
    if (opcode == 43 || opcode == 44) {
      // A value handed to a call is no statement of its own.
      if (!expr_.Empty()) {
        std::string& top = expr_.Top();
        top.erase(std::remove(top.begin(), top.end(), kAbsValue), top.end());
      }
      pop = 0;
      push = 0;
      parameter = true;
    } else if (opcode >= 45 && opcode <= 52) {
      pop = 0;
      push = 0;
      parameter = true;
      if (!expr_.Push(opcode == 51 ? "&" + k : k)) overflow_ = true;
    }
    // The test that ends a for loop's step; the loop's comparison follows
    // from it when the set-up's POP closes the loop.
    if (opcode >= 33 && opcode <= 38) {
      if (h1_ == 32) {
        if (opcode == 33 || opcode == 34)
          Refuse(here, entry.name, "a for loop ending in this test has no source form");
        forTest_ = opcode;
        pop = 0;
        modpush = 0;
      } else if (opcode >= 35) {
        Refuse(here, entry.name, "this test outside the step of a for loop has no source form");
      }
    }
    // A condition that branches past its block on a comparison: "unless".
    if (unless) {
      const char* comparison = BranchComparison(opcode);
      std::string right = opcode >= 25 ? PopValue() : std::string("0");
      std::string left = PopValue();
      if (Marked(left)) RefuseMarked(here, entry.name, left);
      if (Marked(right)) RefuseMarked(here, entry.name, right);
      if (left.empty() || right.empty()) {
        Refuse(here, entry.name, "a condition without its value has no source form");
        left = right = "0";
      }
      // A negation "!(x)" on the left would take the comparison into its
      // operand when read back.
      l = "unless (" + (left[0] == '!' ? "(" + left + ")" : left) + " " + comparison + " " + right + ")";
      pop = 0;
    }
    // 4: an element address handed to a call
    if (opcode == 43 && (h1_ == 39 || h1_ == 40) && !expr_.Empty()) {
      expr_.Top() = "&" + expr_.Top();
      l = templ;
    }
    // PEEK as the call it is: a[i] compiles to it only inside a larger
    // expression, and to IN1 and TOVAL elsewhere.
    if (opcode == 154) templ = "PEEK(#, #)";
    // 5: the statement
    if (opcode == 2) {
      l = templ.substr(0, templ.find('('));
    } else if (!templ.empty() && h1_ != 56) {
      if (isJump || isLoop) l = templ + " " + k;
      else if (isPrimary) {
        if (opcode == 12 || opcode == 39 || opcode == 40) l = k + templ;
        else if ((opcode >= 41 && opcode <= 50) || opcode == 52) l = k;
        else if (opcode == 51 || opcode == 53 || opcode == 54) l = templ + k;
        else l = k + " " + templ;
      } else {
        l = templ;
      }
    }
    // 6
    if (entry.peek > 0) l += expr_.Peek();
    // A system call takes the whole stack: an abs value not handed to it
    // by PAMOV is a statement before it.
    if (opcode >= 300) AbsStatements();
    // 7: the values taken
    const std::int32_t next = nextOpcode();
    const bool takesRepeated = opcode == 29 || (opcode == 22 && absTest) || (opcode == 12 && h1_ == 56 && next == 29);
    if (opcode == 12 && h1_ == 56 && next != 29)
      Refuse(here, entry.name, "a value repeated by DUP has no source form");
    if (pop > 0) {
      const std::size_t count = opcode >= 300 ? expr_.Count() : static_cast<std::size_t>(pop);
      if (entry.type == "secondary"sv && opcode >= 100 && opcode <= 140)
        for (std::size_t i = expr_.Count() > count ? expr_.Count() - count : 0; i < expr_.Count(); ++i)
          if (!expr_.FromBottom(i).empty() && expr_.FromBottom(i)[0] == kMemoryElement)
            Refuse(here, entry.name, "an element of a memory variable read by IN1 inside an expression has no source form");
      takenArgs_.clear();
      for (std::size_t i = expr_.Count() > count ? expr_.Count() - count : 0; i < expr_.Count(); ++i)
        takenArgs_.push_back(expr_.FromBottom(i));
      for (std::size_t kk = 1; kk <= count; ++kk) {
        std::string w = PopValue();
        if (!w.empty() && ((w[0] == kRepeated && takesRepeated) || (w[0] == kAddress && opcode == 32))) w.erase(0, 1);
        if (Marked(w)) RefuseMarked(here, entry.name, w);
        if (w.empty()) {
          DeclareParameter(l);
          continue;
        }
        if (modpush > 0) {
          if (!loops_.Push(w)) overflow_ = true;
          --modpush;
        }
        // A call's "#" inside a string value already put in is no place for
        // another value.
        if (l.find('#') == std::string::npos || (opcode >= 300 && MarkOutsideQuotes(l, true) == std::string::npos)) {
          const std::size_t open = l.find('(');
          if (open != std::string::npos) l.insert(open + 1, kk > 1 ? w + ", " : w);
          else if (opcode >= 300) Refuse(here, entry.name, "a value that this call has no place for has no source form");
        } else if (opcode == 13) {
          const std::size_t first = l.find('#');
          l.replace(first, 1, w);
        } else if (opcode == 12) {
          if (o_.NameConstants) NameNumber(w);
          CompoundOrPlain(l, k, w);
        } else {
          if (o_.NameConstants) {
            const std::size_t position = count - kk + 1;  // from the first pushed
            Substitute(opcode, position, count, w);
            NameNumber(w);
          }
          if (opcode == 3) {
            const std::size_t mark = MarkOutsideQuotes(l, true);
            if (mark != std::string::npos) {
              l.insert(std::min(mark + 2, l.size()), w);
              l.replace(l.find('#'), 1, w);
              const std::int64_t method = HexToInt(w);
              l += s_.UsedByText(static_cast<std::int32_t>(method));
            }
          } else {
            PutLast(l, w);
          }
        }
      }
      if (opcode >= 300) RemoveSpareMarks(l);
    }
    // A value that no instruction took when the script or a method ends
    // has no statement: the source would lose it. An abs value not taken
    // is a statement of its own.
    if (opcode == 0 || opcode == 1)
      for (const std::string& left : expr_.Items())
        if (left.empty() || left[0] != kAbsValue) {
          Refuse(here, entry.name, "a value left on the stack at its end has no source form");
          break;
        }
    if (opcode == 57 && h1_ != 39 && h1_ != 40 && h1_ != 57)
      Refuse(here, entry.name, "a TOVAL after no element has no source form");
    if (isJump || isLoop) branchFrom_.emplace(ParseLabel(k), std::make_pair(here, entry.name));
    if (opcode >= 300 && pop == 0 && !(entry.Undefined || !known))
      for (const std::string& left : expr_.Items())
        if (left.empty() || left[0] != kAbsValue) {
          Refuse(here, entry.name, "a value handed to a call that takes none has no source form");
          break;
        }
    // 8: an undefined function takes the whole stack
    if (isFunction && (entry.Undefined || !known) && pop == 0) {
      std::vector<std::string> values;
      while (!expr_.Empty()) values.insert(values.begin(), PopValue());
      l = entry.name + "(";
      for (std::size_t i = 0; i < values.size(); ++i) l += (i ? ", " : "") + values[i];
      l += ")";
    }
    // 9: JSR
    if (opcode == 16) {
      std::string called = PopValue();
      std::string rest;
      while (!expr_.Empty()) rest += ", " + PopValue();
      l = entry.name + "(" + called + rest + ")";
    }
    // 10
    if (isLoop)
      for (std::size_t p = l.find('$'); p != std::string::npos; p = l.find('$', p + v_.size())) l.replace(p, 1, v_);
    // A POP after a pushed text drops it as a comment of another compiler
    // would; one after anything else but a for loop's jump has no source.
    if (opcode == 15 && h1_ != 8 && h1_ != 18)
      Refuse(here, entry.name, "a POP that closes no comment and no for loop has no source form");
    // 11: the end of a counted loop's set-up
    if (opcode == 15 && !(h1_ == 8 && h2_ == 3)) {
      const std::string var = loops_.Pop(), step = loops_.Pop(), bound = loops_.Pop(), start = loops_.Pop();
      const bool down = step.rfind('-', 0) == 0;
      const char* comparison = " <= ";
      switch (forTest_) {
        case 35: comparison = down ? " > " : " < "; break;
        case 37: comparison = down ? " < " : " > "; break;
        case 38: comparison = down ? " <= " : " >= "; break;
        default: comparison = down ? " >= " : " <= "; break;
      }
      forTest_ = 36;
      const std::string header = var + " = " + start + "; " + var + comparison + bound + "; " + var + " += " + step;
      ReplaceLast("<FOR>", header, source_);
      ReplaceLast("<FOR>", header, code_);
      ReplaceLast("<LOOP>", " {", source_);
      ReplaceLast("<LOOP>", " {", code_);
      currentBlock_ = blocks_.Pop();
    }
    if (opcode == 34) {
      const std::string var = loops_.Pop();
      ReplaceLast("<LOOP>", "while (" + var + ") {", source_);
      ReplaceLast("<LOOP>", "while (" + var + ") {", code_);
      l = "}";
      blocks_.Pop();
    }
    if (opcode == 33) {
      const std::string var = loops_.Pop();
      ReplaceLast("<LOOP>", "do {", source_);
      ReplaceLast("<LOOP>", "do {", code_);
      l = "} while (!" + var + ");";
      blocks_.Pop();
    }
    // A repeated value or an address that reached any other instruction.
    if (opcode != 56 && opcode != 9) {
      const std::string_view made = push > 0 && isPrimary && !(opcode >= 39 && opcode <= 53) ? std::string_view(k) : std::string_view(l);
      if (Marked(made)) RefuseMarked(here, entry.name, made);
    }
    if (opcode == 56 && (l.empty() || l[0] != kRepeated)) l.insert(0, 1, kRepeated);
    if (opcode == 57 && (h1_ == 39 || h1_ == 40) && indexedKind_ == VarKind::MemoryCell && !expr_.Empty() &&
        (expr_.Top().empty() || expr_.Top()[0] != kMemoryElement))
      expr_.Top().insert(0, 1, kMemoryElement);
    if (opcode == 9) k.insert(0, 1, kAddress);
    // 14
    if (push > 0) {
      const bool pushK = isPrimary && !(opcode >= 39 && opcode <= 53);
      if (!expr_.Push(pushK ? k : l)) overflow_ = true;
    }
    // 15
    if (opcode == 108 && h1_ == 22 && h2_ == 56 && !expr_.Empty()) {
      std::string& top = expr_.Top();
      top = kAbsValue + ("abs(" + (top.size() > 2 ? top.substr(2) : std::string()) + ")");
    }
    // 16: labels of this instruction
    while (targets_.count(number) > 0) {
      if (plain_.count(number) == 0) {
        AbsStatements();
        --indent_;
        source_ += std::string(static_cast<std::size_t>(std::max(indent_, 0)), '\t') + "}\r\n";
        ++sourceLines_;
        if (!labelWritten) code_ += "lbl_" + std::to_string(number) + ":";
        code_ += "\t\t\t/* } */\r\n";
        currentBlock_ = blocks_.Pop();
      } else {
        if (!labelWritten) code_ += "lbl_" + std::to_string(number) + ":";
        RemoveOne(plain_, number);
      }
      labelWritten = true;
      RemoveOne(targets_, number);
    }
    // 17
    if (opcode == 1 && !blocks_.TopIs("method")) shift = 0;
    if (labelWritten && (code_.size() < 2 || code_.compare(code_.size() - 2, 2, "\r\n") != 0)) code_ += "\r\n";
    if (shift < 0) --indent_;
    // 18
    if (l.empty() || push > 0) noSource_ = true;
    if (templ == "else"sv) l = "else {";
    // 19
    if ((isFunction && opcode != 3) ||
        (!isFunction && (opcode == 2 || opcode == 12 || opcode == 17 || opcode == 54 || opcode == 157 ||
                                      opcode == 158 || opcode == 159 || opcode == 161)))
      l += ";";
    std::string statement = std::move(l);  // the line is not used past here
    // 20
    switch (opcode) {
      case 6: case 14: case 20: case 21: case 22: case 23: case 24: case 25: case 26: case 27: case 28: case 30:
      case 32: case 35: case 37: case 38: case 41: case 42: case 45: case 47: case 55: case 56:
        noSource_ = true;
        break;
      default: break;
    }
    if (unless) noSource_ = false;
    if (opcode == 108 && h1_ == 22 && h2_ == 56) noSource_ = true;
    if (parameter) noSource_ = true;
    // The instruction after a loop start writes no line when it is the jump
    // to a while loop's condition; the first statement of a do or for body
    // keeps its line.
    if (skipNext_) {
      if (isJump) noSource_ = true;
      skipNext_ = false;
    }
    // 21
    if (opcode == 3) blocks_.Push("method");
    if (opcode == 29) {
      statement = "for (<FOR>)";
      forPending_ = true;
      blocks_.Push("loop");
    }
    if (opcode == 31) {
      if (h1_ == 4) expr_.Pop();
      statement = "<LOOP>";
      blocks_.Push("loop");
    }
    if (unless) {
      AddLabel(targets_, std::atoll(k.c_str() + 4));
      statement += " {";
      blocks_.Push("if");
    } else if (opcode == 19) {
      const std::size_t us = statement.rfind('_');
      if (us != std::string::npos) AddLabel(targets_, std::atoll(statement.c_str() + us + 1));
      const std::size_t open = statement.find('('), close = statement.rfind(')');
      const std::string inside = open != std::string::npos && close != std::string::npos && close > open
                                     ? statement.substr(open + 1, close - open - 1)
                                     : std::string();
      statement = "if (" + inside + ") {";
      blocks_.Push("if");
    }
    // 22
    std::string listed = codeOperand_;
    if (oplen > 2) {
      const std::uint32_t word = ReadU(here + 2, 2);
      listed = WithWordBeforeOperand(opcode, word, listed);
      if (word != UsualWordBeforeOperand(opcode))
        Refuse(here, entry.name, "the word 0x" + UpperHexText(word, 4) + " before its operand has no source form");
    }
    if (opcode == 0 && isPrimary && parInt && k != "0x0") Refuse(here, entry.name, "an end word other than 0 has no source form");
    // 23
    code_ += '\t';
    code_ += entry.name;
    code_ += '\t';
    code_ += listed;
    code_ += "\t// code: ";
    code_ += UpperHexText(static_cast<std::uint32_t>(opcode), 4);
    code_ += " | ";
    code_ += entry.comment;
    code_ += "\r\n";
    // 24
    if (!noSource_) {
      AbsStatements();
      // The statement stands in a block comment of the listing: a "*/" of
      // its own would end that comment early.
      code_ += "\t\t\t/* ";
      if (statement.find("*/") == std::string::npos) {
        code_ += statement;
      } else {
        std::string commented = statement;
        for (std::size_t p = commented.find("*/"); p != std::string::npos; p = commented.find("*/", p + 3))
          commented.replace(p, 2, "* /");
        code_ += commented;
      }
      code_ += " */\r\n";
      const std::string tabs(static_cast<std::size_t>(std::max(indent_, 0)), '\t');
      if (opcode == 29) {
        // The loop variable's start assignment just before is part of the
        // for header: written twice, it would compile to one more store.
        if (h1_ == 12 && h2_ == 56 && lastLineBy_ == f_ - 1) {
          source_.erase(lastLineAt_);
          --sourceLines_;
        }
        source_ += tabs;
        source_ += statement;
      } else if (opcode == 31 && forPending_) {
        source_ += statement + "\r\n";
        forPending_ = false;
        ++sourceLines_;
      } else {
        lastLineAt_ = source_.size();
        lastLineBy_ = f_;
        source_ += tabs;
        source_ += statement;
        source_ += "\r\n";
        ++sourceLines_;
      }
    }
    // 25
    h2_ = h1_;
    h1_ = opcode;
    // 26
    if (templ == "else"sv) {
      blocks_.Push("else");
      RemoveOne(targets_, number);
      RemoveOne(plain_, number);
      ++indent_;
    }
    // 27
    if (opcode == 31) {
      const std::size_t us = k.rfind('_');
      if (us != std::string::npos && std::atoll(k.c_str() + us + 1) > 0) {
        AddLabel(plain_, std::atoll(k.c_str() + us + 1));
        skipNext_ = true;
      }
    }
    // 28
    if (shift > 0) ++indent_;
    ++f_;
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
      if (target <= f_) continue;
      code_ += "lbl_" + std::to_string(target) + ":\r\n";
      Refuse(from.first, from.second, "a branch past the end of the script has no source form");
    }
    if (refused_) {
      source_ = std::move(refusedSource_);
      blocks_.Clear();
    }
    while (!blocks_.Empty()) {
      --indent_;
      if (!blocks_.TopIs("method")) source_ += std::string(static_cast<std::size_t>(std::max(indent_, 0)), '\t') + "}\r\n";
      blocks_.Pop();
    }
    for (std::string& line : SplitCrLf(source_)) s_.Source.push_back(std::move(line));
    s_.Source.push_back("}");
    for (std::string& line : SplitCrLf(code_)) s_.PCode.push_back(std::move(line));
    s_.PCode.push_back("}");
    s_.CurrentOpcode = h1_;
    s_.PreviousOpcode = h2_;
    // Every message line of the run is a warning or an error. The classes
    // not found were reported when the script was read; with dialogs they
    // count as errors of the run.
    const int warnings = static_cast<int>(s_.Messages.size()) - errors_;
    const int classErrors = o_.ShowDialogs ? s_.MissingClasses : 0;
    s_.Messages.emplace_back();
    s_.Messages.push_back(CompileStamp());
    s_.Messages.emplace_back();
    AppendCounters(s_.Messages, std::max(warnings, 0), errors_ + classErrors);
  }

  TMHWScript& s_;
  DecompileOptions o_;
  std::span<const std::uint8_t> data_;
  std::size_t codeStart_ = 0;
  std::size_t g_ = 0;
  std::int64_t f_ = 0;
  std::size_t lastLineAt_ = 0;   // where the last whole source line starts
  std::int64_t lastLineBy_ = -1; // the instruction that wrote it
  int sourceLines_ = 3;
  int indent_ = 1;
  int errors_ = 0;
  TStringStack expr_, typeStack_, loops_, blocks_;
  std::string currentBlock_;
  std::multiset<std::int64_t> targets_, plain_;
  std::string source_, code_;
  std::string v_;
  std::string codeOperand_;
  std::map<std::int64_t, std::pair<std::size_t, std::string>> branchFrom_;  // target: the first branch to it
  std::vector<std::string> takenArgs_;
  bool refused_ = false;
  std::string refusedSource_;  // the source up to a refused instruction
  enum class VarKind { Unknown, Number, NumberArray, Memory, MemoryCell, Other };
  VarKind varKind_ = VarKind::Unknown;      // the last variable operand
  VarKind indexedKind_ = VarKind::Unknown;  // the variable of the last IN1 or IN2
  std::int32_t forTest_ = 36;  // the test of the for loop being closed
  bool noSource_ = false, forPending_ = false, skipNext_ = false, overflow_ = false;
  std::int32_t h1_ = -1, h2_ = -1;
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
