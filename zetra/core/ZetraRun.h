// One whole run of Zetra over its command line: inventories, then each
// family's pass in order (or the build from the listings), then the summary.
// The program's main and the tests call it with the codecs they install.
#pragma once
#include <ostream>
#include <string>
#include <vector>

#include "zetra/core/FamilyPass.h"

namespace zetra {

// One run of the program over the command-line words (program name first). Everything goes to
// `out`; the result is the exit status: 1 when the run reported an error (its closing line counts
// one or more, an error left out by the option word was met, or a file that cannot be opened
// stopped it), else 0 (the usage text included), so
// scripts and build tools can trust it. The closing lines stay as they are.
int RunZetra(const std::vector<std::string>& words, std::ostream& out, const CodecSet& codecs);

}  // namespace zetra
