// TForm21 of the design.
// The firmware compare window: two image files of their own kinds are
// loaded into trees of the window (not the main tree) and compared; the log
// grows while the compare runs and can be saved. The open image is not
// touched. The compare runs as the jobs run: its bar shows how far it got,
// the window's events are handled between files, and Stop ends it after
// the file in hand (the window cannot be closed while it runs).
#pragma once

#include <QDialog>
#include <functional>

#include "firmware/tools/FirmwareCompare.h"
#include "firmware/ui/ToolSettings.h"

class QLabel;
class QLineEdit;
class QPlainTextEdit;
class QProgressBar;
class QPushButton;

namespace vespera::ui {

class FirmwareCompareWindow : public QDialog {
  Q_OBJECT

 public:
  FirmwareCompareWindow(const ToolSettings& settings, QWidget* parent = nullptr);

  void BitBtn1Click();
  void BitBtn2Click();
  // Compara
  void Button1Click();
  // Salva il log
  void Button2Click();
  // Stop: the compare ends after the file in hand.
  void Button3Click();
  bool Running() const { return running_; }
  void Memo1DblClick();

  int FirmwareType1() const { return firmware1Kind_; }
  const FirmwareComparer& Comparer() const { return comparer_; }
  // How the compare decompiles scripts that differ in their bytes (set by
  // whoever opens the window; unset, scripts compare by bytes only).
  void SetScriptSource(ScriptSourceFn scriptSource) { comparer_.SetScriptSource(std::move(scriptSource)); }
  // The window caption shown (the main window's compare hint); empty: the English default.
  QString Caption;
  // Called after a compare: the main window sets its caption back.
  std::function<void()> RestoreMainCaption;

 protected:
  void showEvent(QShowEvent* event) override;
  void closeEvent(QCloseEvent* event) override;
  void done(int result) override;
  void reject() override;
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  void UpdateCompareButton();
  void Browse(QLineEdit* edit, int& type);
  void Log(const std::string& line);
  void SetRunning(bool running);

  ToolSettings settings_;
  int firmware1Kind_ = 1;
  int firmware2Kind_ = 1;
  FirmwareComparer comparer_;
  QLabel* firmware1Label_;
  QLabel* firmware2Label_;
  QLineEdit* firmware1Edit_;
  QLineEdit* firmware2Edit_;
  QPushButton* browse1Button_;
  QPushButton* browse2Button_;
  QPushButton* compareButton_;
  QPushButton* saveLogButton_;
  QPushButton* cancelButton_;
  QProgressBar* progressBar_;
  QPlainTextEdit* logMemo_;
  bool running_ = false;
  bool stopRequested_ = false;
};

}  // namespace vespera::ui
