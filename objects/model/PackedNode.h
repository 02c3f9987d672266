// Reading an object's plain bytes out of its tree node and storing them
// back: the node holds them packed. Every object model (panels, classes,
// applications, scripts, icon libraries, text strings, images, palettes)
// reads and stores its node through this one pair, with one rule: an empty
// or broken stream is no object. Reading one gives nothing; bytes that would
// store one are refused and the node is left as it was.
#pragma once

#include <cstdint>
#include <optional>
#include <span>
#include <vector>

#include "firmware/tree/TreeModel.h"

namespace vespera {

// The bytes the packed stream `packed` holds; nullopt when the stream is
// empty or broken (IsPackedStream: a literal or a copy runs past its bytes,
// a copy reaches before the start of the output, or nothing comes out).
std::optional<std::vector<std::uint8_t>> UnpackedStream(std::span<const std::uint8_t> packed);

// The unpacked bytes of a file node; nullopt when `node` is nil, has no
// data, is a directory, its Size is 0 or less or beyond the bytes it holds,
// or its stream is empty or broken.
std::optional<std::vector<std::uint8_t>> UnpackedNodeBytes(const TTreeNode* node);

// Replaces the data of a node with `bytes` packed; false, with `data` left
// as it was, when they give no stream (no bytes at all) or more than fits a
// node's size.
[[nodiscard]] bool AssignPacked(TNodeData& data, std::span<const std::uint8_t> bytes);

}  // namespace vespera
