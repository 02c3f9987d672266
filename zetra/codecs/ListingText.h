#pragma once
// Texts and words of the object listings (".var", ".aps", ".pas", ".dat"): how a name or a free
// text is written so that it reads back byte for byte, and a scanner over one listing line. A text
// or a quoted word is read only when it is closed on its line: one left open is refused by the
// readers, never taken as closed at the line's end.
//
// A word is written as it stands when it is one plain word (no blank or control byte, not empty,
// not beginning with a double quote); any other word is written quoted: between double quotes,
// with "\\", "\"", "\n", "\r", "\t" and "\xHH" for the other control bytes. Free texts stand
// between "<" and ">" unless they hold a ">" or a control byte; then they are quoted the same way.
// Readers take a quoted word or text wherever a plain one may stand.
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "zetra/core/ListingNumber.h"
#include "zetra/core/ListingWords.h"

namespace zetra {

// "<text>" when the text holds no ">" nor control byte, else its quoted form.
std::string AngleText(std::string_view text);
// "%02X " for every byte.
std::string HexBytes(const std::uint8_t* bytes, std::size_t count);

// Scans one listing line (without its line end).
class LineScanner {
 public:
  explicit LineScanner(std::string_view line) : line_(line) {}

  // The next word (a quoted word is decoded); false at the end of the line. `quoted` tells whether
  // the word was quoted. A quoted word without its closing quote is given as far as it goes, and
  // Unclosed() tells it.
  bool Word(std::string& word, bool* quoted = nullptr);
  // The next free text: a quoted text, or what stands between the next "<" and the first ">"
  // after it. With `backslashPairs`, "\n" in an angle text gives a line break and "\f" a ">"
  // (other backslash pairs are kept). False when the line holds neither form, or when the text
  // is not closed (a "<" without its ">", a quote without its closing quote: Unclosed() tells
  // it), never a text taken as closed at the line's end.
  bool Text(std::string& text, bool backslashPairs = false);
  // Whether a quoted word or a text of the line was left without its closing quote or ">".
  bool Unclosed() const { return unclosed_; }
  // Why a line gave no text where its key takes one, for the refusal.
  std::string TextProblem() const {
    return unclosed_ ? "(a text without its closing > or quote)" : "(a text stands between < and >)";
  }
  // Hexadecimal byte values up to the first word that is none; false when a word was not
  // hexadecimal (the values before it are kept) is not an error: returns how many were read.
  std::size_t HexValues(std::vector<std::uint8_t>& bytes);
  // Whether nothing but blanks and a comment (";" or "//" and what follows) is left of the line.
  bool OnlyCommentLeft();
  // What is left of the line.
  std::string_view Rest() const { return line_.substr(position_); }
  std::size_t Position() const { return position_; }
  bool AtEnd();

 private:
  void SkipBlanks();
  bool Quoted(std::string& text);

  std::string_view line_;
  std::size_t position_ = 0;
  bool unclosed_ = false;
};

}  // namespace zetra
