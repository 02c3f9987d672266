#pragma once
#include <cstddef>
#include <cstdint>

namespace zetra {

// Standard reflected CRC-32 (polynomial 0xEDB88320, initial value and final xor all ones).
uint32_t Crc32(const uint8_t* data, size_t length);

}  // namespace zetra
