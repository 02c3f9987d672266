// TForm24 of the design.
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

class SettingsWindow : public QDialog {
  Q_OBJECT

 public:
  SettingsWindow(shell::TConfiguration& config, QWidget* parent = nullptr);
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
  QLineEdit* defaultDirEdit_ = nullptr;
  QLineEdit* decompileOptionsEdit_ = nullptr;
  QLineEdit* zetraFolderEdit_ = nullptr;
  QLineEdit* hpanelFolderEdit_ = nullptr;
  QLineEdit* compileOptionsEdit_ = nullptr;
  QLineEdit* noCommOptionsEdit_ = nullptr;
  QLineEdit* hpanelWorkEdit_ = nullptr;
  QLineEdit* noTracesOptionsEdit_ = nullptr;
  QLineEdit* memOptionsEdit_ = nullptr;
  QCheckBox* useDefaultDirCheck_ = nullptr;
};

}  // namespace vespera::ui
