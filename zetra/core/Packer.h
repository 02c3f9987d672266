// Zetra's packer and unpacker of the MHW packed stream (the compression of
// every object file), behind the `pack` and `upack` exports.
//
// Vespera has its own encoder and decoder of the same stream
// (firmware/pack/Pack.h). Zetra links nothing of Vespera's, so the two are
// kept apart on purpose, and their outputs differ where the stream leaves a
// choice:
//   - End mark: PackStream always closes a stream with the no-op token
//     (distance field 0, length field 0), after a zero bit when the last
//     literal part was empty or full; UnpackStream stops at that token or
//     when the input bits run out.
//   - Overlap: a copy whose source overlaps its destination repeats the last
//     `distance` bytes, as in Vespera's decoder.
//   - What stops decoding: UnpackStream stops with Fault set at the first
//     token that would write past `capacity` or copy from before the start
//     of the output (Zetra reports E0011 for it); Vespera's decoder instead
//     stops at its capacity and writes zeros for bytes before the start.
// Each decoder reads the other's streams to the same bytes (tested by
// zetra_cross_decode_tests). Neither ever writes outside its target, whatever
// the input.
#pragma once
#include <cstddef>
#include <cstdint>

namespace zetra {

// Encoder feature bits of PackStream.
enum PackFlags : std::uint32_t {
  PackBackReferences = 1,  // copies from up to 2,048 bytes back
  PackRuns = 2,            // repeats of the last byte
  PackDelayFullLiterals = 4,  // a full literal part waits for a ninth pending byte
  PackAll = 7,
};

// Zetra's object buffers: the largest object read or unpacked.
constexpr std::size_t kObjectBufferSize = 65536;

// Bytes a packed stream of `length` source bytes can need at worst: ceil(17 * length / 16) + 3.
constexpr std::size_t PackCapacity(std::size_t length) { return (17 * length + 15) / 16 + 3; }

// Packs `length` bytes at `source` into `target`, which must hold PackCapacity(length) bytes.
// Returns the packed length (0 for an empty source).
std::size_t PackStream(const std::uint8_t* source, std::uint8_t* target, std::size_t length, std::uint32_t flags);

// Outcome of UnpackStream.
struct UnpackResult {
  std::size_t Size = 0;     // bytes written to the target
  bool Fault = false;  // the stream would have written past the target or copied from before its start
};

// Unpacks `length` packed bytes into `target` of `capacity` bytes. Decoding stops at the end mark,
// when the input bits are used up, or at the first fault; nothing is ever written past `capacity`.
// Where the target has room the decoder moves 8 bytes at a time, touching up to 7 bytes behind the
// output on the way; it leaves those as zeros, so a cleared target (as every caller gives it) ends
// holding the output and zeros.
UnpackResult UnpackStream(const std::uint8_t* source, std::size_t length, std::uint8_t* target, std::size_t capacity);

}  // namespace zetra
