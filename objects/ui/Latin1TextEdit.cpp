/*
 * Filters typing and pasting into a plain text field. Admissible keeps only what Latin-1 holds and
 * what fits the byte limit, and both the key handler and the paste path insert only its result.
 */
#include "objects/ui/Latin1TextEdit.h"

#include <QKeyEvent>
#include <QMimeData>
#include <QTextCursor>

namespace vespera::ui {

Latin1TextEdit::Latin1TextEdit(int maxLength, QWidget* parent) : QPlainTextEdit(parent), maxLength_(maxLength) {}

QString Latin1TextEdit::Admissible(const QString& typed) const {
  QString kept;
  for (QChar c : typed) {
    if (c == QChar::ParagraphSeparator || c == QChar::LineSeparator) c = '\n';
    // Unicode line and paragraph separators become line feeds; carriage returns and characters
    // above 0xFF are dropped.
    if (c.unicode() <= 0xFF && c != '\r') kept.append(c);
  }
  // Lines are stored with a line feed alone: the text's length is its stored length.
  const int selected = textCursor().selectedText().size();
  // The selection will be replaced, so it counts as room: with a limit of 10, a text of 8 and 3
  // characters selected, 5 characters fit.
  const int room = maxLength_ - (static_cast<int>(toPlainText().size()) - selected);
  if (kept.size() > room) kept.truncate(std::max(room, 0));
  return kept;
}

void Latin1TextEdit::keyPressEvent(QKeyEvent* event) {
  const QString text = event->text();
  const bool newline = event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter;
  if (!isReadOnly() && (newline || (!text.isEmpty() && text.at(0).isPrint()))) {
    const QString kept = Admissible(newline ? QString("\n") : text);
    // A key with nothing admissible is swallowed.
    if (kept.isEmpty()) return;
    // Typed text that filtering changed is inserted in its filtered form. Return, Enter, unchanged
    // text, non-printable keys and a read-only field all go through the normal handling.
    if (!newline && kept != text) {
      insertPlainText(kept);
      return;
    }
  }
  QPlainTextEdit::keyPressEvent(event);
}

void Latin1TextEdit::insertFromMimeData(const QMimeData* source) {
  if (!source->hasText()) return;
  insertPlainText(Admissible(source->text()));
}

}  // namespace vespera::ui
