/*
 * Draws one font's 256 characters into a 16 × 16 grid image once, in SetFont, and paints that
 * image as it stands. Hovering outlines the cell under the mouse by XOR-inverting its border
 * pixels in the image itself, and a click reports the character under the pointer. Both go through
 * CodeAt, which works from the current cell size. SetFont first clears the hover, the picture and
 * the cell size, so a refused font leaves a zero-size widget that carries only the problem text.
 */
#include "objects/ui/GlyphMap.h"

#include <QMouseEvent>
#include <QPainter>

#include "base/messages/LangMessages.h"
#include "base/text/HexText.h"
#include "firmware/fonts/MHWFont.h"
#include "objects/model/FontEditing.h"
#include "base/messages/MessageIds.h"

namespace vespera::ui {

GlyphMap::GlyphMap(QWidget* parent) : QWidget(parent) {
  setMouseTracking(true);
  setCursor(Qt::PointingHandCursor);
}

bool GlyphMap::SetFont(const TMHWFont* fonts, int slot) {
  // The new picture has no outline, so an old hovered_ must go: a later move would invert its
  // frame again and draw a stray outline instead of removing one.
  hovered_ = -1;
  picture_ = QImage();
  cellWidth_ = cellHeight_ = 0;
  if (const std::optional<MapProblem> problem = GlyphMapProblem(fonts, slot)) {
    problem_ = problem->Text;
    problemMessage_ = problem->Message;
    setFixedSize(0, 0);
    update();
    return false;
  }
  problem_.clear();
  const TFuente& font = fonts->Fonts[static_cast<std::size_t>(slot)];
  // The cell is as wide as the widest character, so every character fits in its cell and narrower
  // ones leave white to their right.
  cellWidth_ = WidestGlyph(*fonts, slot);
  cellHeight_ = font.Height;
  // For example, a widest character of 8 and a height of 14 give a 128 × 224 image.
  picture_ = QImage(16 * cellWidth_, 16 * cellHeight_, QImage::Format_RGB32);
  picture_.fill(Qt::white);
  for (int code = 0; code < 256; ++code) {
    const int x0 = (code % 16) * cellWidth_, y0 = (code / 16) * cellHeight_;
    const int width = font.Chars[static_cast<std::size_t>(code)].Width;
    // Pixels are drawn only up to both the character's own width and the cell width, so no
    // character can spill into the next cell.
    for (int row = 0; row < cellHeight_; ++row)
      for (int x = 0; x < width && x < cellWidth_; ++x)
        if (font.Ink(code, row, x)) picture_.setPixel(x0 + x, y0 + row, qRgb(0, 0, 0));
  }
  setFixedSize(picture_.size());
  update();
  return true;
}

int GlyphMap::CodeAt(const QPoint& pos) const {
  if (cellWidth_ <= 0 || cellHeight_ <= 0) return -1;
  // Negative coordinates count as 0. With 8 × 14 cells, point (20, 30) gives row 2, column 2 and
  // code 34. A row past 15 wraps round through the modulo.
  const int row = std::max(pos.y(), 0) / cellHeight_, column = std::max(pos.x(), 0) / cellWidth_;
  return (row * 16 + column) % 256;
}

QString GlyphMap::StatusText(int code) {
  return QString::fromStdString(Msg(kMsgCharacter) + " " + std::to_string(code) + " (0x" +
                                UpperHexText(static_cast<std::uint32_t>(code), 2) + ")");
}

QSize GlyphMap::sizeHint() const { return picture_.size(); }

// XOR with 0x00FFFFFF turns white to black and back, so inverting the same frame twice restores
// the cell. valid() skips points outside the picture.
void GlyphMap::InvertFrame(int code) {
  if (code < 0 || picture_.isNull()) return;
  const int left = (code % 16) * cellWidth_, top = (code / 16) * cellHeight_;
  const int right = left + cellWidth_ - 1, bottom = top + cellHeight_ - 1;
  const auto invert = [this](int x, int y) {
    if (!picture_.valid(x, y)) return;
    picture_.setPixel(x, y, picture_.pixel(x, y) ^ 0x00FFFFFF);
  };
  for (int x = left; x <= right; ++x) {
    invert(x, top);
    // In a cell one pixel high, top and bottom are the same row; inverting it twice would cancel
    // out, so it is done once.
    if (bottom != top) invert(x, bottom);
  }
  // The sides run strictly between top and bottom so that the corners, already inverted by the row
  // loop, are not flipped back.
  for (int y = top + 1; y < bottom; ++y) {
    invert(left, y);
    if (right != left) invert(right, y);
  }
}

void GlyphMap::paintEvent(QPaintEvent*) {
  QPainter p(this);
  if (!picture_.isNull()) p.drawImage(0, 0, picture_);
}

void GlyphMap::mouseMoveEvent(QMouseEvent* event) {
  const int code = CodeAt(event->position().toPoint());
  // Staying in the same cell must not invert its outline again, because that would take it away.
  if (code < 0 || code == hovered_) return;
  InvertFrame(code);
  InvertFrame(hovered_);  // inverting again takes the old outline away
  hovered_ = code;
  update();
  emit Hovering(code);
}

void GlyphMap::mousePressEvent(QMouseEvent* event) {
  if (event->button() != Qt::LeftButton) return;
  // The character under the mouse, also when it has not moved over the map yet.
  const int code = CodeAt(event->position().toPoint());
  if (code >= 0) emit Clicked(code);
}

}  // namespace vespera::ui
