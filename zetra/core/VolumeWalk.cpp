/*
 * Lists a volume's module folders and, in each, the plain files matching a pattern, both sorted by
 * name; ObjectPath joins volume, module and file into the path read for each object.
 */
#include "zetra/core/VolumeWalk.h"

#include <algorithm>
#include <filesystem>
#include <system_error>

#include "zetra/core/Wildcard.h"

namespace fs = std::filesystem;

namespace zetra {
namespace {

// A folder that cannot be opened, or an iteration error, ends the listing with what was gathered
// so far; names are compared byte by byte, so case is not ignored in the order.
std::vector<fs::directory_entry> SortedEntries(const fs::path& folder) {
  std::vector<fs::directory_entry> entries;
  std::error_code error;
  for (fs::directory_iterator it(folder, error), end; !error && it != end; it.increment(error))
    entries.push_back(*it);
  std::sort(entries.begin(), entries.end(), [](const fs::directory_entry& a, const fs::directory_entry& b) {
    return a.path().filename().string() < b.path().filename().string();
  });
  return entries;
}

}  // namespace

std::vector<ModuleFiles> WalkVolume(const std::string& volume, const std::string& pattern,
                                    bool skipUnderscore) {
  std::vector<ModuleFiles> modules;
  for (const fs::directory_entry& entry : SortedEntries(volume)) {
    const std::string name = entry.path().filename().string();
    if (name.empty() || name[0] == '.' || (skipUnderscore && name[0] == '_')) continue;
    std::error_code error;
    // An entry whose status cannot be read counts as not a folder.
    if (!entry.is_directory(error)) continue;
    ModuleFiles module{name, {}};
    for (const fs::directory_entry& file : SortedEntries(entry.path())) {
      const std::string fileName = file.path().filename().string();
      if (fileName.empty() || fileName[0] == '.' || !file.is_regular_file(error)) continue;
      if (MatchesPattern(pattern, fileName)) module.Files.push_back(fileName);
    }
    if (!module.Files.empty()) modules.push_back(std::move(module));
  }
  return modules;
}

std::string ObjectPath(const std::string& volume, const std::string& module, const std::string& file) {
  std::string path = volume;
  // A separator is added only when the volume does not already end in one; an empty volume gives a
  // path starting with "/".
  if (path.empty() || (path.back() != '/' && path.back() != '\\')) path += '/';
  return path + module + "/" + file;
}

}  // namespace zetra
