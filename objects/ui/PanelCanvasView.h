// The panel editor's canvas (Image1): shows the preview picture at its
// pixel size and passes the mouse and the arrow keys to the window.
#pragma once

#include <QImage>
#include <QWidget>
#include <functional>

namespace vespera::ui {

class PanelCanvasView : public QWidget {
  Q_OBJECT

 public:
  explicit PanelCanvasView(QWidget* parent = nullptr);

  // The picture to show; the view takes its size.
  void SetImage(const QImage& image);
  const QImage& Image() const { return image_; }

  std::function<void(int x, int y)> onPress;
  std::function<void(int x, int y, bool leftButton)> onMove;
  std::function<void()> onRelease;
  // dx, dy: the arrow's step; resize: Ctrl held.
  std::function<void(int dx, int dy, bool resize)> onArrow;
  // The step of an arrow key with Shift held (the grid size).
  std::function<int()> shiftStep;

 protected:
  void paintEvent(QPaintEvent* event) override;
  void mousePressEvent(QMouseEvent* event) override;
  void mouseMoveEvent(QMouseEvent* event) override;
  void mouseReleaseEvent(QMouseEvent* event) override;
  void keyPressEvent(QKeyEvent* event) override;

 private:
  QImage image_;
  bool pressed_ = false;
};

}  // namespace vespera::ui
