// Reading one object file of the volume into the run's buffers, unpacked
// unless the options say otherwise, with the size and stream faults reported
// against the listing.
#pragma once
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <vector>

#include "zetra/core/RunContext.h"

namespace zetra {

// Whether a file is stored unpacked in the images, by the system's single list of such names:
// every name ending in ".fnu" (an MPEG-2 still; exactly so, letter case counted) and the names
// "CANAL_P.RCU", "TCS", "TPT", "PATCH" and "EMM_MAIL" (whole, case ignored). Zetra reads such a
// file as its stored bytes and writes it back as bytes, never packed.
bool IsStoredUnpacked(const std::string& fileName);

// Reads one object file whole and, unless option `U` or a name stored unpacked, unpacks it into
// the run's object buffer.
// A file over 65,536 bytes gets E0021 and a stream that would not fit the buffer (or copies from
// before its start) gets E0011 against `listingName`; both return false and the walk goes on.
// A file that cannot be opened throws RunStopped.
bool ReadObject(RunContext& run, const std::string& path, const std::string& listingName,
                std::span<const std::uint8_t>& bytes);

// The unpacked bytes of the object the volume of the run holds at `module`/`fileName`, read
// without a message and without touching the run's buffers; no value when there is none, or it
// cannot be read or unpacked.
std::optional<std::vector<std::uint8_t>> ReadVolumeObject(const RunContext& run, const std::string& module,
                                                          const std::string& fileName);

}  // namespace zetra
