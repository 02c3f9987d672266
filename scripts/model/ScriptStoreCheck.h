// The checks before a compiled script replaces the one stored in a node,
// all of them on code, never on text.
//
// Two instructions are the same when they are identical, or are one of the
// forms that run the same: a number pushed as a short or as an int of the
// same value, a real pushed as a float or a double of the same bits. Two
// headers are the same when their class names differ only in case (and a
// default class field in its padding). Branch distances count
// instructions (signed, whatever their width), so a longer push moves no
// branch. Nothing else is the same.
//
// - A decompiled source is faithful when, compiled again, it gives the
//   stored script instruction by instruction: only then may the source be
//   edited and stored (CheckSourceFidelity).
// - An edited source is compared with the source it was edited from
//   statement by statement (indentation does not count): every statement
//   the user did not change must compile to the same instructions as
//   before, a branch reaching the same statement, not the same offset; a
//   branch into the middle of an edited statement reaches nothing of the
//   old code and is refused (CheckEditedScript). An edited code listing is
//   checked the same way, each instruction line a statement
//   (CheckEditedListing).
#pragma once

#include <cstddef>
#include <cstdint>
#include <span>
#include <string>
#include <vector>

#include "scripts/model/Compiler.h"
#include "scripts/model/ScriptCode.h"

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

// The same instruction, or one of the forms that run the same (a branch by
// its distance).
bool SameInstruction(const CodeInstruction& a, const CodeInstruction& b);
// Identical but for the bytes of the layout (alignment): no other form.
bool IdenticalInstruction(const CodeInstruction& a, const CodeInstruction& b);
// The same class declarations, names in any case.
bool SameHeader(const CompiledScriptHeader& a, const CompiledScriptHeader& b);
// "#Default Class x; #Private Class y ..." of a header.
std::string HeaderText(const CompiledScriptHeader& h);

// Compares two compiled scripts as above, instruction by instruction.
ScriptComparison CompareCompiledScripts(std::span<const std::uint8_t> stored, std::span<const std::uint8_t> fresh);

// The statement that the instruction numbered `instruction` (from 1) of a
// decompiled code listing belongs to: the first "/* ... */" note at or
// after it; empty when there is none.
std::string StatementOfInstruction(const std::vector<std::string>& pcode, int instruction);

struct StoreCheck {
  bool Ok = true;
  ScriptMatch Match = ScriptMatch::Same;  // of the new bytes against the stored ones
  std::string Message;                    // why not, naming the statement and where
};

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

// The code of a text as its statements wrote it: the compiler's statement
// records and the instructions they name, read from the bytes.
struct StatementCode {
  const std::vector<CompiledStatement>* Statements = nullptr;
  const ScriptCode* Code = nullptr;
  // The variable names of each class slot, to name them and, when the
  // classes moved under the script, to compare them by name.
  const ClassVariables* Variables = nullptr;
};

struct EditCheck {
  bool Ok = true;
  std::string Message;  // the statement that changed, where and how
  // For each statement of the edited text, the statement of the text it
  // was edited from that it stands for, or -1 (a statement the user wrote,
  // changed or one the mode dropped).
  std::vector<int> Before;
};

// Checks that every statement of `after` whose text (without indentation)
// and depth are those of a statement of `before` compiles to the same
// instructions; statements are matched in order, as the least edit of one
// text into the other. When the head (the "#Script" line and the class
// declarations) is unchanged the headers must be the same too. With
// `variablesByName` (the classes moved) a variable is the one of the same
// name (any case) in the same slot, wherever it now stands in its class.
// An edit too large to line up (over 2,000 statements written or removed)
// is refused: the statements between could not be told from edited ones.
[[nodiscard]] EditCheck CheckEditedScript(const StatementCode& before, const StatementCode& after,
                                          bool variablesByName = false);

// A code listing and its code: its lines, the line (from 0) of each
// instruction as the assembler read it, the code they give (line k's
// instruction is instruction k + 1 of it) and the variable names of its
// classes.
struct ListingCode {
  const std::vector<std::string>* Lines = nullptr;
  const std::vector<std::size_t>* InstructionLines = nullptr;
  const ScriptCode* Code = nullptr;
  const ClassVariables* Variables = nullptr;
};

// The same check of an edited code listing against the listing it was
// edited from, every instruction line a statement: a line the user did not
// change (its own text: labels and the "// code:" note aside) must assemble
// to the same instruction, a branch reaching the same instruction. A branch
// to a label whose line moved, or now stands before another instruction,
// counts as changed; the "#" lines unchanged keep the class declarations.
[[nodiscard]] EditCheck CheckEditedListing(const ListingCode& before, const ListingCode& after);

}  // namespace vespera
