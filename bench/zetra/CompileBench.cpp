// Zetra's way back over a volume of 200 generated scripts of 2 to 8 KB of code: the source listing
// compiled into the assembly listing (option `B`) and the assembly listing assembled into compiled
// scripts (`cs`; nothing is written, since nothing changed), each alone and the whole round with the
// decompile in front. Reports scripts per second.
#include <benchmark/benchmark.h>

#include <filesystem>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include "zetra/core/ZetraRun.h"
#include "zetra/script/ScriptFamily.h"
#include "zetra/script/testing/EndedScripts.h"
#include "zetra/script/testing/ClassPassStub.h"

namespace {

namespace fs = std::filesystem;

constexpr int kScripts = 200;

// A scratch folder with the volume, decompiled once, as the current folder.
class Volume {
 public:
  Volume() : previous_(fs::current_path()), folder_(fs::temp_directory_path() / "zetra-compile-bench") {
    fs::remove_all(folder_);
    fs::create_directories(folder_);
    fs::current_path(folder_);
    // The compiler's own form of every script, so that an unchanged volume writes nothing.
    zetra_test::WriteEndedVolume("gen", kScripts, 2026);
    codecs_.Install(std::make_unique<zetra_test::GeneratedVolumeClasses>());
    codecs_.Install(std::make_unique<zetra::ScriptFamily>());
    Run("gen", "qc");
    Run("gen", "qB");
    Run("gen", "qCs");
    fs::rename("Nuevo", "vol");
    Run("qc");
  }
  ~Volume() {
    fs::current_path(previous_);
    fs::remove_all(folder_);
  }
  void Run(const char* options) { Run("vol", options); }
  void Run(const char* volume, const char* options) {
    std::ostringstream out;
    zetra::RunZetra({"Zetra", volume, options}, out, codecs_);
    benchmark::DoNotOptimize(out.str());
  }

 private:
  fs::path previous_, folder_;
  zetra::CodecSet codecs_;
};

void Report(benchmark::State& state) {
  state.counters["scripts/s"] =
      benchmark::Counter(static_cast<double>(kScripts), benchmark::Counter::kIsIterationInvariantRate);
}

void CompileSource(benchmark::State& state) {
  Volume volume;
  for (auto _ : state) volume.Run("qB");
  Report(state);
}
BENCHMARK(CompileSource)->Unit(benchmark::kMillisecond);

void AssembleListing(benchmark::State& state) {
  Volume volume;
  for (auto _ : state) volume.Run("qcs");
  Report(state);
}
BENCHMARK(AssembleListing)->Unit(benchmark::kMillisecond);

void CompileAndAssemble(benchmark::State& state) {
  Volume volume;
  for (auto _ : state) {
    volume.Run("qB");
    volume.Run("qcs");
  }
  Report(state);
}
BENCHMARK(CompileAndAssemble)->Unit(benchmark::kMillisecond);

void DecompileCompileAssemble(benchmark::State& state) {
  Volume volume;
  for (auto _ : state) {
    volume.Run("qc");
    volume.Run("qB");
    volume.Run("qcs");
  }
  Report(state);
}
BENCHMARK(DecompileCompileAssemble)->Unit(benchmark::kMillisecond);

}  // namespace
