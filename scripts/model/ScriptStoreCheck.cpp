#include "scripts/model/ScriptStoreCheck.h"

#include <algorithm>
#include <map>
#include <memory>
#include <optional>
#include <unordered_map>
#include <utility>

#include "base/text/AsciiCase.h"
#include "base/text/HexText.h"
#include "scripts/model/Decompiler.h"
#include "scripts/model/ScriptObject.h"

namespace vespera {

namespace {

using Bytes = std::span<const std::uint8_t>;

std::string ClassField(const std::string& name) {
  std::string s = name;
  while (!s.empty() && (s.back() == ' ' || s.back() == '\0')) s.pop_back();
  return AsciiLower(s);
}

bool SameValues(const CodeInstruction& a, const CodeInstruction& b) {
  return a.Kind == b.Kind && a.Width == b.Width && a.Value == b.Value && a.Bits == b.Bits && a.Text == b.Text &&
         a.Slot == b.Slot && a.Index == b.Index;
}

// Instructions whose bytes no value takes are not all 0 equal only the very same bytes.
bool Unusual(const CodeInstruction& a, const CodeInstruction& b) { return !a.ZeroFill || !b.ZeroFill; }

std::string Offset(std::size_t offset) { return "0x" + UpperHexText(static_cast<std::uint32_t>(offset), 4); }

std::string Trimmed(std::string s) {
  std::size_t b = 0;
  while (b < s.size() && (s[b] == ' ' || s[b] == '\t')) ++b;
  while (s.size() > b && (s.back() == ' ' || s.back() == '\t' || s.back() == '\r')) s.pop_back();
  return s.substr(b);
}

// A statement's own text on one line.
std::string OneLine(const std::string& text) {
  std::string out = text;
  std::replace(out.begin(), out.end(), '\n', ' ');
  return out;
}

// The instruction `number` (from 1) of `code`, or the words for what stands there.
std::string InstructionAt(const ScriptCode& code, std::size_t number) {
  if (number >= 1 && number <= code.Instructions.size()) return InstructionText(code.Instructions[number - 1]);
  if (!code.Whole) return "(unreadable bytes)";
  return code.Tail.empty() ? "(end of the script)" : "bytes after ENDS";
}

// The first error line of a compile, or its last line.
std::string FirstError(const std::vector<std::string>& messages) {
  for (const std::string& line : messages)
    if (line.find("Error") != std::string::npos) return line;
  return messages.empty() ? std::string("it does not compile") : messages.back();
}

// For each instruction (from 1) the statement that wrote it (-1: none).
std::vector<int> Owners(const std::vector<CompiledStatement>& statements, std::size_t count) {
  std::vector<int> owner(count + 1, -1);
  for (std::size_t s = 0; s < statements.size(); ++s)
    for (const int k : statements[s].Instructions)
      if (k >= 1 && static_cast<std::size_t>(k) <= count) owner[static_cast<std::size_t>(k)] = static_cast<int>(s);
  return owner;
}

std::string StatementWords(const CompiledStatement& st);

// ", in the statement ..." of `st`, or ", at the end of the script ...".
std::string InStatement(const CompiledStatement& st) {
  return (st.Text.empty() ? ", at " : ", in the statement ") + StatementWords(st);
}

std::string StatementWords(const CompiledStatement& st) {
  // The end of the script (its ENDS) has no text of its own.
  if (st.Text.empty()) return "the end of the script (line " + std::to_string(st.Line) + ")";
  std::string words = "\"";
  words += OneLine(st.Text);
  words += "\" of line " + std::to_string(st.Line);
  return words;
}

}  // namespace

bool IdenticalInstruction(const CodeInstruction& a, const CodeInstruction& b) {
  if (Unusual(a, b)) return a.ZeroFill == b.ZeroFill && std::ranges::equal(a.Raw, b.Raw);
  return a.Opcode == b.Opcode && a.HasWord == b.HasWord && a.Word == b.Word && SameValues(a, b);
}

bool SameInstruction(const CodeInstruction& a, const CodeInstruction& b) {
  if (IdenticalInstruction(a, b)) return true;
  if (Unusual(a, b) || a.HasWord || b.HasWord) return false;
  auto pair = [&](std::uint16_t x, std::uint16_t y) {
    return (a.Opcode == x && b.Opcode == y) || (a.Opcode == y && b.Opcode == x);
  };
  if (pair(op::PUSHT, op::PUINT) || pair(op::PASHT, op::PAINT))
    return a.Kind == OperandKind::Number && b.Kind == OperandKind::Number && a.Value == b.Value;
  if (pair(op::PUFLT, op::PUDBL) || pair(op::PAFLT, op::PADBL))
    return a.Kind == OperandKind::Real && b.Kind == OperandKind::Real && a.Bits == b.Bits;
  return false;
}

bool SameHeader(const CompiledScriptHeader& a, const CompiledScriptHeader& b) {
  if (ClassField(a.DefaultClass) != ClassField(b.DefaultClass) || a.Entries.size() != b.Entries.size()) return false;
  for (std::size_t i = 0; i < a.Entries.size(); ++i)
    if (ClassField(a.Entries[i].Name) != ClassField(b.Entries[i].Name) || a.Entries[i].Kind != b.Entries[i].Kind)
      return false;
  return true;
}

std::string HeaderText(const CompiledScriptHeader& h) {
  std::string text = "#Default Class " + h.DefaultClass;
  for (const TNomClas& c : h.Entries)
    text += std::string(c.Kind == kPrivateClassKind ? "; #Private Class " : "; #Public Class ") + c.Name;
  return text;
}

namespace {

// Compares the scripts `stored` and `fresh`, read as `a` and `b` (null:
// its header cannot be read).
ScriptComparison CompareCodes(Bytes stored, Bytes fresh, const ScriptCode* a, const ScriptCode* b) {
  ScriptComparison out;
  if (stored.size() == fresh.size() && std::equal(stored.begin(), stored.end(), fresh.begin())) return out;
  out.Match = ScriptMatch::Equivalent;
  auto different = [&](bool header, std::size_t instruction, std::size_t offset, std::string old, std::string now) {
    out.Match = ScriptMatch::Different;
    out.InHeader = header;
    out.Instruction = static_cast<int>(instruction);
    out.Offset = offset;
    out.Old = std::move(old);
    out.New = std::move(now);
    return out;
  };
  if (!a || !b)
    return different(true, 0, 0, a ? HeaderText(a->Header) : "(no header)", b ? HeaderText(b->Header) : "(no header)");
  if (!SameHeader(a->Header, b->Header)) return different(true, 0, 0, HeaderText(a->Header), HeaderText(b->Header));
  const std::size_t na = a->Instructions.size(), nb = b->Instructions.size();
  for (std::size_t k = 0; k < std::max(na, nb); ++k) {
    if (k < na && k < nb && SameInstruction(a->Instructions[k], b->Instructions[k])) continue;
    return different(false, k + 1, k < na ? a->Instructions[k].Offset : a->TailOffset, InstructionAt(*a, k + 1),
                     InstructionAt(*b, k + 1));
  }
  // What follows ENDS, or what cannot be read as instructions, must be the very same bytes.
  if (a->Whole != b->Whole || a->Tail != b->Tail)
    return different(false, na + 1, a->TailOffset, InstructionAt(*a, na + 1), InstructionAt(*b, nb + 1));
  return out;
}

}  // namespace

ScriptComparison CompareCompiledScripts(Bytes stored, Bytes fresh) {
  if (stored.size() == fresh.size() && std::equal(stored.begin(), stored.end(), fresh.begin())) return {};
  const std::optional<ScriptCode> a = ReadScriptCode(stored, nullptr), b = ReadScriptCode(fresh, nullptr);
  return CompareCodes(stored, fresh, a ? &*a : nullptr, b ? &*b : nullptr);
}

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
  if (compiled.Assembled.Bytes.empty()) {
    out.Reason = "its source does not compile: " + CompileErrorText(compiled);
    return out;
  }
  out.Statements = std::move(compiled.Statements);
  const Bytes fresh = compiled.Assembled.Bytes;
  if (std::ranges::equal(stored, fresh)) {
    out.Faithful = true;
    return out;
  }
  const std::optional<ScriptCode> a = ReadScriptCode(stored, nullptr), b = ReadScriptCode(fresh, nullptr);
  const ScriptComparison c = CompareCodes(stored, fresh, a ? &*a : nullptr, b ? &*b : nullptr);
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
  if (a && b && node) {
    const ClassVariables va = ClassVariableNames(*node, a->Header), vb = ClassVariableNames(*node, b->Header);
    if (k >= 1 && k <= a->Instructions.size()) old = InstructionText(a->Instructions[k - 1], &a->Header, &va);
    if (k >= 1 && k <= b->Instructions.size()) now = InstructionText(b->Instructions[k - 1], &b->Header, &vb);
  }
  out.Reason = "its source compiles to other code: instruction " + std::to_string(c.Instruction) + " at code offset " +
               Offset(c.Offset) + ", \"" + old + "\", becomes \"" + now + "\"";
  // The statement that wrote it, or the last one that wrote anything before.
  const std::vector<CompiledStatement>& statements = out.Statements;
  const std::vector<int> owner = Owners(statements, compiled.InstructionLines.size());
  for (std::size_t k = std::min<std::size_t>(static_cast<std::size_t>(c.Instruction), owner.size() - 1); k > 0; --k)
    if (owner[k] >= 0) {
      out.Reason += InStatement(statements[static_cast<std::size_t>(owner[k])]);
      break;
    }
  return out;
}

