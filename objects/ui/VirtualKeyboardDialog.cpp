/*
 * Builds the virtual keyboard: a glyph map on top, then a row with a label, the text field and the
 * accept button, then a status bar. Hovering over the map shows that code's status text, and a
 * click inserts the code as one character at the field's cursor. Prepare empties the field, the
 * status bar and the accepted flag, then loads the font into the map. Mostrar runs the dialog
 * modally only when Prepare succeeds. The accepted flag is set only by accept, and it decides
 * whether done keeps the text and whether Text returns it.
 */
#include "objects/ui/VirtualKeyboardDialog.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QScreen>
#include <QStatusBar>
#include <QVBoxLayout>

#include "base/messages/MessageIds.h"
#include "base/messages/Prompter.h"
#include "objects/ui/GlyphMap.h"
#include "uikit/BoxHold.h"
#include "uikit/Controls.h"
#include "uikit/TypingLimits.h"
#include "uikit/UiText.h"

namespace vespera::ui {

namespace {
}

VirtualKeyboardDialog::VirtualKeyboardDialog(QWidget* parent) : QDialog(parent) {
  setObjectName("Form12");
  auto* layout = new QVBoxLayout(this);
  layout->setContentsMargins(3, 3, 3, 0);
  map_ = new GlyphMap(this);
  map_->setObjectName("Image1");
  layout->addWidget(map_, 0, Qt::AlignLeft | Qt::AlignTop);
  auto* row = new QHBoxLayout;
  textEdit_ = Make<QLineEdit>(this, "Edit1");
  // Typing is limited to Latin-1, so each typed character, like each clicked one, becomes a single
  // byte in Text.
  LimitTyping(textEdit_, 0, TypingLimit::Chars::Latin1);
  acceptButton_ = MakeButton(this, "Button1");
  acceptButton_->setDefault(true);
  // The field's label is the window's caption, as in the design; the
  // field still gets a visible label of its own.
  auto* label = MakeLabel(this, "Label1", textEdit_);
  row->addWidget(label);
  row->addWidget(textEdit_, 1);
  row->addWidget(acceptButton_);
  layout->addLayout(row);
  status_ = Make<QStatusBar>(this, "StatusBar1");
  status_->setSizeGripEnabled(false);
  layout->addWidget(status_);
  connect(acceptButton_, &QPushButton::clicked, this, &VirtualKeyboardDialog::accept);
  connect(map_, &GlyphMap::Hovering, this, [this](int code) { status_->showMessage(GlyphMap::StatusText(code)); });
  connect(map_, &GlyphMap::Clicked, this,
          [this](int code) { textEdit_->insert(QString(QChar(static_cast<char16_t>(code)))); });
}

bool VirtualKeyboardDialog::Prepare(const TMHWFont* fonts, int slot) {
  // The reset comes before the font check, so a failed Prepare leaves no text from an earlier run
  // for Text to return.
  accepted_ = false;
  textEdit_->clear();
  status_->clearMessage();
  if (!map_->SetFont(fonts, slot)) {
    ShowError(map_->ProblemMessage(), map_->Problem());
    return false;
  }
  // The dialog takes the size of the newly loaded map, whose cells differ from font to font.
  adjustSize();
  return true;
}

int VirtualKeyboardDialog::Mostrar(const TMHWFont* fonts, int slot) {
  if (!Prepare(fonts, slot)) return QDialog::Rejected;
  return ExecHeld(*this);
}

std::string VirtualKeyboardDialog::Text() const { return accepted_ ? Latin1Bytes(textEdit_->text()) : std::string(); }

void VirtualKeyboardDialog::accept() {
  accepted_ = true;
  QDialog::accept();
}

void VirtualKeyboardDialog::done(int result) {
  // Closed without the accept button: the text is dropped.
  if (!accepted_) textEdit_->clear();
  QDialog::done(result);
}

void VirtualKeyboardDialog::showEvent(QShowEvent* event) {
  setWindowTitle(MsgText(kMsgVirtualKeyboard));
  acceptButton_->setText(MsgText(kMsgAccept));
  // The texts are set on every show, so they follow the current message texts each time the dialog
  // opens.
  findChild<QLabel*>("Label1")->setText(MsgText(kMsgTextLabel));
  QDialog::showEvent(event);
  // The dialog is centred on its screen's available area after the show, once its size is known.
  if (QScreen* screen = this->screen()) move(screen->availableGeometry().center() - rect().center());
}

}  // namespace vespera::ui
