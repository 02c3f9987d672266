// Saving a 2 MB image with 1,000 files, beside writing the same bytes to a
// file: once plainly, once through the same temporary-file-and-rename write
// (with its flush to disk) that the saver uses. The "vs_write" counters show
// the factor of the save over each; aim for 3 times the safe write. The save
// includes the read-back of the written file (loaded again and compared
// with the tree); BM_ReadBackOfTheSavedImage measures that step alone.
#include <benchmark/benchmark.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <string_view>
#include <vector>

#include <unistd.h>

#include "base/files/SafeFile.h"
#include "firmware/image/SaveSupport.h"
#include "firmware/image/TFirmware.h"
#include "firmware/testing/TestImageBuilder.h"
#include "firmware/tree/TreeModel.h"

namespace {

using namespace vespera;

std::filesystem::path BenchPath(const char* what) {
  return std::filesystem::temp_directory_path() /
         ("vespera-save-bench-" + std::to_string(::getpid()) + "-" + what + ".bin");
}

// The loaded image and the files the benchmarks write, removed at the end.
struct LoadedImage {
  std::filesystem::path in = BenchPath("in"), out = BenchPath("out"), plain = BenchPath("plain");
  std::vector<std::uint8_t> bytes;
  TTreeModel tree;
  std::unique_ptr<TFirmware> fw;
  LoadedImage() {
    // 8 modules of 125 files of 1,500 bytes in a 2 MB kind-2 image.
    const testimage::BuiltImage img = testimage::BuildTestImage(2, testimage::ManyFileModules(8, 125, 1500));
    img.WriteTo(in);
    bytes = img.bytes;
    fw = std::make_unique<TFirmware>(in.string(), 2, tree, false);
    fw->SavePath = out.string();
  }
  ~LoadedImage() {
    std::error_code ec;
    for (const auto& p : {in, out, plain}) std::filesystem::remove(p, ec);
  }
};

LoadedImage& Image() {
  static LoadedImage image;
  return image;
}

void PlainWrite(const std::filesystem::path& p, const std::vector<std::uint8_t>& b) {
  std::ofstream out(p, std::ios::binary | std::ios::trunc);
  out.write(reinterpret_cast<const char*>(b.data()), static_cast<std::streamsize>(b.size()));
}

void SafeWrite(const std::filesystem::path& p, const std::vector<std::uint8_t>& b) {
  WriteFileReplacing(p, std::string_view(reinterpret_cast<const char*>(b.data()), b.size()));
}

template <typename Write>
double SecondsPer(Write write) {
  constexpr int kRuns = 20;
  auto t0 = std::chrono::steady_clock::now();
  for (int i = 0; i < kRuns; ++i) write();
  return std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count() / kRuns;
}

void BM_WriteSameBytesPlainly(benchmark::State& state) {
  LoadedImage& img = Image();
  for (auto _ : state) PlainWrite(img.plain, img.bytes);
  state.SetBytesProcessed(state.iterations() * static_cast<std::int64_t>(img.bytes.size()));
}
BENCHMARK(BM_WriteSameBytesPlainly);

void BM_WriteSameBytesSafely(benchmark::State& state) {
  LoadedImage& img = Image();
  for (auto _ : state) SafeWrite(img.plain, img.bytes);
  state.SetBytesProcessed(state.iterations() * static_cast<std::int64_t>(img.bytes.size()));
}
BENCHMARK(BM_WriteSameBytesSafely);

void BM_SaveImage(benchmark::State& state) {
  LoadedImage& img = Image();
  if (!img.fw->Loaded) {
    state.SkipWithError("the image did not load");
    return;
  }
  const double plain = SecondsPer([&] { PlainWrite(img.plain, img.bytes); });
  const double safe = SecondsPer([&] { SafeWrite(img.plain, img.bytes); });
  double total = 0;
  for (auto _ : state) {
    auto t0 = std::chrono::steady_clock::now();
    if (!img.fw->Save(false)) state.SkipWithError("the image did not save");
    const double s = std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count();
    state.SetIterationTime(s);
    total += s;
  }
  const double perSave = total / static_cast<double>(state.iterations());
  state.counters["vs_plain_write"] = perSave / plain;
  state.counters["vs_safe_write"] = perSave / safe;
  state.counters["files"] = static_cast<double>(img.tree.NodeCount() - 1 - 8);
  state.SetBytesProcessed(state.iterations() * static_cast<std::int64_t>(img.bytes.size()));
}
BENCHMARK(BM_SaveImage)->UseManualTime()->Unit(benchmark::kMillisecond);

void BM_ReadBackOfTheSavedImage(benchmark::State& state) {
  LoadedImage& img = Image();
  if (!img.fw->Loaded || !img.fw->Save(false)) {
    state.SkipWithError("the image did not load or save");
    return;
  }
  const double safe = SecondsPer([&] { SafeWrite(img.plain, img.bytes); });
  double total = 0;
  for (auto _ : state) {
    auto t0 = std::chrono::steady_clock::now();
    if (!image_detail::DifferenceOnReadBack(*img.fw, img.out).empty()) state.SkipWithError("the read-back differs");
    const double s = std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count();
    state.SetIterationTime(s);
    total += s;
  }
  state.counters["vs_safe_write"] = total / static_cast<double>(state.iterations()) / safe;
}
BENCHMARK(BM_ReadBackOfTheSavedImage)->UseManualTime()->Unit(benchmark::kMillisecond);

}  // namespace
