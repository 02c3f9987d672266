// Fuzz target: Vespera's packed stream (firmware/pack). The input is
// unpacked as a stream into a target of exactly UnpackCapacity bytes and
// into a smaller one, and packed with the flags of its first byte:
//   - the decoder never writes past its target and reports at most its capacity;
//   - a stream from PackBuffer fits PackBound and unpacks to the input.
#include <algorithm>
#include <cstdint>
#include <vector>

#include "firmware/pack/Pack.h"
#include "fuzz/FuzzCheck.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  using namespace vespera;
  if (size == 0 || size > 1 << 20) return 0;
  const auto len = static_cast<std::int32_t>(size);

  // Heap targets of exactly the capacity, so that a write past it is caught.
  std::vector<std::uint8_t> full(UnpackCapacity(len));
  const std::uint32_t produced = UnpackBuffer(data, full.data(), len, full.size());
  FUZZ_CHECK(produced <= full.size(), "the decoder reported more than its capacity");
  std::vector<std::uint8_t> same(UnpackCapacity(len));
  FUZZ_CHECK(UnpackBuffer(data, same.data(), len) == produced, "the two-argument unpack differs");
  FUZZ_CHECK(std::equal(same.begin(), same.begin() + produced, full.begin()), "the two-argument unpack differs");

  const std::size_t small = std::max<std::size_t>(1, data[0] % 64);
  std::vector<std::uint8_t> cut(small);
  const std::uint32_t cutProduced = UnpackBuffer(data, cut.data(), len, cut.size());
  FUZZ_CHECK(cutProduced <= small, "the decoder wrote past a small capacity");
  FUZZ_CHECK(std::equal(cut.begin(), cut.begin() + cutProduced, full.begin()),
             "a small target holds other bytes than the start of the full output");

  const auto flags = static_cast<std::uint8_t>(data[0] & 7);
  std::vector<std::uint8_t> packed(PackBound(len));
  const std::uint32_t packedLen = PackBuffer(data, packed.data(), len, flags);
  FUZZ_CHECK(packedLen <= packed.size(), "the packer went past PackBound");
  std::vector<std::uint8_t> back(UnpackCapacity(packedLen));
  const std::uint32_t backLen = UnpackBuffer(packed.data(), back.data(), static_cast<std::int32_t>(packedLen), back.size());
  FUZZ_CHECK(backLen == size && std::equal(data, data + size, back.begin()), "pack then unpack changed the bytes");
  FUZZ_CHECK(UnpackBytes(packed.data(), packedLen) == std::vector<std::uint8_t>(data, data + size),
             "UnpackBytes of a packed stream differs from the input");
  return 0;
}
