// Loading a 2 MB image with 1,000 files into the tree, beside reading the
// same file into memory. The load should stay within ten times the read;
// the "vs_read" counter shows the factor.
#include <benchmark/benchmark.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <vector>

#include <unistd.h>

#include "firmware/testing/TestImageBuilder.h"
#include "firmware/image/TFirmware.h"
#include "firmware/tree/TreeModel.h"

namespace {

using namespace vespera;

// The benchmark's image file, removed when the program ends.
struct TemporaryImage {
  std::filesystem::path path =
      std::filesystem::temp_directory_path() / ("vespera-bench-" + std::to_string(::getpid()) + ".bin");
  TemporaryImage() {
    // 8 modules of 125 files of 1,500 bytes in a 2 MB kind-2 image.
    testimage::BuildTestImage(2, testimage::ManyFileModules(8, 125, 1500)).WriteTo(path);
  }
  ~TemporaryImage() {
    std::error_code ec;
    std::filesystem::remove(path, ec);
  }
};

const std::filesystem::path& ImagePath() {
  static const TemporaryImage image;
  return image.path;
}

std::vector<char> ReadWhole(const std::filesystem::path& p) {
  std::ifstream in(p, std::ios::binary | std::ios::ate);
  std::vector<char> b(static_cast<std::size_t>(in.tellg()));
  in.seekg(0);
  in.read(b.data(), static_cast<std::streamsize>(b.size()));
  return b;
}

double SecondsPerRead() {
  static const double s = [] {
    constexpr int kReads = 50;
    auto t0 = std::chrono::steady_clock::now();
    for (int i = 0; i < kReads; ++i) benchmark::DoNotOptimize(ReadWhole(ImagePath()));
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count() / kReads;
  }();
  return s;
}

void BM_ReadImageFile(benchmark::State& state) {
  for (auto _ : state) {
    auto b = ReadWhole(ImagePath());
    benchmark::DoNotOptimize(b.data());
  }
  state.SetBytesProcessed(state.iterations() * static_cast<std::int64_t>(std::filesystem::file_size(ImagePath())));
}
BENCHMARK(BM_ReadImageFile);

void BM_LoadImageIntoTree(benchmark::State& state) {
  const double read = SecondsPerRead();
  double total = 0;
  int files = 0;
  for (auto _ : state) {
    TTreeModel tree;
    auto t0 = std::chrono::steady_clock::now();
    TFirmware fw(ImagePath().string(), 2, tree, false);
    double s = std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count();
    state.SetIterationTime(s);
    total += s;
    if (!fw.Loaded) state.SkipWithError("the image did not load");
    files = tree.NodeCount() - 1 - 8;
  }
  state.counters["files"] = files;
  state.counters["vs_read"] = state.iterations() ? total / static_cast<double>(state.iterations()) / read : 0;
  state.SetBytesProcessed(state.iterations() * static_cast<std::int64_t>(std::filesystem::file_size(ImagePath())));
}
BENCHMARK(BM_LoadImageIntoTree)->UseManualTime()->Unit(benchmark::kMicrosecond);

}  // namespace
