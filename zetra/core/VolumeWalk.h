// Walking an exported volume folder: its module folders and, in each, the
// object files that match a family's pattern, both in name order.
#pragma once
#include <string>
#include <vector>

namespace zetra {

// One module folder of the volume with the files that match a family's pattern.
struct ModuleFiles {
  std::string Name;
  std::vector<std::string> Files;  // file names, sorted
};

// Walks the volume folder: every sub-folder whose name does not begin with "." (nor with "_" when
// `skipUnderscore`), in name order, with its plain files matching `pattern` in name order. Hidden
// files (a leading ".") and folders inside a module are not listed; a module without a matching
// file and a plain file beside the module folders yield nothing.
std::vector<ModuleFiles> WalkVolume(const std::string& volume, const std::string& pattern,
                                    bool skipUnderscore = false);

// volume + "/" + module + "/" + file.
std::string ObjectPath(const std::string& volume, const std::string& module, const std::string& file);

}  // namespace zetra
