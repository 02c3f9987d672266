// The built-in decompiler: turns the compiled script held by a TMHWScript
// into C-like source (Source), a code listing that the PCode assembler
// takes back (PCode) and messages (Messages). Every instruction is read and
// written as its entry of the instruction table says (type, operand kind
// and size, stack use, statement template); a few opcodes carry the block,
// loop, method and label rules.
//
// Reading never passes the script's bytes; the stacks, the label lists and
// the texts are bounded. A script that runs past its end inside an
// instruction or overflows a bound gets an error message and no output.
#pragma once

#include <string>
#include <vector>

namespace vespera {

class TMHWScript;
class TTreeNode;

struct DecompileOptions {
  // Report undefined instructions, and count the classes not found (which
  // TMHWScript::Create reports with its own showDialogs) as errors.
  bool ShowDialogs = false;
  bool NameConstants = true;   // the MnemActivated setting: numbers become "$" names
};

// Decompiles `script` (classes already looked up) and appends to its
// Source, PCode and Messages. False, with a message and nothing appended
// to Source and PCode, for a script that cannot be read whole. An
// instruction whose meaning the source cannot carry (a form no statement
// compiles to) gives an error naming it and its code offset, and
// TMHWScript::SourceRefused: the source ends at it with a "#Refused" line
// that no compile takes, the code listing is whole, and the result is true.
bool Decompile(TMHWScript& script, const DecompileOptions& options);

// Decompiles the script of `node` with the built-in decompiler and no
// dialogs and gives its source lines (empty for a node that is no readable
// script). For comparing scripts and searching their source.
std::vector<std::string> DecompileToSource(const TTreeNode& node, bool nameConstants = true);

}  // namespace vespera
