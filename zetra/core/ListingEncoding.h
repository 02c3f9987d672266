// How the bytes of a listing file become the lines every listing reader takes, whoever saved
// the file: a UTF-8 byte-order mark at its head (Windows editors write one) is skipped, a line
// ends at a line feed, a carriage return and line feed, or a carriage return alone (an editor
// of old Macintosh habits), and a listing saved as UTF-16 is refused as a whole (its every
// second byte is 0: no word of it reads as written). The one rule of every listing, the object
// listings and the script listings alike.
#pragma once
#include <cstddef>
#include <cstdio>
#include <string>
#include <string_view>
#include <vector>

namespace zetra {

// What the head of a listing holds.
struct ListingHead {
  std::size_t MarkLength = 0;  // bytes of a UTF-8 byte-order mark to skip
  bool Utf16 = false;          // a UTF-16 text (a byte-order mark of it, or a 0 byte beside the first letter)
};

// Judges the first bytes of a listing (at least the first four, when the file holds them).
ListingHead ReadListingHead(std::string_view head);

// Reads the head of a listing opened for reading and leaves the file just after a byte-order
// mark (or where it was). False, with `problem` saying why, for a UTF-16 listing: nothing of it
// is to be read.
bool SkipListingHead(std::FILE* file, std::string& problem);

// Makes every line end of a text a single line feed: a carriage return and line feed, or a
// carriage return alone. Applied to a text read a piece at a time, it carries what it needs
// from the end of one piece to the next (a carriage return whose line feed is the next piece's
// first byte).
class LineEndFolder {
 public:
  // Folds `size` bytes at `data` in place; returns how many are left.
  std::size_t Fold(char* data, std::size_t size);

 private:
  bool afterReturn_ = false;
};

// The whole text of a listing as its readers take it: the byte-order mark dropped and the line
// ends folded. False, with `problem`, for a UTF-16 text.
bool DecodeListingText(std::string& text, std::string& problem);

// The lines of a text held whole: each ends at a line feed, a carriage return and line feed, or a
// carriage return alone (the line ends are not kept); text after the last line end is a line too.
std::vector<std::string> SplitLines(std::string_view text);

}  // namespace zetra
