// The three Zetra jobs end to end on a generated image of 200 scripts and 50
// classes, as the program runs them: in the log window (its list filled while
// Zetra runs), with Zetra started through the QProcess runner. Job 1 exports
// the tree and decompiles it; job 2 exports again, decompiles against the
// classes of the tree, keeps the scripts listing, compiles, rebuilds and takes
// back; job 3 compiles, rebuilds and takes back. The image is untouched, so
// nothing is taken back: the time is that of the export, the three Zetra runs
// and the walk of "Nuevo". Milliseconds per job.
#include <benchmark/benchmark.h>

#include <QApplication>
#include <filesystem>
#include <functional>
#include <memory>

#include "bench/common/QtBenchMain.h"
#include "firmware/tree/TreeModel.h"
#include "scripts/model/testing/JobImage.h"
#include "shell/core/Configuration.h"
#include "shell/core/ZetraJobs.h"
#include "shell/ui/JobLogWindow.h"

using namespace vespera::shell;

namespace {

namespace fs = std::filesystem;
using namespace vespera;

class NoWindowHost : public JobHost {
 public:
  bool NodeInUse(const TTreeNode*) const override { return false; }
  void MarkModified() override { modified = true; }
  void SetProgressText(const std::string&) override {}
  void Pump() override { QCoreApplication::processEvents(); }
  bool modified = false;
};

struct Session {
  Session() {
    fs::remove_all(folder);
    job_testing::JobImageShape shape;
    shape.scripts = 200;
    shape.classes = 50;
    job_testing::BuildJobImage(tree, shape);
    log.show();
  }
  ~Session() { fs::remove_all(folder); }

  // Runs `work` as the log window's job and waits until it ended.
  void RunInLog(const std::function<void(JobContext&)>& work) {
    bool done = false;
    log.Start([&] {
      JobContext job{tree, host, log.Log()};
      work(job);
      done = true;
    });
    while (!done || log.Running()) QApplication::processEvents(QEventLoop::AllEvents, 5);
  }
  ZetraJobSetup Setup() { return {job_testing::ZetraProgram(), folder / "Ses0", &log.Runner()}; }

  fs::path folder = fs::temp_directory_path() / "vespera-zetra-jobs-bench";
  TTreeModel tree;
  NoWindowHost host;
  TConfiguration config;
  ui::JobLogWindow log{config};
  std::string exportDir;
};

// Made by the first benchmark, kept for the others, taken down with its log
// window before the application goes.
Session& TheSession() {
  static std::unique_ptr<Session> session;
  if (!session) {
    session = std::make_unique<Session>();
    bench::AtBenchEnd([] { session.reset(); });
  }
  return *session;
}

void Job1DecompileAll(benchmark::State& state) {
  Session& s = TheSession();
  for (auto _ : state) {
    bool ran = false;
    s.RunInLog([&](JobContext& job) { ran = RunZetraDecompileAll(job, s.Setup(), s.exportDir); });
    if (!ran) state.SkipWithError("job 1 did not run to its end");
  }
}
BENCHMARK(Job1DecompileAll)->Unit(benchmark::kMillisecond)->Iterations(3);

void Job2UpdateScripts(benchmark::State& state) {
  Session& s = TheSession();
  for (auto _ : state) {
    TakeBackReport report;
    bool ran = false;
    s.RunInLog([&](JobContext& job) { ran = RunZetraUpdate(job, s.Setup(), s.exportDir, true, &report); });
    if (!ran || report.replaced != 0) state.SkipWithError("job 2 failed or replaced an object");
  }
}
BENCHMARK(Job2UpdateScripts)->Unit(benchmark::kMillisecond)->Iterations(3);

void Job3CompileAndUpdate(benchmark::State& state) {
  Session& s = TheSession();
  for (auto _ : state) {
    TakeBackReport report;
    bool ran = false;
    s.RunInLog([&](JobContext& job) { ran = RunZetraUpdate(job, s.Setup(), s.exportDir, false, &report); });
    if (!ran || report.replaced != 0) state.SkipWithError("job 3 failed or replaced an object");
  }
}
BENCHMARK(Job3CompileAndUpdate)->Unit(benchmark::kMillisecond)->Iterations(3);

}  // namespace
