// The hex grid: a scroll area that paints the rows of a HexDocument on the
// screen (offset "0x…", 12 to 32 bytes a row in columns of 1, 2 or 4
// bytes, and the bytes as Latin-1 characters) and turns keys and the mouse
// into document edits. Changed bytes are drawn on light yellow.
//
// Every edit is a step of the view's QUndoStack (the bytes given by
// SetBytes are not); the two digits typed into one byte make one step.
// DataChanged is emitted for every edit, undo and redo, so a window's
// modified flag follows every key that changes bytes.
//
// A selection made with the mouse or the keyboard goes to the X11 PRIMARY
// selection (where the platform has one); Copy and Cut put the selection on
// the clipboard as hexadecimal text, Paste reads it back from there.
//
// Only the rows on the screen are read from the document when painting, so
// opening and scrolling a 32 MB image costs the same as a small file.
//
// Until a font is chosen for it (SetGridFont), the grid's fixed-pitch font
// takes the largest size, down to three quarters of its own, at which a
// whole row (offset, bytes and characters) fits the view's width; where
// none does, its own size, and the row scrolls sideways.
#pragma once

#include <QAbstractScrollArea>
#include <cstdint>
#include <functional>
#include <span>
#include <vector>

#include "base/hex/HexDocument.h"

class QUndoStack;

namespace vespera::ui {

class HexView : public QAbstractScrollArea {
  Q_OBJECT

 public:
  static constexpr int kMinBytesPerRow = 12;
  static constexpr int kMaxBytesPerRow = 32;
  static QColor ChangedColour();  // RGB 255, 255, 168

  explicit HexView(QWidget* parent = nullptr);
  ~HexView() override;

  // The bytes shown (moved in); not an edit: the undo history, the changed
  // marks and the selection are cleared, the caret goes to byte 0.
  void SetBytes(std::vector<std::uint8_t> bytes);
  // The same for bytes shown where they lie (a whole image, not copied):
  // `stillThere` tells whether they may still be read. Once it says no,
  // SourceLost is emitted (once, from the event loop).
  void ReferBytes(std::span<const std::uint8_t> bytes, std::function<bool()> stillThere);
  std::vector<std::uint8_t> Bytes() const { return doc_.AllBytes(); }
  const HexDocument& Document() const { return doc_; }
  std::uint64_t Size() const { return doc_.Size(); }

  // Edits may not change the length: no insert mode, no deletes, pastes
  // and imports only over bytes that are there.
  void SetFixedLength(bool fixed);
  bool FixedLength() const { return doc_.FixedLength(); }
  void SetReadOnly(bool readOnly) { readOnly_ = readOnly; }
  bool IsReadOnly() const { return readOnly_; }
  // Typing inserts (true) or overwrites; the Insert key switches.
  void SetInsertMode(bool insert);
  bool InsertMode() const { return insertMode_; }

  void SetBytesPerRow(int bytes);  // 12..32, else ignored
  int BytesPerRow() const { return bytesPerRow_; }
  void SetBytesPerColumn(int bytes);  // 1, 2 or 4, else ignored
  int BytesPerColumn() const { return bytesPerColumn_; }
  // The font the user chose: kept whatever the view's width.
  void SetGridFont(const QFont& font);
  // Whether the rows are wider than the view (it scrolls sideways).
  bool RowsWiderThanView() const;

  // The caret's byte and whether it is in the character column.
  std::uint64_t CursorPosition() const { return cursor_; }
  bool CaretInText() const { return inText_; }
  void SetCursorPosition(std::uint64_t pos);

  // Inclusive selection: from where it was begun to where it ends.
  bool HasSelection() const { return hasSelection_; }
  std::uint64_t SelectionStart() const { return hasSelection_ ? anchor_ : cursor_; }
  std::uint64_t SelectionEnd() const { return hasSelection_ ? selEnd_ : cursor_; }
  std::uint64_t SelectionLow() const { return std::min(SelectionStart(), SelectionEnd()); }
  std::uint64_t SelectionLength() const;
  void SetSelection(std::uint64_t start, std::uint64_t end);
  void ClearSelection();
  std::vector<std::uint8_t> SelectedBytes() const;

  // Commands. Each returns whether it did anything.
  bool CopySelection();
  bool CutSelection();
  bool PasteFromClipboard();
  // `bytes` over the selection, else at the caret (inserted, or written
  // over the bytes there when the length is fixed).
  bool PasteBytes(std::span<const std::uint8_t> bytes);
  bool DeleteSelection();
  void SelectAll();
  // The whole content replaced (an import); an edit step.
  bool ReplaceAll(std::vector<std::uint8_t> bytes);
  QUndoStack* UndoStack() const { return undo_; }

  // Scrolls so that the caret's row is on the screen.
  void EnsureCursorVisible();
  // The first row painted.
  std::uint64_t TopRow() const;
  std::uint64_t RowCount() const;

 signals:
  void DataChanged();
  // The caret or the selection moved.
  void CursorMoved();
  // The bytes given to ReferBytes are gone (what is shown of them is no
  // longer what they hold).
  void SourceLost();

 protected:
  void paintEvent(QPaintEvent* event) override;
  void keyPressEvent(QKeyEvent* event) override;
  void mousePressEvent(QMouseEvent* event) override;
  void mouseMoveEvent(QMouseEvent* event) override;
  void mouseReleaseEvent(QMouseEvent* event) override;
  void resizeEvent(QResizeEvent* event) override;
  bool focusNextPrevChild(bool next) override;
  void changeEvent(QEvent* event) override;

 private:
  friend class HexEditCommand;
  struct Hit {
    std::uint64_t byte = 0;
    bool inText = false;
    int nibble = 0;
  };
  void Relayout();
  int RowHeight() const;
  int CharWidth() const;
  int HexX(int column) const;  // x of a byte's first digit, without scrolling
  int TextX(int column) const;
  int LineWidth() const;
  int LineWidthFor(int charWidth) const;
  // Without a chosen font: the size at which a row fits the width (above).
  void FitFontToWidth();
  Hit HitAt(const QPoint& pos) const;
  std::uint64_t LastCaretPosition() const;
  void MoveCursor(std::uint64_t pos, bool extend);
  void TypeHexDigit(int value);
  void TypeCharacter(std::uint8_t byte);
  // Pushes an applied change as an undo step.
  void Push(const HexChange& change, bool opensByte, bool closesByte);
  void AfterUndoRedo(std::uint64_t pos);
  void SelectionToPrimary();
  void AfterLoad();
  void ReportLostSource();

  HexDocument doc_;
  QUndoStack* undo_ = nullptr;
  bool readOnly_ = false;
  bool insertMode_ = false;
  int bytesPerRow_ = 16;
  int bytesPerColumn_ = 2;
  bool fontChosen_ = false;
  std::uint64_t cursor_ = 0;
  int nibble_ = 0;  // 1 after the high digit of the caret's byte was typed
  bool inText_ = false;
  bool hasSelection_ = false;
  std::uint64_t anchor_ = 0;
  std::uint64_t selEnd_ = 0;
  bool dragging_ = false;
  bool lostReported_ = false;
};

}  // namespace vespera::ui
