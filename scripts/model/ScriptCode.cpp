/*
 * Decodes the code area of a compiled script into instructions and writes them as listing text.
 * ReadScriptCode copies the bytes into a shared vector, reads the header, builds the per-opcode
 * Layouts once and calls ReadInstruction from CodeStart, advancing by each Size, until ENDS, the
 * end of the data or an instruction that does not fit; what is left becomes Tail. Each
 * instruction's Text and Raw view that shared vector, so they stay valid only while its Bytes
 * lives. OpcodeAt, UnsignedOperand, BranchTarget and InstructionText read the result.
 */
#include "scripts/model/ScriptCode.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstring>
#include <string_view>

#include "base/tables/InstructionTable.h"
#include "base/text/HexText.h"
#include "scripts/model/ClassFile.h"
#include "scripts/model/ScriptConstants.h"

namespace vespera {

using namespace std::string_view_literals;

namespace {

using Bytes = std::span<const std::uint8_t>;

// Big-endian: bytes 01 02 with n = 2 give 0x0102. The caller checks that the n bytes lie inside
// `d`.
std::uint64_t ReadU(Bytes d, std::size_t at, std::size_t n) {
  std::uint64_t v = 0;
  for (std::size_t k = 0; k < n; ++k) v = v << 8 | d[at + k];
  return v;
}

// A signed value of `n` bytes (1 to 8), two's complement over all of them.
std::int64_t ReadSigned(Bytes d, std::size_t at, std::size_t n) {
  const std::uint64_t v = ReadU(d, at, n);
  // Sign extension by xor and subtract: for n = 2 and v = 0xFFFE, v ^ 0x8000 is 0x7FFE, and 0x7FFE
  // - 0x8000 wraps to -2; v = 5 stays 5. Callers never pass n = 0, which would shift by -1.
  const std::uint64_t sign = std::uint64_t{1} << (8 * n - 1);
  return static_cast<std::int64_t>((v ^ sign) - sign);
}

// How the instruction table shapes an opcode's operand.
enum class Shape : std::uint8_t { None, Text, Number, Variable, Branch, CallNumber };
struct Layout {
  Shape shape = Shape::None;
  std::uint32_t wordLength = 2;  // the bytes before the operand
  std::uint8_t parlen = 0;       // the operand's bytes
};

// The layout of every opcode of the table as it is now; an opcode past the
// table reads as a call the table leaves undefined. An entry of any other
// type than these reads as a call.
std::array<Layout, kInstructionCount> Layouts() {
  std::array<Layout, kInstructionCount> out;
  for (std::size_t i = 0; i < out.size(); ++i) {
    const TAsmInstr& e = InstructionTable[i];
    Layout& l = out[i];
    // oplen counts the opcode, hence at least 2; an oplen of 6 leaves a 4-byte word. Clamping
    // parlen to 8 keeps every operand within 64 bits.
    l.wordLength = static_cast<std::uint32_t>(std::max(e.oplen, 2));
    l.parlen = static_cast<std::uint8_t>(std::clamp(e.parlen, 0, 8));
    const std::string_view type = e.type, par = e.par;
    // Order decides: jump and loop are Branch whatever their par; a secondary, or a primary with
    // any other par, stays None; only other types with an int par become CallNumber.
    if (type == "primary"sv && par == "char"sv)
      l.shape = Shape::Text;
    else if (type == "primary"sv && par == "int"sv)
      l.shape = Shape::Number;
    else if (type == "primary"sv && par == "var"sv)
      l.shape = Shape::Variable;
    else if (type == "jump"sv || type == "loop"sv)
      l.shape = Shape::Branch;
    else if (type != "primary"sv && type != "secondary"sv && par == "int"sv)
      l.shape = Shape::CallNumber;
  }
  return out;
}

// Reads the instruction at `at` (a file offset) of the code that starts at
// `codeStart`; false when it runs past the end of `d`.
bool ReadInstruction(Bytes d, std::size_t codeStart, std::size_t at,
                     const std::array<Layout, kInstructionCount>& layouts, CodeInstruction& r) {
  if (at > d.size() || d.size() - at < 2) return false;
  r = CodeInstruction{};
  r.Opcode = static_cast<std::uint16_t>(ReadU(d, at, 2));
  r.Offset = static_cast<std::uint32_t>(at - codeStart);
  const Layout layout = r.Opcode < kInstructionCount ? layouts[r.Opcode] : Layout{};
  const std::size_t wordLength = layout.wordLength;
  const std::size_t parlen = layout.parlen;
  auto fits = [&](std::size_t from, std::size_t n) { return from <= d.size() && d.size() - from >= n; };
  if (!fits(at, wordLength)) return false;
  if (wordLength > 2) {
    r.HasWord = true;
    // Only four word bytes are read: with an oplen of 10, at+2..at+5 fill Word and at+6..at+9 must
    // be 0 for ZeroFill.
    r.WordWidth = static_cast<std::uint8_t>(std::min<std::size_t>(wordLength - 2, 4));
    r.Word = static_cast<std::int32_t>(ReadU(d, at + 2, r.WordWidth));
  }
  std::size_t p = at + wordLength;
  bool zeroFill = true;  // every byte that no value uses is 0
  auto fill = [&](std::size_t from, std::size_t to) {
    for (std::size_t k = from; k < to; ++k) zeroFill = zeroFill && d[k] == 0;
  };
  if (wordLength > 6) fill(at + 6, at + wordLength);
  if (layout.shape == Shape::Text) {
    if (!fits(p, 2)) return false;
    // A 2-byte length n, zero bytes up to max(parlen, 2) past p, then n text bytes and one more;
    // with parlen 4 the text starts at p+4.
    const std::size_t n = ReadU(d, p, 2);
    const std::size_t text = p + std::max<std::size_t>(parlen, 2);
    if (!fits(text, n + 1)) return false;
    fill(p + 2, text);
    r.Kind = OperandKind::Text;
    r.Text = std::string_view(reinterpret_cast<const char*>(d.data() + text), n);
    std::size_t end = text + n + 1;
    // The end is padded to an even offset from the code start: text at offset 8 with n = 4 ends at
    // 13, then 14. The terminator and padding must be 0; the min allows a missing final padding
    // byte.
    if ((end - codeStart) % 2 != 0) ++end;
    end = std::min(end, d.size());
    fill(text + n, end);
    p = end;
  } else if (layout.shape == Shape::Number || layout.shape == Shape::Variable) {
    const std::size_t from = p;
    if (parlen > 2) {
      // Wide operands align from the code start, to 4 or, for 8 bytes, to 8: an 8-byte operand at
      // offset 2 moves to 4, then to 8, and the skipped bytes are checked for 0.
      if ((p - codeStart) % 4 != 0) p += 2;
      if (parlen == 8 && (p - codeStart) % 8 != 0) p += 4;
    }
    if (!fits(p, parlen)) return false;
    fill(from, p);
    if (layout.shape == Shape::Variable) {
      // A variable needs a 2-byte slot and a 2-byte index; a shorter layout fails like a read past
      // the end.
      if (parlen < 4) return false;
      r.Kind = OperandKind::Variable;
      r.Slot = static_cast<std::uint16_t>(ReadU(d, p, 2));
      r.Index = static_cast<std::uint16_t>(ReadU(d, p + 2, 2));
      fill(p + 4, p + parlen);
    } else if (parlen == 8) {
      r.Kind = OperandKind::Real;
      r.Width = 8;
      r.Bits = ReadU(d, p, 8);
    } else {
      r.Kind = OperandKind::Number;
      r.Width = static_cast<std::uint8_t>(parlen);
      r.Value = parlen == 0 ? 0 : ReadSigned(d, p, std::min<std::size_t>(parlen, 4));
      if (parlen > 4) fill(p + 4, p + parlen);
    }
    p += parlen;
  } else if (layout.shape == Shape::Branch) {
    // A distance is signed over all its bytes, whatever their number: as
    // the assembler writes it and the decompiler lists it.
    if (!fits(p, parlen)) return false;
    r.Kind = OperandKind::Branch;
    r.Width = static_cast<std::uint8_t>(parlen);
    r.Value = parlen == 0 ? 0 : ReadSigned(d, p, parlen);
    p += parlen;
  } else if (layout.shape == Shape::CallNumber) {
    if (!fits(p, parlen)) return false;
    r.Kind = OperandKind::Number;
    r.Width = static_cast<std::uint8_t>(parlen);
    // Unlike a primary number, an 8-byte call number is no real but the value of its first four
    // bytes.
    r.Value = parlen == 0 ? 0 : ReadSigned(d, p, std::min<std::size_t>(parlen, 4));
    if (parlen > 4) fill(p + 4, p + parlen);
    p += parlen;
  }
  // Size takes in word, alignment and padding bytes, so the caller's `at += Size` lands on the
  // next opcode.
  r.Size = static_cast<std::uint32_t>(p - at);
  r.ZeroFill = zeroFill;
  if (!zeroFill) r.Raw = d.subspan(at, p - at);
  return true;
}

}  // namespace

std::optional<ScriptCode> ReadScriptCode(Bytes given, std::string* error) {
  auto header = ReadCompiledScriptHeader(given, error);
  if (!header) return std::nullopt;
  ScriptCode code;
  code.Bytes = std::make_shared<const std::vector<std::uint8_t>>(given.begin(), given.end());
  const Bytes bytes(*code.Bytes);
  code.Header = std::move(*header);
  const std::size_t start = code.Header.CodeStart;
  const std::array<Layout, kInstructionCount> layouts = Layouts();
  // One instruction per 5 bytes is a guess; the min keeps a CodeStart past the end from wrapping
  // the subtraction.
  code.Instructions.reserve((bytes.size() - std::min(start, bytes.size())) / 5 + 1);
  std::size_t at = start;
  while (at < bytes.size()) {
    CodeInstruction r;
    if (!ReadInstruction(bytes, start, at, layouts, r)) {
      // `at` stays on the instruction that failed, so its bytes begin Tail and OpcodeAt can still
      // name it.
      code.Whole = false;
      break;
    }
    at += r.Size;
    const bool end = r.Opcode == op::ENDS;
    code.Instructions.push_back(std::move(r));
    if (end) break;
  }
  // A CodeStart past the end reads nothing, leaving TailOffset 0 and Tail empty.
  code.TailOffset = at - start;
  code.Tail.assign(bytes.begin() + static_cast<std::ptrdiff_t>(std::min(at, bytes.size())), bytes.end());
  return code;
}

std::int32_t OpcodeAt(const ScriptCode& code, std::size_t index) {
  if (index < code.Instructions.size()) return code.Instructions[index].Opcode;
  if (index == code.Instructions.size() && code.Tail.size() >= 2) return code.Tail[0] << 8 | code.Tail[1];
  return -1;
}

std::uint32_t UnsignedOperand(const CodeInstruction& instruction) {
  // Width 2 and Value -2 give 0xFFFE; wider operands keep the low 32 bits.
  const std::size_t bytes = std::min<std::size_t>(instruction.Width, 4);
  if (bytes == 0) return 0;
  const std::uint64_t mask = (std::uint64_t{1} << (8 * bytes)) - 1;
  return static_cast<std::uint32_t>(static_cast<std::uint64_t>(instruction.Value) & mask);
}

std::int64_t BranchTarget(const CodeInstruction& instruction, std::int64_t number) {
  if (instruction.Kind != OperandKind::Branch) return 0;
  // A distance of eight bytes may be far beyond any script: held where the
  // sum cannot overflow, still outside every script.
  constexpr std::int64_t kFar = std::int64_t{1} << 40;
  // Instruction 5 with distance -3 leads to instruction 3; the clamp keeps the sum from
  // overflowing.
  return number + 1 + std::clamp(instruction.Value, -kFar, kFar);
}

std::string OpcodeName(std::uint16_t opcode) {
  if (opcode < kInstructionCount && !InstructionTable[opcode].name.empty()) return InstructionTable[opcode].name;
  return "opcode " + UpperHexText(opcode, 4);
}

ClassVariables ClassVariableNames(const TTreeNode& node, const CompiledScriptHeader& header) {
  ClassVariables out;
  // Every entry gets a list, empty when its class is not found, so a variable's Slot indexes both
  // header.Entries and this result.
  for (const TNomClas& entry : header.Entries) {
    std::vector<std::string> names;
    if (TTreeNode* found = FindClassNode(node, entry.Name))
      if (const auto cls = TMHWClass::Create(found, nullptr))
        for (const TVariables& v : cls->Variables) names.push_back(v.Name);
    out.push_back(std::move(names));
  }
  return out;
}

std::string InstructionText(const CodeInstruction& r, const CompiledScriptHeader* header,
                            const ClassVariables* variables) {
  std::string text = OpcodeName(r.Opcode);
  // Each part after a blank; appended, not prefixed, which GCC 12 takes for an overlapping copy.
  auto add = [&text](const std::string& part) {
    text += ' ';
    text += part;
  };
  if (r.HasWord) add(NumberText(r.Word));
  switch (r.Kind) {
    case OperandKind::None: break;
    case OperandKind::Number: add(NumberText(static_cast<std::int32_t>(r.Value))); break;
    case OperandKind::Real: {
      double value;
      std::memcpy(&value, &r.Bits, sizeof value);
      // A non-finite real is written as 0x and its 64 bits, high half first.
      add(std::isfinite(value) ? RealSourceText(value)
                               : std::string("0x") + UpperHexText(static_cast<std::uint32_t>(r.Bits >> 32), 8) +
                                     UpperHexText(static_cast<std::uint32_t>(r.Bits), 8));
      break;
    }
    case OperandKind::Text:
      text += " \"";
      text += SourceStringText(r.Text);
      text += '"';
      break;
    case OperandKind::Variable:
      // A name needs the slot inside both the header and the name lists and the index inside that
      // class's names.
      if (header && variables && r.Slot < header->Entries.size() && r.Slot < variables->size() &&
          r.Index < (*variables)[r.Slot].size())
        add(header->Entries[r.Slot].Name + "." + (*variables)[r.Slot][r.Index]);
      else
        add(std::to_string(r.Slot) + ":" + std::to_string(r.Index));
      break;
    // A negative distance brings its own minus: +2, -3.
    case OperandKind::Branch: text += (r.Value < 0 ? " " : " +") + std::to_string(r.Value); break;
  }
  return text;
}

}  // namespace vespera
