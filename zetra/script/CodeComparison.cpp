#include "zetra/script/CodeComparison.h"

#include <bit>
#include <cctype>
#include <optional>
#include <vector>

#include "zetra/core/TextFormat.h"
#include "zetra/script/ClassSymbols.h"
#include "zetra/script/CompiledScript.h"
#include "zetra/script/InstructionLayout.h"
#include "zetra/tables/BytecodeTables.h"
#include "zetra/tables/Opcodes.h"

namespace zetra {
namespace {

// One instruction as the decoder reads it: its number, the words of its operands and the words its
// operands' alignment skipped.
struct Instruction {
  std::uint16_t Number = 0;
  std::size_t Word = 0;  // word position of the number in the code area
  int Index = 0;         // from 1
  std::vector<std::uint16_t> Operand;
  std::vector<std::uint16_t> Pad;
  std::vector<int> Kinds;  // the operand kinds read, in order
};

class Reader {
 public:
  explicit Reader(const CompiledScriptView& view) : view_(view) {}

  bool AtEnd() const { return position_ >= view_.CodeWords(); }

  Instruction Next() {
    Instruction in;
    in.Index = ++index_;
    in.Word = position_;
    in.Number = view_.Word(position_++);
    for (const OperandKind kind : OperandsOf(in.Number)) Take(in, kind);
    return in;
  }

 private:
  void Take(Instruction& in, int kind) {
    if (kind == OperandNone) return;
    in.Kinds.push_back(kind);
    for (const std::size_t start = AlignOperand(kind, position_); position_ < start;)
      in.Pad.push_back(view_.Word(position_++));
    const std::size_t words = OperandWords(kind, view_.Word(position_));
    for (std::size_t k = 0; k < words; ++k) in.Operand.push_back(view_.Word(position_++));
  }

