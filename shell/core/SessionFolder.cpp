#include "shell/core/SessionFolder.h"

#include <sys/stat.h>

#include <cerrno>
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
