// Opening the image window on a 720 x 576 image object, as a double click
// does: unpacking the node, reading the image, choosing and loading its
// palette, drawing the picture, laying the window out and painting it
// once; then closing it. The time per open is what a user waits after the
// double click (aim: under 50 ms). ImageModelAndDraw is the share of the
// models alone. Runs on Qt's offscreen platform.
#include <benchmark/benchmark.h>

#include <QCoreApplication>
#include <QPixmap>

#include <cstdint>
#include <vector>

#include "firmware/pack/Pack.h"
#include "firmware/tree/TreeModel.h"
#include "objects/model/Image.h"
#include "objects/model/PaletteChooser.h"
#include "objects/ui/ObjectEditors.h"
#include "objects/ui/ImageEditorWindow.h"
#include "uikit/EditorRegistry.h"
#include "uikit/testing/TestEditorHost.h"

namespace {

using namespace vespera;

TTreeNode* PackedFile(TTreeModel& tree, TTreeNode* parent, const char* name, const std::vector<std::uint8_t>& plain) {
  TTreeNode* n = tree.AddChild(parent, name);
  auto d = std::make_unique<TNodeData>();
  const std::vector<std::uint8_t> packed = PackBytes(plain.data(), plain.size());
  d->Assign(packed.data(), static_cast<std::int32_t>(packed.size()));
  n->SetData(std::move(d));
  return n;
}

TTreeNode* Directory(TTreeModel& tree, TTreeNode* parent, const char* name) {
  TTreeNode* n = tree.AddChild(parent, name);
  auto d = std::make_unique<TNodeData>();
  d->IsDir = 1;
  n->SetData(std::move(d));
  return n;
}

// A 720 x 576 picture of bands and noise, packed about as real backgrounds are.
std::vector<std::uint8_t> BenchImage() {
  std::vector<std::uint8_t> b = {720 >> 8, 720 & 0xFF, 576 >> 8, 576 & 0xFF};
  std::uint32_t seed = 12345;
  for (int y = 0; y < 576; ++y)
    for (int x = 0; x < 360; ++x) {
      seed = seed * 1103515245u + 12345u;
      const std::uint8_t band = static_cast<std::uint8_t>((x / 24 + y / 32) & 15);
      b.push_back((seed >> 28) == 0 ? static_cast<std::uint8_t>(seed >> 20) : static_cast<std::uint8_t>(band * 17));
    }
  return b;
}

// An image with one palette, in a tree.
struct BenchTree {
  BenchTree() {
    TTreeNode* root = Directory(tree, nullptr, "image.bin");
    std::vector<std::uint8_t> palette;
    for (int k = 0; k < 16; ++k) palette.insert(palette.end(), {static_cast<std::uint8_t>(k * 16), 80, 160, 1});
    PackedFile(tree, Directory(tree, root, "basic"), "colors.lut", palette);
    image = PackedFile(tree, Directory(tree, root, "game"), "back.ima", BenchImage());
  }
  TTreeModel tree;
  TTreeNode* image = nullptr;
};

// The part without a window: unpacking, the model and the drawing.
void ImageModelAndDraw(benchmark::State& state) {
  BenchTree bench;
  const auto palette = ChoosePalette(bench.tree, bench.image, false).palette;
  for (auto _ : state) {
    const auto model = TMHWImage::Create(bench.image);
    Raster24 picture;
    model->Draw(picture, palette.entries);
    benchmark::DoNotOptimize(picture.Row(0));
  }
}
BENCHMARK(ImageModelAndDraw)->Unit(benchmark::kMillisecond);

void OpenImageEditor(benchmark::State& state) {
  BenchTree bench;
  TTreeModel& tree = bench.tree;
  TTreeNode* image = bench.image;
  ui::EditorRegistry registry;
  ui::RegisterObjectEditors(registry);
  ui::testing::TestEditorHost host(tree);
  // In the program the main window has loaded the fonts and the style
  // before any editor opens: one window opened and closed does the same here.
  if (ui::EditorWindow* first = host.Open(registry, image)) {
    benchmark::DoNotOptimize(first->grab());
    first->CloseWindow();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
  }
  for (auto _ : state) {
    ui::EditorWindow* w = host.Open(registry, image);
    if (!w) {
      state.SkipWithError("the image window did not open");
      break;
    }
    benchmark::DoNotOptimize(w->grab());  // the first paint
    w->CloseWindow();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
  }
}
BENCHMARK(OpenImageEditor)->Unit(benchmark::kMillisecond);

}  // namespace
