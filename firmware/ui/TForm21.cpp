/*
 * Compares two firmware files, each chosen by path and type, and streams the comparer's log lines
 * into the memo while a progress bar advances. The comparison runs synchronously inside
 * Button1Click. Its progress callback pumps the event loop, so the window keeps responding and
 * Cancel can set a stop flag that the next callback returns. While running_ is set, the inputs are
 * disabled and close, Escape and done are refused. The comparer is cleared when the window closes.
 */
#include "firmware/ui/TForm21.h"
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
constexpr const char* kCompareCaption = "Compare firmwares...";
}  // namespace

TForm21::TForm21(const ToolSettings& settings, QWidget* parent) : QDialog(parent), settings_(settings) {
  setObjectName("Form21");
  setWindowTitle("Compara i firmware...");
  auto* grid = new QGridLayout(this);
  label1_ = new QLabel("Firmware 1 :", this);
  label1_->setObjectName("Label1");
  edit1_ = new QLineEdit(this);
  edit1_->setObjectName("Edit1");
  bitBtn1_ = new QPushButton("...", this);
  bitBtn1_->setObjectName("BitBtn1");
  label2_ = new QLabel("Firmware 2 :", this);
  label2_->setObjectName("Label2");
  edit2_ = new QLineEdit(this);
  edit2_->setObjectName("Edit2");
  bitBtn2_ = new QPushButton("...", this);
  bitBtn2_->setObjectName("BitBtn2");
  button1_ = new QPushButton("Compara", this);
  button1_->setObjectName("Button1");
  // Stays off until UpdateCompareButton finds two distinct existing files.
  button1_->setEnabled(false);
  button2_ = new QPushButton("Salva il log", this);
  button2_->setObjectName("Button2");
  button3_ = new QPushButton("Cancel", this);
  button3_->setObjectName("Button3");
  // Cancel only matters during a run, and SetRunning switches it on and off.
  button3_->setEnabled(false);
  progressBar1_ = new QProgressBar(this);
  progressBar1_->setObjectName("ProgressBar1");
  progressBar1_->setRange(0, 100);
  progressBar1_->setValue(0);
  memo1_ = new QPlainTextEdit(this);
  memo1_->setObjectName("Memo1");
  memo1_->setReadOnly(true);
  memo1_->setLineWrapMode(QPlainTextEdit::NoWrap);
  // Double-clicks reach the viewport, not the QPlainTextEdit itself, so the filter is installed
  // there.
  memo1_->viewport()->installEventFilter(this);
  grid->addWidget(label1_, 0, 0);
  grid->addWidget(edit1_, 0, 1);
  grid->addWidget(bitBtn1_, 0, 2);
  grid->addWidget(label2_, 1, 0);
  grid->addWidget(edit2_, 1, 1);
  grid->addWidget(bitBtn2_, 1, 2);
  grid->addWidget(memo1_, 2, 0, 1, 3);
  grid->addWidget(progressBar1_, 3, 0, 1, 3);
  auto* buttons = new QHBoxLayout;
  buttons->addStretch();
  buttons->addWidget(button3_);
  buttons->addWidget(button1_);
  buttons->addWidget(button2_);
  grid->addLayout(buttons, 4, 0, 1, 3);
  resize(560, 400);

  connect(bitBtn1_, &QPushButton::clicked, this, [this] { BitBtn1Click(); });
  connect(bitBtn2_, &QPushButton::clicked, this, [this] { BitBtn2Click(); });
  connect(button1_, &QPushButton::clicked, this, [this] { Button1Click(); });
  connect(button2_, &QPushButton::clicked, this, [this] { Button2Click(); });
  connect(button3_, &QPushButton::clicked, this, [this] { Button3Click(); });
  // The enable rule runs when an edit is left; it also follows typing, which gives the same result.
  for (QLineEdit* e : {edit1_, edit2_}) {
    connect(e, &QLineEdit::editingFinished, this, [this] { UpdateCompareButton(); });
    connect(e, &QLineEdit::textChanged, this, [this] { UpdateCompareButton(); });
  }
}

// Each showing starts from empty paths and an empty log, so Compare is off until both paths are
// chosen again. Both types start from the last type opened when the settings record one.
void TForm21::showEvent(QShowEvent* event) {
  memo1_->clear();
  edit1_->clear();
  edit2_->clear();
  button1_->setEnabled(false);
  setWindowTitle(Caption.isEmpty() ? QString(kCompareCaption) : Caption);
  label1_->setText(MsgText(kMsgFirmware1));
  label2_->setText(MsgText(kMsgFirmware2));
  button1_->setText(MsgText(kMsgCompare));
  button2_->setText(MsgText(kMsgSaveLog));
  button3_->setText(MsgText(kMsgCancel));
  progressBar1_->setValue(0);
  if (settings_.LastFirmwareTypeOpened) type1_ = type2_ = *settings_.LastFirmwareTypeOpened;
  QDialog::showEvent(event);
}

