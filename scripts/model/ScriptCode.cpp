#include "scripts/model/ScriptCode.h"

#include <algorithm>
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

std::uint64_t ReadU(Bytes d, std::size_t at, std::size_t n) {
  std::uint64_t v = 0;
  for (std::size_t k = 0; k < n; ++k) v = v << 8 | d[at + k];
  return v;
}

// A signed value of `n` bytes (1 to 4).
std::int64_t ReadSigned(Bytes d, std::size_t at, std::size_t n) {
  const std::uint64_t v = ReadU(d, at, n);
  const std::uint64_t sign = std::uint64_t{1} << (8 * n - 1);
  return static_cast<std::int64_t>((v ^ sign) - sign);
}

// Reads the instruction at `at` (a file offset) of the code that starts at
// `codeStart`; false when it runs past the end of `d`.
bool ReadInstruction(Bytes d, std::size_t codeStart, std::size_t at, CodeInstruction& r) {
  if (at > d.size() || d.size() - at < 2) return false;
  r = CodeInstruction{};
  r.Opcode = static_cast<std::uint16_t>(ReadU(d, at, 2));
  r.Offset = at - codeStart;
  const bool known = r.Opcode < kInstructionCount;
  // An opcode past the table reads as a call the table leaves undefined.
  const TAsmInstr* e = known ? &InstructionTable[r.Opcode] : nullptr;
  const std::size_t wordLength = static_cast<std::size_t>(std::max(e ? e->oplen : 2, 2));
  const std::size_t parlen = static_cast<std::size_t>(std::clamp(e ? e->parlen : 0, 0, 8));
  auto fits = [&](std::size_t from, std::size_t n) { return from <= d.size() && d.size() - from >= n; };
  if (!fits(at, wordLength)) return false;
  if (wordLength > 2) {
    r.HasWord = true;
    r.Word = static_cast<std::int32_t>(ReadU(d, at + 2, std::min<std::size_t>(wordLength - 2, 4)));
  }
  std::size_t p = at + wordLength;
  bool zeroFill = true;  // every byte that no value uses is 0
  auto fill = [&](std::size_t from, std::size_t to) {
    for (std::size_t k = from; k < to; ++k) zeroFill = zeroFill && d[k] == 0;
  };
  if (wordLength > 6) fill(at + 6, at + wordLength);
  const std::string_view type = e ? std::string_view(e->type) : "function"sv;
  const std::string_view par = e ? std::string_view(e->par) : ""sv;
  if (type == "primary"sv && par == "char"sv) {
    if (!fits(p, 2)) return false;
    const std::size_t n = ReadU(d, p, 2);
    const std::size_t text = p + std::max<std::size_t>(parlen, 2);
    if (!fits(text, n + 1)) return false;
    fill(p + 2, text);
    r.Kind = OperandKind::Text;
    r.Text.assign(reinterpret_cast<const char*>(d.data() + text), n);
    std::size_t end = text + n + 1;
    if ((end - codeStart) % 2 != 0) ++end;
    end = std::min(end, d.size());
    fill(text + n, end);
    p = end;
  } else if (type == "primary"sv && (par == "int"sv || par == "var"sv)) {
    const std::size_t from = p;
    if (parlen > 2) {
      if ((p - codeStart) % 4 != 0) p += 2;
      if (parlen == 8 && (p - codeStart) % 8 != 0) p += 4;
    }
    if (!fits(p, parlen)) return false;
    fill(from, p);
    if (par == "var"sv) {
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
  } else if (type == "jump"sv || type == "loop"sv || (type == "function"sv && par == "int"sv)) {
    if (!fits(p, parlen)) return false;
    r.Kind = type == "function"sv ? OperandKind::Number : OperandKind::Branch;
    r.Width = static_cast<std::uint8_t>(parlen);
    r.Value = parlen == 0 ? 0 : ReadSigned(d, p, std::min<std::size_t>(parlen, 4));
    if (parlen > 4) fill(p + 4, p + parlen);
    p += parlen;
  }
  r.Size = p - at;
  r.ZeroFill = zeroFill;
  if (!zeroFill) r.Raw.assign(d.begin() + static_cast<std::ptrdiff_t>(at), d.begin() + static_cast<std::ptrdiff_t>(p));
  return true;
}

}  // namespace

std::optional<ScriptCode> ReadScriptCode(Bytes bytes, std::string* error) {
  auto header = ReadCompiledScriptHeader(bytes, error);
  if (!header) return std::nullopt;
  ScriptCode code;
  code.Header = std::move(*header);
  const std::size_t start = code.Header.CodeStart;
  std::size_t at = start;
  while (at < bytes.size()) {
    CodeInstruction r;
    if (!ReadInstruction(bytes, start, at, r)) {
      code.Whole = false;
      break;
    }
    at += r.Size;
    const bool end = r.Opcode == op::ENDS;
    code.Instructions.push_back(std::move(r));
    if (end) break;
  }
  code.TailOffset = at - start;
  code.Tail.assign(bytes.begin() + static_cast<std::ptrdiff_t>(std::min(at, bytes.size())), bytes.end());
  return code;
}

bool IsBranch(std::uint16_t opcode) {
  if (opcode >= kInstructionCount) return false;
  const std::string& type = InstructionTable[opcode].type;
  return type == "jump"sv || type == "loop"sv;
}

std::int64_t BranchTarget(const CodeInstruction& instruction, std::int64_t number) {
  return instruction.Kind == OperandKind::Branch ? number + 1 + instruction.Value : 0;
}

std::string OpcodeName(std::uint16_t opcode) {
  if (opcode < kInstructionCount && !InstructionTable[opcode].name.empty()) return InstructionTable[opcode].name;
  return "opcode " + UpperHexText(opcode, 4);
}

ClassVariables ClassVariableNames(const TTreeNode& node, const CompiledScriptHeader& header) {
  ClassVariables out;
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
  if (r.HasWord) text += " " + NumberText(r.Word);
  switch (r.Kind) {
    case OperandKind::None: break;
    case OperandKind::Number: text += " " + NumberText(static_cast<std::int32_t>(r.Value)); break;
    case OperandKind::Real: {
      double value;
      std::memcpy(&value, &r.Bits, sizeof value);
      text += " " + (std::isfinite(value) ? RealSourceText(value)
                                          : "0x" + UpperHexText(static_cast<std::uint32_t>(r.Bits >> 32), 8) +
                                                UpperHexText(static_cast<std::uint32_t>(r.Bits), 8));
      break;
    }
    case OperandKind::Text: text += " \"" + SourceStringText(r.Text) + "\""; break;
    case OperandKind::Variable:
      if (header && variables && r.Slot < header->Entries.size() && r.Slot < variables->size() &&
          r.Index < (*variables)[r.Slot].size())
        text += " " + header->Entries[r.Slot].Name + "." + (*variables)[r.Slot][r.Index];
      else
        text += " " + std::to_string(r.Slot) + ":" + std::to_string(r.Index);
      break;
    case OperandKind::Branch: text += (r.Value < 0 ? " " : " +") + std::to_string(r.Value); break;
  }
  return text;
}

}  // namespace vespera
