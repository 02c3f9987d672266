#include "uikit/Controls.h"

#include <QLabel>
#include <QPushButton>

namespace vespera::ui {

QLabel* MakeLabel(QWidget* parent, const char* name, QWidget* field) {
  auto* label = Make<QLabel>(parent, name);
  if (field) label->setBuddy(field);
  return label;
}

QPushButton* MakeButton(QWidget* parent, const char* name) {
  auto* button = Make<QPushButton>(parent, name);
  button->setAutoDefault(false);
  return button;
}

}  // namespace vespera::ui
