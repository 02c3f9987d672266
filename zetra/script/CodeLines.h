// The instructions of a block of the assembly listing (".cod") as its lines give them, read apart
// from the assembler: each instruction with its operands on its line (labels before it, and the
// columns the decompile writes there: option `i`'s counts first on the line, option `h`'s number
// and operand words right before the mnemonic), a text ending at its first ">" with nothing but a
// comment after it, a label standing for the instruction that follows it, a branch by the
// instruction its label (or its "+n", "-n" or "@n") reaches, numbers by value, texts by their
// bytes and handles by the class line and variable they name. Any other word is no line of a
// block. The assembler compares a built script's decoded code with these (CodeReadBack.h) before
// writing it.
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "zetra/script/ClassSymbols.h"
#include "zetra/script/CodeReadBack.h"

namespace zetra {

struct CodeLinesReading {
  std::vector<CodeInstruction> Instructions;
  int ErrorLine = 0;  // the first line that is no line of a block as written (0: none), and why
  std::string Error;
};

// Reads the block `text`, whose first line is `firstLine` of the listing; its handles are looked
// up in `classes` by the block's class lines.
CodeLinesReading ReadCodeLines(std::string_view text, int firstLine, const ClassTable& classes);

}  // namespace zetra
