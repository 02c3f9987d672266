// The check of an edited source against the source it was edited from,
// statement by statement (indentation does not count): every statement the
// user did not change must compile to the same instructions as before
// (ScriptComparison.h), a branch reaching the same statement, not the same
// offset; a branch into the middle of an edited statement reaches nothing
// of the old code and is refused. The check of an edited code listing
// (EditedListingCheck.h) pairs its lines and checks them here too.
#pragma once

#include <string>
#include <vector>

#include "scripts/model/Compiler.h"
#include "scripts/model/ScriptCode.h"

namespace vespera {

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

namespace storecheck {

// The most statements (or listing lines) an edit may write or remove.
constexpr int kMostDifferences = 2000;

// The refusal of an edit past kMostDifferences of `what` ("statements", "lines").
EditCheck TooManyDifferences(const char* what);

// Checks the statements of `after` paired with those of `before`
// (`beforeOfAfter`: for each statement of `after`, the one of `before` it
// stands for, or -1), as CheckEditedScript does once it paired them.
EditCheck CheckPairs(const StatementCode& before, const StatementCode& after, std::vector<int> beforeOfAfter,
                     bool variablesByName);

}  // namespace storecheck

}  // namespace vespera
