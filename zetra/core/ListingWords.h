// How a name or a free text stands in a listing so that it reads back byte
// for byte. A word is written as it stands when it is one plain word (no
// blank or control byte, not empty, not beginning with a double quote); any
// other word is written quoted: between double quotes, with "\\", "\"",
// "\n", "\r", "\t" and "\xHH" for the other control bytes. Readers take a
// quoted word wherever a plain one may stand: a file or module name with a
// blank keeps its whole name.
#pragma once
#include <cstddef>
#include <string>
#include <string_view>

namespace zetra {

// The quoted form of `text`.
std::string QuoteText(std::string_view text);
// `text` as one listing word: itself when plain, else quoted.
std::string ListWord(std::string_view text);
// Whether `text` is one plain word.
bool IsPlainWord(std::string_view text);

// Reads a quoted text whose opening quote is at `position`; `position` ends after the closing
// quote (at the end of `line` when there is none). Returns whether the closing quote was there.
bool ReadQuoted(std::string_view line, std::size_t& position, std::string& text);

// The first word of `text` after its blanks: a quoted word decoded, or the plain word up to the
// next blank. `closed` (when given) tells whether a quoted word had its closing quote.
std::string FirstListWord(std::string_view text, bool* closed = nullptr);

// Whether `rest`, the end of a line after its value, holds nothing but blanks and a comment (";"
// or "//" and what follows).
bool OnlyCommentLeft(std::string_view rest);

}  // namespace zetra
