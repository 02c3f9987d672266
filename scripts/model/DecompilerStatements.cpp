// The decoder's statements: built from the instruction's template and the
// values it takes, then written to the listing and the source.
#include "scripts/model/DecompilerDecoder.h"

#include <algorithm>
#include <cstdlib>

#include "firmware/bytes/ByteHelpers.h"
#include "scripts/model/ScriptConstants.h"

namespace vespera::decompiler {

using namespace op;  // the opcodes by name (base/tables/Opcodes.h)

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

// The abs values that no instruction took become "abs(x);" statements,
// before the line or the block end now written.
void Decoder::AbsStatements() {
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

// The statement's text from the instruction's template and operand.
void Decoder::StatementFromTemplate(Step& st) {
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
void Decoder::TakeValues(Step& st) {
  const std::int32_t opcode = st.opcode;
  const std::int32_t next = NextOpcode(st);
  const bool takesRepeated =
      opcode == CBLT || (opcode == TBGE && st.absTest) || (opcode == POPV && lastOpcode_ == DUP && next == CBLT);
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
      if (open != std::string::npos)
        l.insert(open + 1, taken > 1 ? w + ", " : w);
      else if (opcode >= kFirstSystemCall)
        Refuse(st, "a value that this call has no place for has no source form");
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

// Puts `w` in the last "#" of `l` that stands outside quotes.
void Decoder::PutLast(std::string& l, const std::string& w) {
  const std::size_t mark = MarkOutsideQuotes(l, true);
  if (mark != std::string::npos) l.replace(mark, 1, w);
}

void Decoder::CompoundOrPlain(std::string& l, const std::string& k, const std::string& w) {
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
      case '|':
        assign = next == '|' ? " ||= " : " |= ";
        opLength = next == '|' ? 2 : 1;
        break;
      case '&':
        assign = next == '&' ? " &&= " : " &= ";
        opLength = next == '&' ? 2 : 1;
        break;
      case '>':
        if (next == '>') {
          assign = " >>= ";
          opLength = 2;
        }
        break;
      case '<':
        if (next == '<') {
          assign = " <<= ";
          opLength = 2;
        }
        break;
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

// The statement as the source writes it, and whether it writes one at all.
std::string Decoder::FinishStatement(Step& st) {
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
    case PUFLT:
    case POPHDN:
    case TBNE:
    case TBGT:
    case TBGE:
    case TBLT:
    case TBLE:
    case CBEQ:
    case CBNE:
    case CBGT:
    case CBGE:
    case CBLE:
    case NEXT:
    case TLGT:
    case TLLT:
    case TLLE:
    case IN3:
    case IN4:
    case PASHT:
    case PAFLT:
    case SWI:
    case DUP: noSourceLine_ = true; break;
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

void Decoder::WriteListingLine(const Step& st) {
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
void Decoder::WriteStatement(const Step& st, const std::string& statement) {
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

}  // namespace vespera::decompiler
