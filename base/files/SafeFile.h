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

// Sync: the data reaches the disk before the rename (settings, saved images).
// NoSync: leave it to the system (many files of an extraction).
enum class Durability { Sync, NoSync };

// Writes `bytes` to `path` through a new temporary file beside it and a rename.
bool WriteFileReplacing(const std::filesystem::path& path, std::string_view bytes, std::string* error = nullptr,
                        Durability durability = Durability::Sync);

}  // namespace vespera
