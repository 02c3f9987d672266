// What the script editor does to a script without its window: whether a
// compile reported no errors (the store command depends on it), the source
// line a compiler message names, and the store of a compiled script into
// its node with the check that the new bytes do what they should.
#pragma once

#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "scripts/model/Compiler.h"
#include "scripts/model/Decompiler.h"
#include "scripts/model/ScriptObject.h"

namespace vespera {

class TTreeNode;

// The last message of a compile is the error count followed by " Errors"
// (Zetra prints it as "%3d Errors"): true when, with its blanks removed,
// it starts with "0"; false for any other line, an empty one too; nullopt
// without messages (the store command then keeps its state).
std::optional<bool> CompileReportsNoErrors(const std::vector<std::string>& messages);

// The line number a compiler message names: the fourth blank-separated
// token up to its first ":" (Zetra's "Error    E0012 name  17: text" or the
// built-in "Error Message, Line 17: text"); nullopt when that is not a
// number of one to nine decimal digits. Bytes above 0x7F are no digits.
std::optional<int> MessageLineNumber(std::string_view message);

// The source line a message jumps to: Enter in the message list jumps
// from errors only, a double click from errors and warnings. A message of
// five characters or less, or of another kind, or without a line number
// from 1 up, jumps nowhere.
enum class MessageJump { ErrorsOnly, ErrorsAndWarnings };
std::optional<int> MessageJumpLine(std::string_view message, MessageJump jump);

// What the editor knows of the script it stores: the texts the stored
// script decompiled to, and what the last compile took.
struct ScriptStoreBasis {
  std::vector<std::string> DecompiledSource, DecompiledPCode;
  std::vector<std::string> CompiledText;
  TCompileMode CompiledMode = TCompileMode::Normal;
  bool CompiledListing = false;  // the code listing was assembled, not the source compiled
};

struct ScriptStoreOutcome {
  enum class Status {
    Stored,         // Script is the new object, decompiled from the stored bytes
    Refused,        // the check refused the new bytes (Reason names the statement)
    Failed,         // nothing compiled to store, or the bytes could not be read or written (Reason)
    NotDecompiled,  // the new bytes do not decompile (Messages, the decompiler's)
  };
  Status Result = Status::Failed;
  std::unique_ptr<TMHWScript> Script;
  std::string Reason;
  std::vector<std::string> Messages;
  bool Ok() const { return Result == Status::Stored; }
};

// Stores the code `script` compiled last (its CodeHex) into `node`. The
// new bytes do what the stored ones did, or what the text compiled says
// (CheckScriptStore); a listing the user edited is assembled as written
// and not checked. The new object is made and decompiled with `options`
// first: the node changes only when that worked, and only then.
ScriptStoreOutcome StoreCompiledScript(TTreeNode* node, const TMHWScript& script, const ScriptStoreBasis& basis,
                                       const DecompileOptions& options);

}  // namespace vespera
