// Limits on what a user may type into a field, as validators. A validator
// judges typing only: a text set from code is never cut (QLineEdit's
// maxLength would cut it, and the cut value would be written back).
// A field of 8-bit text refuses characters beyond Latin-1 with the same
// message everywhere ("Only characters of the Latin-1 set can be typed
// ..."), shown once the refused typing or paste has been undone.
#pragma once

#include <QValidator>

class QLineEdit;

namespace vespera::ui {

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

// Installs a TypingLimit on `field` (owned by the field).
void LimitTyping(QLineEdit* field, int maxLength, TypingLimit::Chars chars = TypingLimit::Chars::Latin1);

}  // namespace vespera::ui
