/*
 * Drives a PanelCanvas over a TMHWPanel through pointer presses, drags, releases, arrow-key nudges
 * and typed positions. It checks where elements end and which bounds stop them: the canvas itself,
 * element 0 (the box), a 3-pixel minimum size, and the box having to enclose the others. Each test
 * builds a fresh panel, wraps it in a canvas and calls SetItems before anything else, because
 * Press, Drag, Nudge and Type act on the listed entries and the selection. In relative mode the
 * stored corners are offsets from the box's corner, while AbsoluteRect reports canvas coordinates.
 */
#include <gtest/gtest.h>

#include <array>
#include <string>

#include "objects/model/Panel.h"
#include "objects/model/PanelCanvas.h"

using namespace vespera;

namespace {

using Corners = std::array<std::int32_t, 4>;

// A 576 x 486 panel whose elements lie at the same canvas places in both
// modes: the box (21,30)-(500,400); element 1 at (31,40)-(81,70); element 2
// at (121,130)-(221,180).
TMHWPanel TestPanel(bool relative) {
  // The add helper calls InitElement for defaults and then overwrites the corners, so only the
  // type and the place come from the caller.
  TMHWPanel panel;
  panel.RelativePositions = relative;
  const auto add = [&](std::uint8_t type, Corners c) {
    TElemento e;
    TMHWPanel::InitElement(e, 0, type);
    e.X1 = c[0], e.Y1 = c[1], e.X2 = c[2], e.Y2 = c[3];
    panel.Elements.push_back(e);
  };
  add(kPanbox, {21, 30, 500, 400});
  // In relative mode the box's corner (21,30) is subtracted, so element 1 is stored as
  // (10,10)-(60,40) but still shows at (31,40)-(81,70).
  const std::int32_t dx = relative ? 21 : 0, dy = relative ? 30 : 0;
  add(kTextBox, {31 - dx, 40 - dy, 81 - dx, 70 - dy});
  add(kButton, {121 - dx, 130 - dy, 221 - dx, 180 - dy});
  // The box is put on all 32 screens.
  panel.Elements[0].Screens = 0xFFFFFFFFu;
  return panel;
}

// Converts the canvas rectangle of an element to signed corners, so they compare directly with the
// Corners in the cases.
Corners CanvasCorners(const PanelCanvas& canvas, int index) {
  const ElementRect r = canvas.AbsoluteRect(index);
  return {static_cast<std::int32_t>(r.X1), static_cast<std::int32_t>(r.Y1), static_cast<std::int32_t>(r.X2),
          static_cast<std::int32_t>(r.Y2)};
}

// The raw stored corners, which are offsets from the box in relative mode, unlike CanvasCorners.
Corners Stored(const TMHWPanel& panel, int index) {
  const TElemento& e = panel.Elements[static_cast<std::size_t>(index)];
  return {e.X1, e.Y1, e.X2, e.Y2};
}

// Worked cases follow. A press at (56,55) grabs element 1 at an offset of (25,15); dragging to
// (0,0) would put its corner at (-25,-15), so the box raises it to (21,30). With grid 4, dragging
// to (100,100) gives (75,85), which rounds down to (72,84). In relative mode the box's left edge
// can go to 300 = 500 - 200, because element 2's right edge lies 200 past the box's corner and
// moves with the box. In absolute mode the same edge stops at element 1's left, 31.
TEST(PanelCanvas, DragsSnapThenStopAtTheBoundsAndTheBoxKeepsEnclosingTheOthers) {
  struct Case {
    const char* what;
    bool relative;
    int grid;
    int pressX, pressY, dragX, dragY;
    int index;
    Corners canvas;  // where the element ends, on the canvas
  };
  const Case cases[] = {
      // Moving: the pointer held at the press offset, stopped by the box (relative) or the canvas.
      {"move past the box's corner", true, 1, 56, 55, 0, 0, 1, {21, 30, 71, 60}},
      {"grid 4: snapped first, then raised to the box", true, 4, 56, 55, 0, 0, 1, {21, 30, 71, 60}},
      {"grid 4 inside the box", true, 4, 56, 55, 100, 100, 1, {72, 84, 122, 114}},
      {"move past the box's far corner keeps the size", true, 1, 56, 55, 900, 900, 1, {450, 370, 500, 400}},
      {"absolute: past the canvas", false, 1, 56, 55, 900, 900, 1, {525, 455, 575, 485}},
      // Edges stop 3 pixels from the opposite edge and at the bounds.
      {"right edge to nothing", true, 1, 81, 55, 10, 55, 1, {31, 40, 34, 70}},
      {"bottom edge past the box", true, 1, 55, 70, 55, 600, 1, {31, 40, 81, 400}},
      {"top edge past the box", true, 1, 55, 40, 55, 0, 1, {31, 30, 81, 70}},
      {"left edge to nothing", true, 1, 31, 55, 200, 55, 1, {78, 40, 81, 70}},
      {"absolute: an element's right edge is not held by the others",
       false,
       1,
       221,
       150,
       0,
       150,
       2,
       {121, 130, 124, 180}},
      {"grid 5: an edge snaps", false, 5, 221, 150, 178, 150, 2, {121, 130, 175, 180}},
      // The box's edges stop where it would no longer enclose the others.
      {"box right edge", true, 1, 500, 200, 50, 200, 0, {21, 30, 221, 400}},
      {"box right edge, absolute", false, 1, 500, 200, 50, 200, 0, {21, 30, 221, 400}},
      {"box bottom edge", false, 1, 200, 400, 200, 10, 0, {21, 30, 500, 180}},
      {"box left edge: the others move with it", true, 1, 21, 200, 400, 200, 0, {300, 30, 500, 400}},
      {"box left edge, absolute", false, 1, 21, 200, 400, 200, 0, {31, 30, 500, 400}},
      {"box top edge", true, 1, 200, 30, 200, 300, 0, {21, 250, 500, 400}},
      {"box top edge, absolute", false, 1, 200, 30, 200, 300, 0, {21, 40, 500, 400}},
  };
  for (const Case& c : cases) {
    TMHWPanel panel = TestPanel(c.relative);
    PanelCanvas canvas(panel);
    // Lists elements 0, 1 and 2 as the canvas entries and selects entry 0.
    canvas.SetItems({0, 1, 2}, 0);
    canvas.SetGrid(c.grid);
    // Press returns the index of the element that was hit; the drag only means anything once the
    // expected element is armed.
    ASSERT_EQ(canvas.Press(c.pressX, c.pressY), c.index) << c.what;
    const bool changed = canvas.Drag(c.dragX, c.dragY);
    EXPECT_EQ(CanvasCorners(canvas, c.index), c.canvas) << c.what;
    EXPECT_TRUE(changed) << c.what;
    // Drag reports true only when a corner actually moved, so repeating the last point must return
    // false.
    EXPECT_FALSE(canvas.Drag(c.dragX, c.dragY)) << c.what << ": the same place again changes nothing";
    EXPECT_TRUE(canvas.Release()) << c.what;
    // Never a negative or out-of-field corner.
    for (const TElemento& e : panel.Elements)
      for (std::int32_t v : {e.X1, e.Y1, e.X2, e.Y2}) EXPECT_TRUE(v >= 0 && v <= kMaxCorner) << c.what;
    // Only X1 and Y2 are checked against the box's current corner. The box itself is skipped
    // because its corners are always absolute.
    if (c.relative && c.index > 0) {
      // Stored as offsets from the box's corner.
      const Corners s = Stored(panel, c.index);
      EXPECT_EQ(s[0], c.canvas[0] - panel.Elements[0].X1) << c.what;
      EXPECT_EQ(s[3], c.canvas[3] - panel.Elements[0].Y1) << c.what;
    }
  }
}

// Entries are checked from the last to the first, so element 2 wins over the box that contains it.
// A press near an edge arms the resize for that edge: 131 and 178 lie inside element 2's top (130)
// and bottom (180), and 123 and 219 inside its left and right. At a corner the top band is tested
// before the left band.
TEST(PanelCanvas, PressPicksTheTopmostElementAndItsEdgeBand) {
  TMHWPanel panel = TestPanel(true);
  PanelCanvas canvas(panel);
  canvas.SetItems({0, 1, 2}, 0);
  struct Case {
    int x, y;
    int entry;
    CanvasDrag armed;
    CanvasCursor cursor;
  };
  const Case cases[] = {
      {150, 150, 2, CanvasDrag::Move, CanvasCursor::Arrow},  // element 2 lies over the box
      {150, 131, 2, CanvasDrag::Top, CanvasCursor::ResizeVertical},
      {150, 178, 2, CanvasDrag::Bottom, CanvasCursor::ResizeVertical},
      {123, 150, 2, CanvasDrag::Left, CanvasCursor::ResizeHorizontal},
      {219, 150, 2, CanvasDrag::Right, CanvasCursor::ResizeHorizontal},
      {121, 130, 2, CanvasDrag::Top, CanvasCursor::ResizeVertical},  // a corner: the top band first
      {300, 300, 0, CanvasDrag::Move, CanvasCursor::Arrow},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(canvas.Press(c.x, c.y), c.entry) << c.x << "," << c.y;
    EXPECT_EQ(canvas.Armed(), c.armed) << c.x << "," << c.y;
    EXPECT_EQ(canvas.CursorAt(c.x, c.y), c.cursor) << c.x << "," << c.y;
    canvas.Release();
  }
  // Outside every element: the selection stays, nothing is armed and a drag changes nothing.
  canvas.Select(1);
  // (550,450) lies outside the box's (500,400) corner, so no element is hit. Press returns -1 and
  // keeps the earlier selection, and with nothing armed, both Drag and Release return false.
  EXPECT_EQ(canvas.Press(550, 450), -1);
  EXPECT_EQ(canvas.SelectedEntry(), 1);
  EXPECT_FALSE(canvas.Drag(10, 10));
  EXPECT_FALSE(canvas.Release());

  // Locked: the cursor stays the arrow and nothing can be dragged or nudged.
  canvas.SetLocked(true);
  EXPECT_EQ(canvas.Press(150, 131), 2);
  EXPECT_EQ(canvas.CursorAt(150, 131), CanvasCursor::Arrow);
  EXPECT_FALSE(canvas.Drag(150, 10));
  EXPECT_FALSE(canvas.Nudge(1, 0, false));
  EXPECT_EQ(CanvasCorners(canvas, 2), (Corners{121, 130, 221, 180}));
}

// Nudge moves the selected element by (dx,dy), or with resize true moves only its right and bottom
// edges, inside the same bounds as a drag. For example, shrinking element 2 by 200 stops its right
// edge at 121 + 3 = 124. Pulling the box in by 400 in absolute mode stops it at (221,180), the far
// corner of element 2.
TEST(PanelCanvas, ArrowKeysMoveAndResizeWithinTheSameBounds) {
  struct Case {
    const char* what;
    bool relative;
    int entry;
    int dx, dy;
    bool resize;
    Corners canvas;
  };
  const Case cases[] = {
      {"one pixel right", true, 1, 1, 0, false, {32, 40, 82, 70}},
      {"far left stops at the box", true, 1, -100, 0, false, {21, 40, 71, 70}},
      {"absolute: far left stops at the canvas", false, 1, -100, -100, false, {0, 0, 50, 30}},
      {"narrower stops 3 pixels apart", true, 2, -200, 0, true, {121, 130, 124, 180}},
      {"taller stops at the box", true, 2, 0, 500, true, {121, 130, 221, 400}},
      {"the box stops at the others", false, 0, -400, -400, true, {21, 30, 221, 180}},
  };
  for (const Case& c : cases) {
    TMHWPanel panel = TestPanel(c.relative);
    PanelCanvas canvas(panel);
    canvas.SetItems({0, 1, 2}, c.entry);
    EXPECT_TRUE(canvas.Nudge(c.dx, c.dy, c.resize)) << c.what;
    EXPECT_EQ(CanvasCorners(canvas, canvas.Selected()), c.canvas) << c.what;
  }
}

// Type returns whether the panel changed and the value to show. A refused value shows the old one
// again, and the stored corners are left as they were. Width and height count pixels inclusively:
// 10..60 is 51 wide, and Width 455 from X1 121 ends at 575, the last canvas column, so 456 is
// refused. Typed X is a stored offset, but it is checked on the canvas: 429 + 21 + 50 reaches the
// box's right edge at 500, and 430 goes one past. A box made too small is widened to enclose the
// others: width 201 ends at 221.
TEST(PanelCanvas, TypedPositionsAreRefusedOutsideTheBoundsAndSizesOfZero) {
  struct Case {
    const char* what;
    bool relative;
    int entry;
    PositionField field;
    int value;
    bool changed;
    int shown;
    Corners stored;  // of the selected element afterwards
  };
  const Case cases[] = {
      {"X keeps the width", true, 1, PositionField::X, 429, true, 429, {429, 10, 479, 40}},
      {"X past the box, counted on the canvas", true, 1, PositionField::X, 430, false, 10, {10, 10, 60, 40}},
      {"a width too wide puts the old one back", true, 1, PositionField::Width, 1000, false, 51, {10, 10, 60, 40}},
      {"a width of 0", true, 1, PositionField::Width, 0, false, 51, {10, 10, 60, 40}},
      {"a height of 0", false, 2, PositionField::Height, 0, false, 51, {121, 130, 221, 180}},
      {"absolute: the last canvas column", false, 2, PositionField::Width, 455, true, 455, {121, 130, 575, 180}},
      {"absolute: one past the canvas", false, 2, PositionField::Width, 456, false, 101, {121, 130, 221, 180}},
      {"absolute: any element may be narrower than the others",
       false,
       2,
       PositionField::Width,
       10,
       true,
       10,
       {121, 130, 130, 180}},
      {"the box is widened to enclose the others", true, 0, PositionField::Width, 100, true, 201, {21, 30, 221, 400}},
      {"the box, absolute", false, 0, PositionField::Height, 5, true, 151, {21, 30, 500, 180}},
  };
  for (const Case& c : cases) {
    TMHWPanel panel = TestPanel(c.relative);
    PanelCanvas canvas(panel);
    canvas.SetItems({0, 1, 2}, c.entry);
    const PanelCanvas::Typed typed = canvas.Type(c.field, c.value);
    EXPECT_EQ(typed.Changed, c.changed) << c.what;
    EXPECT_EQ(typed.Shown, c.shown) << c.what;
    EXPECT_EQ(Stored(panel, canvas.Selected()), c.stored) << c.what;
  }
}

// MaxDcha and MaxAbajo give the furthest right and bottom canvas edges of the listed entries,
// leaving the first entry out. With only the box listed the result is 0. With elements 1 and 2
// listed, element 2's (221,180) is still the furthest.
TEST(PanelCanvas, ContentBoundsLeaveOutTheFirstEntry) {
  TMHWPanel panel = TestPanel(true);
  PanelCanvas canvas(panel);
  canvas.SetItems({0}, 0);
  EXPECT_EQ(canvas.MaxDcha(), 0);
  canvas.SetItems({0, 1, 2}, 0);
  EXPECT_EQ(canvas.MaxDcha(), 221);
  EXPECT_EQ(canvas.MaxAbajo(), 180);
  canvas.SetItems({1, 2}, 0);  // screen "FF": the box is not listed
  EXPECT_EQ(canvas.MaxDcha(), 221);
  EXPECT_EQ(canvas.MaxAbajo(), 180);
}

}  // namespace
