#include "scripts/model/EditedListingCheck.h"

#include <algorithm>
#include <map>
#include <optional>
#include <unordered_map>
#include <utility>

#include "base/text/AsciiCase.h"
#include "base/text/TextLines.h"
#include "scripts/model/InOrderPairing.h"
#include "scripts/model/StoreCheckWords.h"

namespace vespera {

using namespace storecheck;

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
  std::vector<std::string> tokens;            // the instructions and labels in order
  std::vector<int> tokenInstruction;          // of each token: its instruction (from 0), or -1 for a label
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
          if (head.Text.empty())
            head.Line = static_cast<int>(l) + 1;
          else
            head.Text += '\n';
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
