// Writes an HDL procedure table into a test image.
#pragma once

#include <cstdint>
#include <optional>
#include <vector>

namespace vespera::testing {

struct HdlTestProc {
  std::uint16_t id = 0;
  std::uint32_t stored = 0;              // as stored: receiver address, bit 0 for THUMB, 0 for none
  std::vector<std::uint8_t> types;       // the start of the 11-byte type field
  std::uint8_t n = 0;
};

// The signature at `signaturePos`, the count word (`count`, or the number of
// procs) 66 bytes behind it, then one 20-byte entry per proc. Returns the
// offset behind the last entry.
std::uint32_t PlaceHdlTable(std::vector<std::uint8_t>& image, std::uint32_t signaturePos,
                            const std::vector<HdlTestProc>& procs, std::optional<std::uint32_t> count = {});

}  // namespace vespera::testing
