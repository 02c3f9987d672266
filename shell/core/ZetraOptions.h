// The option list of ZetraOpt.ini: one line per option of the console
// compiler ("-", the option letters, a blank and a description), in file
// order, and how the option picker reads an option word against it.
#pragma once

#include <filesystem>
#include <string>
#include <vector>

namespace vespera::shell {

extern std::vector<std::string> ZetraOptionList;

// Fills ZetraOptionList with the lines of `file` (line endings removed,
// nothing else changed). A file that cannot be read leaves the list empty
// and returns false with the reason in `error`.
bool LoadZetraOptionList(const std::filesystem::path& file, std::string* error = nullptr);

// The option word of a list line: the text after its leading "-" up to the
// first blank; "" for a line that does not start with "-", has no blank or
// names no letters.
std::string ZetraOptionWordOf(const std::string& line);

// The lines `word` names: from its first character on, the first line (in
// list order) whose option word stands at that place is marked and the
// place moves past it; where no line matches, one character is dropped.
std::vector<bool> MarkZetraOptions(const std::vector<std::string>& list, const std::string& word);

// The option words of the marked lines, in list order.
std::string JoinZetraOptions(const std::vector<std::string>& list, const std::vector<bool>& marked);

}  // namespace vespera::shell
