// Small builders of the controls every window has: a control gets its
// design name as its object name, so the window tests find it by name, and
// a field's label is its buddy, so the field's accessible name is the label.
#pragma once

#include <QWidget>

class QBoxLayout;
class QLabel;
class QPushButton;

namespace vespera::ui {

// A label named `name`; with `field` it becomes the field's buddy.
QLabel* MakeLabel(QWidget* parent, const char* name, QWidget* field = nullptr);
QPushButton* MakeButton(QWidget* parent, const char* name);

// The bottom row of the object windows that import and export: Import and
// Export on the left, OK and Cancel on the right, with their design names
// (Button3, Button4, Button1, Button2), added to `outer`.
struct ImportExportRow {
  QPushButton* importButton = nullptr;
  QPushButton* exportButton = nullptr;
  QPushButton* okButton = nullptr;
  QPushButton* cancelButton = nullptr;

  // The four texts of the message table in the current language.
  void SetTexts() const;
};
ImportExportRow AddImportExportRow(QWidget* parent, QBoxLayout* outer);

// A control of type T named `name`.
template <class T>
T* Make(QWidget* parent, const char* name) {
  auto* w = new T(parent);
  w->setObjectName(name);
  return w;
}

}  // namespace vespera::ui
