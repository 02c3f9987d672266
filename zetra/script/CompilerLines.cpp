/*
 * Builds the compiler's lines of the listing. Each function fills one shared CodeInstruction
 * through Value, then prints it with AppendInstruction after an optional column: the blank column,
 * a label with ": ", or nothing. Callers receive only the finished text.
 */
#include "zetra/script/CompilerLines.h"

#include "zetra/core/TextFormat.h"

namespace zetra::compiled {
namespace {

// The value the lines are printed from, its storage kept from line to line (Zetra runs on one
// thread; a test may run compilers on several).
CodeInstruction& Value(int number, int kind, std::string_view operand) {
  // Value returns a reference to this single object, which is refilled by the next Value call on
  // the same thread, so each function prints before building another.
  thread_local CodeInstruction in;
  in.Number = number;
  in.Name.clear();
  in.Operands.resize(kind == OperandNone ? 0 : 1);
  if (kind != OperandNone) {
    in.Operands[0].Kind = kind;
    in.Operands[0].Text = operand;
  }
  return in;
}

std::string Print(std::string_view column, const CodeInstruction& in, const CodeLineStyle& style) {
  std::string line(column);
  AppendInstruction(line, in, style);
  return line;
}

}  // namespace

std::string Bare(int number, int kind, std::string_view operand) {
  return Print({}, Value(number, kind, operand), kCompilerLines);
}

std::string Call(long long number, std::string_view name) {
  // The number is narrowed to int; Name carries the name that the printer shows with the call.
  CodeInstruction& in = Value(static_cast<int>(number), OperandNone, {});
  in.Name = name;
  return Print({}, in, kCompilerLines);
}

std::string Line(int number, int kind, std::string_view operand) {
  return Print(kBlankColumn, Value(number, kind, operand), kCompilerLines);
}

std::string Narrow(int number, int kind, std::string_view operand) {
  return Print(kBlankColumn, Value(number, kind, operand), kCompilerNarrowLines);
}

std::string Labelled(std::string_view label, int number, int kind, std::string_view operand) {
  std::string column(label);
  column += ": ";
  return Print(column, Value(number, kind, operand), kCompilerLines);
}

std::string Hnd(int number, std::string_view name) {
  std::string operand(1, '<');
  operand += name;
  operand += '>';
  return Line(number, OperandHND, operand);
}

std::string ParamHnd(int number, std::string_view name) {
  // The first operand is SHT with the text "0"; the HND operand is then added as a second operand
  // to the same value.
  CodeInstruction& in = Value(number, OperandSHT, "0");
  in.Operands.resize(2);
  in.Operands[1].Kind = OperandHND;
  in.Operands[1].Text.assign(1, '<');
  in.Operands[1].Text += name;
  in.Operands[1].Text += '>';
  return Print(kBlankColumn, in, kCompilerLines);
}

std::string OperatorText(std::string_view text) {
  const std::optional<int> number = NumberOfMnemonic(text);
  // A text that names no mnemonic is returned unchanged.
  return number ? Bare(*number) : std::string(text);
}

std::string OperatorLine(std::string_view text) {
  std::string line(kBlankColumn);
  line += OperatorText(text);
  return line;
}

}  // namespace zetra::compiled
