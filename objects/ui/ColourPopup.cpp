/*
 * A popup palette chooser. The constructor builds 16 coloured swatch frames in a 4 × 4 grid, each
 * with a label on top, and a 60 ms timer steps grey_ so that markSwatch redraws the "X" on swatch
 * indice_ in a pulsing grey. Mouse and keys move or pick indice_, and done() returns indice_ + 1,
 * which keeps 0 free for Escape.
 */
#include "objects/ui/ColourPopup.h"

#include <QFrame>
#include <QKeyEvent>
#include <QLabel>
#include <QMouseEvent>
#include <QTimer>

#include "base/text/HexText.h"
#include "base/messages/MessageIds.h"
#include "uikit/Controls.h"
#include "uikit/UiText.h"

namespace vespera::ui {

namespace {

// Swatch i sits at (4 + 24 × (i % 4), 4 + 24 × (i / 4)) in the panel and is 20 pixels square;
// swatch 6 is at (52, 28), and the last ends at 4 + 72 + 20 = 96, inside the 100-pixel panel.
constexpr int kSide = 20;
constexpr int kPitch = 24;
constexpr int kMargin = 4;
constexpr int kPanelSide = 100;

}  // namespace

ColourPopup::ColourPopup(const PaletteEntries& entries, int colourIndex, QWidget* parent)
    : QDialog(parent, Qt::Popup), entries_(entries), indice_(colourIndex) {
  setObjectName("Form11");
  // Two pixels more than the panel, which is placed at (1, 1).
  setFixedSize(kPanelSide + 2, kPanelSide + 2);
  swatchPanel_ = Make<QFrame>(this, "Panel1");
  swatchPanel_->setGeometry(1, 1, kPanelSide, kPanelSide);
  swatchPanel_->setFrameStyle(QFrame::Panel | QFrame::Raised);
  for (int i = 0; i < 16; ++i) {
    QFrame* swatch = Make<QFrame>(swatchPanel_, QString("Panel%1").arg(i + 2).toLatin1().constData());
    swatch->setGeometry(kMargin + kPitch * (i % 4), kMargin + kPitch * (i / 4), kSide, kSide);
    swatch->setFrameStyle(QFrame::Box | QFrame::Plain);
    swatch->setAutoFillBackground(true);
    const PaletteEntry& e = entries_[static_cast<std::size_t>(i)];
    QPalette p = swatch->palette();
    p.setColor(QPalette::Window, QColor(e.R, e.G, e.B));
    swatch->setPalette(p);
    swatch->setToolTip(Describe(e, i));
    auto* mark = new QLabel(swatch);
    mark->setGeometry(0, 0, kSide, kSide);
    mark->setAlignment(Qt::AlignCenter);
    // Clicks pass through the mark to the widgets below it.
    mark->setAttribute(Qt::WA_TransparentForMouseEvents);
    swatches_[static_cast<std::size_t>(i)] = swatch;
    marks_[static_cast<std::size_t>(i)] = mark;
  }
  timer_ = new QTimer(this);
  timer_->setObjectName("Timer1");
  timer_->setInterval(60);
  connect(timer_, &QTimer::timeout, this, &ColourPopup::Timer1Timer);
  timer_->start();
  markSwatch();
}

QString ColourPopup::Describe(const PaletteEntry& e, int index) {
  QString opacity;
  // Modes 0..2 take the three messages starting at kMsgTransparent; any other mode is shown as two
  // hex digits.
  if (e.Mode <= 2)
    opacity = MsgText(kMsgTransparent + e.Mode);
  else
    opacity = QString::fromStdString(UpperHexText(e.Mode, 2));
  return MsgText(kMsgColour) + " " + QString::fromStdString(UpperHexText(static_cast<std::uint32_t>(index), 1)) +
         " -- " + MsgText(kMsgRed) + " " + QString::fromStdString(UpperHexText(e.R, 2)) + " -- " + MsgText(kMsgGreen) +
         " " + QString::fromStdString(UpperHexText(e.G, 2)) + " -- " + MsgText(kMsgBlue) + " " +
         QString::fromStdString(UpperHexText(e.B, 2)) + " -- " + MsgText(kMsgTransparency) + " " + opacity;
}

int ColourPopup::SwatchAt(const QPoint& at) const {
  for (int i = 0; i < 16; ++i)
    if (swatches_[static_cast<std::size_t>(i)]->geometry().translated(swatchPanel_->pos()).contains(at)) return i;
  return -1;
}

void ColourPopup::markSwatch() {
  for (int i = 0; i < 16; ++i) {
    QLabel* mark = marks_[static_cast<std::size_t>(i)];
    mark->setText(i == indice_ ? "X" : "");
    QPalette p = mark->palette();
    p.setColor(QPalette::WindowText, QColor(grey_, grey_, grey_));
    mark->setPalette(p);
  }
}

void ColourPopup::Timer1Timer() {
  // From 0 the grey climbs 30, 60, ... 240, clamps 270 to 255 and turns, then falls 225 ... 15 and
  // clamps −15 back to 0.
  grey_ += rising_ ? 30 : -30;
  if (grey_ > 255) {
    grey_ = 255;
    rising_ = false;
  } else if (grey_ < 0) {
    grey_ = 0;
    rising_ = true;
  }
  markSwatch();
}

void ColourPopup::mousePressEvent(QMouseEvent* event) {
  if (event->button() != Qt::LeftButton) return;
  const int hit = SwatchAt(event->position().toPoint());
  if (hit >= 0) indice_ = hit;
  // A left click anywhere closes the popup; outside the swatches indice_ stays as it was.
  done(indice_ + 1);
}

void ColourPopup::keyPressEvent(QKeyEvent* event) {
  // An index outside 0..15 counts as 0 before moving.
  const int current = indice_ >= 0 && indice_ < 16 ? indice_ : 0;
  switch (event->key()) {
    case Qt::Key_Left: indice_ = (current + 15) % 16; break;
    case Qt::Key_Right: indice_ = (current + 1) % 16; break;
    // Adding 12 mod 16 moves one row up with wrap: from 1 it goes to 13 in the bottom row.
    case Qt::Key_Up: indice_ = (current + 12) % 16; break;
    case Qt::Key_Down: indice_ = (current + 4) % 16; break;
    case Qt::Key_Return:
    case Qt::Key_Enter:
    case Qt::Key_Space: done(indice_ + 1); return;
    case Qt::Key_Escape: done(0); return;
    default: QDialog::keyPressEvent(event); return;
  }
  markSwatch();
}

}  // namespace vespera::ui
