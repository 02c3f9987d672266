// Deleting a folder tree that a run of the program made for itself (the
// session folder, an export, a work folder of the Zetra driver): only inside
// the folder that contains it, and through no link on the way.
#pragma once

#include <filesystem>

namespace vespera {

// Deletes `folder` with everything in it, only when it lies inside
// `container` (below it, not the container itself) and no folder between
// them is a link; links inside are removed, never followed. True when the
// folder is gone (also when it was not there); false, with nothing deleted,
// for a folder outside, or when the deletion failed.
bool RemoveFolderTree(const std::filesystem::path& folder, const std::filesystem::path& container);

}  // namespace vespera
