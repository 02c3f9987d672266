// Reading an object's plain bytes out of its tree node and storing them
// back: the node holds them packed. Shared by the object models whose
// Create reads the node and whose Save writes the packed form and returns
// its size.
#pragma once

#include <cstddef>
#include <cstdint>
#include <climits>
#include <optional>
#include <vector>

#include "firmware/pack/Pack.h"
#include "firmware/tree/TreeModel.h"

namespace vespera {

// The unpacked bytes of a file node, as the class, application, panel and
// script objects read them; nullopt when `node` is nil, has no data, a Size
// of 0 or less, or fewer bytes than its Size. A stream that does not unpack
// gives what came out before it broke off (possibly nothing).
inline std::optional<std::vector<std::uint8_t>> UnpackedNodeBytes(const TTreeNode* node) {
  const TNodeData* data = node ? node->Data() : nullptr;
  if (!data || data->Size <= 0 || data->Buffer.size() < static_cast<std::size_t>(data->Size)) return std::nullopt;
  std::vector<std::uint8_t> out(UnpackCapacity(data->Size), 0);
  out.resize(UnpackBuffer(data->Buffer.data(), out.data(), data->Size, out.size()));
  return out;
}

// The unpacked bytes of a file node, as the icon library, text strings,
// image and palette objects read them; nullopt when `node` is nil, has no
// data, is a directory or its Size is negative or beyond the bytes it holds.
// A Size of 0, or bytes that do not unpack, give no bytes.
inline std::optional<std::vector<std::uint8_t>> UnpackStored(const TTreeNode* node) {
  const TNodeData* d = node ? node->Data() : nullptr;
  if (!d || d->IsDir || d->Size < 0 || static_cast<std::size_t>(d->Size) > d->Buffer.size()) return std::nullopt;
  return UnpackBytes(d->data(), static_cast<std::size_t>(d->Size));
}

// Replaces the data of a node with `bytes` packed; false, with `data` left as
// it was, when they give no packed stream (none at all, or more than fits a
// node's size).
[[nodiscard]] inline bool AssignPacked(TNodeData& data, const std::vector<std::uint8_t>& bytes) {
  const std::vector<std::uint8_t> packed = PackBytes(bytes.data(), bytes.size());
  if (packed.empty() || packed.size() > static_cast<std::size_t>(INT32_MAX)) return false;
  data.Assign(packed.data(), static_cast<std::int32_t>(packed.size()));
  return true;
}

// Packs `len` bytes at `src` into `data`; returns the packed size.
inline std::int32_t StorePacked(TNodeData& data, const std::uint8_t* src, std::size_t len) {
  const std::vector<std::uint8_t> packed = PackBytes(src, len);
  data.Assign(packed.data(), static_cast<std::int32_t>(packed.size()));
  return static_cast<std::int32_t>(packed.size());
}

}  // namespace vespera
