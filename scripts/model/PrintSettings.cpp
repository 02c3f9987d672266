/*
 * Converts margins between units and millimetres, renumbers and counts the rows of a header or
 * footer, and replaces the print macros in a header or footer line with their values.
 */
#include "scripts/model/PrintSettings.h"

#include <algorithm>
#include <map>

namespace vespera {

double MillimetresPerUnit(MarginUnit unit) {
  switch (unit) {
    case MarginUnit::Millimetres: return 1.0;
    case MarginUnit::Centimetres: return 10.0;
    case MarginUnit::Inches: return 25.4;
    case MarginUnit::ThousandthsOfInches: return 0.0254;
  }
  // Reached only for a value outside the enum; it then counts as millimetres.
  return 1.0;
}

void HeaderFooter::FixLines() {
  // The map keeps each distinct line number once, sorted, so rows become 1, 2, ... in that order:
  // line numbers 3, 7, 3 give rows 1, 2, 1.
  std::map<int, int> rows;
  for (const HeaderFooterLine& l : Lines) rows.emplace(l.LineNumber, 0);
  int next = 1;
  for (auto& [number, row] : rows) row = next++;
  for (HeaderFooterLine& l : Lines) l.LineNumber = rows[l.LineNumber];
}

int HeaderFooter::RowCount() const {
  int rows = 0;
  for (const HeaderFooterLine& l : Lines) rows = std::max(rows, l.LineNumber);
  return rows;
}

std::string ExpandPrintMacros(std::string_view text, const PrintMacroValues& values) {
  const std::pair<std::string_view, std::string> macros[] = {
      {"$PAGENUM$", std::to_string(values.Page)},
      {"$PAGECOUNT$", std::to_string(values.PageCount)},
      {"$TIME$", values.Time},
      {"$DATE$", values.Date},
      {"$TITLE$", values.Title},
  };
  std::string out;
  std::size_t p = 0;
  while (p < text.size()) {
    bool replaced = false;
    if (text[p] == '$') {
      for (const auto& [name, value] : macros) {
        // substr stops at the text's end, so a macro cut off there does not match and is copied as
        // written.
        if (text.substr(p, name.size()) == name) {
          out += value;
          p += name.size();
          replaced = true;
          break;
        }
      }
    }
    if (!replaced) out += text[p++];
  }
  return out;
}

}  // namespace vespera
