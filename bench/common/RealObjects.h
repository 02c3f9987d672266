// Object files as an image holds them (before packing), made with the test
// builders and generators of the libraries: compiled scripts, class files,
// panels, images and text-string tables. The packed-stream benchmarks run
// on them beside their synthetic inputs.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

namespace vespera::bench {

// Objects of every kind in turn, their unpacked bytes one after the other,
// cut to exactly `size` bytes. The same seed gives the same bytes.
std::vector<std::uint8_t> RealObjects(std::size_t size, std::uint32_t seed);

}  // namespace vespera::bench
