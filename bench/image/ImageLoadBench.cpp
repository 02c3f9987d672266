// Loading a 2 MB image into the tree, beside reading the same file into a
// buffer sized by the file (Read: a fresh buffer from the allocator each
// time; ReadAligned: one read into a buffer whose start is aligned to 64
// bytes, kept from run to run as the load keeps its buffer), with 1,000,
// 2,000, 4,000, 8,000, 16,000 and
// 24,000 files in the image (8 modules; the files shrink as they grow in number, so that the
// image stays as full). Each load runs one after the other in this process,
// as the program opens image after image. Load times the load alone (a
// fresh tree, the last one freed outside the timing); Reload times what the
// program's Open does, load after load into one tree: the open image's
// tree emptied node by node as the main window does, its image freed, the
// next one loaded. The images are of kind 2; LoadNds loads 2 MB images of
// kind 13 with 1,000 and 8,000 files (1 MB of file bytes), a kind whose
// header checksum covers 1.4 MB of the image: the load leaves it to the
// first save that needs it. The table at the end gives the CPU time of a
// load over that of each read, from the min and the median of the runs; aim
// for no more than 2 times the aligned read at 1,000 files and 4.5 at
// 24,000. (Where the kernel copies into a page with `rep movsb`, a
// destination 16 bytes off a 32-byte boundary copies several times slower
// than an aligned one: the aligned read is the one the load can match.)
#include <benchmark/benchmark.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <memory>
#include <string>
#include <vector>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include "bench/common/BenchReport.h"
#include "firmware/image/TFirmware.h"
#include "firmware/testing/TestImageBuilder.h"
#include "firmware/tree/TreeHelpers.h"
#include "firmware/tree/TreeModel.h"

namespace {

using namespace vespera;

// One image of the benchmark: its kind and its number of files.
struct ImageCase {
  int kind;
  int files;
};

constexpr ImageCase kImages[] = {{2, 1000},  {2, 2000},  {2, 4000},  {2, 8000},
                                 {2, 16000}, {2, 24000}, {13, 1000}, {13, 8000}};

// The benchmark's image files, removed when the program ends.
struct TemporaryImages {
  std::vector<std::filesystem::path> paths;
  TemporaryImages() {
    for (const ImageCase& c : kImages) {
      paths.push_back(std::filesystem::temp_directory_path() /
                      ("vespera-bench-" + std::to_string(::getpid()) + "-" + std::to_string(c.kind) + "-" +
                       std::to_string(c.files) + ".bin"));
      // 8 modules of files / 8 files in a 2 MB image: 1.5 MB of file bytes
      // in kind 2, 1 MB in kind 13 (whose data and tables end at 1.5 MB).
      const unsigned fileBytes = c.kind == 2 ? 1500u * 1000u : 1000u * 1000u;
      const unsigned each = fileBytes / static_cast<unsigned>(c.files);
      testimage::BuildTestImage(c.kind, testimage::ManyFileModules(8, c.files / 8, each)).WriteTo(paths.back());
    }
  }
  ~TemporaryImages() {
    std::error_code ec;
    for (const auto& p : paths) std::filesystem::remove(p, ec);
  }
};

const std::filesystem::path& ImagePath(int which) {
  static const TemporaryImages images;
  return images.paths[static_cast<std::size_t>(which)];
}

int KindOf(int which) { return kImages[static_cast<std::size_t>(which)].kind; }

// The plain read: the file into a buffer of its size.
std::vector<char> ReadWhole(const std::filesystem::path& p) {
  std::ifstream in(p, std::ios::binary | std::ios::ate);
  std::vector<char> b(static_cast<std::size_t>(in.tellg()));
  in.seekg(0);
  in.read(b.data(), static_cast<std::streamsize>(b.size()));
  return b;
}

void ReadFile(benchmark::State& state, int which) {
  const auto& path = ImagePath(which);
  for (auto _ : state) {
    auto b = ReadWhole(path);
    benchmark::DoNotOptimize(b.data());
  }
  state.SetBytesProcessed(state.iterations() * static_cast<std::int64_t>(std::filesystem::file_size(path)));
}

// The file's bytes read with one read, as the load reads them, into a
// buffer aligned to 64 bytes that lives as long as the program.
void ReadAligned(benchmark::State& state, int which) {
  const auto& path = ImagePath(which);
  const std::size_t size = std::filesystem::file_size(path);
  static void* const buffer = std::aligned_alloc(64, 16u << 20);
  if (!buffer || size + 1 > (16u << 20)) state.SkipWithError("no buffer for the image");
  for (auto _ : state) {
    const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK);
    struct stat st {};
    const bool read = fd >= 0 && ::fstat(fd, &st) == 0 && ::read(fd, buffer, size) == static_cast<ssize_t>(size);
    if (fd >= 0) ::close(fd);
    if (!read) {
      state.SkipWithError("the image could not be read");
      break;
    }
    benchmark::DoNotOptimize(buffer);
  }
  state.SetBytesProcessed(state.iterations() * static_cast<std::int64_t>(size));
}

