// The Settings window: the Zetra folder and its five option words, the
// HPanel/PCBoot folders and the default open folder. The fields are filled
// once, when the window is made, and keep what the user last typed.
#pragma once

#include <QDialog>
#include <functional>
#include <optional>
#include <string>

#include "shell/core/Configuration.h"

class QCheckBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QToolButton;

namespace vespera::ui {

class TForm24 : public QDialog {
  Q_OBJECT

 public:
  TForm24(shell::TConfiguration& config, QWidget* parent = nullptr);
  // The texts of the message table, set each time the window is shown.
  void Prepare();

  // The Zetra option picker: the edited option word, or nullopt when the
  // user cancelled. Unset: the option buttons are disabled.
  std::function<std::optional<std::string>(const std::string& options)> PickOptions;
  void SetPickOptions(std::function<std::optional<std::string>(const std::string&)> pick);

  void SpeedButton3Click();
  void SpeedButton4Click();
  void SpeedButton7Click();
  void SpeedButton1Click();
  void Button1Click();

 private:
  QLineEdit* AddRow(int row, const char* labelName, const char* editName, const char* buttonName,
                    const std::string& value, bool speedButton);

  shell::TConfiguration& config_;
  QLineEdit* edit1_ = nullptr;
  QLineEdit* edit2_ = nullptr;
  QLineEdit* edit3_ = nullptr;
  QLineEdit* edit4_ = nullptr;
  QLineEdit* edit5_ = nullptr;
  QLineEdit* edit6_ = nullptr;
  QLineEdit* edit7_ = nullptr;
  QLineEdit* edit8_ = nullptr;
  QLineEdit* edit9_ = nullptr;
  QCheckBox* checkBox1_ = nullptr;
};

}  // namespace vespera::ui
