#include "uikit/TypingLimits.h"

#include <QLineEdit>
#include <QMetaObject>

#include "base/messages/MessageIds.h"
#include "base/messages/Prompter.h"

namespace vespera::ui {

TypingLimit::TypingLimit(int maxLength, Chars chars, QObject* parent)
    : QValidator(parent), maxLength_(maxLength), chars_(chars) {
  if (chars_ == Chars::Latin1) connect(this, &TypingLimit::Refused, this, [] { ShowError(kMsgLatin1Only); });
}

void TypingLimit::ReportRefusal() const {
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
        if (c >= 'a' && c <= 'f') c = c.toUpper();
        if (!((c >= '0' && c <= '9') || (c >= 'A' && c <= 'F'))) return Invalid;
        break;
    }
  }
  return Acceptable;
}

void LimitTyping(QLineEdit* field, int maxLength, TypingLimit::Chars chars) {
  field->setValidator(new TypingLimit(maxLength, chars, field));
}

}  // namespace vespera::ui