// The load alone: each iteration's image and tree are freed after its timing
// (as the program frees the open image before it opens the next).
void LoadIntoTree(benchmark::State& state, int which) {
  const auto& path = ImagePath(which);
  int files = 0;
  for (auto _ : state) {
    auto tree = std::make_unique<TTreeModel>();
    auto fw = std::make_unique<TFirmware>(path.string(), KindOf(which), *tree, false);
    state.PauseTiming();
    if (!fw->Loaded) state.SkipWithError("the image did not load");
    files = tree->NodeCount() - 1 - 8;
    fw.reset();
    tree.reset();
    state.ResumeTiming();
  }
  state.counters["files"] = files;
  state.SetBytesProcessed(state.iterations() * static_cast<std::int64_t>(std::filesystem::file_size(path)));
}

// Load after load into one tree, the emptying of the tree and the freeing
// of the image timed with it.
void ReloadIntoTree(benchmark::State& state, int which) {
  const auto& path = ImagePath(which);
  TTreeModel tree;
  std::unique_ptr<TFirmware> fw;
  for (auto _ : state) {
    while (tree.RootCount() > 0) DeleteSubtree(tree.Root(tree.RootCount() - 1));
    fw.reset();
    fw = std::make_unique<TFirmware>(path.string(), KindOf(which), tree, false);
    if (!fw->Loaded) state.SkipWithError("the image did not load");
  }
  state.SetBytesProcessed(state.iterations() * static_cast<std::int64_t>(std::filesystem::file_size(path)));
}

}  // namespace

int main(int argc, char** argv) {
  std::vector<vespera::bench::Ratio> ratios;
  for (int which = 0; which < static_cast<int>(std::size(kImages)); ++which) {
    const std::string files = std::to_string(kImages[which].files);
    const bool nds = kImages[which].kind == 13;
    const std::string read = (nds ? "Read/nds/" : "Read/") + files, load = (nds ? "LoadNds/" : "Load/") + files;
    const std::string aligned = (nds ? "ReadAligned/nds/" : "ReadAligned/") + files;
    const std::string what = files + " files" + (nds ? ", kind 13" : "");
    vespera::bench::Repeated(benchmark::RegisterBenchmark(read.c_str(), ReadFile, which))
        ->Unit(benchmark::kMicrosecond);
    vespera::bench::Repeated(benchmark::RegisterBenchmark(aligned.c_str(), ReadAligned, which))
        ->Unit(benchmark::kMicrosecond);
    vespera::bench::Repeated(benchmark::RegisterBenchmark(load.c_str(), LoadIntoTree, which))
        ->Unit(benchmark::kMicrosecond);
    ratios.push_back({"load / aligned read, " + what, load, aligned});
    ratios.push_back({"load / read, " + what, load, read});
    if (nds) continue;
    vespera::bench::Repeated(benchmark::RegisterBenchmark(("Reload/" + files).c_str(), ReloadIntoTree, which))
        ->Unit(benchmark::kMicrosecond);
    ratios.push_back({"reload / aligned read, " + what, "Reload/" + files, aligned});
  }
  return vespera::bench::RunWithRatios(argc, argv, ratios);
}
