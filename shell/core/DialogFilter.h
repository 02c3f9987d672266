// File-dialog filters: the program's form "Text (*.txt)|*.txt|All|*.*"
// (description and pattern rows joined by "|") and the name-filter list a
// toolkit dialog takes ("Text (*.txt)" entries with their patterns).
#pragma once

#include <string>
#include <vector>

namespace vespera::shell {

struct FilterRow {
  std::string description;
  std::string patterns;  // ";"-separated, as in the row's pattern text
};

// The rows of a filter text; a description without a pattern row is dropped.
std::vector<FilterRow> SplitFilter(const std::string& filter);
// One toolkit name filter per row: the description, then the patterns in
// parentheses with blanks between them ("Firmware (*.bin *.img)").
std::vector<std::string> NameFilters(const std::string& filter);

}  // namespace vespera::shell
