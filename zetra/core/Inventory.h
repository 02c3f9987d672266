// The two inventories of a volume that the options `g` and `k` write: the
// list of modules and object files, and the list of object files with their
// CRC-32.
#pragma once
#include "zetra/core/RunContext.h"

namespace zetra {

// Option `g`: the ".cfg" list of every module and object file of the volume.
void MakeCfgInventory(RunContext& run);

// Option `k`: the ".crc" list of every object file with the CRC-32 of its unpacked bytes.
void MakeCrcInventory(RunContext& run);

}  // namespace zetra
