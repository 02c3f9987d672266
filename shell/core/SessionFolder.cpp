/*
 * Gives each run its own numbered folder in the Temp folder and cleans up the folders of dead
 * runs. A claim creates the first free "Ses<k>" with mkdir and writes the owner text: pid, process
 * start time from /proc, and host name. Cleanup reads each owner file and removes a folder only
 * when its process is gone or its number now belongs to a process with another start time.
 * SessionName and SessionExportDir are shared function-local strings that the caller sets.
 */
#include "shell/core/SessionFolder.h"

#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cctype>
#include <fstream>
#include <optional>
#include <sstream>
#include <system_error>

#include "base/files/SafeFile.h"
#include "shell/core/AppFolders.h"

namespace vespera::shell {

namespace fs = std::filesystem;

namespace {
// Bounds the names tried to Ses0 .. Ses99999.
constexpr int kMaxSessionNumber = 100000;

// The start time of process `pid` in clock ticks since boot (field 22 of
// /proc/<pid>/stat); nullopt when no such process runs.
std::optional<unsigned long long> ProcessStartTime(long pid) {
  if (pid <= 0) return std::nullopt;
  std::ifstream in("/proc/" + std::to_string(pid) + "/stat");
  std::string stat;
  if (!in || !std::getline(in, stat)) return std::nullopt;
  // The command name (field 2) stands in parentheses and may hold blanks.
  const std::size_t close = stat.rfind(')');
  if (close == std::string::npos) return std::nullopt;
  std::istringstream fields(stat.substr(close + 1));
  std::string field;
  for (int n = 3; n <= 22; ++n) {
    if (!(fields >> field)) return std::nullopt;
    if (n == 22) {
      try {
        return std::stoull(field);
      } catch (...) {
        return std::nullopt;
      }
    }
  }
  return std::nullopt;
}

std::string HostName() {
  char name[256] = {};
  // Passing one byte less than the zeroed buffer keeps a terminating NUL even when the name is
  // cut.
  if (gethostname(name, sizeof name - 1) != 0) return {};
  return name;
}

struct SessionOwner {
  long pid = 0;
  unsigned long long start = 0;
  std::string host;
};

std::optional<SessionOwner> ReadOwner(const fs::path& folder) {
  const fs::path file = folder / kSessionOwnerFile;
  std::error_code ec;
  // symlink_status means a link named like the owner file is not followed.
  if (!fs::is_regular_file(fs::symlink_status(file, ec))) return std::nullopt;
  std::string text;
  if (!ReadWholeFile(file, text) || text.size() > 4096) return std::nullopt;
  SessionOwner owner;
  bool pid = false, start = false, host = false;
  std::istringstream lines(text);
  // Reads whitespace-separated key and value pairs. Unknown keys are ignored and a repeated key
  // keeps its last value, but an unparsable pid or start rejects the whole file.
  for (std::string key, value; lines >> key >> value;) {
    try {
      if (key == "pid") owner.pid = std::stol(value), pid = true;
      if (key == "start") owner.start = std::stoull(value), start = true;
    } catch (...) {
      return std::nullopt;
    }
    if (key == "host") owner.host = value, host = true;
  }
  if (!pid || !start || !host) return std::nullopt;
  return owner;
}

bool IsSessionName(const std::string& name) {
  // "Ses" alone fails the length check; "Ses12" passes, "Ses1a" does not.
  if (name.size() <= 3 || name.compare(0, 3, "Ses") != 0) return false;
  for (std::size_t i = 3; i < name.size(); ++i)
    if (!std::isdigit(static_cast<unsigned char>(name[i]))) return false;
  return true;
}

}  // namespace

std::string SessionOwnerText() {
  const long pid = static_cast<long>(::getpid());
  const auto start = ProcessStartTime(pid);
  return "pid " + std::to_string(pid) + "\nstart " + std::to_string(start.value_or(0)) + "\nhost " + HostName() +
         "\n";
}

std::string ClaimSessionFolder(const std::filesystem::path& tempDir) {
  std::error_code ec;
  std::filesystem::create_directories(tempDir, ec);
  for (int k = 0; k < kMaxSessionNumber; ++k) {
    const std::string name = "Ses" + std::to_string(k);
    const auto folder = tempDir / name;
    // mkdir either creates the folder or fails, so two runs never claim the same name. EEXIST
    // moves on to the next number; any other error gives up with "".
    if (::mkdir(folder.c_str(), 0700) == 0) {
      // The result of the owner-file write is not checked, and the folder stays claimed either
      // way.
      WriteFileReplacing(folder / kSessionOwnerFile, SessionOwnerText(), nullptr, Durability::NoSync);
      return name;
    }
    if (errno != EEXIST) return {};
  }
  return {};
}

std::vector<std::string> RemoveStaleSessionFolders(const std::filesystem::path& tempDir) {
  std::vector<std::string> removed;
  const std::string host = HostName();
  std::error_code ec;
  for (fs::directory_iterator it(tempDir, ec), end; !ec && it != end; it.increment(ec)) {
    const std::string name = it->path().filename().string();
    std::error_code typeError;
    if (!IsSessionName(name) || !fs::is_directory(it->symlink_status(typeError))) continue;
    const auto owner = ReadOwner(it->path());
    // Folders of another host, or with no host, are left alone, because their processes cannot be
    // checked here.
    if (!owner || owner->host.empty() || owner->host != host) continue;
    const auto start = ProcessStartTime(owner->pid);
    // The same pid with the same start time is the same process. A pid reused by a later process
    // has another start time, so its folder is removed.
    if (start && *start == owner->start) continue;  // still running
    // tempDir is passed as the bound the removal works within.
    RemoveFolderTree(it->path(), tempDir);
    removed.push_back(name);
  }
  return removed;
}

std::string& SessionName() {
  static std::string name;
  return name;
}

std::string& SessionExportDir() {
  static std::string dir;
  return dir;
}

std::filesystem::path SessionFolderPath() {
  // Empty until both the session name and the Temp folder are set.
  if (SessionName().empty() || Folders().TempDir.empty()) return {};
  return Folders().TempDir / SessionName();
}

}  // namespace vespera::shell
