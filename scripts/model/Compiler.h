// The built-in compiler, pass 1: a one-token-lookahead recursive-descent
// compiler from script source to the code listing (PCode) that pass 2
// (PCodeAssembler.h) assembles. It reads the "#Script" header and its
// parameters, the class directives, statements (method markers, calls,
// assignments, if/else, while, do, for, abs, comments) and expressions with
// their operator levels, and writes one instruction line per instruction.
//
// Every problem is one numbered message line and compiling goes on; when
// either pass counted an error no bytes come out. A compound assignment to
// an array element (V[i] op= e) is an error: the element's old value would
// not be loaded.
#pragma once

#include <string>
#include <vector>

#include "scripts/model/PCodeAssembler.h"

namespace vespera {

class TTreeNode;

enum class TCompileMode { Normal = 1, WithoutComments = 2, WithoutTraces = 3 };

// One statement as the compiler took it: its line, its own text (without
// the statements nested in it, each line without its indentation and
// blank lines left out; a comment as written, its blanks too, since its
// code holds them), how deep it is nested and the instructions it
// wrote, numbered from 1 in the order of the code. The first record is the
// script's head (the "#Script" line, its parameters, the class
// declarations), the last its end (the closing brace and ENDS).
struct CompiledStatement {
  int Line = 0;  // 1-based line of its first word
  int Depth = 0;
  std::string Text;
  bool Dropped = false;           // the mode left it out: a comment, a Write_Trace call
  std::vector<int> Instructions;  // ascending
};

struct CompileOutcome {
  std::vector<std::string> PCode;     // the listing of pass 1
  std::vector<CompiledStatement> Statements;
  std::vector<std::size_t> InstructionLines;  // the PCode line (from 0) of each instruction
  std::vector<std::string> Messages;  // both passes' messages and counters
  AssembleOutcome Assembled;          // pass 2; empty bytes when either pass failed
  int Errors = 0;                     // pass 1's counts
  int Warnings = 0;
  // The line (from 1) of the first text after the script's closing brace,
  // which the compiler does not read; 0 when nothing follows it.
  int TrailingLine = 0;
};

// Compiles `source` (the script's lines) of script `name` whose tree node is
// `node` (class files are looked up from it). The result is the compiled
// script's bytes (Assembled.Bytes; empty when either pass counted an
// error) with what they came from: the listing, the statements and their
// instructions, the messages. Nothing is stored: the store path
// (ScriptStore.h) stores those bytes, and takes the outcome of a compile
// it is handed rather than compiling the same text again.
CompileOutcome CompileScript(const TTreeNode* node, const std::string& name, const std::vector<std::string>& source,
                             TCompileMode mode = TCompileMode::Normal);

class TMHWScript;

// Compiles the script object's Source (both passes) as CompileScript does:
// its PCode and Messages become the compile's, and the outcome is returned.
CompileOutcome CompileSource(TMHWScript& script, TCompileMode mode = TCompileMode::Normal);

// Assembles the script object's PCode alone: its Messages become the
// assembler's. The outcome holds the listing as PCode, the assembled
// script as Assembled and the messages; a listing has no statements.
CompileOutcome AssembleListing(TMHWScript& script);

}  // namespace vespera
