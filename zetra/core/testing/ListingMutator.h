#pragma once
// Structural edits of Zetra's listings, as a careless hand or another editor makes them: lines
// deleted, duplicated, swapped or moved; an operand added, dropped or given another type; a label
// or name renamed or given twice; a name line added; a block given twice; a byte-order mark, CR
// line ends, a 0 byte or a text left open. Each edit is drawn from a seed, so a listing mutated
// with the same seed is mutated alike, and says what it did in words a failure message can carry.
#include <cstdint>
#include <random>
#include <string>
#include <vector>

#include "zetra/core/testing/ListingMeaning.h"

namespace zetra_test {

enum class Mutation {
  DeleteLine,
  DuplicateLine,
  SwapLines,
  MoveLine,
  AddOperand,
  DropOperand,
  RetypeOperand,
  RenameLabel,
  DuplicateLabel,
  AddNameLine,
  BlockTwice,
  ByteOrderMark,
  CarriageReturns,
  ZeroByte,
  UnclosedText,
  // Edits of a block's structure and names, as users make them. Each family draws those that fit
  // its listings, after the kinds above (KindsOf): the script listings the first six, the object
  // listings LineOutsideBlocks to CornerPastField, the data listing IndexMoved as well.
  BetweenBraceAndElse,  // a statement line put between an if's "}" and an "else {" added after it
  DropValue,            // a statement's value deleted with its ";"
  LineOutsideBlocks,    // a line between blocks, before the first or after the last
  ModuleDeleted,        // a block's "#Module" line deleted
  LongerExtension,      // a letter added to a name line's file name ("main.panz", "s1.cpiX")
  OpeningRenamed,       // the name on a block's opening line changed
  KeysSwapped,          // two lines of a keyed record swapped, or their keys exchanged
  CornerPastField,      // a panel element's size or origin taking its corner past 3FF
  IndexMoved,           // a string table's INDEX moved below a string, swapped with one, deleted or given twice
  // Edits inside a statement or a text, each with the outcome a right reader gives it (Expected):
  // the source listing draws them all, the assembly listing TextByte, after the kinds above.
  OperatorSplit,  // an operator doubled or parted by a blank: "=" as "= =" or "==", "==" as "= =", "+=" as "+ ="
  StrayValue,     // a value alone as a statement ("0x7;", "Basic.x;"), or an assignment made a comparison
  TextByte,       // a ">", a quote, a backslash, a tab (also at a line's end) or a control byte in a text or comment
  NestedSwitch,   // a switch added inside an if, an else, a loop or a case
  CommentUnderLabel,   // a comment put first under a case or default label
  ForStep,             // a for step of another sign or size (-1, -2, -=, an int, a variable), its relation drawn;
                       // refused where it counts down by a number (its code enters the loop by CBLT)
  OperatorValueAlone,  // an operator that gives a value called as a statement: "len(\"abc\");"
  MinusAfterSubtract,  // "-=" with a minus before a longer expression: "Basic.x -= -0x1 + 0x2;"
  OperatorFragment,    // an operator's name shortened to a part of it ("ma(" for "max(")
  PointFirstReal,      // a real written with its point first (".5", "-.25", ".5e1")
  // Drawn by name only (the held-out rounds through Vespera's stores and jobs), by no family yet:
  DecimalCopies,  // lines copied in decimal above the like lines they copy, one number changed
};
// The kinds every family draws (DeleteLine to UnclosedText); an older mutator drew these alone.
inline constexpr int kCommonMutationKinds = 15;
// The kinds of Mutation.
inline constexpr int kMutationKinds = 35;

// The kinds an edit of a listing of `family` is drawn from, in the order of the draw: the common
// ones, then the family's own, each added kind after those before it, so that a seed drawn from the
// first n kinds of a family draws the same kind while more are added.
std::vector<Mutation> KindsOf(ListingFamily family);
// The kinds of KindsOf(family) that a right reader must take or must refuse, whatever the edit
// finds (the edits inside a statement or a text, and a string table's INDEX moved).
std::vector<Mutation> JudgedKindsOf(ListingFamily family);

// What a right reader does with an edit.
enum class Outcome {
  Either,   // refuses it by name with the volume unchanged, or takes it as written
  Taken,    // takes it as written: the objects it changes list again as the edited blocks say
  Refused,  // refuses it with an error naming its line, and changes nothing
};
const char* OutcomeName(Outcome outcome);

// "delete line", "give a block twice", ...
const char* MutationName(Mutation kind);

struct MutatedListing {
  std::string Text;
  Mutation Kind = Mutation::DeleteLine;  // the edit made (another than asked when that one found no place)
  std::string What;                      // the edit in words: the lines it touched and how
  Outcome Expected = Outcome::Either;    // what a right reader does with it, from the text alone
  std::size_t Line = std::string::npos;  // the line the edit made or changed (0-based), a refusal names
};

class ListingMutator {
 public:
  // `kinds`: 0 draws from KindsOf(family); a number draws from that many first kinds of it, as an
  // older mutator did (a seed it found a fault with makes the same edit again with its number).
  ListingMutator(ListingFamily family, std::uint32_t seed, int kinds = 0);

