// The MPEG-2 still the panel editor lays behind a panel: found by its name
// in the still list ("module:file" in lower case; in sectioned images the
// folder's name stands for the module) and decoded from the node's bytes
// in memory.
#pragma once

#include <optional>
#include <string>
#include <string_view>

#include "firmware/raster/Raster24.h"

namespace vespera {

class TTreeNode;

// The file node whose parent's text, ":" and own text, in lower case, equal
// `name`: among the files of the modules under `imageRoot` and the files of
// their folders. nullptr when none does.
TTreeNode* FindNodeByFullName(const TTreeNode* imageRoot, std::string_view name);

// The first frame of the still stored in `node`; nullopt and the reason in
// `error` when the node holds no decodable still.
std::optional<Raster24> DecodeStillNode(const TTreeNode* node, std::string* error);

}  // namespace vespera
