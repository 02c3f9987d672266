#pragma once
// Structural edits of Zetra's listings, as a careless hand or another editor makes them: lines
// deleted, duplicated, swapped or moved; an operand added, dropped or given another type; a label
// or name renamed or given twice; a name line added; a block given twice; a byte-order mark, CR
// line ends, a 0 byte or a text left open. Each edit is drawn from a seed, so a listing mutated
// with the same seed is mutated alike, and says what it did in words a failure message can carry.
// The blocks of a listing, named by their module and file, and the meaning of a block (what a
// reader of the family must take from it) serve the checks of the edited listings.
#include <cstdint>
#include <random>
#include <string>
#include <vector>

namespace zetra_test {

// The families of listings: ".dat", ".var", ".pas", ".aps", the source ".ccc" and the assembly
// ".cod".
enum class ListingFamily { Data, Class, Panel, App, Source, Assembly };

// The listing's extension (".pas").
const char* ExtensionOf(ListingFamily family);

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
};
inline constexpr int kMutationKinds = 15;

// "delete line", "give a block twice", ...
const char* MutationName(Mutation kind);

struct MutatedListing {
  std::string Text;
  Mutation Kind = Mutation::DeleteLine;  // the edit made (another than asked when that one found no place)
  std::string What;                      // the edit in words: the lines it touched and how
};

class ListingMutator {
 public:
  ListingMutator(ListingFamily family, std::uint32_t seed);

  // `text` with one edit of a kind drawn from the seed.
  MutatedListing Mutate(const std::string& text);
  // `text` with one edit of `kind`; when the listing holds no place for it, a line is deleted.
  MutatedListing Mutate(const std::string& text, Mutation kind);

 private:
  using Lines = std::vector<std::string>;

  bool Apply(Mutation kind, Lines& lines, std::string& text, std::string& what);
  bool ChangeOperand(Mutation kind, Lines& lines, std::string& what);
  bool ChangeLabel(Mutation kind, Lines& lines, std::string& what);
  bool AddNameLine(Lines& lines, std::string& what);
  bool BlockTwice(Lines& lines, std::string& what);
  bool LineEnds(std::string& text, std::string& what);

  std::size_t Pick(std::size_t count);
  // A line index of `lines` that `wanted` accepts, or lines.size().
  template <typename Wanted>
  std::size_t PickLine(const Lines& lines, Wanted wanted);

  ListingFamily family_;
  std::mt19937 random_;
};

// One block of a listing: its lines (0-based, `Last` included) and the object it names,
// "module/file" ("" when it names none, or more than one: a name line given twice, or a block left
// open into the next).
struct ListingBlockSpan {
  std::size_t First = 0;
  std::size_t Last = 0;
  std::string Object;
  bool Closed = false;
};

// The listing's lines: split at LF, CR LF or a bare CR, a UTF-8 byte-order mark dropped.
std::vector<std::string> SplitListingLines(const std::string& text);

// The blocks of a listing of `family`, in order.
std::vector<ListingBlockSpan> BlocksOf(ListingFamily family, const std::vector<std::string>& lines);

// What a block says, line by line, as its family's reader must take it: comments, blanks, braces
// and the lines that place the object ("#CRC32", "#Volume", "#Module") dropped, keywords in
// capitals, numbers by value, texts by their bytes; the lines a family may give in any order
// (name lines, an application's lines but its classes, a panel's keys within its header or an
// element, its fonts) sorted; labels the reader passes over (an object block's name on its opening
// line, a panel element's number, a string's offset) left out; a data block's bytes as one line
// but in an image or icon library, whose lines are rows; a source block as its statements; in the
// assembly listing, labels by the instruction they stand on.
std::vector<std::string> BlockMeaning(ListingFamily family, const std::vector<std::string>& lines,
                                      const ListingBlockSpan& block);

}  // namespace zetra_test
