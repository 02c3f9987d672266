// Fuzz target: Zetra's packer (zetra/core/Packer); links only Zetra. The
// input is unpacked as a stream into a target of the largest object size
// and into a small one, and packed with the flags of its first byte:
//   - the decoder never writes past its target;
//   - a stream from PackStream fits PackCapacity and unpacks to the input without a fault.
#include <algorithm>
#include <cstdint>
#include <vector>

#include "fuzz/FuzzCheck.h"
#include "zetra/core/Packer.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  using namespace zetra;
  if (size == 0 || size > kObjectBufferSize) return 0;

  std::vector<std::uint8_t> full(kObjectBufferSize);
  const UnpackResult r = UnpackStream(data, size, full.data(), full.size());
  FUZZ_CHECK(r.Size <= full.size(), "the decoder reported more than its capacity");

  const std::size_t small = std::max<std::size_t>(1, data[0] % 64);
  std::vector<std::uint8_t> cut(small);
  const UnpackResult c = UnpackStream(data, size, cut.data(), cut.size());
  FUZZ_CHECK(c.Size <= small, "the decoder wrote past a small capacity");
  FUZZ_CHECK(std::equal(cut.begin(), cut.begin() + static_cast<std::ptrdiff_t>(c.Size), full.begin()),
             "a small target holds other bytes than the start of the full output");

  const std::uint32_t flags = data[0] & PackAll;
  std::vector<std::uint8_t> packed(PackCapacity(size));
  const std::size_t packedLen = PackStream(data, packed.data(), size, flags);
  FUZZ_CHECK(packedLen <= packed.size(), "the packer went past PackCapacity");
  std::vector<std::uint8_t> back(size);
  const UnpackResult b = UnpackStream(packed.data(), packedLen, back.data(), back.size());
  FUZZ_CHECK(!b.Fault, "a packed stream faults when unpacked");
  FUZZ_CHECK(b.Size == size && std::equal(data, data + size, back.begin()), "pack then unpack changed the bytes");
  return 0;
}
