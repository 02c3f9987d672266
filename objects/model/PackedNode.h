// Reading an object's plain bytes out of its tree node and storing them
// back: the node holds them packed. Shared by the object models whose
// Create reads the node and whose Save writes the packed form and returns
// its size.
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <vector>

#include "firmware/pack/Pack.h"
#include "firmware/tree/TreeModel.h"

namespace vespera {

// The unpacked bytes of a file node; nullopt when `node` is nil, has no
// data, is a directory or its Size is negative or beyond the bytes it holds.
// A Size of 0, or bytes that do not unpack, give no bytes.
inline std::optional<std::vector<std::uint8_t>> UnpackStored(const TTreeNode* node) {
  const TNodeData* d = node ? node->Data() : nullptr;
  if (!d || d->IsDir || d->Size < 0 || static_cast<std::size_t>(d->Size) > d->Buffer.size()) return std::nullopt;
  return UnpackBytes(d->data(), static_cast<std::size_t>(d->Size));
}

// Packs `len` bytes at `src` into `data`; returns the packed size.
inline std::int32_t StorePacked(TNodeData& data, const std::uint8_t* src, std::size_t len) {
  const std::vector<std::uint8_t> packed = PackBytes(src, len);
  data.Assign(packed.data(), static_cast<std::int32_t>(packed.size()));
  return static_cast<std::int32_t>(packed.size());
}

}  // namespace vespera
