/*
 * Prints script text through a private ScriptEditControl that QsciPrinter renders page by page.
 * Attach stores the bytes, font and optional highlight rules; Render applies the print settings to
 * the view, then runs printRange twice: a pass that only counts pages, then the real one.
 * QsciPrinter calls formatPage for each page. formatPage works out the margins, lays out the
 * header and footer through LayOut, and shrinks the text area to fit between them. $PAGECOUNT$ and
 * the date and time in headers come from values Render fixes before drawing.
 */
#include "scripts/ui/ScriptPrinter.h"

#include <QDateTime>
#include <QFontMetrics>
#include <QLocale>
#include <QPainter>
#include <algorithm>
#include <climits>

#include "scripts/ui/HighlightLexer.h"
#include "scripts/ui/ScriptEditControl.h"
#include "uikit/QtColour.h"

namespace vespera::ui {

namespace {

using Sci = QsciScintillaBase;

// Turns a stored RGB word into a QColor.
QColor Rgb(std::uint32_t rgb) { return QColorOfRgbWord(rgb); }

}  // namespace

// A point size of 0 or less becomes 10.
QFont QFontOf(const PrintFont& f) {
  QFont font(QString::fromStdString(f.Name));
  font.setPointSizeF(f.PointSize > 0 ? f.PointSize : 10);
  font.setBold(f.Bold);
  font.setItalic(f.Italic);
  font.setUnderline(f.Underline);
  return font;
}

PrintFont PrintFontOf(const QFont& font, std::uint32_t rgb) {
  PrintFont f;
  f.Name = font.family().toStdString();
  // pointSizeF is -1 for a pixel-sized font, which is stored as 10 points.
  f.PointSize = font.pointSizeF() > 0 ? font.pointSizeF() : 10;
  f.Bold = font.bold();
  f.Italic = font.italic();
  f.Underline = font.underline();
  f.Rgb = rgb;
  return f;
}

ScriptPrinter::ScriptPrinter(PrinterMode mode) : QsciPrinter(mode) {
  setFullPage(true);  // the margins count from the paper's edges
}

ScriptPrinter::~ScriptPrinter() = default;

void ScriptPrinter::Attach(const std::string& bytes, const QFont& font, std::optional<HighlightRules> rules) {
  // The view is made on the first Attach and reused by later ones.
  if (!view_) view_ = std::make_unique<ScriptEditControl>();
  view_->SetBytes(bytes);
  font_ = font;
  rules_ = std::move(rules);
}

void ScriptPrinter::Attach(const ScriptEditControl& editor, const QFont& font, std::optional<HighlightRules> rules) {
  // Only the editor's bytes are taken, so the print view does not depend on the editor control
  // afterwards.
  Attach(editor.Bytes(), font, std::move(rules));
}

void ScriptPrinter::PrepareView() {
  // The print view takes the options each time, as the page setup may have changed them.
  if (settings_.Highlight && rules_) {
    // The lexer is parented to the print view; without highlighting or rules the view prints in
    // the plain font.
    auto* lexer = new HighlightLexer(view_.get());
    lexer->SetRules(*rules_);
    lexer->SetBaseFont(font_);
    view_->setLexer(lexer);
  } else {
    view_->setLexer(nullptr);
    view_->setFont(font_);
  }
  view_->SetGutterVisible(settings_.LineNumbers);
  // Sizes the line number margin to the text's line count.
  if (settings_.LineNumbers) view_->FitLineNumberMargin();
  // The bookmark margin never prints.
  view_->setMarginWidth(ScriptEditControl::kBookmarkMargin, 0);
  view_->SendScintilla(Sci::SCI_SETPRINTCOLOURMODE,
                       settings_.Colors ? Sci::SC_PRINT_COLOURONWHITE : Sci::SC_PRINT_BLACKONWHITE);
  view_->SendScintilla(Sci::SCI_SETTABWIDTH, 8);
  // This is QsciPrinter's own wrap mode, used while printing.
  setWrapMode(settings_.Wrap ? QsciScintilla::WrapWord : QsciScintilla::WrapNone);
}

// Millimetres to device pixels at 25.4 mm per inch: at 600 dpi, 10 mm is about 236 pixels.
double ScriptPrinter::Px(double mm) const { return mm * resolution() / 25.4; }

int ScriptPrinter::Render(QPainter& painter) {
  pageCount_ = 0;
  // With nothing attached or an empty text, the result is 0 pages and nothing is drawn.
  if (!view_ || view_->length() == 0) return 0;
  PrepareView();
  const QLocale locale;
  const QDateTime now = QDateTime::currentDateTime();
  // Taken once, so every page shows the same time and date.
  time_ = locale.toString(now.time(), QLocale::ShortFormat);
  date_ = locale.toString(now.date(), QLocale::ShortFormat);
  // A first pass lays the pages out without drawing, for $PAGECOUNT$.
  const QPageRanges ranges = pageRanges();
  // With no ranges and from and to both far beyond any real page, every page falls outside the
  // range, so printRange only lays pages out; formatPage records the highest page number.
  setPageRanges(QPageRanges());
  setFromTo(INT_MAX / 2, INT_MAX / 2);
  counting_ = true;
  countedPages_ = 0;
  printRange(view_.get(), painter);
  counting_ = false;
  // The user's ranges come back for the real pass, and pageCount_ is set first so $PAGECOUNT$
  // expands to the counted total.
  setPageRanges(ranges);
  pageCount_ = countedPages_;
  printRange(view_.get(), painter);
  return pageCount_;
}

int ScriptPrinter::Print() {
  QPainter painter;
  // -1 when painting cannot begin on this printer; otherwise the page count.
  if (!painter.begin(this)) return -1;
  const int pages = Render(painter);
  painter.end();
  return pages;
}

// Returns the full height of a header or footer block, rows plus the inner margin above and below,
// or 0 when it has no rows. A header grows down from edgeY and a footer grows up from it. With
// rows 20 and 30 high and an inner margin of 10, the block is 70 high; a header at edgeY 100 has a
// frame from 90 to 160.
int ScriptPrinter::LayOut(QPainter& painter, bool drawing, const HeaderFooter& part, bool header, int page, int left,
                          int right, int edgeY) {
  const int rows = part.RowCount();
  if (rows == 0) return 0;
  // Each row is as high as its highest font.
  std::vector<int> heights(static_cast<std::size_t>(rows), QFontMetrics(QFontOf(part.DefaultFont), this).height());
  for (const HeaderFooterLine& line : part.Lines) {
    // Lines naming a row outside 1..rows are skipped, here and when drawing.
    if (line.LineNumber < 1 || line.LineNumber > rows) continue;
    int& h = heights[static_cast<std::size_t>(line.LineNumber - 1)];
    h = std::max(h, QFontMetrics(QFontOf(line.Font), this).height());
  }
  int total = 0;
  for (int h : heights) total += h;
  const int inner = static_cast<int>(Px(settings_.Margins.Mm[PrintMargins::HFInternalMargin]));
  const int top = header ? edgeY : edgeY - total;
  const QRect frame(left, top - inner, right - left, total + 2 * inner);
  if (drawing) {
    painter.save();
    // The shadow is the frame shifted down and right in the shadow colour; white over the frame
    // itself leaves only the offset edge showing.
    if (part.FrameTypes & kFrameShadow) {
      const int offset = std::max(1, static_cast<int>(Px(1)));
      painter.fillRect(frame.translated(offset, offset), Rgb(part.ShadowColor));
      painter.fillRect(frame, Qt::white);
    }
    painter.setPen(QPen(Rgb(part.LineColor), std::max(1.0, Px(0.2))));
    if (part.FrameTypes & kFrameBox) painter.drawRect(frame);
    if (part.FrameTypes & kFrameLine) {
      // The rule sits on the side that faces the text: below a header, above a footer.
      const int y = header ? frame.bottom() : frame.top();
      painter.drawLine(frame.left(), y, frame.right(), y);
    }
    const PrintMacroValues values{page, pageCount_, time_.toStdString(), date_.toStdString(), settings_.Title};
    const int textLeft = left + static_cast<int>(Px(settings_.Margins.Mm[PrintMargins::LeftHFTextIndent]));
    const int textRight = right - static_cast<int>(Px(settings_.Margins.Mm[PrintMargins::RightHFTextIndent]));
    for (const HeaderFooterLine& line : part.Lines) {
      if (line.LineNumber < 1 || line.LineNumber > rows) continue;
      int y = top;
      // A row starts below the sum of the heights of the rows above it.
      for (int r = 0; r < line.LineNumber - 1; ++r) y += heights[static_cast<std::size_t>(r)];
      int alignment = line.Alignment;
      // Mirrored positions swap left and right on even pages.
      if (part.MirrorPosition && page % 2 == 0 && alignment != kAlignCenter)
        alignment = alignment == kAlignLeft ? kAlignRight : kAlignLeft;
      // Any alignment other than left or right is centred.
      const Qt::Alignment flags = (alignment == kAlignLeft    ? Qt::AlignLeft
                                   : alignment == kAlignRight ? Qt::AlignRight
                                                              : Qt::AlignHCenter) |
                                  Qt::AlignVCenter;
      painter.setFont(QFontOf(line.Font));
      painter.setPen(Rgb(line.Font.Rgb));
      const QRect box(textLeft, y, textRight - textLeft, heights[static_cast<std::size_t>(line.LineNumber - 1)]);
      painter.drawText(box, static_cast<int>(flags), QString::fromLatin1(ExpandPrintMacros(line.Text, values)));
    }
    painter.restore();
  }
  return total + 2 * inner;
}

void ScriptPrinter::formatPage(QPainter& painter, bool drawing, QRect& area, int pagenr) {
  // In the counting pass the highest page seen is kept and nothing is drawn.
  if (counting_) {
    countedPages_ = std::max(countedPages_, pagenr);
    drawing = false;
  }
  const PrintMargins& m = settings_.Margins;
  double leftMm = m.Mm[PrintMargins::Left] + m.Mm[PrintMargins::Gutter];
  double rightMm = m.Mm[PrintMargins::Right];
  // The gutter is added to the left margin, so on even pages with mirrored margins it moves to the
  // right along with it.
  if (m.MirrorMargins && pagenr % 2 == 0) std::swap(leftMm, rightMm);
  const QRect page = area;
  const int left = page.left() + static_cast<int>(Px(leftMm));
  const int right = page.right() - static_cast<int>(Px(rightMm));
  int top = page.top() + static_cast<int>(Px(m.Mm[PrintMargins::Top]));
  int bottom = page.bottom() - static_cast<int>(Px(m.Mm[PrintMargins::Bottom]));

  const int headerY = page.top() + static_cast<int>(Px(m.Mm[PrintMargins::Header]));
  const int headerHeight = LayOut(painter, drawing, settings_.Header, true, pagenr, left, right, headerY);
  // The text starts below the header when the header reaches lower than the top margin; the footer
  // likewise raises the bottom.
  if (headerHeight > 0) top = std::max(top, headerY + headerHeight);
  const int footerY = page.bottom() - static_cast<int>(Px(m.Mm[PrintMargins::Footer]));
  const int footerHeight = LayOut(painter, drawing, settings_.Footer, false, pagenr, left, right, footerY);
  if (footerHeight > 0) bottom = std::min(bottom, footerY - footerHeight);

  int textLeft = left;
  // Line numbers in the margin stand left of the text's edge.
  if (settings_.LineNumbers && settings_.LineNumbersInMargin)
    textLeft -= QFontMetrics(font_, this).horizontalAdvance(QStringLiteral("99999"));
  // The area keeps at least 1 pixel of height, even when header and footer meet.
  area = QRect(QPoint(std::max(page.left(), textLeft), top), QPoint(right, std::max(top + 1, bottom)));
}

}  // namespace vespera::ui
