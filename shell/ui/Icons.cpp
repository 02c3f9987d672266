/*
 * Draws every icon as a vector picture at paint time. Each icon is a QIcon that wraps a
 * PaintedIconEngine holding a drawing function written for a 16-by-16 box, which the engine scales
 * to the rectangle it is asked for. Small shape helpers (folder, sheet, arrows, badges, white text
 * labels and others) are combined by builder functions into whole icons. CommandIcon finds a
 * builder by object name in a table built on first use and calls it again on every request.
 * TreeIcon picks a builder by image index and falls back to a plain sheet.
 */
#include "shell/ui/Icons.h"

#include <QIconEngine>
#include <QFontMetricsF>
#include <QPainter>
#include <QPolygonF>
#include <QPixmap>
#include <functional>
#include <map>

namespace vespera::ui {

namespace {

// Every drawing works in a 16 x 16 box; the engine scales it to the size asked.
using Drawing = std::function<void(QPainter&)>;

class PaintedIconEngine : public QIconEngine {
 public:
  explicit PaintedIconEngine(Drawing draw) : draw_(std::move(draw)) {}
  // The painter state is saved and restored, so the caller's transform and pen are left untouched.
  // The scale maps the 16 drawing units onto the rectangle: a 32 by 32 rectangle scales by 2, so
  // the point (8, 8) lands 16 pixels right of and below its corner. A disabled icon is drawn at
  // 35% opacity. The state argument is ignored, so on and off look the same.
  void paint(QPainter* painter, const QRect& rect, QIcon::Mode mode, QIcon::State) override {
    painter->save();
    painter->setRenderHint(QPainter::Antialiasing);
    painter->translate(rect.topLeft());
    painter->scale(rect.width() / 16.0, rect.height() / 16.0);
    if (mode == QIcon::Disabled) painter->setOpacity(0.35);
    draw_(*painter);
    painter->restore();
  }
  // Paints into a transparent pixmap of exactly the size asked, through the same paint path.
  QPixmap pixmap(const QSize& size, QIcon::Mode mode, QIcon::State state) override {
    QPixmap pm(size);
    pm.fill(Qt::transparent);
    QPainter p(&pm);
    paint(&p, QRect(QPoint(0, 0), size), mode, state);
    return pm;
  }
  // The copy shares the same drawing function, so copied icons paint identically.
  QIconEngine* clone() const override { return new PaintedIconEngine(draw_); }

