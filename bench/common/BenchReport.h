// Reporting shared by the benchmark programs that compare two ways of doing
// one job: every benchmark runs several times (the machine is shared, so a
// single run says little), the console shows the min and the median of the
// times per iteration, and after the runs a table gives the ratios of CPU
// times (or of wall-clock times, where waiting for the disk is part of the
// job) that the program names, from the mins and from the medians.
//
// A program registers its benchmarks with Repeated() and ends with
//   int main(int argc, char** argv) { return RunWithRatios(argc, argv, ratios); }
// where a ratio {"title", "a", "b"} is CPU time of benchmark "a" over CPU
// time of benchmark "b" (names as registered, without arguments).
#pragma once

#include <benchmark/benchmark.h>

#include <algorithm>
#include <cstdio>
#include <map>
#include <string>
#include <vector>

namespace vespera::bench {

constexpr int kRepetitions = 7;

// Runs `b` kRepetitions times and reports only the aggregates, the min among them.
inline benchmark::internal::Benchmark* Repeated(benchmark::internal::Benchmark* b) {
  return b->Repetitions(kRepetitions)
      ->DisplayAggregatesOnly(true)
      ->ComputeStatistics("min", [](const std::vector<double>& v) { return *std::min_element(v.begin(), v.end()); });
}

struct Ratio {
  std::string title;
  std::string numerator;    // benchmark name
  std::string denominator;  // benchmark name
  bool wallClock = false;   // wall-clock times instead of CPU times
};

// The console reporter that also keeps the min and the median CPU time of
// every benchmark, in seconds per iteration.
class RatioReporter : public benchmark::ConsoleReporter {
 public:
  struct Times {
    double min = 0;  // CPU seconds per iteration
    double median = 0;
    double wallMin = 0;  // wall-clock seconds per iteration
    double wallMedian = 0;
  };

  void ReportRuns(const std::vector<Run>& runs) override {
    std::vector<Run> shown;
    for (const Run& run : runs) {
      Times& t = times_[run.run_name.function_name];
      if (run.run_type != Run::RT_Aggregate) {
        shown.push_back(run);  // a single run (no repetitions asked)
        t.min = t.median = CpuSeconds(run);
        t.wallMin = t.wallMedian = WallSeconds(run);
        continue;
      }
      if (run.aggregate_name == "min") {
        t.min = CpuSeconds(run);
        t.wallMin = WallSeconds(run);
      }
      if (run.aggregate_name == "median") {
        t.median = CpuSeconds(run);
        t.wallMedian = WallSeconds(run);
      }
      if (run.aggregate_name == "min" || run.aggregate_name == "median") shown.push_back(run);
    }
    ConsoleReporter::ReportRuns(shown);
  }

  const std::map<std::string, Times>& AllTimes() const { return times_; }

 private:
  static double CpuSeconds(const Run& run) {
    return run.GetAdjustedCPUTime() / benchmark::GetTimeUnitMultiplier(run.time_unit);
  }
  static double WallSeconds(const Run& run) {
    return run.GetAdjustedRealTime() / benchmark::GetTimeUnitMultiplier(run.time_unit);
  }
  std::map<std::string, Times> times_;
};

inline void PrintRatios(const RatioReporter& reporter, const std::vector<Ratio>& ratios) {
  const auto& times = reporter.AllTimes();
  std::printf("\nRatios (from the min of the runs / from the median of the runs):\n");
  for (const Ratio& r : ratios) {
    const auto a = times.find(r.numerator), b = times.find(r.denominator);
    if (a == times.end() || b == times.end()) continue;
    const RatioReporter::Times &x = a->second, &y = b->second;
    const double min = r.wallClock ? x.wallMin / y.wallMin : x.min / y.min;
    const double median = r.wallClock ? x.wallMedian / y.wallMedian : x.median / y.median;
    std::printf("  %-62s %7.2f / %7.2f  %s\n", r.title.c_str(), min, median, r.wallClock ? "(wall clock)" : "(CPU time)");
  }
}

inline int RunWithRatios(int argc, char** argv, const std::vector<Ratio>& ratios) {
  benchmark::Initialize(&argc, argv);
  if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
  RatioReporter reporter;
  benchmark::RunSpecifiedBenchmarks(&reporter);
  PrintRatios(reporter, ratios);
  benchmark::Shutdown();
  return 0;
}

}  // namespace vespera::bench
