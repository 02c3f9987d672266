// A text file as lines, and lines as a text file.
#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace vespera {

// Splits `text` at line feeds; each line loses one trailing carriage return.
// A last line without a line feed counts; the text after a final line feed
// does not.
std::vector<std::string> SplitLines(std::string_view text);
// The lines as a text, each ended by a carriage return and a line feed.
std::string JoinCrLf(const std::vector<std::string>& lines);

}  // namespace vespera
