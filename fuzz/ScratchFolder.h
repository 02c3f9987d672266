// A folder of the fuzz process for Zetra's runs, which work on "vol", its listings and "Nuevo" in
// the current folder: made on first use, emptied for each run and removed at exit.
#pragma once

#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <system_error>

namespace fuzz {

// The folder of this process, named after the target (`name`, then the process id).
inline const std::filesystem::path& ScratchFolder(const char* name) {
  namespace fs = std::filesystem;
  static const fs::path* folder = [name] {
    std::error_code ec;
    const fs::path root = fs::is_directory("/dev/shm", ec) ? fs::path("/dev/shm") : fs::temp_directory_path();
    auto* f = new fs::path(root / (std::string(name) + "-" + std::to_string(::getpid())));
    fs::create_directories(*f, ec);
    if (ec) {
      std::fprintf(stderr, "cannot make the scratch folder %s\n", f->string().c_str());
      std::abort();
    }
    std::atexit([] {
      std::error_code ignored;
      fs::remove_all(*folder, ignored);
    });
    return f;
  }();
  return *folder;
}

// The scratch folder, emptied, is the current folder while this lives; the folder before comes
// back after (libFuzzer and the replay name their files relative to it).
class InScratchFolder {
 public:
  explicit InScratchFolder(const char* name) : previous_(std::filesystem::current_path()) {
    std::filesystem::current_path(ScratchFolder(name));
    std::error_code ec;
    for (const auto& entry : std::filesystem::directory_iterator(".", ec))
      std::filesystem::remove_all(entry.path(), ec);
  }
  ~InScratchFolder() {
    std::error_code ignored;
    std::filesystem::current_path(previous_, ignored);
  }
  InScratchFolder(const InScratchFolder&) = delete;
  InScratchFolder& operator=(const InScratchFolder&) = delete;

 private:
  std::filesystem::path previous_;
};

}  // namespace fuzz
