#include "zetra/script/SourceReadBack.h"

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <optional>
#include <string_view>

#include "zetra/core/ListingNumber.h"
#include "zetra/core/TextFormat.h"
#include "zetra/script/StackBalance.h"
#include "zetra/tables/BytecodeTables.h"

namespace zetra {
namespace {

using Kind = SourceStatement::Kind;

// The body that compiles `statement` alone, as its kind needs: an opener with its "}", an else
// after an if, a do's end after its do, a case in a switch, a break in a loop.
std::string AloneBody(const SourceStatement& statement) {
  switch (statement.Form) {
    case Kind::Opener: return statement.Word == "do" ? statement.Text + "\n} while(0);" : statement.Text + "\n}";
    case Kind::Else: return "if(0) {\n}\n" + statement.Text + "\n}";
    case Kind::DoEnd: return "do {\n} " + statement.Text;
    case Kind::Case: return "switch(0) {\n" + statement.Text + "\n}";
    case Kind::Simple:
      if (statement.Word == "break" || statement.Word == "continue") return "while(0) {\n" + statement.Text + "\n}";
      return statement.Text;
    default: return {};
  }
}

// The "#Script" line with the script named "t.cpi": the name the mini block compiles under.
std::string ScriptLineOf(const std::string& header) {
  std::size_t at = header.find(' ');
  if (at == std::string::npos) return "#Script t.cpi()";
  ++at;
  std::size_t end = at;
  if (end < header.size() && header[end] == '"') {
    end = header.find('"', end + 1);
    end = end == std::string::npos ? header.size() : end + 1;
  } else {
    end = std::min(header.find('(', at), header.size());
  }
  return "#Script t.cpi" + header.substr(end);
}

constexpr const char* kAloneScript = "#Script t.cpi()";

// `mineCode`: the code of `mine` alone, when it was compiled already.
bool SameMeaning(const SourceStatement& mine, const SourceStatement& back, const SourceBlockReading& block,
                 const BodyCode& code, const std::vector<std::uint8_t>* mineCode) {
  if (mine.Form != back.Form) return false;
  // A text is the same by its bytes, however its escapes write them, and never by the code alone.
  if (mine.Texts != back.Texts) return false;
  if (mine.Form == Kind::Comment || mine.Text == back.Text || mine.Shape == back.Shape) return true;
  std::vector<std::uint8_t> a, b;
  if (mine.Form == Kind::Header) {
    a = code(ScriptLineOf(mine.Text), "", block);
    b = code(ScriptLineOf(back.Text), "", block);
  } else {
    a = mineCode ? *mineCode : code(kAloneScript, AloneBody(mine), block);
    b = code(kAloneScript, AloneBody(back), block);
  }
  return !a.empty() && a == b;
}

// Whether `shape` (a statement with its strings emptied) assigns at its outermost level: an "=" of
// its own or of a compound assignment ("+=", "<<="), not of "==", "!=", "<=" or ">=".
bool AssignsAtTop(std::string_view shape) {
  int depth = 0;
  bool inText = false;
  for (std::size_t k = 0; k < shape.size(); ++k) {
    const char c = shape[k];
    if (c == '"') inText = !inText;
    if (inText) continue;
    depth += c == '(' || c == '[' ? 1 : c == ')' || c == ']' ? -1 : 0;
    if (c != '=' || depth != 0) continue;
    const char before = k > 0 ? shape[k - 1] : ' ';
    const char after = k + 1 < shape.size() ? shape[k + 1] : ' ';
    if (after == '=' || before == '=') return false;  // "==" ("= =" is no statement at all)
    if (before == '!' || ((before == '<' || before == '>') && (k < 2 || shape[k - 2] != before))) return false;
    return true;
  }
  return false;
}

// Whether `shape` is one call of `word` and nothing more: "word(...);".
bool CallAlone(std::string_view shape, std::string_view word) {
  if (!shape.starts_with(word) || shape.size() <= word.size() || shape[word.size()] != '(') return false;
  int depth = 0;
  bool inText = false;
  for (std::size_t k = word.size(); k < shape.size(); ++k) {
    const char c = shape[k];
    if (c == '"') inText = !inText;
    if (inText) continue;
    depth += c == '(' ? 1 : c == ')' ? -1 : 0;
    if (depth == 0) return shape.substr(k + 1) == ";";
  }
  return false;
}

// Whether the form of `mine` alone says that its code leaves the stack as it found it, whatever
// its values: an assignment, a call of a system function or a script, a method's mark, a text
// alone, a jump. Any other statement (a value, an operator written as a call, "-x;") is summed.
bool LeavesNothingByItsForm(const SourceStatement& mine) {
  const std::string& word = mine.Word;
  if (word == "return" || word == "break" || word == "continue") return true;
  if (mine.Shape == "\"\";") return true;
  if (AssignsAtTop(mine.Shape)) return true;
  if (!CallAlone(mine.Shape, word)) return false;
  return word == "Call_Script" || word == "Start_Methode" || word == "End_Methode" || word.starts_with("func_") ||
         SysCallTable.RowOfName(word).has_value();
}

// Whether what the code of `mine` does to the stack is to be summed: a statement of its own (no
// keyword's jump) whose text is not the one its code lists back as (`theirs`), or whose form does
// not tell (a value statement, an operator's call, whose value the tables say whether it leaves).
bool BalanceToSum(const SourceStatement& mine, const SourceStatement* theirs) {
  if (mine.Form != Kind::Simple || mine.Word == "break" || mine.Word == "continue") return false;
  return theirs == nullptr || theirs->Text != mine.Text || !LeavesNothingByItsForm(mine);
}

// What a statement is lined up by: its form and text, and those of the openers that hold it.
std::string LineUpKey(const SourceBlockReading& block, std::size_t k) {
  std::string key;
  for (int at = static_cast<int>(k), steps = 0; at >= 0 && steps <= static_cast<int>(k); ++steps) {
    const SourceStatement& statement = block.Statements[static_cast<std::size_t>(at)];
    key += static_cast<char>('0' + static_cast<int>(statement.Form));
    key += statement.Text;
    key += '\n';
    if (statement.Parent >= at) break;
    at = statement.Parent;
  }
  return key;
}

// Which statements of `user` stand unedited where `own` has them: the two blocks lined up in order
// (their common start and end, and the longest common run of statements between them), a statement
// kept when it is lined up with one of the same form and text, held by the same openers, with a
// neighbour lined up with that one's neighbour (moved past a statement, it stands elsewhere).
std::vector<bool> KeptStatements(const SourceBlockReading& user, const SourceBlockReading& own) {
  std::vector<std::string> a, b;
  for (std::size_t k = 0; k < user.Statements.size(); ++k) a.push_back(LineUpKey(user, k));
  for (std::size_t k = 0; k < own.Statements.size(); ++k) b.push_back(LineUpKey(own, k));
  constexpr std::size_t kNone = static_cast<std::size_t>(-1);
  std::vector<std::size_t> match(a.size(), kNone);  // the statement of `own` each is lined up with
  std::size_t head = 0;
  for (; head < a.size() && head < b.size() && a[head] == b[head]; ++head) match[head] = head;
  std::size_t tail = 0;
  for (; tail < a.size() - head && tail < b.size() - head && a[a.size() - 1 - tail] == b[b.size() - 1 - tail]; ++tail)
    match[a.size() - 1 - tail] = b.size() - 1 - tail;
  // Between them, the longest common run, where it is small enough to line up.
  const std::size_t n = a.size() - head - tail, m = b.size() - head - tail;
  constexpr std::size_t kMostCells = 4'000'000;
  if (n > 0 && m > 0 && (n + 1) * (m + 1) <= kMostCells) {
    std::vector<std::uint16_t> run((n + 1) * (m + 1), 0);  // run[i][j]: of a[i..] and b[j..]
    const auto at = [&](std::size_t i, std::size_t j) -> std::uint16_t& { return run[i * (m + 1) + j]; };
    for (std::size_t i = n; i-- > 0;)
      for (std::size_t j = m; j-- > 0;)
        at(i, j) = a[head + i] == b[head + j] ? static_cast<std::uint16_t>(at(i + 1, j + 1) + 1)
                                              : std::max(at(i + 1, j), at(i, j + 1));
    for (std::size_t i = 0, j = 0; i < n && j < m;) {
      if (a[head + i] == b[head + j])
        match[head + i++] = head + j++;
      else if (at(i + 1, j) >= at(i, j + 1))
        ++i;
      else
        ++j;
    }
  }
  std::vector<bool> kept(a.size(), false);
  for (std::size_t k = 0; k < a.size(); ++k) {
    if (match[k] == kNone) continue;
    const bool before = k > 0 && match[k - 1] != kNone && match[k - 1] + 1 == match[k];
    const bool after = k + 1 < a.size() && match[k + 1] != kNone && match[k + 1] == match[k] + 1;
    kept[k] = before || after;
  }
  return kept;
}

// Which statements of `user` stand unedited where the script's own listing has them (none without one).
std::vector<bool> KeptInOwn(const SourceBlockReading& user, const OwnListing& own) {
  const SourceBlockReading* listing = own.Block ? own.Block() : nullptr;
  return listing ? KeptStatements(user, *listing) : std::vector<bool>(user.Statements.size(), false);
}

// Where the texts of `mine` first differ from those of `back` by their bytes ("" where they do
// not), for the message: an escape that stands for another byte than meant shows there.
std::string TextDifference(const SourceStatement& mine, const SourceStatement& back) {
  if (mine.Form != back.Form || mine.Texts.size() != back.Texts.size()) return {};
  for (std::size_t k = 0; k < mine.Texts.size(); ++k) {
    const std::string& a = mine.Texts[k];
    const std::string& b = back.Texts[k];
    if (a == b) continue;
    const std::size_t at =
        static_cast<std::size_t>(std::mismatch(a.begin(), a.end(), b.begin(), b.end()).first - a.begin());
    const std::string which = mine.Texts.size() > 1 ? Format("text %zu", k + 1) : std::string("text");
    if (at < a.size() && at < b.size())
      return Format(" (byte %zu of its %s is 0x%02X, the code's 0x%02X)", at + 1, which.c_str(),
                    static_cast<unsigned char>(a[at]), static_cast<unsigned char>(b[at]));
    return Format(" (its %s has %zu bytes, the code's %zu)", which.c_str(), a.size(), b.size());
  }
  return {};
}

std::string PlaceOf(const SourceBlockReading& block, int parent) {
  if (parent < 0 || static_cast<std::size_t>(parent) >= block.Statements.size()) return "the script's body";
  const SourceStatement& opener = block.Statements[static_cast<std::size_t>(parent)];
  return Format("the %s of line %d", opener.Word.empty() ? "{" : opener.Word.c_str(), opener.Line);
}

std::string Quoted(const SourceStatement& statement) {
  return statement.Form == Kind::Comment ? "`//" + statement.Text + "`" : "`" + statement.Text + "`";
}

std::string StackProblem(const SourceStatement& mine, const StackBalance& balance) {
  if (balance.Lowest < 0) {
    const int taken = -balance.Lowest;
    return Quoted(mine) +
           Format(" takes %d value%s from the expression stack that it did not push", taken, taken == 1 ? "" : "s");
  }
  return Quoted(mine) + Format(
                            " leaves %d value%s on the expression stack that nothing takes: only a value statement "
                            "of the script's own listing may stand so, unedited in its place",
                            balance.Left, balance.Left == 1 ? "" : "s");
}

// The user's statements judged by what their code does to the expression stack: each compiled
// alone and its code summed (StackBalance.h), a statement that leaves or takes a value refused
// unless it stands unedited where the script's own listing writes it.
class StackJudge {
 public:
  StackJudge(const SourceBlockReading& user, const BodyCode& code, const OwnListing& own)
      : user_(user), code_(code), own_(own), summed_(user.Statements.size(), false) {}

