// Whole-file reading and writing for our own files. Writing goes to a
// temporary file beside the target that is then renamed over it, so a
// failed write leaves the old file as it was.
#pragma once

#include <filesystem>
#include <functional>
#include <string>
#include <string_view>

namespace vespera {

// Reads the whole file into `out`. On failure `out` is left empty and
// `error` (when given) names the reason.
bool ReadWholeFile(const std::filesystem::path& path, std::string& out, std::string* error = nullptr);

// Sync: the data reaches the disk before the rename (settings, saved images).
// NoSync: leave it to the system (many files of an extraction).
enum class Durability { Sync, NoSync };

// How WriteFileReplacing treats the file it replaces.
struct ReplaceOptions {
  Durability durability = Durability::Sync;
  // A symbolic link at the path is followed to its final target, which is
  // written (through a temporary file beside that target) while the link
  // stays. Without it the link itself is replaced by the new file, so that
  // nothing is written outside the folder of the path.
  bool followLinks = false;
  // Called with the complete temporary file before it replaces the target:
  // false keeps the target as it was, with `why` as the error.
  std::function<bool(const std::filesystem::path& written, std::string& why)> check;
};

// Writes `bytes` to `path` through a new temporary file beside it and a
// rename. A target that exists and is not a regular file (a device, a
// folder, a pipe), or one whose mode does not let us write it, is refused
// and stays as it is. A write beyond the process's file-size limit fails
// (SIGXFSZ is ignored while writing): it is reported and the temporary
// file removed.
bool WriteFileReplacing(const std::filesystem::path& path, std::string_view bytes, std::string* error,
                        const ReplaceOptions& options);
bool WriteFileReplacing(const std::filesystem::path& path, std::string_view bytes, std::string* error = nullptr,
                        Durability durability = Durability::Sync);

}  // namespace vespera
