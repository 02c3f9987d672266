// Whether a user sees a window's controls whole: every button and every
// labelled field of a window (with its label), on every page of its tabs,
// brought into view the way a user scrolls to it, lies whole inside the
// room (the part of the editors' area on the screen), nothing of it cut by
// the window, a scroll area's view or the area, none of it behind a scroll
// bar that must be moved sideways, and shows its whole text; a grid shows
// all its columns; the tab of every page, the page chosen, lies whole in
// view in its tab bar with its whole text.
//
//   for (const std::string& fault : ControlsOutOfView(*frame, *area, room))
//     ADD_FAILURE() << fault;
#pragma once

#include <QAbstractButton>
#include <QAbstractScrollArea>
#include <QApplication>
#include <QHeaderView>
#include <QLabel>
#include <QMdiArea>
#include <QRect>
#include <QScrollArea>
#include <QScrollBar>
#include <QStyle>
#include <QTabBar>
#include <QTabWidget>
#include <QTableView>
#include <QWidget>
#include <algorithm>
#include <set>
#include <string>
#include <vector>

namespace vespera::ui::testing {

// True when nothing of `w` is clipped by its ancestors up to `top` (a
// scroll area's view, a frame, the area): the part of it that they show is
// all of it.
inline bool Unclipped(const QWidget& w, const QWidget& top) {
  QRect shown = w.rect();
  QPoint offset(0, 0);
  for (const QWidget* p = &w; p && p != &top; p = p->parentWidget()) {
    offset += p->pos();
    if (const QWidget* parent = p->parentWidget()) shown &= parent->rect().translated(-offset);
  }
  return shown == w.rect();
}

// True when `b` shows its whole caption: it has the width it asks for, or
// at least its text (and icon) with the style's margins (a push button asks
// for a style's least width, which a short caption does not need).
inline bool CaptionFits(const QAbstractButton& b) {
  if (b.text().isEmpty()) return true;  // an icon alone
  // A caption in more than one line is as wide as its widest line.
  int text = b.fontMetrics().size(0, QString(b.text()).remove('&')).width() +
             2 * b.style()->pixelMetric(QStyle::PM_ButtonMargin, nullptr, &b);
  if (!b.icon().isNull()) text += b.iconSize().width() + 4;
  return b.width() >= std::min(text, b.sizeHint().width());
}

// Scrolls every scroll area around `w` (the innermost first) so that `w`
// is in its view, as a user does to reach it: the whole of it, or its top
// and left where it is larger than the view. (QScrollArea::ensureWidgetVisible
// shows only the text cursor of a field that has one.)
inline void ScrollTo(QWidget& w) {
  const auto bring = [](QScrollBar* bar, int low, int high, int view) {
    int value = bar->value();
    if (high > value + view - 1) value = high - view + 1;
    if (low < value) value = low;
    bar->setValue(value);
  };
  for (QWidget* p = w.parentWidget(); p; p = p->parentWidget()) {
    auto* scroll = qobject_cast<QScrollArea*>(p);
    if (!scroll || !scroll->widget()) continue;
    const QRect r(w.mapTo(scroll->widget(), QPoint(0, 0)), w.size());
    const QSize view = scroll->viewport()->size();
    bring(scroll->horizontalScrollBar(), r.left(), r.right(), view.width());
    bring(scroll->verticalScrollBar(), r.top(), r.bottom(), view.height());
  }
}

namespace detail {

inline std::string NameOf(const QWidget& w) {
  const std::string name = w.objectName().toStdString();
  return name.empty() ? std::string(w.metaObject()->className()) : name;
}

// The controls of `window` a user works with and sees now: the buttons (with
// check boxes and tool buttons), the labels with their texts, and every field
// a label names. The parts of a view that draws its own rows (a list, a
// grid, a text) are not controls of the window.
inline std::vector<QWidget*> ShownControls(QWidget& window) {
  std::vector<QWidget*> out;
  std::set<QWidget*> seen;
  const auto take = [&](QWidget* w) {
    if (w && w->isVisible() && seen.insert(w).second) out.push_back(w);
  };
  for (QWidget* w : window.findChildren<QWidget*>()) {
    bool partOfView = false;
    for (QWidget* p = w->parentWidget(); p && p != &window; p = p->parentWidget())
      if (qobject_cast<QAbstractScrollArea*>(p) && !qobject_cast<QScrollArea*>(p)) partOfView = true;
    if (partOfView) continue;
    if (qobject_cast<QAbstractButton*>(w)) take(w);
    if (auto* label = qobject_cast<QLabel*>(w)) {
      if (!label->text().isEmpty() || label->buddy()) take(label);
      take(label->buddy());
    }
  }
  return out;
}

// What is wrong with `control` as the user sees it in `area`'s `room`;
// empty when nothing.
inline std::string FaultOf(QWidget& control, const QMdiArea& area, const QRect& room) {
  ScrollTo(control);
  for (QWidget* p = control.parentWidget(); p; p = p->parentWidget())
    if (auto* scroll = qobject_cast<QScrollArea*>(p); scroll && scroll->horizontalScrollBar()->isVisible())
      return "lies in " + NameOf(*scroll) + ", which must be scrolled sideways";
  const QWidget* viewport = area.viewport();
  const QRect inArea(control.mapTo(viewport, QPoint(0, 0)), control.size());
  if (!Unclipped(control, *viewport)) return "is cut by the window or a scroll area around it";
  if (!room.contains(inArea)) return "lies outside the editors' area";
  if (auto* b = qobject_cast<QAbstractButton*>(&control); b && !CaptionFits(*b)) return "shows its text cut";
  if (auto* l = qobject_cast<QLabel*>(&control);
      l && !l->wordWrap() && l->pixmap().isNull() && l->width() < l->minimumSizeHint().width())
    return "shows its text cut";
  if (auto* grid = qobject_cast<QTableView*>(&control)) {
    for (int c = 0; c < grid->model()->columnCount(); ++c) {
      if (grid->isColumnHidden(c)) continue;
      const int x = grid->columnViewportPosition(c);
      const int needed = std::max(static_cast<const QAbstractItemView*>(grid)->sizeHintForColumn(c),
                                  grid->horizontalHeader()->sectionSizeHint(c));
      if (x < 0 || x + grid->columnWidth(c) > grid->viewport()->width() || grid->columnWidth(c) < needed)
        return "shows its column " + std::to_string(c) + " cut";
    }
  }
  return {};
}

// What is wrong with the tab of the page shown of `tabs` as the user sees
// it in `area`'s `room`; empty when nothing. A bar too narrow for all its
// tabs may scroll them: the tab of the page shown is then in view beside
// the scroll buttons.
inline std::string TabFaultOf(QTabWidget& tabs, const QMdiArea& area, const QRect& room) {
  QTabBar& bar = *tabs.tabBar();
  const int index = tabs.currentIndex();
  if (index < 0 || !bar.isVisible()) return {};
  ScrollTo(bar);
  const QRect tab = bar.tabRect(index);
  // The part of the bar its scroll buttons leave free.
  QRect free = bar.rect();
  for (QAbstractButton* arrow : bar.findChildren<QAbstractButton*>()) {
    if (!arrow->isVisible()) continue;
    if (arrow->x() > bar.width() / 2)
      free.setRight(std::min(free.right(), arrow->x() - 1));
    else
      free.setLeft(std::max(free.left(), arrow->geometry().right() + 1));
  }
  // The part of the bar its window, its scroll areas and the area show.
  const QWidget* viewport = area.viewport();
  QRect visible(bar.mapTo(viewport, QPoint(0, 0)), bar.size());
  for (const QWidget* p = bar.parentWidget(); p && p != viewport; p = p->parentWidget())
    visible &= QRect(p->mapTo(viewport, QPoint(0, 0)), p->size());
  visible &= viewport->rect();
  const QRect inArea(bar.mapTo(viewport, tab.topLeft()), tab.size());
  if (!free.contains(tab) || !visible.contains(inArea)) return "is cut";
  if (!room.contains(inArea)) return "lies outside the editors' area";
  const int text = bar.fontMetrics().horizontalAdvance(QString(bar.tabText(index)).remove('&'));
  if (tab.width() < text) return "shows its text cut";
  return {};
}

// Shows each page of every tab widget of `root` that is shown, in turn, and
// calls `visit(tabs, where)` on it (`where` names the page for a fault);
// each tab widget is put back on the page it showed.
template <typename Visit>
void ForEachTabPage(QWidget& root, Visit visit) {
  for (QTabWidget* tabs : root.findChildren<QTabWidget*>()) {
    if (!tabs->isVisible()) continue;
    const int shown = tabs->currentIndex();
    for (int page = 0; page < tabs->count(); ++page) {
      tabs->setCurrentIndex(page);
      QApplication::processEvents();
      visit(*tabs, " (page \"" + tabs->tabText(page).toStdString() + "\")");
    }
    tabs->setCurrentIndex(shown);
    QApplication::processEvents();
  }
}

}  // namespace detail

// The faults of the controls of the window in `frame` (its buttons, its
// labelled fields and their labels, on every page of its tabs, each scrolled
// into view), as "name: what is wrong"; empty when the user sees them all
// whole inside `room` (the part of `area`'s viewport on the screen).
inline std::vector<std::string> ControlsOutOfView(QWidget& frame, const QMdiArea& area, const QRect& room) {
  std::vector<std::string> faults;
  std::set<QWidget*> checked;
  // As the user sees the window: its layouts settled.
  QApplication::processEvents();
  const auto checkShown = [&](const std::string& where) {
    for (QWidget* control : detail::ShownControls(frame)) {
      if (!checked.insert(control).second) continue;
      const std::string fault = detail::FaultOf(*control, area, room);
      if (!fault.empty()) faults.push_back(detail::NameOf(*control) + where + ": " + fault);
    }
  };
  checkShown("");
  detail::ForEachTabPage(frame, [&](QTabWidget& tabs, const std::string& where) {
    if (const std::string fault = detail::TabFaultOf(tabs, area, room); !fault.empty())
      faults.push_back("the tab" + where + " of " + detail::NameOf(tabs) + ": " + fault);
    checkShown(where);
  });
  return faults;
}

}  // namespace vespera::ui::testing
