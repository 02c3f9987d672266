// The check before a compiled script replaces the one stored in a node:
// the new bytes either do what the stored ones did, or do what the text
// that was compiled says, or nothing is stored and the message names the
// first statement (and code offset) that would change.
//
// Two compiled scripts are compared instruction by instruction, each read
// as the instruction table says. They match when every instruction and
// operand is the same, apart from forms that run the same: a number pushed
// as a short or as an int of the same value, a real pushed as a float or a
// double of the same bits, class names that differ only in case, and a
// default class field padded with blanks or zeros. Branch distances count
// instructions, so a longer push moves no branch.
#pragma once

#include <cstddef>
#include <cstdint>
#include <span>
#include <string>
#include <vector>

#include "scripts/model/Compiler.h"

namespace vespera {

class TTreeNode;

enum class ScriptMatch { Same, Equivalent, Different };

struct ScriptComparison {
  ScriptMatch Match = ScriptMatch::Same;
  // Where the scripts first differ (Different only).
  bool InHeader = false;      // in the header: class names or entries
  int Instruction = 0;        // 1-based number of the instruction
  std::size_t Offset = 0;     // its offset from the first code byte
  std::string Old, New;       // the instruction (or header field) on each side
};

// Compares two compiled scripts as above.
ScriptComparison CompareCompiledScripts(std::span<const std::uint8_t> stored, std::span<const std::uint8_t> fresh);

// The statement that the instruction numbered `instruction` (from 1) of a
// decompiled code listing belongs to: the first "/* ... */" note at or
// after it; empty when there is none.
std::string StatementOfInstruction(const std::vector<std::string>& pcode, int instruction);

// Where the text that was compiled and the text its bytes decompile to
// first part, statement by statement: blanks between words, the case of
// names and the way a number is written do not count. `decompiled` holds
// the decompiled text once with constant names and once with numbers; a
// statement matches when it matches either. With `mode` dropping comments
// or Write_Trace calls, those statements of `compiled` are not looked for.
struct SourceComparison {
  bool Same = true;
  std::size_t Line = 0;       // 1-based line of `compiled` (0: its end)
  std::string Compiled, Decompiled;
};
SourceComparison CompareSourceWithDecompiled(const std::vector<std::string>& compiled,
                                             const std::vector<std::vector<std::string>>& decompiled,
                                             TCompileMode mode);

struct StoreCheck {
  bool Ok = true;
  ScriptMatch Match = ScriptMatch::Same;  // of the new bytes against the stored ones
  std::string Message;                    // why not, naming the statement and where
};

// What the source of a decompiled script could not express, from its
// "#Refused:" line: "JSR at code offset 0x0008: the word 0x0005 before its
// operand has no source form."; empty when its source is whole.
std::string RefusedConstruct(const std::vector<std::string>& source);

// "left as it was: its source cannot express " and the construct: what a
// job that compiles from source says of such a script.
std::string LeftAsItWasText(const std::string& construct);

// Checks the bytes `fresh` before they replace `stored` in `node` (class
// files are looked up from it). `compiledText` is the source that was
// compiled when it was edited, or null when the script was compiled from
// its own decompiled text (then only the same or equivalent bytes pass).
// An edited text passes when its bytes decompile to that text again and
// that decompiled text compiles to the same bytes.
StoreCheck CheckScriptStore(TTreeNode* node, std::span<const std::uint8_t> stored,
                            std::span<const std::uint8_t> fresh, const std::vector<std::string>* compiledText,
                            TCompileMode mode = TCompileMode::Normal);

}  // namespace vespera
