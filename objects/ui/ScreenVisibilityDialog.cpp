/*
 * Shows a modal dialog with 32 check boxes that edits a 32-bit screen visibility mask, where bit k
 * is screen k. Mostrar retranslates the dialog, loads the mask into the boxes, runs the dialog and
 * reads the boxes back.
 */
#include "objects/ui/ScreenVisibilityDialog.h"

#include <QCheckBox>
#include <QGridLayout>

#include "base/messages/MessageIds.h"
#include "uikit/BoxHold.h"
#include "uikit/Controls.h"
#include "uikit/UiText.h"

namespace vespera::ui {

ScreenVisibilityDialog::ScreenVisibilityDialog(QWidget* parent) : QDialog(parent) {
  setObjectName("Form13");
  setWindowModality(Qt::ApplicationModal);
  auto* grid = new QGridLayout(this);
  for (int k = 0; k < 32; ++k) {
    boxes_[static_cast<std::size_t>(k)] =
        Make<QCheckBox>(this, QString("CheckBox%1").arg(k + 1).toLatin1().constData());
    // The boxes fill columns top to bottom, eight rows by four columns, so box 10 sits in row 2,
    // column 1.
    grid->addWidget(boxes_[static_cast<std::size_t>(k)], k % 8, k / 8);
  }
  CambiaIdioma();
}

void ScreenVisibilityDialog::CambiaIdioma() {
  setWindowTitle(MsgText(kMsgVisibility));
  // Box k takes message kMsgScreen00 + k, from 165 up to 196.
  for (int k = 0; k < 32; ++k) boxes_[static_cast<std::size_t>(k)]->setText(MsgText(kMsgScreen00 + k));
}

void ScreenVisibilityDialog::SetMask(std::uint32_t mask) {
  for (int k = 0; k < 32; ++k) boxes_[static_cast<std::size_t>(k)]->setChecked((mask >> k) & 1u);
}

std::uint32_t ScreenVisibilityDialog::Mask() const {
  std::uint32_t mask = 0;
  for (int k = 0; k < 32; ++k)
    if (boxes_[static_cast<std::size_t>(k)]->isChecked()) mask |= 1u << k;
  return mask;
}

std::uint32_t ScreenVisibilityDialog::Mostrar(std::uint32_t mask) {
  CambiaIdioma();
  SetMask(mask);
  ExecHeld(*this);
  // The boxes are read back however the dialog was closed.
  return Mask();
}

}  // namespace vespera::ui
