// The one printer of the assembly listing's instruction lines (".cod"): an instruction value
// (Instruction.h) as its mnemonic and its operands, each after its kind's name ("PUSHV    HND
// <Basic.x>"), a system call as "CALL     <number, name>", a number of no row as
// "OP_<hex>_UNKNOW". The decompiler and the source compiler write every instruction line through
// it, each in its style; the label column in front of the line is the writer's ("L0004: ", or
// kBlankColumn).
//
// The two styles differ where each writer always wrote its lines its own way, which the listings
// keep:
// - the decompiler writes every operand from its value (SHT in decimal, INT as "0x%X" or "0",
//   reals as RealText, texts with the escapes of TextEscapes.h), pads the line to 50 columns,
//   and with option `h` puts the number and the operand words in hexadecimal first and pads to 90;
// - the source compiler writes operands as its source spelled them (an INT as written, "0000"
//   after BRK, a text as written, AssemblyText), pads nothing, and writes a comment's jump, a
//   switch's end and ABS with the mnemonic in 6 columns instead of 7.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include "zetra/script/Instruction.h"
#include "zetra/script/TextEscapes.h"

namespace zetra {

struct CodeLineStyle {
  // The columns of the mnemonic and the blanks before the first operand (two at least).
  std::size_t MnemonicColumns = 9;
  // "OP_%04X" of the number and four columns of operand words in hexadecimal before the mnemonic
  // (option `h` of the decompiler).
  bool HexColumns = false;
  // The line padded with blanks to this many columns (a longer one is written whole).
  std::size_t Width = 0;
  // The operands written as far as their first 0 byte, as a C string is.
  bool OperandsAsCString = false;
  // Every operand written as its text, as spelled (an empty one as nothing), never from its value.
  bool Spelled = false;
};

// The compiler's styles: its plain lines and those of a comment's jump, a switch's end and ABS.
inline constexpr CodeLineStyle kCompilerLines{9, false, 0, false, true};
inline constexpr CodeLineStyle kCompilerNarrowLines{8, false, 0, false, true};

// The column in front of an instruction that no label stands before.
inline constexpr std::string_view kBlankColumn = "       ";

// Appends the line of `in` (no label column, no line end) to `line`.
void AppendInstruction(std::string& line, const CodeInstruction& in, const CodeLineStyle& style);
std::string PrintInstruction(const CodeInstruction& in, const CodeLineStyle& style);

// "L%04d": the label of instruction or label number `n`.
std::string LabelName(int n);

// A real as "%f" writes it when that text reads back to the same bits, else the shortest text that
// does (with ".0" where it would read as an integer).
std::string RealText(double value);

}  // namespace zetra
