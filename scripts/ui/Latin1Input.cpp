#include "scripts/ui/Latin1Input.h"

#include <algorithm>

namespace vespera::ui {

bool IsLatin1(const QString& text) {
  return std::all_of(text.begin(), text.end(), [](QChar c) { return c.unicode() < 256; });
}

QValidator::State Latin1Validator::validate(QString& input, int&) const {
  return IsLatin1(input) ? Acceptable : Invalid;
}

}  // namespace vespera::ui
