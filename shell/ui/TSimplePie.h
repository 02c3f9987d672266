// The pie gauge of the information window: a flat cylinder seen from above
// whose top face shows the used share (Usedcolor, clockwise from the left
// through the top) against the free one (Basecolor), with a darker side.
#pragma once

#include <QColor>
#include <QImage>
#include <QWidget>

namespace vespera::ui {

class TSimplePie : public QWidget {
  Q_OBJECT

 public:
  explicit TSimplePie(QWidget* parent = nullptr);

  int Position() const { return position_; }
  // Kept within 0..100; the gauge is drawn anew at once.
  void SetPosition(int percent);
  void SetBasecolor(QColor color);
  void SetUsedcolor(QColor color);
  // The rendered gauge (the control's size).
  const QImage& Picture() const { return picture_; }

  QSize sizeHint() const override { return {128, 64}; }

 protected:
  void paintEvent(QPaintEvent* event) override;
  void resizeEvent(QResizeEvent* event) override;

 private:
  void Render();

  int position_ = 64;
  QColor base_{Qt::magenta};
  QColor used_{Qt::blue};
  QImage picture_;
};

// A colour with each channel halved: the shade of the gauge's side.
QColor HalfShade(QColor color);

}  // namespace vespera::ui
