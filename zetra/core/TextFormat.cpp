#include "zetra/core/TextFormat.h"

#include <cstdarg>
#include <cstdio>

namespace zetra {

std::string Format(const char* format, ...) {
  // Most lines fit a small buffer: one formatting pass then; a longer text is formatted again.
  char buffer[256];
  va_list args;
  va_start(args, format);
  va_list copy;
  va_copy(copy, args);
  const int needed = std::vsnprintf(buffer, sizeof buffer, format, copy);
  va_end(copy);
  std::string text;
  if (needed > 0 && static_cast<std::size_t>(needed) < sizeof buffer) {
    text.assign(buffer, static_cast<std::size_t>(needed));
  } else if (needed > 0) {
    text.resize(static_cast<std::size_t>(needed) + 1);
    std::vsnprintf(text.data(), text.size(), format, args);
    text.resize(static_cast<std::size_t>(needed));
  }
  va_end(args);
  return text;
}

}  // namespace zetra
