// Small builders of the controls every window has: a control gets its
// design name as its object name, so the window tests find it by name, and
// a field's label is its buddy, so the field's accessible name is the label.
#pragma once

#include <QWidget>

class QLabel;
class QPushButton;

namespace vespera::ui {

// A label named `name`; with `field` it becomes the field's buddy.
QLabel* MakeLabel(QWidget* parent, const char* name, QWidget* field = nullptr);
QPushButton* MakeButton(QWidget* parent, const char* name);

// A control of type T named `name`.
template <class T>
T* Make(QWidget* parent, const char* name) {
  auto* w = new T(parent);
  w->setObjectName(name);
  return w;
}

}  // namespace vespera::ui
