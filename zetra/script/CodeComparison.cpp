/*
 * Compares two compiled script images and names the first difference between them. Identical bytes
 * return at once. Otherwise both images are parsed, their class headers are compared ignoring
 * case, and two Readers decode the code in step. Instructions are compared in a normalized form,
 * so a short or float push that equals an int or double push makes the result Equivalent rather
 * than Different. A difference in a branch target alone is held back while the comparison goes on,
 * since a later difference may explain it. DescribeDifference turns the result into a message.
 */
#include "zetra/script/CodeComparison.h"

#include <bit>
#include <cctype>
#include <optional>

#include "zetra/core/TextFormat.h"
#include "zetra/script/ClassSymbols.h"
#include "zetra/script/CompiledScript.h"
#include "zetra/script/InstructionDecoder.h"
#include "zetra/script/InstructionPrinter.h"
#include "zetra/tables/BytecodeTables.h"
#include "zetra/tables/Opcodes.h"

namespace zetra {
namespace {

// The form two equivalent instructions share: the int push of a short, the double of a float.
void Normalize(CodeInstruction& in) {
  // Sign-extends the short through int16: a PUSHT of 0xFFFF becomes a PUINT of 0xFFFFFFFF.
  if ((in.Number == kPUSHT || in.Number == kPASHT) && !in.Operands.empty()) {
    in.Number = in.Number == kPUSHT ? kPUINT : kPAINT;
    in.Operands[0].Kind = OperandINT;
    in.Operands[0].Value = static_cast<std::uint32_t>(static_cast<std::int16_t>(in.Operands[0].Value));
  } else if ((in.Number == kPUFLT || in.Number == kPAFLT) && !in.Operands.empty()) {
    in.Number = in.Number == kPUFLT ? kPUDBL : kPADBL;
    in.Operands[0].Kind = OperandDBL;
  }
}

// One script's instructions read one at a time, the last one kept as read and as normalized.
class Reader {
 public:
  explicit Reader(const CompiledScriptView& view) : decoder_(view) {}
  bool AtEnd() const { return decoder_.AtEnd(); }
  // Must be called before the first Read or Normal; each call overwrites both instructions.
  void Next() {
    decoder_.Next(read_);
    normal_ = read_;
    Normalize(normal_);
  }
  const CodeInstruction& Read() const { return read_; }
  const CodeInstruction& Normal() const { return normal_; }
  const InstructionDecoder& Decoder() const { return decoder_; }

 private:
  InstructionDecoder decoder_;
  CodeInstruction read_, normal_;
};

std::string Operands(const CodeInstruction& in, const CompiledScriptView& view, const ClassTable& classes) {
  std::string text;
  for (const CodeOperand& operand : in.Operands) {
    text += ' ';
    const std::uint64_t value = operand.Value;
    switch (operand.Kind) {
      case OperandSHT: text += Format("SHT %d", static_cast<std::int16_t>(value)); break;
      case OperandOF7: {
        // The label of the instruction the branch reaches, backward as forward; a target before
        // the script's first instruction by its distance, as the listing writes it.
        const auto distance = static_cast<std::int16_t>(BranchWord(in.Index, value));
        const long long target = static_cast<long long>(in.Index) + 1 + distance;
        text += target >= 0 ? "OF7 " + LabelName(static_cast<int>(target) + 1) : Format("OF7 %+d", distance);
        break;
      }
      case OperandINT: text += Format("INT 0x%X", static_cast<std::uint32_t>(value)); break;
      case OperandFLT:
      case OperandDBL:
        // Seventeen significant digits tell any two different doubles apart.
        text += Format("%s %.17g", OperandKindName(operand.Kind), std::bit_cast<double>(value));
        break;
      case OperandHND: {
        // The high 16 bits are the class slot and the low 16 bits the variable index.
        const HandleNames names = ResolveHandle(classes, view, static_cast<std::uint16_t>(value >> 16),
                                                static_cast<std::uint16_t>(value));
        text += "HND <" + names.Class + "." + names.Variable + ">";
        break;
      }
      // Only the text's length is shown.
      case OperandSTR: text += Format("STR of %zu bytes", operand.Bytes.size()); break;
      default: break;
    }
  }
  return text;
}

std::string Describe(const Reader& reader, const CompiledScriptView& view, const ClassTable& classes) {
  const CodeInstruction& in = reader.Read();
  std::string text;
  // Tables are tried in order: opcodes below kOpcodeCount, then operators, then system calls from
  // kFirstSysCallNumber. A system call, or a number found in none of the tables, returns early,
  // without operands and without the decoder's notes.
  if (const OpcodeRow* row = in.Number < kOpcodeCount ? FindOpcode(in.Number) : nullptr)
    text = row->Mnemonic + Operands(in, view, classes);
  else if (const OperatorRow* op = FindOperator(in.Number))
    text = op->Mnemonic + Operands(in, view, classes);
  else if (const SysCallRow* call = in.Number >= kFirstSysCallNumber ? SysCallTable.RowOfNumber(in.Number) : nullptr)
    return Format("CALL <%d, %s>", in.Number, call->Name);
  else
    return Format("OP_%04X", in.Number);
  // The decoder's notes on padding and text ends, which the comparison also requires to match.
  if (!reader.Decoder().Pad().empty()) text += " after bytes other than 0";
  if (!reader.Decoder().TextEnd().empty()) text += " with bytes other than 0 after its text";
  if (in.CutShort) text += " cut short by the end of the code";
  return text;
}

// Compares ASCII names ignoring case; a length difference fails at once.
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
  // The class entries must agree in order and in their private flags, and their names must match
  // ignoring case.
  for (std::size_t slot = 0; slot < a.ClassCount(); ++slot)
    if (!SameName(a.ClassName(slot), b.ClassName(slot)) || a.ClassIsPrivate(slot) != b.ClassIsPrivate(slot))
      return false;
  return true;
}

}  // namespace

