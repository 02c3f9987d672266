// This run's session folder: "Ses" and a number, inside the Temp folder.
// It is claimed by creating it (an atomic mkdir), so two copies of the
// program running at once never share one; folders left by other runs are
// skipped, never reused. The claim writes an owner file into the folder
// (the process, its start time and the machine), so that a later run can
// remove the session folders of runs that were killed before they could.
#pragma once

#include <filesystem>
#include <string>
#include <vector>

#include "base/files/FolderRemoval.h"  // RemoveFolderTree

namespace vespera::shell {

// Creates `tempDir` when needed, then creates the first free "Ses<k>"
// (k = 0, 1, 2 ...) in it and returns its name; "" when none could be made.
std::string ClaimSessionFolder(const std::filesystem::path& tempDir);

// The owner file a claimed session folder holds.
constexpr const char* kSessionOwnerFile = ".vespera-session";

// Removes the session folders in `tempDir` whose run has ended: only folders
// named "Ses" and a number, lying directly in `tempDir` (not a link), whose
// owner file names a process of this machine that no longer runs (or a
// process number now used by a process started at another time). A folder
// without an owner file, of another machine or of a running process stays;
// links inside a removed folder are removed, never followed. Returns the
// names removed.
std::vector<std::string> RemoveStaleSessionFolders(const std::filesystem::path& tempDir);

// The owner text of the running process ("pid", "start", "host" lines).
std::string SessionOwnerText();

// Name of this run's session folder ("" until claimed).
std::string& SessionName();
// The session folder export jobs use ("" when none).
std::string& SessionExportDir();
// This run's session folder: the Temp folder and SessionName ("" until claimed).
std::filesystem::path SessionFolderPath();

}  // namespace vespera::shell