  // `text` with one edit of a kind drawn from the seed.
  MutatedListing Mutate(const std::string& text);
  // `text` with one edit of `kind`; when the listing holds no place for it, a line is deleted.
  MutatedListing Mutate(const std::string& text, Mutation kind);

 private:
  using Lines = std::vector<std::string>;

  bool Apply(Mutation kind, Lines& lines, std::string& text, std::string& what);
  bool MoveLine(Mutation kind, Lines& lines, std::string& what);
  bool OpenText(Lines& lines, std::string& what);
  bool ChangeOperand(Mutation kind, Lines& lines, std::string& what);
  bool ChangeLabel(Mutation kind, Lines& lines, std::string& what);
  bool AddNameLine(Lines& lines, std::string& what);
  bool BlockTwice(Lines& lines, std::string& what);
  bool LineEnds(std::string& text, std::string& what);
  // The script listings' edits (BetweenBraceAndElse to OpeningRenamed).
  bool ScriptEdit(Mutation kind, Lines& lines, std::string& what);
  bool StatementOutsideBlocks(Lines& lines, std::string& what);
  // The object listings' edits (LineOutsideBlocks to CornerPastField).
  bool ChangeBlock(Mutation kind, Lines& lines, std::string& what);
  bool LineOutsideBlocks(Lines& lines, std::string& what);
  bool SwapKeys(Lines& lines, std::string& what);
  bool CornerPastField(Lines& lines, std::string& what);
  bool MoveIndex(Lines& lines, std::string& what);
  // The edits inside a statement or a text (OperatorSplit to CommentUnderLabel); each sets
  // expected_ and line_.
  bool SplitOperator(Lines& lines, std::string& what);
  bool StrayValue(Lines& lines, std::string& what);
  bool TextByte(Lines& lines, std::string& what);
  bool NestedSwitch(Mutation kind, Lines& lines, std::string& what);
  bool ForStep(Lines& lines, std::string& what);
  // One or two assignments, a case label with the assignments under it, or an if holding
  // assignments, copied above themselves with their numbers in decimal and one changed.
  bool DecimalCopies(Lines& lines, std::string& what);
  bool OperatorValueAlone(Lines& lines, std::string& what);
  bool MinusAfterSubtract(Lines& lines, std::string& what);
  bool OperatorFragment(Lines& lines, std::string& what);
  bool PointFirstReal(Lines& lines, std::string& what);
  // A switch at `indent` tabs: a case or two and a default now and then; with `comment`, a comment
  // first under one of its labels.
  Lines SwitchLines(const Lines& lines, std::size_t indent, bool comment);
  // A variable the listing's statements give a number to, drawn.
  std::string Variable(const Lines& lines);

  std::size_t Pick(std::size_t count);
  // A line index of `lines` that `wanted` accepts, or lines.size().
  template <typename Wanted>
  std::size_t PickLine(const Lines& lines, Wanted wanted);

  ListingFamily family_;
  std::mt19937 random_;
  int kinds_;
  Outcome expected_ = Outcome::Either;
  std::size_t line_ = std::string::npos;
};

}  // namespace zetra_test
