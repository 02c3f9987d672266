#pragma once
#include <cstddef>
#include <cstdint>

namespace zetra {

// Encoder feature bits of PackStream.
enum PackFlags : uint32_t {
  PackBackReferences = 1,  // copies from up to 2,048 bytes back
  PackRuns = 2,            // repeats of the last byte
  PackDelayFullLiterals = 4,  // a full literal part waits for a ninth pending byte
  PackAll = 7,
};

// Zetra's object buffers: the largest object read or unpacked.
constexpr size_t ObjectBufferSize = 65536;

// Bytes a packed stream of `length` source bytes can need at worst: ceil(17 * length / 16) + 3.
constexpr size_t PackCapacity(size_t length) { return (17 * length + 15) / 16 + 3; }

// Packs `length` bytes at `source` into `target`, which must hold PackCapacity(length) bytes.
// Returns the packed length (0 for an empty source).
size_t PackStream(const uint8_t* source, uint8_t* target, size_t length, uint32_t flags);

// Outcome of UnpackStream.
struct UnpackResult {
  size_t Size = 0;     // bytes written to the target
  bool Fault = false;  // the stream would have written past the target or copied from before its start
};

// Unpacks `length` packed bytes into `target` of `capacity` bytes. Decoding stops at the end mark,
// when the input bits are used up, or at the first fault; nothing is ever written past `capacity`.
UnpackResult UnpackStream(const uint8_t* source, size_t length, uint8_t* target, size_t capacity);

}  // namespace zetra
