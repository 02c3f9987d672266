/*
 * Turns a filter text of "|"-joined description and pattern fields into rows, and those rows into
 * the name filters a toolkit dialog takes; NameFilters goes through SplitFilter, which goes
 * through Split.
 */
#include "shell/core/DialogFilter.h"

namespace vespera::shell {

namespace {
std::vector<std::string> Split(const std::string& s, char sep) {
  std::vector<std::string> parts;
  std::string cur;
  for (char c : s) {
    if (c == sep) {
      parts.push_back(cur);
      cur.clear();
    } else {
      cur += c;
    }
  }
  // The last part is always pushed, so "a|" gives "a" and "", and "" gives one empty part.
  parts.push_back(cur);
  return parts;
}
}  // namespace

std::vector<FilterRow> SplitFilter(const std::string& filter) {
  std::vector<FilterRow> rows;
  if (filter.empty()) return rows;
  const auto parts = Split(filter, '|');
  // Fields pair up two at a time; with an odd count the last field has no partner and is dropped.
  for (std::size_t i = 0; i + 1 < parts.size(); i += 2) rows.push_back({parts[i], parts[i + 1]});
  return rows;
}

std::vector<std::string> NameFilters(const std::string& filter) {
  std::vector<std::string> out;
  for (const FilterRow& row : SplitFilter(filter)) {
    std::string patterns;
    for (const std::string& p : Split(row.patterns, ';')) {
      if (p.empty()) continue;
      if (!patterns.empty()) patterns += ' ';
      patterns += p;
    }
    // A row with an empty description is shown by its patterns alone, as "*.bin (*.bin)".
    std::string description = row.description.empty() ? patterns : row.description;
    out.push_back(description + " (" + patterns + ")");
  }
  return out;
}

}  // namespace vespera::shell
