/*
 * Edits five hexadecimal area bounds of a TFirmware. On each show, captions are set from message
 * texts and the fields are filled by ReadAreaAddresses. Every edit is cleaned through
 * CleanHexEditText. OK hands all five texts to StoreAreaAddresses before accepting. Without a
 * firmware the fields are not filled, and OK only accepts.
 */
#include "firmware/ui/AreaAddressesDialog.h"
#include "base/messages/MessageIds.h"

#include <QGridLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <algorithm>

#include "firmware/tools/AreaAddresses.h"
#include "firmware/ui/ToolSettings.h"

namespace vespera::ui {

namespace {
// The warning's wrapping width, in average characters.
constexpr int kWarningChars = 40;
}  // namespace

AreaAddressesDialog::AreaAddressesDialog(QWidget* parent) : QDialog(parent) {
  setObjectName("Form29");
  setWindowTitle("Indirizzi FAT");
  auto* grid = new QGridLayout(this);
  const char* captions[6] = {"Modificate a vostro rischio, se non sapete cosa fare, non fate nulla!",
                             "Start MHW files:", "End MHW files:", "FAT Address:", "Start MHW2 files:",
                             "End MHW2 files:"};
  for (int i = 0; i < 6; ++i) {
    labels_[i] = new QLabel(captions[i], this);
    labels_[i]->setObjectName(QString("Label%1").arg(i + 1));
  }
  labels_[0]->setWordWrap(true);
  grid->addWidget(labels_[0], 0, 0, 1, 2);
  for (int i = 0; i < 5; ++i) {
    edits_[i] = new QLineEdit(this);
    edits_[i]->setObjectName(QString("Edit%1").arg(i + 1));
    grid->addWidget(labels_[i + 1], i + 1, 0);
    grid->addWidget(edits_[i], i + 1, 1);
    QLineEdit* e = edits_[i];
    // Each lambda captures its own edit, so one EditChange serves all five fields.
    connect(e, &QLineEdit::textChanged, this, [this, e] { EditChange(e); });
  }
  okButton_ = new QPushButton("OK", this);
  okButton_->setObjectName("Button1");
  cancelButton_ = new QPushButton("Cancella", this);
  cancelButton_->setObjectName("Button2");
  grid->addWidget(okButton_, 6, 0);
  grid->addWidget(cancelButton_, 6, 1);
  connect(okButton_, &QPushButton::clicked, this, [this] { Button1Click(); });
  connect(cancelButton_, &QPushButton::clicked, this, [this] { Button2Click(); });
}

void AreaAddressesDialog::showEvent(QShowEvent* event) {
  setWindowTitle(MsgText(kMsgFatAddressesCaption));
  labels_[0]->setText(MsgText(kMsgWarning));
  // The five label message ids are taken as consecutive from kMsgFirstAreaLabel, in the order of
  // the edits.
  for (int i = 0; i < 5; ++i) labels_[i + 1]->setText(MsgText(kMsgFirstAreaLabel + i));
  okButton_->setText(MsgText(kMsgOk));
  cancelButton_->setText(MsgText(kMsgCancel));
  // The warning wraps within a width of its own and keeps the height its
  // lines take there, so that no size of the window cuts it (a window does
  // not grow for a label's wrapped lines by itself).
  QLabel* warning = labels_[0];
  // Clears the minimum left by an earlier show, so the size hint and height below are measured for
  // the current text.
  warning->setMinimumSize(0, 0);
  // The wrap width is the smaller of the text's own width and 40 average characters. For example,
  // with a 7-pixel average width, a long warning wraps at 280 pixels.
  const int wrapWidth = std::min(warning->sizeHint().width(), fontMetrics().averageCharWidth() * kWarningChars);
  warning->setMinimumSize(wrapWidth, warning->heightForWidth(wrapWidth));
  if (firmware_) {
    const AreaAddressTexts texts = ReadAreaAddresses(*firmware_);
    for (int i = 0; i < 5; ++i) edits_[i]->setText(QString::fromStdString(texts[i]));
  }
  QDialog::showEvent(event);
}

void AreaAddressesDialog::EditChange(QLineEdit* edit) {
  // The caret goes to CleanHexEditText with the text and is put back afterwards, so cleaning does
  // not throw it to the end.
  int caret = edit->cursorPosition();
  const QString clean = QString::fromStdString(CleanHexEditText(edit->text().toStdString(), caret));
  // setText emits textChanged again and re-enters here; on that second pass the text is already
  // clean, and this return ends the loop.
  if (clean == edit->text()) return;
  edit->setText(clean);
  edit->setCursorPosition(caret);
}

// OK stores the texts exactly as they stand in the edits, already cleaned by EditChange.
void AreaAddressesDialog::Button1Click() {
  if (firmware_) {
    AreaAddressTexts texts;
    for (int i = 0; i < 5; ++i) texts[i] = edits_[i]->text().toStdString();
    StoreAreaAddresses(*firmware_, texts);
  }
  accept();
}

void AreaAddressesDialog::Button2Click() { reject(); }

}  // namespace vespera::ui
