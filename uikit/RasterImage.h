// A headless 24-bit picture shown in a window: converted once into a Qt
// image of the format the screen paints without converting again, and a
// plain widget that paints it (a label's pixmap would be converted once
// more, in threads, on every change).
#pragma once

#include <QImage>
#include <QWidget>

#include "firmware/raster/Raster24.h"

namespace vespera::ui {

// A copy of `picture` in QImage::Format_RGB32 (a null image for an empty picture).
QImage ToQImage(const Raster24& picture);

// Shows one picture at its own size, from the top left corner.
class PictureView : public QWidget {
  Q_OBJECT

 public:
  explicit PictureView(QWidget* parent = nullptr);
  void SetPicture(QImage picture);
  const QImage& Picture() const { return picture_; }
  QSize sizeHint() const override { return picture_.size(); }

 protected:
  void paintEvent(QPaintEvent* event) override;

 private:
  QImage picture_;
};

}  // namespace vespera::ui