namespace {

// Pairs the equal items of `a` and `b` (ids) in order as the shortest edit
// of one into the other does; `limit` bounds the differences looked
// through: past it nothing is paired (nullopt), since the items between the
// equal ends could not be told apart.
std::optional<std::vector<int>> PairInOrder(const std::vector<int>& a, const std::vector<int>& b, int limit) {
  std::vector<int> pairOfB(b.size(), -1);
  std::size_t head = 0;
  while (head < a.size() && head < b.size() && a[head] == b[head]) {
    pairOfB[head] = static_cast<int>(head);
    ++head;
  }
  std::size_t ea = a.size(), eb = b.size();
  while (ea > head && eb > head && a[ea - 1] == b[eb - 1]) {
    pairOfB[eb - 1] = static_cast<int>(ea - 1);
    --ea;
    --eb;
  }
  // Myers' walk over the middle, each round's furthest reaches kept for the way back.
  const int n = static_cast<int>(ea - head), m = static_cast<int>(eb - head);
  if (n == 0 || m == 0) return pairOfB;
  auto A = [&](int i) { return a[head + static_cast<std::size_t>(i)]; };
  auto B = [&](int j) { return b[head + static_cast<std::size_t>(j)]; };
  const int max = std::min(n + m, limit);
  std::vector<std::vector<int>> rounds;
  std::vector<int> v(static_cast<std::size_t>(2 * max + 3), 0);
  const int off = max + 1;
  int found = -1;
  for (int d = 0; d <= max && found < 0; ++d) {
    for (int k = -d; k <= d; k += 2) {
      int x = (k == -d || (k != d && v[off + k - 1] < v[off + k + 1])) ? v[off + k + 1] : v[off + k - 1] + 1;
      int y = x - k;
      while (x < n && y < m && A(x) == B(y)) {
        ++x;
        ++y;
      }
      v[off + k] = x;
      if (x >= n && y >= m) {
        found = d;
        break;
      }
    }
    // The reaches of diagonals -d-1 .. d+1, all the way back needs of this round.
    rounds.emplace_back(v.begin() + (off - d - 1), v.begin() + (off + d + 2));
  }
  if (found < 0) return std::nullopt;
  int x = n, y = m;
  for (int d = found; d > 0; --d) {
    // Round d - 1 holds diagonals -d .. d, diagonal k at k + d.
    const std::vector<int>& before = rounds[static_cast<std::size_t>(d - 1)];
    auto reach = [&](int k) { return before[static_cast<std::size_t>(k + d)]; };
    const int k = x - y;
    const int pk = (k == -d || (k != d && reach(k - 1) < reach(k + 1))) ? k + 1 : k - 1;
    const int px = reach(pk), py = px - pk;
    while (x > px && y > py) {
      --x;
      --y;
      pairOfB[head + static_cast<std::size_t>(y)] = static_cast<int>(head) + x;
    }
    x = px;
    y = py;
  }
  while (x > 0 && y > 0) {
    --x;
    --y;
    pairOfB[head + static_cast<std::size_t>(y)] = static_cast<int>(head) + x;
  }
  return pairOfB;
}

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

constexpr int kMostDifferences = 2000;

EditCheck TooManyDifferences(const char* what) {
  // Items left unpaired count as edited and go unchecked: refuse rather than pass them.
  EditCheck out;
  out.Ok = false;
  out.Message = std::string("The edit changes too many ") + what + " at once (more than " +
                std::to_string(kMostDifferences) + " " + what + " written or removed) to check that the others " +
                "compile as before; store it in smaller steps. Nothing was stored.";
  return out;
}

// Checks the statements of `after` paired with those of `before`
// (`beforeOfAfter`: for each statement of `after`, the one of `before` it
// stands for, or -1).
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
                                            Offset(old.code.Instructions[ka - 1].Offset) + " of the stored script)"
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
          x.HasWord == y.HasWord && x.Word == y.Word && x.Width == y.Width && !Unusual(x, y)) {
        // A branch reaches the same statement, wherever it now stands.
        using Kind = Side::Landing::Kind;
        const Side::Landing landsA = old.LandingOf(ka), landsB = now.LandingOf(kb);
        const bool same =
            landsA.kind == Kind::At && landsB.kind == Kind::At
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
          !Unusual(x, y) && AsciiEqualNoCase(*nameA, *nameB))
        continue;
      return refuse(is, "\"" + oldText + "\"" + where + " becomes \"" + newText + "\"");
    }
  }
  return out;
}

}  // namespace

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

