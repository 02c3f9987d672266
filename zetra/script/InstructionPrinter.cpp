/*
 * Builds one listing line per instruction. MnemonicOf picks the mnemonic. AppendOperands writes
 * the operands either from their values or as spelled. AppendInstruction lays out the optional
 * hexadecimal columns, the mnemonic column and the final padding as CodeLineStyle asks. LabelName
 * and RealText are the shared formats for branch targets and reals.
 */
#include "zetra/script/InstructionPrinter.h"

#include <array>
#include <bit>
#include <charconv>
#include <cmath>
#include <cstdlib>

#include "zetra/core/TextFormat.h"

namespace zetra {
namespace {

void PadTo(std::string& line, std::size_t width) {
  if (line.size() < width) line.append(width - line.size(), ' ');
}

// The mnemonic `in` is written with ("CALL" for a system call), or nullptr for a number of no row.
const char* MnemonicOf(const CodeInstruction& in) {
  // A name forces the CALL form whatever the number's family.
  if (!in.Name.empty() || FamilyOfNumber(in.Number) == InstructionFamily::SysCall) return "CALL";
  if (const OpcodeRow* row = FindOpcode(in.Number)) return row->Mnemonic;
  if (const OperatorRow* row = FindOperator(in.Number)) return row->Mnemonic;
  return nullptr;
}

void AppendValue(std::string& text, const CodeOperand& operand) {
  const std::uint64_t value = operand.Value;
  switch (operand.Kind) {
    case OperandSHT: AppendDecimal(text, static_cast<std::int16_t>(value)); break;
    case OperandINT:
      // Only the low 32 bits are printed, and zero is printed as a bare 0 rather than 0x0.
      if (static_cast<std::uint32_t>(value) == 0) {
        text += '0';
      } else {
        text += "0x";
        AppendHex(text, static_cast<std::uint32_t>(value));
      }
      break;
    case OperandFLT:
    case OperandDBL: text += RealText(std::bit_cast<double>(value)); break;
    case OperandSTR:
      text += '<';
      text += EscapedText(operand.Bytes);
      text += '>';
      break;
    case OperandHND:  // no names: the forms the assembler reads back as the slot and the index
      text += "<_ERROR_";
      // The high 16 bits and the low 16 bits each print as four hexadecimal digits.
      AppendHex(text, value >> 16 & 0xFFFF, 4);
      text += "._ERROR_";
      AppendHex(text, value & 0xFFFF, 4);
      text += '>';
      break;
    // Labels count from 1 while indices count from 0, so a branch to instruction 3 prints as
    // L0004.
    case OperandOF7: text += LabelName(static_cast<int>(value & 0xFFFF) + 1); break;
    default: break;
  }
}

void AppendOperands(std::string& line, const CodeInstruction& in, const char* mnemonic, bool spelled) {
  if (std::string_view(mnemonic) == "CALL") {
    // The row is looked up only when no name is given; a number with neither a row nor a name
    // prints with an empty name.
    const SysCallRow* row = in.Name.empty() ? SysCallTable.RowOfNumber(in.Number) : nullptr;
    line += '<';
    AppendDecimal(line, in.Number);
    line += ", ";
    line += in.Name.empty() ? (row ? row->Name : "") : in.Name;
    line += '>';
    return;
  }
  for (const CodeOperand& operand : in.Operands) {
    // Comparing addresses keeps the separating blank off the first operand.
    if (&operand != &in.Operands.front()) line += ' ';
    const char* kind = OperandKindName(operand.Kind);
    if (!kind) {
      line += "ERR";
      continue;
    }
    line += kind;
    line += ' ';
    // In spelled style the text is written even when empty; otherwise a spelling, where present,
    // replaces the value.
    if (operand.Text.empty() && !spelled)
      AppendValue(line, operand);
    else
      line += operand.Text;
  }
}

// The four columns of option `h`: the words of each operand, an SHT's in the first, an HND's in
// the second and third (after the SHT of PAVAL and PAREF), a text's length and "....".
std::array<std::string, 4> HexColumns(const CodeInstruction& in) {
  std::array<std::string, 4> columns;
  auto word = [](std::uint64_t value) { return Format("%04X", static_cast<unsigned>(value & 0xFFFF)); };
  for (const CodeOperand& operand : in.Operands) {
    const std::uint64_t v = operand.Value;
    switch (operand.Kind) {
      case OperandSHT: columns[0] = word(v); break;
      // The column shows the stored distance, recomputed from the instruction's own Index and its
      // target.
      case OperandOF7: columns[0] = word(BranchWord(in.Index, v)); break;
      case OperandINT:
        columns[0] = word(v >> 16);
        columns[1] = word(v);
        break;
      case OperandFLT:
      case OperandDBL:
        for (std::size_t k = 0; k < 4; ++k) columns[k] = word(v >> (48 - 16 * k));
        break;
      case OperandSTR:
        columns[0] = word(operand.Bytes.size());
        columns[1] = "....";
        break;
      case OperandHND:
        columns[1] = word(v >> 16);
        columns[2] = word(v);
        break;
      default: break;
    }
  }
  // Empty columns become four blanks so that every column keeps its width.
  for (std::string& column : columns)
    if (column.empty()) column = "    ";
  return columns;
}

}  // namespace

void AppendInstruction(std::string& line, const CodeInstruction& in, const CodeLineStyle& style) {
  const char* mnemonic = MnemonicOf(in);
  // An unknown number returns here, before any padding to Width.
  if (!mnemonic) {
    line += "OP_";
    AppendHex(line, static_cast<std::uint16_t>(in.Number), 4);
    line += "_UNKNOW";
    return;
  }
  const std::size_t start = line.size();
  if (style.HexColumns) {
    line += "OP_";
    AppendHex(line, static_cast<std::uint16_t>(in.Number), 4);
    line += "  ";
    for (const std::string& column : HexColumns(in)) {
      line += column;
      line += "  ";
    }
  }
  const std::size_t at = line.size();
  line += mnemonic;
  if (!in.Operands.empty() || !in.Name.empty() || std::string_view(mnemonic) == "CALL") {
    // The mnemonic is padded so that operands start MnemonicColumns after it: with 9, a
    // five-letter mnemonic gets 2 blanks, then the fixed two.
    PadTo(line, at + style.MnemonicColumns - 2);
    line += "  ";
    const std::size_t operands = line.size();
    AppendOperands(line, in, mnemonic, style.Spelled);
    // Cuts the line at the first 0 byte among the operands, such as one inside a text's bytes.
    if (style.OperandsAsCString)
      if (const std::size_t nul = line.find('\0', operands); nul != std::string::npos) line.resize(nul);
  }
  // Width counts from where this instruction's text began, so text already in line is not counted;
  // a longer line is left as it is.
  PadTo(line, start + style.Width);
}

std::string PrintInstruction(const CodeInstruction& in, const CodeLineStyle& style) {
  std::string line;
  AppendInstruction(line, in, style);
  return line;
}

std::string LabelName(int n) {
  std::string name(1, 'L');
  // Zero-padded to four digits: 4 gives L0004.
  AppendDecimal(name, n, 4);
  return name;
}

std::string RealText(double value) {
  std::string text = Format("%f", value);
  // The %f text is kept only when strtod reads it back to exactly the same bits.
  if (std::bit_cast<std::uint64_t>(std::strtod(text.c_str(), nullptr)) == std::bit_cast<std::uint64_t>(value))
    return text;
  char shortest[64];
  const auto result = std::to_chars(shortest, shortest + sizeof shortest, value);
  text.assign(shortest, result.ptr);
  // to_chars gives the shortest text that reads back exactly; the .0 keeps an integral result
  // reading as a real, and infinities and NaN are left as written.
  if (std::isfinite(value) && text.find_first_of(".e") == std::string::npos) text += ".0";
  return text;
}

}  // namespace zetra
