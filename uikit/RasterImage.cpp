/*
 * Turns a blue-green-red Raster24 into an RGB32 QImage row by row, and paints such an image in a
 * widget, clipped to the area that needs repainting.
 */
#include "uikit/RasterImage.h"

#include <QPaintEvent>
#include <QPainter>

namespace vespera::ui {

QImage ToQImage(const Raster24& picture) {
  if (picture.Width() <= 0 || picture.Height() <= 0) return {};
  QImage image(picture.Width(), picture.Height(), QImage::Format_RGB32);
  for (int y = 0; y < picture.Height(); ++y) {
    const std::uint8_t* in = picture.Row(y);  // blue, green, red
    auto* out = reinterpret_cast<QRgb*>(image.scanLine(y));
    // Each source pixel is stored blue, green, red, so the bytes 10, 20, 30 become qRgb(30, 20,
    // 10).
    for (int x = 0; x < picture.Width(); ++x, in += 3) out[x] = qRgb(in[2], in[1], in[0]);
  }
  return image;
}

PictureView::PictureView(QWidget* parent) : QWidget(parent) { setAttribute(Qt::WA_OpaquePaintEvent, false); }

void PictureView::SetPicture(QImage picture) {
  picture_ = std::move(picture);
  // Needed because sizeHint is the picture's size, which the surrounding layout must take again.
  updateGeometry();
  update();
}

void PictureView::paintEvent(QPaintEvent* event) {
  if (picture_.isNull()) return;
  QPainter painter(this);
  painter.drawImage(event->rect().topLeft(), picture_, event->rect());
}

}  // namespace vespera::ui