namespace {

bool IsListingAlpha(char c) { return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || c == '_'; }
bool IsListingWord(char c) { return IsListingAlpha(c) || (c >= '0' && c <= '9') || c == '.'; }
bool IsListingBlank(char c) { return c == ' ' || c == '\t' || c == '\r' || c == '\n'; }

// A line of a code listing as the check sees it: the labels it defines
// (upper-cased, as the assembler takes them) and the rest.
struct ListingLine {
  std::vector<std::string> labels;
  std::string rest;
};

ListingLine ReadListingLine(const std::string& line) {
  ListingLine out;
  std::size_t p = 0;
  for (;;) {
    while (p < line.size() && IsListingBlank(line[p])) ++p;
    if (p >= line.size() || !IsListingAlpha(line[p])) break;
    std::size_t end = p;
    while (end < line.size() && IsListingWord(line[end])) ++end;
    if (end >= line.size() || line[end] != ':') break;
    out.labels.push_back(AsciiUpper(line.substr(p, end - p)));
    p = end + 1;
  }
  out.rest = line.substr(p);
  return out;
}

// An instruction line's own text: without its labels and the listing's
// "// code:" note; but for a text operand (the rest of its line, blanks
// too), without comments and with one blank between its words.
std::string InstructionKey(const std::string& rest, bool text) {
  std::string s = rest;
  if (const std::size_t note = s.rfind("\t// code: "); note != std::string::npos) s.resize(note);
  if (text) {
    const std::size_t start = s.find_first_not_of(" \t");
    return start == std::string::npos ? std::string() : s.substr(start);
  }
  if (const std::size_t comment = s.find('/'); comment != std::string::npos) s.resize(comment);
  std::string out;
  for (const char c : s) {
    if (IsListingBlank(c)) {
      if (!out.empty() && out.back() != ' ') out += ' ';
    } else {
      out += c;
    }
  }
  while (!out.empty() && out.back() == ' ') out.pop_back();
  return out;
}

// The label a branch's key names ("BRA lbl_4"), upper-cased; empty for a distance.
std::string BranchLabel(const std::string& key) {
  const std::size_t blank = key.find(' ');
  if (blank == std::string::npos || blank + 1 >= key.size() || !IsListingAlpha(key[blank + 1])) return {};
  std::size_t end = blank + 1;
  while (end < key.size() && IsListingWord(key[end])) ++end;
  return AsciiUpper(key.substr(blank + 1, end - blank - 1));
}

// One side of a listing check: its statements (the head, one a
// instruction, the end) and what the pairing needs.
struct ListingSide {
  std::vector<CompiledStatement> statements;
  std::vector<std::string> tokens;      // the instructions and labels in order
  std::vector<int> tokenInstruction;    // of each token: its instruction (from 0), or -1 for a label
  std::map<std::string, std::size_t> labels;  // the token of each label's first definition
  std::vector<std::string> branchLabels;      // of each instruction: the label it branches to

