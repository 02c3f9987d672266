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

}  // namespace vespera
