// The hex grid on a 32 MB whole image: opening it (the grid reads the
// image's bytes where they lie, as the whole-image window does, and paints
// the first screen) and a jump to the last row (Ctrl+End, then the screen
// painted). Each should stay well under 20 ms; the grid holds none of the
// image's bytes, only what edits add. A third case copies the image into
// the grid first, as the windows of single files do with their bytes.
// The window's own open goes through its source: the whole image of an
// open firmware, and the file of an image that keeps no flat image (a
// Strong patch), each opened and its first screen painted.
#include <benchmark/benchmark.h>

#include <QApplication>
#include <QKeyEvent>
#include <QPixmap>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "firmware/image/TFirmware.h"
#include "firmware/tree/TreeModel.h"
#include "objects/model/HexSource.h"
#include "uikit/HexView.h"

namespace {

constexpr std::size_t kImageBytes = std::size_t{32} << 20;

QApplication& App() {
  static int argc = 1;
  static char name[] = "hex_view_bench";
  static char* argv[] = {name, nullptr};
  static std::unique_ptr<QApplication> app = [] {
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
    return std::make_unique<QApplication>(argc, argv);
  }();
  return *app;
}

const std::vector<std::uint8_t>& Image() {
  static const std::vector<std::uint8_t> image = [] {
    std::vector<std::uint8_t> bytes(kImageBytes);
    for (std::size_t i = 0; i < bytes.size(); ++i) bytes[i] = static_cast<std::uint8_t>(i * 131 + (i >> 12));
    return bytes;
  }();
  return image;
}

void BM_OpenAndPaintOneScreen(benchmark::State& state) {
  App();
  vespera::ui::HexView view;
  view.resize(800, 600);
  view.SetFixedLength(true);
  view.show();
  for (auto _ : state) {
    view.ReferBytes(Image(), [] { return true; });
    QPixmap shot = view.viewport()->grab();
    benchmark::DoNotOptimize(shot);
  }
  if (view.Document().HeldBytes() != 0) state.SkipWithError("the grid copied the image");
}
BENCHMARK(BM_OpenAndPaintOneScreen)->Unit(benchmark::kMillisecond);

void BM_CopyOpenAndPaintOneScreen(benchmark::State& state) {
  App();
  vespera::ui::HexView view;
  view.resize(800, 600);
  view.show();
  for (auto _ : state) {
    view.SetBytes(Image());
    QPixmap shot = view.viewport()->grab();
    benchmark::DoNotOptimize(shot);
  }
  state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations()) * static_cast<std::int64_t>(kImageBytes));
}
BENCHMARK(BM_CopyOpenAndPaintOneScreen)->Unit(benchmark::kMillisecond);

// An open firmware of 32 MB: its flat image, or (`file`) only its file as read.
struct OpenFirmware {
  explicit OpenFirmware(bool file) {
    root = tree.AddChild(nullptr, "image.bin");
    fw.FileName = "image.bin";
    fw.FileSize = static_cast<std::uint32_t>(kImageBytes);
    if (file) {
      fw.Data.assign(1, 0);
      const std::vector<std::uint8_t>& image = Image();
      fw.Raw.assign(image.begin(), image.end());
    } else {
      const std::vector<std::uint8_t>& image = Image();
      fw.Data.assign(image.begin(), image.end());
      fw.Data.push_back(0);
    }
    vespera::CurrentFirmware = &fw;
  }
  ~OpenFirmware() { vespera::CurrentFirmware = nullptr; }
  vespera::TTreeModel tree;
  vespera::TTreeNode* root = nullptr;
  vespera::TFirmware fw;
};

// What the hex window does when it opens on the image's root: the source, then the grid.
void OpenThroughTheSource(benchmark::State& state, bool file) {
  App();
  OpenFirmware open(file);
  vespera::ui::HexView view;
  view.resize(800, 600);
  view.show();
  for (auto _ : state) {
    std::string refusal;
    std::optional<vespera::HexSource> source = vespera::HexSource::Open(open.root, false, false, &open.fw, &refusal);
    if (!source) {
      state.SkipWithError(refusal.c_str());
      break;
    }
    view.SetReadOnly(source->ReadOnly());
    if (source->InPlace())
      view.ReferBytes(source->ImageView(), source->ImageStillThere());
    else
      view.SetBytes(source->TakeBytes());
    view.SetFixedLength(source->FixedLength());
    QPixmap shot = view.viewport()->grab();
    benchmark::DoNotOptimize(shot);
  }
  if (view.Document().Size() != kImageBytes) state.SkipWithError("the grid does not show the image");
  state.counters["held MB"] = static_cast<double>(view.Document().HeldBytes()) / (1 << 20);
}

void BM_OpenWholeImageWindowSource(benchmark::State& state) { OpenThroughTheSource(state, false); }
BENCHMARK(BM_OpenWholeImageWindowSource)->Unit(benchmark::kMillisecond);

void BM_OpenImageFileWindowSource(benchmark::State& state) { OpenThroughTheSource(state, true); }
BENCHMARK(BM_OpenImageFileWindowSource)->Unit(benchmark::kMillisecond);

void BM_JumpToLastRow(benchmark::State& state) {
  App();
  vespera::ui::HexView view;
  view.resize(800, 600);
  view.ReferBytes(Image(), [] { return true; });
  view.SetFixedLength(true);
  view.show();
  for (auto _ : state) {
    state.PauseTiming();
    view.SetCursorPosition(0);
    state.ResumeTiming();
    QKeyEvent end(QEvent::KeyPress, Qt::Key_End, Qt::ControlModifier);
    QApplication::sendEvent(&view, &end);
    QPixmap shot = view.viewport()->grab();
    benchmark::DoNotOptimize(shot);
  }
  if (view.CursorPosition() != kImageBytes - 1) state.SkipWithError("the caret did not reach the last byte");
}
BENCHMARK(BM_JumpToLastRow)->Unit(benchmark::kMillisecond);

}  // namespace
