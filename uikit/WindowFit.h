// Every window fits the room it is shown in and opens with its top-left
// corner in view. The room of an editor window is the part of the editors'
// area (the main window's MDI area) that lies on the screen's available
// geometry; a window that wants more is shown at the room's size and its
// content scrolls (EditorWindow::MakeScrollable). When the room changes
// size (the main window shrinks or grows), every frame fits it again as on
// opening: the size it wants (or the size the user gave it) within the
// room, moved into it. A window of its own (the main window, a dialog) is
// kept inside the screen's available geometry.
#pragma once

#include <QHBoxLayout>
#include <QRect>
#include <QSize>

class QBoxLayout;
class QGroupBox;
class QMdiArea;
class QMdiSubWindow;
class QWidget;

namespace vespera::ui {

class EditorWindow;

// The part of `area`'s viewport that lies on its screen's available
// geometry, in viewport coordinates (the whole viewport when none does;
// the screen's size while the area is not shown).
QRect RoomOf(const QMdiArea& area);

// Puts `window` into `area` in a frame deleted on close, sized to what the
// window wants within the room, and shows it with its frame inside the
// room and the focus in its main control.
QMdiSubWindow* PlaceEditorWindow(QMdiArea& area, EditorWindow* window);

// Gives `frame` the client size `client` as far as the room allows and
// moves it so that it lies inside the room, its top-left corner first;
// `client` stays the size it is given again when the room changes.
void FitFrame(QMdiSubWindow& frame, QSize client);

// After a window's texts changed (a language switch): its frame grows so
// that the content needs no scrolling where the room allows; it never shrinks.
void FitFrameToTexts(QMdiSubWindow& frame);

// A window of its own: at most the available geometry of its screen, and
// moved so that it lies on it.
void FitToScreen(QWidget& window);

// Puts the parts of `box` side by side where their least widths (with the
// box's spacing and margins) fit in `width`, else one above the other, so
// that a window narrower than its parts side by side needs no scrolling
// sideways. True when side by side.
bool ArrangeSideBySide(QBoxLayout& box, int width);

// A row of controls (OK, Cancel and a window's main actions) that goes on
// in a further line, and more, where the width it is given is less than
// its controls need side by side: a window narrower than its row shows
// every control whole, none cut by the window. Side by side the row is a
// plain QHBoxLayout (stretches and spacings count); wrapped, each control
// takes the width it asks for (at most the row's) and the lines start at
// the left. Its least width is that of its widest control. A row given
// `perLine` (a group of check boxes) wants that many controls in a line.
// A row kept whole (SetWrapping(false)) is a plain QHBoxLayout: a window
// that lays itself out for its width wraps its rows where it must. In a
// scroll area's content, which a scroll area lays out at the height it
// prefers as soon as one row has a height for its width, the row tells its
// height for a width only while it is wrapped.
class WrappingRow : public QHBoxLayout {
  Q_OBJECT

 public:
  explicit WrappingRow(QWidget* parent = nullptr, int perLine = 0) : QHBoxLayout(parent), perLine_(perLine) {}

  void SetWrapping(bool wrapping);
  QSize sizeHint() const override;
  QSize minimumSize() const override;
  bool hasHeightForWidth() const override;
  int heightForWidth(int width) const override;
  int minimumHeightForWidth(int width) const override { return heightForWidth(width); }
  void setGeometry(const QRect& rect) override;

 private:
  bool FitsInOneLine(int width) const;
  // Puts the controls into lines within `rect` (only measures without
  // `place`); the height the lines take, with the margins.
  int Flow(const QRect& rect, bool place) const;

  // Whether the row lies in a scroll area's content.
  bool InScrollArea() const;

  int perLine_;
  bool wrapping_ = true;
  bool wrapped_ = false;  // laid out in more than one line
};

// Lets `box` be narrower than its title (`shorten`): its least width is
// that of its controls, and a title wider than the box is shortened with
// an ellipsis, the whole title in its tooltip. Without `shorten` the box
// shows its whole title again and is at least as wide.
void LetTitleShorten(QGroupBox& box, bool shorten);

// Takes the sizes of the controls of `root` again. A widget never shown (a
// page of tabs not opened yet) keeps in its layouts the sizes its controls
// had when they were first laid out, before their texts were set, and so
// looks narrower than it is.
void RefreshSizeHints(QWidget& root);

}  // namespace vespera::ui
