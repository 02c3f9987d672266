/*
 * Picks one character code from a font. Prepare loads the font into the GlyphMap and sizes the
 * window, and Mostrar runs it through ExecHeld and returns selected_. Hovering shows a code's
 * status text, and a click stores the code and accepts, so selected_ stays -1 unless a click
 * happened.
 */
#include "objects/ui/CharacterPickerDialog.h"

#include <QScreen>
#include <QScrollArea>
#include <QStatusBar>
#include <QVBoxLayout>

#include "base/messages/MessageIds.h"
#include "base/messages/Prompter.h"
#include "objects/ui/GlyphMap.h"
#include "uikit/BoxHold.h"
#include "uikit/Controls.h"
#include "uikit/UiText.h"

namespace vespera::ui {

namespace {
// The map is shown whole up to this size; a larger one scrolls.
constexpr int kMaxMapWidth = 800;
constexpr int kMaxMapHeight = 600;
}  // namespace

CharacterPickerDialog::CharacterPickerDialog(QWidget* parent) : QDialog(parent) {
  setObjectName("Form22");
  auto* layout = new QVBoxLayout(this);
  layout->setContentsMargins(0, 0, 0, 0);
  layout->setSpacing(0);
  area_ = Make<QScrollArea>(this, "ScrollBox1");
  area_->setFrameShape(QFrame::NoFrame);
  map_ = new GlyphMap(area_);
  map_->setObjectName("Image1");
  area_->setWidget(map_);
  layout->addWidget(area_, 1);
  status_ = Make<QStatusBar>(this, "StatusBar1");
  status_->setSizeGripEnabled(false);
  layout->addWidget(status_);
  connect(map_, &GlyphMap::Hovering, this, [this](int code) { status_->showMessage(GlyphMap::StatusText(code)); });
  connect(map_, &GlyphMap::Clicked, this, [this](int code) {
    selected_ = code;
    accept();
  });
}

bool CharacterPickerDialog::Prepare(const TMHWFont* fonts, int slot) {
  // Cleared each time, so a reused picker never returns an earlier pick.
  selected_ = -1;
  status_->clearMessage();
  if (!map_->SetFont(fonts, slot)) {
    ShowError(map_->ProblemMessage(), map_->Problem());
    return false;
  }
  // The scroll area takes the map's size up to 800 × 600; a 1024 × 512 map shows as 800 × 512 and
  // scrolls sideways.
  area_->setFixedSize(std::min(map_->width(), kMaxMapWidth), std::min(map_->height(), kMaxMapHeight));
  adjustSize();
  return true;
}

int CharacterPickerDialog::Mostrar(const TMHWFont* fonts, int slot) {
  if (!Prepare(fonts, slot)) return -1;
  ExecHeld(*this);
  return selected_;
}

void CharacterPickerDialog::showEvent(QShowEvent* event) {
  setWindowTitle(MsgText(kMsgSelectCharacter));
  QDialog::showEvent(event);
  // Centred after the base show, once the window has its final size.
  if (QScreen* screen = this->screen()) move(screen->availableGeometry().center() - rect().center());
}

}  // namespace vespera::ui
