// Small byte helpers every image and object reader uses. Texts are 8-bit
// (one char per byte, shown through Latin-1); numbers inside MHW objects are
// big-endian.
//
// The pointer forms read or write exactly N bytes (N is capped at the width
// of the result); the caller makes sure they lie inside its buffer. The span
// forms check that themselves and throw std::out_of_range when they do not,
// so a reader can turn any short or damaged file into one clear message.
#pragma once

#include <cstddef>
#include <cstdint>
#include <span>
#include <string>
#include <string_view>

namespace vespera {

// Text read as hexadecimal (0-9 and upper-case A-F only). Any other
// character gives -1, as does a value that does not fit 63 bits; "" gives 0.
std::int64_t HexToInt(std::string_view Text);

// N (up to 4) bytes at P, first byte least significant.
std::int32_t BytesToIntLE(const std::uint8_t* P, std::uint8_t N);
// N (up to 4) bytes at P, first byte most significant.
std::uint32_t BytesToIntBE(const std::uint8_t* P, std::uint8_t N);
// N (up to 8) bytes at P, first byte most significant.
std::int64_t BytesToInt64BE(const std::uint8_t* P, std::uint8_t N);
// Writes the low N (up to 4) bytes of Value at Buf, least significant first.
void IntToBytesLE(std::uint8_t* Buf, std::uint32_t Value, std::uint8_t N);

// The N-byte field at P up to its first zero byte (the view points into P).
std::string_view BytesToView(const std::uint8_t* P, std::uint8_t N);
void BytesToStr(const std::uint8_t* P, std::uint8_t N, std::string& S);
std::string BytesToStr(const std::uint8_t* P, std::uint8_t N);
// Copies at most N characters of S to Dst and zero-fills the rest of the N
// bytes (a text of N or more characters gets no terminating zero).
void StrToFixedBytes(std::uint8_t* Dst, std::string_view S, std::uint32_t N);

// Offset of the first occurrence of Pattern lying wholly inside the Length
// bytes at Buffer; with NeedNul only an occurrence followed by a zero byte
// (or ending exactly at Length) counts. -1 if none, or for an empty pattern.
std::int64_t FindBytes(std::string_view Pattern, const std::uint8_t* Buffer, std::uint32_t Length, bool NeedNul);

// One FindBytes search over the Length bytes at Buffer, from offset From on
// (the result counts from Buffer, -1 if none).
struct ByteSearch {
  std::string_view pattern;
  bool needNul = false;
  std::uint32_t from = 0;
  std::int64_t hit = -1;
};
// Both searches in one pass over the buffer, each block of it loaded once
// for both patterns; the hits are those of one FindBytes per search over
// the bytes from its `from` on.
void FindBytesBoth(ByteSearch& A, ByteSearch& B, const std::uint8_t* Buffer, std::uint32_t Length);

// Checked forms over a whole buffer: the N bytes at Offset must lie inside Buf.
std::int32_t BytesToIntLE(std::span<const std::uint8_t> Buf, std::size_t Offset, std::uint8_t N);
std::uint32_t BytesToIntBE(std::span<const std::uint8_t> Buf, std::size_t Offset, std::uint8_t N);
std::int64_t BytesToInt64BE(std::span<const std::uint8_t> Buf, std::size_t Offset, std::uint8_t N);
void IntToBytesLE(std::span<std::uint8_t> Buf, std::size_t Offset, std::uint32_t Value, std::uint8_t N);
std::string BytesToStr(std::span<const std::uint8_t> Buf, std::size_t Offset, std::uint8_t N);
void StrToFixedBytes(std::span<std::uint8_t> Buf, std::size_t Offset, std::string_view S, std::uint32_t N);

}  // namespace vespera
