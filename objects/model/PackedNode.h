// Storing an object's plain bytes back into its tree node: the bytes are
// packed and replace the node's data. Shared by the object models whose
// Save writes the packed form and returns its size.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

#include "firmware/pack/Pack.h"
#include "firmware/tree/TreeModel.h"

namespace vespera {

// Packs `len` bytes at `src` into `data`; returns the packed size.
inline std::int32_t StorePacked(TNodeData& data, const std::uint8_t* src, std::size_t len) {
  const std::vector<std::uint8_t> packed = PackBytes(src, len);
  data.Assign(packed.data(), static_cast<std::int32_t>(packed.size()));
  return static_cast<std::int32_t>(packed.size());
}

}  // namespace vespera
