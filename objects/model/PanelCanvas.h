// What the mouse, the arrow keys and the typed position fields do to the
// elements of a panel on the editor's canvas, without a display: the
// selection among the listed elements, a press that picks the topmost
// element and arms a move or an edge drag, the drag itself, the cursor over
// the selected element, and the position and size typed into the fields.
//
// Coordinates are canvas pixels. With the panel's RelativePositions set,
// every element but element 0 stores its corners as offsets from element
// 0's top-left corner; its canvas ("absolute") corners add that corner.
//
// Every change keeps the element inside its bounds: the canvas for element
// 0 and, in absolute mode, for every element; element 0's rectangle for the
// others in relative mode. Drags snap to the grid first and are clamped to
// the bounds afterwards, so no corner is ever stored negative or beyond
// the 10 bits of the file. Element 0, the panel's box, always keeps
// enclosing the other listed elements: its edges stop at them. A dragged
// edge stops 3 pixels from the opposite one; a typed width or height of 0
// is refused.
#pragma once

#include <cstdint>
#include <vector>

#include "objects/model/PanelRenderPrimitives.h"

namespace vespera {

class TMHWPanel;

// The largest corner the file's 10-bit fields hold.
constexpr std::int32_t kMaxCorner = 1023;

enum class CanvasCursor { Arrow, ResizeVertical, ResizeHorizontal };
enum class CanvasDrag { None, Move, Top, Bottom, Left, Right };
enum class PositionField { X, Y, Width, Height };

class PanelCanvas {
 public:
  explicit PanelCanvas(TMHWPanel& panel) : panel_(panel) {}

  // The listed elements (their indexes, ascending: the drawing order) and
  // the selected entry of that list (-1 or out of range: none).
  void SetItems(std::vector<int> items, int selectedEntry);
  const std::vector<int>& Items() const { return items_; }
  void Select(int entry);
  int SelectedEntry() const { return selected_; }
  // The selected element's index; -1 when none is selected.
  int Selected() const;

  // Grid size 1..10: drags snap to multiples of it (1: nothing snaps).
  void SetGrid(int size) { grid_ = size < 1 ? 1 : size; }
  // While locked, pointer moves and keys change nothing.
  void SetLocked(bool locked) { locked_ = locked; }
  bool Locked() const { return locked_; }

  int Width() const;  // the panel's width and height
  int Height() const;
  // The canvas corners of an element.
  ElementRect AbsoluteRect(int index) const;
  // The topmost listed element containing the point (edges included): its entry, -1 for none.
  int EntryAt(int x, int y) const;

  // A press of the left button: selects the topmost element under the
  // pointer and arms a drag of its edge band (the 3 pixels along an edge:
  // top, bottom, left, right in that order) or of the whole element.
  // Returns the entry hit; without a hit nothing changes and -1 is returned.
  int Press(int x, int y);
  CanvasDrag Armed() const { return drag_; }
  // The pointer moved with the left button held: moves the armed edge or
  // element. True when the element changed.
  bool Drag(int x, int y);
  // The button was released: ends the drag. True when the drag changed the element.
  bool Release();
  // The cursor over the selected element's edge bands; the arrow elsewhere and while locked.
  CanvasCursor CursorAt(int x, int y) const;

  // Arrow keys: moves the selected element by (dx, dy) pixels, or with
  // `resize` its right and bottom edges, within the same bounds as a drag
  // (no snapping). True when it changed.
  bool Nudge(int dx, int dy, bool resize);

  // Moves an element back inside its bounds, keeping its size. True when it moved.
  bool KeepInside(int index);

  // What the position fields show for the selected element: the stored X1
  // and Y1, the width |X2 - X1| + 1 and the height |Y2 - Y1| + 1.
  int FieldValue(PositionField field) const;
  struct Typed {
    bool Changed = false;
    int Shown = 0;  // what the field shows afterwards (the old value when refused)
  };
  // A value typed into a position field (X and Y move the element, keeping
  // its size; width and height move its right or bottom edge). Refused,
  // leaving everything as it was, when the element would leave its bounds
  // or a size is 0. Element 0 is widened to enclose the other elements.
  Typed Type(PositionField field, int value);

  // The largest canvas right and bottom edges of the listed elements after
  // the first entry; 0 with fewer than two entries.
  int MaxDcha() const;
  int MaxAbajo() const;

 private:
  struct Bounds {
    std::int64_t X1, Y1, X2, Y2;
  };
  struct Enclosed {
    bool Any = false;
    std::int64_t Left = 0, Top = 0, Right = 0, Bottom = 0;
  };
  Bounds boundsOf(int index) const;
  Enclosed enclosed() const;  // the union of the listed elements after the first entry
  std::int64_t originX(int index) const;
  std::int64_t originY(int index) const;
  // Stores canvas corners, as offsets where the element stores offsets; false when nothing changed.
  bool store(int index, const ElementRect& r);
  std::int64_t snap(std::int64_t v) const;
  bool moveTo(int index, std::int64_t x, std::int64_t y);

  TMHWPanel& panel_;
  std::vector<int> items_;
  int selected_ = -1;
  int grid_ = 1;
  bool locked_ = false;
  CanvasDrag drag_ = CanvasDrag::None;
  bool dragged_ = false;
  std::int64_t offsetLeft_ = 0, offsetTop_ = 0, offsetRight_ = 0, offsetBottom_ = 0;
};

}  // namespace vespera
