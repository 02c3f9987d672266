// The encoder written the plain way: every earlier position of the window
// is tried for every byte. Slow, obviously right, and the yardstick the
// shipped encoder is held to.
#pragma once

#include <cstdint>
#include <vector>

namespace vespera::packref {

std::vector<std::uint8_t> ReferencePack(const std::vector<std::uint8_t>& src, std::uint8_t flags);

}  // namespace vespera::packref