  const CompiledScriptView& view_;
  std::size_t position_ = 0;
  int index_ = 0;
};

// The form two equivalent instructions share: the int push of a short, the double of a float.
Instruction Normal(Instruction in) {
  if (in.Number == kPUSHT || in.Number == kPASHT) {
    const auto value = static_cast<std::uint32_t>(static_cast<std::int32_t>(static_cast<std::int16_t>(
        in.Operand.empty() ? 0 : in.Operand[0])));
    in.Number = in.Number == kPUSHT ? kPUINT : kPAINT;
    in.Operand = {static_cast<std::uint16_t>(value >> 16), static_cast<std::uint16_t>(value)};
    in.Kinds = {OperandINT};
  } else if (in.Number == kPUFLT || in.Number == kPAFLT) {
    in.Number = in.Number == kPUFLT ? kPUDBL : kPADBL;
    in.Kinds = {OperandDBL};
  }
  return in;
}

bool ZeroPad(const Instruction& in) {
  for (std::uint16_t word : in.Pad)
    if (word != 0) return false;
  return true;
}

std::string Operands(const Instruction& in, const CompiledScriptView& view, const ClassTable& classes) {
  std::string text;
  std::size_t at = 0;
  auto word = [&](std::size_t k) { return k < in.Operand.size() ? in.Operand[k] : std::uint16_t{0}; };
  for (const int kind : in.Kinds) {
    text += ' ';
    switch (kind) {
      case OperandSHT:
        text += Format("SHT %d", static_cast<std::int16_t>(word(at)));
        at += 1;
        break;
      case OperandOF7:
        text += Format("OF7 L%04d", in.Index + word(at) + 1);
        at += 1;
        break;
      case OperandINT: {
        const std::uint32_t value = static_cast<std::uint32_t>(word(at)) << 16 | word(at + 1);
        text += Format("INT 0x%X", value);
        at += 2;
        break;
      }
      case OperandFLT:
      case OperandDBL: {
        std::uint64_t bits = 0;
        for (std::size_t k = 0; k < 4; ++k) bits = bits << 16 | word(at + k);
        text += Format("%s %.17g", kind == OperandFLT ? "FLT" : "DBL", std::bit_cast<double>(bits));
        at += 4;
        break;
      }
      case OperandHND: {
        const HandleNames names = ResolveHandle(classes, view, word(at), word(at + 1));
        text += "HND <" + names.Class + "." + names.Variable + ">";
        at += 2;
        break;
      }
      case OperandSTR:
        text += Format("STR of %u bytes", word(at));
        at = in.Operand.size();
        break;
      default: break;
    }
  }
  if (!ZeroPad(in)) text += " after bytes other than 0";
  return text;
}

std::string Describe(const Instruction& in, const CompiledScriptView& view, const ClassTable& classes) {
  if (const OpcodeRow* row = in.Number < kOpcodeCount ? FindOpcode(in.Number) : nullptr)
    return row->Mnemonic + Operands(in, view, classes);
  if (const OperatorRow* row = FindOperator(in.Number)) return row->Mnemonic + Operands(in, view, classes);
  if (const SysCallRow* row = in.Number >= kFirstSysCallNumber ? SysCallTable.RowOfNumber(in.Number) : nullptr)
    return Format("CALL <%d, %s>", in.Number, row->Name);
  return Format("OP_%04X", in.Number);
}

bool SameName(std::string_view a, std::string_view b) {
  if (a.size() != b.size()) return false;
  for (std::size_t k = 0; k < a.size(); ++k)
    if (std::tolower(static_cast<unsigned char>(a[k])) != std::tolower(static_cast<unsigned char>(b[k]))) return false;
  return true;
}

std::string HeaderText(const CompiledScriptView& view) {
  std::string text = view.HasDefaultClass() ? "Default " + std::string(view.DefaultClassName()) : "no default class";
  for (std::size_t slot = 0; slot < view.ClassCount(); ++slot)
    text += (view.ClassIsPrivate(slot) ? ", Private " : ", Public ") + std::string(view.ClassName(slot));
  return text;
}

bool SameHeader(const CompiledScriptView& a, const CompiledScriptView& b) {
  if (a.HasDefaultClass() != b.HasDefaultClass() || !SameName(a.DefaultClassName(), b.DefaultClassName()) ||
      a.ClassCount() != b.ClassCount())
    return false;
  for (std::size_t slot = 0; slot < a.ClassCount(); ++slot)
    if (!SameName(a.ClassName(slot), b.ClassName(slot)) || a.ClassIsPrivate(slot) != b.ClassIsPrivate(slot))
      return false;
  return true;
}

}  // namespace

CodeComparison CompareScriptCode(std::span<const std::uint8_t> first, std::span<const std::uint8_t> second,
                                 const ClassTable& classes) {
  CodeComparison out;
  if (first.size() == second.size() && std::equal(first.begin(), first.end(), second.begin())) return out;
  out.Match = CodeMatch::Equivalent;
  const std::optional<CompiledScriptView> a = CompiledScriptView::Read(first);
  const std::optional<CompiledScriptView> b = CompiledScriptView::Read(second);
  if (!a || !b || !SameHeader(*a, *b)) {
    out.Match = CodeMatch::Different;
    out.InHeader = true;
    out.First = a ? HeaderText(*a) : "no script";
    out.Second = b ? HeaderText(*b) : "no script";
    return out;
  }
  Reader ra(*a), rb(*b);
  int index = 0;
  // A branch that only jumps elsewhere follows from a difference after it (a statement
  // missing in its block): that difference is the one named, when there is one.
  std::optional<CodeComparison> branch;
  while (!ra.AtEnd() || !rb.AtEnd()) {
    ++index;
    const std::optional<Instruction> x = ra.AtEnd() ? std::nullopt : std::optional<Instruction>(ra.Next());
    const std::optional<Instruction> y = rb.AtEnd() ? std::nullopt : std::optional<Instruction>(rb.Next());
    bool same = x && y;
    if (same) {
      const Instruction nx = Normal(*x), ny = Normal(*y);
      same = nx.Number == ny.Number && nx.Operand == ny.Operand &&
             ((ZeroPad(*x) && ZeroPad(*y)) || x->Pad == y->Pad);
      if (same && (x->Number != y->Number || x->Operand != y->Operand)) out.Match = CodeMatch::Equivalent;
    }
    if (same) continue;
    out.Match = CodeMatch::Different;
    out.Instruction = index;
    out.Offset = x ? 2 * x->Word : first.size() - (kScriptHeaderSize + kScriptClassEntrySize * a->ClassCount());
    out.First = x ? Describe(*x, *a, classes) : "the end of the script";
    out.Second = y ? Describe(*y, *b, classes) : "the end of the script";
    const bool onlyTarget = x && y && x->Number == y->Number && x->Kinds == std::vector<int>{OperandOF7};
    if (!onlyTarget) return out;
    if (!branch) branch = out;
  }
  return branch ? *branch : out;
}

std::string DescribeDifference(const CodeComparison& c) {
  if (c.Match != CodeMatch::Different) return {};
  if (c.InHeader) return "the class lines " + c.First + " come back as " + c.Second;
  return Format("instruction %d at code offset 0x%04zX: %s comes back as %s", c.Instruction, c.Offset,
                c.First.c_str(), c.Second.c_str());
}

}  // namespace zetra
