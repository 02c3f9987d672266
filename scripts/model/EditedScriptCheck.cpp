#include "scripts/model/EditedScriptCheck.h"

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <unordered_map>
#include <utility>

#include "base/text/AsciiCase.h"
#include "scripts/model/InOrderPairing.h"
#include "scripts/model/ScriptComparison.h"
#include "scripts/model/StoreCheckWords.h"

namespace vespera::storecheck {

namespace {

// One side of the comparison: its statements, code, who wrote each
// instruction, and where a branch lands.
struct Side {
  const std::vector<CompiledStatement>& statements;
  const ScriptCode& code;
  const std::vector<std::vector<std::string>>* variables;
  std::vector<int> owner;               // of each instruction (from 1)
  std::vector<int> position;            // of each instruction in its statement's list
  std::vector<int> paired;              // of each statement: the statement of the other side, or -1
  std::vector<std::size_t> nextPaired;  // from each instruction: the first at or after it of a paired statement

  explicit Side(const StatementCode& c) : statements(*c.Statements), code(*c.Code), variables(c.Variables) {
    const std::size_t count = code.Instructions.size();
    owner = Owners(statements, count);
    position.assign(count + 1, 0);
    for (const CompiledStatement& st : statements)
      for (std::size_t p = 0; p < st.Instructions.size(); ++p)
        if (st.Instructions[p] >= 1 && static_cast<std::size_t>(st.Instructions[p]) <= count)
          position[static_cast<std::size_t>(st.Instructions[p])] = static_cast<int>(p);
  }
  void Pair(std::vector<int> pairs) {
    paired = std::move(pairs);
    const std::size_t count = code.Instructions.size();
    nextPaired.assign(count + 2, count + 1);
    for (std::size_t k = count; k >= 1; --k)
      nextPaired[k] = owner[k] >= 0 && paired[static_cast<std::size_t>(owner[k])] >= 0 ? k : nextPaired[k + 1];
  }
  // Where the branch at instruction `number` lands. A target a paired
  // statement wrote is that statement and the place in its list; a target
  // at the start of an edited statement, or where one goes on after a
  // statement nested in it, stands for the first instruction at or after
  // it that a paired statement wrote (the statements before it changed,
  // not the place). A target inside the run of an edited statement's own
  // instructions is no place of the other side. Past: outside the code.
  struct Landing {
    enum class Kind { Past, At, Inside } kind = Kind::Past;
    int statement = -1;  // of this side
    int place = 0;       // in the statement's list
  };
  Landing LandingOf(std::size_t number) const {
    const std::int64_t target = BranchTarget(code.Instructions[number - 1], static_cast<std::int64_t>(number));
    if (target < 1 || target > static_cast<std::int64_t>(code.Instructions.size())) return {};
    const auto t = static_cast<std::size_t>(target);
    const int at = owner[t];
    if (at >= 0 && paired[static_cast<std::size_t>(at)] < 0 && t > 1 && owner[t - 1] == at)
      return {Landing::Kind::Inside, at, position[t]};
    const std::size_t k = nextPaired[t];
    if (k > code.Instructions.size()) return {};
    return {Landing::Kind::At, owner[k], position[k]};
  }
  const std::string* VariableName(const CodeInstruction& r) const {
    if (!variables || r.Kind != OperandKind::Variable || r.Slot >= variables->size()) return nullptr;
    const std::vector<std::string>& names = (*variables)[r.Slot];
    return r.Index < names.size() ? &names[r.Index] : nullptr;
  }
};

}  // namespace

EditCheck TooManyDifferences(const char* what) {
  // Items left unpaired count as edited and go unchecked: refuse rather than pass them.
  EditCheck out;
  out.Ok = false;
  out.Message = std::string("The edit changes too many ") + what + " at once (more than " +
                std::to_string(kMostDifferences) + " " + what + " written or removed) to check that the others " +
                "compile as before; store it in smaller steps. Nothing was stored.";
  return out;
}

EditCheck CheckPairs(const StatementCode& before, const StatementCode& after, std::vector<int> beforeOfAfter,
                     bool variablesByName) {
  EditCheck out;
  Side old(before), now(after);
  std::vector<int> oldPaired(old.statements.size(), -1);
  out.Before = std::move(beforeOfAfter);
  out.Before.resize(now.statements.size(), -1);
  for (std::size_t j = 0; j < out.Before.size(); ++j)
    if (out.Before[j] >= 0) oldPaired[static_cast<std::size_t>(out.Before[j])] = static_cast<int>(j);
  old.Pair(oldPaired);
  now.Pair(out.Before);

  auto refuse = [&](const CompiledStatement& st, const std::string& how) {
    out.Ok = false;
    out.Message = "Line " + std::to_string(st.Line) + ", \"" + OneLine(st.Text) +
                  "\", which was not changed, compiles otherwise than before: " + how + "; nothing was stored.";
    return out;
  };
  if (!old.statements.empty() && !now.statements.empty() && out.Before[0] == 0 &&
      !SameHeader(old.code.Header, now.code.Header)) {
    out.Ok = false;
    out.Message = "The class declarations, which were not changed, compile otherwise than before: \"" +
                  HeaderText(old.code.Header) + "\" becomes \"" + HeaderText(now.code.Header) +
                  "\"; nothing was stored.";
    return out;
  }
  const std::size_t oldCount = old.code.Instructions.size(), newCount = now.code.Instructions.size();
  for (std::size_t j = 0; j < now.statements.size(); ++j) {
    const int i = out.Before[j];
    if (i < 0) continue;
    const CompiledStatement& was = old.statements[static_cast<std::size_t>(i)];
    const CompiledStatement& is = now.statements[j];
    const std::size_t n = std::max(was.Instructions.size(), is.Instructions.size());
    for (std::size_t p = 0; p < n; ++p) {
      const std::size_t ka = p < was.Instructions.size() ? static_cast<std::size_t>(was.Instructions[p]) : 0;
      const std::size_t kb = p < is.Instructions.size() ? static_cast<std::size_t>(is.Instructions[p]) : 0;
      const bool haveA = ka >= 1 && ka <= oldCount, haveB = kb >= 1 && kb <= newCount;
      const std::string where = haveA ? " (instruction " + std::to_string(ka) + " at code offset " +
                                            OffsetText(old.code.Instructions[ka - 1].Offset) + " of the stored script)"
                                      : std::string();
      std::string oldText =
          haveA ? InstructionText(old.code.Instructions[ka - 1], &old.code.Header, old.variables) : "nothing";
      std::string newText =
          haveB ? InstructionText(now.code.Instructions[kb - 1], &now.code.Header, now.variables) : "nothing";
      if (haveA && haveB && oldText == newText) {
        // The same names in other places: the slots and indexes tell them apart.
        oldText += " (" + InstructionText(old.code.Instructions[ka - 1]) + ")";
        newText += " (" + InstructionText(now.code.Instructions[kb - 1]) + ")";
      }
      if (!haveA || !haveB) return refuse(is, "\"" + oldText + "\"" + where + " becomes \"" + newText + "\"");
      const CodeInstruction& x = old.code.Instructions[ka - 1];
      const CodeInstruction& y = now.code.Instructions[kb - 1];
      if (x.Kind == OperandKind::Branch && y.Kind == OperandKind::Branch && x.Opcode == y.Opcode &&
          x.HasWord == y.HasWord && x.Word == y.Word && x.Width == y.Width && !OnlySameBytes(x, y)) {
        // A branch reaches the same statement, wherever it now stands.
        using Kind = Side::Landing::Kind;
        const Side::Landing landsA = old.LandingOf(ka), landsB = now.LandingOf(kb);
        const bool same = landsA.kind == Kind::At && landsB.kind == Kind::At
                              ? old.paired[static_cast<std::size_t>(landsA.statement)] == landsB.statement &&
                                    landsA.place == landsB.place
                              : landsA.kind == Kind::Past && landsB.kind == Kind::Past && x.Value == y.Value;
        if (same) continue;
        auto named = [](const Side& side, const Side::Landing& at) {
          if (at.kind == Kind::Past) return std::string("no statement");
          return "instruction " + std::to_string(at.place + 1) + " of " +
                 (at.kind == Kind::Inside ? "the edited statement " : std::string()) +
                 StatementWords(side.statements[static_cast<std::size_t>(at.statement)]);
        };
        return refuse(is, "its branch \"" + oldText + "\"" + where + " reached " + named(old, landsA) +
                              " and now reaches " + named(now, landsB));
      }
      if (SameInstruction(x, y)) continue;
      // Classes whose variables moved: a variable is the one of that name.
      const std::string* nameA = variablesByName ? old.VariableName(x) : nullptr;
      const std::string* nameB = variablesByName ? now.VariableName(y) : nullptr;
      if (nameA && nameB && x.Opcode == y.Opcode && x.HasWord == y.HasWord && x.Word == y.Word && x.Slot == y.Slot &&
          !OnlySameBytes(x, y) && AsciiEqualNoCase(*nameA, *nameB))
        continue;
      return refuse(is, "\"" + oldText + "\"" + where + " becomes \"" + newText + "\"");
    }
  }
  return out;
}

}  // namespace vespera::storecheck

