// Whether stored bytes are a packed stream at all, before a window shows
// them unpacked: bytes that were never packed (a still, a remote-control
// table, a file inserted as stored) unpack into something, but not into the
// object they hold.
#pragma once

#include <cstddef>
#include <cstdint>

namespace vespera {

// True when the `len` bytes at `src` read as a packed stream that yields at
// least one byte: every literal byte and every copy lies within the bytes,
// no copy reaches before the start of the output, and whatever the stream
// reads past its last byte is an end token made of zero fill bits. Reads
// nothing outside the `len` bytes.
bool IsPackedStream(const std::uint8_t* src, std::size_t len);

}  // namespace vespera
