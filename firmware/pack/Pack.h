// The MHW packed stream: the bit-level compression every object file inside
// an image is stored in.
//
// A stream is a series of groups, each a literal part (runs of 1..8 bytes)
// followed by one copy token (distance 1..2048, length 1..64). Bits are
// taken from each byte most significant first. The stream has no header and
// no stored unpacked length; the token with distance field 0 and length
// field 0 is a no-op and ends a stream.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

namespace vespera {

// Flags of PackBuffer (every caller in Vespera passes kPackDefaultFlags).
constexpr std::uint8_t kPackBackReferences = 1;  // search back-references in the window
constexpr std::uint8_t kPackRuns = 2;            // detect runs of one repeated byte
constexpr std::uint8_t kPackLateCut = 4;         // cut a literal run when a ninth byte would join it
constexpr std::uint8_t kPackDefaultFlags = 7;

constexpr int kPackWindow = 2048;   // farthest distance of a back-reference
constexpr int kPackMaxCopy = 64;    // longest copy
constexpr int kPackMinMatch = 3;    // shortest back-reference the encoder writes

// Bytes an unpack target needs for `packedSize` stored bytes: a packed
// stream yields at most 32 bytes per stored byte (one 16-bit group makes 64).
constexpr std::size_t UnpackCapacity(std::int64_t packedSize) {
  return packedSize <= 0 ? 1 : static_cast<std::size_t>(packedSize) * 32 + 1;
}

// Largest stream PackBuffer writes for `len` input bytes (literal runs of 8
// cost 68 bits, plus the end token and the fill bits).
constexpr std::size_t PackBound(std::int64_t len) {
  return len <= 0 ? 0 : (static_cast<std::size_t>(len) * 17 + 15) / 16 + 3;
}

// Packs Len bytes at Src into Dst, which must hold PackBound(Len) bytes;
// every byte up to the returned length is written, none behind it. The
// choices are those of the exhaustive search (every earlier position of the
// window tried for every byte: the longest match, the nearest of equally
// long ones), made through hash chains. Len <= 0 writes nothing and returns
// 0.
std::uint32_t PackBuffer(const std::uint8_t* Src, std::uint8_t* Dst, std::int32_t Len, std::uint8_t Flags);

// Unpacks the SrcLen-byte stream at Src into Dst and returns the number of
// bytes produced. Never reads outside Src's SrcLen bytes and never writes at
// or past Dst + Capacity, whatever the stream: a stream that describes more
// stops there and the result is Capacity. Bytes of a copy whose source
// would lie before the start of the output are written as 0. The decoder
// moves 8 bytes at a time where the target has room, so up to 7 bytes
// behind the output may be written on the way; those it leaves as zeros,
// so a target filled with zeros (as every caller makes it) ends holding the
// output and zeros. SrcLen <= 0 returns 0 and writes nothing.
std::uint32_t UnpackBuffer(const std::uint8_t* Src, std::uint8_t* Dst, std::int32_t SrcLen, std::size_t Capacity);
// The same with Capacity = UnpackCapacity(SrcLen), which is enough for any
// stream. Dst must hold UnpackCapacity(SrcLen) bytes: this form cannot see a
// smaller target, so size every target given to it with UnpackCapacity (or
// pass the target's real size to the four-argument form).
std::uint32_t UnpackBuffer(const std::uint8_t* Src, std::uint8_t* Dst, std::int32_t SrcLen);

// Convenience forms: the stream, and exactly the bytes produced (both empty
// for empty input or input too long for the 32-bit counts).
std::vector<std::uint8_t> PackBytes(const std::uint8_t* src, std::size_t len, std::uint8_t flags = kPackDefaultFlags);
std::vector<std::uint8_t> UnpackBytes(const std::uint8_t* src, std::size_t len);

}  // namespace vespera
