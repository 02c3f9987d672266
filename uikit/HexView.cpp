/*
 * Shows the bytes of its document as rows in a scroll area: an offset, the hex digits in groups of
 * bytesPerColumn, and a Latin-1 character column. Each edit asks doc_ for a HexChange. Push wraps
 * that change in a HexEditCommand on the undo stack, relayouts, repaints and emits DataChanged.
 * The caret (cursor_, nibble_, inText_) and the selection (anchor_ to selEnd_, inclusive) are
 * shared by the keyboard, the mouse and painting. Caret positions are kept within
 * LastCaretPosition. SetBytes and ReferBytes clear the undo stack before loading.
 */
#include "uikit/HexView.h"

#include <QApplication>
#include <QClipboard>
#include <QFontInfo>
#include <QFontMetrics>
#include <QFontDatabase>
#include <QGuiApplication>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QScrollBar>
#include <QStyle>
#include <QUndoStack>
#include <algorithm>

#include "base/hex/HexFormat.h"
#include "base/text/HexText.h"

namespace vespera::ui {

namespace {

// Selections beyond this many bytes are not offered as the PRIMARY selection
// (it would take twice their size in text on every change).
constexpr std::uint64_t kPrimaryLimit = std::uint64_t{4} << 20;
// The two digits typed into one byte merge into one step.
constexpr int kTypingCommandId = 0x4845;

// Asks for Courier New; when the font actually matched is not fixed pitch, the system's fixed font
// is used instead.
QFont GridFont() {
  QFont font("Courier New");
  font.setStyleHint(QFont::Monospace);
  font.setFixedPitch(true);
  if (!QFontInfo(font).fixedPitch()) font = QFontDatabase::systemFont(QFontDatabase::FixedFont);
  return font;
}

// Bytes 0x00–0x1F and 0x7F–0x9F are drawn as '.'; any other byte is drawn as the Latin-1 character
// with the same code, e.g. 0x41 as 'A'.
QChar Latin1Shown(std::uint8_t b) {
  const bool control = b < 0x20 || (b >= 0x7F && b < 0xA0);
  return control ? QChar('.') : QChar(static_cast<char16_t>(b));
}

}  // namespace

// One edit of the grid as an undo step. The change is applied when it is
// made, so the first redo (QUndoStack::push) does nothing.
class HexEditCommand : public QUndoCommand {
 public:
  // opensByte marks a first hex digit typed into a byte, and closesByte marks the second.
  HexEditCommand(HexView* view, HexChange change, bool opensByte, bool closesByte)
      : view_(view), change_(std::move(change)), opensByte_(opensByte), closesByte_(closesByte) {}

  // Only first- and second-digit steps share an id, so QUndoStack offers only them to mergeWith; a
  // step with id -1 never merges.
  int id() const override { return opensByte_ || closesByte_ ? kTypingCommandId : -1; }
  bool mergeWith(const QUndoCommand* other) override {
    const auto* next = static_cast<const HexEditCommand*>(other);
    // A first-digit step takes in the next second-digit step when its change absorbs the other's.
    // It then stops opening a byte, so no third step joins it: typing "4" then "1" undoes as one
    // step.
    if (!opensByte_ || !next->closesByte_ || !change_.Absorb(next->change_)) return false;
    opensByte_ = false;
    return true;
  }
  // The first redo comes from QUndoStack::push after the view has already applied the change; a
  // later redo applies it again and puts the caret after any inserted bytes.
  void redo() override {
    if (!applied_) {
      applied_ = true;
      return;
    }
    view_->doc_.Apply(change_);
    view_->AfterUndoRedo(change_.Position() + change_.InsertedBytes());
  }
  // Undo reverts the change and puts the caret at the position where the change began.
  void undo() override {
    view_->doc_.Revert(change_);
    view_->AfterUndoRedo(change_.Position());
  }

