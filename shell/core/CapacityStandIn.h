// How many files of the open image do not fit its main file tables: the
// measure the image savers use. This local version serves the information
// window until the savers' own one is part of the program; it reads
// CurrentFirmware like theirs.
#pragma once

#include <cstdint>

namespace vespera {

// Walks the modules in tree order, summing each module's aligned size and
// file count; at the first module whose data passes DirPos - MhwStart or
// whose file entries pass the table end (FileTableEnd for type 9,
// FileTableListPos otherwise), the files of it and of every later module
// are counted. 0 when every module fits or no image is open.
std::uint32_t CountFilesBeyondCapacity(std::uint8_t FwType);

}  // namespace vespera
