/*
 * Lets the user pick two firmware files, each with its own kind, and runs comparer_ on them on the
 * GUI thread, streaming log lines and a percentage into the window. The progress callback pumps
 * the event loop, so the Stop button can set stopRequested_; the callback returns false to end the
 * run. SetRunning switches the inputs off and on around a run. A ScopeExit ensures they come back
 * however Run ends. While a run is active, close, done and reject are refused. The comparer is
 * cleared when the window closes.
 */
#include "firmware/ui/FirmwareCompareWindow.h"
#include "base/messages/MessageIds.h"

#include <QApplication>
#include <QCloseEvent>
#include <QCoreApplication>
#include <QEvent>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QProgressBar>
#include <QPushButton>
#include <filesystem>

#include "base/messages/LangMessages.h"
#include "base/scope/ScopeExit.h"

namespace vespera::ui {

namespace {
// Used as the title when Caption is left empty.
constexpr const char* kCompareCaption = "Compare firmwares...";
}  // namespace

FirmwareCompareWindow::FirmwareCompareWindow(const ToolSettings& settings, QWidget* parent) : QDialog(parent), settings_(settings) {
  setObjectName("Form21");
  setWindowTitle("Compara i firmware...");
  auto* grid = new QGridLayout(this);
  firmware1Label_ = new QLabel("Firmware 1 :", this);
  firmware1Label_->setObjectName("Label1");
  firmware1Edit_ = new QLineEdit(this);
  firmware1Edit_->setObjectName("Edit1");
  browse1Button_ = new QPushButton("...", this);
  browse1Button_->setObjectName("BitBtn1");
  firmware2Label_ = new QLabel("Firmware 2 :", this);
  firmware2Label_->setObjectName("Label2");
  firmware2Edit_ = new QLineEdit(this);
  firmware2Edit_->setObjectName("Edit2");
  browse2Button_ = new QPushButton("...", this);
  browse2Button_->setObjectName("BitBtn2");
  compareButton_ = new QPushButton("Compara", this);
  compareButton_->setObjectName("Button1");
  // Stays disabled until UpdateCompareButton finds two distinct existing files.
  compareButton_->setEnabled(false);
  saveLogButton_ = new QPushButton("Salva il log", this);
  saveLogButton_->setObjectName("Button2");
  cancelButton_ = new QPushButton("Cancel", this);
  cancelButton_->setObjectName("Button3");
  // Enabled only by SetRunning(true), so Stop is clickable only during a compare.
  cancelButton_->setEnabled(false);
  progressBar_ = new QProgressBar(this);
  progressBar_->setObjectName("ProgressBar1");
  progressBar_->setRange(0, 100);
  progressBar_->setValue(0);
  logMemo_ = new QPlainTextEdit(this);
  logMemo_->setObjectName("Memo1");
  logMemo_->setReadOnly(true);
  logMemo_->setLineWrapMode(QPlainTextEdit::NoWrap);
  // Double-clicks land on the viewport, not on the text edit itself, so the filter is installed
  // there.
  logMemo_->viewport()->installEventFilter(this);
  grid->addWidget(firmware1Label_, 0, 0);
  grid->addWidget(firmware1Edit_, 0, 1);
  grid->addWidget(browse1Button_, 0, 2);
  grid->addWidget(firmware2Label_, 1, 0);
  grid->addWidget(firmware2Edit_, 1, 1);
  grid->addWidget(browse2Button_, 1, 2);
  grid->addWidget(logMemo_, 2, 0, 1, 3);
  grid->addWidget(progressBar_, 3, 0, 1, 3);
  auto* buttons = new QHBoxLayout;
  buttons->addStretch();
  buttons->addWidget(cancelButton_);
  buttons->addWidget(compareButton_);
  buttons->addWidget(saveLogButton_);
  grid->addLayout(buttons, 4, 0, 1, 3);
  resize(560, 400);

  connect(browse1Button_, &QPushButton::clicked, this, [this] { BitBtn1Click(); });
  connect(browse2Button_, &QPushButton::clicked, this, [this] { BitBtn2Click(); });
  connect(compareButton_, &QPushButton::clicked, this, [this] { Button1Click(); });
  connect(saveLogButton_, &QPushButton::clicked, this, [this] { Button2Click(); });
  connect(cancelButton_, &QPushButton::clicked, this, [this] { Button3Click(); });
  // The enable rule runs when an edit is left; it also follows typing, which gives the same result.
  for (QLineEdit* e : {firmware1Edit_, firmware2Edit_}) {
    connect(e, &QLineEdit::editingFinished, this, [this] { UpdateCompareButton(); });
    connect(e, &QLineEdit::textChanged, this, [this] { UpdateCompareButton(); });
  }
}

void FirmwareCompareWindow::showEvent(QShowEvent* event) {
  logMemo_->clear();
  firmware1Edit_->clear();
  firmware2Edit_->clear();
  compareButton_->setEnabled(false);
  // Both file fields are cleared on each show, so an earlier pair must be chosen again.
  setWindowTitle(Caption.isEmpty() ? QString(kCompareCaption) : Caption);
  firmware1Label_->setText(MsgText(kMsgFirmware1));
  firmware2Label_->setText(MsgText(kMsgFirmware2));
  compareButton_->setText(MsgText(kMsgCompare));
  saveLogButton_->setText(MsgText(kMsgSaveLog));
  cancelButton_->setText(MsgText(kMsgCancel));
  progressBar_->setValue(0);
  if (settings_.LastFirmwareTypeOpened) firmware1Kind_ = firmware2Kind_ = *settings_.LastFirmwareTypeOpened;
  QDialog::showEvent(event);
}

void FirmwareCompareWindow::UpdateCompareButton() {
  const std::string a = firmware1Edit_->text().toStdString();
  const std::string b = firmware2Edit_->text().toStdString();
  // With the error_code overload, a missing or unreadable path makes is_regular_file return false
  // instead of throwing.
  std::error_code ec;
  // Paths are compared as text, and both must name regular files; a directory leaves the button
  // disabled.
  compareButton_->setEnabled(a != b && !a.empty() && !b.empty() && std::filesystem::is_regular_file(a, ec) &&
                       std::filesystem::is_regular_file(b, ec));
}

// The chooser starts on the row of the current kind. The kind is updated only when a file is
// actually picked, so cancelling keeps both path and kind.
void FirmwareCompareWindow::Browse(QLineEdit* edit, int& type) {
  int row = type;
  const std::string path = ChooseOpenFile(settings_, Msg(kMsgFirmwareTypes), &row, type);
  if (path.empty()) return;
  edit->setText(QString::fromStdString(path));
  if (settings_.LastOpenedDirectory)
    *settings_.LastOpenedDirectory = std::filesystem::path(path).parent_path().string();
  type = row;
  UpdateCompareButton();
}

void FirmwareCompareWindow::BitBtn1Click() { Browse(firmware1Edit_, firmware1Kind_); }
void FirmwareCompareWindow::BitBtn2Click() { Browse(firmware2Edit_, firmware2Kind_); }

void FirmwareCompareWindow::Log(const std::string& line) {
  logMemo_->appendPlainText(QString::fromStdString(line));
  // The compare runs inside a click handler, so an immediate repaint is needed for each line to
  // appear while it runs.
  logMemo_->repaint();
}

void FirmwareCompareWindow::SetRunning(bool running) {
  running_ = running;
  cancelButton_->setEnabled(running);
  for (QWidget* w : {static_cast<QWidget*>(firmware1Edit_), static_cast<QWidget*>(firmware2Edit_), static_cast<QWidget*>(browse1Button_),
                     static_cast<QWidget*>(browse2Button_), static_cast<QWidget*>(saveLogButton_)})
    w->setEnabled(!running);
  // When running stops, the button is not simply re-enabled; the file rule decides it again.
  if (running)
    compareButton_->setEnabled(false);
  else
    UpdateCompareButton();
}

void FirmwareCompareWindow::Button1Click() {
  // processEvents inside the progress callback can deliver events during a run, so a second
  // compare is refused here.
  if (running_) return;
  logMemo_->clear();
  progressBar_->setValue(0);
  stopRequested_ = false;
  SetRunning(true);
  {
    // However the compare ends, the window is usable again.
    const ScopeExit ended([this] { SetRunning(false); });
    comparer_.Run(firmware1Edit_->text().toStdString(), firmware1Kind_, firmware2Edit_->text().toStdString(), firmware2Kind_,
                  [this](const std::string& line) { Log(line); },
                  [this](int percent) {
                    progressBar_->setValue(percent);
                    // Handles pending events so that Stop clicks and repaints get through. The
                    // return value tells Run whether to go on.
                    QCoreApplication::processEvents();
                    return !stopRequested_;
                  });
  }
  if (RestoreMainCaption) RestoreMainCaption();
}

void FirmwareCompareWindow::Button3Click() {
  // Only raises the flag; the run notices it at its next progress call.
  if (running_) stopRequested_ = true;
}

// The log text has no final newline of its own, so one is appended before saving.
void FirmwareCompareWindow::Button2Click() { SaveLogText(settings_, logMemo_->toPlainText().toStdString() + "\n"); }

void FirmwareCompareWindow::Memo1DblClick() { logMemo_->clear(); }

bool FirmwareCompareWindow::eventFilter(QObject* watched, QEvent* event) {
  if (watched == logMemo_->viewport() && event->type() == QEvent::MouseButtonDblClick) {
    Memo1DblClick();
    // Consuming the event stops the editor's own double-click word selection; the log is cleared
    // instead.
    return true;
  }
  return QDialog::eventFilter(watched, event);
}

void FirmwareCompareWindow::closeEvent(QCloseEvent* event) {
  if (running_) {
    // Ignoring the event keeps the window open until the compare ends.
    event->ignore();
    return;
  }
  comparer_.Clear();
  QDialog::closeEvent(event);
}

void FirmwareCompareWindow::done(int result) {
  if (running_) return;
  // The comparer's loaded data is dropped on each finish that is allowed through.
  comparer_.Clear();
  QDialog::done(result);
}

void FirmwareCompareWindow::reject() {
  // Escape and similar cancels go through reject, so they are also refused during a run.
  if (!running_) QDialog::reject();
}

}  // namespace vespera::ui
