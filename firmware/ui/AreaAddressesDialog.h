// TForm29 of the design.
// The area-address window: the five area bounds of the open image in
// hexadecimal; OK stores the edited values for the next save.
#pragma once

#include <QDialog>
#include <array>

class QLabel;
class QLineEdit;
class QPushButton;

namespace vespera {
class TFirmware;
}

namespace vespera::ui {

class AreaAddressesDialog : public QDialog {
  Q_OBJECT

 public:
  explicit AreaAddressesDialog(QWidget* parent = nullptr);
  // The image whose bounds are shown and stored; set before showing.
  void SetFirmware(TFirmware* firmware) { firmware_ = firmware; }

  void Button1Click();
  void Button2Click();

 protected:
  void showEvent(QShowEvent* event) override;

 private:
  void EditChange(QLineEdit* edit);

  TFirmware* firmware_ = nullptr;
  QLabel* labels_[6];
  std::array<QLineEdit*, 5> edits_;
  QPushButton* okButton_;
  QPushButton* cancelButton_;
};

}  // namespace vespera::ui
