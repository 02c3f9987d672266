// Rendering a full-screen 720 x 576 panel of 200 elements (fills with
// translucent colours, line, rounded, bevelled and compound borders, texts
// of one and several lines, icons read from a packed icon library) into the
// preview. The "fps" counter is frames per second on one core; dragging an
// element redraws the whole panel, so it should stay at 100 or more.
//
// BM_DragRepaint is one mouse move of a drag on that panel as the editor
// does it: the canvas moves the element, the preview renders the panel and
// draws the selection frame (and the grid). Its time should stay under
// 10 ms, so that the picture keeps up with a 100 Hz mouse.
#include <benchmark/benchmark.h>

#include <string>
#include <vector>

#include "firmware/fonts/MHWFont.h"
#include "firmware/tree/TreeModel.h"
#include "objects/model/Panel.h"
#include "objects/model/PanelCanvas.h"
#include "objects/model/PanelPreview.h"
#include "objects/model/PanelRender.h"
#include "objects/model/testing/PanelTestPictures.h"

namespace {

using namespace vespera;

constexpr int kWidth = 720;
constexpr int kHeight = 576;

// A font of 20-pixel-high glyphs, 7 to 11 pixels wide, about half of them ink.
TMHWFont BenchFont() {
  TMHWFont fonts;
  fonts.FontCount = 1;
  TFuente& f = fonts.Fonts[0];
  f.Name = "fudemi";
  f.Size = 20;
  f.Height = 20;
  for (int c = 32; c < 128; ++c) {
    TFontChar& ch = f.Chars[static_cast<std::size_t>(c)];
    ch.Width = static_cast<std::uint8_t>(7 + c % 5);
    std::string glyph;
    for (int i = 0; i < ch.Width * f.Height; ++i) glyph.push_back((i * 7 + c) % 5 < 2 ? kInkPixel : kPaperPixel);
    ch.Glyph = glyph;
  }
  return fonts;
}

PaletteEntries BenchPalette() {
  PaletteEntries palette{};
  for (std::size_t i = 0; i < palette.size(); ++i)
    palette[i] = {static_cast<std::uint8_t>(i * 16), static_cast<std::uint8_t>(255 - i * 16),
                  static_cast<std::uint8_t>(i * 40), static_cast<std::uint8_t>(i % 6)};
  return palette;
}

struct BenchPanel {
  BenchPanel() {
    TTreeNode* root = tree.AddChild(nullptr, "image.bin");
    TTreeNode* module = tree.AddChild(root, "MOD");
    std::vector<std::pair<std::string, IndexedPicture>> icons;
    for (int i = 0; i < 10; ++i) {
      IndexedPicture icon{32, 32, {}};
      for (int p = 0; p < 16 * 32; ++p) icon.Pixels.push_back(static_cast<std::uint8_t>(p * 37 + i));
      icons.emplace_back("ICON" + std::to_string(i), icon);
    }
    fixtures::AddPackedNode(tree, module, "ICONS.icn", fixtures::IconLibraryBytes(icons));
    panel.Node = fixtures::AddPackedNode(tree, module, "MAIN.pan", {0});
    panel.IconLibrary = "ICONS";
    panel.RelativePositions = false;
    panel.FontNames = {"fudemi"};

    TElemento box;
    TMHWPanel::InitElement(box, 0, kPanbox);
    box.X2 = kWidth - 1;
    box.Y2 = kHeight - 1;
    box.Styles = {{3, 1, 2, kBorderLine, 4, 0}};
    panel.Elements.push_back(box);
    // 199 elements in a grid of 15 columns of 48 x 40 pixels.
    const std::uint8_t types[] = {kTextBox, kButton, kIconBox, kFrame, kListBox};
    for (int i = 0; i < 199; ++i) {
      TElemento e;
      TMHWPanel::InitElement(e, 0, types[i % 5]);
      e.FontSize = 20;
      e.X1 = (i % 15) * 48 + 2;
      e.Y1 = (i / 15) * 42 + 8;
      e.X2 = e.X1 + 44 + (i % 3) * 20;
      e.Y2 = e.Y1 + 38;
      const std::uint8_t border = static_cast<std::uint8_t>(i % 6);
      e.Styles = {{static_cast<std::uint8_t>(i % 16), static_cast<std::uint8_t>((i + 5) % 16),
                   static_cast<std::uint8_t>((i + 9) % 16), border, static_cast<std::uint8_t>(1 + i % 3), 2}};
      e.Alignment = static_cast<std::uint8_t>(i % 3);
      e.Texts[0] = e.WidgetType == kIconBox ? "ICON" + std::to_string(i % 10)
                   : e.WidgetType == kListBox ? "First\nSecond\nThird"
                                              : "Label " + std::to_string(i);
      panel.Elements.push_back(e);
    }
    for (std::size_t i = 0; i < panel.Elements.size(); ++i) items.push_back(static_cast<int>(i));
    renderer.SetFonts(&fonts);
    renderer.SetPictureSource(&pictures);
  }

  TTreeModel tree;
  TMHWPanel panel;
  TMHWFont fonts = BenchFont();
  PaletteEntries palette = BenchPalette();
  fixtures::NodePictureSource pictures;
  PanelRenderer renderer;
  std::vector<int> items;
};

void BM_RenderFullScreenPanel(benchmark::State& state) {
  BenchPanel bench;
  const PreviewView view{kWidth, kHeight, kWidth, kHeight, 0, 0, true, false};
  for (auto _ : state) {
    bench.renderer.Render(bench.panel, bench.items, bench.palette, view);
    benchmark::DoNotOptimize(bench.renderer.CompositeBitmap.Row(0));
  }
  state.counters["fps"] = benchmark::Counter(static_cast<double>(state.iterations()), benchmark::Counter::kIsRate);
  state.counters["elements"] = static_cast<double>(bench.panel.Elements.size());
}
BENCHMARK(BM_RenderFullScreenPanel)->Unit(benchmark::kMillisecond);

void BM_DragRepaint(benchmark::State& state) {
  BenchPanel bench;
  bench.panel.PanelWidth = kWidth;
  bench.panel.PanelHeight = kHeight;
  PanelPreview preview;
  preview.Renderer().SetFonts(&bench.fonts);
  preview.Renderer().SetPictureSource(&bench.pictures);
  preview.View.DrawIcons = true;
  preview.GridShown = true;
  preview.GridSize = 8;
  PanelCanvas canvas(bench.panel);
  canvas.SetItems(bench.items, 0);
  canvas.SetGrid(2);
  // Press in the middle of element 100 and drag it back and forth across the panel.
  const ElementRect start = canvas.AbsoluteRect(100);
  const int x0 = static_cast<int>((start.X1 + start.X2) / 2), y0 = static_cast<int>((start.Y1 + start.Y2) / 2);
  if (canvas.Press(x0, y0) < 0) {
    state.SkipWithError("the press hit no element");
    return;
  }
  int step = 0;
  for (auto _ : state) {
    ++step;
    const int dx = (step * 7) % 400 - 200, dy = (step * 5) % 300 - 150;
    canvas.Drag(x0 + dx, y0 + dy);
    preview.Render(bench.panel, bench.items, bench.palette);
    preview.Reframe(canvas.AbsoluteRect(canvas.Selected()));
    preview.FrameRefresh(false);
    benchmark::DoNotOptimize(preview.Picture().Row(0));
  }
  state.counters["moves_per_s"] = benchmark::Counter(static_cast<double>(state.iterations()), benchmark::Counter::kIsRate);
}
BENCHMARK(BM_DragRepaint)->Unit(benchmark::kMillisecond);

}  // namespace
