// Whether a user sees a dialog (a window of its own) whole on its screen:
// its frame lies inside the screen's available geometry, and every button
// and every labelled field of it (with its label), on every page of its
// tabs, brought into view the way a user scrolls to it, lies whole inside
// that room, nothing of it cut by the dialog or a scroll area's view, and
// shows its whole caption.
//
//   for (const std::string& fault : DialogOutOfView(*dialog, screen->availableGeometry()))
//     ADD_FAILURE() << fault;
#pragma once

#include <QApplication>
#include <QLabel>
#include <QRect>
#include <QTabWidget>
#include <QWidget>
#include <set>
#include <string>
#include <vector>

#include "uikit/testing/ControlsInView.h"

namespace vespera::ui::testing {

namespace detail {

// What is wrong with `control` of `dialog` as the user sees it in `room`
// (global coordinates); empty when nothing.
inline std::string DialogFaultOf(QWidget& control, QWidget& dialog, const QRect& room) {
  ScrollTo(control);
  if (!Unclipped(control, dialog)) return "is cut by the dialog or a scroll area around it";
  if (!room.contains(QRect(control.mapToGlobal(QPoint(0, 0)), control.size()))) return "lies outside the screen";
  if (auto* b = qobject_cast<QAbstractButton*>(&control); b && !CaptionFits(*b)) return "shows its text cut";
  if (auto* l = qobject_cast<QLabel*>(&control);
      l && !l->wordWrap() && l->pixmap().isNull() && l->width() < l->minimumSizeHint().width())
    return "shows its text cut";
  return {};
}

}  // namespace detail

// The faults of `dialog` on a screen whose available geometry is `room`, as
// "name: what is wrong"; empty when the user sees the dialog and all its
// controls whole.
inline std::vector<std::string> DialogOutOfView(QWidget& dialog, const QRect& room) {
  std::vector<std::string> faults;
  // As the user sees the dialog: its layouts settled.
  QApplication::processEvents();
  const QRect frame = dialog.frameGeometry();
  if (!room.contains(frame))
    faults.push_back("the frame " + std::to_string(frame.width()) + "x" + std::to_string(frame.height()) + " at " +
                     std::to_string(frame.x()) + "," + std::to_string(frame.y()) + " is not inside the screen " +
                     std::to_string(room.width()) + "x" + std::to_string(room.height()) + " at " +
                     std::to_string(room.x()) + "," + std::to_string(room.y()));
  std::set<QWidget*> checked;
  const auto checkShown = [&](const std::string& where) {
    for (QWidget* control : detail::ShownControls(dialog)) {
      // A window of its own over the dialog (a picker it shows) is a dialog of its own.
      if (control->window() != &dialog || !checked.insert(control).second) continue;
      const std::string fault = detail::DialogFaultOf(*control, dialog, room);
      if (!fault.empty()) faults.push_back(detail::NameOf(*control) + where + ": " + fault);
    }
  };
  checkShown("");
  detail::ForEachTabPage(dialog, [&](QTabWidget&, const std::string& where) { checkShown(where); });
  return faults;
}

}  // namespace vespera::ui::testing
