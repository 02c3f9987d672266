// Script text is 8-bit and shown through Latin-1: fields that take words or
// text for it refuse characters beyond U+00FF while they are typed, with
// the message every 8-bit field shows (uikit/TypingLimits.h).
#pragma once

#include "uikit/TypingLimits.h"

namespace vespera::ui {

class Latin1Validator : public TypingLimit {
 public:
  explicit Latin1Validator(QObject* parent = nullptr) : TypingLimit(0, Chars::Latin1, parent) {}
};

// True when every character of `text` is Latin-1.
bool IsLatin1(const QString& text);

}  // namespace vespera::ui
