// Whole-file reading and writing for our own files. Writing goes to a
// temporary file beside the target that is then renamed over it, so a
// failed write leaves the old file as it was.
#pragma once

#include <filesystem>
#include <string>
#include <string_view>

namespace vespera {

// Reads the whole file into `out`. On failure `out` is left empty and
// `error` (when given) names the reason.
bool ReadWholeFile(const std::filesystem::path& path, std::string& out, std::string* error = nullptr);

// Writes `bytes` to `path` through a temporary file and a rename.
bool WriteFileReplacing(const std::filesystem::path& path, std::string_view bytes, std::string* error = nullptr);

}  // namespace vespera
