// The About window: borderless and black, with the version, two text
// lines, a scrolling credits list, a notice line and OK.
#pragma once

#include <QDialog>

class QLabel;
class QListWidget;
class QPushButton;
class QTimer;

namespace vespera::ui {

class TForm2 : public QDialog {
  Q_OBJECT

 public:
  explicit TForm2(QWidget* parent = nullptr);
  // Texts of the message table; the credits start scrolling.
  void Prepare();
  void Button1Click();
  bool CreditsScrolling() const;

 private:
  QLabel* label2_;
  QLabel* label3_;
  QLabel* label5_;
  QLabel* label6_;
  QListWidget* credits_;
  QPushButton* button1_;
  QTimer* scroll_;
};

}  // namespace vespera::ui
