/*
 * Keeps an 8-bit text editor to Latin-1 characters. Keys, input-method commits and pasted or
 * dropped text that hold a character above 0xFF are refused before they reach the document.
 * Anything that gets in another way is noted by CheckAdded while contentsChange runs, then deleted
 * by TakeOutBeyondLatin1 when textChanged fires. Each refusal shows the chosen message through
 * TellLatin1Refused and then emits Refused.
 */
#include "uikit/Latin1TextEdit.h"

#include <QInputMethodEvent>
#include <QKeyEvent>
#include <QMimeData>
#include <QTextBlock>
#include <QTextDocument>
#include <algorithm>

#include "uikit/TypingLimits.h"

namespace vespera::ui {

namespace {

// The document stores its line breaks as these two separators, both above 0xFF. Because they stand
// for a line feed, they count as Latin-1.
bool IsLineBreak(QChar c) { return c == QChar::ParagraphSeparator || c == QChar::LineSeparator; }

}  // namespace

Latin1TextEdit::Latin1TextEdit(QWidget* parent) : QPlainTextEdit(parent), refusalMessage_(kMsgLatin1Only) {
  connect(document(), &QTextDocument::contentsChange, this,
          [this](int from, int, int added) { CheckAdded(from, added); });
  // Made first, so that the window's own handlers of a change find the
  // characters taken out already.
  connect(this, &QPlainTextEdit::textChanged, this, [this] {
    if (beyondLatin1Added_) TakeOutBeyondLatin1();
  });
}

bool Latin1TextEdit::IsLatin1(const QString& text) {
  for (const QChar c : text)
    if (c.unicode() > 0xFF && !IsLineBreak(c)) return false;
  return true;
}

void Latin1TextEdit::SetBytes(const std::string& bytes) {
  setPlainText(QString::fromLatin1(bytes.data(), static_cast<qsizetype>(bytes.size())));
}

std::string Latin1TextEdit::Bytes() const {
  // The raw text: toPlainText would turn non-breaking spaces (byte 0xA0) into blanks.
  QString text = document()->toRawText();
  // Both separators become '\n', so each line break comes back as a single line-feed byte.
  text.replace(QChar::ParagraphSeparator, QLatin1Char('\n'));
  text.replace(QChar::LineSeparator, QLatin1Char('\n'));
  const QByteArray latin1 = text.toLatin1();
  return std::string(latin1.constData(), static_cast<std::size_t>(latin1.size()));
}

void Latin1TextEdit::Refuse() {
  TellLatin1Refused(refusalMessage_);
  emit Refused();
}

void Latin1TextEdit::CheckAdded(int from, int added) {
  // Deletions and changes of format only add no characters, so there is nothing to check.
  if (added <= 0) return;
  // Only noted here: the document is still making its change.
  const int end = document()->characterCount() - 1;
  QTextCursor range(document());
  // Both ends are clamped to the last position, so a range that runs past the end still gives a
  // valid cursor.
  range.setPosition(std::min(from, end));
  range.setPosition(std::min(from + added, end), QTextCursor::KeepAnchor);
  if (!IsLatin1(range.selectedText())) beyondLatin1Added_ = true;
}

void Latin1TextEdit::TakeOutBeyondLatin1() {
  // The flag is cleared first because the deletions below emit textChanged again, and with the
  // flag down that call does nothing.
  beyondLatin1Added_ = false;
  QTextCursor cursor(document());
  // One edit block makes all the deletions a single undo step.
  cursor.beginEditBlock();
  for (QTextBlock block = document()->firstBlock(); block.isValid(); block = block.next()) {
    const QString text = block.text();
    // The loop walks backwards so that deleting character i does not move the characters still to
    // be checked.
    for (int i = static_cast<int>(text.size()) - 1; i >= 0; --i) {
      if (text[i].unicode() <= 0xFF || IsLineBreak(text[i])) continue;
      cursor.setPosition(block.position() + i);
      cursor.deleteChar();
    }
  }
  cursor.endEditBlock();
  // Refuse runs once per cleanup, however many characters were taken out.
  Refuse();
}

void Latin1TextEdit::keyPressEvent(QKeyEvent* event) {
  if (!event->text().isEmpty() && !IsLatin1(event->text())) {
    event->accept();
    Refuse();
    return;
  }
  QPlainTextEdit::keyPressEvent(event);
}

void Latin1TextEdit::inputMethodEvent(QInputMethodEvent* event) {
  if (!IsLatin1(event->commitString())) {
    // The commit is dropped, but the preedit and its attributes are kept, so text still being
    // composed stays on show.
    QInputMethodEvent cleared(event->preeditString(), event->attributes());
    QPlainTextEdit::inputMethodEvent(&cleared);
    Refuse();
    return;
  }
  QPlainTextEdit::inputMethodEvent(event);
}

bool Latin1TextEdit::canInsertFromMimeData(const QMimeData* source) const {
  return source->hasText() && QPlainTextEdit::canInsertFromMimeData(source);
}

void Latin1TextEdit::insertFromMimeData(const QMimeData* source) {
  if (!source->hasText()) return;
  if (!IsLatin1(source->text())) {
    Refuse();
    return;
  }
  // As plain text only: rich text could bring characters of its own.
  insertPlainText(source->text());
}

}  // namespace vespera::ui