  // Why statement `k` does not come back as written by its stack; its code alone into `code` (empty
  // when it does not compile alone).
  std::optional<SourceDifference> Uneven(std::size_t k, std::vector<std::uint8_t>* code) {
    summed_[k] = true;
    if (own_.SameCode) return std::nullopt;  // the script itself: every statement where it stands
    const SourceStatement& mine = user_.Statements[k];
    std::vector<std::uint8_t> alone = code_(kAloneScript, AloneBody(mine), user_);
    const StackBalance balance = CodeStackBalance(alone);
    if (code) *code = std::move(alone);
    if (!balance.Known || balance.Even() || Kept(k)) return std::nullopt;
    return SourceDifference{mine.Line, StackProblem(mine, balance)};
  }
  // The first statement of the block that leaves or takes a value, of those not summed yet.
  std::optional<SourceDifference> FirstUneven() {
    for (std::size_t k = 0; k < user_.Statements.size(); ++k)
      if (!summed_[k] && BalanceToSum(user_.Statements[k], nullptr))
        if (auto uneven = Uneven(k, nullptr)) return uneven;
    return std::nullopt;
  }

 private:
  // Lined up with the script's own listing once, at the first statement that leaves or takes a value.
  bool Kept(std::size_t k) {
    if (!kept_) kept_ = KeptInOwn(user_, own_);
    return (*kept_)[k];
  }

