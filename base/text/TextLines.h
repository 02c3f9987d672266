// A text file as lines.
#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace vespera {

// Splits `text` at line feeds; each line loses one trailing carriage return.
// A last line without a line feed counts; the text after a final line feed
// does not.
std::vector<std::string> SplitLines(std::string_view text);

// The lines each ended by a carriage return and a line feed, as text files
// of the program are written.
std::string JoinLinesCrLf(const std::vector<std::string>& lines);

}  // namespace vespera
