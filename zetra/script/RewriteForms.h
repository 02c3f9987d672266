// What the source compiler's rewrite rules share beside the instruction lines (CompilerLines.h):
// the type rules of a variable's slot, and the lines put after an element's read or a value
// handed to a system call. For RewriteRules.cpp, RewriteStatements.cpp and RewriteExpressions.cpp.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "zetra/script/CompilerLines.h"
#include "zetra/tables/Opcodes.h"

namespace zetra::rewrite {

// The type word of a byte buffer (MEMORY with bit 14): its elements are read with PEEK, written
// with POKE.
inline constexpr std::uint32_t kByteBuffer = 0x4900;

// ALPHA, ALPHANU and TEXT elements are read without TOVAL.
inline bool IsStringType(std::uint32_t type) {
  const std::uint32_t kind = (type >> 8) & 0x1F;
  return kind == 0 || kind == 1 || kind == 8;
}

// Whether `code` hands its value over as a parameter already (a PA.. line).
inline bool InParameterForm(const std::string& code) { return code.find(" PA") != std::string::npos; }

// The lines a rule puts after an element's read and after a value handed to a system call.
inline const std::string& Toval() {
  static const std::string line = compiled::Then(std::string(1, '\n'), compiled::Line(kTOVAL));
  return line;
}
inline const std::string& Pamov() {
  static const std::string line = compiled::Then(std::string(1, '\n'), compiled::Line(kPAMOV, OperandSHT, "0"));
  return line;
}
inline const std::string& Paind() {
  static const std::string line = compiled::Then(std::string(1, '\n'), compiled::Line(kPAIND, OperandSHT, "0"));
  return line;
}

// Ends the code of an if's condition that its own branch tests (the branch's number follows it);
// the if puts the branch there.
inline constexpr const char* kBranchMark = "\x01\x02branch\x02";

// The test that ends a counted loop whose condition is the comparison `op`, counting up or (a
// negative step) down; 0 when `op` is no comparison.
inline int LoopTest(const std::string& op, bool downward) {
  struct Tests {
    std::string_view Op;
    int Up, Down;
  };
  static constexpr Tests kTests[] = {{"LOGNE", kTLEQ, kTLNE}, {"LOGEQ", kTLNE, kTLEQ}, {"LOGLT", kTLGT, kTLLT},
                                     {"LOGLE", kTLGE, kTLLE}, {"LOGGT", kTLLT, kTLGT}, {"LOGGE", kTLLE, kTLGE}};
  for (const Tests& tests : kTests)
    if (tests.Op == op) return downward ? tests.Down : tests.Up;
  return 0;
}

}  // namespace zetra::rewrite
