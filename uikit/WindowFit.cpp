#include "uikit/WindowFit.h"

#include <QCoreApplication>
#include <QBoxLayout>
#include <QEvent>
#include <QGroupBox>
#include <QLayout>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QScreen>
#include <QScrollArea>
#include <QStyle>
#include <QVariant>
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

// The client size a frame is to have where the room allows: what its
// window wanted when placed or fitted, or what the user resized it to.
constexpr char kWantedClient[] = "vesperaWantedClient";
// Set while a frame is resized here, so that only the user's resizes are
// taken as the size wanted.
int g_fitting = 0;

// Fits every frame of an area to its room again when the area changes
// size (the main window shrinks or grows), and remembers the user's own
// resizes of a frame as the size it wants.
class RoomKeeper : public QObject {
 public:
  explicit RoomKeeper(QMdiArea& area) : QObject(&area), area_(area) {
    setObjectName("RoomKeeper");
    area.viewport()->installEventFilter(this);
  }
  void Watch(QMdiSubWindow& frame) { frame.installEventFilter(this); }

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override {
    if (event->type() != QEvent::Resize) return false;
    if (watched == area_.viewport()) {
      for (QMdiSubWindow* frame : area_.subWindowList())
        if (frame->isVisible()) FitFrame(*frame, WantedClient(*frame));
      return false;
    }
    auto* frame = qobject_cast<QMdiSubWindow*>(watched);
    if (frame && g_fitting == 0 && frame->isVisible() && !frame->isMaximized() && !frame->isMinimized())
      frame->setProperty(kWantedClient, frame->size() - FrameDecoration(*frame));
    return false;
  }

 private:
  static QSize WantedClient(const QMdiSubWindow& frame) {
    const QVariant wanted = frame.property(kWantedClient);
    return wanted.isValid() ? wanted.toSize() : frame.size() - FrameDecoration(frame);
  }

  QMdiArea& area_;
};

RoomKeeper& KeeperOf(QMdiArea& area) {
  if (auto* keeper = area.findChild<RoomKeeper*>("RoomKeeper", Qt::FindDirectChildrenOnly)) return *keeper;
  return *new RoomKeeper(area);
}

// The whole title of a group box whose title may be shortened, and the
// title it shows: a title set since (a language switch) is the whole one.
constexpr char kWholeTitle[] = "vesperaWholeTitle";
constexpr char kShownTitle[] = "vesperaShownTitle";

QString WholeTitle(const QGroupBox& box) {
  const QVariant shown = box.property(kShownTitle);
  if (shown.isValid() && shown.toString() == box.title()) return box.property(kWholeTitle).toString();
  return box.title();
}

// Shortens the title of its group box to the box's width whenever the box
// changes size.
class TitleFitter : public QObject {
 public:
  explicit TitleFitter(QGroupBox& box) : QObject(&box), box_(box) {
    setObjectName("TitleFitter");
    box.installEventFilter(this);
  }
  void Fit() {
    const QString whole = WholeTitle(box_);
    const int room = box_.width() - 2 * box_.style()->pixelMetric(QStyle::PM_LayoutLeftMargin, nullptr, &box_);
    const bool cut = box_.fontMetrics().horizontalAdvance(whole) > room;
    const QString shown = cut ? box_.fontMetrics().elidedText(whole, Qt::ElideRight, room) : whole;
    box_.setProperty(kWholeTitle, whole);
    box_.setProperty(kShownTitle, shown);
    box_.setTitle(shown);
    box_.setToolTip(cut ? whole.trimmed() : QString());
  }

 protected:
  bool eventFilter(QObject*, QEvent* event) override {
    if (event->type() == QEvent::Resize) Fit();
    return false;
  }

 private:
  QGroupBox& box_;
};

}  // namespace

