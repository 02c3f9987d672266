// The replay driver of a fuzz target for builds without libFuzzer: runs the
// target's LLVMFuzzerTestOneInput once on every file named on the command
// line and on every file inside the folders named there (sorted by path, so
// a run is the same every time). A crash or sanitizer report ends the
// program; otherwise it prints how many inputs it ran and exits 0.
//
//   <target>_replay [--shard K/N] FILE|FOLDER...
// With --shard only every N-th input from the K-th on (K from 1) runs, so
// that a long corpus can be replayed by several tests side by side.
#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <system_error>
#include <vector>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size);

namespace {

bool ReadWhole(const std::filesystem::path& path, std::vector<std::uint8_t>& bytes) {
  std::ifstream in(path, std::ios::binary);
  if (!in) return false;
  bytes.assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
  return !in.bad();
}

}  // namespace

int main(int argc, char** argv) {
  std::vector<std::filesystem::path> inputs;
  unsigned long shard = 1, shards = 1;
  int first = 1;
  if (argc >= 3 && std::strcmp(argv[1], "--shard") == 0) {
    char* end = nullptr;
    shard = std::strtoul(argv[2], &end, 10);
    shards = *end == '/' ? std::strtoul(end + 1, &end, 10) : 0;
    if (*end != '\0' || shards == 0 || shard == 0 || shard > shards) {
      std::fprintf(stderr, "replay: --shard takes K/N with 1 <= K <= N\n");
      return 2;
    }
    first = 3;
  }
  for (int i = first; i < argc; ++i) {
    const std::filesystem::path arg(argv[i]);
    std::error_code ec;
    if (std::filesystem::is_directory(arg, ec)) {
      for (const auto& entry : std::filesystem::recursive_directory_iterator(arg, ec))
        if (entry.is_regular_file()) inputs.push_back(entry.path());
    } else if (std::filesystem::is_regular_file(arg, ec)) {
      inputs.push_back(arg);
    } else {
      std::fprintf(stderr, "replay: no such file or folder: %s\n", argv[i]);
      return 2;
    }
  }
  std::sort(inputs.begin(), inputs.end());
  if (inputs.empty()) {
    std::fprintf(stderr, "replay: no inputs\n");
    return 2;
  }
  std::vector<std::uint8_t> bytes;
  std::size_t ran = 0;
  for (std::size_t i = shard - 1; i < inputs.size(); i += shards) {
    const auto& path = inputs[i];
    if (!ReadWhole(path, bytes)) {
      std::fprintf(stderr, "replay: cannot read %s\n", path.string().c_str());
      return 2;
    }
    std::fprintf(stderr, "replay: %s\n", path.string().c_str());
    // A copy of exactly the input's length, so that a read past it is caught.
    std::vector<std::uint8_t> exact(bytes);
    LLVMFuzzerTestOneInput(exact.empty() ? nullptr : exact.data(), exact.size());
    ++ran;
  }
  std::printf("replayed %zu inputs\n", ran);
  return 0;
}
