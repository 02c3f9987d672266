// The hex grid on the offscreen platform: typing, the undo steps, the
// fixed-length mode, the Latin-1 character column, the changed-byte colour,
// the clipboard and the selection, a 32 MB image, and the font that shows
// a whole row in a narrow view.
#include <gtest/gtest.h>

#include <QApplication>
#include <QClipboard>
#include <QFontInfo>
#include <QImage>
#include <QMouseEvent>
#include <QScrollBar>
#include <QSignalSpy>
#include <QTest>
#include <QUndoStack>

#include "uikit/HexView.h"

using vespera::ui::HexView;

namespace {

// Bytes and text convert one char per byte each way, so the tests state byte contents as plain
// strings.
std::vector<std::uint8_t> B(const std::string& s) { return {s.begin(), s.end()}; }
std::string S(const std::vector<std::uint8_t>& v) { return {v.begin(), v.end()}; }

// Each test view is 700 by 300 pixels and shown, so that its viewport paints when grabbed and
// resizes reach its layout.
struct ShownView {
  HexView view;
  explicit ShownView(const std::string& bytes) {
    view.resize(700, 300);
    view.SetBytes(B(bytes));
    view.show();
  }
};

// True when any single pixel of a fresh grab of the viewport equals the changed-byte colour
// exactly; painting is the only evidence the test uses.
bool HasChangedColour(HexView& view) {
  const QImage image = view.viewport()->grab().toImage();
  for (int y = 0; y < image.height(); ++y)
    for (int x = 0; x < image.width(); ++x)
      if (QColor(image.pixel(x, y)) == HexView::ChangedColour()) return true;
  return false;
}

void SendMouse(QWidget* w, QEvent::Type type, QPoint at, Qt::MouseButtons buttons) {
  // The button that changed is always the left one; `buttons` is the state after the event, so a
  // release passes Qt::NoButton.
  QMouseEvent e(type, QPointF(at), w->mapToGlobal(QPointF(at)), Qt::LeftButton, buttons, Qt::NoModifier);
  QApplication::sendEvent(w, &e);
}

}  // namespace

TEST(HexView, TwoDigitsOverwriteOneByteInOneUndoStep) {
  ShownView v("0123");
  QSignalSpy changed(&v.view, &HexView::DataChanged);
  EXPECT_FALSE(HasChangedColour(v.view)) << "loading is no edit";
  // The digits 4 and A make 0x4A, 'J', written over byte 0; the caret then moves to byte 1, and
  // both keystrokes share one undo command.
  QTest::keyClicks(&v.view, "4a");
  EXPECT_EQ(S(v.view.Bytes()), "J123");
  EXPECT_EQ(v.view.CursorPosition(), 1u);
  EXPECT_EQ(changed.count(), 2) << "every key that changes bytes is told";
  EXPECT_EQ(v.view.UndoStack()->count(), 1);
  EXPECT_TRUE(HasChangedColour(v.view));
  QTest::keyClicks(&v.view, "xZ");  // not hexadecimal digits: nothing
  EXPECT_EQ(S(v.view.Bytes()), "J123");
  // Undo restores "0123", emits a third DataChanged and removes the changed colour, so the colour
  // follows the undo stack and not just the edits made.
  v.view.UndoStack()->undo();
  EXPECT_EQ(S(v.view.Bytes()), "0123");
  EXPECT_FALSE(HasChangedColour(v.view));
  EXPECT_EQ(changed.count(), 3);
  v.view.UndoStack()->redo();
  EXPECT_EQ(S(v.view.Bytes()), "J123");
}

TEST(HexView, InsertModeInsertsAndBackspaceDeletes) {
  ShownView v("0123");
  // Byte 1 is the '1'; in insert mode 0x41 ('A') goes in before it, giving five bytes, and
  // Backspace removes it again.
  v.view.SetCursorPosition(1);
  QTest::keyClick(&v.view, Qt::Key_Insert);
  ASSERT_TRUE(v.view.InsertMode());
  QTest::keyClicks(&v.view, "41");
  EXPECT_EQ(S(v.view.Bytes()), "0A123");
  QTest::keyClick(&v.view, Qt::Key_Backspace);
  EXPECT_EQ(S(v.view.Bytes()), "0123");
  v.view.SetCursorPosition(4);  // the end: typing appends
  // 0x42 is 'B', added after the last byte.
  QTest::keyClicks(&v.view, "42");
  EXPECT_EQ(S(v.view.Bytes()), "0123B");
}

