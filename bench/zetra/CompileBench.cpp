// Zetra's way back over a volume of 200 generated scripts of 2 to 8 KB of code: the source listing
// compiled into the assembly listing (option `B`) and the assembly listing assembled into compiled
// scripts (`cs`; nothing is written, since nothing changed), each alone and the whole round with the
// decompile in front (`vc`). The classes the scripts name are entered by the class pass stand-in, so
// every run is clean: a run that reports an error stops the benchmark. Reports scripts per second.
// The option words a modder runs over a volume (`sq`, `bcq`, `B`) are timed one by one too.
//
// The anchor is gzip -1 (zlib's deflate at level 1 with the gzip wrapper) over the two listings the
// round trip writes and reads back, the source and the assembly listing of the volume: the table at
// the end gives the round trip's CPU time over the anchor's, from the min and the median of the runs.
//
// Each Zetra run is a process of its own, whose large buffers are mapped (and their pages touched)
// afresh. A long benchmark process would instead let malloc raise its mapping threshold after the
// first free and serve every later run from pages already touched, so the threshold is held at its
// starting value here, as in a new process.
#include <benchmark/benchmark.h>
#include <malloc.h>
#include <zlib.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <memory>
#include <sstream>
#include <stdexcept>
#include <string>
#include <vector>

#include "bench/common/BenchReport.h"
#include "zetra/core/ZetraRun.h"
#include "zetra/script/ScriptFamily.h"
#include "zetra/script/testing/ClassPassStub.h"
#include "zetra/script/testing/EndedScripts.h"

namespace {

namespace fs = std::filesystem;

constexpr int kScripts = 200;

std::string ReadText(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

void WriteEmpty(const fs::path& path) { std::ofstream out(path, std::ios::binary | std::ios::trunc); }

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
    // A build enters the classes from the class listing: an empty one is enough for the stand-in.
    WriteEmpty("gen.var");
    WriteEmpty("vol.var");
    Run("gen", "vqc");
    Run("gen", "qB");
    Run("gen", "qCs");
    fs::rename("Nuevo", "vol");
    Run("vqc");
  }
  ~Volume() {
    fs::current_path(previous_);
    fs::remove_all(folder_);
  }
  // False once a run reported an error (the figures would be those of the error path).
  bool Clean() const { return clean_; }
  void Run(const char* options) { Run("vol", options); }
  void Run(const char* volume, const char* options) {
    std::ostringstream out;
    zetra::RunZetra({"Zetra", volume, options}, out, codecs_);
    const std::string text = out.str();
    if (text.find("\n  0 Errors\n") == std::string::npos) clean_ = false;
    benchmark::DoNotOptimize(text);
  }

 private:
  fs::path previous_, folder_;
  zetra::CodecSet codecs_;
  bool clean_ = true;
};

void Report(benchmark::State& state, const Volume& volume) {
  state.counters["scripts/s"] =
      benchmark::Counter(static_cast<double>(kScripts), benchmark::Counter::kIsIterationInvariantRate);
  if (!volume.Clean()) state.SkipWithError("a run reported errors");
}

// One run of an option word, apart, so that a profiler can count it alone
// (valgrind --tool=callgrind --toggle-collect=*TimedRun*).
[[gnu::noinline]] void TimedRun(Volume& volume, const char* options) { volume.Run(options); }

// The runs a modder makes over a volume, each alone: list it (`sq`), build the source
// and assemble it (`bcq`), compile the source listing (`B`).
void OptionWord(benchmark::State& state, const char* options) {
  Volume volume;
  for (auto _ : state) TimedRun(volume, options);
  Report(state, volume);
}

void CompileSource(benchmark::State& state) {
  Volume volume;
  for (auto _ : state) volume.Run("qB");
  Report(state, volume);
}

void AssembleListing(benchmark::State& state) {
  Volume volume;
  for (auto _ : state) volume.Run("qcs");
  Report(state, volume);
}

void CompileAndAssemble(benchmark::State& state) {
  Volume volume;
  for (auto _ : state) {
    volume.Run("qB");
    volume.Run("qcs");
  }
  Report(state, volume);
}

void DecompileCompileAssemble(benchmark::State& state) {
  Volume volume;
  for (auto _ : state) {
    volume.Run("vqc");
    volume.Run("qB");
    volume.Run("qcs");
  }
  Report(state, volume);
  if (fs::exists("Nuevo") && !fs::is_empty("Nuevo")) state.SkipWithError("the round trip changed a script");
}

// gzip -1 over the source and assembly listings of the volume.
void GzipFastListings(benchmark::State& state) {
  std::string listings;
  {
    Volume volume;
    listings = ReadText("vol.ccc") + ReadText("vol.cod");
  }
  std::vector<Bytef> out(compressBound(static_cast<uLong>(listings.size())) + 64);
  for (auto _ : state) {
    z_stream z{};
    if (deflateInit2(&z, 1, Z_DEFLATED, 15 + 16, 8, Z_DEFAULT_STRATEGY) != Z_OK)
      throw std::runtime_error("deflateInit2 failed");
    z.next_in = reinterpret_cast<Bytef*>(listings.data());
    z.avail_in = static_cast<uInt>(listings.size());
    z.next_out = out.data();
    z.avail_out = static_cast<uInt>(out.size());
    if (deflate(&z, Z_FINISH) != Z_STREAM_END) throw std::runtime_error("deflate failed");
    benchmark::DoNotOptimize(z.total_out);
    deflateEnd(&z);
  }
  state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations()) * static_cast<std::int64_t>(listings.size()));
  state.counters["listing bytes"] = static_cast<double>(listings.size());
}

}  // namespace

int main(int argc, char** argv) {
  mallopt(M_MMAP_THRESHOLD, 128 * 1024);  // glibc's starting value, no longer raised
  using vespera::bench::Repeated;
  Repeated(benchmark::RegisterBenchmark("CompileSource", CompileSource))->Unit(benchmark::kMillisecond);
  Repeated(benchmark::RegisterBenchmark("AssembleListing", AssembleListing))->Unit(benchmark::kMillisecond);
  Repeated(benchmark::RegisterBenchmark("CompileAndAssemble", CompileAndAssemble))->Unit(benchmark::kMillisecond);
  Repeated(benchmark::RegisterBenchmark("DecompileCompileAssemble", DecompileCompileAssemble))
      ->Unit(benchmark::kMillisecond);
  for (const char* options : {"sq", "bcq", "B"})
    Repeated(benchmark::RegisterBenchmark((std::string("Options_") + options).c_str(), OptionWord, options))
        ->Unit(benchmark::kMillisecond);
  Repeated(benchmark::RegisterBenchmark("GzipFastListings", GzipFastListings))->Unit(benchmark::kMillisecond);
  return vespera::bench::RunWithRatios(
      argc, argv, {{"Decompile, compile and assemble over gzip -1 of its listings", "DecompileCompileAssemble",
                    "GzipFastListings"}});
}
