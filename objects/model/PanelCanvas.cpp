/*
 * Turns pointer presses, drags, arrow keys and typed field values into changes of a panel's
 * element rectangles. It works in canvas coordinates and converts to stored coordinates only in
 * store. Press picks an entry and records the grab offsets and the armed drag kind, and Drag uses
 * them until Release or a new selection clears them. Each edit takes its limits from boundsOf, and
 * from enclosed() when element 0 is edited. Snapping comes before clamping, and store reports
 * whether anything changed.
 */
#include "objects/model/PanelCanvas.h"

#include <algorithm>
#include <cstdlib>

#include "objects/model/Panel.h"
#include "objects/model/PanelRender.h"

namespace vespera {

namespace {

constexpr std::int64_t kBand = 2;      // an edge band: the edge and the 2 pixels inside it
constexpr std::int64_t kMinApart = 3;  // a dragged edge stops this far from the opposite one

bool Inside(const ElementRect& r, std::int64_t x, std::int64_t y) {
  return x >= r.X1 && x <= r.X2 && y >= r.Y1 && y <= r.Y2;
}

// Bands are tested top, bottom, left, right, so the first match wins where bands overlap. For
// example, r.Y1 = 10, r.Y2 = 13 and y = 12 gives Top, because 12 <= 10 + 2, although y also lies
// in the bottom band.
CanvasDrag BandAt(const ElementRect& r, std::int64_t x, std::int64_t y) {
  const bool acrossX = x >= r.X1 && x <= r.X2, acrossY = y >= r.Y1 && y <= r.Y2;
  if (acrossX && y >= r.Y1 && y <= r.Y1 + kBand) return CanvasDrag::Top;
  if (acrossX && y >= r.Y2 - kBand && y <= r.Y2) return CanvasDrag::Bottom;
  if (acrossY && x >= r.X1 && x <= r.X1 + kBand) return CanvasDrag::Left;
  if (acrossY && x >= r.X2 - kBand && x <= r.X2) return CanvasDrag::Right;
  return CanvasDrag::None;
}

}  // namespace

void PanelCanvas::SetItems(std::vector<int> items, int selectedEntry) {
  items_ = std::move(items);
  Select(selectedEntry);
}

void PanelCanvas::Select(int entry) {
  // An out-of-range entry selects nothing. Every selection change disarms the drag and forgets
  // earlier changes, so a Release right after Select returns false.
  selected_ = entry >= 0 && entry < static_cast<int>(items_.size()) ? entry : -1;
  drag_ = CanvasDrag::None;
  dragged_ = false;
}

int PanelCanvas::Selected() const {
  if (selected_ < 0) return -1;
  // An entry whose element index is not in Elements also yields -1.
  const int index = items_[static_cast<std::size_t>(selected_)];
  return index >= 0 && index < static_cast<int>(panel_.Elements.size()) ? index : -1;
}

int PanelCanvas::Width() const { return panel_.PanelWidth; }
int PanelCanvas::Height() const { return panel_.PanelHeight; }

ElementRect PanelCanvas::AbsoluteRect(int index) const { return PanelRenderer::DrawnRect(panel_, index); }

// Only elements after 0 are offset, and only in relative mode. For example, a box X1 of 100 and a
// stored X1 of 5 put the element at canvas x 105.
std::int64_t PanelCanvas::originX(int index) const {
  return index > 0 && panel_.RelativePositions && !panel_.Elements.empty() ? panel_.Elements[0].X1 : 0;
}
std::int64_t PanelCanvas::originY(int index) const {
  return index > 0 && panel_.RelativePositions && !panel_.Elements.empty() ? panel_.Elements[0].Y1 : 0;
}

// Element 0, and every element in absolute mode, is bounded by the canvas 0..W-1. In relative mode
// the others are bounded by element 0's stored rectangle, which equals its canvas rectangle
// because its origin is 0.
PanelCanvas::Bounds PanelCanvas::boundsOf(int index) const {
  if (index == 0 || !panel_.RelativePositions || panel_.Elements.empty())
    return {0, 0, std::int64_t{Width()} - 1, std::int64_t{Height()} - 1};
  const TElemento& box = panel_.Elements[0];
  return {box.X1, box.Y1, box.X2, box.Y2};
}

PanelCanvas::Enclosed PanelCanvas::enclosed() const {
  Enclosed u;
  // Entry 0 is skipped, so the union covers only the elements the box must enclose.
  for (std::size_t entry = 1; entry < items_.size(); ++entry) {
    const int index = items_[entry];
    if (index <= 0 || index >= static_cast<int>(panel_.Elements.size())) continue;
    const ElementRect r = AbsoluteRect(index);
    if (!u.Any) {
      u = {true, r.X1, r.Y1, r.X2, r.Y2};
      continue;
    }
    u.Left = std::min(u.Left, r.X1);
    u.Top = std::min(u.Top, r.Y1);
    u.Right = std::max(u.Right, r.X2);
    u.Bottom = std::max(u.Bottom, r.Y2);
  }
  return u;
}

// Unlike enclosed(), this accepts index 0 too. With no entry after the first the result is 0, and
// it is clamped to 0..2047.
int PanelCanvas::MaxDcha() const {
  std::int64_t most = 0;
  for (std::size_t entry = 1; entry < items_.size(); ++entry)
    if (items_[entry] >= 0 && items_[entry] < static_cast<int>(panel_.Elements.size()))
      most = std::max(most, AbsoluteRect(items_[entry]).X2);
  return static_cast<int>(std::clamp<std::int64_t>(most, 0, 2 * kMaxCorner + 1));
}

int PanelCanvas::MaxAbajo() const {
  std::int64_t most = 0;
  for (std::size_t entry = 1; entry < items_.size(); ++entry)
    if (items_[entry] >= 0 && items_[entry] < static_cast<int>(panel_.Elements.size()))
      most = std::max(most, AbsoluteRect(items_[entry]).Y2);
  return static_cast<int>(std::clamp<std::int64_t>(most, 0, 2 * kMaxCorner + 1));
}

std::int64_t PanelCanvas::snap(std::int64_t v) const {
  // Rounds down to a multiple of the grid, for example 23 → 20 with grid 5. Zero and negative
  // values pass unchanged and are left to the later bounds clamp.
  if (grid_ > 1 && v > 0) return v - v % grid_;
  return v;
}

bool PanelCanvas::store(int index, const ElementRect& r) {
  TElemento& e = panel_.Elements[static_cast<std::size_t>(index)];
  // Element 0's origin is 0, so its stored corners are canvas corners. Moving it shifts the others
  // on the canvas because their stored offsets stay.
  const std::int64_t ox = originX(index), oy = originY(index);
  const auto field = [](std::int64_t v) {
    // Each stored corner is clamped to 0..kMaxCorner, so an out-of-range result is silently cut
    // off rather than refused.
    return static_cast<std::int32_t>(std::clamp<std::int64_t>(v, 0, kMaxCorner));
  };
  // Element 0 moves the corner every other element is stored from: they keep their offsets.
  const std::int32_t x1 = field(r.X1 - ox), y1 = field(r.Y1 - oy), x2 = field(r.X2 - ox), y2 = field(r.Y2 - oy);
  // An unchanged rectangle reports false, which lets Drag and Nudge tell the caller nothing needs
  // redrawing.
  if (x1 == e.X1 && y1 == e.Y1 && x2 == e.X2 && y2 == e.Y2) return false;
  e.X1 = x1;
  e.Y1 = y1;
  e.X2 = x2;
  e.Y2 = y2;
  return true;
}

int PanelCanvas::EntryAt(int x, int y) const {
  // The scan runs from the last entry, which is drawn on top, so the visible element wins where
  // elements overlap.
  for (int entry = static_cast<int>(items_.size()) - 1; entry >= 0; --entry) {
    const int index = items_[static_cast<std::size_t>(entry)];
    if (index >= 0 && index < static_cast<int>(panel_.Elements.size()) && Inside(AbsoluteRect(index), x, y))
      return entry;
  }
  return -1;
}

// Press does not check locked_; only Drag and Nudge refuse changes while locked.
int PanelCanvas::Press(int x, int y) {
  const int entry = EntryAt(x, y);
  if (entry < 0) return -1;
  Select(entry);
  const ElementRect r = AbsoluteRect(Selected());
  drag_ = BandAt(r, x, y);
  if (drag_ == CanvasDrag::None) drag_ = CanvasDrag::Move;
  // These are the distances from the pointer to each edge. For r = (10, 20, 50, 60) and a press at
  // (15, 22), the result is the Top band with offsets 5, 2, 35 and 38.
  offsetLeft_ = x - r.X1;
  offsetTop_ = y - r.Y1;
  offsetRight_ = r.X2 - x;
  offsetBottom_ = r.Y2 - y;
  return entry;
}

CanvasCursor PanelCanvas::CursorAt(int x, int y) const {
  const int index = Selected();
  if (locked_ || index < 0) return CanvasCursor::Arrow;
  switch (BandAt(AbsoluteRect(index), x, y)) {
    case CanvasDrag::Top:
    case CanvasDrag::Bottom: return CanvasCursor::ResizeVertical;
    case CanvasDrag::Left:
    case CanvasDrag::Right: return CanvasCursor::ResizeHorizontal;
    default: return CanvasCursor::Arrow;
  }
}

bool PanelCanvas::moveTo(int index, std::int64_t x, std::int64_t y) {
  const ElementRect r = AbsoluteRect(index);
  const Bounds b = boundsOf(index);
  // The size is kept and only the top-left corner is clamped. min is applied before max, so the
  // low bound wins when the element is larger than its bounds. For example, bounds 0..99, w = 20
  // and x = 90 give x = 79.
  const std::int64_t w = r.X2 - r.X1, h = r.Y2 - r.Y1;
  x = std::max(std::min(x, b.X2 - w), b.X1);
  y = std::max(std::min(y, b.Y2 - h), b.Y1);
  return store(index, {x, y, x + w, y + h});
}

bool PanelCanvas::KeepInside(int index) {
  if (index < 0 || index >= static_cast<int>(panel_.Elements.size())) return false;
  const ElementRect r = AbsoluteRect(index);
  return moveTo(index, r.X1, r.Y1);
}

bool PanelCanvas::Drag(int px, int py) {
  const int index = Selected();
  if (locked_ || index < 0 || drag_ == CanvasDrag::None) return false;
  // The max(…, 0) keeps the clamp range valid when the panel has zero width or height.
  const std::int64_t x = std::clamp(px, 0, std::max(Width() - 1, 0));
  const std::int64_t y = std::clamp(py, 0, std::max(Height() - 1, 0));
  ElementRect r = AbsoluteRect(index);
  const Bounds b = boundsOf(index);
  // Element 0 keeps enclosing the others. In relative mode they move with
  // its corner, so its size must hold their offsets; in absolute mode its
  // edges stop at theirs.
  const Enclosed others = index == 0 ? enclosed() : Enclosed{};
  const bool relative = panel_.RelativePositions;
  bool changed = false;
  switch (drag_) {
    case CanvasDrag::Move: changed = moveTo(index, snap(x - offsetLeft_), snap(y - offsetTop_)); break;
    case CanvasDrag::Top: {
      std::int64_t top = std::min(snap(y - offsetTop_), r.Y2 - kMinApart);
      // In relative mode the box must stay tall enough for the deepest offset below its current
      // top. For example, Y1 = 10, Y2 = 100 and others.Bottom = 80 give an extent of 70, so the
      // top can rise no higher than 30. The bounds are applied last, so they win over kMinApart.
      if (others.Any) top = std::min(top, relative ? r.Y2 - (others.Bottom - r.Y1) : others.Top);
      r.Y1 = std::max(top, b.Y1);
      changed = store(index, r);
      break;
    }
    case CanvasDrag::Bottom: {
      std::int64_t bottom = std::max(snap(y + offsetBottom_), r.Y1 + kMinApart);
      // In both modes the box's bottom stays at or below the others' lowest canvas edge.
      if (others.Any) bottom = std::max(bottom, others.Bottom);
      r.Y2 = std::min(bottom, b.Y2);
      changed = store(index, r);
      break;
    }
    case CanvasDrag::Left: {
      std::int64_t left = std::min(snap(x - offsetLeft_), r.X2 - kMinApart);
      if (others.Any) left = std::min(left, relative ? r.X2 - (others.Right - r.X1) : others.Left);
      r.X1 = std::max(left, b.X1);
      changed = store(index, r);
      break;
    }
    case CanvasDrag::Right: {
      std::int64_t right = std::max(snap(x + offsetRight_), r.X1 + kMinApart);
      if (others.Any) right = std::max(right, others.Right);
      r.X2 = std::min(right, b.X2);
      changed = store(index, r);
      break;
    }
    case CanvasDrag::None: break;
  }
  // dragged_ stays true for the rest of the drag, so Release reports a change even when the last
  // Drag moved nothing.
  dragged_ = dragged_ || changed;
  return changed;
}

bool PanelCanvas::Release() {
  const bool dragged = dragged_;
  drag_ = CanvasDrag::None;
  dragged_ = false;
  return dragged;
}

bool PanelCanvas::Nudge(int dx, int dy, bool resize) {
  const int index = Selected();
  if (locked_ || index < 0 || (dx == 0 && dy == 0)) return false;
  ElementRect r = AbsoluteRect(index);
  if (!resize) return moveTo(index, r.X1 + dx, r.Y1 + dy);
  const Bounds b = boundsOf(index);
  const Enclosed others = index == 0 ? enclosed() : Enclosed{};
  // An edge moved by a key never jumps: the limits only stop it.
  const auto shift = [](std::int64_t edge, int by, std::int64_t low, std::int64_t high) {
    const std::int64_t moved = edge + by;
    if (by < 0) return std::max(moved, std::min(edge, low));
    return std::min(moved, std::max(edge, high));
  };
  // The right edge stays kMinApart right of X1 and, for element 0, not left of the others' right
  // edge. It never passes the bounds.
  if (dx != 0) r.X2 = shift(r.X2, dx, std::max(r.X1 + kMinApart, others.Any ? others.Right : r.X1), b.X2);
  if (dy != 0) r.Y2 = shift(r.Y2, dy, std::max(r.Y1 + kMinApart, others.Any ? others.Bottom : r.Y1), b.Y2);
  return store(index, r);
}

int PanelCanvas::FieldValue(PositionField field) const {
  const int index = Selected();
  if (index < 0) return 0;
  const TElemento& e = panel_.Elements[static_cast<std::size_t>(index)];
  switch (field) {
    case PositionField::X: return e.X1;
    case PositionField::Y: return e.Y1;
    // The size is computed in 64 bits, inclusive of both corners, and as an absolute value so a
    // reversed rectangle still shows a positive size.
    case PositionField::Width: return static_cast<int>(std::llabs(std::int64_t{e.X2} - e.X1) + 1);
    case PositionField::Height: return static_cast<int>(std::llabs(std::int64_t{e.Y2} - e.Y1) + 1);
  }
  return 0;
}

PanelCanvas::Typed PanelCanvas::Type(PositionField field, int value) {
  const int index = Selected();
  if (index < 0) return {false, 0};
  // A refusal returns the field's current value, so the field can show it again.
  const Typed refused{false, FieldValue(field)};
  if (value < 0) return refused;
  const TElemento& e = panel_.Elements[static_cast<std::size_t>(index)];
  const Bounds b = boundsOf(index);
  const bool horizontal = field == PositionField::X || field == PositionField::Width;
  const std::int64_t origin = horizontal ? originX(index) : originY(index);
  const std::int64_t bound = horizontal ? b.X2 : b.Y2;
  std::int64_t first = horizontal ? e.X1 : e.Y1;  // stored
  std::int64_t size = FieldValue(horizontal ? PositionField::Width : PositionField::Height);
  if (field == PositionField::X || field == PositionField::Y)
    first = value;
  else
    size = value;
  if (size == 0) return refused;
  std::int64_t last = first + size - 1;
  // The check runs in stored coordinates, with the origin added only to compare against the canvas
  // bound. For example, X = 30 with width 20 gives last = 49, and with origin 100 and bound 500,
  // 149 is accepted.
  if (origin + last > bound || last > kMaxCorner) return refused;
  // Element 0 grows to enclose the others.
  if (index == 0 && (field == PositionField::Width || field == PositionField::Height)) {
    const std::int64_t most = horizontal ? MaxDcha() : MaxAbajo();
    // A width or height too small for the others is raised, not refused, and Shown reports the
    // raised size. For example, X1 = 0 with a typed width of 50 and MaxDcha 80 gives last = 80 and
    // shows 81.
    if (last < most) last = std::min(most, std::min<std::int64_t>(bound, kMaxCorner));
  }
  TElemento& target = panel_.Elements[static_cast<std::size_t>(index)];
  std::int32_t& from = horizontal ? target.X1 : target.Y1;
  std::int32_t& to = horizontal ? target.X2 : target.Y2;
  const bool changed = from != first || to != last;
  from = static_cast<std::int32_t>(first);
  to = static_cast<std::int32_t>(last);
  return {changed, field == PositionField::X || field == PositionField::Y ? value : static_cast<int>(last - first + 1)};
}

}  // namespace vespera
