// TForm27 of the design.
// The log window of the whole-image jobs ("Log"): the log list, Save the
// log, Stop (its design text is "Cancel") and Close. A job is handed to the
// window as it is shown and runs once, when the window is open; it cannot be
// closed while the job runs (Close is disabled, Esc and the window's own
// close are refused), and Stop ends the running child and asks the job to
// end after its current step. Lines are 8-bit text shown through Latin-1,
// added as they come so the list fills while the job runs.
#pragma once

#include <QDialog>
#include <cstdint>
#include <functional>

#include "shell/core/Configuration.h"
#include "shell/core/JobLog.h"
#include "uikit/ChildProcessRunner.h"

class QListWidget;
class QPushButton;

namespace vespera::ui {

class JobLogWindow : public QDialog {
  Q_OBJECT

 public:
  JobLogWindow(shell::TConfiguration& config, QWidget* parent = nullptr);

  shell::JobLog& Log() { return log_; }
  ChildRunner& Runner() { return runner_; }

  // FormShow and FormActivate: the texts, Close and Save disabled, the
  // window shown (application modal); `job` runs as soon as it is open, and
  // only then: showing or activating it again does not run it again.
  void Start(std::function<void()> job);
  bool Running() const { return running_; }

  void Button1Click();  // Close
  void Button2Click();  // Save the log
  void Button3Click();  // Stop

  // Esc: refused while the job runs.
  void reject() override;

  // FormClose: the window was closed.
  std::function<void()> Closed;

 protected:
  void showEvent(QShowEvent* event) override;
  void closeEvent(QCloseEvent* event) override;
  void hideEvent(QHideEvent* event) override;

 private:
  void RunPending();
  void ShowNewLines();

  shell::TConfiguration& config_;
  shell::JobLog log_;
  ChildProcessRunner runner_;
  std::function<void()> pending_;
  bool running_ = false;
  std::uint64_t shownGeneration_ = 0;
  int shownLines_ = 0;
  QListWidget* ListBox1_;
  QPushButton* Button1_;
  QPushButton* Button2_;
  QPushButton* Button3_;
};

}  // namespace vespera::ui