CodeComparison CompareScriptCode(std::span<const std::uint8_t> first, std::span<const std::uint8_t> second,
                                 const ClassTable& classes) {
  CodeComparison out;
  // The default result is returned only for identical bytes; from here on the best outcome is
  // Equivalent.
  if (first.size() == second.size() && std::equal(first.begin(), first.end(), second.begin())) return out;
  out.Match = CodeMatch::Equivalent;
  const std::optional<CompiledScriptView> a = CompiledScriptView::Read(first);
  const std::optional<CompiledScriptView> b = CompiledScriptView::Read(second);
  // An image that cannot be read counts as a header difference, and that side is shown as "no
  // script".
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
  // Runs until both sides end. A side that has ended stops advancing and is shown as "the end of
  // the script".
  while (!ra.AtEnd() || !rb.AtEnd()) {
    ++index;
    const bool x = !ra.AtEnd(), y = !rb.AtEnd();
    if (x) ra.Next();
    if (y) rb.Next();
    // An instruction cut short by the end of its code is no code the other script can match.
    bool same = x && y && SameInstruction(ra.Normal(), rb.Normal()) &&
                ra.Decoder().Pad() == rb.Decoder().Pad() && ra.Decoder().TextEnd() == rb.Decoder().TextEnd();
    // The instructions match only once normalized, so the result drops to Equivalent.
    if (same && !SameInstruction(ra.Read(), rb.Read())) out.Match = CodeMatch::Equivalent;
    if (same) continue;
    out.Match = CodeMatch::Different;
    out.Instruction = index;
    // The byte offset of the differing instruction is twice its word. When the first script has
    // already ended, the offset is the size of its code, meaning its bytes past the header and
    // class entries.
    out.Offset = x ? 2 * ra.Read().Word : first.size() - (kScriptHeaderSize + kScriptClassEntrySize * a->ClassCount());
    out.First = x ? Describe(ra, *a, classes) : "the end of the script";
    out.Second = y ? Describe(rb, *b, classes) : "the end of the script";
    // The two instructions are the same branch with a single OF7 operand. The first such
    // difference is kept and the loop goes on, so a later difference of any other kind is returned
    // instead. When none follows, the kept branch difference is returned.
    const bool onlyTarget = x && y && ra.Read().Number == rb.Read().Number && !ra.Read().CutShort &&
                            !rb.Read().CutShort && ra.Read().Operands.size() == 1 &&
                            ra.Read().Operands[0].Kind == OperandOF7;
    if (!onlyTarget) return out;
    if (!branch) branch = out;
  }
  return branch ? *branch : out;
}

std::string DescribeDifference(const CodeComparison& c) {
  if (c.Match != CodeMatch::Different) return {};
  // The header message shows both sides' class lines; the instruction message shows the offset as
  // four hex digits.
  if (c.InHeader) return "the class lines " + c.First + " come back as " + c.Second;
  return Format("instruction %d at code offset 0x%04zX: %s comes back as %s", c.Instruction, c.Offset,
                c.First.c_str(), c.Second.c_str());
}

}  // namespace zetra
