#include "shell/ui/JobLogWindow.h"

#include <QCloseEvent>
#include <QHideEvent>
#include <QHBoxLayout>
#include <QListWidget>
#include <QPushButton>
#include <QTimer>
#include <QVBoxLayout>

#include "base/messages/LangMessages.h"
#include "base/messages/MessageIds.h"
#include "base/messages/Prompter.h"
#include "base/scope/ScopeExit.h"
#include "uikit/Controls.h"
#include "uikit/UiText.h"

using namespace vespera::shell;

namespace vespera::ui {

JobLogWindow::JobLogWindow(TConfiguration& config, QWidget* parent)
    : QDialog(parent, Qt::Tool | Qt::WindowStaysOnTopHint | Qt::CustomizeWindowHint | Qt::WindowTitleHint),
      config_(config) {
  setObjectName("Form27");
  setWindowModality(Qt::ApplicationModal);
  auto* top = new QVBoxLayout(this);
  top->setContentsMargins(0, 0, 0, 4);
  ListBox1_ = Make<QListWidget>(this, "ListBox1");
  // A long line (a message naming a listing's line and what to fix) is shown whole: the list
  // scrolls sideways to its end rather than cut it short (lines of one size, the width of the
  // first, would hide the rest of every longer one). A long log is laid out a batch at a time.
  ListBox1_->setUniformItemSizes(false);
  ListBox1_->setLayoutMode(QListView::Batched);
  ListBox1_->setTextElideMode(Qt::ElideNone);
  ListBox1_->setHorizontalScrollBarPolicy(Qt::ScrollBarAsNeeded);
  ListBox1_->setMinimumSize(633, 249);
  ListBox1_->setAccessibleName("Log");
  top->addWidget(ListBox1_, 1);
  auto* buttons = new QHBoxLayout;
  buttons->setContentsMargins(6, 0, 6, 0);
  Button2_ = MakeButton(this, "Button2");
  Button3_ = MakeButton(this, "Button3");
  Button1_ = MakeButton(this, "Button1");
  buttons->addWidget(Button2_);
  buttons->addStretch();
  buttons->addWidget(Button3_);
  buttons->addWidget(Button1_);
  top->addLayout(buttons);
  resize(633, 285);
  connect(Button1_, &QPushButton::clicked, this, [this] { Button1Click(); });
  connect(Button2_, &QPushButton::clicked, this, [this] { Button2Click(); });
  connect(Button3_, &QPushButton::clicked, this, [this] { Button3Click(); });
  log_.Changed = [this] { ShowNewLines(); };
  Button3_->setEnabled(false);
}

void JobLogWindow::Start(std::function<void()> job) {
  if (running_) return;
  pending_ = std::move(job);
  setWindowTitle(MsgText(kMsgJobLogCaption));
  Button2_->setText(MsgText(kMsgSaveLog));
  Button3_->setText(MsgText(kMsgCancel));
  Button1_->setText(MsgText(kMsgClose));
  Button1_->setEnabled(false);
  Button2_->setEnabled(false);
  if (isVisible()) {
    raise();
    activateWindow();
    QTimer::singleShot(0, this, [this] { RunPending(); });
  } else {
    show();
  }
}

void JobLogWindow::showEvent(QShowEvent* event) {
  QDialog::showEvent(event);
  // The job runs once the window is on the screen.
  QTimer::singleShot(0, this, [this] { RunPending(); });
}

void JobLogWindow::RunPending() {
  if (!pending_ || running_) return;
  std::function<void()> job = std::move(pending_);
  pending_ = nullptr;
  running_ = true;
  log_.ResetStop();
  Button3_->setEnabled(true);
  // A job that fails on the way leaves the window closable all the same.
  const ScopeExit ended([this] {
    running_ = false;
    Button3_->setEnabled(false);
    Button1_->setEnabled(true);
    Button2_->setEnabled(true);
    Button1_->setFocus();
  });
  job();
}

void JobLogWindow::ShowNewLines() {
  if (log_.Generation() != shownGeneration_ || static_cast<int>(log_.Lines().size()) < shownLines_) {
    ListBox1_->clear();
    shownLines_ = 0;
    shownGeneration_ = log_.Generation();
  }
  const auto& lines = log_.Lines();
  if (static_cast<int>(lines.size()) == shownLines_) return;
  for (std::size_t i = static_cast<std::size_t>(shownLines_); i < lines.size(); ++i)
    ListBox1_->addItem(Latin1Text(lines[i]));
  shownLines_ = static_cast<int>(lines.size());
  // The last line is selected, which brings it into view.
  ListBox1_->setCurrentRow(shownLines_ - 1);
}

void JobLogWindow::Button1Click() {
  if (!running_) close();
}

void JobLogWindow::Button2Click() {
  FileRequest request;
  request.mode = FileRequest::Mode::Save;
  request.filter = Msg(kMsgTextFileFilter);
  request.initialDir = config_.LastSavedDirectory;
  request.defaultExt = "txt";
  const FileChoice choice = CurrentPrompter().ChooseFile(request);
  if (!choice.accepted || choice.path().empty()) return;
  std::string error;
  if (!log_.Save(choice.path(), &error))
    ShowError(kMsgCannotWriteFile,
              FormatMsg(kMsgCannotWriteFile, {choice.path()}) + (error.empty() ? "" : "\r\n" + error));
}

void JobLogWindow::Button3Click() {
  log_.RequestStop();
  runner_.Stop();
}

void JobLogWindow::closeEvent(QCloseEvent* event) {
  if (running_) {
    event->ignore();
    return;
  }
  QDialog::closeEvent(event);
}

void JobLogWindow::hideEvent(QHideEvent* event) {
  QDialog::hideEvent(event);
  if (Closed && !event->spontaneous()) Closed();
}

void JobLogWindow::reject() {
  if (!running_) QDialog::reject();
}

}  // namespace vespera::ui
