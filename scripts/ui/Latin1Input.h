// Script text is 8-bit and shown through Latin-1: fields that take words or
// text for it refuse characters beyond U+00FF while they are typed, with
// the message every 8-bit field shows (uikit/TypingLimits.h, which also
// holds IsLatin1 and the telling of a refusal).
#pragma once

#include "uikit/TypingLimits.h"

namespace vespera::ui {

class Latin1Validator : public TypingLimit {
 public:
  explicit Latin1Validator(QObject* parent = nullptr) : TypingLimit(0, Chars::Latin1, parent) {}
};

}  // namespace vespera::ui
