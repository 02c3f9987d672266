// The check of an edited code listing against the listing it was edited
// from, each instruction line a statement of EditedScriptCheck.h.
#pragma once

#include <cstddef>
#include <string>
#include <vector>

#include "scripts/model/EditedScriptCheck.h"
#include "scripts/model/ScriptCode.h"

namespace vespera {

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