  explicit ListingSide(const ListingCode& c) {
    const std::vector<std::string>& lines = *c.Lines;
    const std::vector<std::size_t>& instructionLines = *c.InstructionLines;
    const ScriptCode& code = *c.Code;
    const std::size_t count = std::min(instructionLines.size(), code.Instructions.size());
    CompiledStatement head;
    head.Line = 1;
    std::size_t k = 0;
    std::size_t lastLine = 0;
    for (std::size_t l = 0; l < lines.size(); ++l) {
      if (lines[l].find_first_not_of(" \t\r") != std::string::npos) lastLine = l;
      const ListingLine line = ReadListingLine(lines[l]);
      for (const std::string& label : line.labels) {
        labels.emplace(label, tokens.size());
        tokens.push_back("L " + label);
        tokenInstruction.push_back(-1);
      }
      if (k < count && instructionLines[k] == l) {
        CompiledStatement st;
        st.Line = static_cast<int>(l) + 1;
        st.Text = InstructionKey(line.rest, code.Instructions[k].Kind == OperandKind::Text);
        st.Instructions = {static_cast<int>(k) + 1};
        branchLabels.push_back(code.Instructions[k].Kind == OperandKind::Branch ? BranchLabel(st.Text) : "");
        tokens.push_back("I " + st.Text);
        tokenInstruction.push_back(static_cast<int>(k));
        statements.push_back(std::move(st));
        ++k;
      } else if (k == 0 && tokens.empty()) {
        // The head: the "#" lines before the first instruction.
        const std::size_t start = lines[l].find_first_not_of(" \t");
        if (start != std::string::npos && lines[l][start] == '#') {
          if (head.Text.empty()) head.Line = static_cast<int>(l) + 1;
          else head.Text += '\n';
          head.Text += Trimmed(lines[l]);
        }
      }
    }
    statements.insert(statements.begin(), std::move(head));
    CompiledStatement end;
    end.Line = static_cast<int>(lastLine) + 1;
    statements.push_back(std::move(end));
  }
  std::size_t InstructionCount() const { return statements.size() - 2; }
  // The instruction (from 0) a label stands before: the first after its
  // definition; the count of instructions past the last; -1 when it has none.
  long Target(const std::string& label) const {
    const auto it = labels.find(label);
    if (it == labels.end()) return -1;
    for (std::size_t t = it->second; t < tokens.size(); ++t)
      if (tokenInstruction[t] >= 0) return tokenInstruction[t];
    return static_cast<long>(InstructionCount());
  }
};

}  // namespace