TEST(HexView, AFixedLengthNeverGrowsNorShrinks) {
  ShownView v("0123");
  // With a fixed length the Insert key leaves overwrite mode on, and Ctrl+End stops at byte 3
  // rather than past the end.
  v.view.SetFixedLength(true);
  QTest::keyClick(&v.view, Qt::Key_Insert);
  EXPECT_FALSE(v.view.InsertMode());
  QTest::keyClick(&v.view, Qt::Key_End, Qt::ControlModifier);
  EXPECT_EQ(v.view.CursorPosition(), 3u) << "the caret stops on the last byte";
  QTest::keyClicks(&v.view, "41");
  QTest::keyClicks(&v.view, "42");  // stays on the last byte
  EXPECT_EQ(S(v.view.Bytes()), "012B");
  // Backspace changes nothing here: the bytes are still "012B" when the later paste runs.
  QTest::keyClick(&v.view, Qt::Key_Backspace);
  v.view.SetSelection(0, 1);
  EXPECT_FALSE(v.view.DeleteSelection());
  EXPECT_FALSE(v.view.CutSelection());
  // A selection of byte 3 alone: two pasted bytes would need a byte 4.
  v.view.SetSelection(3, 3);
  const std::vector<std::uint8_t> two = B("xy");
  EXPECT_FALSE(v.view.PasteBytes(two)) << "would pass the end";
  EXPECT_FALSE(v.view.ReplaceAll(B("short")));
  // Bytes 0 to 2 are selected, yet the paste writes only its two bytes from the selection's start,
  // leaving byte 2 and the length as they were.
  v.view.SetSelection(0, 2);
  EXPECT_TRUE(v.view.PasteBytes(two)) << "written over, the length kept";
  EXPECT_EQ(S(v.view.Bytes()), "xy2B");
}

TEST(HexView, TheCharacterColumnTakesLatin1Only) {
  ShownView v("0123");
  // Tab moves the caret into the character column, where each typed character is written as one
  // Latin-1 byte.
  QTest::keyClick(&v.view, Qt::Key_Tab);
  ASSERT_TRUE(v.view.CaretInText());
  for (const QChar c : QString::fromUtf8("A\xC3\xA9\xE2\x82\xAC")) {  // A, e acute, euro sign
    // A key with text and no key code, as a keyboard that has the character sends it.
    QKeyEvent key(QEvent::KeyPress, Qt::Key_unknown, Qt::NoModifier, QString(c));
    QApplication::sendEvent(&v.view, &key);
  }
  EXPECT_EQ(S(v.view.Bytes()),
            "A\xE9"
            "23")
      << "the euro sign has no Latin-1 byte: refused";
}

TEST(HexView, AMouseSelectionLeavesTheClipboardAndCopyFillsIt) {
  ShownView v("0123456789");
  QClipboard* clipboard = QApplication::clipboard();
  // A known clipboard text shows afterwards whether the mouse selection wrote to it.
  clipboard->setText("kept");
  QWidget* port = v.view.viewport();
  // Half a line down is inside the first and only row.
  const int y = port->fontMetrics().height() / 2;
  // The press lands at the right edge and the drag ends at the left, so the selection must order
  // its ends itself: low 0, all 10 bytes.
  SendMouse(port, QEvent::MouseButtonPress, QPoint(port->width() - 5, y), Qt::LeftButton);
  SendMouse(port, QEvent::MouseMove, QPoint(1, y), Qt::LeftButton);
  SendMouse(port, QEvent::MouseButtonRelease, QPoint(1, y), Qt::NoButton);
  ASSERT_TRUE(v.view.HasSelection());
  EXPECT_EQ(v.view.SelectionLow(), 0u);
  EXPECT_EQ(v.view.SelectionLength(), 10u) << "a selection made from right to left";
  EXPECT_EQ(clipboard->text(), "kept");

  v.view.SetSelection(1, 2);
  EXPECT_TRUE(v.view.CopySelection());
  // Copying bytes 1 and 2 ('1' and '2') gives their hex digits, 31 and 32, without separators.
  EXPECT_EQ(clipboard->text(), "3132");
  clipboard->setText("41 42 4");
  v.view.SetSelection(5, 7);
  // Bytes 5 to 7 are replaced by 41 and 42; the blanks are skipped and the lone trailing 4 gives
  // no byte, so ten bytes become nine.
  EXPECT_TRUE(v.view.PasteFromClipboard());
  EXPECT_EQ(S(v.view.Bytes()), "01234AB89") << "pasted over the selection";
}

