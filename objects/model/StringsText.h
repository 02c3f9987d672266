// Texts of the text-strings editor: a string as the user edits it and the
// strings of an imported text file. Both are bytes of the receiver's
// character set (shown through Latin-1); a line feed is a line break.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

namespace vespera {

// The string kept for an edited text: carriage returns taken out (a line
// break is one line feed), cut to `maxLength` bytes. `cut`, when given,
// tells whether the text was longer.
std::string StringFromEditedText(std::string_view text, std::size_t maxLength, bool* cut = nullptr);

// One string per line of an imported file. A line ends at a line feed, a
// carriage return and line feed, or a lone carriage return; the end of the
// file ends the last line (a file that ends with a line end has no empty
// line after it). In each line a backslash followed by "n" or "N" becomes a
// line feed. Lines longer than `maxLength` are cut; `cutCount`, when given,
// counts them.
std::vector<std::string> SplitImportedStrings(std::string_view file, std::size_t maxLength,
                                              std::size_t* cutCount = nullptr);

// The bytes an imported text file gives the strings: a file that is valid
// UTF-8 and holds characters beyond ASCII (a UTF-8 byte-order mark among
// them, which is dropped) is converted to Latin-1; any other file is taken
// byte for byte. When a UTF-8 file holds characters beyond Latin-1 nothing
// is converted: false, and `badLines` lists the lines (from 1, as
// SplitImportedStrings counts them) that hold them.
bool ImportedTextBytes(std::string_view file, std::string& bytes, std::vector<std::size_t>& badLines);

}  // namespace vespera
