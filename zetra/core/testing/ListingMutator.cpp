/*
 * Makes random edits of a Zetra listing's text and reports each as a MutatedListing: the edit's
 * kind, a message naming the lines it touched, the outcome expected of the family's reader
 * (Either, Taken or Refused) and the line that outcome rests on. Mutate(text, kind) splits the
 * text at LF and hands the lines to Apply, which sends each kind to its own method. Every method
 * picks its place through Pick and PickLine on the one seeded engine, so a seed and a listing
 * always give the same edits. A method returns false when the listing holds no place for its edit,
 * and Mutate then deletes a line instead. The methods set expected_ and line_ as they go, and
 * Mutate resets both before each Apply and copies them out after it.
 */
#include "zetra/core/testing/ListingMutator.h"

#include <algorithm>
#include <cctype>
#include <cstdio>
#include <cstring>
#include <functional>
#include <iterator>
#include <optional>

#include "zetra/tables/BytecodeTables.h"

namespace zetra_test {
namespace {

using Lines = std::vector<std::string>;

// Puts an LF between lines, and after the last one only when `finalEnd` is set, so a text that
// ended without an LF comes back without one: {"a", "b"} with false gives "a\nb", and with true
// gives "a\nb\n".
std::string Join(const Lines& lines, bool finalEnd) {
  std::string text;
  for (std::size_t k = 0; k < lines.size(); ++k) {
    text += lines[k];
    if (k + 1 < lines.size() || finalEnd) text += '\n';
  }
  return text;
}

// Shows a line between backticks for a message, writing a 0 byte as \0 and a CR as \r, so that the
// ZeroByte and CarriageReturns edits stay readable in the report.
std::string Quoted(const std::string& line) {
  std::string shown;
  for (char c : line) {
    if (c == '\0')
      shown += "\\0";
    else if (c == '\r')
      shown += "\\r";
    else
      shown += c;
  }
  return "`" + shown + "`";
}

std::string LineWhat(std::size_t index, const std::string& line) {
  return "line " + std::to_string(index + 1) + " " + Quoted(line);
}

}  // namespace

// The names go into each MutatedListing's message, and Mutate also uses them in its note when a
// kind finds no place.
const char* MutationName(Mutation kind) {
  switch (kind) {
    case Mutation::DeleteLine: return "delete a line";
    case Mutation::DuplicateLine: return "duplicate a line";
    case Mutation::SwapLines: return "swap two lines";
    case Mutation::MoveLine: return "move a line";
    case Mutation::AddOperand: return "add an operand";
    case Mutation::DropOperand: return "drop an operand";
    case Mutation::RetypeOperand: return "retype an operand";
    case Mutation::RenameLabel: return "rename a label";
    case Mutation::DuplicateLabel: return "give a label twice";
    case Mutation::AddNameLine: return "add a name line";
    case Mutation::BlockTwice: return "give a block twice";
    case Mutation::ByteOrderMark: return "a byte-order mark";
    case Mutation::CarriageReturns: return "CR line ends";
    case Mutation::ZeroByte: return "a 0 byte";
    case Mutation::UnclosedText: return "a text left open";
    case Mutation::BetweenBraceAndElse: return "a line between } and else";
    case Mutation::DropValue: return "drop a value with its ;";
    case Mutation::LineOutsideBlocks: return "a line outside the blocks";
    case Mutation::ModuleDeleted: return "delete a #Module line";
    case Mutation::LongerExtension: return "a longer extension";
    case Mutation::OpeningRenamed: return "rename a block's opening line";
    case Mutation::KeysSwapped: return "swap keys in a record";
    case Mutation::CornerPastField: return "a corner past its field";
    case Mutation::IndexMoved: return "move a string table's INDEX";
    case Mutation::OperatorSplit: return "double or part an operator";
    case Mutation::StrayValue: return "a value alone as a statement";
    case Mutation::TextByte: return "a byte put in a text or comment";
    case Mutation::NestedSwitch: return "a nested switch";
    case Mutation::CommentUnderLabel: return "a comment under a case label";
    case Mutation::ForStep: return "a for step of another sign and size";
    case Mutation::OperatorValueAlone: return "an operator's value as a statement";
    case Mutation::MinusAfterSubtract: return "-= - before a longer expression";
    case Mutation::OperatorFragment: return "an operator name shortened to a fragment";
    case Mutation::PointFirstReal: return "a real written with its point first";
    case Mutation::DecimalCopies: return "copies in decimal above like lines";
  }
  // Reached only for a value outside the enumerators listed above.
  return "";
}

// The order of the list counts, because Mutate with a positive `kinds_` draws only from its head.
// Every family gets the enumerators whose values run from 0 up to kCommonMutationKinds - 1. Script
// families then get the source edits BetweenBraceAndElse and DropValue, and object families get
// KeysSwapped and CornerPastField. Both also get the four block edits. Data listings add
// IndexMoved, the source listing adds ten edits of its statements, and the assembly listing adds
// TextByte.
std::vector<Mutation> KindsOf(ListingFamily family) {
  std::vector<Mutation> kinds;
  for (int k = 0; k < kCommonMutationKinds; ++k) kinds.push_back(static_cast<Mutation>(k));
  if (IsScriptFamily(family))
    kinds.insert(kinds.end(), {Mutation::BetweenBraceAndElse, Mutation::DropValue, Mutation::LineOutsideBlocks,
                               Mutation::ModuleDeleted, Mutation::LongerExtension, Mutation::OpeningRenamed});
  else
    kinds.insert(kinds.end(), {Mutation::LineOutsideBlocks, Mutation::ModuleDeleted, Mutation::KeysSwapped,
                               Mutation::LongerExtension, Mutation::OpeningRenamed, Mutation::CornerPastField});
  if (family == ListingFamily::Data) kinds.push_back(Mutation::IndexMoved);
  if (family == ListingFamily::Source)
    kinds.insert(kinds.end(), {Mutation::OperatorSplit, Mutation::StrayValue, Mutation::TextByte,
                               Mutation::NestedSwitch, Mutation::CommentUnderLabel, Mutation::ForStep,
                               Mutation::OperatorValueAlone, Mutation::MinusAfterSubtract,
                               Mutation::OperatorFragment, Mutation::PointFirstReal});
  if (family == ListingFamily::Assembly) kinds.push_back(Mutation::TextByte);
  return kinds;
}

// This rests on the enum's order: a kind is kept when its enumerator is IndexMoved or later, in
// the order KindsOf lists it. The methods for IndexMoved through DecimalCopies each set expected_
// to a judgement of their own.
std::vector<Mutation> JudgedKindsOf(ListingFamily family) {
  std::vector<Mutation> judged;
  for (Mutation kind : KindsOf(family))
    if (kind >= Mutation::IndexMoved) judged.push_back(kind);
  return judged;
}

// These names are for messages only; Mutate never reads them.
const char* OutcomeName(Outcome outcome) {
  switch (outcome) {
    case Outcome::Either: return "taken or refused";
    case Outcome::Taken: return "taken as written";
    case Outcome::Refused: return "refused by its line";
  }
  return "";
}

// Seeding the engine makes a run repeatable. `kinds` caps how many of KindsOf's kinds Mutate(text)
// may draw from, and 0 or below lets it draw from all of them.
ListingMutator::ListingMutator(ListingFamily family, std::uint32_t seed, int kinds)
    : family_(family), random_(seed), kinds_(kinds) {}

// Draws uniformly from [0, count). A count of 0 gives 0 and builds no distribution, so a caller
// must test emptiness itself before it indexes with the result.
std::size_t ListingMutator::Pick(std::size_t count) {
  return count == 0 ? 0 : std::uniform_int_distribution<std::size_t>(0, count - 1)(random_);
}

// Collects every index whose line passes `wanted` and draws one of them. It returns lines.size()
// when none passes, and every caller treats that value as "no place".
template <typename Wanted>
std::size_t ListingMutator::PickLine(const Lines& lines, Wanted wanted) {
  std::vector<std::size_t> candidates;
  for (std::size_t k = 0; k < lines.size(); ++k)
    if (wanted(k, lines[k])) candidates.push_back(k);
  return candidates.empty() ? lines.size() : candidates[Pick(candidates.size())];
}

// With `kinds_` at 3, only the first three kinds KindsOf lists can be drawn. A cap above the
// list's size is clamped to that size.
MutatedListing ListingMutator::Mutate(const std::string& text) {
  const std::vector<Mutation> kinds = KindsOf(family_);
  const std::size_t drawn = kinds_ > 0 ? std::min(kinds.size(), static_cast<std::size_t>(kinds_)) : kinds.size();
  return Mutate(text, kinds[Pick(drawn)]);
}

MutatedListing ListingMutator::Mutate(const std::string& text, Mutation kind) {
  // Remembers whether the text ended in an LF, so that Join can restore it after the edit.
  const bool finalEnd = !text.empty() && text.back() == '\n';
  Lines lines;
  // The text is split at LF only, so a CR stays inside its line. A final LF adds no empty last
  // line: `at` then equals the size, and the search finds nothing. An empty text gives no lines at
  // all, and "a\n\nb" gives "a", "" and "b".
  for (std::size_t at = 0; at <= text.size();) {
    const std::size_t end = text.find('\n', at);
    if (end == std::string::npos) {
      if (at < text.size()) lines.push_back(text.substr(at));
      break;
    }
    lines.push_back(text.substr(at, end - at));
    at = end + 1;
  }
  MutatedListing out;
  out.Kind = kind;
  std::string whole;
  // These are reset before each Apply, so a judgement can never be carried over from an earlier
  // call. line_ at npos means the outcome rests on no single line.
  expected_ = Outcome::Either;
  line_ = std::string::npos;
  // The reset is repeated before the fallback, because a method may set expected_ or line_ before
  // it returns false (ForStep and TextByte both do). The fallback's own result is not checked, so
  // a listing with no line that is not blank comes back unchanged, with only the note in What.
  if (!Apply(kind, lines, whole, out.What)) {
    out.Kind = Mutation::DeleteLine;
    out.What = std::string("(no place to ") + MutationName(kind) + ") ";
    expected_ = Outcome::Either;
    line_ = std::string::npos;
    Apply(Mutation::DeleteLine, lines, whole, out.What);
  }
  // Only CarriageReturns fills `whole`, since it edits the joined text's line ends. Every other
  // kind edits the line vector, which is joined here.
  out.Text = whole.empty() ? Join(lines, finalEnd) : whole;
  out.Expected = expected_;
  out.Line = line_;
  return out;
}

// Sends each kind to its method, passing the message to extend. `text` is filled only by
// CarriageReturns. The eight block kinds from BetweenBraceAndElse to CornerPastField go to
// ScriptEdit or ChangeBlock, depending on whether the family is a script family.
bool ListingMutator::Apply(Mutation kind, Lines& lines, std::string& text, std::string& what) {
  // A line counts as filled when it holds any byte other than a blank or a tab.
  const auto filled = [](std::size_t, const std::string& line) {
    return line.find_first_not_of(" \t") != std::string::npos;
  };
  switch (kind) {
    case Mutation::DeleteLine:
    case Mutation::DuplicateLine:
    case Mutation::SwapLines:
    case Mutation::MoveLine: return MoveLine(kind, lines, what);
    case Mutation::AddOperand:
    case Mutation::DropOperand:
    case Mutation::RetypeOperand: return ChangeOperand(kind, lines, what);
    case Mutation::RenameLabel:
    case Mutation::DuplicateLabel: return ChangeLabel(kind, lines, what);
    case Mutation::AddNameLine: return AddNameLine(lines, what);
    case Mutation::BetweenBraceAndElse:
    case Mutation::DropValue:
    case Mutation::LineOutsideBlocks:
    case Mutation::ModuleDeleted:
    case Mutation::LongerExtension:
    case Mutation::OpeningRenamed:
    case Mutation::KeysSwapped:
    case Mutation::CornerPastField:
      return IsScriptFamily(family_) ? ScriptEdit(kind, lines, what) : ChangeBlock(kind, lines, what);
    case Mutation::IndexMoved: return MoveIndex(lines, what);
    case Mutation::OperatorSplit: return SplitOperator(lines, what);
    case Mutation::StrayValue: return StrayValue(lines, what);
    case Mutation::TextByte: return TextByte(lines, what);
    case Mutation::NestedSwitch:
    case Mutation::CommentUnderLabel: return NestedSwitch(kind, lines, what);
    case Mutation::ForStep: return ForStep(lines, what);
    case Mutation::OperatorValueAlone: return OperatorValueAlone(lines, what);
    case Mutation::MinusAfterSubtract: return MinusAfterSubtract(lines, what);
    case Mutation::OperatorFragment: return OperatorFragment(lines, what);
    case Mutation::PointFirstReal: return PointFirstReal(lines, what);
    case Mutation::DecimalCopies: return DecimalCopies(lines, what);
    case Mutation::BlockTwice: return BlockTwice(lines, what);
    case Mutation::ByteOrderMark:
      if (lines.empty()) return false;
      what += "a UTF-8 byte-order mark at the head";
      // The mark is put in front of the first line, so Join leaves it at the head of the text.
      lines[0] = "\xEF\xBB\xBF" + lines[0];
      return true;
    case Mutation::CarriageReturns: {
      // The text is joined with a final LF forced, so that the last line also has an end for
      // LineEnds to change.
      text = Join(lines, true);
      return LineEnds(text, what);
    }
    case Mutation::ZeroByte: {
      const std::size_t at = PickLine(lines, filled);
      if (at == lines.size()) return false;
      // There are size + 1 columns to choose from, so the 0 byte may also land after the line's
      // last byte.
      const std::size_t column = Pick(lines[at].size() + 1);
      what += "a 0 byte at column " + std::to_string(column + 1) + " of " + LineWhat(at, lines[at]);
      lines[at].insert(column, 1, '\0');
      return true;
    }
    case Mutation::UnclosedText: return OpenText(lines, what);
  }
  return false;
}

// Deletes, duplicates, swaps or moves a line that is not blank.
bool ListingMutator::MoveLine(Mutation kind, Lines& lines, std::string& what) {
  // Only lines that are not blank are picked, so a delete or a move always changes what the
  // listing says.
  const auto filled = [](std::size_t, const std::string& line) {
    return line.find_first_not_of(" \t") != std::string::npos;
  };
  const std::size_t at = PickLine(lines, filled);
  if (at == lines.size()) return false;
  const std::string line = lines[at];
  if (kind == Mutation::DeleteLine) {
    what += "deleted " + LineWhat(at, line);
    lines.erase(lines.begin() + static_cast<std::ptrdiff_t>(at));
    return true;
  }
  if (kind == Mutation::DuplicateLine) {
    what += "duplicated " + LineWhat(at, line);
    // The copy is inserted before the original, so the two copies stand next to each other.
    lines.insert(lines.begin() + static_cast<std::ptrdiff_t>(at), line);
    return true;
  }
  // Another line near it: within a few lines, so mostly within its block.
  const std::size_t low = at >= 6 ? at - 6 : 0;
  const std::size_t high = std::min(lines.size() - 1, at + 6);
  std::size_t other = low + Pick(high - low + 1);
  // When the draw hits the line itself, the next line is taken, or the window's first line when
  // there is no next. Only a window of a single line, in a listing of one line, leaves no other
  // line to use.
  if (other == at) other = at + 1 <= high ? at + 1 : low;
  if (other == at) return false;
  if (kind == Mutation::SwapLines) {
    what += "swapped " + LineWhat(at, line) + " and " + LineWhat(other, lines[other]);
    std::swap(lines[at], lines[other]);
  } else {
    what += "moved " + LineWhat(at, line) + " to line " + std::to_string(other + 1);
    // The line is erased first and then inserted at `other` in the shorter vector. With `at` 2 and
    // `other` 5, the line that stood at 5 moves up to 4, and the moved line lands below it, at 5.
    lines.erase(lines.begin() + static_cast<std::ptrdiff_t>(at));
    lines.insert(lines.begin() + static_cast<std::ptrdiff_t>(other), line);
  }
  return true;
}

// Leaves a text open, or opens a quote before a name when the listing has no text.
bool ListingMutator::OpenText(Lines& lines, std::string& what) {
  // A text counts only when it has at least two bytes and ends in its closing ">" or quote, so
  // leaving it open changes the line.
  const auto hasText = [this](std::size_t, const std::string& line) {
    for (const Token& token : TokensOf(family_, line))
      if (token.Text && token.End - token.Begin >= 2 && (line[token.End - 1] == '>' || line[token.End - 1] == '"'))
        return true;
    return false;
  };
  const std::size_t at = PickLine(lines, hasText);
  if (at == lines.size()) {
    // No text: a name opened with a quote.
    const std::size_t named = PickLine(lines, [this](std::size_t, const std::string& line) {
      return TokensOf(family_, line).size() >= 2 && line[0] != '#';
    });
    if (named == lines.size()) return false;
    const Token token = TokensOf(family_, lines[named])[1];
    what += "a quote opened before the second word of " + LineWhat(named, lines[named]);
    lines[named].insert(token.Begin, 1, '"');
    return true;
  }
  std::vector<Token> texts;
  for (const Token& token : TokensOf(family_, lines[at]))
    if (token.Text && token.End - token.Begin >= 2) texts.push_back(token);
  // The closing byte at End - 1 is erased. End counts from 0 and is exclusive, so it equals the
  // 1-based column of that byte that the message shows.
  const Token token = texts[Pick(texts.size())];
  what += "the text closing at column " + std::to_string(token.End) + " left open in " + LineWhat(at, lines[at]);
  lines[at].erase(token.End - 1, 1);
  return true;
}

// The three ways are CR LF for every end, a bare CR for every end, or a single LF turned into a
// bare CR. In the last way, the two lines it joined stay one line for Mutate's split at LF but are
// two lines for SplitListingLines.
bool ListingMutator::LineEnds(std::string& text, std::string& what) {
  const std::size_t way = Pick(3);
  if (way == 2) {
    // One line's end alone.
    std::vector<std::size_t> ends;
    for (std::size_t k = 0; k < text.size(); ++k)
      if (text[k] == '\n') ends.push_back(k);
    if (ends.empty()) return false;
    const std::size_t pick = Pick(ends.size());
    what += "the end of line " + std::to_string(pick + 1) + " a bare CR";
    text[ends[pick]] = '\r';
    return true;
  }
  const std::string end = way == 0 ? "\r\n" : "\r";
  what += way == 0 ? "every line end CR LF" : "every line end a bare CR";
  std::string out;
  for (char c : text) out += c == '\n' ? end : std::string(1, c);
  text = out;
  return true;
}

// Changes an operand of a line: it adds one of a few fixed forms, drops the last operand, or
// retypes one operand as another kind of word.
bool ListingMutator::ChangeOperand(Mutation kind, Lines& lines, std::string& what) {
  const bool assembly = family_ == ListingFamily::Assembly;
  // The operands of a line: its words after the key (after a label and the mnemonic in the
  // assembly listing), but a ";" ending a declaration or a data line.
  const auto operandsOf = [this, assembly](const std::string& line) {
    std::vector<Token> tokens = TokensOf(family_, line);
    std::vector<Token> operands;
    if (tokens.empty() || line[tokens[0].Begin] == '#') return operands;
    std::size_t from = 1;
    if (assembly && IsLabelWord(line.substr(tokens[0].Begin, tokens[0].End - tokens[0].Begin))) from = 2;
    for (std::size_t k = from; k < tokens.size(); ++k)
      if (line.compare(tokens[k].Begin, tokens[k].End - tokens[k].Begin, ";") != 0) operands.push_back(tokens[k]);
    return operands;
  };
  // Name lines and brace lines are never edited. AddOperand may take any other line, while
  // dropping or retyping needs a line that has an operand.
  const auto instruction = [&](std::size_t, const std::string& line) {
    const auto tokens = TokensOf(family_, line);
    if (tokens.empty() || line[tokens[0].Begin] == '#' || line[tokens[0].Begin] == '{' || line[tokens[0].Begin] == '}')
      return false;
    return kind == Mutation::AddOperand || !operandsOf(line).empty();
  };
  const std::size_t at = PickLine(lines, instruction);
  if (at == lines.size()) return false;
  std::string& line = lines[at];
  const std::string before = line;
  const std::vector<Token> operands = operandsOf(line);
  if (kind == Mutation::AddOperand) {
    static const char* const kAssembly[] = {" INT 0x5",     " SHT 0x1",   " HND <Basic.x>",
                                            " STR <added>", " OF7 L0009", " INT"};
    static const char* const kSource[] = {", 0x5", ", \"added\"", " 0x5"};
    static const char* const kObject[] = {" 1", " 0FF", " <added>", " added", " 1,2"};
    std::string add;
    // By default the addition goes after the last operand, or after the last word when there is
    // none.
    std::size_t end = operands.empty() ? TokensOf(family_, line).back().End : operands.back().End;
    if (family_ == ListingFamily::Source) {
      add = kSource[Pick(3)];
      const std::size_t close = line.rfind(')');
      // In the source, an addition that begins with a comma goes before the last ")", so "f(a)"
      // becomes "f(a, 0x5)". The bare " 0x5" is appended after the last word instead.
      if (add[0] == ',' && close != std::string::npos) end = close;
    } else if (assembly) {
      add = kAssembly[Pick(6)];
    } else {
      add = kObject[Pick(5)];
    }
    line.insert(end, add);
    what += "added `" + add + "` to " + LineWhat(at, before);
    return true;
  }
  // Dropping always takes the last operand, while retyping draws any of them.
  const Token token = kind == Mutation::DropOperand ? operands.back() : operands[Pick(operands.size())];
  const std::string word = line.substr(token.Begin, token.End - token.Begin);
  if (kind == Mutation::DropOperand) {
    // The assembly listing's operand is a type and a value: both go, or the value alone.
    std::size_t begin = token.Begin;
    // Half the time in the assembly listing, the last two operands go together, from the type's
    // first byte to the value's end: "PUSH INT 0x5" loses "INT 0x5", and otherwise it loses only
    // "0x5".
    if (assembly && operands.size() >= 2 && Pick(2) == 0) begin = operands[operands.size() - 2].Begin;
    line.erase(begin, token.End - begin);
    what += "dropped `" + before.substr(begin, token.End - begin) + "` from " + LineWhat(at, before);
    return true;
  }
  std::string other;
  static const char* const kTypes[] = {"INT", "SHT", "HND", "STR", "OF7", "DBL"};
  // An assembly type word is swapped for another of the six. The loop ends because the six types
  // are all different.
  if (assembly && std::find(std::begin(kTypes), std::end(kTypes), word) != std::end(kTypes)) {
    do other = kTypes[Pick(6)];
    while (other == word);
  } else if (token.Text) {
    other = word.size() > 2 ? word.substr(1, word.size() - 2) : "0";
    if (other.find_first_of(" \t") != std::string::npos || other.empty()) other = "5";
  } else if (IsHexWord(word) || NumberForm(word, false) != word) {
    other = family_ == ListingFamily::Source ? "\"" + word + "\"" : "<" + word + ">";
  } else {
    // Any other word becomes a number, written in the form the family uses.
    other = family_ == ListingFamily::Source ? "0x1F" : "1F";
  }
  line.replace(token.Begin, token.End - token.Begin, other);
  what += "retyped `" + word + "` as `" + other + "` in " + LineWhat(at, before);
  return true;
}

// In the assembly listing this works on labels. Elsewhere it works on names: a word after a line's
// key, or a data line's string label. RenameLabel gives a new or a reused name, and DuplicateLabel
// gives a name that another line of the same group already has.
bool ListingMutator::ChangeLabel(Mutation kind, Lines& lines, std::string& what) {
  if (family_ == ListingFamily::Assembly) {
    // Labels: a definition "L0009:" at a line's head, a reference as an operand.
    std::vector<std::pair<std::size_t, Token>> uses;
    std::vector<std::string> names;
    for (std::size_t k = 0; k < lines.size(); ++k)
      for (const Token& token : TokensOf(family_, lines[k])) {
        const std::string word = lines[k].substr(token.Begin, token.End - token.Begin);
        if (!IsLabelWord(word)) continue;
        // Renaming may hit any label, whether it is defined or referred to. Giving a label twice
        // only takes definitions, the words that end in ":".
        if (kind == Mutation::RenameLabel || word.back() == ':') uses.emplace_back(k, token);
        if (word.back() == ':') names.push_back(word.substr(0, word.size() - 1));
      }
    if (uses.empty()) return false;
    const auto [at, token] = uses[Pick(uses.size())];
    const std::string before = lines[at];
    const std::string word = before.substr(token.Begin, token.End - token.Begin);
    if (kind == Mutation::RenameLabel) {
      const bool definition = word.back() == ':';
      // Half the time the new name is one the listing already defines, so two definitions or a
      // reference may share it. Otherwise it is L0010 to L0099: Pick(90) gives 0 to 89, which plus
      // 10 gives two digits after "L00".
      std::string name =
          Pick(2) == 0 && !names.empty() ? names[Pick(names.size())] : "L00" + std::to_string(10 + Pick(90));
      // A definition keeps its colon, so that it still reads as a definition.
      if (definition) name += ':';
      lines[at].replace(token.Begin, token.End - token.Begin, name);
      what += "renamed `" + word + "` as `" + name + "` in " + LineWhat(at, before);
      return true;
    }
    // The definition put also on an instruction line of no label.
    const std::size_t other = PickLine(lines, [](std::size_t, const std::string& line) {
      // An instruction line of no label begins with seven blanks and is neither blank nor a
      // comment.
      return line.rfind("       ", 0) == 0 && line.find_first_not_of(' ') != std::string::npos &&
             line[line.find_first_not_of(' ')] != ';';
    });
    if (other == lines.size()) return false;
    what += "put `" + word + "` also on " + LineWhat(other, lines[other]);
    // The word.size() + 1 bytes of the indent are overwritten by the label and a blank: "L0009:"
    // is six bytes, so seven blanks become "L0009: ", and the columns after it do not move.
    lines[other].replace(0, word.size() + 1, word + " ");
    return true;
  }
  // Names: a word after the key (a variable, an element's number, a script, a class or a
  // block's name), or a data line's offset label.
  struct Name {
    std::size_t Line;
    Token Where;
    std::string Group;
  };
  std::vector<Name> names;
  for (std::size_t k = 0; k < lines.size(); ++k) {
    const std::vector<Token> tokens = TokensOf(family_, lines[k]);
    // Lines beginning with "#", "{" or "}" are skipped, as are lines with no word.
    if (tokens.empty() || lines[k][0] == '#' || lines[k][0] == '{' || lines[k][0] == '}') continue;
    const std::string key = lines[k].substr(tokens[0].Begin, tokens[0].End - tokens[0].Begin);
    // In a data listing, a key that holds "_STR" is itself the name, and all such keys form one
    // group.
    if (family_ == ListingFamily::Data && key.find("_STR") != std::string::npos) {
      names.push_back({k, tokens[0], "STR"});
      continue;
    }
    // Every other name is the second word, which must exist and must not be a text.
    if (tokens.size() < 2 || tokens[1].Text) continue;
    const std::string word = lines[k].substr(tokens[1].Begin, tokens[1].End - tokens[1].Begin);
    // In the source, a key holding "." whose second word has no "=" puts the key itself in the
    // "assigned" group.
    if (family_ == ListingFamily::Source && word.find('=') == std::string::npos && key.find('.') != std::string::npos) {
      names.push_back({k, tokens[0], "assigned"});
      continue;
    }
    // A data listing's HEX lines are skipped, so their bytes are never renamed.
    if (family_ == ListingFamily::Data && key == "HEX") continue;
    // In a class listing, every declaration is in one group. Elsewhere a name's group is its
    // line's key, so DuplicateLabel copies a name only between lines with the same key.
    names.push_back({k, tokens[1], family_ == ListingFamily::Class ? "declared" : key});
  }
  if (names.empty()) return false;
  const Name& pick = names[Pick(names.size())];
  const std::string before = lines[pick.Line];
  const std::string word = before.substr(pick.Where.Begin, pick.Where.End - pick.Where.Begin);
  std::string name;
  if (kind == Mutation::RenameLabel) {
    // A string label keeps its part up to "_STR" and gets a new number: "L1_STR_0003" can become
    // "L1_STR_0042".
    if (pick.Group == "STR")
      name = word.substr(0, word.find("_STR") + 4) + "_00" + std::to_string(10 + Pick(90));
    else if (IsHexWord(word))
      name = "0" + std::to_string(3 + Pick(7));
    else
      name = Pick(2) == 0 ? word + "z" : "renamed";
  } else {
    // DuplicateLabel fails when the group has no other line, or when the name drawn is the word
    // itself, since nothing would then change.
    std::vector<const Name*> peers;
    for (const Name& other : names)
      if (other.Group == pick.Group && other.Line != pick.Line) peers.push_back(&other);
    if (peers.empty()) return false;
    const Name& peer = *peers[Pick(peers.size())];
    name = lines[peer.Line].substr(peer.Where.Begin, peer.Where.End - peer.Where.Begin);
    if (name == word) return false;
  }
  lines[pick.Line].replace(pick.Where.Begin, pick.Where.End - pick.Where.Begin, name);
  what += (kind == Mutation::RenameLabel ? "renamed `" : "gave `") + word + "` the name `" + name + "` in " +
          LineWhat(pick.Line, before);
  return true;
}

bool ListingMutator::AddNameLine(Lines& lines, std::string& what) {
  const std::vector<ListingBlockSpan> blocks = BlocksOf(family_, lines);
  if (blocks.empty()) return false;
  // The names to choose from are a fixed few plus every name the listing's own name lines give, so
  // the new line may repeat a name the listing already has.
  std::vector<std::string> names = {"main.app", "basic.cla", "main.pan", "pal.lut", "s1.cpi", "new.lut", "other.pan"};
  for (const std::string& line : lines)
    if (IsNameLine(FirstWord(family_, line))) names.push_back(NameOf(line));
  static const char* const kKeys[] = {"#File   ", "#Script ", "#Module ", "#Volume "};
  // In a script family, #File comes one time in three, and otherwise #Script or #Module. In an
  // object family, any of the four keys comes one time in three, and otherwise #File, so #File is
  // drawn in three quarters of the cases.
  const std::size_t key = IsScriptFamily(family_) ? (Pick(3) == 0 ? 0 : 1 + Pick(2)) : (Pick(3) == 0 ? Pick(4) : 0);
  std::string name = names[Pick(names.size())];
  // #Module and #Volume lines take short names of their own in place of the file name drawn.
  if (key == 2) name = Pick(2) == 0 ? "main" : "menu";
  if (key == 3) name = Pick(2) == 0 ? "vol" : "other";
  const ListingBlockSpan& block = blocks[Pick(blocks.size())];
  // Pick(Last - First) gives 0 to Last - First - 1, so the line goes before one of the block's
  // lines after its opening line, through its last. A block of one line gets it just after itself.
  const std::size_t at = block.First + 1 + Pick(block.Last - block.First);
  const std::string line = kKeys[key] + name;
  what += "added `" + line + "` before line " + std::to_string(at + 1);
  lines.insert(lines.begin() + static_cast<std::ptrdiff_t>(at), line);
  return true;
}

// Copies a whole block, from its first line through its last, and puts the copy directly after
// that block or after the listing's last block.
bool ListingMutator::BlockTwice(Lines& lines, std::string& what) {
  const std::vector<ListingBlockSpan> blocks = BlocksOf(family_, lines);
  if (blocks.empty()) return false;
  const ListingBlockSpan& block = blocks[Pick(blocks.size())];
  const Lines copy(lines.begin() + static_cast<std::ptrdiff_t>(block.First),
                   lines.begin() + static_cast<std::ptrdiff_t>(block.Last) + 1);
  // After itself, or after the last block.
  const std::size_t after = Pick(2) == 0 ? block.Last : blocks.back().Last;
  what += "the block of lines " + std::to_string(block.First + 1) + " to " + std::to_string(block.Last + 1) + " (" +
          block.Object + ") given again after line " + std::to_string(after + 1);
  lines.insert(lines.begin() + static_cast<std::ptrdiff_t>(after) + 1, copy.begin(), copy.end());
  return true;
}

// Makes the block edits of an object family. The two source edits find no place here, so Mutate
// falls back to deleting a line.
bool ListingMutator::ChangeBlock(Mutation kind, Lines& lines, std::string& what) {
  if (kind == Mutation::BetweenBraceAndElse || kind == Mutation::DropValue) return false;  // edits of a source
  if (kind == Mutation::LineOutsideBlocks) return LineOutsideBlocks(lines, what);
  if (kind == Mutation::KeysSwapped) return SwapKeys(lines, what);
  if (kind == Mutation::CornerPastField) return CornerPastField(lines, what);
  const std::vector<ListingBlockSpan> blocks = BlocksOf(family_, lines);
  if (blocks.empty()) return false;
  // Every edit below stays inside one drawn block. If that block has no fitting line the edit
  // fails, even when another block would have had one.
  const ListingBlockSpan& block = blocks[Pick(blocks.size())];
  const auto inBlock = [&block](std::size_t k) { return k >= block.First && k <= block.Last; };
  if (kind == Mutation::ModuleDeleted) {
    const std::size_t at = PickLine(lines, [&](std::size_t k, const std::string& line) {
      return inBlock(k) && FirstWord(family_, line) == "#Module";
    });
    if (at == lines.size()) return false;
    what += "deleted " + LineWhat(at, lines[at]);
    lines.erase(lines.begin() + static_cast<std::ptrdiff_t>(at));
    return true;
  }
  if (kind == Mutation::LongerExtension) {
    const std::size_t at = PickLine(lines, [&](std::size_t k, const std::string& line) {
      return inBlock(k) && IsNameLine(FirstWord(family_, line)) && line.find('.') != std::string::npos;
    });
    if (at == lines.size()) return false;
    const std::string before = lines[at];
    // The line holds a ".", so a byte that is not blank exists. When the name ends in a quote, the
    // letter goes inside it: `#File "main.pan"` becomes `#File "main.panz"`.
    std::size_t end = lines[at].find_last_not_of(" \t");
    if (lines[at][end] == '"') --end;
    lines[at].insert(end + 1, Pick(2) == 0 ? "z" : "X");
    what += "made " + LineWhat(at, before) + " `" + lines[at] + "`";
    return true;
  }
  // The name on the opening line.
  std::string& line = lines[block.First];
  const std::vector<Token> tokens = TokensOf(family_, line);
  // The name on the opening line is its second word, and a block opened with "{" as its second
  // word has none to rename.
  if (tokens.size() < 2 || line.compare(tokens[1].Begin, tokens[1].End - tokens[1].Begin, "{") == 0) return false;
  const std::string before = line;
  const std::string name = line.substr(tokens[1].Begin, tokens[1].End - tokens[1].Begin);
  const std::string renamed = Pick(2) == 0 ? name + "2" : "other";
  line.replace(tokens[1].Begin, tokens[1].End - tokens[1].Begin, renamed);
  what += "renamed `" + name + "` as `" + renamed + "` in " + LineWhat(block.First, before);
  return true;
}

// Puts a line where no block holds it: a "}", two stray words, or a copy of a body line from some
// block.
bool ListingMutator::LineOutsideBlocks(Lines& lines, std::string& what) {
  const std::vector<ListingBlockSpan> blocks = BlocksOf(family_, lines);
  if (blocks.empty()) return false;
  // Before a block, or right after the last one.
  const std::size_t gap = Pick(blocks.size() + 1);
  const std::size_t at = gap < blocks.size() ? blocks[gap].First : blocks.back().Last + 1;
  std::string line;
  const std::size_t way = Pick(3);
  if (way == 0) {
    line = "}";
  } else if (way == 1) {
    line = "stray words";
  } else {
    // A line of a block's body, pasted one line too low or too high.
    const ListingBlockSpan& block = blocks[Pick(blocks.size())];
    const std::size_t from = PickLine(lines, [&](std::size_t k, const std::string& text) {
      const std::string first = FirstWord(family_, text);
      // Only lines strictly inside the block are copied, and never its opening line, its last
      // line, a name line or a "{".
      return k > block.First && k < block.Last && !first.empty() && first[0] != '#' && first != "{";
    });
    if (from == lines.size()) return false;
    line = lines[from];
  }
  what += "put `" + line + "` outside the blocks, before line " + std::to_string(at + 1);
  // Last + 1 may equal the number of lines, and the std::min keeps the insertion point at the end
  // in that case.
  lines.insert(lines.begin() + static_cast<std::ptrdiff_t>(std::min(at, lines.size())), line);
  return true;
}

bool ListingMutator::SwapKeys(Lines& lines, std::string& what) {
  // The records of the listing: a satellite record from its SATNAME, a panel's header and each
  // element from its Widget line, an application's or a class's body whole.
  std::vector<std::vector<std::size_t>> records;
  // Each block begins a record. A SATNAME or Widget line then begins a new record and belongs to
  // it, so a panel's header and each of its elements are separate records. Name lines and braces
  // are left out of every record.
  for (const ListingBlockSpan& block : BlocksOf(family_, lines)) {
    records.emplace_back();
    for (std::size_t k = block.First + 1; k < block.Last; ++k) {
      const std::string first = FirstWord(family_, lines[k]);
      if (first.empty() || first[0] == '#' || first == "{" || first == "}") continue;
      if (first == "SATNAME" || first == "Widget") records.emplace_back();
      records.back().push_back(k);
    }
  }
  std::vector<const std::vector<std::size_t>*> keyed;
  for (const auto& record : records)
    if (record.size() >= 2) keyed.push_back(&record);
  // Only records of two lines or more can have their keys swapped.
  if (keyed.empty()) return false;
  const std::vector<std::size_t>& record = *keyed[Pick(keyed.size())];
  const std::size_t a = record[Pick(record.size())];
  std::size_t b = record[Pick(record.size())];
  // When both draws give the same line, the record's other end is taken. A record of two lines or
  // more always has two different ends.
  if (a == b) b = a == record.front() ? record.back() : record.front();
  if (Pick(2) == 0) {
    what += "swapped " + LineWhat(a, lines[a]) + " and " + LineWhat(b, lines[b]);
    std::swap(lines[a], lines[b]);
    return true;
  }
  // The keys exchanged, each line keeping its values.
  const Token keyA = TokensOf(family_, lines[a])[0], keyB = TokensOf(family_, lines[b])[0];
  const std::string wordA = lines[a].substr(keyA.Begin, keyA.End - keyA.Begin);
  const std::string wordB = lines[b].substr(keyB.Begin, keyB.End - keyB.Begin);
  what += "exchanged the keys of " + LineWhat(a, lines[a]) + " and " + LineWhat(b, lines[b]);
  lines[a].replace(keyA.Begin, keyA.End - keyA.Begin, wordB);
  lines[b].replace(keyB.Begin, keyB.End - keyB.Begin, wordA);
  return true;
}

bool ListingMutator::CornerPastField(Lines& lines, std::string& what) {
  const std::size_t at = PickLine(lines, [this](std::size_t, const std::string& line) {
    const std::string first = FirstWord(family_, line);
    return first == "Width" || first == "Higth" || first == "Origen";
  });
  if (at == lines.size()) return false;
  const std::vector<Token> tokens = TokensOf(family_, lines[at]);
  if (tokens.size() < 2) return false;
  const std::string before = lines[at];
  static const char* const kSizes[] = {"3FF", "3F0", "2D0"};
  static const char* const kCorners[] = {"3FF,3FF", "3F0,010", "010,3F8"};
  const bool origin = FirstWord(family_, before) == "Origen";
  const std::string value = origin ? kCorners[Pick(3)] : kSizes[Pick(3)];
  // Everything from the second word through the last is replaced by one value. An Origen line gets
  // a pair from kCorners, and a Width or Higth line gets a single value from kSizes.
  lines[at].replace(tokens[1].Begin, tokens.back().End - tokens[1].Begin, value);
  what += "set `" + value + "` in " + LineWhat(at, before);
  return true;
}

// Edits a data listing's INDEX line: it deletes it, gives it twice, swaps it with a string line
// below it, or moves it below one.
bool ListingMutator::MoveIndex(Lines& lines, std::string& what) {
  const std::size_t at = PickLine(lines, [this](std::size_t, const std::string& line) {
    return family_ == ListingFamily::Data && FirstWord(family_, line) == "INDEX";
  });
  if (at == lines.size()) return false;
  // The strings below it, up to its block's end.
  std::vector<std::size_t> strings;
  // The string lines are the L1_STR and L2_STR lines below the INDEX, up to the first "}".
  for (std::size_t k = at + 1; k < lines.size() && FirstWord(family_, lines[k]) != "}"; ++k)
    if (FirstWord(family_, lines[k]).rfind("L1_STR", 0) == 0 || FirstWord(family_, lines[k]).rfind("L2_STR", 0) == 0)
      strings.push_back(k);
  const std::size_t way = Pick(4);
  // A table without its index is a table of strings the object can hold; an index below a string
  // or given twice stands where no listing writes one.
  expected_ = way == 0 ? Outcome::Taken : Outcome::Refused;
  // line_ points at the INDEX line, and is moved to the string's line for the swap and the move.
  line_ = at;
  if (way == 0) {
    what += "deleted " + LineWhat(at, lines[at]);
    lines.erase(lines.begin() + static_cast<std::ptrdiff_t>(at));
    return true;
  }
  // With no string below the INDEX, the swap and the move give the line twice instead.
  if (way == 1 || strings.empty()) {
    what += "gave " + LineWhat(at, lines[at]) + " twice";
    lines.insert(lines.begin() + static_cast<std::ptrdiff_t>(at), lines[at]);
    return true;
  }
  const std::size_t string = strings[Pick(strings.size())];
  line_ = string;
  if (way == 2) {
    what += "swapped " + LineWhat(at, lines[at]) + " and " + LineWhat(string, lines[string]);
    std::swap(lines[at], lines[string]);
    return true;
  }
  what += "moved " + LineWhat(at, lines[at]) + " below " + LineWhat(string, lines[string]);
  const std::string index = lines[at];
  // The copy goes in below the string first. The string stands below the INDEX, so that insertion
  // leaves the INDEX's index where it was, and the erase then removes the original.
  lines.insert(lines.begin() + static_cast<std::ptrdiff_t>(string) + 1, index);
  lines.erase(lines.begin() + static_cast<std::ptrdiff_t>(at));
  return true;
}

// Makes the block edits of a script family. Only the source listing can take the two edits of
// statements.
bool ListingMutator::ScriptEdit(Mutation kind, Lines& lines, std::string& what) {
  if (!IsScriptFamily(family_)) return false;
  const bool source = family_ == ListingFamily::Source;
  // The indent is the line's leading tabs, which is how the source listing shows depth.
  const auto indentOf = [](const std::string& line) { return line.substr(0, line.find_first_not_of('\t')); };
  // A statement (or instruction) line of a block's body.
  const auto statement = [source](std::size_t, const std::string& line) {
    const std::size_t first = line.find_first_not_of(" \t");
    if (first == std::string::npos || line[first] == '#' || line[first] == ';' || line[first] == '/') return false;
    // A source statement is a tab-indented line ending in ";". An assembly instruction begins with
    // seven blanks and has no "ENDS".
    if (source) return line[0] == '\t' && line.back() == ';';
    return line.rfind("       ", 0) == 0 && line.find("ENDS") == std::string::npos;
  };
  switch (kind) {
    case Mutation::BetweenBraceAndElse: {
      // After an if's "}": a statement of the script, then an "else {" with its "}".
      if (!source) return false;
      const std::size_t close = PickLine(lines, [&](std::size_t k, const std::string& line) {
        const std::string indent = indentOf(line);
        // A closing line is exactly its indent and "}". Walking up, the nearest line at that same
        // depth (one whose byte after the indent is no tab) must begin with "if", so the "}" is
        // the one that closes an if.
        if (line != indent + "}" || k == 0) return false;
        for (std::size_t up = k; up-- > 0;)
          if (lines[up].rfind(indent, 0) == 0 && lines[up].size() > indent.size() && lines[up][indent.size()] != '\t')
            return lines[up].rfind(indent + "if", 0) == 0;
        return false;
      });
      const std::size_t moved = PickLine(lines, statement);
      if (close == lines.size() || moved == lines.size()) return false;
      const std::string indent = indentOf(lines[close]);
      // A statement drawn from anywhere, taken without its tabs and put at the if's depth.
      const std::string line = indent + lines[moved].substr(lines[moved].find_first_not_of('\t'));
      what += "put `" + line + "` and an else after the } of " + LineWhat(close, lines[close]);
      // The statement goes between the "}" and a new "else {" with its own "}", so the else no
      // longer follows the if's brace.
      lines.insert(lines.begin() + static_cast<std::ptrdiff_t>(close) + 1, {line, indent + "else {", indent + "}"});
      return true;
    }
    case Mutation::DropValue: {
      // "x = 5;" as "x = ", "f(a, b);" as "f(a, ".
      if (!source) return false;
      const std::size_t at = PickLine(lines, [&](std::size_t k, const std::string& line) {
        return statement(k, line) && line.find_first_of("=,") != std::string::npos;
      });
      if (at == lines.size()) return false;
      // The cut is at the last "=" or ",", keeping that byte and a blank: "x = 5;" becomes "x = ",
      // and "f(a, b);" becomes "f(a, ".
      const std::size_t cut = lines[at].find_last_of("=,");
      what += "dropped `" + lines[at].substr(cut + 1) + "` from " + LineWhat(at, lines[at]);
      lines[at].resize(cut + 1);
      lines[at] += ' ';
      return true;
    }
    case Mutation::LineOutsideBlocks: return StatementOutsideBlocks(lines, what);
    case Mutation::ModuleDeleted: {
      const std::vector<ListingBlockSpan> blocks = BlocksOf(family_, lines);
      std::vector<std::size_t> modules;
      for (const ListingBlockSpan& block : blocks)
        for (std::size_t k = block.First; k <= block.Last; ++k)
          if (lines[k].rfind("#Module", 0) == 0) modules.push_back(k);
      if (modules.empty()) return false;
      const std::size_t at = modules[Pick(modules.size())];
      what += "deleted " + LineWhat(at, lines[at]);
      lines.erase(lines.begin() + static_cast<std::ptrdiff_t>(at));
      return true;
    }
    case Mutation::LongerExtension:
    case Mutation::OpeningRenamed: {
      const std::size_t at =
          PickLine(lines, [](std::size_t, const std::string& line) { return line.rfind("#Script ", 0) == 0; });
      if (at == lines.size()) return false;
      const std::string before = lines[at];
      const std::size_t dot = before.find('.');
      // The line needs a "." with at least three bytes after it.
      if (dot == std::string::npos || dot + 4 > before.size()) return false;
      if (kind == Mutation::LongerExtension)
        lines[at].insert(dot + 4, Pick(2) == 0 ? "X" : "z");
      else
        lines[at].replace(8, dot - 8, "n" + std::to_string(Pick(90)));
      what += "made " + LineWhat(at, before) + " `" + lines[at] + "`";
      return true;
    }
    default: return false;
  }
}

bool ListingMutator::StatementOutsideBlocks(Lines& lines, std::string& what) {
  // A statement or instruction line of some block, put before a block, between two or after the
  // last.
  const std::vector<ListingBlockSpan> blocks = BlocksOf(family_, lines);
  if (blocks.empty()) return false;
  const bool source = family_ == ListingFamily::Source;
  // A source copy must end in ";" and may be at any depth. An assembly copy must begin with seven
  // blanks.
  const std::size_t copied = PickLine(lines, [source](std::size_t, const std::string& line) {
    const std::size_t first = line.find_first_not_of(" \t");
    if (first == std::string::npos || line[first] == '#' || line[first] == ';' || line[first] == '/') return false;
    return source ? line.back() == ';' : line.rfind("       ", 0) == 0;
  });
  if (copied == lines.size()) return false;
  const std::size_t gap = Pick(blocks.size() + 1);
  // The copy goes before one of the blocks' opening lines, or just after the last block.
  const std::size_t at = gap == blocks.size() ? blocks.back().Last + 1 : blocks[gap].First;
  what +=
      "put a copy of " + LineWhat(copied, lines[copied]) + " outside the blocks, before line " + std::to_string(at + 1);
  lines.insert(lines.begin() + static_cast<std::ptrdiff_t>(at), lines[copied]);
  return true;
}

}  // namespace zetra_test

