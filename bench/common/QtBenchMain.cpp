// The main of the benchmarks that open windows: an application on Qt's
// offscreen platform (unless the environment names another), then the
// benchmarks, then the clean-ups they registered while the application
// still exists.
#include "bench/common/QtBenchMain.h"

#include <benchmark/benchmark.h>

#include <QApplication>
#include <utility>
#include <vector>

namespace vespera::bench {
namespace {
std::vector<std::function<void()>>& Cleanups() {
  static std::vector<std::function<void()>> cleanups;
  return cleanups;
}

void RunBenchEndCleanups() {
  while (!Cleanups().empty()) {
    const std::function<void()> cleanup = std::move(Cleanups().back());
    Cleanups().pop_back();
    cleanup();
  }
}
}  // namespace

void AtBenchEnd(std::function<void()> cleanup) { Cleanups().push_back(std::move(cleanup)); }

}  // namespace vespera::bench

int main(int argc, char** argv) {
  if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
  QApplication app(argc, argv);
  benchmark::Initialize(&argc, argv);
  benchmark::RunSpecifiedBenchmarks();
  vespera::bench::RunBenchEndCleanups();
  benchmark::Shutdown();
  return 0;
}
