#include "uikit/WindowFit.h"

#include <QCoreApplication>
#include <QLayout>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QScreen>
#include <QScrollArea>
#include <algorithm>

#include "uikit/EditorWindow.h"

namespace vespera::ui {

namespace {

// What the frame adds around its window: the title bar and the borders.
QSize FrameDecoration(const QMdiSubWindow& frame) {
  const QWidget* window = frame.widget();
  if (!window) return {};
  const QMargins m = frame.contentsMargins();
  const QSize fromMargins(m.left() + m.right(), m.top() + m.bottom());
  if (!fromMargins.isEmpty() && m.top() > 0) return fromMargins;
  // Before the frame laid itself out: its size hint is the window's plus the decoration.
  return (frame.sizeHint() - window->sizeHint()).expandedTo(QSize(0, 0));
}

// Moves `r` into `room`, keeping its size where it fits; its top-left corner
// stays in the room in any case.
QRect Inside(QRect r, const QRect& room) {
  if (r.right() > room.right()) r.moveRight(room.right());
  if (r.bottom() > room.bottom()) r.moveBottom(room.bottom());
  if (r.left() < room.left()) r.moveLeft(room.left());
  if (r.top() < room.top()) r.moveTop(room.top());
  return r;
}

}  // namespace

QRect RoomOf(const QMdiArea& area) {
  const QWidget* viewport = area.viewport();
  const QRect whole = viewport->rect();
  const QScreen* screen = area.screen();
  if (!screen) return whole;
  // An area not shown yet has no size of its own: the screen is the room.
  if (!area.isVisible()) return QRect(QPoint(0, 0), screen->availableGeometry().size());
  const QRect onScreen = whole & screen->availableGeometry().translated(-viewport->mapToGlobal(QPoint(0, 0)));
  return onScreen.width() > 0 && onScreen.height() > 0 ? onScreen : whole;
}

QMdiSubWindow* PlaceEditorWindow(QMdiArea& area, EditorWindow* window) {
  if (!window) return nullptr;
  window->MakeScrollable();
  const QSize wanted = window->WantedSize();
  QMdiSubWindow* frame = area.addSubWindow(window);
  frame->setAttribute(Qt::WA_DeleteOnClose);
  const QSize room = RoomOf(area).size();
  frame->resize((wanted + FrameDecoration(*frame)).boundedTo(room));
  frame->show();
  window->show();
  FitFrame(*frame, wanted);
  // The keyboard starts in the window's main control, not in the frame or
  // the scroll area around the controls.
  if (QWidget* main = window->MainControl()) main->setFocus(Qt::OtherFocusReason);
  return frame;
}

void FitFrame(QMdiSubWindow& frame, QSize client) {
  QMdiArea* area = frame.mdiArea();
  if (!area || frame.isMaximized() || frame.isMinimized()) return;
  const QRect room = RoomOf(*area);
  const QSize size = (client + FrameDecoration(frame)).boundedTo(room.size()).expandedTo(frame.minimumSizeHint());
  frame.setGeometry(Inside(QRect(frame.pos(), size), room));
}

void FitFrameToTexts(QMdiSubWindow& frame) {
  auto* window = qobject_cast<EditorWindow*>(frame.widget());
  if (!window) return;
  // The controls' new sizes reach the layout only when it runs again: it
  // runs now, and the scroll area is told of the content's new minimum.
  auto* scroll = window->findChild<QScrollArea*>("EditorScroll", Qt::FindDirectChildrenOnly);
  QWidget* content = scroll && scroll->widget() ? scroll->widget() : window;
  if (QLayout* own = content->layout()) {
    own->invalidate();
    own->activate();
  }
  if (content != window) QCoreApplication::postEvent(content, new QEvent(QEvent::LayoutRequest));
  FitFrame(frame, window->size().expandedTo(window->ContentMinimumSize()));
}

void FitToScreen(QWidget& window) {
  const QScreen* screen = window.screen();
  if (!screen) return;
  const QRect room = screen->availableGeometry();
  const QSize size = window.size().boundedTo(room.size());
  window.resize(size);
  const QRect frame = window.frameGeometry();
  const QRect moved = Inside(frame, room);
  if (moved.topLeft() != frame.topLeft()) window.move(window.pos() + (moved.topLeft() - frame.topLeft()));
}

}  // namespace vespera::ui
