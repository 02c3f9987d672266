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
};
// The kinds every family draws (DeleteLine to UnclosedText); an older mutator drew these alone.
inline constexpr int kCommonMutationKinds = 15;
inline constexpr int kMutationKinds = 24;

// The kinds an edit of a listing of `family` is drawn from, in the order of the draw.
std::vector<Mutation> KindsOf(ListingFamily family);

// "delete line", "give a block twice", ...
const char* MutationName(Mutation kind);

struct MutatedListing {
  std::string Text;
  Mutation Kind = Mutation::DeleteLine;  // the edit made (another than asked when that one found no place)
  std::string What;                      // the edit in words: the lines it touched and how
};

class ListingMutator {
 public:
  // `kinds`: kMutationKinds draws from KindsOf(family); a number up to kCommonMutationKinds draws
  // from that many first kinds of Mutation, as an older mutator did (a seed it found a fault with
  // makes the same edit again with its number).
  ListingMutator(ListingFamily family, std::uint32_t seed, int kinds = kMutationKinds);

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

  std::size_t Pick(std::size_t count);
  // A line index of `lines` that `wanted` accepts, or lines.size().
  template <typename Wanted>
  std::size_t PickLine(const Lines& lines, Wanted wanted);

  ListingFamily family_;
  std::mt19937 random_;
  int kinds_;
};

}  // namespace zetra_test
