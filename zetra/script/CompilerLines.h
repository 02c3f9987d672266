// The source compiler's lines of the assembly listing (".cod"): each instruction printed through
// the one printer (InstructionPrinter.h) in the compiler's style, its operand as the source spelled
// it, in the blank label column or after a label ("L0003: "). The compiler writes no instruction
// text of its own; what it writes beside (labels, the ";" comments, the header lines) is here or
// in its rules.
#pragma once

#include <optional>
#include <string>
#include <string_view>

#include "zetra/script/InstructionPrinter.h"

namespace zetra::compiled {

// The instruction alone, without the column ("JSR      SHT 0"): the text a rule puts after a
// column of its own.
std::string Bare(int number, int kind = OperandNone, std::string_view operand = {});
// A system call of the number and the name as written ("CALL     <451, Module_Load>").
std::string Call(long long number, std::string_view name);

// In the blank column ("       PUINT    INT 5").
std::string Line(int number, int kind = OperandNone, std::string_view operand = {});
// With the mnemonic in 6 columns ("       BRA     OF7 L0004"): a comment's jump, a switch's end, ABS.
std::string Narrow(int number, int kind = OperandNone, std::string_view operand = {});
// After the label column of `label` ("L0003: POP"; the label as the rule holds it).
std::string Labelled(std::string_view label, int number, int kind = OperandNone, std::string_view operand = {});
// A variable's instruction: "HND <class.variable>", and with the word 0 before it for PAVAL and PAREF.
std::string Hnd(int number, std::string_view name);
std::string ParamHnd(int number, std::string_view name);
// The instruction an operator symbol's text names (its mnemonic), alone and in the blank column;
// a text that names none (the code of ABS, a call already printed) as it stands.
std::string OperatorText(std::string_view text);
std::string OperatorLine(std::string_view text);

// `code` with `parts` after it, in place: a std::string part whole, a C string as far as its NUL.
template <typename... Parts>
std::string Then(std::string code, const Parts&... parts) {
  (code.append(parts), ...);
  return code;
}

// "L%04d" of label `n`, and the line that defines it ("L0003:").
inline std::string Label(int n) { return LabelName(n); }
inline std::string LabelLine(int n) { return LabelName(n) + ":"; }

}  // namespace zetra::compiled
