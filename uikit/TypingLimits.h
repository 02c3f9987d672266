// Limits on what a user may type into a field, as validators. A validator
// judges typing only: a text set from code is never cut (QLineEdit's
// maxLength would cut it, and the cut value would be written back).
//
// The one rule of every field that stores an 8-bit text (bytes shown
// through Latin-1: names, object texts, comments, script text): a
// character beyond Latin-1 is refused however it comes (typed, through an
// input method, pasted, dropped, or put in through the accessibility
// interface), the field keeps what it held, and the user is told so by a
// box of the message table (TellLatin1Refused): "Only characters of the
// Latin-1 set can be typed ..." (kMsgLatin1Only), or the field's own
// message. Line edits get the rule from LimitTyping, multi-line texts from
// Latin1TextEdit; the script editor's control and the rule designer's word
// list keep it too.
#pragma once

#include <QValidator>

#include "base/messages/MessageIds.h"

class QLineEdit;

namespace vespera::ui {

// True when every character of `text` is in Latin-1 (up to U+00FF).
bool IsLatin1(const QString& text);

// Tells the user that a field refused characters beyond Latin-1: the box of
// `messageId` through the prompter. A refusal while a box already shows
// (one refusal of a paste seen twice) is not told again.
void TellLatin1Refused(int messageId = kMsgLatin1Only);

class TypingLimit : public QValidator {
  Q_OBJECT

 public:
  enum class Chars {
    Latin1,  // any character an 8-bit text can hold (up to U+00FF)
    Decimal, // digits 0..9
    Hex,     // hexadecimal digits, typed letters become upper case
  };
  // `maxLength` characters at most (0: no limit).
  explicit TypingLimit(int maxLength, Chars chars = Chars::Latin1, QObject* parent = nullptr);
  State validate(QString& input, int& pos) const override;

 signals:
  // Typing or a paste was refused for a character beyond Latin-1 (queued:
  // it comes after the field has undone the change). The validator shows
  // the Latin-1 message on it.
  void Refused();

 private:
  void ReportRefusal() const;

  int maxLength_;
  Chars chars_;
  mutable bool refusalPending_ = false;
};

// Installs a TypingLimit on `field` (owned by the field). With Chars::Latin1
// the field also gives back a text beyond Latin-1 that reached it by a way
// that passes no validator (the accessibility interface's insertion sets
// the whole text): it shows the text it held before again.
void LimitTyping(QLineEdit* field, int maxLength, TypingLimit::Chars chars = TypingLimit::Chars::Latin1);

}  // namespace vespera::ui
