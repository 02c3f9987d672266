#include "scripts/model/ScriptStore.h"

#include <algorithm>
#include <optional>

#include "base/text/AsciiCase.h"
#include "base/text/HexText.h"
#include "base/text/TextLines.h"
#include "objects/model/PackedNode.h"
#include "scripts/model/ClassFile.h"
#include "scripts/model/CountingDownLoopCheck.h"
#include "scripts/model/PCodeAssembler.h"
#include "scripts/model/ScriptEditing.h"

namespace vespera {

namespace {

using Status = ScriptStoreResult::Status;

// The script's name as the compiler wants it in the "#Script" line.
std::string ScriptNameOf(const TTreeNode* node) {
  if (!node) return {};
  const std::string& text = node->Text();
  // Text up to the first dot: "intro.cpi" gives "intro", "a.b.cpz" gives "a", and text without a
  // dot is kept whole.
  return text.substr(0, text.find('.'));
}

// The compiled `fresh` with the forms of `stored` where a statement that
// was not changed got an equivalent one (a short push written as an int)
// and with the stored spelling of equal class names; `fresh` itself when
// there is nothing to carry over or the listing would not assemble so.
std::vector<std::uint8_t> KeepStoredForms(const TTreeNode* node, const std::string& name, const OpenedScript& opened,
                                          const ScriptCode& stored, const CompileOutcome& compiled,
                                          const ScriptCode& fresh, const EditCheck& check) {
  const std::vector<CompiledStatement>& before = opened.Fidelity.Statements;
  const std::vector<CompiledStatement>& after = compiled.Statements;
  std::vector<std::string> listing = compiled.PCode;
  bool rewritten = false;
  // check.Before maps each new statement index to the stored statement it matches, or to a
  // negative value for an edited or added statement, which is skipped.
  for (std::size_t j = 0; j < after.size() && j < check.Before.size(); ++j) {
    if (check.Before[j] < 0) continue;
    const CompiledStatement& was = before[static_cast<std::size_t>(check.Before[j])];
    const CompiledStatement& is = after[j];
    for (std::size_t p = 0; p < was.Instructions.size() && p < is.Instructions.size(); ++p) {
      // The statement's instruction entries are 1-based instruction numbers; any outside either
      // instruction list, or outside the listing's line map, is skipped.
      const auto ka = static_cast<std::size_t>(was.Instructions[p]), kb = static_cast<std::size_t>(is.Instructions[p]);
      if (ka < 1 || ka > stored.Instructions.size() || kb < 1 || kb > fresh.Instructions.size() ||
          kb > compiled.InstructionLines.size())
        continue;
      const CodeInstruction& x = stored.Instructions[ka - 1];
      const CodeInstruction& y = fresh.Instructions[kb - 1];
      // Only instructions that differ in opcode yet count as the same instruction are rewritten;
      // identical ones need no change.
      if (x.Opcode == y.Opcode || !SameInstruction(x, y)) continue;
      // "\tNAME\toperand": the stored instruction's name in place of the new one's.
      std::string& line = listing[compiled.InstructionLines[kb - 1]];
      // The name is the text between the leading tab and the next one: in "\tABCD\t7" the next tab
      // is at 5, so characters 1 to 4 are replaced. A line without a second tab has everything
      // after its first character replaced.
      const std::size_t end = line.find('\t', 1);
      line.replace(1, (end == std::string::npos ? line.size() : end) - 1, OpcodeName(x.Opcode));
      rewritten = true;
    }
  }
  std::vector<std::uint8_t> out = compiled.Assembled.Bytes;
  if (rewritten) {
    std::vector<std::string> messages;
    // The edited listing is assembled again and used only if it compares as not different from the
    // plain compile; a failed assembly leaves the plain compile in place.
    std::vector<std::uint8_t> again = AssembleScript(node, name, listing, nullptr, messages).Bytes;
    if (!again.empty() && CompareCompiledScripts(out, again).Match != ScriptMatch::Different) out = std::move(again);
  }
  // Class names equal but for their case keep the stored spelling.
  const std::size_t headerEnd = fresh.Header.CodeStart;
  // The header span is copied from the stored bytes only when both headers agree and end at the
  // same offset, so no code byte is overwritten. The first two bytes are not copied.
  if (SameHeader(stored.Header, fresh.Header) && stored.Header.CodeStart == headerEnd &&
      opened.Bytes.size() >= headerEnd && out.size() >= headerEnd)
    std::copy(opened.Bytes.begin() + 2, opened.Bytes.begin() + static_cast<std::ptrdiff_t>(headerEnd), out.begin() + 2);
  return out;
}

}  // namespace

std::string OpenedScript::ReadOnlyReason() const {
  // An empty reason means the source can be stored.
  if (Faithful()) return {};
  return "The source shown cannot be stored: " + Fidelity.Reason + ". Its code listing can.";
}

OpenedScript OpenScript(const TMHWScript& script) {
  OpenedScript out;
  out.Bytes.assign(script.Bytes().begin(), script.Bytes().end());
  out.Source = script.Source;
  out.Listing = script.PCode;
  std::string error;
  if (auto header = ReadCompiledScriptHeader(out.Bytes, &error))
    out.Header = std::move(*header);
  else
    out.Fidelity.Reason = error;
  if (out.Fidelity.Reason.empty() && out.Bytes.size() <= out.Header.CodeStart) {
    out.Nothing = true;
    return out;
  }
  if (!script.Decompiled) {
    out.Fidelity.Reason = "it cannot be decompiled";
    return out;
  }
  if (out.Fidelity.Reason.empty()) out.Fidelity = CheckSourceFidelity(script.Node, script.Name, out.Bytes, out.Source);
  return out;
}

OpenedScript NoScript() {
  OpenedScript out;
  // No bytes, and marked as having no code: an edit of it is compiled and stored without any
  // comparison.
  out.Nothing = true;
  return out;
}

namespace {

ScriptStoreResult Refusal(ScriptStoreResult out, std::string why) {
  out.Result = Status::Refused;
  out.Reason = std::move(why);
  return out;
}

ScriptStoreResult Same(ScriptStoreResult out, const OpenedScript& opened) {
  out.Result = Status::Unchanged;
  // The stored bytes themselves; StoreScript writes only a Stored result, so an Unchanged one
  // leaves the node as it is.
  out.Bytes = opened.Bytes;
  return out;
}

// "Line N, \"...\", stands after the end of the ...": what the compiler or the
// assembler did not read.
std::string TrailingText(const std::vector<std::string>& text, int line, const char* what) {
  const std::string shown =
      line >= 1 && static_cast<std::size_t>(line) <= text.size() ? Trimmed(text[static_cast<std::size_t>(line) - 1]) : "";
  return "Line " + std::to_string(line) + ", \"" + shown + "\", stands after the end of the " + what +
         ", where nothing is read; nothing was stored.";
}

// A source edit compiled (into `compiled`) and checked against the script as opened.
ScriptStoreResult PrepareSource(const TTreeNode* node, const std::string& name, const OpenedScript& opened,
                                const ScriptEdit& edit, CompileOutcome& compiled) {
  ScriptStoreResult out;
  // An unfaithful script is refused before anything is compiled.
  if (!opened.Faithful()) return Refusal(std::move(out), opened.ReadOnlyReason() + " Nothing was stored.");
  // A script without code shown as it was decompiled: nothing was written.
  if (opened.Nothing && !opened.Source.empty() && edit.Text == opened.Source) return Same(std::move(out), opened);
  // A compile already done by the caller is reused rather than repeated.
  compiled = edit.Compiled ? *edit.Compiled : CompileScript(node, name, edit.Text, edit.Mode);
  out.Messages = compiled.Messages;
  // The compile reports it as an error too; the store tells it by its line, unless an error
  // before it (a statement the compiler could not read, whose block's brace it took for the
  // script's) is what ended the script there: that error is told below.
  const std::optional<int> firstError = MessageLineNumber(FirstError(compiled.Messages));
  if (compiled.TrailingLine > 0 && !(firstError && *firstError < compiled.TrailingLine))
    return Refusal(std::move(out), TrailingText(edit.Text, compiled.TrailingLine, "script"));
  if (compiled.Assembled.Bytes.empty()) {
    out.Result = Status::NotCompiled;
    out.Reason = "The script does not compile: " + CompileErrorText(compiled) + "; nothing was stored.";
    return out;
  }
  std::string error;
  const auto fresh = ReadScriptCode(compiled.Assembled.Bytes, &error);
  if (!fresh) return Refusal(std::move(out), "The compiled script cannot be read: " + error + "; nothing was stored.");
  // With no stored code there is nothing to match; the checks get an empty mapping and so treat
  // every statement as edited.
  if (opened.Nothing) {
    if (std::string uneven = UnevenEditedStatement(compiled.Statements, *fresh, {}); !uneven.empty())
      return Refusal(std::move(out), std::move(uneven));
    if (std::string down = CountingDownEditedLoop(compiled.Statements, {}); !down.empty())
      return Refusal(std::move(out), std::move(down));
    out.Result = Status::Stored;
    out.Bytes = compiled.Assembled.Bytes;
    return out;
  }
  const auto stored = ReadScriptCode(opened.Bytes, &error);
  if (!stored) return Refusal(std::move(out), "The stored script cannot be read: " + error + "; nothing was stored.");
  // The variables of the classes as they are now name both sides, unless
  // they moved since the script was opened.
  const ClassVariables variablesNow = node ? ClassVariableNames(*node, fresh->Header) : ClassVariables{};
  // Names captured when the script was opened win, so after a class change the stored side is
  // still read with the old layout and matched to the new one by name.
  const ClassVariables variablesThen = opened.Variables ? *opened.Variables
                                       : node           ? ClassVariableNames(*node, stored->Header)
                                                        : ClassVariables{};
  const StatementCode before{&opened.Fidelity.Statements, &*stored, &variablesThen};
  const StatementCode after{&compiled.Statements, &*fresh, &variablesNow};
  // The checks run before the code comparison, so an edit they reject is refused even when the
  // code is unchanged.
  const EditCheck check = CheckEditedScript(before, after, edit.ClassesMoved);
  if (!check.Ok) return Refusal(std::move(out), check.Message);
  if (CompareCompiledScripts(opened.Bytes, compiled.Assembled.Bytes).Match != ScriptMatch::Different)
    return Same(std::move(out), opened);
  // Only statements that check.Before marks as edited are held to these checks.
  if (std::string uneven = UnevenEditedStatement(compiled.Statements, *fresh, check.Before); !uneven.empty())
    return Refusal(std::move(out), std::move(uneven));
  if (std::string down = CountingDownEditedLoop(compiled.Statements, check.Before); !down.empty())
    return Refusal(std::move(out), std::move(down));
  out.Result = Status::Stored;
  // Reached only when the code differs; KeepStoredForms keeps the untouched statements as they
  // were stored.
  out.Bytes = KeepStoredForms(node, name, opened, *stored, compiled, *fresh, check);
  return out;
}

// A code listing assembled and checked, line by line, against the listing
// it was edited from.
ScriptStoreResult PrepareListing(const TTreeNode* node, const std::string& name, const OpenedScript& opened,
                                 const ScriptEdit& edit) {
  ScriptStoreResult out;
  AssembleOutcome assembled;
  // A compiled edit gives its assembled part and its messages; the listing text is not assembled
  // again.
  if (edit.Compiled) {
    assembled = edit.Compiled->Assembled;
    out.Messages = edit.Compiled->Messages;
  } else {
    assembled = AssembleScript(node, name, edit.Text, nullptr, out.Messages);
  }
  if (assembled.TrailingLine > 0)
    return Refusal(std::move(out), TrailingText(edit.Text, assembled.TrailingLine, "code listing"));
  if (assembled.Bytes.empty()) {
    out.Result = Status::NotCompiled;
    out.Reason = "The code listing does not assemble: " + FirstError(out.Messages) + "; nothing was stored.";
    return out;
  }
  // With no stored code there is no earlier listing to check the lines against.
  if (opened.Nothing) {
    out.Result = Status::Stored;
    out.Bytes = assembled.Bytes;
    return out;
  }
  // The listing it was edited from, and the code that listing stands for.
  std::vector<std::string> baseLines;
  std::vector<std::size_t> baseInstructionLines;
  std::vector<std::uint8_t> baseBytes;
  // The listing came from an edited source; that source must itself be storable, and its compiled
  // listing is then the base the lines are checked against.
  if (edit.From) {
    CompileOutcome compiled;
    ScriptStoreResult source = PrepareSource(node, name, opened, *edit.From, compiled);
    if (!source.Ok()) {
      source.Reason = "The code listing was compiled from a source that cannot be stored. " + source.Reason;
      return source;
    }
    // The source's own listing stores what the source stores.
    if (edit.Text == compiled.PCode) return source;
    baseLines = std::move(compiled.PCode);
    baseInstructionLines = std::move(compiled.InstructionLines);
    baseBytes = std::move(compiled.Assembled.Bytes);
  } else {
    const ScriptComparison c = CompareCompiledScripts(opened.Bytes, assembled.Bytes);
    // Code equal to the stored code needs no line checks.
    if (c.Match != ScriptMatch::Different) return Same(std::move(out), opened);
    // An unchanged listing that assembles differently cannot be checked line by line; the message
    // names the class declarations or the first instruction that differs, with its offset in hex.
    if (edit.Text == opened.Listing)
      return Refusal(std::move(out),
                     "The code listing was not changed, yet it assembles to other code than the stored script: " +
                         std::string(c.InHeader ? "the class declarations"
                                                : "instruction " + std::to_string(c.Instruction) +
                                                      " at code offset 0x" +
                                                      UpperHexText(static_cast<std::uint32_t>(c.Offset), 4)) +
                         ", \"" + c.Old + "\" becomes \"" + c.New + "\"; nothing was stored.");
    std::vector<std::string> messages;
    // The opened listing is assembled only to learn which line holds each instruction; its bytes
    // are not used.
    const AssembleOutcome shown = AssembleScript(node, name, opened.Listing, nullptr, messages);
    if (shown.Bytes.empty())
      return Refusal(std::move(out), "The code listing of the stored script does not assemble (" +
                                         FirstError(messages) +
                                         "), so the lines not edited cannot be checked; nothing was stored.");
    baseLines = opened.Listing;
    baseInstructionLines = shown.InstructionLines;
    baseBytes = opened.Bytes;  // each line of the listing shown stands for its instruction of the stored script
  }
  std::string error;
  const auto fresh = ReadScriptCode(assembled.Bytes, &error);
  if (!fresh) return Refusal(std::move(out), "The assembled script cannot be read: " + error + "; nothing was stored.");
  const auto base = ReadScriptCode(baseBytes, &error);
  if (!base) return Refusal(std::move(out), "The stored script cannot be read: " + error + "; nothing was stored.");
  // Both sides take their names from the node's current classes; a listing edit has no captured
  // names for an earlier layout.
  const ClassVariables variablesThen = node ? ClassVariableNames(*node, base->Header) : ClassVariables{};
  const ClassVariables variablesNow = node ? ClassVariableNames(*node, fresh->Header) : ClassVariables{};
  const ListingCode before{&baseLines, &baseInstructionLines, &*base, &variablesThen};
  const ListingCode after{&edit.Text, &assembled.InstructionLines, &*fresh, &variablesNow};
  const EditCheck check = CheckEditedListing(before, after);
  if (!check.Ok) return Refusal(std::move(out), check.Message);
  // As with sources, the line check comes before the comparison, so an edit it rejects is refused
  // even when the code is unchanged.
  if (CompareCompiledScripts(opened.Bytes, assembled.Bytes).Match != ScriptMatch::Different)
    return Same(std::move(out), opened);
  out.Result = Status::Stored;
  out.Bytes = assembled.Bytes;
  return out;
}

}  // namespace

ScriptStoreResult PrepareScriptStore(const TTreeNode* node, const OpenedScript& opened, const ScriptEdit& edit) {
  const std::string name = ScriptNameOf(node);
  // A listing edit never goes through PrepareSource directly; its From source, when there is one,
  // is checked inside PrepareListing.
  if (edit.Listing) return PrepareListing(node, name, opened, edit);
  CompileOutcome compiled;
  return PrepareSource(node, name, opened, edit, compiled);
}

ScriptStoreResult StoreScript(TTreeNode* node, const OpenedScript& opened, const ScriptEdit& edit,
                              const DecompileOptions* show) {
  ScriptStoreResult out = PrepareScriptStore(node, opened, edit);
  if (!out.Ok()) return out;
  if (show) {
    std::string error;
    out.Script = TMHWScript::FromBytes(node, out.Bytes, show->ShowDialogs, &error);
    if (!out.Script) {
      out.Result = Status::Failed;
      out.Reason = error;
      return out;
    }
    if (!Decompile(*out.Script, *show)) {
      out.Result = Status::NotDecompiled;
      out.Messages = out.Script->Messages;
      out.Script.reset();
      return out;
    }
    out.Script->Decompiled = true;
  }
  // Only a Stored result is written; an Unchanged one returns its script object without a write. A
  // failed write drops the object, so the caller does not show code that was not stored.
  if (out.Result == Status::Stored && !WriteScriptBytes(*node, out.Bytes, &out.Reason)) {
    out.Result = Status::Failed;
    out.Script.reset();
  }
  return out;
}

bool WriteScriptBytes(TTreeNode& node, const std::vector<std::uint8_t>& bytes, std::string* error) {
  TNodeData* data = node.Data();
  if (!data) {
    if (error) *error = "The script has no file to be stored in; nothing was stored.";
    return false;
  }
  // The bytes are packed into the node's data; a packing failure gives the message below.
  if (!AssignPacked(*data, bytes)) {
    if (error) *error = "The script could not be packed; nothing was stored.";
    return false;
  }
  return true;
}

}  // namespace vespera
