// Storing classes whose variables moved without changing what the scripts
// that use them do. A compiled script addresses a class variable by its
// position, so a class whose variables were inserted, removed or reordered
// before others makes every such script address other variables. Before
// such a class is stored, the scripts of the image that use it are
// decompiled against the class as it is stored and compiled against the new
// one; the user chooses (through the Prompter) between storing the class
// with those scripts, the class alone, or nothing.
//
// A script uses a class when a class name of its header (the default class
// or an entry) leads to the class's node the way the script object finds its
// classes. Scripts are looked for in the whole-image walk: every entry of a
// module, one folder level deep.
#pragma once

#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "scripts/model/ClassFile.h"

namespace vespera {

class TTreeModel;
class TTreeNode;

// True when a script that addresses the variables of `before` by position
// would address other ones with `after`: a name that is still in `after`
// no longer sits where it sat. A variable renamed in place or added at the
// end moves nothing.
bool VariablesMoved(const std::vector<TVariables>& before, const std::vector<TVariables>& after);

// The script nodes of the image that use one of the classes of `classNodes`.
std::vector<TTreeNode*> ScriptsUsingClasses(TTreeModel& tree, const std::vector<const TTreeNode*>& classNodes);

// A node that must not be rewritten: an editor window holds its own copy.
using NodeInUseFn = std::function<bool(const TTreeNode*)>;

struct RetargetedScript {
  TTreeNode* Node = nullptr;
  std::vector<std::uint8_t> Bytes;  // the compiled script, unpacked
};

struct RetargetPlan {
  // Scripts that would address other variables if the classes were stored
  // alone (their stored code reads otherwise against the new classes).
  std::vector<TTreeNode*> Affected;
  // The affected scripts compiled again against the new classes: every
  // statement compiles to what it did, each variable the one of the same
  // name (the one store path, ScriptStore.h).
  std::vector<RetargetedScript> Rewritten;
  // "module\script: reason" of every affected script that could not be:
  // one whose decompiled source does not compile back to it cannot be
  // carried.
  std::vector<std::string> Failures;
};

// Works out what storing `classes` (each bound to its node, which still
// holds the class as it was) does to the scripts that use them. The nodes
// are given the new classes while the scripts are compiled and their old
// bytes back before it returns: the tree is left as it was. A class that
// cannot be written gives nullopt and the reason in `error`.
[[nodiscard]] std::optional<RetargetPlan> PlanScriptRetarget(TTreeModel& tree,
                                                             const std::vector<const TMHWClass*>& classes,
                                                             const NodeInUseFn& inUse, std::string* error);

enum class ClassStoreOutcome {
  Stored,             // no script would change: the classes were stored
  StoredWithScripts,  // the classes and the re-compiled scripts were stored
  StoredAlone,        // the user chose the classes alone; the scripts were named
  Cancelled,          // the user chose Cancel: nothing stored
  Refused,            // a script could not be re-compiled (named): nothing stored
  NotWritten,         // a class or a script cannot be written (`error` names it): nothing stored
};

// Stores `classes` into their nodes. When the variables of one of them moved
// and scripts of the image would then address other variables, asks first:
// Yes keeps the scripts' meaning (all of them re-compiled and stored with
// the classes, or, when one cannot be, nothing stored and the failures
// named), No stores the classes alone and names the scripts that now
// address other variables, Cancel stores nothing. A class or script that
// cannot be written puts back everything written before it. Stored scripts are told
// to the tree; marking the image modified is the caller's business.
[[nodiscard]] ClassStoreOutcome StoreClassesKeepingScripts(TTreeModel& tree, const std::vector<TMHWClass*>& classes,
                                                           const NodeInUseFn& inUse, std::string* error);

}  // namespace vespera
