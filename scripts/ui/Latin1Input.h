// Script text is 8-bit and shown through Latin-1: fields that take words or
// text for it refuse characters beyond U+00FF while they are typed.
#pragma once

#include <QValidator>

namespace vespera::ui {

class Latin1Validator : public QValidator {
 public:
  using QValidator::QValidator;
  State validate(QString& input, int& pos) const override;
};

// True when every character of `text` is Latin-1.
bool IsLatin1(const QString& text);

}  // namespace vespera::ui
