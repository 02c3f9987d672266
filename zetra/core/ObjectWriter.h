// The compile side's output: the header lines of a listing block, and
// writing a rebuilt object into "Nuevo" (or the volume) only when it changed.
#pragma once
#include <cstdint>
#include <string>
#include <vector>

#include "zetra/core/RunContext.h"

namespace zetra {

// Where a rebuilt object came from: the header lines of its listing block.
struct RebuiltBlock {
  std::string Volume;  // "#Volume"
  std::string Module;  // "#Module" (may be empty)
  std::string File;    // "#File" / "#Script"
  std::uint32_t ListedCrc = 0;  // "#CRC32"
};

// Takes one header line of a listing block into `block`: "#Volume" keeps the rest of its line
// (a path may hold blanks), "#Module", "#File" and "#Script" their name (a quoted name decoded:
// a name with a blank is written quoted), "#CRC32" its hexadecimal value. `restOfLine` is what
// follows the keyword. A line whose value its field cannot hold (a CRC-32 that is no 32-bit
// hexadecimal number, a quote left open, more than one name) is Bad, with `problem` saying why;
// what it held is not taken.
enum class HeaderLine { NotHeader, Taken, Bad };
[[nodiscard]] HeaderLine TakeBlockHeader(const std::string& keyword, const std::string& restOfLine,
                                         RebuiltBlock& block, std::string* problem = nullptr);

// Whether the volume of the run holds the object a block names (its file under the module).
bool VolumeHolds(const RunContext& run, const RebuiltBlock& block);

enum class WriteOutcome {
  Unchanged,   // same CRC-32 and not asked to write all: nothing written
  Written,
  NoFileName,  // the block named no file: the caller reports its own message
  BadName,     // a module or file name that is not one plain path component: reported, nothing written
  Failed,      // a folder or the file could not be made: reported, any earlier file stays
};

// A name usable as one path component: not empty, not "." or "..", no "/", "\", NUL or other
// control character.
bool IsPlainComponent(const std::string& name);

// Writes a rebuilt object when its CRC-32 differs from the listed one, the volume of the run does
// not hold it (a block copied under a new name: the object is created), or `writeAll` (the
// family's capital letter) is set: into "Nuevo/<module>/<file>" under the current folder, or with option `x`
// under the block's volume folder, which must be the volume of the run both as text and as the
// folder it names once links are followed (another one is reported and nothing is written:
// BadName); a link at "Nuevo", at the module folder or at the file is refused the same way;
// packed unless option `u`. `targetSoFar` receives the path built
// before the file name (for the callers' "file not found" message).
WriteOutcome WriteRebuiltObject(RunContext& run, const RebuiltBlock& block, const std::vector<std::uint8_t>& bytes,
                                bool writeAll, std::string* targetSoFar = nullptr);

}  // namespace zetra
