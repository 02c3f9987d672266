/*
 * Decides whether a freshly compiled script matches a stored one. Byte-equal inputs are Same at
 * once; otherwise both are read as ScriptCode, the headers compared with trailing blanks, NULs and
 * case ignored, then the instructions pairwise through SameInstruction, then Whole and Tail. The
 * first difference ends the check as Different, with the 1-based instruction number, its code
 * offset and both sides' text; bytes that differ with no such difference are Equivalent.
 */
#include "scripts/model/ScriptComparison.h"

#include <algorithm>
#include <optional>
#include <utility>

#include "base/text/AsciiCase.h"
#include "scripts/model/ScriptObject.h"
#include "scripts/model/StoreCheckWords.h"

namespace vespera {

using storecheck::InstructionAt;

namespace {

using Bytes = std::span<const std::uint8_t>;

// Trailing blanks and NULs are dropped before lowering, so "GEN\0\0" and "gen " compare equal.
std::string ClassField(const std::string& name) {
  std::string s = name;
  while (!s.empty() && (s.back() == ' ' || s.back() == '\0')) s.pop_back();
  return AsciiLower(s);
}

// Fields the reader leaves unset keep their defaults on both sides, so they compare equal.
bool SameValues(const CodeInstruction& a, const CodeInstruction& b) {
  return a.Kind == b.Kind && a.Width == b.Width && a.Value == b.Value && a.Bits == b.Bits && a.Text == b.Text &&
         a.Slot == b.Slot && a.Index == b.Index;
}

}  // namespace

bool OnlySameBytes(const CodeInstruction& a, const CodeInstruction& b) { return !a.ZeroFill || !b.ZeroFill; }

bool IdenticalInstruction(const CodeInstruction& a, const CodeInstruction& b) {
  // Raw includes the opcode and is kept only when ZeroFill is false, so both must have nonzero
  // filler and identical bytes.
  if (OnlySameBytes(a, b)) return a.ZeroFill == b.ZeroFill && std::ranges::equal(a.Raw, b.Raw);
  // Offset and Size are left out, so the same instruction at another alignment still matches.
  return a.Opcode == b.Opcode && a.HasWord == b.HasWord && a.Word == b.Word && SameValues(a, b);
}

bool SameInstruction(const CodeInstruction& a, const CodeInstruction& b) {
  if (IdenticalInstruction(a, b)) return true;
  if (OnlySameBytes(a, b) || a.HasWord || b.HasWord) return false;
  auto pair = [&](std::uint16_t x, std::uint16_t y) {
    return (a.Opcode == x && b.Opcode == y) || (a.Opcode == y && b.Opcode == x);
  };
  // A short and an int push carry different Widths, so only Value decides here; the pair test
  // accepts either order.
  if (pair(op::PUSHT, op::PUINT) || pair(op::PASHT, op::PAINT))
    return a.Kind == OperandKind::Number && b.Kind == OperandKind::Number && a.Value == b.Value;
  if (pair(op::PUFLT, op::PUDBL) || pair(op::PAFLT, op::PADBL))
    return a.Kind == OperandKind::Real && b.Kind == OperandKind::Real && a.Bits == b.Bits;
  return false;
}

bool SameHeader(const CompiledScriptHeader& a, const CompiledScriptHeader& b) {
  // Entry counts, names and kinds must match position by position.
  if (ClassField(a.DefaultClass) != ClassField(b.DefaultClass) || a.Entries.size() != b.Entries.size()) return false;
  for (std::size_t i = 0; i < a.Entries.size(); ++i)
    if (ClassField(a.Entries[i].Name) != ClassField(b.Entries[i].Name) || a.Entries[i].Kind != b.Entries[i].Kind)
      return false;
  return true;
}

std::string HeaderText(const CompiledScriptHeader& h) {
  std::string text = "#Default Class " + h.DefaultClass;
  for (const TNomClas& c : h.Entries)
    text += std::string(c.Kind == kPrivateClassKind ? "; #Private Class " : "; #Public Class ") + c.Name;
  return text;
}

ScriptComparison CompareCompiledScripts(Bytes stored, Bytes fresh, const ScriptCode* a, const ScriptCode* b) {
  ScriptComparison out;
  if (stored.size() == fresh.size() && std::equal(stored.begin(), stored.end(), fresh.begin())) return out;
  out.Match = ScriptMatch::Equivalent;
  // Records the first difference in `out` and returns a copy, which every caller returns at once.
  auto different = [&](bool header, std::size_t instruction, std::size_t offset, std::string old, std::string now) {
    out.Match = ScriptMatch::Different;
    out.InHeader = header;
    out.Instruction = static_cast<int>(instruction);
    out.Offset = offset;
    out.Old = std::move(old);
    out.New = std::move(now);
    return out;
  };
  if (!a || !b)
    return different(true, 0, 0, a ? HeaderText(a->Header) : "(no header)", b ? HeaderText(b->Header) : "(no header)");
  if (!SameHeader(a->Header, b->Header)) return different(true, 0, 0, HeaderText(a->Header), HeaderText(b->Header));
  const std::size_t na = a->Instructions.size(), nb = b->Instructions.size();
  // When this loop ends every index matched, so na equals nb and the tail check below names the
  // same position on both sides.
  for (std::size_t k = 0; k < std::max(na, nb); ++k) {
    if (k < na && k < nb && SameInstruction(a->Instructions[k], b->Instructions[k])) continue;
    // When `a` has run out, the offset is where its reading stopped.
    return different(false, k + 1, k < na ? a->Instructions[k].Offset : a->TailOffset, InstructionAt(*a, k + 1),
                     InstructionAt(*b, k + 1));
  }
  // What follows ENDS, or what cannot be read as instructions, must be the very same bytes.
  if (a->Whole != b->Whole || a->Tail != b->Tail)
    return different(false, na + 1, a->TailOffset, InstructionAt(*a, na + 1), InstructionAt(*b, nb + 1));
  return out;
}

ScriptComparison CompareCompiledScripts(Bytes stored, Bytes fresh) {
  if (stored.size() == fresh.size() && std::equal(stored.begin(), stored.end(), fresh.begin())) return {};
  const std::optional<ScriptCode> a = ReadScriptCode(stored, nullptr), b = ReadScriptCode(fresh, nullptr);
  // A script whose header cannot be read is passed as null, and the reason is not collected.
  return CompareCompiledScripts(stored, fresh, a ? &*a : nullptr, b ? &*b : nullptr);
}

}  // namespace vespera
