#pragma once
// The object listings read back block by block: a listing is split into its lines (a carriage
// return before a line feed is dropped), the lines into blocks, and every closed block is built
// into an object and written by the rule of every compile pass. A word that ends its line ends
// that line: a ";" word or "//" skips only the rest of its own line, never the next one. A block
// that is not closed by its "}" (a listing cut short) is reported and never built.
#include <cstdint>
#include <cstdio>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "zetra/core/ListingNumber.h"
#include "zetra/core/ListingObjects.h"
#include "zetra/core/ObjectWriter.h"
#include "zetra/core/RunContext.h"

namespace zetra {

struct ListingLineText {
  int Number = 0;  // 1-based line of the listing
  std::string Text;
};

// The lines of a listing held in memory, numbered from 1: each ends at LF, CR LF or a bare CR
// (SplitLines).
std::vector<ListingLineText> SplitListingLines(const std::string& text);

// The first word of a line; empty for a blank line or a comment line (a first word beginning
// with ";" or being "//").
std::string FirstWordOf(const std::string& line);

// Whether a block's opening line holds its keyword, at most one name and "{", and a comment,
// nothing else: a word after them is refused, never passed over.
bool OpeningLineIsWhole(const std::string& line);

// A header line whose value its field cannot hold: the block it stands in is not built.
struct HeaderProblem {
  int Line = 0;
  int Code = 0;  // the error: error::kBadNumber for a number, error::kSyntax for a name
  std::string Detail;
};

struct ListingBlock {
  ListingLineText Start;                   // the line that opened the block
  std::vector<ListingLineText> Lines;      // the lines between the opening line and "}"
  RebuiltBlock Header;                     // "#Volume", "#Module", "#File", "#CRC32"
  std::optional<std::uint32_t> Canonical;  // "#Canon": the CRC-32 this block builds to when untouched
  std::vector<HeaderProblem> Problems;     // header lines that could not be taken
  bool Closed = false;
  bool ListsCrc = false;  // a "#CRC32" line stands in it
  int EndLine = 0;
};

// Splits lines into blocks: a block opens at a line whose first word satisfies `opens` and closes
// at a line whose first word is "}". A line that opens a block inside an open one ends the open
// one unclosed (a block whose "}" was lost is never run into the next). Lines outside blocks go
// to `outside` when given. A header line given twice in a block, a "#Script" line (the script
// listings' name line) and a line holding a 0 byte are problems of the block.
std::vector<ListingBlock> SplitBlocks(const std::vector<ListingLineText>& lines,
                                      const std::function<bool(const std::string&)>& opens,
                                      std::vector<ListingLineText>* outside = nullptr);

// Reports a numbered message against a listing, or nothing while a decompiler checks its own block.
// One reporter serves one block: Refuse reports an error that keeps the block's object from being
// written, whatever the builder returns.
struct BuildReporter {
  RunContext& Run;
  std::string Listing;
  bool Silent = false;
  mutable bool Refused = false;
  mutable int Refusals = 0;
  void Report(int line, MessageKind kind, int code, const std::string& detail = {}) const {
    if (!Silent) Run.Diag.Report(Listing, line, kind, code, detail.empty() ? nullptr : detail.c_str());
  }
  // An error the block is not written for: the listing, its line and the word are named.
  void Refuse(int line, int code, const std::string& detail) const {
    Report(line, MessageKind::Error, code, detail);
    Refused = true;
    ++Refusals;
  }
  // An error the listing of the block's object reports as well (E0030 of a panel, E0031 of an icon
  // library, ...): the compile refuses it alike; a decompiler checking its own block reports it of
  // the object itself, so nothing is done then.
  void RefuseListed(int line, int code, const std::string& detail) const {
    if (!Silent) Refuse(line, code, detail);
  }
  // A number its field cannot hold (error::kBadNumber); `key` is the line's keyword, named before it.
  void RefuseNumber(int line, const std::string& key, std::string_view word, const NumberField& field) const {
    Refuse(line, error::kBadNumber, key.empty() ? NumberProblem(word, field) : key + " " + NumberProblem(word, field));
  }
  // A line that is none of the block's forms (error::kSyntax with the line).
  void RefuseLine(int line, const std::string& text, const std::string& why = {}) const;
};

// The value of `word` for `field`, or no value after RefuseNumber.
std::optional<std::int64_t> CheckedNumber(const BuildReporter& reporter, int line, const std::string& key,
                                          std::string_view word, const NumberField& field);

// Messages a decompiler finds while it writes a block, printed once the block is complete: a
// "#Canon" line added to the block's header moves the lines after it by one.
class PendingReports {
 public:
  void Add(int line, MessageKind kind, int code) { items_.push_back({line, kind, code}); }
  bool Empty() const { return items_.empty(); }
  void Emit(RunContext& run, const std::string& listing, const std::string& detail, int shift) const {
    for (const Item& item : items_) run.Diag.Report(listing, item.Line + shift, item.Kind, item.Code, detail.c_str());
  }

