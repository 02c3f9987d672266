/*
 * Shows a QImage at its exact pixel size and turns mouse and arrow-key input into callbacks that
 * the owning window sets. A left press starts a drag: moves report the left button as held until
 * the matching left release, which clears it. Arrows report a one-pixel step, or shiftStep() with
 * Shift, negated for left and up, with Ctrl as the resize flag. Any unset callback is skipped.
 */
#include "objects/ui/PanelCanvasView.h"

#include <QKeyEvent>
#include <QMouseEvent>
#include <QPainter>

namespace vespera::ui {

PanelCanvasView::PanelCanvasView(QWidget* parent) : QWidget(parent) {
  setObjectName("Image1");
  setMouseTracking(true);
  setFocusPolicy(Qt::StrongFocus);
  // The view is kept at the image's size, so drawing the image covers every pixel and Qt need not
  // clear the background first.
  setAttribute(Qt::WA_OpaquePaintEvent);
}

void PanelCanvasView::SetImage(const QImage& image) {
  image_ = image;
  if (size() != image_.size()) setFixedSize(image_.size());
  update();
}

void PanelCanvasView::paintEvent(QPaintEvent*) {
  QPainter painter(this);
  painter.drawImage(0, 0, image_);
}

void PanelCanvasView::mousePressEvent(QMouseEvent* event) {
  // Any button takes the focus, so the arrow keys reach the view afterwards.
  setFocus(Qt::MouseFocusReason);
  if (event->button() != Qt::LeftButton) return;
  pressed_ = true;
  const QPoint p = event->position().toPoint();
  if (onPress) onPress(p.x(), p.y());
}

void PanelCanvasView::mouseMoveEvent(QMouseEvent* event) {
  const QPoint p = event->position().toPoint();
  if (onMove) onMove(p.x(), p.y(), pressed_ && (event->buttons() & Qt::LeftButton));
}

void PanelCanvasView::mouseReleaseEvent(QMouseEvent* event) {
  if (event->button() != Qt::LeftButton || !pressed_) return;
  pressed_ = false;
  if (onRelease) onRelease();
}

void PanelCanvasView::keyPressEvent(QKeyEvent* event) {
  int dx = 0, dy = 0;
  switch (event->key()) {
    case Qt::Key_Left: dx = -1; break;
    case Qt::Key_Right: dx = 1; break;
    case Qt::Key_Up: dy = -1; break;
    case Qt::Key_Down: dy = 1; break;
    default: QWidget::keyPressEvent(event); return;
  }
  // For example, Shift+Left with shiftStep returning 5 calls onArrow(−5, 0, ctrl).
  const int step = (event->modifiers() & Qt::ShiftModifier) && shiftStep ? shiftStep() : 1;
  if (onArrow) onArrow(dx * step, dy * step, event->modifiers() & Qt::ControlModifier);
}

}  // namespace vespera::ui
