// TForm2 of the design.
// The About window: borderless and black, with the version, two text
// lines, a scrolling credits list, a notice line and OK.
#pragma once

#include <QDialog>

class QLabel;
class QListWidget;
class QPushButton;
class QTimer;

namespace vespera::ui {

class AboutWindow : public QDialog {
  Q_OBJECT

 public:
  explicit AboutWindow(QWidget* parent = nullptr);
  // Texts of the message table; the credits start scrolling.
  void Prepare();
  void Button1Click();
  bool CreditsScrolling() const;

 private:
  QLabel* thanksLabel_;
  QLabel* codeOfferedLabel_;
  QLabel* noticeLabel_;
  QLabel* versionLabel_;
  QListWidget* credits_;
  QPushButton* okButton_;
  QTimer* scroll_;
};

}  // namespace vespera::ui
