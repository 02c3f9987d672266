#include "shell/core/SessionFolder.h"

#include <sys/stat.h>

#include <cerrno>
#include <iterator>
#include <system_error>

#include "shell/core/AppFolders.h"

namespace vespera {

namespace {
constexpr int kMaxSessionNumber = 100000;
}

std::string ClaimSessionFolder(const std::filesystem::path& tempDir) {
  std::error_code ec;
  std::filesystem::create_directories(tempDir, ec);
  for (int k = 0; k < kMaxSessionNumber; ++k) {
    const std::string name = "Ses" + std::to_string(k);
    const auto folder = tempDir / name;
    if (::mkdir(folder.c_str(), 0700) == 0) return name;
    if (errno != EEXIST) return {};
  }
  return {};
}

bool RemoveFolderTree(const std::filesystem::path& folder, const std::filesystem::path& container) {
  namespace fs = std::filesystem;
  if (folder.empty() || container.empty()) return false;
  std::error_code ec;
  const fs::path base = fs::absolute(container, ec).lexically_normal();
  if (ec) return false;
  const fs::path target = fs::absolute(folder, ec).lexically_normal();
  if (ec) return false;
  const fs::path relative = target.lexically_relative(base);
  if (relative.empty() || relative == "." || *relative.begin() == "..") return false;
  // Every folder from the container down to the target's parent is a real
  // folder: a link there could lead the deletion out of the container.
  fs::path step = base;
  for (auto it = relative.begin(); it != relative.end(); ++it) {
    if (std::next(it) == relative.end()) break;
    step /= *it;
    const fs::file_status st = fs::symlink_status(step, ec);
    if (ec) return !fs::exists(target, ec);
    if (fs::is_symlink(st) || !fs::is_directory(st)) return false;
  }
  // remove_all takes a link away without following it.
  fs::remove_all(target, ec);
  return !ec;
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
  if (SessionName().empty() || Folders().TempDir.empty()) return {};
  return Folders().TempDir / SessionName();
}

}  // namespace vespera