TEST(HexView, AThirtyTwoMegabyteImageJumpsToItsLastRow) {
  HexView view;
  view.resize(700, 400);
  // 32 << 20 is 33,554,432 bytes; at 16 bytes a row that is 2,097,152 rows.
  view.SetBytes(std::vector<std::uint8_t>(std::size_t{32} << 20, 0x5A));
  view.SetFixedLength(true);
  view.show();
  QTest::keyClick(&view, Qt::Key_End, Qt::ControlModifier);
  // Fixed length keeps Ctrl+End on the last byte, 33,554,431, and the scroll bar must reach its
  // maximum there.
  EXPECT_EQ(view.CursorPosition(), (std::uint64_t{32} << 20) - 1);
  EXPECT_EQ(view.verticalScrollBar()->value(), view.verticalScrollBar()->maximum());
  EXPECT_EQ(view.RowCount(), (std::uint64_t{32} << 20) / 16);
  EXPECT_GT(view.TopRow(), 0u);
}

TEST(HexView, AWholeImageIsShownInPlaceUntilItsBytesAreGone) {
  std::vector<std::uint8_t> image = B("0123456789");
  bool there = true;
  HexView view;
  view.resize(700, 300);
  // ReferBytes leaves the vector in place, so the view holds no bytes of its own; the lambda tells
  // it whether they still exist.
  view.ReferBytes(image, [&] { return there; });
  view.SetFixedLength(true);
  view.show();
  QSignalSpy lost(&view, &HexView::SourceLost);
  EXPECT_EQ(view.Document().HeldBytes(), 0u);
  QTest::keyClicks(&view, "41");
  EXPECT_EQ(S(view.Bytes()), "A123456789");
  EXPECT_EQ(image[0], '0') << "edits stay in the view until stored";
  (void)view.viewport()->grab();
  // While the source is there, painting and pending events raise no SourceLost.
  QCoreApplication::processEvents();
  EXPECT_EQ(lost.count(), 0);

  // Two grabs after the source goes must still give one signal, not one per paint.
  there = false;
  (void)view.viewport()->grab();
  (void)view.viewport()->grab();
  QCoreApplication::processEvents();
  EXPECT_EQ(lost.count(), 1) << "told once";
}

// A view narrower than a row in the grid's own font shows the whole row in
// a smaller one, down to three quarters of its size; narrower still it
// keeps its own size and scrolls sideways. A font the user chose is kept.
TEST(HexView, AWholeRowShowsInASmallerFontUntilTheUserChoosesOne) {
  ShownView v("0123");
  const int own = QFontInfo(v.view.font()).pixelSize();
  EXPECT_FALSE(v.view.RowsWiderThanView());
  // At 460 pixels the test expects a row to fit only in a smaller font.
  v.view.resize(460, 300);
  QApplication::processEvents();
  EXPECT_FALSE(v.view.RowsWiderThanView());
  EXPECT_LT(QFontInfo(v.view.font()).pixelSize(), own);
  EXPECT_GE(QFontInfo(v.view.font()).pixelSize(), own * 3 / 4);
  // At 150 pixels not even three quarters of the size fits, so the view returns to its own size
  // and scrolls sideways instead.
  v.view.resize(150, 300);
  QApplication::processEvents();
  EXPECT_EQ(QFontInfo(v.view.font()).pixelSize(), own);
  EXPECT_TRUE(v.view.RowsWiderThanView());
  EXPECT_GT(v.view.horizontalScrollBar()->maximum(), 0);

  QFont chosen = v.view.font();
  chosen.setPixelSize(own + 4);
  // SetGridFont marks the font as chosen: at 460 pixels it is kept, 4 pixels larger, though a row
  // then no longer fits.
  v.view.SetGridFont(chosen);
  v.view.resize(460, 300);
  QApplication::processEvents();
  EXPECT_EQ(QFontInfo(v.view.font()).pixelSize(), own + 4);
  EXPECT_TRUE(v.view.RowsWiderThanView());
}
