// Zetra's own CRC-32, for the ".crc" inventory and the "#CRC32" lines by
// which a compile tells which objects changed.
#pragma once
#include <cstddef>
#include <cstdint>

namespace zetra {

// Standard reflected CRC-32 (polynomial 0xEDB88320, initial value and final xor all ones).
std::uint32_t Crc32(const std::uint8_t* data, std::size_t length);

}  // namespace zetra
