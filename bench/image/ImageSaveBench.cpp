// Saving a 2 MB image with 1,000, 2,000, 4,000 and 8,000 files, beside
// writing the same bytes through the temporary-file-and-rename write (with
// its flush to disk) that the saver uses. The table at the end gives the
// save over that safe write, in CPU time and in wall-clock time (the flush
// waits for the disk), from the min and the median of the runs; aim for 3
// times the safe write. The save includes the read-back of the written file
// (loaded again and compared with the tree); ReadBack measures that step
// alone.
#include <benchmark/benchmark.h>

#include <filesystem>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include <unistd.h>

#include "base/files/SafeFile.h"
#include "bench/common/BenchReport.h"
#include "firmware/image/SaveSupport.h"
#include "firmware/image/TFirmware.h"
#include "firmware/testing/TestImageBuilder.h"
#include "firmware/tree/TreeModel.h"

namespace {

using namespace vespera;

constexpr int kFileCounts[] = {1000, 2000, 4000, 8000};

std::filesystem::path BenchPath(int files, const char* what) {
  return std::filesystem::temp_directory_path() / ("vespera-save-bench-" + std::to_string(::getpid()) + "-" +
                                                   std::to_string(files) + "-" + what + ".bin");
}

// A loaded image and the files the benchmarks write, removed at the end.
struct LoadedImage {
  explicit LoadedImage(int files) : in(BenchPath(files, "in")), out(BenchPath(files, "out")), plain(BenchPath(files, "plain")) {
    // 8 modules of files / 8 files in a 2 MB kind-2 image, 1.5 MB of file bytes.
    const testimage::BuiltImage img =
        testimage::BuildTestImage(2, testimage::ManyFileModules(8, files / 8, 1500u * 1000u / static_cast<unsigned>(files)));
    img.WriteTo(in);
    bytes = img.bytes;
    fw = std::make_unique<TFirmware>(in.string(), 2, tree, false);
    fw->SavePath = out.string();
  }
  ~LoadedImage() {
    std::error_code ec;
    for (const auto& p : {in, out, plain}) std::filesystem::remove(p, ec);
  }
  std::filesystem::path in, out, plain;
  std::vector<std::uint8_t> bytes;
  TTreeModel tree;
  std::unique_ptr<TFirmware> fw;
};

LoadedImage& Image(int which) {
  static std::vector<std::unique_ptr<LoadedImage>> images = [] {
    std::vector<std::unique_ptr<LoadedImage>> v;
    for (int files : kFileCounts) v.push_back(std::make_unique<LoadedImage>(files));
    return v;
  }();
  return *images[static_cast<std::size_t>(which)];
}

void SafeWrite(benchmark::State& state, int which) {
  LoadedImage& img = Image(which);
  const std::string_view bytes(reinterpret_cast<const char*>(img.bytes.data()), img.bytes.size());
  for (auto _ : state) WriteFileReplacing(img.plain, bytes);
  state.SetBytesProcessed(state.iterations() * static_cast<std::int64_t>(img.bytes.size()));
}

void Save(benchmark::State& state, int which) {
  LoadedImage& img = Image(which);
  if (!img.fw->Loaded) {
    state.SkipWithError("the image did not load");
    return;
  }
  for (auto _ : state)
    if (!img.fw->Save(false, nullptr)) state.SkipWithError("the image did not save");
  state.counters["files"] = static_cast<double>(img.tree.NodeCount() - 1 - 8);
  state.SetBytesProcessed(state.iterations() * static_cast<std::int64_t>(img.bytes.size()));
}

// The saved image loaded again and compared with the tree, the guard every save runs.
void ReadBack(benchmark::State& state, int which) {
  LoadedImage& img = Image(which);
  if (!img.fw->Loaded || !img.fw->Save(false, nullptr)) {
    state.SkipWithError("the image did not load or save");
    return;
  }
  for (auto _ : state)
    if (!image_detail::DifferenceOnReadBack(*img.fw, img.out, nullptr).empty())
      state.SkipWithError("the read-back differs");
  state.SetBytesProcessed(state.iterations() * static_cast<std::int64_t>(img.bytes.size()));
}

}  // namespace

int main(int argc, char** argv) {
  std::vector<vespera::bench::Ratio> ratios;
  for (int which = 0; which < 4; ++which) {
    const std::string files = std::to_string(kFileCounts[which]);
    vespera::bench::Repeated(benchmark::RegisterBenchmark(("SafeWrite/" + files).c_str(), SafeWrite, which))
        ->Unit(benchmark::kMillisecond);
    vespera::bench::Repeated(benchmark::RegisterBenchmark(("Save/" + files).c_str(), Save, which))
        ->Unit(benchmark::kMillisecond);
    ratios.push_back({"save / safe write, " + files + " files", "Save/" + files, "SafeWrite/" + files});
    ratios.push_back({"save / safe write, " + files + " files", "Save/" + files, "SafeWrite/" + files, true});
    vespera::bench::Repeated(benchmark::RegisterBenchmark(("ReadBack/" + files).c_str(), ReadBack, which))
        ->Unit(benchmark::kMillisecond);
    ratios.push_back({"read-back / safe write, " + files + " files", "ReadBack/" + files, "SafeWrite/" + files, true});
  }
  return vespera::bench::RunWithRatios(argc, argv, ratios);
}
