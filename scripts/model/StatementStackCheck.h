// The statements an edit wrote, judged by what their code does to the
// expression stack, summed from the instruction table (StackEffects.h), not
// by the compiler that wrote it: a statement leaves the stack as it found
// it. One that leaves a value (a value-returning call written alone, an
// operator given one argument more) or takes a value it did not push (one
// argument fewer) is refused by its line and text. The "#Script" head
// (its parameters come on the stack), the end, the statements a mode left
// out, a statement that holds a loop (its values live on the loop stack)
// and the abs statement (the language's own statement that leaves the
// value) are not judged.
#pragma once

#include <string>
#include <vector>

#include "scripts/model/Compiler.h"
#include "scripts/model/ScriptCode.h"

namespace vespera {

// The refusal of the first statement of `statements` (compiled into `code`)
// that is edited and does not leave the stack as it found it; empty when
// none. `before`: for each statement, the one of the text it was edited
// from that it stands for, or -1 (edited); empty: every statement is edited.
[[nodiscard]] std::string UnevenEditedStatement(const std::vector<CompiledStatement>& statements,
                                                const ScriptCode& code, const std::vector<int>& before);

}  // namespace vespera
