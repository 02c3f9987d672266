// The Maximum-dimensions window: the largest panel height and width.
#pragma once

#include <QDialog>

#include "shell/core/Configuration.h"

class QLabel;
class QLineEdit;
class QPushButton;

namespace vespera::ui {

class TForm26 : public QDialog {
  Q_OBJECT

 public:
  TForm26(shell::TConfiguration& config, QWidget* parent = nullptr);
  // Fills the fields from the settings and the texts from the message
  // table; `menuCaption` is the caption of the menu item that opened it.
  void Prepare(const QString& menuCaption);
  void Button1Click();

 private:
  shell::TConfiguration& config_;
  QLabel* label1_;
  QLabel* label2_;
  QLineEdit* edit1_;
  QLineEdit* edit2_;
  QPushButton* button1_;
  QPushButton* button2_;
};

}  // namespace vespera::ui
