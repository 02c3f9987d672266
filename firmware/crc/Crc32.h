// CRC-32 (the reflected polynomial 0xEDB88320, start and final XOR all ones:
// the checksum of zlib and ZIP) and the image checksum writers.
#pragma once

#include <cstddef>
#include <cstdint>

namespace vespera {

// Fills the lookup table. Crc32 makes sure it is filled, so calling this at
// start-up is optional; it may be called any number of times.
void InitCrc32Table();

// CRC-32 of Len bytes at Data (0 for Len 0).
std::uint32_t Crc32(std::uint32_t Len, const std::uint8_t* Data);

// Block checksum table of the image kinds that carry one: entry i (big-endian
// at Out[4i]) is the CRC-32 of the 64 KB block i; the last block covers only
// its first 0xFC00 bytes (the table stands in its last 1 KB).
constexpr std::size_t kCrcBlockSize = 0x10000;
constexpr std::size_t kCrcLastBlockCovered = 0xFC00;
constexpr std::size_t kCrcOutSize = 96;
// Count must be 1..24 and the image at least (Count - 1) * 0x10000 + 0xFC00
// bytes long; otherwise nothing is written to Out and the result is false.
bool BuildBlockCrcTable(const std::uint8_t* Image, std::size_t ImageLen, std::uint8_t Count,
                        std::uint8_t Out[kCrcOutSize]);

// NDS header checksum: the CRC-32 of the image bytes 0x80040..0x1DFFFF
// big-endian in Out[0..3], the check byte (XOR of those four and 0x26) in
// Out[4] and 0xFF minus it in Out[5]; the rest of Out is cleared. The image
// must be at least 0x1E0000 bytes long; otherwise Out is left alone and the
// result is false. Count is the image kind's CRC entry count (1).
constexpr std::size_t kNdsCrcStart = 0x80040;
constexpr std::size_t kNdsCrcEnd = 0x1E0000;
constexpr std::size_t kNdsHeaderCrcPos = 0x8001E;
bool BuildNdsHeaderCrc(const std::uint8_t* Image, std::size_t ImageLen, std::uint8_t Count,
                       std::uint8_t Out[kCrcOutSize]);

}  // namespace vespera