namespace zetra_test {
namespace {

// The count of leading tabs. A line made only of tabs gives its size, because npos is capped
// there.
std::size_t TabsOf(const std::string& line) { return std::min(line.find_first_not_of('\t'), line.size()); }

std::string Tabs(std::size_t count) { return std::string(count, '\t'); }

// Drops leading and trailing blanks and tabs. A line of only those gives "".
std::string Trimmed(const std::string& line) {
  const std::size_t first = line.find_first_not_of(" \t");
  if (first == std::string::npos) return {};
  return line.substr(first, line.find_last_not_of(" \t") - first + 1);
}

// A line of a source block's body: the decompile indents every one by a tab at least.
bool IsBodyLine(const std::string& line) { return !line.empty() && line[0] == '\t'; }

// A statement of a source block's body that ends on its line.
bool IsStatementLine(const std::string& line) {
  const std::string text = Trimmed(line);
  return IsBodyLine(line) && !text.empty() && text.back() == ';' && !text.starts_with("//");
}

// A comment line of a source block's body (not a "//#" note).
bool IsCommentLine(const std::string& line) {
  const std::string text = Trimmed(line);
  return IsBodyLine(line) && text.starts_with("//") && !text.starts_with("//#");
}

// The column a line's comment begins at ("//" in the source, ";" in the assembly listing, outside
// its texts), or its size.
std::size_t CommentColumn(ListingFamily family, const std::string& line) {
  const std::vector<Token> tokens = TokensOf(family, line);
  const std::size_t from = tokens.empty() ? 0 : tokens.back().End;
  const std::size_t at = line.find(family == ListingFamily::Assembly ? ";" : "//", from);
  return at == std::string::npos ? line.size() : at;
}

// A byte as a failure message shows it.
std::string ByteWhat(char byte) {
  // The bytes TextByte puts are named in words. Any other byte is shown as a two-digit hexadecimal
  // control byte.
  if (byte == '\t') return "a tab";
  if (byte == '"') return "a quote";
  if (byte == '\\') return "a backslash";
  if (byte == '>') return "a `>`";
  char hex[24];
  std::snprintf(hex, sizeof hex, "the control byte 0x%02X", static_cast<unsigned char>(byte));
  return hex;
}

// Capital hexadecimal digits with no padding: 255 gives "0xFF", and 5 gives "0x5".
std::string Hex(unsigned value) {
  char text[16];
  std::snprintf(text, sizeof text, "0x%X", value);
  return text;
}

}  // namespace

// Operators of two characters parted by a blank, "=" doubled or parted from another "=".
bool ListingMutator::SplitOperator(Lines& lines, std::string& what) {
  // Every edit here is expected to be refused on its line, except one that turns an assignment
  // into a comparison that leaves no value.
  if (family_ != ListingFamily::Source) return false;
  struct Place {
    std::size_t Line, Column, Size;
  };
  std::vector<Place> places;
  for (std::size_t k = 0; k < lines.size(); ++k) {
    const std::string& line = lines[k];
    if (!IsBodyLine(line)) continue;
    // Only the code before the line's comment is scanned, and the bytes of its texts are marked so
    // they are skipped.
    const std::size_t end = CommentColumn(family_, line);
    std::vector<bool> inText(line.size(), false);
    for (const Token& token : TokensOf(family_, line))
      if (token.Text) std::fill(inText.begin() + static_cast<std::ptrdiff_t>(token.Begin),
                                inText.begin() + static_cast<std::ptrdiff_t>(token.End), true);
    for (std::size_t c = 0; c < end; ++c) {
      if (inText[c]) continue;
      // A byte from the set followed by "=" is a two-byte operator, and its "=" is skipped: "a <=
      // b" gives a place at the "<" of size 2. "==" is caught here too, by its first "=". A "=" on
      // its own is a place of size 1.
      const bool pair = c + 1 < end && line[c + 1] == '=' && std::strchr("=!<>+-*:&|^", line[c]) != nullptr;
      if (pair) {
        places.push_back({k, c, 2});
        ++c;
      } else if (line[c] == '=') {
        places.push_back({k, c, 1});
      }
    }
  }
  if (places.empty()) return false;
  const Place place = places[Pick(places.size())];
  std::string& line = lines[place.Line];
  const std::string before = line;
  const std::string op = line.substr(place.Column, place.Size);
  expected_ = Outcome::Refused;
  line_ = place.Line;
  if (place.Size == 2) {
    // "==" as "= =", "+=" as "+ =": two operators where one was.
    line.insert(place.Column + 1, " ");
  } else if (Pick(2) == 0 || !IsStatementLine(line) || Trimmed(line).starts_with("for")) {
    line.replace(place.Column, 1, "= =");
  } else {
    // The assignment made a comparison, whose value nothing takes.
    line.replace(place.Column, 1, "==");
    const std::optional<int> effect = ExpressionStackEffect(Trimmed(line));
    if (!effect || *effect == 0) expected_ = Outcome::Either;
  }
  what += "made `" + op + "` of " + LineWhat(place.Line, before) + " `" + Trimmed(line) + "`";
  return true;
}

// A value alone as a statement: a number, a variable or an expression on a line of its own, or
// an assignment made a comparison. Refused when the tables say it leaves a value.
bool ListingMutator::StrayValue(Lines& lines, std::string& what) {
  if (family_ != ListingFamily::Source) return false;
  // The ways are a number, a variable, an expression, or (in way 3) an assignment made into a
  // comparison. When no line fits way 3, it inserts a number instead.
  const std::size_t way = Pick(4);
  if (way == 3) {
    const std::size_t at = PickLine(lines, [](std::size_t, const std::string& line) {
      const std::string text = Trimmed(line);
      const std::size_t equals = text.find(" = ");
      // Way 3 needs a one-line statement with " = " and no quote, parenthesis or for, so that the
      // comparison stays a plain value.
      return IsStatementLine(line) && equals != std::string::npos && text.find('"') == std::string::npos &&
             text.find('(') == std::string::npos && !text.starts_with("for");
    });
    if (at != lines.size()) {
      const std::string before = lines[at];
      lines[at].replace(lines[at].find(" = "), 3, " == ");
      const std::optional<int> effect = ExpressionStackEffect(Trimmed(lines[at]));
      expected_ = effect && *effect != 0 ? Outcome::Refused : Outcome::Either;
      line_ = at;
      what += "made " + LineWhat(at, before) + " the comparison `" + Trimmed(lines[at]) + "`";
      return true;
    }
  }
  const std::size_t after = PickLine(lines, [](std::size_t, const std::string& line) { return IsStatementLine(line); });
  if (after == lines.size()) return false;
  std::string value;
  if (way == 0 || way == 3) {
    // The number is 0x0 to 0xFF, written as Hex writes it.
    value = Hex(static_cast<unsigned>(Pick(0x100)));
  } else if (way == 1) {
    value = Variable(lines);
  } else {
    const std::string variable = Variable(lines);
    const std::string expressions[] = {"(" + variable + " + 0x1)", "(" + variable + " == 0x5)", "!" + variable,
                                       "-" + variable};
    value = expressions[Pick(4)];
  }
  const std::string statement = value + ";";
  const std::optional<int> effect = ExpressionStackEffect(statement);
  // The same rule is used for every way: refused when the tables give a value left on the stack,
  // else either outcome.
  expected_ = effect && *effect != 0 ? Outcome::Refused : Outcome::Either;
  line_ = after + 1;
  what += "put `" + statement + "` after " + LineWhat(after, lines[after]);
  // The value goes just below the statement, at that statement's depth, and line_ is the new line.
  lines.insert(lines.begin() + static_cast<std::ptrdiff_t>(after) + 1, Tabs(TabsOf(lines[after])) + statement);
  return true;
}

// A byte put in a text or a comment, or a tab at a line's end. In the source a quote ends a
// string, in the assembly listing a ">" ends a text: the line is then malformed and refused. Any
// other byte is what the text or comment holds, written as itself, and taken.
bool ListingMutator::TextByte(Lines& lines, std::string& what) {
  if (!IsScriptFamily(family_)) return false;
  const bool source = family_ == ListingFamily::Source;
  static const char kControls[] = {1, 2, 3, 4, 5, 6, 7, 8, 11, 12, 14, 15, 16, 17, 18, 19, 20,
                                   21, 22, 23, 24, 25, 26, 27, 28, 29, 30, 31};
  const std::size_t way = Pick(6);
  // Ways 0 to 4 give a byte to put in a text or a comment. Way 5 ignores the byte and puts a tab
  // at a line's end.
  const char byte = way == 0   ? '>'
                    : way == 1 ? '"'
                    : way == 2 ? '\\'
                    : way == 3 ? '\t'
                               : kControls[Pick(sizeof kControls)];
  // The texts: a source string of a body line, an assembly STR operand.
  struct Place {
    std::size_t Line;
    Token Where;
  };
  std::vector<Place> texts;
  for (std::size_t k = 0; k < lines.size(); ++k) {
    if (source && !IsBodyLine(lines[k])) continue;
    const std::vector<Token> tokens = TokensOf(family_, lines[k]);
    for (std::size_t t = 0; t < tokens.size(); ++t) {
      const Token& token = tokens[t];
      if (!token.Text || token.End - token.Begin < 2) continue;
      const char open = lines[k][token.Begin], close = lines[k][token.End - 1];
      // Only closed texts are used: quoted source strings on body lines, and assembly <...>
      // operands whose word before begins with "STR".
      const bool closed = source ? open == '"' && close == '"'
                                 : open == '<' && close == '>' && t > 0 &&
                                       lines[k].compare(tokens[t - 1].Begin, 3, "STR") == 0;
      if (closed) texts.push_back({k, token});
    }
  }
  // The comments: a source comment line, an assembly line's comment.
  const std::size_t comment = PickLine(lines, [&](std::size_t, const std::string& line) {
    return source ? IsCommentLine(line) : CommentColumn(family_, line) < line.size();
  });
  const std::size_t statement = PickLine(lines, [&](std::size_t, const std::string& line) {
    return source ? IsStatementLine(line) : line.rfind("       ", 0) == 0 && !Trimmed(line).empty();
  });
  // Taken unless the byte ends a text early, as set below.
  expected_ = Outcome::Taken;
  if (way == 5) {
    // A tab an editor leaves at a line's end: a comment's last byte, or nothing a statement says.
    const std::size_t at = comment != lines.size() && Pick(2) == 0 ? comment : statement;
    if (at == lines.size()) return false;
    what += "a tab put at the end of " + LineWhat(at, lines[at]);
    lines[at] += '\t';
    line_ = at;
    return true;
  }
  const std::size_t where = Pick(3);
  if (where == 0 && !texts.empty()) {
    const Place place = texts[Pick(texts.size())];
    // The byte goes somewhere from just after the opening delimiter to just before the closing
    // one: for "\"ab\"", columns 1 to 3.
    const std::size_t column = place.Where.Begin + 1 + Pick(place.Where.End - place.Where.Begin - 1);
    what += ByteWhat(byte) + " put at column " + std::to_string(column + 1) + " of the text of " +
            LineWhat(place.Line, lines[place.Line]);
    lines[place.Line].insert(column, 1, byte);
    line_ = place.Line;
    // A quote in a source string, or a ">" in an assembly text, closes the text early and leaves
    // the rest of the line malformed.
    if ((source && byte == '"') || (!source && byte == '>')) expected_ = Outcome::Refused;
    return true;
  }
  if (where == 1 && comment != lines.size()) {
    // The byte goes after the comment's marker (two bytes in the source, one in the assembly
    // listing), up to the line's end.
    const std::size_t from = CommentColumn(family_, lines[comment]) + (source ? 2 : 1);
    const std::size_t column = from + Pick(lines[comment].size() - from + 1);
    what += ByteWhat(byte) + " put at column " + std::to_string(column + 1) + " of the comment of " +
            LineWhat(comment, lines[comment]);
    lines[comment].insert(column, 1, byte);
    line_ = comment;
    return true;
  }
  // A comment of its own holding the byte.
  if (statement == lines.size()) return false;
  const std::string line = source ? Tabs(TabsOf(lines[statement])) + "// the " + byte + "start" + byte + " step"
                                  : std::string("; the ") + byte + "start" + byte + " step";
  what += "a comment holding " + ByteWhat(byte) + " put after " + LineWhat(statement, lines[statement]);
  lines.insert(lines.begin() + static_cast<std::ptrdiff_t>(statement) + 1, line);
  line_ = statement + 1;
  return true;
}

// A variable the listing's statements give a number to ("Basic.x = 0x5;"), drawn; "Basic.x" when
// none does.
// An operator's name shortened to a part of it that names nothing else (no operator, system call
// or keyword), in a call put after a statement line: refused by its line.
bool ListingMutator::OperatorFragment(Lines& lines, std::string& what) {
  // A fragment is a prefix of an operator word, from one byte up to one byte short of the whole.
  // It is kept only when it is no operator word or keyword, the system call table has no row of
  // that name, and it does not end in "_". A one-byte word gives no fragment.
  if (family_ != ListingFamily::Source) return false;
  static const char* const kKeywords[] = {"if",  "else", "for",    "while", "do",      "switch", "case",
                                          "int", "char", "short",  "real",  "double",  "void",   "alpha",
                                          "ABS", "Call_Script", "string", "return", "default", "break"};
  const std::vector<std::string> words = OperatorWords();
  const std::string name = words[Pick(words.size())];
  std::vector<std::string> parts;
  for (std::size_t size = 1; size < name.size(); ++size) {
    const std::string part = name.substr(0, size);
    const bool keyword = std::find(std::begin(kKeywords), std::end(kKeywords), part) != std::end(kKeywords);
    if (!NamesAnOperator(part) && !keyword && !zetra::SysCallTable.RowOfName(part) && part.back() != '_')
      parts.push_back(part);
  }
  const std::size_t after = PickLine(lines, [](std::size_t, const std::string& line) { return IsStatementLine(line); });
  if (parts.empty() || after == lines.size()) return false;
  const std::string part = parts[Pick(parts.size())];
  // The fragment is called with a variable and 0x1, either alone or as an assignment's right side.
  // Either way it is expected to be refused on its line.
  const std::string call = part + "(" + Variable(lines) + ", 0x1)";
  const std::string statement = Pick(2) == 0 ? call + ";" : Variable(lines) + " = " + call + ";";
  expected_ = Outcome::Refused;
  line_ = after + 1;
  what += "put `" + statement + "` (`" + name + "` shortened) after " + LineWhat(after, lines[after]);
  lines.insert(lines.begin() + static_cast<std::ptrdiff_t>(after) + 1, Tabs(TabsOf(lines[after])) + statement);
  return true;
}

// A real written with its point first, in an assignment put after a statement line: taken, as the
// real of the usual spelling.
bool ListingMutator::PointFirstReal(Lines& lines, std::string& what) {
  if (family_ != ListingFamily::Source) return false;
  static const char* const kReals[] = {".5", "-.25", ".5e1", ".125E-2", "-.75e+1", ".0625"};
  const std::size_t after = PickLine(lines, [](std::size_t, const std::string& line) { return IsStatementLine(line); });
  if (after == lines.size()) return false;
  // The spellings mix a sign, an exponent and a capital E, all with the point first.
  const std::string statement = Variable(lines) + " = " + kReals[Pick(std::size(kReals))] + ";";
  expected_ = Outcome::Taken;
  line_ = after + 1;
  what += "put `" + statement + "` after " + LineWhat(after, lines[after]);
  lines.insert(lines.begin() + static_cast<std::ptrdiff_t>(after) + 1, Tabs(TabsOf(lines[after])) + statement);
  return true;
}

// Finds each one-line statement of the form "NAME = 0x..." whose name holds a "." and has no
// blank, "(" or quote. Each name is kept once, and one is drawn. Every call draws again, so two
// calls may give the same variable or different ones.
std::string ListingMutator::Variable(const Lines& lines) {
  std::vector<std::string> variables;
  for (const std::string& line : lines) {
    const std::string text = Trimmed(line);
    const std::size_t equals = text.find(" = 0x");
    if (!IsStatementLine(line) || equals == std::string::npos || text.find_first_of(" (\"") < equals) continue;
    const std::string name = text.substr(0, equals);
    if (name.find('.') != std::string::npos && std::find(variables.begin(), variables.end(), name) == variables.end())
      variables.push_back(name);
  }
  return variables.empty() ? std::string("Basic.x") : variables[Pick(variables.size())];
}

ListingMutator::Lines ListingMutator::SwitchLines(const Lines& lines, std::size_t indent, bool comment) {
  Lines out = {Tabs(indent) + "switch(" + Variable(lines) + ") {"};
  // One or two cases, and a default half the time. `commented` is the label to get a comment, and
  // equals `labels` (so matches none) when no comment is wanted.
  const std::size_t cases = 1 + Pick(2);
  const bool withDefault = Pick(2) == 0;
  const std::size_t labels = cases + (withDefault ? 1 : 0);
  const std::size_t commented = comment ? Pick(labels) : labels;
  unsigned number = static_cast<unsigned>(Pick(4));
  for (std::size_t label = 0; label < labels; ++label) {
    // The case values rise: the start is 0 to 3, and each case adds 1 to 3, so a start of 2 with
    // steps of 1 and 3 gives case 0x3 and case 0x7.
    out.push_back(Tabs(indent) + (label < cases ? "case " + Hex(number += 1 + static_cast<unsigned>(Pick(3))) + ":"
                                                : std::string("default:")));
    if (label == commented) out.push_back(Tabs(indent + 1) + "// note " + std::to_string(Pick(1000)));
    // Each label gets one assignment, one tab deeper than the label, and the label sits at the
    // switch line's depth.
    out.push_back(Tabs(indent + 1) + Variable(lines) + " = " +
                  Hex(static_cast<unsigned>(Pick(0x1000))) + ";");
  }
  out.push_back(Tabs(indent) + "}");
  return out;
}

// A switch added inside an if, an else, a loop or a case, in the decompile's layout; with
// CommentUnderLabel a comment first under a label (one of the listing's, or the new switch's).
bool ListingMutator::NestedSwitch(Mutation kind, Lines& lines, std::string& what) {
  if (family_ != ListingFamily::Source) return false;
  expected_ = Outcome::Taken;
  const bool comment = kind == Mutation::CommentUnderLabel;
  // A comment under one of the listing's own labels comes first. With no label in the listing, the
  // new switch carries the comment instead.
  if (comment) {
    const std::size_t label = PickLine(lines, [](std::size_t, const std::string& line) {
      const std::string text = Trimmed(line);
      return IsBodyLine(line) && (text.starts_with("case ") || text == "default:");
    });
    if (label != lines.size()) {
      const std::string line = Tabs(TabsOf(lines[label]) + 1) + "// note " + std::to_string(Pick(1000));
      what += "put `" + Trimmed(line) + "` first under " + LineWhat(label, lines[label]);
      lines.insert(lines.begin() + static_cast<std::ptrdiff_t>(label) + 1, line);
      line_ = label + 1;
      return true;
    }
  }
  // First in a block the listing opens (not a switch's, whose body is its labels).
  const std::size_t opening = PickLine(lines, [](std::size_t, const std::string& line) {
    const std::string text = Trimmed(line);
    // A block opening is a body line ending in "{" or holding "{ //", and neither a switch nor a
    // comment.
    return IsBodyLine(line) && !text.starts_with("switch") && !text.starts_with("//") &&
           (text.back() == '{' || text.find("{ //") != std::string::npos);
  });
  // Half the time the switch goes first inside that block, one tab deeper than its opening line.
  if (opening != lines.size() && Pick(2) == 0) {
    const Lines added = SwitchLines(lines, TabsOf(lines[opening]) + 1, comment);
    what += "a switch put first in the block of " + LineWhat(opening, lines[opening]);
    lines.insert(lines.begin() + static_cast<std::ptrdiff_t>(opening) + 1, added.begin(), added.end());
    line_ = opening + 1;
    return true;
  }
  // A block of its own after a statement, holding the switch.
  const std::size_t after = PickLine(lines, [](std::size_t, const std::string& line) { return IsStatementLine(line); });
  if (after == lines.size()) return false;
  const std::size_t indent = TabsOf(lines[after]);
  const Lines inner = SwitchLines(lines, indent + 1, comment);
  const std::string d = Tabs(indent), in = Tabs(indent + 1);
  const std::string a = Variable(lines), b = Variable(lines);
  Lines added;
  // Otherwise the switch sits inside a new while, do, for, else or case block after a statement.
  // The two variables, `a` and `b`, are drawn separately and may be the same.
  const std::size_t way = Pick(5);
  const auto inside = [&]() { added.insert(added.end(), inner.begin(), inner.end()); };
  if (way == 0) {
    added.push_back(d + "while((" + a + " > 0x5)) {");
    inside();
    added.push_back(in + a + " -= 0x1;");
    added.push_back(d + "}");
  } else if (way == 1) {
    added.push_back(d + "do {");
    inside();
    added.push_back(in + a + " -= 0x1;");
    added.push_back(d + "} while(" + a + ");");
  } else if (way == 2) {
    added.push_back(d + "for(" + a + " = 0x0; " + a + " <= 0x3; " + a + " += 0x1) {");
    inside();
    added.push_back(in + b + " += 0x1;");
    added.push_back(d + "}");
  } else if (way == 3) {
    added.insert(added.end(), {d + "if((" + a + " == 0x3)) {", in + b + " = 0x4;", d + "}", d + "else {"});
    inside();
    added.push_back(in + b + " = 0x5;");
    added.push_back(d + "}");
  } else {
    added.insert(added.end(), {d + "switch(" + a + ") {", d + "case 0x1:"});
    inside();
    added.push_back(in + b + " = 0x6;");
    added.push_back(d + "}");
  }
  static const char* const kBlocks[] = {"a while", "a do", "a for", "an else", "a case"};
  what += "a switch in " + std::string(kBlocks[way]) + " put after " + LineWhat(after, lines[after]);
  lines.insert(lines.begin() + static_cast<std::ptrdiff_t>(after) + 1, added.begin(), added.end());
  line_ = after + 1;
  return true;
}

// A for loop stepping by another sign and size: a header of the listing given a step of another
// sign or size and a relation drawn, or a loop of its own put after a statement. Counting up (or
// by a variable) it is taken as written: a loop tests the relation its header writes and lists
// back with it and with a step that adds the same. Counting down by a number it is refused: its
// code enters the loop only when its start is not above its limit (CBLT), as the compilers write
// it, so it would not run as it reads.
namespace {

// Whether a for header steps by a number that counts down, as C reads it.
bool CountsDown(const std::string& header) {
  const std::optional<ForHeader> read = ForHeaderOf(header);
  return read && read->Step && *read->Step < 0;
}

}  // namespace

bool ListingMutator::ForStep(Lines& lines, std::string& what) {
  if (family_ != ListingFamily::Source) return false;
  static const char* const kRelations[] = {"<", "<=", ">", ">=", "!=", "=="};
  static const char* const kSteps[] = {"+= 0x1",     "+= 0x2",     "+= -1",         "+= -2",
                                       "-= 0x1",     "-= 0x2",     "+= 0x7FFF",     "+= 0x8000",
                                       "+= -0x8000", "-= 0x12345", "+= 0xFFFFFFFE", "+= (-0x3)"};
  const std::string relation = kRelations[Pick(std::size(kRelations))];
  // There are thirteen draws: the twelve fixed steps, and a variable step that CountsDown never
  // takes as counting down.
  const std::size_t drawn = Pick(std::size(kSteps) + 1);
  const std::string step = drawn < std::size(kSteps) ? kSteps[drawn] : "+= " + Variable(lines);
  expected_ = Outcome::Taken;
  const std::size_t header = PickLine(lines, [](std::size_t, const std::string& line) {
    // A header must be a body line that ForHeaderOf reads and that has no comment.
    return IsBodyLine(line) && ForHeaderOf(line).has_value() && line.find("//") == std::string::npos;
  });
  if (header != lines.size() && Pick(2) == 0) {
    // "for(INIT; V REL LIMIT; V += STEP) {" as the decompile writes it.
    std::string& line = lines[header];
    // The positions are the end of the init (`first`), the end of the condition (`second`), the ")
    // {", the blank after the variable in the condition, and the blank after the relation. A
    // header of another shape is left alone.
    const std::size_t first = line.find("; "), second = line.find("; ", first + 2), end = line.rfind(") {");
    const std::size_t blank = line.find(' ', first + 2), limit = line.find(' ', blank + 1);
    if (second == std::string::npos || end == std::string::npos || end < second || limit > second) return false;
    const std::string before = line, variable = line.substr(first + 2, blank - first - 2);
    // With "\tfor(Basic.i = 0x0; Basic.i < 0xA; Basic.i += 0x1) {", the relation ">=" and the step
    // "-= 0x2", the result is "\tfor(Basic.i = 0x0; Basic.i >= 0xA; Basic.i -= 0x2) {". The init
    // and the limit are kept.
    line = line.substr(0, first + 2) + variable + " " + relation + line.substr(limit, second - limit) + "; " +
           variable + " " + step + line.substr(end);
    what += "made " + LineWhat(header, before) + " `" + Trimmed(line) + "`";
    // "-= 0x1" reads as -1, and "+= 0xFFFFFFFE" wraps to -2 in 32 bits, so both are refused. "+=
    // 0x7FFF" counts up and is taken. A draw that leaves the header as it was stays taken.
    expected_ = line != before && CountsDown(line) ? Outcome::Refused : Outcome::Taken;
    line_ = header;
    return true;
  }
  const std::size_t after = PickLine(lines, [](std::size_t, const std::string& line) { return IsStatementLine(line); });
  if (after == lines.size()) return false;
  const std::size_t indent = TabsOf(lines[after]);
  const std::string a = Variable(lines);
  // The loop of its own runs from 0x5 against a limit of 0x1, with the relation and the step
  // drawn, and one assignment inside.
  const Lines added = {Tabs(indent) + "for(" + a + " = 0x5; " + a + " " + relation + " 0x1; " + a + " " + step + ") {",
                       Tabs(indent + 1) + Variable(lines) + " = " + Hex(static_cast<unsigned>(Pick(0x100))) + ";",
                       Tabs(indent) + "}"};
  what += "put `" + Trimmed(added[0]) + "` after " + LineWhat(after, lines[after]);
  // As with the header, the outcome turns only on whether the step counts down.
  expected_ = CountsDown(added[0]) ? Outcome::Refused : Outcome::Taken;
  lines.insert(lines.begin() + static_cast<std::ptrdiff_t>(after) + 1, added.begin(), added.end());
  line_ = after + 1;
  return true;
}

namespace {

// Bytes that continue a word, so an "0x" inside "a0x1", or before "0x5z" or "0x1.5", is not a
// number.
bool NumberByte(char c) { return std::isalnum(static_cast<unsigned char>(c)) || c == '_' || c == '$' || c == '.'; }

// The hexadecimal numbers of a line outside its texts and comment, each [begin, end) and value.
struct HexNumber {
  std::size_t Begin, End;
  unsigned Value;
};
// Quotes are tracked by toggling at each quote byte, and scanning stops at "//". A number needs
// one to eight digits and no word byte on either side. Eight hexadecimal digits always fit an
// unsigned, and `k` then resumes after the number.
std::vector<HexNumber> HexNumbersOf(const std::string& line) {
  std::vector<HexNumber> out;
  bool quoted = false;
  for (std::size_t k = 0; k < line.size(); ++k) {
    if (line[k] == '"') quoted = !quoted;
    if (quoted) continue;
    if (line.compare(k, 2, "//") == 0) break;
    if (line.compare(k, 2, "0x") != 0 || (k > 0 && NumberByte(line[k - 1]))) continue;
    std::size_t end = k + 2;
    while (end < line.size() && std::isxdigit(static_cast<unsigned char>(line[end]))) ++end;
    if (end == k + 2 || end - k > 10 || (end < line.size() && NumberByte(line[end]))) continue;
    out.push_back({k, end, static_cast<unsigned>(std::stoul(line.substr(k + 2, end - k - 2), nullptr, 16))});
    k = end - 1;
  }
  return out;
}

// A plain assignment of a body line: "a = b;", no text, comment or block in it.
bool IsAssignmentLine(const std::string& line) {
  const std::string text = Trimmed(line);
  return IsStatementLine(line) && text.find(" = ") != std::string::npos &&
         text.find_first_of("\"{}") == std::string::npos && text.find("//") == std::string::npos &&
         !text.starts_with("for");
}

}  // namespace

// Copies an assignment, a case label or an if block, with every hexadecimal number written in
// decimal, above the lines it copies. At most one number is changed, so the copy is no exact
// repeat.
bool ListingMutator::DecimalCopies(Lines& lines, std::string& what) {
  if (family_ != ListingFamily::Source) return false;
  // The lines to copy from `first`: the count, 0 when they are no copy of the kind drawn.
  const auto assignments = [&](std::size_t first) -> std::size_t {
    if (!IsAssignmentLine(lines[first])) return 0;
    const bool two = first + 1 < lines.size() && IsAssignmentLine(lines[first + 1]) &&
                     TabsOf(lines[first + 1]) == TabsOf(lines[first]);
    return two ? 2 : 1;
  };
  // A "case 0x..:" label with up to two assignments one tab deeper.
  const auto caseLabel = [&](std::size_t first) -> std::size_t {
    const std::string text = Trimmed(lines[first]);
    if (!IsBodyLine(lines[first]) || !text.starts_with("case 0x") || text.back() != ':') return 0;
    std::size_t count = 1;
    while (count < 3 && first + count < lines.size() && IsAssignmentLine(lines[first + count]) &&
           TabsOf(lines[first + count]) == TabsOf(lines[first]) + 1)
      ++count;
    return count;
  };
  // An "if(...) {" line with one to three assignments one tab deeper, closed by a "}" at the if's
  // depth. The count includes that "}", so an if with two assignments gives 4.
  const auto ifBlock = [&](std::size_t first) -> std::size_t {
    const std::string text = Trimmed(lines[first]);
    // The if's line may carry the note Zetra writes after it ("{ //# _BETTER_ (!a)").
    const std::size_t note = text.find(" //#");
    const std::string code = note == std::string::npos ? text : text.substr(0, note);
    if (!IsBodyLine(lines[first]) || !code.starts_with("if(") || code.back() != '{' ||
        code.find_first_of("\"") != std::string::npos || code.find("//") != std::string::npos)
      return 0;
    std::size_t count = 1;
    while (first + count < lines.size() && count <= 3 && IsAssignmentLine(lines[first + count]) &&
           TabsOf(lines[first + count]) == TabsOf(lines[first]) + 1)
      ++count;
    const bool closed =
        count > 1 && first + count < lines.size() && lines[first + count] == Tabs(TabsOf(lines[first])) + "}";
    return closed ? count + 1 : 0;
  };
  const std::function<std::size_t(std::size_t)> ways[] = {assignments, caseLabel, ifBlock};
  const std::size_t drawn = Pick(3);
  std::size_t first = lines.size(), count = 0, way = drawn;
  // The drawn way is tried first and then the next two in turn. A start line is needed whose
  // lines, as that way counts them, hold a hexadecimal number.
  for (std::size_t tried = 0; tried < 3 && first == lines.size(); ++tried) {
    way = (drawn + tried) % 3;
    first = PickLine(lines, [&](std::size_t k, const std::string&) {
      const std::size_t n = ways[way](k);
      for (std::size_t j = 0; j < n; ++j)
        if (!HexNumbersOf(lines[k + j]).empty()) return true;
      return false;
    });
  }
  if (first == lines.size()) return false;
  // The count is taken again for the line drawn, since PickLine returns only the index.
  count = ways[way](first);
  // The case labels the listing holds, so that a copied label takes a value none of them has.
  std::vector<unsigned> labels;
  for (const std::string& line : lines)
    if (Trimmed(line).starts_with("case 0x"))
      for (const HexNumber& n : HexNumbersOf(line)) labels.push_back(n.Value);
  Lines copies(lines.begin() + static_cast<std::ptrdiff_t>(first),
               lines.begin() + static_cast<std::ptrdiff_t>(first + count));
  // The number that changes: a case label's (a label given twice is no copy), or else any line's
  // value ("= 0x5;", an if's last number), none that may be an index.
  std::vector<std::pair<std::size_t, std::size_t>> changeable;  // line, number
  for (std::size_t j = 0; j < copies.size(); ++j) {
    const std::vector<HexNumber> numbers = HexNumbersOf(copies[j]);
    if (numbers.empty() || (way == 1 && j > 0)) continue;
    const std::string tail = Trimmed(copies[j].substr(numbers.back().End));
    // A case label's number changes only on its label line. Any other line's last number changes
    // only when ";" alone follows it: "Basic.x = 0x5;" qualifies, and "a[0x2] = Basic.y;" does
    // not. An if's line always qualifies through its last number.
    if (tail == ";" || (way != 0 && j == 0)) changeable.emplace_back(j, numbers.size() - 1);
  }
  const auto change =
      changeable.empty() ? std::pair{copies.size(), std::size_t{0}} : changeable[Pick(changeable.size())];
  std::string changed;
  for (std::size_t j = 0; j < copies.size(); ++j) {
    const std::vector<HexNumber> numbers = HexNumbersOf(copies[j]);
    // Numbers are rewritten from the last to the first, so each replacement leaves the offsets of
    // the earlier ones valid.
    for (std::size_t n = numbers.size(); n-- > 0;) {
      unsigned value = numbers[n].Value;
      if (j == change.first && n == change.second) {
        if (way == 1) {
          // A copied label takes 0x100 to 0xFFF, drawn again until no label of the listing has
          // that value. A label given twice would be no copy.
          do value = 0x100 + static_cast<unsigned>(Pick(0xF00));
          while (std::find(labels.begin(), labels.end(), value) != labels.end());
        } else {
          value += 1 + static_cast<unsigned>(Pick(8));
        }
        changed = " (" + copies[j].substr(numbers[n].Begin, numbers[n].End - numbers[n].Begin) + " made " +
                  std::to_string(value) + ")";
      }
      // Every number is written in decimal: "0x1F" becomes "31".
      copies[j].replace(numbers[n].Begin, numbers[n].End - numbers[n].Begin, std::to_string(value));
    }
  }
  static const char* const kWays[] = {"assignments", "a case label", "an if"};
  what += std::string(kWays[way]) + " from " + LineWhat(first, lines[first]) + " copied in decimal above " +
          std::to_string(count) + " line" + (count == 1 ? "" : "s") + changed;
  lines.insert(lines.begin() + static_cast<std::ptrdiff_t>(first), copies.begin(), copies.end());
  line_ = first;
  // Taken as written, unless Zetra's decompile refused the block: then nothing is taken from it.
  expected_ = Outcome::Taken;
  // The search runs from the copies down to the block's "} // End" line, and a "//#Refused"
  // anywhere in that span makes the outcome Either.
  for (std::size_t k = first; k < lines.size() && !lines[k].starts_with("} // End"); ++k)
    if (lines[k].find("//#Refused") != std::string::npos) expected_ = Outcome::Either;
  return true;
}

// An operator that gives a value (one of the operator table's, by its C template) called as a
// statement of its own, after a statement, first in a block or under a case label: its value is
// left on the stack, so it is refused by its line when the tables say it leaves one.
bool ListingMutator::OperatorValueAlone(Lines& lines, std::string& what) {
  if (family_ != ListingFamily::Source) return false;
  // The call goes after a statement, or first in a block or under a label when the line ends in
  // "{" or ":".
  const std::size_t after = PickLine(lines, [](std::size_t, const std::string& line) {
    const std::string text = Trimmed(line);
    return IsStatementLine(line) || (IsBodyLine(line) && !text.starts_with("switch") && !text.starts_with("//") &&
                                     (text.back() == '{' || text.back() == ':'));
  });
  if (after == lines.size()) return false;
  const std::string v = Variable(lines);
  const std::string calls[] = {"gtrigo()",       "len(\"abc\")",       "itos(" + v + ")", "left(\"abc\", 0x1)",
                               "chr$(0x41)",     "val(\"12\")",        "sqr(" + v + ")",  "ascii(\"a\")",
                               "right(\"ab\", 0x1)", "max(" + v + ", 0x3)", "IntToHex(" + v + ")"};
  const std::string statement = calls[Pick(std::size(calls))] + ";";
  const std::optional<int> effect = ExpressionStackEffect(statement);
  expected_ = effect && *effect != 0 ? Outcome::Refused : Outcome::Either;
  // After a block opening or a label, the call goes one tab deeper, so that it lands inside the
  // block.
  const std::size_t indent = TabsOf(lines[after]) + (IsStatementLine(lines[after]) ? 0 : 1);
  line_ = after + 1;
  what += "put `" + statement + "` after " + LineWhat(after, lines[after]);
  lines.insert(lines.begin() + static_cast<std::ptrdiff_t>(after) + 1, Tabs(indent) + statement);
  return true;
}

// "-=" and a minus before a longer expression than a lone value, after a statement: C reads it
// as subtracting the whole right side (x - (-1 + 2)), which a right reader takes as written, never
// as "+=" of the rest (x + (1 + 2)).
bool ListingMutator::MinusAfterSubtract(Lines& lines, std::string& what) {
  if (family_ != ListingFamily::Source) return false;
  const std::size_t after = PickLine(lines, [](std::size_t, const std::string& line) { return IsStatementLine(line); });
  if (after == lines.size()) return false;
  const std::string target = Variable(lines);
  const std::string first = Pick(3) == 0 ? Variable(lines) : Hex(1 + static_cast<unsigned>(Pick(0x20)));
  const std::string second = Pick(3) == 0 ? Variable(lines) : Hex(1 + static_cast<unsigned>(Pick(0x20)));
  // A typical result is "Basic.x -= -0x3 + 0x4;". Each operand is a variable one time in three,
  // and otherwise a number from 0x1 to 0x20.
  const std::string statement = target + " -= -" + first + (Pick(2) == 0 ? " + " : " - ") + second + ";";
  expected_ = Outcome::Taken;
  line_ = after + 1;
  what += "put `" + statement + "` after " + LineWhat(after, lines[after]);
  lines.insert(lines.begin() + static_cast<std::ptrdiff_t>(after) + 1, Tabs(TabsOf(lines[after])) + statement);
  return true;
}

}  // namespace zetra_test
