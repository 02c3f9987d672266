// The option list of ZetraOpt.ini: one line per option of the console
// compiler ("-", the option letters, a blank and a description), in file
// order. The option picker interprets the lines.
#pragma once

#include <filesystem>
#include <string>
#include <vector>

namespace vespera {

extern std::vector<std::string> ZetraOptionList;

// Fills ZetraOptionList with the lines of `file` (line endings removed,
// nothing else changed). A file that cannot be read leaves the list empty
// and returns false with the reason in `error`.
bool LoadZetraOptionList(const std::filesystem::path& file, std::string* error = nullptr);

}  // namespace vespera
