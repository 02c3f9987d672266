/*
 * Builds the Markdown kind table: a fixed introduction and table header, then one row for each
 * kind number from 1 to kFirmwareKindCount that FindFirmwareKind knows, giving the number, the
 * open dialog's row text, the file extensions and whether the kind has fonts. Extensions turns the
 * semicolon-separated pattern list into backticked items.
 */
#include "firmware/tools/KindTable.h"

#include "firmware/image/FirmwareKinds.h"

namespace vespera {

namespace {

// "*.rcu;*.bin" as "`.rcu`, `.bin`".
std::string Extensions(const char* patterns) {
  std::string out;
  std::string one;
  auto flush = [&] {
    // Empty items, such as those from ";;" or a trailing ';', add nothing.
    if (one.empty()) return;
    if (!out.empty()) out += ", ";
    out += '`';
    // Only a single leading '*' is dropped, so "*.bin" gives ".bin", while a pattern without a
    // star is kept whole.
    out.append(one, one.rfind('*', 0) == 0 ? 1 : 0);
    out += '`';
    one.clear();
  };
  for (const char* p = patterns; *p; ++p) {
    if (*p == ';') {
      flush();
    } else {
      one += *p;
    }
  }
  // Flushes the last item, which has no ';' after it.
  flush();
  return out;
}

}  // namespace

std::string KindTableMarkdown() {
  std::string out =
      "# The 47 firmware kinds\n"
      "\n"
      "Vespera does not detect the kind of a file: the user picks it as the file-type row of the\n"
      "open dialog, and `--open KIND FILE`, `fwmake KIND OUT` and `fwdump KIND FILE` take its number.\n"
      "Kinds 36 to 41 are flash dumps, 43 to 47 patch files. \"Fonts\" says whether the kind carries\n"
      "a font table (the font editor and the virtual keyboard need one; `fwmake KIND OUT --fonts`\n"
      "writes one for such a kind).\n"
      "\n"
      "This file is made by `fwdump --kinds` from the program's kind table; a test keeps it so.\n"
      "\n"
      "| kind | open dialog's row | files | fonts |\n"
      "|---:|---|---|---|\n";
  for (int type = 1; type <= kFirmwareKindCount; ++type) {
    const FirmwareKind* kind = FindFirmwareKind(type);
    // A number without a kind gets no row, so the table can be shorter than kFirmwareKindCount.
    if (!kind) continue;
    out += "| " + std::to_string(type) + " | " + kind->RowText + " | " + Extensions(kind->Pattern) + " | " +
           (kind->HasFonts ? "yes" : "no") + " |\n";
  }
  return out;
}

}  // namespace vespera