// Enabled only for two different, non-empty paths that both name regular files. The error_code
// overload makes a missing or unreadable path count as false instead of throwing.
void TForm21::UpdateCompareButton() {
  const std::string a = edit1_->text().toStdString();
  const std::string b = edit2_->text().toStdString();
  std::error_code ec;
  button1_->setEnabled(a != b && !a.empty() && !b.empty() && std::filesystem::is_regular_file(a, ec) &&
                       std::filesystem::is_regular_file(b, ec));
}

// row goes in as the preselected type and comes back as the type the user picked. type is updated
// only when a file was accepted.
void TForm21::Browse(QLineEdit* edit, int& type) {
  int row = type;
  const std::string path = ChooseOpenFile(settings_, Msg(kMsgFirmwareTypes), &row, type);
  if (path.empty()) return;
  edit->setText(QString::fromStdString(path));
  // Only a LastOpenedDirectory that already holds a value is updated; an absent one stays absent.
  if (settings_.LastOpenedDirectory)
    *settings_.LastOpenedDirectory = std::filesystem::path(path).parent_path().string();
  type = row;
  UpdateCompareButton();
}

void TForm21::BitBtn1Click() { Browse(edit1_, type1_); }
void TForm21::BitBtn2Click() { Browse(edit2_, type2_); }

void TForm21::Log(const std::string& line) {
  memo1_->appendPlainText(QString::fromStdString(line));
  // The run blocks the event loop between progress callbacks, so the memo is repainted at once and
  // each line shows as it arrives.
  memo1_->repaint();
}

void TForm21::SetRunning(bool running) {
  running_ = running;
  button3_->setEnabled(running);
  for (QWidget* w : {static_cast<QWidget*>(edit1_), static_cast<QWidget*>(edit2_), static_cast<QWidget*>(bitBtn1_),
                     static_cast<QWidget*>(bitBtn2_), static_cast<QWidget*>(button2_)})
    w->setEnabled(!running);
  // When a run ends, Compare is not simply re-enabled; it is checked again against the current
  // paths.
  if (running)
    button1_->setEnabled(false);
  else
    UpdateCompareButton();
}

void TForm21::Button1Click() {
  // processEvents in the progress callback can deliver a second click, so a click while a run is
  // going is ignored.
  if (running_) return;
  memo1_->clear();
  progressBar1_->setValue(0);
  stopRequested_ = false;
  SetRunning(true);
  {
    // However the compare ends, the window is usable again.
    const ScopeExit ended([this] { SetRunning(false); });
    comparer_.Run(edit1_->text().toStdString(), type1_, edit2_->text().toStdString(), type2_,
                  [this](const std::string& line) { Log(line); },
                  [this](int percent) {
                    progressBar1_->setValue(percent);
                    QCoreApplication::processEvents();
                    // Returning false asks the comparer to stop. The flag is set by Button3Click
                    // during processEvents.
                    return !stopRequested_;
                  });
  }
  if (RestoreMainCaption) RestoreMainCaption();
}

void TForm21::Button3Click() {
  // Only sets the flag; the run stops at its next progress callback.
  if (running_) stopRequested_ = true;
}

void TForm21::Button2Click() { SaveLogText(settings_, memo1_->toPlainText().toStdString() + "\n"); }

void TForm21::Memo1DblClick() { memo1_->clear(); }

bool TForm21::eventFilter(QObject* watched, QEvent* event) {
  if (watched == memo1_->viewport() && event->type() == QEvent::MouseButtonDblClick) {
    Memo1DblClick();
    return true;
  }
  return QDialog::eventFilter(watched, event);
}

void TForm21::closeEvent(QCloseEvent* event) {
  // processEvents lets the user try to close during a run, so the close is ignored until Run
  // returns.
  if (running_) {
    event->ignore();
    return;
  }
  comparer_.Clear();
  QDialog::closeEvent(event);
}

void TForm21::done(int result) {
  if (running_) return;
  comparer_.Clear();
  QDialog::done(result);
}

// Escape goes through reject, so it is also blocked while a run is going.
void TForm21::reject() {
  if (!running_) QDialog::reject();
}

}  // namespace vespera::ui