void LetTitleShorten(QGroupBox& box, bool shorten) {
  auto* fitter = box.findChild<TitleFitter*>("TitleFitter", Qt::FindDirectChildrenOnly);
  if (!shorten) {
    if (!fitter) return;
    const QString whole = WholeTitle(box);
    delete fitter;
    box.setTitle(whole);
    box.setToolTip(QString());
    box.setProperty(kShownTitle, QVariant());
    box.setMinimumWidth(0);
    return;
  }
  if (!fitter) fitter = new TitleFitter(box);
  // As narrow as its controls allow.
  if (QLayout* own = box.layout()) box.setMinimumWidth(own->totalMinimumSize().width());
  fitter->Fit();
}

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
  ++g_fitting;
  frame->resize((wanted + FrameDecoration(*frame)).boundedTo(room));
  --g_fitting;
  frame->show();
  window->show();
  FitFrame(*frame, wanted);
  KeeperOf(area).Watch(*frame);
  // The keyboard starts in the window's main control, not in the frame or
  // the scroll area around the controls.
  if (QWidget* main = window->MainControl()) main->setFocus(Qt::OtherFocusReason);
  return frame;
}

void FitFrame(QMdiSubWindow& frame, QSize client) {
  QMdiArea* area = frame.mdiArea();
  if (!area || frame.isMaximized() || frame.isMinimized()) return;
  frame.setProperty(kWantedClient, client);
  const QRect room = RoomOf(*area);
  const QSize decoration = FrameDecoration(frame);
  QSize wanted = client + decoration;
  // Narrower than it wants, a window may want to be higher: a row of its
  // controls goes on in a further line.
  QLayout* own = frame.widget() ? frame.widget()->layout() : nullptr;
  if (own && own->hasHeightForWidth() && wanted.width() > room.width())
    wanted.setHeight(std::max(wanted.height(),
                              own->totalHeightForWidth(room.width() - decoration.width()) + decoration.height()));
  // A window lower (narrower) than it wants scrolls its content: the scroll
  // bar takes room beside (below) the content, which it gets where the room allows.
  const int bar = frame.style()->pixelMetric(QStyle::PM_ScrollBarExtent, nullptr, &frame);
  const bool low = wanted.height() > room.height();
  if (wanted.width() > room.width()) wanted.rheight() += bar;
  if (low) wanted.rwidth() += bar;
  const QSize size = wanted.boundedTo(room.size()).expandedTo(frame.minimumSizeHint());
  ++g_fitting;
  frame.setGeometry(Inside(QRect(frame.pos(), size), room));
  --g_fitting;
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
  if (content != window) {
    // The button row below the scroll area takes its new texts' room too.
    if (QWidget* row = window->ButtonRow(); row && row->layout()) {
      row->layout()->invalidate();
      row->layout()->activate();
      row->updateGeometry();
    }
    if (QLayout* outer = window->layout()) {
      outer->invalidate();
      outer->activate();
    }
    QCoreApplication::postEvent(content, new QEvent(QEvent::LayoutRequest));
  }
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

bool ArrangeSideBySide(QBoxLayout& box, int width) {
  const QMargins m = box.contentsMargins();
  int needed = m.left() + m.right();
  int parts = 0;
  for (int i = 0; i < box.count(); ++i) {
    QLayoutItem* item = box.itemAt(i);
    if (item->isEmpty()) continue;
    needed += item->minimumSize().width();
    ++parts;
  }
  if (parts > 1) needed += (parts - 1) * std::max(0, box.spacing());
  const bool beside = needed <= width;
  const auto direction = beside ? QBoxLayout::LeftToRight : QBoxLayout::TopToBottom;
  if (box.direction() != direction) box.setDirection(direction);
  return beside;
}

bool WrappingRow::hasHeightForWidth() const { return wrapping_ && (wrapped_ || !InScrollArea()); }

bool WrappingRow::InScrollArea() const {
  for (const QWidget* w = parentWidget(); w; w = w->parentWidget())
    if (qobject_cast<const QScrollArea*>(w)) return true;
  return false;
}

void WrappingRow::SetWrapping(bool wrapping) {
  if (wrapping == wrapping_) return;
  wrapping_ = wrapping;
  invalidate();
}

QSize WrappingRow::sizeHint() const {
  if (perLine_ <= 0 || !wrapping_) return QHBoxLayout::sizeHint();
  const QMargins m = contentsMargins();
  const int gap = spacing() >= 0 ? spacing() : 6;
  int width = m.left() + m.right();
  int taken = 0;
  for (int i = 0; i < count() && taken < perLine_; ++i)
    if (QLayoutItem* item = itemAt(i); !item->isEmpty()) width += (taken++ > 0 ? gap : 0) + item->sizeHint().width();
  width = std::max(width, minimumSize().width());
  return {width, heightForWidth(width)};
}

QSize WrappingRow::minimumSize() const {
  if (!wrapping_) return QHBoxLayout::minimumSize();
  const QMargins m = contentsMargins();
  int widest = 0;
  for (int i = 0; i < count(); ++i)
    if (QLayoutItem* item = itemAt(i); !item->isEmpty()) widest = std::max(widest, item->minimumSize().width());
  return {widest + m.left() + m.right(), QHBoxLayout::minimumSize().height()};
}

int WrappingRow::heightForWidth(int width) const {
  if (!wrapping_ || FitsInOneLine(width)) {
    // Brings the box's own measures up to date before it is asked.
    QHBoxLayout::hasHeightForWidth();
    return QHBoxLayout::heightForWidth(width);
  }
  return Flow(QRect(0, 0, width, 0), false);
}

void WrappingRow::setGeometry(const QRect& rect) {
  const bool wrap = wrapping_ && !FitsInOneLine(rect.width());
  if (wrap != wrapped_) {
    wrapped_ = wrap;
    // The layouts around ask for the row's height anew (not while they lay it out).
    if (InScrollArea()) QMetaObject::invokeMethod(this, [this] { invalidate(); }, Qt::QueuedConnection);
  }
  if (!wrap) {
    QHBoxLayout::setGeometry(rect);
    return;
  }
  QLayout::setGeometry(rect);
  Flow(rect, true);
}

bool WrappingRow::FitsInOneLine(int width) const { return QHBoxLayout::minimumSize().width() <= width; }

int WrappingRow::Flow(const QRect& rect, bool place) const {
  const QMargins m = contentsMargins();
  const QRect inner = rect.marginsRemoved(m);
  const int gap = spacing() >= 0 ? spacing() : 6;
  int x = inner.left();
  int y = inner.top();
  int line = 0;
  for (int i = 0; i < count(); ++i) {
    QLayoutItem* item = itemAt(i);
    if (item->isEmpty()) continue;  // stretches, spacings and hidden controls
    QSize size = item->sizeHint().expandedTo(item->minimumSize()).boundedTo(item->maximumSize());
    size.setWidth(std::min(size.width(), inner.width()));
    if (item->hasHeightForWidth()) size.setHeight(item->heightForWidth(size.width()));
    if (x > inner.left() && x + size.width() > inner.left() + inner.width()) {
      x = inner.left();
      y += line + gap;
      line = 0;
    }
    if (place) item->setGeometry(QRect(QPoint(x, y), size));
    x += size.width() + gap;
    line = std::max(line, size.height());
  }
  return y + line - inner.top() + m.top() + m.bottom();
}

void RefreshSizeHints(QWidget& root) {
  // A control's layout item keeps its sizes until the control tells it of a
  // change, which a control never shown does not pass on to its layout.
  for (QWidget* w : root.findChildren<QWidget*>()) w->updateGeometry();
  for (QLayout* l : root.findChildren<QLayout*>()) l->invalidate();
  if (QLayout* own = root.layout()) own->invalidate();
  root.updateGeometry();
}

}  // namespace vespera::ui
