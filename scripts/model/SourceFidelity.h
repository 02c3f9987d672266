// Whether the source the decompiler gave for a stored script compiles back
// to it, instruction by instruction as ScriptComparison.h compares: only
// then may the source be edited and stored. With it the words the store
// path and the jobs say of a source that cannot: what its decompile
// refused, the first error of its compile and the statement that wrote it.
#pragma once

#include <cstdint>
#include <span>
#include <string>
#include <vector>

#include "scripts/model/Compiler.h"

namespace vespera {

class TTreeNode;

// The statement that the instruction numbered `instruction` (from 1) of a
// decompiled code listing belongs to: the first "/* ... */" note at or
// after it; empty when there is none.
std::string StatementOfInstruction(const std::vector<std::string>& pcode, int instruction);

// What the source of a decompiled script could not express, from its
// "#Refused:" line: "JSR at code offset 0x0008: the word 0x0005 before its
// operand has no source form."; empty when its source is whole.
std::string RefusedConstruct(const std::vector<std::string>& source);

// The first error of a failed compile; one its listing gave ("PCode
// Line N") names the statement that wrote that line too.
std::string CompileErrorText(const CompileOutcome& compiled);

// "left as it was: its source cannot express " and the construct: what a
// job that compiles from source says of such a script.
std::string LeftAsItWasText(const std::string& construct);

// Whether the source the decompiler gave for the stored script `stored`
// of `node` compiles back to it.
struct SourceFidelity {
  bool Faithful = false;
  // Why not: the first instruction that differs, its code offset and the
  // statement of the source that wrote it; or what keeps it from compiling.
  std::string Reason;
  // The statements of the source compiled (Normal mode) with the
  // instructions each wrote: of a faithful source, those of the stored script.
  std::vector<CompiledStatement> Statements;
};
[[nodiscard]] SourceFidelity CheckSourceFidelity(const TTreeNode* node, const std::string& name,
                                                 std::span<const std::uint8_t> stored,
                                                 const std::vector<std::string>& source);

}  // namespace vespera
