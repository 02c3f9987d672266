// The 47 firmware kinds as a Markdown table for the documentation: the kind
// (the open dialog's row), the row text, the file patterns the dialog offers
// and whether the kind carries a font table. Made from the program's own kind
// table, so docs/Kinds.md is this text ("fwdump --kinds" prints it) and a test
// keeps the two the same.
#pragma once

#include <string>

namespace vespera {

std::string KindTableMarkdown();

}  // namespace vespera
