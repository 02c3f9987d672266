// The script pass over a volume of 200 generated scripts of 2 to 8 KB of code: every script read,
// unpacked and decoded twice into the ".cod" and ".ccc" listings. Reports scripts per second and
// bytes of code per second.
#include <benchmark/benchmark.h>

#include <filesystem>
#include <memory>
#include <sstream>
#include <string>

#include "zetra/core/ZetraRun.h"
#include "zetra/script/ScriptDecompiler.h"
#include "zetra/script/testing/ScriptGenerator.h"

namespace {

constexpr int kScripts = 200;

void DecompileVolume(benchmark::State& state) {
  namespace fs = std::filesystem;
  const fs::path previous = fs::current_path();
  const fs::path folder = fs::temp_directory_path() / "zetra-decompile-bench";
  fs::remove_all(folder);
  fs::create_directories(folder);
  fs::current_path(folder);
  const std::size_t codeBytes = zetra_test::WriteGeneratedVolume("vol", kScripts, 2026);
  zetra::CodecSet codecs;
  codecs.Install(std::make_unique<zetra::ScriptDecompiler>());
  const std::vector<std::string> words = {"Zetra", "vol", "qc"};
  for (auto _ : state) {
    std::ostringstream out;
    zetra::RunZetra(words, out, codecs);
    benchmark::DoNotOptimize(out.str());
  }
  state.counters["scripts/s"] = benchmark::Counter(static_cast<double>(kScripts), benchmark::Counter::kIsIterationInvariantRate);
  state.counters["code bytes/s"] =
      benchmark::Counter(static_cast<double>(codeBytes), benchmark::Counter::kIsIterationInvariantRate);
  fs::current_path(previous);
  fs::remove_all(folder);
}
BENCHMARK(DecompileVolume)->Unit(benchmark::kMillisecond);

}  // namespace
