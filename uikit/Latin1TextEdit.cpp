#include "uikit/Latin1TextEdit.h"

#include <QInputMethodEvent>
#include <QKeyEvent>
#include <QMimeData>
#include <QTextDocument>

namespace vespera::ui {

Latin1TextEdit::Latin1TextEdit(QWidget* parent) : QPlainTextEdit(parent) {}

bool Latin1TextEdit::IsLatin1(const QString& text) {
  for (const QChar c : text)
    if (c.unicode() > 0xFF && c != QChar::ParagraphSeparator && c != QChar::LineSeparator) return false;
  return true;
}

void Latin1TextEdit::SetBytes(const std::string& bytes) {
  setPlainText(QString::fromLatin1(bytes.data(), static_cast<qsizetype>(bytes.size())));
}

std::string Latin1TextEdit::Bytes() const {
  // The raw text: toPlainText would turn non-breaking spaces (byte 0xA0) into blanks.
  QString text = document()->toRawText();
  text.replace(QChar::ParagraphSeparator, QLatin1Char('\n'));
  text.replace(QChar::LineSeparator, QLatin1Char('\n'));
  const QByteArray latin1 = text.toLatin1();
  return std::string(latin1.constData(), static_cast<std::size_t>(latin1.size()));
}

void Latin1TextEdit::keyPressEvent(QKeyEvent* event) {
  if (!event->text().isEmpty() && !IsLatin1(event->text())) {
    event->accept();
    emit Refused();
    return;
  }
  QPlainTextEdit::keyPressEvent(event);
}

void Latin1TextEdit::inputMethodEvent(QInputMethodEvent* event) {
  if (!IsLatin1(event->commitString())) {
    QInputMethodEvent cleared(event->preeditString(), event->attributes());
    QPlainTextEdit::inputMethodEvent(&cleared);
    emit Refused();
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
    emit Refused();
    return;
  }
  // As plain text only: rich text could bring characters of its own.
  insertPlainText(source->text());
}

}  // namespace vespera::ui
