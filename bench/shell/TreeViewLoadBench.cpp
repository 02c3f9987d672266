// Loading an image of 1,000, 8,000 and 24,000 files into the tree the main
// window shows: the tree's item model and a tree view over it follow every
// node the load adds, as in the program. Beside it the same load into a tree
// that nothing follows. Microseconds per load.
#include <benchmark/benchmark.h>

#include <QCoreApplication>
#include <QTreeView>
#include <filesystem>
#include <memory>
#include <string>

#include <unistd.h>

#include "bench/common/QtBenchMain.h"
#include "firmware/image/TFirmware.h"
#include "firmware/testing/TestImageBuilder.h"
#include "firmware/tree/TreeHelpers.h"
#include "firmware/tree/TreeModel.h"
#include "shell/ui/TreeItemModel.h"

namespace {

using namespace vespera;
namespace fs = std::filesystem;

constexpr int kFileCounts[] = {1000, 8000, 24000};

struct TemporaryImage {
  fs::path path;
  explicit TemporaryImage(int files)
      : path(fs::temp_directory_path() /
             ("vespera-view-bench-" + std::to_string(::getpid()) + "-" + std::to_string(files) + ".bin")) {
    testimage::BuildTestImage(2, testimage::ManyFileModules(8, files / 8, 1500u * 1000u / static_cast<unsigned>(files)))
        .WriteTo(path);
  }
  ~TemporaryImage() {
    std::error_code ec;
    fs::remove(path, ec);
  }
};

const fs::path& ImagePath(int which) {
  static const TemporaryImage images[] = {TemporaryImage(kFileCounts[0]), TemporaryImage(kFileCounts[1]),
                                          TemporaryImage(kFileCounts[2])};
  return images[which].path;
}

// Load after load into one tree, as the main window's Open: the tree emptied, the next image loaded.
void Load(benchmark::State& state, int which, bool shown) {
  TTreeModel tree;
  std::unique_ptr<ui::TreeItemModel> model;
  std::unique_ptr<QTreeView> view;
  if (shown) {
    model = std::make_unique<ui::TreeItemModel>(tree);
    view = std::make_unique<QTreeView>();
    view->setModel(model.get());
    view->show();
  }
  // One load before the timing: the view's first rows set up its style and fonts.
  auto fw = std::make_unique<TFirmware>(ImagePath(which).string(), 2, tree, false);
  QCoreApplication::processEvents();
  for (auto _ : state) {
    state.PauseTiming();
    while (tree.RootCount() > 0) DeleteSubtree(tree.Root(tree.RootCount() - 1));
    fw.reset();
    state.ResumeTiming();
    fw = std::make_unique<TFirmware>(ImagePath(which).string(), 2, tree, false);
    if (!fw->Loaded) state.SkipWithError("the image did not load");
  }
  view.reset();
  model.reset();
}

}  // namespace

int RegisterTreeViewLoad = [] {
  for (int which = 0; which < 3; ++which) {
    const std::string files = std::to_string(kFileCounts[which]);
    benchmark::RegisterBenchmark(("LoadShown/" + files).c_str(), Load, which, true)->Unit(benchmark::kMicrosecond);
    benchmark::RegisterBenchmark(("LoadHeadless/" + files).c_str(), Load, which, false)->Unit(benchmark::kMicrosecond);
  }
  return 0;
}();
