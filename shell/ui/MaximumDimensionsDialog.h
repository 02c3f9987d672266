// TForm26 of the design.
// The Maximum-dimensions window: the largest panel height and width.
#pragma once

#include <QDialog>

#include "shell/core/Configuration.h"

class QLabel;
class QLineEdit;
class QPushButton;

namespace vespera::ui {

class MaximumDimensionsDialog : public QDialog {
  Q_OBJECT

 public:
  MaximumDimensionsDialog(shell::TConfiguration& config, QWidget* parent = nullptr);
  // Fills the fields from the settings and the texts from the message
  // table; `menuCaption` is the caption of the menu item that opened it.
  void Prepare(const QString& menuCaption);
  void Button1Click();

 private:
  shell::TConfiguration& config_;
  QLabel* heightLabel_;
  QLabel* widthLabel_;
  QLineEdit* heightEdit_;
  QLineEdit* widthEdit_;
  QPushButton* okButton_;
  QPushButton* cancelButton_;
};

}  // namespace vespera::ui
