/*
 * Checks typed text against a length and a character set as a QValidator. For Latin-1 fields,
 * refusals within one event-loop turn fold into one queued Refused signal that shows the message
 * box. LimitTyping also puts back the last Latin-1 text after a change that bypassed the
 * validator.
 */
#include "uikit/TypingLimits.h"

#include <QLineEdit>
#include <QMetaObject>
#include <QPointer>
#include <algorithm>
#include <memory>

#include "base/messages/MessageIds.h"
#include "base/messages/Prompter.h"

namespace vespera::ui {

bool IsLatin1(const QString& text) {
  return std::all_of(text.begin(), text.end(), [](QChar c) { return c.unicode() <= 0xFF; });
}

void TellLatin1Refused(int messageId) {
  if (BoxShowing()) return;
  ShowError(messageId);
}

TypingLimit::TypingLimit(int maxLength, Chars chars, QObject* parent)
    : QValidator(parent), maxLength_(maxLength), chars_(chars) {
  if (chars_ == Chars::Latin1) connect(this, &TypingLimit::Refused, this, [] { TellLatin1Refused(); });
}

void TypingLimit::ReportRefusal() const {
  // The flag stops repeated validate calls, made before the queued call runs, from queuing more
  // than one Refused.
  if (refusalPending_) return;
  refusalPending_ = true;
  auto* self = const_cast<TypingLimit*>(this);
  QMetaObject::invokeMethod(
      self,
      [self] {
        self->refusalPending_ = false;
        emit self->Refused();
      },
      Qt::QueuedConnection);
}

QValidator::State TypingLimit::validate(QString& input, int&) const {
  // Length is checked before characters, so an overlong text is refused without the Latin-1
  // message.
  if (maxLength_ > 0 && input.size() > maxLength_) return Invalid;
  for (QChar& c : input) {
    switch (chars_) {
      case Chars::Latin1:
        if (c.unicode() > 0xFF) {
          ReportRefusal();
          return Invalid;
        }
        break;
      case Chars::Decimal:
        if (c < '0' || c > '9') return Invalid;
        break;
      case Chars::Hex:
        // The input is changed in place, so a typed "ab" is accepted as "AB".
        if (c >= 'a' && c <= 'f') c = c.toUpper();
        if (!((c >= '0' && c <= '9') || (c >= 'A' && c <= 'F'))) return Invalid;
        break;
    }
  }
  return Acceptable;
}

void LimitTyping(QLineEdit* field, int maxLength, TypingLimit::Chars chars) {
  auto* limit = new TypingLimit(maxLength, chars, field);
  field->setValidator(limit);
  if (chars != TypingLimit::Chars::Latin1) return;
  // The text the field last held within Latin-1; a text beyond it is
  // replaced by that once the change that brought it has been handled
  // (the validator has told the user then).
  auto held = std::make_shared<QString>(field->text());
  // The limit is the connection's context, so this handler goes away when the validator is
  // deleted.
  QObject::connect(field, &QLineEdit::textChanged, limit, [field, held](const QString& text) {
    if (IsLatin1(text)) {
      *held = text;
      return;
    }
    // Queued so the text is reset after the current change has been handled; the field may be gone
    // by then, and its text is checked again.
    QMetaObject::invokeMethod(
        field, [field = QPointer<QLineEdit>(field), held] {
          if (field && !IsLatin1(field->text())) field->setText(*held);
        },
        Qt::QueuedConnection);
  });
}

}  // namespace vespera::ui