  const SourceBlockReading& user_;
  const BodyCode& code_;
  const OwnListing& own_;
  std::vector<bool> summed_;
  std::optional<std::vector<bool>> kept_;
};

// The number `value` (blanks removed) stands for as a for's step: one number, a minus before it
// now and then, in brackets that group nothing, wrapped to the machine's 32 bits (an int) or read
// as a real; nullopt for anything else (a variable, an expression).
std::optional<double> StepNumber(std::string_view value) {
  bool negative = false;
  for (;;) {
    if (value.size() > 2 && value.front() == '(' && value.back() == ')' &&
        value.find_first_of("()", 1) == value.size() - 1) {
      value = value.substr(1, value.size() - 2);
    } else if (value.size() > 1 && value.front() == '-') {
      negative = !negative;
      value.remove_prefix(1);
    } else {
      break;
    }
  }
  if (const auto number = ReadNumber(value, kIntOperand)) {
    const std::int64_t signedValue = negative ? -*number : *number;
    return static_cast<std::int32_t>(static_cast<std::uint32_t>(static_cast<std::uint64_t>(signedValue)));
  }
  if (value.find_first_of("xX") != std::string_view::npos) return std::nullopt;
  const auto real = ReadReal(value);
  if (!real) return std::nullopt;
  return negative ? -*real : *real;
}

// Whether a for header ("for(V = a; V > b; V -= 0x2) {") steps by a number that counts down, as
// C reads its text: "V--", "V -= 2", "V += -2", "V += 0xFFFFFFFE" (the bits of -2).
bool CountsDown(const SourceStatement& statement) {
  if (statement.Form != Kind::Opener || statement.Word != "for") return false;
  std::string header;
  for (const char c : statement.Shape)
    if (c != ' ') header += c;
  const std::size_t open = header.find('(');
  if (open == std::string::npos) return false;
  std::size_t stepAt = std::string::npos, close = std::string::npos;
  int depth = 0, parts = 0;
  for (std::size_t k = open; k < header.size() && close == std::string::npos; ++k) {
    depth += header[k] == '(' || header[k] == '[' ? 1 : header[k] == ')' || header[k] == ']' ? -1 : 0;
    if (depth == 1 && header[k] == ';' && ++parts == 2) stepAt = k + 1;
    if (depth == 0) close = k;
  }
  if (stepAt == std::string::npos || close == std::string::npos || close < stepAt) return false;
  const std::string_view step = std::string_view(header).substr(stepAt, close - stepAt);
  if (step.ends_with("--")) return true;
  std::size_t op = step.find("+=");
  if (op == std::string_view::npos) op = step.find("-=");
  if (op == std::string_view::npos) return false;
  const std::optional<double> number = StepNumber(step.substr(op + 2));
  return number && (step[op] == '-' ? -*number : *number) < 0;
}

std::string ClassList(const std::vector<std::string>& classes) {
  std::string list;
  for (const std::string& line : classes) list += (list.empty() ? "" : ", ") + line;
  return list.empty() ? "none" : list;
}

}  // namespace

std::optional<SourceDifference> FirstCountingDownLoop(const SourceBlockReading& user, const OwnListing& own) {
  if (own.SameCode) return std::nullopt;  // the script itself: every loop as its code has it
  std::optional<std::vector<bool>> kept;
  for (std::size_t k = 0; k < user.Statements.size(); ++k) {
    const SourceStatement& statement = user.Statements[k];
    if (!CountsDown(statement)) continue;
    if (!kept) kept = KeptInOwn(user, own);
    if ((*kept)[k]) continue;
    return SourceDifference{statement.Line,
                            Quoted(statement) +
                                " counts down, and its code enters the loop only when its start is not above its "
                                "limit (CBLT): written as a while loop it runs as it reads"};
  }
  return std::nullopt;
}

std::optional<SourceDifference> FirstUnevenStatement(const SourceBlockReading& user, const BodyCode& code,
                                                     const OwnListing& own) {
  StackJudge stack(user, code, own);
  return stack.FirstUneven();
}

std::optional<SourceDifference> CompareSourceBlocks(const SourceBlockReading& user, const SourceBlockReading& back,
                                                    const BodyCode& code, const OwnListing& own) {
  const int headLine = user.Statements.empty() ? 0 : user.Statements.front().Line;
  if (user.Classes != back.Classes)
    return SourceDifference{headLine, Format("its classes (%s) come back from the script's code as %s",
                                             ClassList(user.Classes).c_str(), ClassList(back.Classes).c_str())};
  if (std::strtol(user.Ends.c_str(), nullptr, 10) != std::strtol(back.Ends.c_str(), nullptr, 10))
    return SourceDifference{headLine, Format("its #ENDS %s comes back from the script's code as #ENDS %s",
                                             user.Ends.c_str(), back.Ends.c_str())};
  StackJudge stack(user, code, own);
  // A statement that leaves or takes a value changes what the code lists back as after it: it is
  // the difference that is named, wherever it stands.
  const auto named = [&](SourceDifference difference) { return stack.FirstUneven().value_or(difference); };
  const std::size_t count = std::max(user.Statements.size(), back.Statements.size());
  for (std::size_t k = 0; k < count; ++k) {
    std::vector<std::uint8_t> mineCode;
    bool compiled = false;
    if (k < user.Statements.size() &&
        BalanceToSum(user.Statements[k], k < back.Statements.size() ? &back.Statements[k] : nullptr)) {
      compiled = true;
      if (auto uneven = stack.Uneven(k, &mineCode)) return uneven;
    }
    if (k >= back.Statements.size()) {
      const SourceStatement& mine = user.Statements[k];
      return named({mine.Line, Quoted(mine) + " is not in the script's code: the code ends before it"});
    }
    const SourceStatement& theirs = back.Statements[k];
    if (k >= user.Statements.size()) {
      const int last = user.Statements.empty() ? 0 : user.Statements.back().Line;
      return named(
          {last, "the script's code goes on after it with " + Quoted(theirs) + ", which the block does not hold"});
    }
    const SourceStatement& mine = user.Statements[k];
    if (mine.Parent != theirs.Parent)
      return named({mine.Line, Quoted(mine) + " stands in " + PlaceOf(user, mine.Parent) +
                                   ", but the script's code holds it in " + PlaceOf(user, theirs.Parent)});
    if (!SameMeaning(mine, theirs, user, code, compiled && !mineCode.empty() ? &mineCode : nullptr))
      return named({mine.Line, Quoted(mine) + " comes back from the script's code as " + Quoted(theirs) +
                                   TextDifference(mine, theirs)});
  }
  return std::nullopt;
}

}  // namespace zetra
