#include "shell/ui/TSimplePie.h"

#include <QPainter>
#include <QPainterPath>
#include <algorithm>

namespace vespera::ui {

namespace {
constexpr int kDepth = 11;  // the side's height in pixels
}  // namespace

QColor HalfShade(QColor color) { return QColor(color.red() / 2, color.green() / 2, color.blue() / 2); }

TSimplePie::TSimplePie(QWidget* parent) : QWidget(parent) {
  resize(128, 64);
  Render();
}

void TSimplePie::SetPosition(int percent) {
  position_ = std::clamp(percent, 0, 100);
  Render();
  update();
}

void TSimplePie::SetBasecolor(QColor color) {
  base_ = color;
  Render();
  update();
}

void TSimplePie::SetUsedcolor(QColor color) {
  used_ = color;
  Render();
  update();
}

void TSimplePie::resizeEvent(QResizeEvent* event) {
  QWidget::resizeEvent(event);
  Render();
}

void TSimplePie::paintEvent(QPaintEvent*) {
  QPainter p(this);
  p.drawImage(0, 0, picture_);
}

void TSimplePie::Render() {
  const int w = std::max(width(), 16);
  const int h = std::max(height(), kDepth + 8);
  picture_ = QImage(w, h, QImage::Format_ARGB32);
  picture_.fill(palette().color(QPalette::Button));
  QPainter p(&picture_);
  p.setRenderHint(QPainter::Antialiasing);
  const QRectF top(1, 1, w - 2, h - kDepth - 2);
  const QRectF bottom = top.translated(0, kDepth);
  const double startDeg = 180.0;            // the left point
  const double spanDeg = -3.6 * position_;  // clockwise on screen, through the top

  // The side: the lower half of the bottom ellipse joined to the top one's
  // middle line, in the free shade, and the part under the used sector in
  // the used shade.
  QPainterPath side;
  side.moveTo(top.left(), top.center().y());
  side.lineTo(bottom.left(), bottom.center().y());
  side.arcTo(bottom, 180, 180);
  side.lineTo(top.right(), top.center().y());
  side.arcTo(top, 0, -180);
  p.setPen(QPen(Qt::black, 1));
  p.setBrush(position_ >= 98 ? HalfShade(used_) : HalfShade(base_));
  p.drawPath(side);
  if (position_ > 51 && position_ < 98) {
    // The used sector passes the right point: its front part shows on the side.
    const double frontDeg = -(3.6 * position_ - 180.0);  // from the right point, clockwise
    QPainterPath usedSide;
    usedSide.arcMoveTo(top, 0);
    usedSide.arcTo(top, 0, frontDeg);
    usedSide.lineTo(usedSide.currentPosition() + QPointF(0, kDepth));
    usedSide.arcTo(bottom, frontDeg, -frontDeg);
    usedSide.closeSubpath();
    p.setBrush(HalfShade(used_));
    p.drawPath(usedSide);
  }

  // The top face: free part, then the used sector over it.
  p.setBrush(base_);
  p.drawEllipse(top);
  if (position_ > 0) {
    p.setBrush(used_);
    if (position_ >= 100)
      p.drawEllipse(top);
    else
      p.drawPie(top, static_cast<int>(startDeg * 16), static_cast<int>(spanDeg * 16));
  }
}

}  // namespace vespera::ui