EditCheck CheckEditedListing(const ListingCode& before, const ListingCode& after) {
  const ListingSide old(before), now(after);
  std::unordered_map<std::string, int> ids;
  auto keys = [&](const ListingSide& side) {
    std::vector<int> list;
    list.reserve(side.tokens.size());
    for (const std::string& t : side.tokens) list.push_back(ids.emplace(t, static_cast<int>(ids.size())).first->second);
    return list;
  };
  const std::vector<int> a = keys(old), b = keys(now);
  const std::optional<std::vector<int>> paired = PairInOrder(a, b, kMostDifferences);
  if (!paired) return TooManyDifferences("lines");
  // The instruction of `old` each instruction of `now` stands for, and whether each label stayed.
  std::vector<long> pairOf(now.InstructionCount(), -1);
  std::map<std::string, bool> labelKept;
  for (std::size_t j = 0; j < paired->size(); ++j) {
    const int i = (*paired)[j];
    if (i < 0) continue;
    if (now.tokenInstruction[j] >= 0)
      pairOf[static_cast<std::size_t>(now.tokenInstruction[j])] = old.tokenInstruction[static_cast<std::size_t>(i)];
    else
      labelKept[now.tokens[j].substr(2)] = true;
  }
  // A label whose line moved, or that now stands before another
  // instruction, changes where its branches go: they count as edited.
  auto kept = [&](const std::string& label) {
    if (!labelKept.count(label)) return false;
    const long from = old.Target(label), to = now.Target(label);
    if (from < 0 || to < 0) return false;
    if (to == static_cast<long>(now.InstructionCount())) return from == static_cast<long>(old.InstructionCount());
    return pairOf[static_cast<std::size_t>(to)] == from;
  };
  std::vector<int> beforeOfAfter(now.statements.size(), -1);
  if (old.statements.front().Text == now.statements.front().Text) beforeOfAfter.front() = 0;
  beforeOfAfter.back() = static_cast<int>(old.statements.size()) - 1;
  for (std::size_t k = 0; k < pairOf.size(); ++k) {
    if (pairOf[k] < 0) continue;
    const std::string& label = now.branchLabels[k];
    if (!label.empty() && !kept(label)) continue;
    beforeOfAfter[k + 1] = static_cast<int>(pairOf[k]) + 1;
  }
  const StatementCode oldCode{&old.statements, before.Code, before.Variables};
  const StatementCode newCode{&now.statements, after.Code, after.Variables};
  return CheckPairs(oldCode, newCode, std::move(beforeOfAfter), false);
}

}  // namespace vespera
