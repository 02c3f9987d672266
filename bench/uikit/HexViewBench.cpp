// The hex grid on a 32 MB whole image: opening it (the grid reads the
// image's bytes where they lie, as the whole-image window does, and paints
// the first screen) and a jump to the last row (Ctrl+End, then the screen
// painted). Each should stay well under 20 ms; the grid holds none of the
// image's bytes, only what edits add. A third case copies the image into
// the grid first, as the windows of single files do with their bytes.
#include <benchmark/benchmark.h>

#include <QApplication>
#include <QKeyEvent>
#include <QPixmap>
#include <memory>
#include <vector>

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
