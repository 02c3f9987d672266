#pragma once
// Reading back before writing: the object a block built is listed again, in memory, with the code
// that writes the family's listing, and compared with the block as it was read, field by field:
// numbers by value, texts and names by their bytes, keys as written; blanks and comments do not
// count, nor the lines a family's listing may give in any order or leave out at their defaults
// (each family says which). A difference refuses the block with error E0040, naming the listing,
// the line and the first field that differs: that object is not written, the others are.
#include <string>
#include <vector>

#include "zetra/codecs/ListingBlocks.h"

namespace zetra {

// One field of a block: its key and its values as compared.
struct BlockField {
  int Line = 0;  // the block's line it stands on (0 for the fields of the object listed again)
  std::string Key;
  std::vector<std::string> Values;  // words as written, numbers as NumberValue gives them, texts as "<" and their bytes
};

// The field of one listing line: its first word is the key, then every word and text up to the
// line's end or a comment (a word beginning with ";" or "//"), words as written. A text stands
// between "<" and ">" or is quoted (a quoted name too), and is kept as "<" and its bytes; with
// `backslashPairs`, "\n" and "\f" in an angle text give a line break and ">". A comment line
// gives an empty key.
BlockField FieldOfLine(const ListingLineText& line, bool backslashPairs = false);

// Every word value of the field (from the value `from` on) as NumberValue gives it.
void AsNumbers(BlockField& field, std::size_t from = 0);
// Every value of the field as a name: a quoted one as its bytes, a word as written.
void AsNames(BlockField& field);
// Whether a field's values are all "0" (numbers as NumberValue gives them).
bool AllZero(const BlockField& field);

// A word that is a hexadecimal number (either case, any leading zeros) as one form: upper case
// without leading zeros ("0A" and "a" give "A"); any other word as it stands.
std::string NumberValue(const std::string& word);

// The lines of a block body listed again (its object's lines without the header lines): every
// line but blank and comment lines and the closing "}".
std::vector<ListingLineText> BodyLines(const std::string& listedBody);

// Compares the block's fields with those of its object listed again; false, after refusing the
// block with E0040 at the first difference, when they differ. The message tells a field the
// object lost or gained from one in another's place within the group of fields the difference
// stands in (a field of key `groupKey` begins a group: a panel's "Widget").
bool SameFields(const BuildReporter& reporter, const ListingBlock& block, const std::vector<BlockField>& listed,
                const std::vector<BlockField>& readBack, const std::string& groupKey = {});

}  // namespace zetra
