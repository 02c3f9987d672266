/*
 * Caps an 8-bit text editor at maxBytes_ bytes. Room counts what fits once the selection is
 * replaced. Typed printable keys, newlines and pasted text are dropped whole when they need more
 * than that.
 */
#include "objects/ui/CappedTextEdit.h"

#include <QKeyEvent>
#include <QMimeData>
#include <QTextCursor>

namespace vespera::ui {

CappedTextEdit::CappedTextEdit(int maxBytes, QWidget* parent) : Latin1TextEdit(parent), maxBytes_(maxBytes) {}

int CappedTextEdit::Room() const {
  const int selected = static_cast<int>(textCursor().selectedText().size());
  // With a cap of 10, 8 bytes held and 3 selected, Room is 10 − (8 − 3) = 5.
  return maxBytes_ - (static_cast<int>(Bytes().size()) - selected);
}

void CappedTextEdit::keyPressEvent(QKeyEvent* event) {
  const bool newline = event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter;
  const int adds = newline ? 1 : static_cast<int>(event->text().size());
  if (!isReadOnly() && adds > 0 && (newline || event->text().at(0).isPrint()) && adds > Room()) {
    event->accept();
    return;
  }
  Latin1TextEdit::keyPressEvent(event);
}

void CappedTextEdit::insertFromMimeData(const QMimeData* source) {
  if (source->hasText() && source->text().size() > Room()) return;
  Latin1TextEdit::insertFromMimeData(source);
}

}  // namespace vespera::ui
