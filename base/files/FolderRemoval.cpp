#include "base/files/FolderRemoval.h"

#include <iterator>
#include <system_error>

namespace vespera {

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

}  // namespace vespera
