// The one way a compiled script gets into its node: compile, check, store.
// The script editor, the three Recompile All modes, Import and compile, the
// class re-target and mhwobj all store through it; it takes the text and
// gives the bytes, nothing in between is hexadecimal text.
//
// A script is opened first: its stored bytes, the source the decompiler
// gave for them, and that source compiled once (ScriptStoreCheck.h): only a
// faithful source may be edited and stored. A text is then compiled and
// checked against what was opened, statement by statement, on code:
// statements the user did not change keep their instructions, and keep
// their stored form where the compiler writes an equivalent one (a short
// push stays short), class names keep their case; every statement written
// or changed must leave the expression stack as it found it, summed from
// the instruction table. A result that does what
// the stored script does leaves the node as it is. A code listing is
// assembled as written and checked the same way, each instruction line a
// statement: against the listing as decompiled, or against the code of the
// source compile that gave it (that source checked first); one not edited
// gives the code it came from. The whole text is read: text after the
// script's closing brace (a second script, anything) is refused, naming
// its line. An edit that carries the compile its caller showed is stored
// from that compile, not compiled a second time.
#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <vector>

#include "scripts/model/Compiler.h"
#include "scripts/model/Decompiler.h"
#include "scripts/model/ScriptCode.h"
#include "scripts/model/ScriptObject.h"
#include "scripts/model/ScriptStoreCheck.h"

namespace vespera {

class TTreeNode;

// A stored script as it was opened for editing.
struct OpenedScript {
  bool Nothing = false;  // no script was stored (a new node, or no code): there is nothing to keep
  std::vector<std::uint8_t> Bytes;
  std::vector<std::string> Source;   // as the decompiler gave it
  std::vector<std::string> Listing;  // the code listing the decompiler gave
  SourceFidelity Fidelity;
  CompiledScriptHeader Header;  // of Bytes
  // The variables of its classes before they move, taken by the class
  // re-target (OpenScript leaves them empty): a variable is then followed
  // by its name (ScriptEdit::ClassesMoved).
  std::optional<ClassVariables> Variables;

  bool Faithful() const { return Nothing || Fidelity.Faithful; }
  // "The source shown cannot be stored: " and why (empty when it can).
  std::string ReadOnlyReason() const;
};

// Opens the decompiled script `script` (its Source and PCode as the
// decompiler left them): its source is compiled once against the classes
// its node finds now.
[[nodiscard]] OpenedScript OpenScript(const TMHWScript& script);
// A node that holds no script yet: every statement of a text is new.
[[nodiscard]] OpenedScript NoScript();

struct ScriptEdit {
  std::vector<std::string> Text;
  TCompileMode Mode = TCompileMode::Normal;
  bool Listing = false;       // a code listing: assembled as written, its lines checked as statements
  bool ClassesMoved = false;  // the classes changed under the script: a variable is the one of its name
  // A code listing edited from the listing a compile of this source edit
  // gave (none: from the listing as decompiled): the source is checked
  // against the stored script, the listing against the source's code.
  std::shared_ptr<const ScriptEdit> From;
  // The compile of Text its caller made and showed (CompileScript with
  // Mode, or AssembleScript for a listing): what is checked and stored is
  // its code, and Text is not compiled again. None: Text is compiled here.
  std::shared_ptr<const CompileOutcome> Compiled;
};

struct ScriptStoreResult {
  enum class Status {
    Stored,         // the node holds Bytes
    Unchanged,      // the text gives what is stored: the node is left as it is (Bytes: those)
    Refused,        // the check refused (Reason names the statement or instruction)
    NotCompiled,    // the text has errors (Messages)
    Failed,         // the bytes could not be written (Reason)
    NotDecompiled,  // the new bytes do not decompile (Messages, the decompiler's): nothing written
  };
  Status Result = Status::Failed;
  std::vector<std::uint8_t> Bytes;
  std::string Reason;
  std::vector<std::string> Messages;   // the compile's, or the decompiler's
  std::unique_ptr<TMHWScript> Script;  // the stored bytes decompiled, when asked for
  bool Ok() const { return Result == Status::Stored || Result == Status::Unchanged; }
};

// Compiles `edit` for the script of `node` opened as `opened` and checks it:
// Bytes are what storing would leave in the node. Nothing is written.
[[nodiscard]] ScriptStoreResult PrepareScriptStore(const TTreeNode* node, const OpenedScript& opened,
                                                   const ScriptEdit& edit);

// PrepareScriptStore, then the bytes into `node`, packed. With `show`, the
// bytes are decompiled with those options into Script first, and nothing is
// written unless that works.
[[nodiscard]] ScriptStoreResult StoreScript(TTreeNode* node, const OpenedScript& opened, const ScriptEdit& edit,
                                            const DecompileOptions* show = nullptr);

// Packs `bytes` into `node`; false (the reason in `error`) when the node has
// no data or the bytes give no packed stream, and the node is left as it was.
[[nodiscard]] bool WriteScriptBytes(TTreeNode& node, const std::vector<std::uint8_t>& bytes, std::string* error);

}  // namespace vespera
