// The map of the 256 characters of one font of the image: 16 rows of 16
// cells, each as wide as the font's widest character and as high as the
// font, character 16 × row + column drawn black on white from the top-left
// corner of its cell. The cell under the mouse is outlined in inverted
// colours; a click picks the character under the mouse. Shared by the
// virtual keyboard (VirtualKeyboardDialog) and the character picker (CharacterPickerDialog).
//
// A font that gives cells of no size (no such font, a height of 0, every
// width 0) is not shown: SetFont refuses it and Problem() says why.
#pragma once

#include <QImage>
#include <QString>
#include <QWidget>
#include <optional>
#include <string>

namespace vespera {
class TMHWFont;
}

namespace vespera::ui {

class GlyphMap : public QWidget {
  Q_OBJECT

 public:
  explicit GlyphMap(QWidget* parent = nullptr);

  // Draws font `slot` of `fonts` (read now; later changes of the fonts are
  // not seen). False, with an empty map, when it cannot be drawn.
  bool SetFont(const TMHWFont* fonts, int slot);
  const std::string& Problem() const { return problem_; }
  // The message number of Problem().
  int ProblemMessage() const { return problemMessage_; }

  int CellWidth() const { return cellWidth_; }
  // The character of the cell at a point of the map (modulo 256); -1 for an empty map.
  int CodeAt(const QPoint& pos) const;
  const QImage& Picture() const { return picture_; }

  // "Character: 65 (0x41)": the status text of a character.
  static QString StatusText(int code);

  QSize sizeHint() const override;

 signals:
  void Hovering(int code);
  void Clicked(int code);

 protected:
  void paintEvent(QPaintEvent* event) override;
  void mouseMoveEvent(QMouseEvent* event) override;
  void mousePressEvent(QMouseEvent* event) override;

 private:
  void InvertFrame(int code);

  QImage picture_;
  int cellWidth_ = 0;
  int cellHeight_ = 0;
  int hovered_ = -1;  // the character under the mouse, -1 before the mouse moved over the map
  std::string problem_;
  int problemMessage_ = 0;
};

}  // namespace vespera::ui
