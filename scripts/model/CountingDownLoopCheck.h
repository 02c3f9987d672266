// The for loops an edit wrote, judged by the step their header's text
// gives. The built-in compiler (and Zetra) enter a for loop with CBLT, only
// when its start is not above its limit, whichever way its step counts: a
// loop whose step is a number that counts down ("i -= 2", "i += -2",
// "i--", "i += 0xFFFFFFFE") from a start above its limit never runs its
// body, though it reads as if it did. Stored scripts hold such loops and
// keep them unchanged; an edited or new one is refused by its line.
#pragma once

#include <string>
#include <vector>

#include "scripts/model/Compiler.h"

namespace vespera {

// Whether the statement `text` is a for loop whose step is a number that
// counts down, as its text reads (a step of a variable, an expression or a
// "$" constant is not judged).
[[nodiscard]] bool ForCountsDown(const std::string& text);

// The refusal of the first statement of `statements` that is edited (its
// `before` entry -1, or `before` empty: every statement is edited) and is a
// for loop counting down; empty when none.
[[nodiscard]] std::string CountingDownEditedLoop(const std::vector<CompiledStatement>& statements,
                                                 const std::vector<int>& before);

}  // namespace vespera
