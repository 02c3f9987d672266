// The tree menu's "sort the variables by name": walks the whole image the
// way the batch jobs do and sorts the variables of every class file by name
// through the class model.
//
// A class is unpacked into a target sized for any packed stream, its
// variables are sorted, and only a class whose order changed is packed back
// into its node. A class that cannot be read or written is left untouched
// and named in one error box at the end. The sorted classes are stored
// together, as the class editor stores one: when scripts that use them
// would reach other variables, the user chooses between the classes with
// those scripts compiled again, the classes alone, and nothing.
#pragma once

#include <functional>
#include <string>
#include <vector>

#include "firmware/tree/TreeModel.h"
#include "firmware/tree/TreeHelpers.h"
#include "scripts/model/ScriptRetarget.h"

namespace vespera::shell {

struct ClassSortReport {
  int classes = 0;                  // class files visited
  int changed = 0;                  // classes whose order changed and were stored
  std::vector<std::string> failed;  // "module\file: reason" of every class left untouched
  // Of storing the changed classes (the user's answer when scripts use them).
  ClassStoreOutcome outcome = ClassStoreOutcome::Stored;
};

// True for the names the sort treats as class files: the last four
// characters, lower-cased, are ".cla" or ".clz".
bool IsClassFileName(const std::string& name);

// Sorts the variables of every class under the image root (the tree's first
// node): for each module M and each child C of M, every child of C when C
// has children, else C itself. `progress` gets the percentage after every
// visited node. A class for which `inUse` is true (an editor window is open
// on it, whose OK would write its own copy back) is left untouched and named
// among the failures; a script for which it is true is not compiled again.
// Failures are told once through the Prompter. The caller marks the image
// modified when `changed` is not zero.
ClassSortReport SortAllClassVariables(TTreeModel& tree, const ProgressFn& progress = {},
                                      const NodeInUseFn& inUse = {});

}  // namespace vespera::shell
