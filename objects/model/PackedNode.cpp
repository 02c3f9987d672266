/*
 * Converts between a node's packed stored bytes and its plain bytes, and refuses anything that
 * packs or unpacks to nothing. The readers check the stream before unpacking and reject empty
 * output. AssignPacked packs into a local vector first and assigns only on success, so a failure
 * leaves the node as it was.
 */
#include "objects/model/PackedNode.h"

#include <climits>
#include <cstddef>

#include "firmware/pack/Pack.h"
#include "firmware/pack/PackCheck.h"

namespace vespera {

std::optional<std::vector<std::uint8_t>> UnpackedStream(std::span<const std::uint8_t> packed) {
  if (!IsPackedStream(packed.data(), packed.size())) return std::nullopt;
  std::vector<std::uint8_t> out = UnpackBytes(packed.data(), packed.size());
  if (out.empty()) return std::nullopt;
  return out;
}

std::optional<std::vector<std::uint8_t>> UnpackedNodeBytes(const TTreeNode* node) {
  const TNodeData* data = node ? node->Data() : nullptr;
  // Size must be positive and no larger than Buffer, so the span below never reaches past the
  // bytes the node holds.
  if (!data || data->IsDir || data->Size <= 0 || data->Buffer.size() < static_cast<std::size_t>(data->Size))
    return std::nullopt;
  return UnpackedStream(std::span(data->data(), static_cast<std::size_t>(data->Size)));
}

bool AssignPacked(TNodeData& data, std::span<const std::uint8_t> bytes) {
  const std::vector<std::uint8_t> packed = PackBytes(bytes.data(), bytes.size());
  // The node's size is an int32, so larger output is refused before the narrowing cast.
  if (packed.empty() || packed.size() > static_cast<std::size_t>(INT32_MAX)) return false;
  data.Assign(packed.data(), static_cast<std::int32_t>(packed.size()));
  return true;
}

}  // namespace vespera
