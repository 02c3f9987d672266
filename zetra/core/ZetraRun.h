#pragma once
#include <ostream>
#include <string>
#include <vector>

#include "zetra/core/FamilyPass.h"

namespace zetra {

// One run of the program over the command-line words (program name first). Everything goes to
// `out`; the result is the exit status, always 0.
int RunZetra(const std::vector<std::string>& words, std::ostream& out, const CodecSet& codecs);

}  // namespace zetra
