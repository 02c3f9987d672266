// A text file as lines, and lines as a text file; a line without the
// blanks around it.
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

// Splits `text` at carriage return and line feed pairs only: a bare line
// feed or carriage return stays inside its line. A last line without the
// pair counts; the text after a final pair does not. AppendCrLfLines
// appends the lines to `lines`.
std::vector<std::string> SplitCrLf(std::string_view text);
void AppendCrLfLines(std::string_view text, std::vector<std::string>& lines);

// `line` without blanks and tabs at its start, nor blanks, tabs and
// carriage returns at its end.
std::string Trimmed(std::string_view line);
// `line` without blanks, tabs and carriage returns at its end.
std::string TrimmedEnd(std::string_view line);

}  // namespace vespera
