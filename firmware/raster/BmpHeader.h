// The two headers that open an uncompressed Windows BMP file (the 14-byte
// file header and the 40-byte information header), written field by field
// in little-endian order. Used by every BMP export, glyphs and objects alike.
#pragma once

#include <cstdint>
#include <vector>

#include "firmware/bytes/ByteHelpers.h"

namespace vespera {

constexpr std::uint32_t kBmpFileHeaderBytes = 14;
constexpr std::uint32_t kBmpInfoHeaderBytes = 40;

// Appends the n-byte little-endian field of a BMP header.
inline void PutBmpLE(std::vector<std::uint8_t>& b, std::uint32_t v, std::uint8_t n) {
  b.resize(b.size() + n);
  IntToBytesLE(b.data() + b.size() - n, v, n);
}

// Appends both headers: a positive height (rows bottom-up), one plane, no
// compression, `colours` table entries of 4 bytes before `imageBytes` of
// pixels, and `pixelsPerMetre` as both resolutions (0 when unstated).
inline void AppendBmpHeaders(std::vector<std::uint8_t>& b, std::uint32_t width, std::uint32_t height,
                             std::uint16_t bits, std::uint32_t colours, std::uint32_t imageBytes,
                             std::uint32_t pixelsPerMetre) {
  const std::uint32_t offBits = kBmpFileHeaderBytes + kBmpInfoHeaderBytes + colours * 4;
  b.push_back('B');
  b.push_back('M');
  PutBmpLE(b, offBits + imageBytes, 4);
  PutBmpLE(b, 0, 4);
  PutBmpLE(b, offBits, 4);
  PutBmpLE(b, kBmpInfoHeaderBytes, 4);
  PutBmpLE(b, width, 4);
  PutBmpLE(b, height, 4);
  PutBmpLE(b, 1, 2);  // planes
  PutBmpLE(b, bits, 2);
  PutBmpLE(b, 0, 4);  // no compression
  PutBmpLE(b, imageBytes, 4);
  PutBmpLE(b, pixelsPerMetre, 4);
  PutBmpLE(b, pixelsPerMetre, 4);
  PutBmpLE(b, colours, 4);
  PutBmpLE(b, 0, 4);  // all colours important
}

}  // namespace vespera
