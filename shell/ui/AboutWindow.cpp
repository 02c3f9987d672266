/*
 * Builds a borderless, modal, black About dialog whose labels, credits list and OK button are
 * stacked in one vertical column. The constructor creates and lays out the widgets and wires a
 * timer that scrolls the credits. Prepare must then be called: it fills the texts from the message
 * table, switches the list to pixel scrolling and starts the timer, so the credits loop upward
 * until OK. Button1Click stops the timer before accepting, and CreditsScrolling reports whether
 * the timer runs.
 */
#include "shell/ui/AboutWindow.h"

#include <QLabel>
#include <QListWidget>
#include <QPushButton>
#include <QScrollBar>
#include <QTimer>
#include <QVBoxLayout>

#include "base/messages/LangMessages.h"
#include "base/messages/MessageIds.h"

namespace vespera::ui {

namespace {
// Delay between one-step scroll moves: 1000 / 60 gives about 16 steps per second.
constexpr int kScrollMilliseconds = 60;
QString Q(const std::string& s) { return QString::fromStdString(s); }
// clang-format off
const char* const kCredits[] = {
    "Vespera", "", "Workspace tree and image tools", "Object editors", "Script compiler and decompiler",
    "Zetra console compiler", "", "Thanks to everyone who tested", "the images and reported faults.", "",
};
// clang-format on
}  // namespace

AboutWindow::AboutWindow(QWidget* parent) : QDialog(parent, Qt::FramelessWindowHint) {
  setObjectName("Form2");
  setModal(true);
  setStyleSheet("QDialog, QLabel, QListWidget { background: black; color: white; }");
  auto* column = new QVBoxLayout(this);
  versionLabel_ = new QLabel(this);
  versionLabel_->setObjectName("Label6");
  thanksLabel_ = new QLabel(this);
  thanksLabel_->setObjectName("Label2");
  codeOfferedLabel_ = new QLabel(this);
  codeOfferedLabel_->setObjectName("Label3");
  credits_ = new QListWidget(this);
  credits_->setObjectName("Credits");
  credits_->setFrameShape(QFrame::NoFrame);
  credits_->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
  credits_->setFocusPolicy(Qt::NoFocus);
  // Each entry, including each empty string used as a blank spacer row, becomes a centered item
  // owned by the list.
  for (const char* line : kCredits) {
    auto* item = new QListWidgetItem(line, credits_);
    item->setTextAlignment(Qt::AlignCenter);
  }
  // The fixed height keeps the list shorter than its rows, so the hidden scroll bar gets a range
  // to move through; if the rows ever fit, the maximum is 0 and the timer keeps setting 0.
  credits_->setFixedHeight(96);
  noticeLabel_ = new QLabel(this);
  noticeLabel_->setObjectName("Label5");
  noticeLabel_->setWordWrap(true);
  okButton_ = new QPushButton(this);
  okButton_->setObjectName("Button1");
  okButton_->setStyleSheet("");
  for (QLabel* l : {versionLabel_, thanksLabel_, codeOfferedLabel_, noticeLabel_}) l->setAlignment(Qt::AlignCenter);
  column->addWidget(versionLabel_);
  column->addWidget(thanksLabel_);
  column->addWidget(codeOfferedLabel_);
  column->addWidget(credits_);
  column->addWidget(noticeLabel_);
  column->addWidget(okButton_, 0, Qt::AlignHCenter);
  scroll_ = new QTimer(this);
  scroll_->setInterval(kScrollMilliseconds);
  // Each tick moves one step down and jumps back to the top once the end is reached, so the
  // credits loop; with a maximum of 40, values run 0 to 40, then 0 again.
  connect(scroll_, &QTimer::timeout, this, [this] {
    QScrollBar* bar = credits_->verticalScrollBar();
    bar->setValue(bar->value() >= bar->maximum() ? bar->minimum() : bar->value() + 1);
  });
  connect(okButton_, &QPushButton::clicked, this, [this] { Button1Click(); });
}

void AboutWindow::Prepare() {
  versionLabel_->setText("v3.81");
  setWindowTitle(Q(Msg(kMsgAbout)));
  thanksLabel_->setText(Q(Msg(kMsgThanksTo)));
  codeOfferedLabel_->setText(Q(Msg(kMsgCodeOfferedBy)));
  okButton_->setText(Q(Msg(kMsgOk)));
  noticeLabel_->setText(Q(Msg(kMsgFreeSoftwareNotice)));
  // Per-pixel mode makes each +1 of the timer move one pixel instead of one whole row, which makes
  // the scroll smooth.
  credits_->setVerticalScrollMode(QAbstractItemView::ScrollPerPixel);
  scroll_->start();
}

void AboutWindow::Button1Click() {
  // The timer stops before the dialog closes, so no tick runs afterward and CreditsScrolling turns
  // false.
  scroll_->stop();
  accept();
}

// True from Prepare until Button1Click stops the timer.
bool AboutWindow::CreditsScrolling() const { return scroll_->isActive(); }

}  // namespace vespera::ui
