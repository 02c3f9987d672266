// The picture the panel editor shows on its canvas: the rendered panel,
// the animated frame around the selected element and the grid dots over
// both. Rendering rebuilds the panel picture; "restore" puts the last
// rendered picture back without rendering (to move the frame alone); a
// frame refresh draws the frame and the grid onto the picture.
#pragma once

#include <memory>
#include <span>

#include "firmware/raster/Raster24.h"
#include "objects/model/BordeAnimado.h"
#include "objects/model/PanelRender.h"

namespace vespera {

class TMHWPanel;

class PanelPreview {
 public:
  PanelRenderer& Renderer() { return renderer_; }
  const Raster24& Picture() const { return picture_; }

  // What is shown: the style, the language, icons; the picture and
  // background sizes are the panel's. UseBackground shows the still set by SetBackground.
  PreviewView View;
  // Grid dots every GridSize pixels from 0, drawn when shown and GridSize is 3 or more.
  int GridSize = 1;
  bool GridShown = false;
  Rgb GridColour{};

  // Renders the listed elements of the panel and shows the result.
  void Render(const TMHWPanel& panel, std::span<const int> items, const PaletteEntries& palette);
  // Shows the last rendered picture again.
  void Restore();
  // A new frame around the canvas rectangle; none while `r` is empty.
  void Reframe(const ElementRect& r);
  void ClearFrame() { frame_.reset(); }
  bool HasFrame() const { return frame_ != nullptr; }
  // Draws the frame (its dashes moved on by one step when `advance` is set), then the grid.
  void FrameRefresh(bool advance);

  // Lays a still behind the panel (UseBackground set), or takes it away.
  void SetBackground(Raster24 still);
  void ClearBackground();

 private:
  void drawGrid();

  PanelRenderer renderer_;
  Raster24 picture_;
  std::unique_ptr<TBordeAnimado> frame_;
};

}  // namespace vespera
