// This run's session folder: "Ses" and a number, inside the Temp folder.
// It is claimed by creating it (an atomic mkdir), so two copies of the
// program running at once never share one; folders left by other runs are
// skipped, never reused or deleted.
#pragma once

#include <filesystem>
#include <string>

#include "base/files/FolderRemoval.h"  // RemoveFolderTree

namespace vespera {

// Creates `tempDir` when needed, then creates the first free "Ses<k>"
// (k = 0, 1, 2 ...) in it and returns its name; "" when none could be made.
std::string ClaimSessionFolder(const std::filesystem::path& tempDir);

// Name of this run's session folder ("" until claimed).
std::string& SessionName();
// The session folder export jobs use ("" when none).
std::string& SessionExportDir();
// This run's session folder: the Temp folder and SessionName ("" until claimed).
std::filesystem::path SessionFolderPath();

}  // namespace vespera
