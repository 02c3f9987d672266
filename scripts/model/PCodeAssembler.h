// Pass 2 of the built-in compiler: assembles a code listing (PCode: one
// instruction a line, "lbl_N:" label lines, "#Script", class directives,
// comments) into the bytes of a compiled script, driven by the instruction
// table (each mnemonic's type, operand kind and operand size).
//
// Labels may be used before they are defined. Every problem is one message
// line "Error Message, Line N:  text" and assembling goes on; when any error
// was counted no bytes come out. Limits the file cannot carry (more than
// 255 class entries, names over 16 characters, more than 65535 code bytes,
// a branch farther than its operand holds, signed, a number its operand
// does not hold, OperandNumbers.h) are errors too, and so is text after the
// listing's closing brace.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace vespera {

class TTreeNode;

struct AssembleOutcome {
  std::vector<std::uint8_t> Bytes;  // the compiled script; empty when an error was counted
  int Errors = 0;
  int Warnings = 0;
  // The line (from 1) of the first text after the listing's closing brace,
  // which is not read; 0 when nothing follows it.
  int TrailingLine = 0;
  std::vector<std::size_t> InstructionLines;  // the listing line (from 0) of each instruction
};

// The error of text after the closing brace of a script or a listing,
// which neither pass reads: a compile that passed it would have nothing
// of it in the code.
inline constexpr const char* kTextAfterTheEnd = "Text After The Closing Brace";

// Counts of pass 1 when pass 2 runs after it; standalone use has none.
struct PassOneCounts {
  int Errors = 0;
  int Warnings = 0;
};

// Assembles `lines`, the listing of script `name` whose tree node is
// `node` (class files are looked up from it). Standalone (no pass 1):
// `messages` is replaced by this pass's messages and the counters. After
// pass 1: `messages` keeps pass 1's lines and gets the stamp and pass 1's
// counters; when the listing of a clean pass 1 does not assemble, its errors
// come before them, named by their line of the listing, and are counted.
AssembleOutcome AssembleScript(const TTreeNode* node, const std::string& name, const std::vector<std::string>& lines,
                               const PassOneCounts* passOne, std::vector<std::string>& messages);

// The two counter lines every compile ends with: "  1 Warning" or
// "  2 Warnings", "  0 Errors" or "  1 Error" (CountedWords.h).
void AppendCounters(std::vector<std::string>& messages, int warnings, int errors);

// "dd.mm.yyyy hh:mm:ss" of now, the stamp under a compile's messages.
std::string CompileStamp();

}  // namespace vespera
