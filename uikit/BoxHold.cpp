#include "uikit/BoxHold.h"

#include <QAction>
#include <QApplication>
#include <QDialog>
#include <QPointer>
#include <QWidget>
#include <vector>

#include "base/messages/Prompter.h"
#include "uikit/EditorWindow.h"

namespace vespera::ui {

namespace {

class WindowHold : public BoxWatcher {
 public:
  void BoxOpening() override {
    held_.clear();
    heldActions_.clear();
    focus_ = QApplication::focusWidget();
    focusHeld_ = false;
    for (QWidget* w : QApplication::allWidgets()) {
      const bool editor = qobject_cast<EditorWindow*>(w) != nullptr;
      const bool dialog = w->isWindow() && w->isVisible() && qobject_cast<QDialog*>(w) != nullptr;
      if ((!editor && !dialog) || !w->isEnabled()) continue;
      if (focus_ && w->isAncestorOf(focus_)) focusHeld_ = true;
      held_.emplace_back(w);
    }
    for (const QPointer<QWidget>& w : held_) {
      // A disabled window's menu commands still answer a screen reader's
      // press: their signals are held too.
      for (QAction* a : w->findChildren<QAction*>())
        if (!a->signalsBlocked()) {
          a->blockSignals(true);
          heldActions_.emplace_back(a);
        }
      w->setEnabled(false);
    }
  }

  void BoxClosed() override {
    for (const QPointer<QWidget>& w : held_)
      if (w) w->setEnabled(true);
    held_.clear();
    for (const QPointer<QAction>& a : heldActions_)
      if (a) a->blockSignals(false);
    heldActions_.clear();
    // Disabling took the focus away from the control that had it.
    if (focusHeld_ && focus_ && focus_->isEnabled() && focus_->isVisible()) focus_->setFocus(Qt::OtherFocusReason);
    focus_ = nullptr;
  }

 private:
  std::vector<QPointer<QWidget>> held_;
  std::vector<QPointer<QAction>> heldActions_;
  QPointer<QWidget> focus_;
  bool focusHeld_ = false;
};

}  // namespace

void HoldWindowsWhileBoxesShow() {
  static WindowHold hold;
  static const bool installed = [] {
    SetBoxWatcher(&hold);
    return true;
  }();
  (void)installed;
}

}  // namespace vespera::ui
