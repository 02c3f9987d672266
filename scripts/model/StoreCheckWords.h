// The words the store checks name code and statements with in their
// messages ("instruction 3 at code offset 0x0010", "in the statement ...
// of line 7"), and who wrote each instruction. Shared by the checks of
// ScriptStoreCheck.h only.
#pragma once

#include <cstddef>
#include <string>
#include <vector>

#include "scripts/model/Compiler.h"
#include "scripts/model/ScriptCode.h"

namespace vespera::storecheck {

// A statement's own text on one line.
std::string OneLine(const std::string& text);

// "0x" and four hex digits (or more) of a code offset.
std::string OffsetText(std::size_t offset);

// The instruction `number` (from 1) of `code`, or the words for what stands there.
std::string InstructionAt(const ScriptCode& code, std::size_t number);

// For each instruction (from 1) the statement that wrote it (-1: none).
std::vector<int> Owners(const std::vector<CompiledStatement>& statements, std::size_t count);

// "\"text\" of line N", or "the end of the script (line N)".
std::string StatementWords(const CompiledStatement& st);

// ", in the statement ..." of `st`, or ", at the end of the script ...".
std::string InStatement(const CompiledStatement& st);

}  // namespace vespera::storecheck
