/*
 * Builds the About dialog as one black column of labels, a credits list and an OK button. The
 * constructor makes the widgets and a timer. Prepare fills the texts from the message table and
 * starts the timer. Each tick scrolls the list one step and wraps back to the top at the end. OK
 * stops the timer and accepts, and CreditsScrolling reports whether the timer is still running.
 */
#include "shell/ui/TForm2.h"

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
constexpr int kScrollMilliseconds = 60;
QString Q(const std::string& s) { return QString::fromStdString(s); }
// clang-format off
const char* const kCredits[] = {
    "Vespera", "", "Workspace tree and image tools", "Object editors", "Script compiler and decompiler",
    "Zetra console compiler", "", "Thanks to everyone who tested", "the images and reported faults.", "",
};
// clang-format on
}  // namespace

TForm2::TForm2(QWidget* parent) : QDialog(parent, Qt::FramelessWindowHint) {
  setObjectName("Form2");
  setModal(true);
  setStyleSheet("QDialog, QLabel, QListWidget { background: black; color: white; }");
  auto* column = new QVBoxLayout(this);
  label6_ = new QLabel(this);
  label6_->setObjectName("Label6");
  label2_ = new QLabel(this);
  label2_->setObjectName("Label2");
  label3_ = new QLabel(this);
  label3_->setObjectName("Label3");
  credits_ = new QListWidget(this);
  credits_->setObjectName("Credits");
  credits_->setFrameShape(QFrame::NoFrame);
  credits_->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
  credits_->setFocusPolicy(Qt::NoFocus);
  // Each credits line becomes a centred item, so the empty strings give blank rows between the
  // groups.
  for (const char* line : kCredits) {
    auto* item = new QListWidgetItem(line, credits_);
    item->setTextAlignment(Qt::AlignCenter);
  }
  // The list's height is fixed at 96 pixels instead of growing to fit all its rows, and the timer
  // scrolls through them.
  credits_->setFixedHeight(96);
  label5_ = new QLabel(this);
  label5_->setObjectName("Label5");
  label5_->setWordWrap(true);
  button1_ = new QPushButton(this);
  button1_->setObjectName("Button1");
  button1_->setStyleSheet("");
  for (QLabel* l : {label6_, label2_, label3_, label5_}) l->setAlignment(Qt::AlignCenter);
  column->addWidget(label6_);
  column->addWidget(label2_);
  column->addWidget(label3_);
  column->addWidget(credits_);
  column->addWidget(label5_);
  column->addWidget(button1_, 0, Qt::AlignHCenter);
  scroll_ = new QTimer(this);
  scroll_->setInterval(kScrollMilliseconds);
  connect(scroll_, &QTimer::timeout, this, [this] {
    QScrollBar* bar = credits_->verticalScrollBar();
    // At the bottom the bar jumps back to its minimum, so the credits loop. Otherwise it moves by
    // one unit. After Prepare sets per-pixel mode, one unit is one pixel, about 16 pixels a second
    // at 60 ms a tick.
    bar->setValue(bar->value() >= bar->maximum() ? bar->minimum() : bar->value() + 1);
  });
  connect(button1_, &QPushButton::clicked, this, [this] { Button1Click(); });
}

void TForm2::Prepare() {
  label6_->setText("v3.81");
  setWindowTitle(Q(Msg(kMsgAbout)));
  label2_->setText(Q(Msg(kMsgThanksTo)));
  label3_->setText(Q(Msg(kMsgCodeOfferedBy)));
  button1_->setText(Q(Msg(kMsgOk)));
  label5_->setText(Q(Msg(kMsgFreeSoftwareNotice)));
  // Per-pixel mode makes each timer step one pixel rather than a whole item.
  credits_->setVerticalScrollMode(QAbstractItemView::ScrollPerPixel);
  scroll_->start();
}

void TForm2::Button1Click() {
  // The timer is stopped before accept, so it does not keep firing while the dialog is hidden, and
  // CreditsScrolling then returns false.
  scroll_->stop();
  accept();
}

bool TForm2::CreditsScrolling() const { return scroll_->isActive(); }

}  // namespace vespera::ui
