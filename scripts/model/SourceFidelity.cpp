#include "scripts/model/SourceFidelity.h"

#include <algorithm>
#include <optional>
#include <utility>

#include "base/text/TextLines.h"
#include "scripts/model/ScriptCode.h"
#include "scripts/model/ScriptComparison.h"
#include "scripts/model/ScriptEditing.h"
#include "scripts/model/StoreCheckWords.h"

namespace vespera {

using namespace storecheck;

namespace {

using Bytes = std::span<const std::uint8_t>;

}  // namespace

std::string StatementOfInstruction(const std::vector<std::string>& pcode, int instruction) {
  int count = 0;
  bool reached = false;
  for (const std::string& line : pcode) {
    const bool note = line.rfind("\t\t\t/* ", 0) == 0;
    if (reached && note) {
      std::string s = line.substr(6);
      if (s.size() >= 3 && s.compare(s.size() - 3, 3, " */") == 0) s.resize(s.size() - 3);
      return s;
    }
    if (!note && line.size() > 1 && line[0] == '\t' && line[1] != '\t' && ++count == instruction) reached = true;
  }
  return {};
}

// Takes the text after the first "#Refused: " found anywhere in any line, so a mark in the middle
// of a line also counts.
std::string RefusedConstruct(const std::vector<std::string>& source) {
  static const std::string kMark = "#Refused: ";
  for (const std::string& line : source)
    if (const std::size_t at = line.find(kMark); at != std::string::npos) return line.substr(at + kMark.size());
  return {};
}

std::string CompileErrorText(const CompileOutcome& compiled) {
  std::string text = Trimmed(FirstError(compiled.Messages));
  static const std::string kListed = "Error Message, PCode Line ";
  if (text.rfind(kListed, 0) != 0) return text;
  std::size_t line = 0;
  for (std::size_t k = kListed.size(); k < text.size() && text[k] >= '0' && text[k] <= '9'; ++k)
    line = line * 10 + static_cast<std::size_t>(text[k] - '0');
  const auto at = std::find(compiled.InstructionLines.begin(), compiled.InstructionLines.end(), line - 1);
  if (line == 0 || at == compiled.InstructionLines.end()) return text;
  const int instruction = static_cast<int>(at - compiled.InstructionLines.begin()) + 1;
  for (const CompiledStatement& st : compiled.Statements)
    if (std::find(st.Instructions.begin(), st.Instructions.end(), instruction) != st.Instructions.end())
      return text + InStatement(st);
  return text;
}

std::string LeftAsItWasText(const std::string& construct) {
  return "left as it was: its source cannot express " + construct;
}

SourceFidelity CheckSourceFidelity(const TTreeNode* node, const std::string& name, Bytes stored,
                                   const std::vector<std::string>& source) {
  SourceFidelity out;
  if (std::string construct = RefusedConstruct(source); !construct.empty()) {
    if (construct.back() == '.') construct.pop_back();  // the reason is part of a sentence
    out.Reason = "its source cannot express " + construct;
    return out;
  }
  CompileOutcome compiled = CompileScript(node, name, source);
  // An empty assembly is taken as a failed compile; only then is an error text sought.
  if (compiled.Assembled.Bytes.empty()) {
    out.Reason = "its source does not compile: " + CompileErrorText(compiled);
    return out;
  }
  // The statements are kept on every path from here, faithful or not, so a caller can map
  // instructions back to source lines.
  out.Statements = std::move(compiled.Statements);
  const Bytes fresh = compiled.Assembled.Bytes;
  if (std::ranges::equal(stored, fresh)) {
    out.Faithful = true;
    return out;
  }
  // Either side may fail to decode; a side that does not decode is passed to the comparison as
  // null.
  const std::optional<ScriptCode> a = ReadScriptCode(stored, nullptr), b = ReadScriptCode(fresh, nullptr);
  const ScriptComparison c = CompareCompiledScripts(stored, fresh, a ? &*a : nullptr, b ? &*b : nullptr);
  // Any match the comparison judges short of Different counts as faithful, even when the bytes
  // differ.
  if (c.Match != ScriptMatch::Different) {
    out.Faithful = true;
    return out;
  }
  if (c.InHeader) {
    out.Reason = "its source compiles to other class declarations: \"" + c.Old + "\" becomes \"" + c.New + "\"";
    return out;
  }
  // The instructions on each side, their variables by name.
  std::string old = c.Old, now = c.New;
  const auto k = static_cast<std::size_t>(c.Instruction);
  // Texts with variable names need both decodes and the node; otherwise the comparison's own Old
  // and New texts stand. k is 1-based, and a number outside either side's instructions keeps that
  // side's fallback.
  if (a && b && node) {
    const ClassVariables va = ClassVariableNames(*node, a->Header), vb = ClassVariableNames(*node, b->Header);
    if (k >= 1 && k <= a->Instructions.size()) old = InstructionText(a->Instructions[k - 1], &a->Header, &va);
    if (k >= 1 && k <= b->Instructions.size()) now = InstructionText(b->Instructions[k - 1], &b->Header, &vb);
  }
  out.Reason = "its source compiles to other code: instruction " + std::to_string(c.Instruction) + " at code offset " +
               OffsetText(c.Offset) + ", \"" + old + "\", becomes \"" + now + "\"";
  // The statement that wrote it, or the last one that wrote anything before.
  const std::vector<CompiledStatement>& statements = out.Statements;
  const std::vector<int> owner = Owners(statements, compiled.InstructionLines.size());
  // Walks back from the differing instruction, clamped to the last owner slot, to the nearest
  // instruction some statement wrote. Slot 0 is unused, so the walk stops above it. For example,
  // if instruction 7 has no owner and statement 2 wrote instruction 6, then statement 2 is named.
  for (std::size_t k = std::min<std::size_t>(static_cast<std::size_t>(c.Instruction), owner.size() - 1); k > 0; --k)
    if (owner[k] >= 0) {
      out.Reason += InStatement(statements[static_cast<std::size_t>(owner[k])]);
      break;
    }
  return out;
}

}  // namespace vespera