 private:
  Drawing draw_;
};

// The QIcon takes ownership of the engine.
QIcon Painted(Drawing d) { return QIcon(new PaintedIconEngine(std::move(d))); }

const QColor kInk(40, 40, 48);
const QColor kFolder(236, 190, 70);
const QColor kPaper(250, 250, 246);
const QColor kGreen(40, 150, 70);
const QColor kBlue(40, 100, 200);
const QColor kRed(200, 50, 50);

// A folder with a tab on its upper left; the outline is the fill colour darkened by the factor
// 160.
void Folder(QPainter& p, QColor fill = kFolder) {
  p.setPen(QPen(fill.darker(160), 0.9));
  p.setBrush(fill);
  p.drawPolygon(QPolygonF({{1.5, 4}, {6, 4}, {7.5, 5.5}, {14.5, 5.5}, {14.5, 13.5}, {1.5, 13.5}}));
}

// The polygon cuts off the top right corner from (10, 1.5) to (13, 4.5). The two lines then draw
// the fold back to that corner.
void Sheet(QPainter& p) {
  p.setPen(QPen(kInk, 0.9));
  p.setBrush(kPaper);
  p.drawPolygon(QPolygonF({{3, 1.5}, {10, 1.5}, {13, 4.5}, {13, 14.5}, {3, 14.5}}));
  p.drawLine(QPointF(10, 1.5), QPointF(10, 4.5));
  p.drawLine(QPointF(10, 4.5), QPointF(13, 4.5));
}

// White text centred in `box` (drawing units), drawn in device pixels: the
// font is sized and hinted for the pixels it lands on, never smaller than
// kMinLabelPixels, and narrowed until the text fits the box's width.
constexpr int kMinLabelPixels = 7;
// The box is mapped to device pixels and the transform is reset, so the font is sized and hinted
// in real pixels. Height factor: 0.78 for up to two characters, 0.62 for longer text. A 9-unit
// plate at scale 2 is 18 px, so "HZ" gets int(18 × 0.78) = 14 px and a three-letter text gets 11
// px. At scale 1 both results (7 and 5) end up at the 7 px minimum.
void Label(QPainter& p, const QRectF& box, const QString& text) {
  p.save();
  const QRectF target = p.transform().mapRect(box);
  p.resetTransform();
  QFont f = p.font();
  f.setBold(true);
  f.setHintingPreference(QFont::PreferFullHinting);
  f.setPixelSize(std::max(kMinLabelPixels, static_cast<int>(target.height() * (text.size() > 2 ? 0.62 : 0.78))));
  // Stretch steps 100, 94, … 64, with a 1-pixel slack. If even 64 does not fit, the loop ends with
  // 64 set and the text is drawn at that width.
  for (int stretch = 100; stretch >= 62; stretch -= 6) {
    f.setStretch(stretch);
    if (QFontMetricsF(f).horizontalAdvance(text) <= target.width() + 1) break;
  }
  p.setFont(f);
  p.setPen(Qt::white);
  p.drawText(target, Qt::AlignCenter, text);
  p.restore();
}

// A short label on a coloured plate in the lower right corner.
void Badge(QPainter& p, const QString& text, QColor color) {
  // The plate spans x 4.5 to 16 and y 7 to 16, over the lower right of a sheet.
  QRectF plate(4.5, 7, 11.5, 9);
  p.setPen(Qt::NoPen);
  p.setBrush(color);
  p.drawRoundedRect(plate, 1.5, 1.5);
  Label(p, plate, text);
}

// The head is two strokes, each 3 units back along the shaft and 2.5 units to either side. The
// 0.001 floor on the length keeps a zero-length arrow from dividing by zero. Example: from (15, 8)
// to (7, 8) gives u = (-1, 0) and n = (0, -1), so the strokes end at (10, 5.5) and (10, 10.5).
void Arrow(QPainter& p, QPointF from, QPointF to, QColor color) {
  p.setPen(QPen(color, 1.8, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
  p.drawLine(from, to);
  const QPointF d = to - from;
  const double len = std::max(0.001, std::hypot(d.x(), d.y()));
  const QPointF u(d.x() / len, d.y() / len);
  const QPointF n(-u.y(), u.x());
  p.drawLine(to, to - u * 3 + n * 2.5);
  p.drawLine(to, to - u * 3 - n * 2.5);
}

void Cross(QPainter& p, QRectF r, QColor color) {
  p.setPen(QPen(color, 2.0, Qt::SolidLine, Qt::RoundCap));
  p.drawLine(r.topLeft(), r.bottomRight());
  p.drawLine(r.topRight(), r.bottomLeft());
}

// Each arm reaches 2.5 units from the centre c.
void Plus(QPainter& p, QPointF c, QColor color) {
  p.setPen(QPen(color, 1.8, Qt::SolidLine, Qt::RoundCap));
  p.drawLine(c - QPointF(2.5, 0), c + QPointF(2.5, 0));
  p.drawLine(c - QPointF(0, 2.5), c + QPointF(0, 2.5));
}

void Floppy(QPainter& p) {
  p.setPen(QPen(kInk, 0.9));
  p.setBrush(QColor(70, 110, 170));
  p.drawRoundedRect(QRectF(1.5, 1.5, 13, 13), 1.5, 1.5);
  p.setBrush(kPaper);
  p.drawRect(QRectF(4, 1.5, 8, 5));
  p.setBrush(QColor(200, 200, 205));
  p.drawRect(QRectF(4, 9, 8, 5.5));
}

void Magnifier(QPainter& p) {
  p.setPen(QPen(kInk, 1.6));
  p.setBrush(QColor(190, 220, 250));
  p.drawEllipse(QRectF(2, 2, 8, 8));
  p.setPen(QPen(kInk, 2.4, Qt::SolidLine, Qt::RoundCap));
  p.drawLine(QPointF(9, 9), QPointF(14, 14));
}

// The four pins are drawn first, at x = 4.5, 6.8, 9.1 and 11.4. The body then covers their middles
// and leaves only their ends showing above and below.
void Chip(QPainter& p) {
  p.setPen(QPen(kInk, 0.9));
  for (int i = 0; i < 4; ++i) {
    const double x = 4.5 + i * 2.3;
    p.drawLine(QPointF(x, 1.5), QPointF(x, 14.5));
  }
  p.setBrush(QColor(60, 60, 70));
  p.drawRoundedRect(QRectF(3, 3.5, 10, 9), 1, 1);
  p.setPen(QPen(QColor(120, 220, 120), 1));
  p.drawLine(QPointF(5, 8), QPointF(11, 8));
}

void Palette(QPainter& p) {
  const QColor colours[4] = {kRed, kGreen, kBlue, kFolder};
  for (int i = 0; i < 4; ++i) {
    p.setPen(QPen(kInk, 0.6));
    p.setBrush(colours[i]);
    // i % 2 picks the column and i / 2 the row of a 2 × 2 grid; for example, i = 3 draws its
    // square at (8.5, 8.5).
    p.drawRect(QRectF(2 + (i % 2) * 6.5, 2 + (i / 2) * 6.5, 5.5, 5.5));
  }
}

void Picture(QPainter& p) {
  p.setPen(QPen(kInk, 0.9));
  p.setBrush(QColor(170, 210, 250));
  p.drawRect(QRectF(1.5, 2.5, 13, 11));
  p.setPen(Qt::NoPen);
  p.setBrush(QColor(60, 150, 60));
  p.drawPolygon(QPolygonF({{1.5, 13.5}, {6, 7}, {9, 10.5}, {11, 8.5}, {14.5, 13.5}}));
  p.setBrush(QColor(250, 210, 60));
  p.drawEllipse(QRectF(10, 3.5, 3, 3));
}

void Panel(QPainter& p) {
  p.setPen(QPen(kInk, 0.9));
  p.setBrush(kPaper);
  p.drawRect(QRectF(1.5, 2.5, 13, 11));
  p.setBrush(kBlue);
  p.drawRect(QRectF(1.5, 2.5, 13, 3));
  p.setBrush(QColor(200, 200, 205));
  p.drawRect(QRectF(3.5, 8, 4, 3.5));
  p.drawRect(QRectF(8.5, 8, 4, 3.5));
}

// A small window 8 by 6.5 units whose top-left corner is at `at`, with a 2-unit title bar.
void Window(QPainter& p, QPointF at) {
  p.setPen(QPen(kInk, 0.9));
  p.setBrush(kPaper);
  p.drawRect(QRectF(at, QSizeF(8, 6.5)));
  p.setBrush(kBlue);
  p.drawRect(QRectF(at, QSizeF(8, 2)));
}

// The second window overlaps the lower right of the first. The arrow is drawn last, so it lies on
// top of both.
void Compare(QPainter& p) {
  Window(p, {1.5, 2});
  Window(p, {6.5, 7.5});
  Arrow(p, {7, 4}, {12, 4}, kGreen);
}

// The label and colour are captured by value, because the drawing runs each time the icon is
// painted.
QIcon Document(const QString& label, QColor color) {
  return Painted([label, color](QPainter& p) {
    Sheet(p);
    Badge(p, label, color);
  });
}

// An empty `extra` gives a plain folder, as TreeIcon's directory case uses.
QIcon FolderWith(QColor fill, std::function<void(QPainter&)> extra) {
  return Painted([fill, extra](QPainter& p) {
    Folder(p, fill);
    if (extra) extra(p);
  });
}

// Insert: an arrow into the sheet; extract: an arrow out of it. The badge
// says whether the packed stream is involved.
QIcon Transfer(bool insert, bool packed) {
  // Insert points from the right edge into the sheet (15 → 7); extract points from inside out past
  // the edge (6 → 15). The packed variant adds a red outlined box at the sheet's lower left.
  return Painted([insert, packed](QPainter& p) {
    Sheet(p);
    if (insert)
      Arrow(p, {15, 8}, {7, 8}, kGreen);
    else
      Arrow(p, {6, 8}, {15, 8}, kBlue);
    if (packed) {
      p.setPen(QPen(kRed, 1.2));
      p.setBrush(Qt::NoBrush);
      p.drawRect(QRectF(4.5, 10.5, 4, 3));
    }
  });
}

QIcon Order(bool import) {
  return Painted([import](QPainter& p) {
    p.setPen(QPen(kInk, 1.4, Qt::SolidLine, Qt::RoundCap));
    // Four text lines at y = 3, 6, 9 and 12 down the left half, beside the arrow.
    for (int i = 0; i < 4; ++i) p.drawLine(QPointF(2, 3 + i * 3), QPointF(8, 3 + i * 3));
    if (import)
      Arrow(p, {15, 8}, {10, 8}, kGreen);
    else
      Arrow(p, {10, 8}, {15, 8}, kBlue);
  });
}

QIcon Letters(const QString& text, QColor color) {
  return Painted([text, color](QPainter& p) {
    p.setPen(Qt::NoPen);
    p.setBrush(color);
    p.drawRoundedRect(QRectF(0, 2, 16, 12), 2, 2);
    // The label uses the whole plate, so longer texts such as "UPD" get a wider box than a badge
    // gives.
    Label(p, QRectF(0, 2, 16, 12), text);
  });
}

const std::map<QString, std::function<QIcon()>>& CommandTable() {
  // A function-local static: it is built once on first call, and C++ makes that first
  // initialisation happen only once even across threads. Names without an entry get a null icon
  // from CommandIcon.
  static const std::map<QString, std::function<QIcon()>> table = {
      {"ToolButton1", [] { return FolderWith(kFolder, [](QPainter& p) { Arrow(p, {8, 12}, {8, 6}, kGreen); }); }},
      {"ToolButton2", [] { return Painted(Floppy); }},
      {"ToolButton4", [] { return Transfer(true, false); }},
      {"ToolButton11", [] { return Transfer(true, true); }},
      {"ToolButton5", [] { return Transfer(false, false); }},
      {"ToolButton12", [] { return Transfer(false, true); }},
      {"ToolButton7", [] { return FolderWith(kFolder, [](QPainter& p) { Plus(p, {10, 10}, kGreen); }); }},
      {"ToolButton8", [] { return Painted([](QPainter& p) { Cross(p, QRectF(3, 3, 10, 10), kRed); }); }},
      {"ToolButton10", [] { return Letters("Aa", QColor(120, 70, 160)); }},
      {"ToolButton16", [] { return Document("HZ", QColor(90, 90, 100)); }},
      {"ToolButton17", [] { return Document("HX", QColor(90, 90, 100)); }},
      {"ToolButton19", [] { return Order(true); }},
      {"ToolButton20", [] { return Order(false); }},
      {"ToolButton22", [] { return Letters("i", kBlue); }},
      {"ToolButton24", [] { return Painted(Magnifier); }},
      {"ToolButton26", [] { return Document("{}", kBlue); }},
      {"ToolButton28", [] { return Painted(Compare); }},
      {"ToolButton29", [] { return Letters("Aa+", kGreen); }},
      {"ToolButton30", [] { return Letters("Aa-", kBlue); }},
      {"ToolButton31", [] { return Painted(Chip); }},
      {"ToolButton33", [] { return Document("A", QColor(200, 120, 30)); }},
      {"ToolButton34", [] { return Document("C", QColor(150, 60, 150)); }},
      {"ToolButton35", [] { return Document("S", kGreen); }},
      {"ToolButton36", [] { return Painted(Palette); }},
      {"ToolButton37", [] { return Painted(Picture); }},
      {"ToolButton38", [] { return Document("IC", QColor(30, 140, 160)); }},
      {"ToolButton39", [] { return Painted(Panel); }},
      {"ToolButton40", [] { return Document("M", QColor(160, 50, 90)); }},
      {"ToolButton41", [] { return Letters("UPD", QColor(200, 120, 30)); }},
      {"ToolButton42", [] { return Letters("DEC", kBlue); }},
      {"ToolButton44", [] { return Painted([](QPainter& p) { Magnifier(p); Badge(p, "R", kRed); }); }},
      {"ToolButton45", [] { return Letters("CMP", kGreen); }},
      {"ToolButton47", [] { return Letters("ALL", kGreen); }},
      {"ToolButton48", [] { return Letters("-//", kGreen); }},
      {"ToolButton49", [] { return Letters("-W", kGreen); }},
  };
  return table;
}

}  // namespace

QIcon CommandIcon(const QString& name) {
  const auto& table = CommandTable();
  const auto it = table.find(name);
  // The builder runs on every call, so each lookup gets a new QIcon.
  return it == table.end() ? QIcon() : it->second();
}

QIcon TreeIcon(int imageIndex) {
  switch (imageIndex) {
    case 0: return FolderWith(kFolder, nullptr);
    case 1: return Document("C", QColor(150, 60, 150));
    case 2: return Document("A", QColor(200, 120, 30));
    case 3: return Painted(Palette);
    case 4: return Document("S", kGreen);
    case 5: return Painted(Panel);
    case 6: return Document("T", kBlue);
    case 7: return Painted(Picture);
    case 8: return Document("IC", QColor(30, 140, 160));
    case 9: return Document("D", QColor(110, 110, 120));
    case 11: return Painted(Chip);
    // Any index without a case of its own, 10 included, gets the plain sheet.
    default: return Painted(Sheet);
  }
}

}  // namespace vespera::ui
