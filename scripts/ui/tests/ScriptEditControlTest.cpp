/*
 * Tests ScriptEditControl as a byte editor: text set through SetBytes or SetLines comes back byte
 * for byte, and SetLines joins lines with CRLF. Text set by the program clears the undo history,
 * while insertAt stays undoable. Typed or pasted text is kept to Latin-1. Bookmarks are held as
 * line and column, follow inserted lines and are dropped with replaced text. The gutter's margins
 * hide and show together.
 */
#include <gtest/gtest.h>

#include <QApplication>
#include <QClipboard>
#include <QMimeData>
#include <QSignalSpy>
#include <QKeyEvent>

#include "scripts/ui/ScriptEditControl.h"

namespace vespera::ui {
namespace {

// Types `text` as key presses carrying each character (any character, not only ASCII).
void Type(QWidget& w, const QString& text) {
  for (QChar c : text) {
    // The character travels only in the event's text, so Key_unknown lets any QChar be sent.
    QKeyEvent press(QEvent::KeyPress, Qt::Key_unknown, Qt::NoModifier, QString(c));
    QApplication::sendEvent(&w, &press);
  }
}

TEST(ScriptEditControl, EveryByteComesBackAsItWasPutIn) {
  ScriptEditControl e;
  std::string every;
  // Every byte value from 0 to 255, including NUL and CR, must survive SetBytes unchanged.
  for (int c = 0; c < 256; ++c) every += static_cast<char>(c);
  e.SetBytes(every);
  EXPECT_EQ(e.Bytes(), every);

  const std::vector<std::vector<std::string>> cases = {
      {"a", "b\xE9", ""}, {""}, {"x\r", "\xFF\x80 y"}, {"#Script x()", "{", "", "}"}};
  for (const auto& lines : cases) {
    e.SetLines(lines);
    EXPECT_EQ(e.Lines(), lines);
  }
  e.SetLines({"one", "tw\xF6"});
  // Lines are joined with CRLF and the last line gets no line end.
  EXPECT_EQ(e.Bytes(), "one\r\ntw\xF6");
  EXPECT_EQ(e.LineBytes(1), "tw\xF6");
  // text() decodes the line as Latin-1, so byte 0xF6 becomes U+00F6.
  EXPECT_EQ(e.text(1), QString::fromLatin1("tw\xF6"));
}

TEST(ScriptEditControl, TextPutInByTheProgramCannotBeUndone) {
  ScriptEditControl e;
  e.SetBytes("first");
  e.insertAt("typed ", 0, 0);
  EXPECT_TRUE(e.isUndoAvailable());
  e.SetBytes("second");
  EXPECT_FALSE(e.isUndoAvailable());
  e.undo();
  EXPECT_EQ(e.Bytes(), "second");
}

TEST(ScriptEditControl, CharactersBeyondLatin1CannotBeTypedOrPasted) {
  ScriptEditControl e;
  e.SetBytes("");
  Type(e, QString::fromUtf8("a\xC3\xA9\xE2\x82\xAC"
                            "b"));  // a, é, the euro sign, b
  // é becomes byte 0xE9, the euro sign is dropped and the letters around it stay.
  EXPECT_EQ(e.Bytes(),
            "a\xE9"
            "b");

  auto* mime = new QMimeData;
  mime->setText(QString::fromUtf8("x\xE2\x82\xACy"));
  QApplication::clipboard()->setMimeData(mime);
  // The clipboard holds a euro sign, so the whole paste is refused, not just that character.
  e.paste();
  EXPECT_EQ(e.Bytes(),
            "a\xE9"
            "b");
  QApplication::clipboard()->setText(QString::fromLatin1("\xFC!"));
  e.paste();
  EXPECT_EQ(e.Bytes(),
            "a\xE9"
            "b\xFC!");
}

TEST(ScriptEditControl, BookmarksKeepTheirColumnsAndFollowTheirLines) {
  ScriptEditControl e;
  QSignalSpy changed(&e, &ScriptEditControl::BookmarksChanged);
  e.SetLines({"a", "b", "c", "d"});
  e.AddBookmark(2, 1);
  e.AddBookmark(0, 3);
  EXPECT_EQ(e.Bookmarks(), (std::vector<ScriptEditControl::Bookmark>{{0, 3}, {2, 1}}));
  EXPECT_TRUE(e.HasBookmarkOn(2));
  EXPECT_FALSE(e.HasBookmarkOn(1));
  e.insertAt("new\r\n", 1, 0);  // a line before the second mark moves it down
  EXPECT_EQ(e.Bookmarks(), (std::vector<ScriptEditControl::Bookmark>{{0, 3}, {3, 1}}));
  e.RemoveBookmarksOn(0);
  EXPECT_EQ(e.Bookmarks(), (std::vector<ScriptEditControl::Bookmark>{{3, 1}}));
  e.ClearBookmarks();
  EXPECT_TRUE(e.Bookmarks().empty());
  EXPECT_FALSE(e.HasBookmarkOn(3));
  e.AddBookmark(1, 0);
  e.SetLines({"x"});  // the marks go with the text
  EXPECT_TRUE(e.Bookmarks().empty());
  EXPECT_GE(changed.count(), 6);
}

TEST(ScriptEditControl, TheGutterHidesAndShows) {
  ScriptEditControl e;
  EXPECT_GT(e.marginWidth(ScriptEditControl::kLineNumberMargin), 0);
  // Hiding the gutter sets both the line-number and the bookmark margins to zero width.
  e.SetGutterVisible(false);
  EXPECT_EQ(e.marginWidth(ScriptEditControl::kLineNumberMargin), 0);
  EXPECT_EQ(e.marginWidth(ScriptEditControl::kBookmarkMargin), 0);
  e.SetGutterVisible(true);
  EXPECT_GT(e.marginWidth(ScriptEditControl::kBookmarkMargin), 0);
}

}  // namespace
}  // namespace vespera::ui
