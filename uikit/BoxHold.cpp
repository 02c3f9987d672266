#include "uikit/BoxHold.h"

#include <QAction>
#include <QApplication>
#include <QDialog>
#include <QPointer>
#include <QWidget>
#include <utility>
#include <vector>

#include "base/messages/Prompter.h"
#include "uikit/EditorWindow.h"

namespace vespera::ui {

namespace {

class WindowHold : public BoxWatcher {
 public:
  // The next box to open is `child`, a child window of an editor (ExecHeld).
  void NextBoxIs(QWidget* child) { child_ = child; }

  // Each box holds what is still free when it opens: the windows behind it,
  // and for a box shown over a held child window, that child as well.
  void BoxOpening() override {
    // A child window is not held by the box that it is itself: the
    // disabling of its editor would reach it, as a child of the editor.
    QWidget* const child = std::exchange(child_, nullptr);
    const auto inChild = [child](const QAction* a) {
      auto* owner = qobject_cast<QWidget*>(a->parent());
      return child && owner && (owner == child || child->isAncestorOf(owner));
    };
    Hold& hold = holds_.emplace_back();
    hold.focus = QApplication::focusWidget();
    for (QWidget* w : QApplication::allWidgets()) {
      const bool editor = qobject_cast<EditorWindow*>(w) != nullptr;
      const bool dialog = w->isWindow() && w->isVisible() && qobject_cast<QDialog*>(w) != nullptr;
      if ((!editor && !dialog) || !w->isEnabled()) continue;
      if (hold.focus && w->isAncestorOf(hold.focus)) hold.focusHeld = true;
      hold.windows.emplace_back(w);
    }
    for (const QPointer<QWidget>& w : hold.windows) {
      // A disabled window's menu commands still answer a screen reader's
      // press: their signals are held too.
      for (QAction* a : w->findChildren<QAction*>())
        if (!a->signalsBlocked() && !inChild(a)) {
          a->blockSignals(true);
          hold.actions.emplace_back(a);
        }
      w->setEnabled(false);
    }
    if (child) child->setEnabled(true);
  }

  void BoxClosed() override {
    if (holds_.empty()) return;
    Hold hold = std::move(holds_.back());
    holds_.pop_back();
    for (const QPointer<QWidget>& w : hold.windows)
      if (w) w->setEnabled(true);
    for (const QPointer<QAction>& a : hold.actions)
      if (a) a->blockSignals(false);
    // Disabling took the focus away from the control that had it.
    if (hold.focusHeld && hold.focus && hold.focus->isEnabled() && hold.focus->isVisible())
      hold.focus->setFocus(Qt::OtherFocusReason);
  }

 private:
  struct Hold {
    std::vector<QPointer<QWidget>> windows;
    std::vector<QPointer<QAction>> actions;
    QPointer<QWidget> focus;
    bool focusHeld = false;
  };
  std::vector<Hold> holds_;
  QWidget* child_ = nullptr;
};

WindowHold& TheHold() {
  static WindowHold hold;
  return hold;
}

}  // namespace

void HoldWindowsWhileBoxesShow() {
  static const bool installed = [] {
    SetBoxWatcher(&TheHold());
    return true;
  }();
  (void)installed;
}

int ExecHeld(QDialog& child) {
  TheHold().NextBoxIs(&child);
  const ShowingBox showing;
  TheHold().NextBoxIs(nullptr);
  return child.exec();
}

}  // namespace vespera::ui