namespace vespera {

using storecheck::CheckPairs;
using storecheck::kMostDifferences;
using storecheck::TooManyDifferences;

EditCheck CheckEditedScript(const StatementCode& before, const StatementCode& after, bool variablesByName) {
  const std::vector<CompiledStatement>& oldStatements = *before.Statements;
  const std::vector<CompiledStatement>& newStatements = *after.Statements;
  // A statement is its depth and its own text; the head and the end are themselves.
  std::unordered_map<std::string, int> ids;
  auto keys = [&](const std::vector<CompiledStatement>& statements, std::vector<int>& index) {
    std::vector<int> list;
    for (std::size_t s = 0; s < statements.size(); ++s) {
      const CompiledStatement& st = statements[s];
      if (st.Dropped) continue;
      std::string key = s == 0                       ? "\x1Ehead\n" + st.Text
                        : s + 1 == statements.size() ? std::string(
                                                           "\x1E"
                                                           "end")
                                                     : std::to_string(st.Depth) + "\n" + st.Text;
      list.push_back(ids.emplace(std::move(key), static_cast<int>(ids.size())).first->second);
      index.push_back(static_cast<int>(s));
    }
    return list;
  };
  std::vector<int> oldIndex, newIndex;
  const std::vector<int> a = keys(oldStatements, oldIndex), b = keys(newStatements, newIndex);
  const std::optional<std::vector<int>> paired = PairInOrder(a, b, kMostDifferences);
  if (!paired) return TooManyDifferences("statements");
  std::vector<int> beforeOfAfter(newStatements.size(), -1);
  for (std::size_t j = 0; j < paired->size(); ++j)
    if ((*paired)[j] >= 0)
      beforeOfAfter[static_cast<std::size_t>(newIndex[j])] = oldIndex[static_cast<std::size_t>((*paired)[j])];
  return CheckPairs(before, after, std::move(beforeOfAfter), variablesByName);
}

}  // namespace vespera