 private:
  struct Item {
    int Line;
    MessageKind Kind;
    int Code;
  };
  std::vector<Item> items_;
};

// Builds one object from a block; no value when the block cannot be built (reported).
using BlockBuilder = std::function<std::optional<std::vector<std::uint8_t>>(const ListingBlock&, const BuildReporter&)>;

// What a family adds to the compile pass of its listing.
struct ObjectListingHooks {
  // The detail of E0023 for a block without "#File" (the path built so far when not given).
  std::function<std::string(const ListingBlock&)> MissingFileDetail;
  // Called once every block is built and before any object is written, with the objects the
  // blocks took (in their order): false writes none of them (the hook reports why), as when they
  // pass a limit of the run together.
  std::function<bool(const std::vector<HeldObject>&)> BeforeWriting;
  // Called once the listing is read and its objects written, for every block in its order: with
  // the bytes its object now holds when the block was taken (written, or unchanged), else null
  // (refused, or its object could not be written).
  std::function<void(const ListingBlock&, const std::vector<std::uint8_t>*)> Settled;
};

// The compile pass of one object listing of `family` ('d', 'v', 'p' or 'a'): reads it whole (a
// byte-order mark skipped, every line end taken, UTF-16 refused), builds every closed block and
// writes the objects whose CRC-32 changed or that the volume does not hold (all with `writeAll`,
// but for an untouched block whose "#Canon" says it does not hold all of its object's bytes:
// warning W0040, not written). A block is whole: its opening line, the name line of an object the
// family's pass lists (ListingObjects), its "#Module" line and its closing "}"; an opening line
// that names the object (not a class's) names the one of its "#File" line. A line outside every
// block that is not blank or a comment is E0019, and the blocks beside it are not written (the
// line may be one of theirs). The objects are written once the listing is read to its end: an
// object two blocks name is refused. A refused block writes nothing, whatever the error. An object
// over 65,536 bytes gets E0018 and is not written; a block without "#File" gets E0023; a cut block
// gets E0019 with its first line; a listing with text and no block at all gets E0019. The family
// may keep every object from being written once all are built (ObjectListingHooks::BeforeWriting).
void CompileObjectListing(RunContext& run, std::FILE* listing, const std::string& listingName, char family,
                          const std::function<bool(const std::string&)>& opens, const BlockBuilder& build,
                          bool writeAll, const ObjectListingHooks& hooks = {});

// The "#Canon" line a decompiler adds when its block does not build back to the object's bytes:
// an untouched block is then known by the CRC-32 it builds to, and rebuilds nothing. Empty when
// the block builds back exactly (the normal case).
std::string CanonicalLine(RunContext& run, const std::string& blockText,
                          const std::function<bool(const std::string&)>& opens, const BlockBuilder& build,
                          const std::vector<std::uint8_t>& original);

}  // namespace zetra