 private:
  HexView* view_;
  HexChange change_;
  bool opensByte_;
  bool closesByte_;
  bool applied_ = false;
};

QColor HexView::ChangedColour() { return QColor(255, 255, 168); }

// The undo stack is a child of the view. Relayout sets the scroll ranges for the empty document
// before any bytes arrive.
HexView::HexView(QWidget* parent) : QAbstractScrollArea(parent), undo_(new QUndoStack(this)) {
  setFont(GridFont());
  setFocusPolicy(Qt::StrongFocus);
  viewport()->setCursor(Qt::IBeamCursor);
  viewport()->setAutoFillBackground(false);
  Relayout();
}

HexView::~HexView() {
  // The steps refer to the document; they go first.
  undo_->clear();
}

// The undo stack is cleared before the load, since its steps hold changes to the bytes being
// replaced.
void HexView::SetBytes(std::vector<std::uint8_t> bytes) {
  undo_->clear();
  doc_.Load(std::move(bytes));
  AfterLoad();
}

// Loads like SetBytes, but hands the document the caller's span and a stillThere check instead of
// a vector to keep.
void HexView::ReferBytes(std::span<const std::uint8_t> bytes, std::function<bool()> stillThere) {
  undo_->clear();
  doc_.Refer(bytes, std::move(stillThere));
  AfterLoad();
}

// Emits SourceLost at most once per load (AfterLoad resets the flag). The signal is queued, so it
// is handled only after the current key, edit or paint has returned.
void HexView::ReportLostSource() {
  if (!doc_.Lost() || lostReported_) return;
  lostReported_ = true;
  QMetaObject::invokeMethod(this, &HexView::SourceLost, Qt::QueuedConnection);
}

// Every load starts with the caret on byte 0 at its first digit, no selection, and the view
// scrolled to the top.
void HexView::AfterLoad() {
  lostReported_ = false;
  cursor_ = 0;
  nibble_ = 0;
  hasSelection_ = false;
  verticalScrollBar()->setValue(0);
  Relayout();
  viewport()->update();
  emit CursorMoved();
}

// A fixed length turns insert mode off and lowers LastCaretPosition by one, so a caret at the
// append position is pulled back onto the last byte.
void HexView::SetFixedLength(bool fixed) {
  doc_.SetFixedLength(fixed);
  if (fixed) insertMode_ = false;
  cursor_ = std::min(cursor_, LastCaretPosition());
  Relayout();
}

// Insert mode can never be on for a fixed-length document.
void HexView::SetInsertMode(bool insert) {
  insertMode_ = insert && !doc_.FixedLength();
  viewport()->update();
}

// Widths outside kMinBytesPerRow to kMaxBytesPerRow are ignored. The font is refitted because the
// line width changes with the row width.
void HexView::SetBytesPerRow(int bytes) {
  if (bytes < kMinBytesPerRow || bytes > kMaxBytesPerRow) return;
  bytesPerRow_ = bytes;
  FitFontToWidth();
  Relayout();
  EnsureCursorVisible();
  viewport()->update();
}

// Only groups of 1, 2 or 4 bytes are accepted; any other value leaves the grouping as it is.
void HexView::SetBytesPerColumn(int bytes) {
  if (bytes != 1 && bytes != 2 && bytes != 4) return;
  bytesPerColumn_ = bytes;
  FitFontToWidth();
  Relayout();
  viewport()->update();
}

// A growable, writable document lets the caret stand one past the last byte, where typing appends.
// For 16 bytes the limit is 16, but 15 when the length is fixed or the view is read-only; an empty
// document gives 0.
std::uint64_t HexView::LastCaretPosition() const {
  const std::uint64_t size = doc_.Size();
  if (size == 0) return 0;
  return doc_.FixedLength() || readOnly_ ? size - 1 : size;
}

// With 16 bytes per row and a caret limit of 16, this gives 16/16 + 1 = 2 rows; the second row
// holds only the append position.
std::uint64_t HexView::RowCount() const { return LastCaretPosition() / static_cast<std::uint64_t>(bytesPerRow_) + 1; }

std::uint64_t HexView::TopRow() const { return static_cast<std::uint64_t>(verticalScrollBar()->value()); }

// Both metrics are at least 1, because rows and columns are computed by dividing by them.
int HexView::RowHeight() const { return std::max(1, fontMetrics().height()); }
int HexView::CharWidth() const { return std::max(1, fontMetrics().horizontalAdvance(QLatin1Char('0'))); }

namespace {

// Where a row's parts begin for characters `cw` pixels wide.
int HexXOf(int column, int cw, int offsetChars, int bytesPerColumn) {
  // Half a character of margin, the offset text plus two blanks, two characters per byte, and one
  // more blank after each full group. With cw 8, 8 offset characters, groups of 4 and column 5: 4
  // + 80 + 80 + 8 = 172.
  return cw / 2 + (offsetChars + 2) * cw + column * 2 * cw + (column / bytesPerColumn) * cw;
}
int TextXOf(int column, int cw, int offsetChars, int bytesPerRow, int bytesPerColumn) {
  // The character column begins 4 characters after the last hex cell starts: its two digits and
  // then two blanks.
  return HexXOf(bytesPerRow - 1, cw, offsetChars, bytesPerColumn) + 4 * cw + column * cw;
}

}  // namespace

int HexView::HexX(int column) const {
  // The offset text is measured for the document's size, so a larger document can widen the offset
  // and move every column to the right.
  return HexXOf(column, CharWidth(), static_cast<int>(OffsetText(doc_.Size()).size()), bytesPerColumn_);
}

int HexView::TextX(int column) const {
  return TextXOf(column, CharWidth(), static_cast<int>(OffsetText(doc_.Size()).size()), bytesPerRow_,
                 bytesPerColumn_);
}

int HexView::LineWidth() const { return LineWidthFor(CharWidth()); }

// Measures up to just past the last character column, plus half a character of margin. It takes cw
// as a parameter so FitFontToWidth can try a size without setting it.
int HexView::LineWidthFor(int cw) const {
  const int offsetChars = static_cast<int>(OffsetText(doc_.Size()).size());
  return TextXOf(bytesPerRow_, cw, offsetChars, bytesPerRow_, bytesPerColumn_) + cw / 2;
}

bool HexView::RowsWiderThanView() const { return LineWidth() > viewport()->width(); }

void HexView::SetGridFont(const QFont& font) {
  // Once a font is chosen, FitFontToWidth no longer changes the font.
  fontChosen_ = true;
  setFont(font);
}

// Tries the grid font at its size resolved against the parent, then one pixel smaller at a time
// down to three quarters of it. It keeps the first size whose rows fit; when none fits, the full
// size stays. At 16 pixels it tries 16 down to (48 + 3) / 4 = 12.
void HexView::FitFontToWidth() {
  if (fontChosen_) return;
  // The view's width with room for the vertical scroll bar, shown or not,
  // so that the size does not change when the bar comes or goes.
  const int room = width() - 2 * frameWidth() - style()->pixelMetric(QStyle::PM_ScrollBarExtent, nullptr, this);
  const QFont own = GridFont().resolve(parentWidget() ? parentWidget()->font() : QApplication::font());
  const int ownPixels = QFontInfo(own).pixelSize();
  QFont fitted = own;
  for (int pixels = ownPixels; pixels >= (3 * ownPixels + 3) / 4 && pixels > 0; --pixels) {
    QFont candidate = own;
    if (pixels != ownPixels) candidate.setPixelSize(pixels);
    const int cw = std::max(1, QFontMetrics(candidate).horizontalAdvance(QLatin1Char('0')));
    if (LineWidthFor(cw) <= room) {
      fitted = candidate;
      break;
    }
  }
  // The font is set only when it differs, because setFont raises a FontChange that relayouts and
  // repaints.
  if (fitted != font()) setFont(fitted);
}

// The vertical scroll bar counts rows, and the top row may go up to the row count minus the
// visible rows: 100 rows with 20 visible give 0 to 80. The limit is capped to what an int scroll
// bar holds.
void HexView::Relayout() {
  const int visible = std::max(1, viewport()->height() / RowHeight());
  const std::uint64_t rows = RowCount();
  const std::uint64_t maxTop = rows > static_cast<std::uint64_t>(visible) ? rows - visible : 0;
  verticalScrollBar()->setRange(0, static_cast<int>(std::min<std::uint64_t>(maxTop, INT32_MAX)));
  verticalScrollBar()->setPageStep(visible);
  verticalScrollBar()->setSingleStep(1);
  // The horizontal scroll bar counts pixels of line width beyond the view; it has a range of 0
  // when the rows fit.
  horizontalScrollBar()->setRange(0, std::max(0, LineWidth() - viewport()->width()));
  horizontalScrollBar()->setPageStep(viewport()->width());
  horizontalScrollBar()->setSingleStep(CharWidth());
}

void HexView::resizeEvent(QResizeEvent* event) {
  QAbstractScrollArea::resizeEvent(event);
  // The font is fitted before Relayout, because the row width and row height used there depend on
  // it.
  FitFontToWidth();
  Relayout();
}

void HexView::changeEvent(QEvent* event) {
  QAbstractScrollArea::changeEvent(event);
  // A font set by FitFontToWidth or SetGridFont arrives here, and the scroll ranges follow the new
  // metrics.
  if (event->type() == QEvent::FontChange) {
    Relayout();
    viewport()->update();
  }
}

// Returning false keeps Tab and Backtab from moving the focus out of the view, so keyPressEvent
// receives them.
bool HexView::focusNextPrevChild(bool) { return false; }  // Tab switches the columns

std::uint64_t HexView::SelectionLength() const {
  if (!hasSelection_) return 0;
  // The anchor may lie on either side of the end: an anchor of 10 and an end of 7 give 4 bytes.
  return std::max(anchor_, selEnd_) - std::min(anchor_, selEnd_) + 1;
}

// Both ends are clamped to the last byte and the caret goes to the end. An empty document takes no
// selection.
void HexView::SetSelection(std::uint64_t start, std::uint64_t end) {
  if (doc_.Empty()) return;
  const std::uint64_t last = doc_.Size() - 1;
  anchor_ = std::min(start, last);
  selEnd_ = std::min(end, last);
  hasSelection_ = true;
  cursor_ = selEnd_;
  nibble_ = 0;
  EnsureCursorVisible();
  viewport()->update();
  emit CursorMoved();
}

void HexView::ClearSelection() {
  if (!hasSelection_) return;
  hasSelection_ = false;
  viewport()->update();
  emit CursorMoved();
}

std::vector<std::uint8_t> HexView::SelectedBytes() const {
  return hasSelection_ ? doc_.Bytes(SelectionLow(), SelectionLength()) : std::vector<std::uint8_t>{};
}

void HexView::SetCursorPosition(std::uint64_t pos) {
  hasSelection_ = false;
  cursor_ = std::min(pos, LastCaretPosition());
  nibble_ = 0;
  EnsureCursorVisible();
  viewport()->update();
  emit CursorMoved();
}

// Scrolls as little as needed. A row above the top becomes the top row; a row below the view
// becomes the last visible row. With 20 rows visible and the top at 0, row 25 makes 6 the top.
void HexView::EnsureCursorVisible() {
  const std::uint64_t row = cursor_ / static_cast<std::uint64_t>(bytesPerRow_);
  const std::uint64_t visible = static_cast<std::uint64_t>(std::max(1, viewport()->height() / RowHeight()));
  const std::uint64_t top = TopRow();
  if (row < top)
    verticalScrollBar()->setValue(static_cast<int>(row));
  else if (row >= top + visible)
    verticalScrollBar()->setValue(static_cast<int>(row - visible + 1));
}

void HexView::SelectionToPrimary() {
  QClipboard* clipboard = QGuiApplication::clipboard();
  // Nothing is offered where the platform has no primary selection, or when the selection exceeds
  // kPrimaryLimit bytes.
  if (!hasSelection_ || !clipboard->supportsSelection() || SelectionLength() > kPrimaryLimit) return;
  clipboard->setText(QString::fromLatin1(BytesToHexText(SelectedBytes())), QClipboard::Selection);
}

// The document has already applied the change, so the push's first redo does nothing. Relayout
// runs because the size, and with it the row count, may have changed.
void HexView::Push(const HexChange& change, bool opensByte, bool closesByte) {
  undo_->push(new HexEditCommand(this, change, opensByte, closesByte));
  Relayout();
  viewport()->update();
  ReportLostSource();
  emit DataChanged();
}

// After undo or redo the selection is dropped and the caret is placed at pos, clamped to the
// current limit.
void HexView::AfterUndoRedo(std::uint64_t pos) {
  hasSelection_ = false;
  nibble_ = 0;
  cursor_ = std::min(pos, LastCaretPosition());
  Relayout();
  EnsureCursorVisible();
  viewport()->update();
  emit DataChanged();
  emit CursorMoved();
}

// ---- Commands ----

bool HexView::CopySelection() {
  if (!hasSelection_) return false;
  QGuiApplication::clipboard()->setText(QString::fromLatin1(BytesToHexText(SelectedBytes())), QClipboard::Clipboard);
  return true;
}

bool HexView::CutSelection() {
  // Cut is refused for a fixed-length document before anything reaches the clipboard.
  if (readOnly_ || doc_.FixedLength() || !hasSelection_) return false;
  CopySelection();
  return DeleteSelection();
}

bool HexView::DeleteSelection() {
  if (readOnly_ || !hasSelection_) return false;
  const std::uint64_t low = SelectionLow();
  std::optional<HexChange> change = doc_.Erase(low, SelectionLength());
  // When the document gives no change, the selection and the caret stay as they were and nothing
  // is pushed.
  if (!change) return false;
  hasSelection_ = false;
  cursor_ = std::min(low, LastCaretPosition());
  nibble_ = 0;
  Push(*change, false, false);
  emit CursorMoved();
  return true;
}

bool HexView::PasteFromClipboard() {
  // The clipboard text is read as hex digits; text that yields no bytes makes PasteBytes return
  // false.
  const std::vector<std::uint8_t> bytes =
      HexTextToBytes(QGuiApplication::clipboard()->text(QClipboard::Clipboard).toStdString());
  return PasteBytes(bytes);
}

bool HexView::PasteBytes(std::span<const std::uint8_t> bytes) {
  if (readOnly_ || bytes.empty()) return false;
  const std::uint64_t at = hasSelection_ ? SelectionLow() : cursor_;
  std::optional<HexChange> change;
  // A fixed-length document is overwritten from the start point whatever the selection's length.
  // Otherwise the selection, or nothing at the caret, is replaced by the pasted bytes.
  if (doc_.FixedLength())
    change = doc_.Overwrite(at, bytes);
  else
    change = doc_.Replace(at, hasSelection_ ? SelectionLength() : 0, bytes);
  if (!change) return false;
  hasSelection_ = false;
  // The caret goes after the pasted bytes, clamped: 4 bytes pasted at 10 in a 12-byte fixed
  // document leave it on 11.
  cursor_ = std::min(at + bytes.size(), LastCaretPosition());
  nibble_ = 0;
  Push(*change, false, false);
  EnsureCursorVisible();
  emit CursorMoved();
  return true;
}

void HexView::SelectAll() {
  if (doc_.Empty()) return;
  SetSelection(0, doc_.Size() - 1);
  SelectionToPrimary();
}

// The whole content is replaced as one undo step, with the caret and the scroll set back to the
// start.
bool HexView::ReplaceAll(std::vector<std::uint8_t> bytes) {
  if (readOnly_) return false;
  std::optional<HexChange> change = doc_.Replace(0, doc_.Size(), bytes);
  if (!change) return false;
  hasSelection_ = false;
  cursor_ = 0;
  nibble_ = 0;
  Push(*change, false, false);
  verticalScrollBar()->setValue(0);
  emit CursorMoved();
  return true;
}

// ---- Typing ----

void HexView::TypeHexDigit(int value) {
  if (hasSelection_) {
    const std::uint64_t low = SelectionLow();
    // In insert mode the selection is deleted first, as its own undo step. In overwrite mode
    // typing only starts at the selection's low end.
    if (insertMode_) DeleteSelection();
    hasSelection_ = false;
    cursor_ = low;
    nibble_ = 0;
  }
  std::optional<HexChange> change;
  if (nibble_ == 0) {
    if (insertMode_) {
      // In insert mode the first digit inserts a new byte whose low nibble is 0.
      const std::uint8_t b = static_cast<std::uint8_t>(value << 4);
      change = doc_.Insert(cursor_, std::span(&b, 1));
    } else {
      // The first digit sets the high nibble and keeps the low one: typing 7 over 0x3C gives 0x7C,
      // and a following 1 then gives 0x71.
      const std::uint8_t b = static_cast<std::uint8_t>((value << 4) | (doc_.At(cursor_) & 0x0F));
      change = doc_.Overwrite(cursor_, std::span(&b, 1));
    }
    if (!change) return;
    nibble_ = 1;
    Push(*change, true, false);
  } else {
    // The second digit replaces the low nibble of the byte under the caret, which is the byte the
    // first digit wrote.
    const std::uint8_t b = static_cast<std::uint8_t>((doc_.At(cursor_) & 0xF0) | value);
    change = doc_.Overwrite(cursor_, std::span(&b, 1));
    if (!change) return;
    nibble_ = 0;
    // The caret advances, but stays on the last byte where no append position exists.
    cursor_ = std::min(cursor_ + 1, LastCaretPosition());
    Push(*change, false, true);
  }
  EnsureCursorVisible();
  emit CursorMoved();
}

// A character writes a whole byte as one undo step that is never merged.
void HexView::TypeCharacter(std::uint8_t byte) {
  if (hasSelection_) {
    const std::uint64_t low = SelectionLow();
    if (insertMode_) DeleteSelection();
    hasSelection_ = false;
    cursor_ = low;
  }
  std::optional<HexChange> change =
      insertMode_ ? doc_.Insert(cursor_, std::span(&byte, 1)) : doc_.Overwrite(cursor_, std::span(&byte, 1));
  if (!change) return;
  nibble_ = 0;
  cursor_ = std::min(cursor_ + 1, LastCaretPosition());
  Push(*change, false, false);
  EnsureCursorVisible();
  emit CursorMoved();
}

void HexView::MoveCursor(std::uint64_t pos, bool extend) {
  pos = std::min(pos, LastCaretPosition());
  if (extend && !doc_.Empty()) {
    if (!hasSelection_) {
      // The first extending move anchors at the old caret, clamped to the last byte because the
      // caret may stand at the append position.
      anchor_ = std::min(cursor_, doc_.Size() - 1);
      hasSelection_ = true;
    }
    selEnd_ = std::min(pos, doc_.Size() - 1);
  } else {
    hasSelection_ = false;
  }
  cursor_ = pos;
  nibble_ = 0;
  EnsureCursorVisible();
  viewport()->update();
  emit CursorMoved();
}

void HexView::keyPressEvent(QKeyEvent* event) {
  const bool shift = event->modifiers() & Qt::ShiftModifier;
  const bool ctrl = event->modifiers() & Qt::ControlModifier;
  const std::uint64_t row = static_cast<std::uint64_t>(bytesPerRow_);
  // One page is the bytes of all fully visible rows.
  const std::uint64_t page = row * static_cast<std::uint64_t>(std::max(1, viewport()->height() / RowHeight()));
  switch (event->key()) {
    case Qt::Key_Left: MoveCursor(cursor_ > 0 ? cursor_ - 1 : 0, shift); break;
    case Qt::Key_Right: MoveCursor(cursor_ + 1, shift); break;
    case Qt::Key_Up: MoveCursor(cursor_ >= row ? cursor_ - row : cursor_, shift); break;
    case Qt::Key_Down: MoveCursor(cursor_ + row <= LastCaretPosition() ? cursor_ + row : cursor_, shift); break;
    // Less than a page from the start, Page Up goes to the same column of the first row.
    case Qt::Key_PageUp: MoveCursor(cursor_ >= page ? cursor_ - page : cursor_ % row, shift); break;
    case Qt::Key_PageDown: MoveCursor(cursor_ + page, shift); break;
    case Qt::Key_Home: MoveCursor(ctrl ? 0 : cursor_ - cursor_ % row, shift); break;
    // End goes to the last column of the row, and MoveCursor clamps it: with 16 bytes per row,
    // caret 37 gives 37 − 5 + 15 = 47.
    case Qt::Key_End: MoveCursor(ctrl ? LastCaretPosition() : cursor_ - cursor_ % row + row - 1, shift); break;
    case Qt::Key_Tab:
    case Qt::Key_Backtab:
      // Tab and Backtab both switch between the hex and character columns and restart at the first
      // digit.
      inText_ = !inText_;
      nibble_ = 0;
      viewport()->update();
      emit CursorMoved();
      break;
    case Qt::Key_Insert: SetInsertMode(!insertMode_); break;
    case Qt::Key_Backspace:
      if (readOnly_) break;
      // With a selection, Backspace deletes it where the length may change. In insert mode it
      // erases the byte before the caret; otherwise it only moves the caret left.
      if (hasSelection_ && !doc_.FixedLength()) {
        DeleteSelection();
      } else if (insertMode_ && cursor_ > 0) {
        if (std::optional<HexChange> change = doc_.Erase(cursor_ - 1, 1)) {
          --cursor_;
          nibble_ = 0;
          Push(*change, false, false);
          EnsureCursorVisible();
          emit CursorMoved();
        }
      } else {
        MoveCursor(cursor_ > 0 ? cursor_ - 1 : 0, false);
      }
      break;
    default: {
      const QString text = event->text();
      // A control character (Escape) is no byte to type: the key is the window's.
      if (ctrl || (event->modifiers() & Qt::AltModifier) || text.size() != 1 || text.at(0).unicode() < 0x20) {
        QAbstractScrollArea::keyPressEvent(event);
        return;
      }
      if (readOnly_) break;
      const char16_t c = text.at(0).unicode();
      if (inText_) {
        // The character column takes Latin-1 characters only: anything
        // else would have no byte to become.
        if (c >= 0x20 && c <= 0xFF && c != 0x7F) TypeCharacter(static_cast<std::uint8_t>(c));
      } else {
        // Only ASCII hex digits are typed; any other character in the hex column is ignored.
        const int v = c < 0x80 ? HexDigitValue(static_cast<char>(c)) : -1;
        if (v >= 0) TypeHexDigit(v);
      }
    }
  }
  // Shift-moves offer the extended selection as the primary selection.
  if (shift) SelectionToPrimary();
  ReportLostSource();
  event->accept();
}

// ---- Mouse ----

HexView::Hit HexView::HitAt(const QPoint& pos) const {
  const int cw = CharWidth();
  // The row comes from y, counted from the top row. x includes the horizontal scroll, so columns
  // match the drawn positions.
  const std::uint64_t row = TopRow() + static_cast<std::uint64_t>(std::max(0, pos.y()) / RowHeight());
  const int x = pos.x() + horizontalScrollBar()->value();
  Hit hit;
  int column = 0;
  // From one character before the character column, the click counts as being in that column.
  if (x >= TextX(0) - cw) {
    hit.inText = true;
    column = std::clamp((x - TextX(0)) / cw, 0, bytesPerRow_ - 1);
  } else {
    while (column + 1 < bytesPerRow_ && HexX(column + 1) <= x) ++column;
    // The hex column is the last one whose cell starts at or before x. The second digit is hit
    // once x is a full character into the cell.
    hit.nibble = x - HexX(column) >= cw ? 1 : 0;
  }
  hit.byte = std::min(row * static_cast<std::uint64_t>(bytesPerRow_) + static_cast<std::uint64_t>(column),
                      LastCaretPosition());
  return hit;
}

void HexView::mousePressEvent(QMouseEvent* event) {
  if (event->button() != Qt::LeftButton) {
    QAbstractScrollArea::mousePressEvent(event);
    return;
  }
  const Hit hit = HitAt(event->position().toPoint());
  inText_ = hit.inText;
  dragging_ = true;
  // A left press picks the column, starts a drag, and with Shift extends the selection from the
  // old caret.
  MoveCursor(hit.byte, event->modifiers() & Qt::ShiftModifier);
}

void HexView::mouseMoveEvent(QMouseEvent* event) {
  if (!dragging_ || !(event->buttons() & Qt::LeftButton)) return;
  const QPoint p = event->position().toPoint();
  // Dragging above or below the view scrolls one row for each move event.
  if (p.y() < 0)
    verticalScrollBar()->setValue(verticalScrollBar()->value() - 1);
  else if (p.y() > viewport()->height())
    verticalScrollBar()->setValue(verticalScrollBar()->value() + 1);
  const Hit hit = HitAt(p);
  // Until a selection exists, moving within the caret's own byte selects nothing; after that,
  // every move updates the end.
  if (hit.byte != cursor_ || hasSelection_) MoveCursor(hit.byte, true);
}

void HexView::mouseReleaseEvent(QMouseEvent* event) {
  if (event->button() == Qt::LeftButton && dragging_) {
    dragging_ = false;
    SelectionToPrimary();
  }
  QAbstractScrollArea::mouseReleaseEvent(event);
}

// ---- Painting ----

void HexView::paintEvent(QPaintEvent*) {
  QPainter p(viewport());
  const QPalette& pal = palette();
  p.fillRect(viewport()->rect(), pal.base());
  p.setFont(font());
  const int lh = RowHeight();
  const int cw = CharWidth();
  const int ascent = fontMetrics().ascent();
  const int dx = -horizontalScrollBar()->value();
  const std::uint64_t bpr = static_cast<std::uint64_t>(bytesPerRow_);
  const std::uint64_t top = TopRow();
  // One row more than fits is painted, for a partly visible last row, but never past RowCount.
  const std::uint64_t rows =
      std::min<std::uint64_t>(viewport()->height() / lh + 1, RowCount() - std::min(top, RowCount()));
  const std::uint64_t first = top * bpr;

  std::vector<std::uint8_t> bytes(static_cast<std::size_t>(rows * bpr));
  std::vector<std::uint8_t> changed(bytes.size());
  // The document reports how many bytes it read, so the last row may be short. changed flags the
  // same bytes, one entry each.
  bytes.resize(doc_.Read(first, bytes.size(), bytes.data(), changed.data()));
  ReportLostSource();

  // With no selection, a low of 1 above a high of 0 means no position counts as selected.
  const std::uint64_t selLow = hasSelection_ ? SelectionLow() : 1;
  const std::uint64_t selHigh = hasSelection_ ? selLow + SelectionLength() - 1 : 0;
  const QColor changedColour = ChangedColour();
  const QColor offsetColour = pal.color(QPalette::Disabled, QPalette::Text);

  static constexpr char kDigits[] = "0123456789ABCDEF";
  for (std::uint64_t r = 0; r < rows; ++r) {
    const int y = static_cast<int>(r) * lh;
    const std::uint64_t rowStart = first + r * bpr;
    p.setPen(offsetColour);
    p.drawText(cw / 2 + dx, y + ascent, QString::fromLatin1(OffsetText(rowStart)));
    // Each byte is drawn at its own place, so that the characters always
    // sit on their backgrounds whatever the font's advances.
    for (std::uint64_t c = 0; c < bpr; ++c) {
      const std::uint64_t i = r * bpr + c;
      if (i >= bytes.size()) break;
      const std::uint64_t pos = rowStart + c;
      const int col = static_cast<int>(c);
      const bool selected = pos >= selLow && pos <= selHigh;
      if (selected || changed[i]) {
        const QColor bg = selected ? pal.color(QPalette::Highlight) : changedColour;
        // A selection runs on over the gap to the next selected byte.
        const bool joinsNext = selected && pos + 1 <= selHigh && col + 1 < bytesPerRow_;
        // A selected byte's background runs to the next cell's start, filling the blank between
        // them. The last selected byte, or the last in the row, covers only its two digits.
        p.fillRect(HexX(col) + dx, y, joinsNext ? HexX(col + 1) - HexX(col) : 2 * cw, lh, bg);
        p.fillRect(TextX(col) + dx, y, cw, lh, bg);
      }
      p.setPen(pal.color(selected ? QPalette::HighlightedText : QPalette::Text));
      const char digits[2] = {kDigits[bytes[i] >> 4], kDigits[bytes[i] & 15]};
      p.drawText(HexX(col) + dx, y + ascent, QString::fromLatin1(digits, 1));
      p.drawText(HexX(col) + cw + dx, y + ascent, QString::fromLatin1(digits + 1, 1));
      p.drawText(TextX(col) + dx, y + ascent, QString(Latin1Shown(bytes[i])));
    }
  }

  // The caret: solid in the column that takes the keys, a frame in the other.
  if (cursor_ / bpr >= top && cursor_ / bpr < top + rows) {
    const int y = static_cast<int>(cursor_ / bpr - top) * lh;
    const int col = static_cast<int>(cursor_ % bpr);
    // In the hex column the active cell is the one digit being typed. When the character column is
    // active, the hex frame spans both digits.
    const QRect hexCell(HexX(col) + dx + (inText_ ? 0 : nibble_ * cw), y, inText_ ? 2 * cw : cw, lh);
    const QRect textCell(TextX(col) + dx, y, cw, lh);
    const QRect active = inText_ ? textCell : hexCell;
    const QRect other = inText_ ? hexCell : textCell;
    p.setPen(pal.color(QPalette::Text));
    p.drawRect(other.adjusted(0, 0, -1, -1));
    if (hasFocus()) {
      // XOR with white inverts the pixels under the caret. Insert mode draws a bar 2 pixels wide;
      // overwrite mode fills the whole cell.
      p.setCompositionMode(QPainter::RasterOp_SourceXorDestination);
      if (insertMode_)
        p.fillRect(QRect(active.left(), active.top(), 2, active.height()), Qt::white);
      else
        p.fillRect(active, Qt::white);
    } else {
      // Without focus, both cells are only outlined.
      p.drawRect(active.adjusted(0, 0, -1, -1));
    }
  }
}

}  // namespace vespera::ui
