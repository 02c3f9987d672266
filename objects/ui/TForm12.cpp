/*
 * Shows a modal character map for typing text in a firmware font. Clicking a glyph inserts the
 * character with that code into the line edit, and hovering over one shows GlyphMap's status text
 * for it. Mostrar prepares the map for one font slot and runs the dialog. Text returns the field
 * as Latin-1 bytes only after the accept button, because done clears the field on any other way of
 * closing. The window's texts are set, and the window centred on its screen, every time it is
 * shown.
 */
#include "objects/ui/TForm12.h"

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
#include "uikit/Controls.h"
#include "uikit/TypingLimits.h"
#include "uikit/UiText.h"

namespace vespera::ui {

namespace {
}

TForm12::TForm12(QWidget* parent) : QDialog(parent) {
  setObjectName("Form12");
  auto* layout = new QVBoxLayout(this);
  layout->setContentsMargins(3, 3, 3, 0);
  map_ = new GlyphMap(this);
  map_->setObjectName("Image1");
  layout->addWidget(map_, 0, Qt::AlignLeft | Qt::AlignTop);
  auto* row = new QHBoxLayout;
  edit1_ = Make<QLineEdit>(this, "Edit1");
  // Only Latin-1 characters can be typed, matching the conversion that Text applies.
  LimitTyping(edit1_, 0, TypingLimit::Chars::Latin1);
  button1_ = MakeButton(this, "Button1");
  // As the default button, it accepts when Enter is pressed in the field.
  button1_->setDefault(true);
  // The field's label is the window's caption, as in the design; the
  // field still gets a visible label of its own.
  auto* label = MakeLabel(this, "Label1", edit1_);
  row->addWidget(label);
  row->addWidget(edit1_, 1);
  row->addWidget(button1_);
  layout->addLayout(row);
  status_ = Make<QStatusBar>(this, "StatusBar1");
  status_->setSizeGripEnabled(false);
  layout->addWidget(status_);
  connect(button1_, &QPushButton::clicked, this, &TForm12::accept);
  connect(map_, &GlyphMap::Hovering, this, [this](int code) { status_->showMessage(GlyphMap::StatusText(code)); });
  connect(map_, &GlyphMap::Clicked, this,
          [this](int code) { edit1_->insert(QString(QChar(static_cast<char16_t>(code)))); });
}

// accepted_, the field and the status line are reset, so a dialog shown again starts empty. A font
// slot the map cannot show produces the map's own message, and the call returns false.
bool TForm12::Prepare(const TMHWFont* fonts, int slot) {
  accepted_ = false;
  edit1_->clear();
  status_->clearMessage();
  if (!map_->SetFont(fonts, slot)) {
    ShowError(map_->ProblemMessage(), map_->Problem());
    return false;
  }
  adjustSize();
  return true;
}

int TForm12::Mostrar(const TMHWFont* fonts, int slot) {
  // When the font cannot be shown, the dialog never opens and Rejected comes back as if it had
  // been cancelled.
  if (!Prepare(fonts, slot)) return QDialog::Rejected;
  return exec();
}

std::string TForm12::Text() const { return accepted_ ? Latin1Bytes(edit1_->text()) : std::string(); }

// accepted_ must be set before QDialog::accept, because that call ends in done, which clears the
// field whenever accepted_ is false.
void TForm12::accept() {
  accepted_ = true;
  QDialog::accept();
}

// Every close passes through here: accept, Esc and the window's close button. This makes it the
// one place where unaccepted text is dropped.
void TForm12::done(int result) {
  // Closed without the accept button: the text is dropped.
  if (!accepted_) edit1_->clear();
  QDialog::done(result);
}

void TForm12::showEvent(QShowEvent* event) {
  setWindowTitle(MsgText(kMsgVirtualKeyboard));
  button1_->setText(MsgText(kMsgAccept));
  findChild<QLabel*>("Label1")->setText(MsgText(kMsgTextLabel));
  QDialog::showEvent(event);
  // The centring comes after the base showEvent, so that it uses the size the dialog has when it
  // appears.
  if (QScreen* screen = this->screen()) move(screen->availableGeometry().center() - rect().center());
}

}  // namespace vespera::ui
