/*
 * Tells whether a text holds only characters up to U+00FF; empty text passes.
 */
#include "scripts/ui/Latin1Input.h"

#include <algorithm>

namespace vespera::ui {

bool IsLatin1(const QString& text) {
  return std::all_of(text.begin(), text.end(), [](QChar c) { return c.unicode() < 256; });
}

}  // namespace vespera::ui
