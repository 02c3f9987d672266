#include "zetra/core/TextFormat.h"

#include <cstdarg>
#include <cstdio>
#include <cstring>

namespace zetra {
namespace {

// One conversion of a format: flags, width, precision, length and letter.
struct Conversion {
  bool left = false;   // "-"
  bool zero = false;   // "0"
  int width = 0;
  int precision = -1;  // none
  char length = 0;     // 0, 'l' (also "ll") or 'z'
  bool longLong = false;
  char letter = 0;
};

// Reads the conversion after a "%" at `p`; false for anything the quick
// formatter leaves to the C library (other flags, "*", other letters).
bool ReadConversion(const char*& p, Conversion& c) {
  for (;; ++p) {
    if (*p == '-') c.left = true;
    else if (*p == '0') c.zero = true;
    else break;
  }
  while (*p >= '0' && *p <= '9') c.width = c.width * 10 + (*p++ - '0');
  if (*p == '.') {
    ++p;
    c.precision = 0;
    while (*p >= '0' && *p <= '9') c.precision = c.precision * 10 + (*p++ - '0');
  }
  if (*p == 'l') {
    c.length = 'l';
    if (*++p == 'l') {
      c.longLong = true;
      ++p;
    }
  } else if (*p == 'z') {
    c.length = 'z';
    ++p;
  }
  c.letter = *p;
  if (c.letter == 0) return false;
  ++p;
  switch (c.letter) {
    case 's':
    case 'c': return !c.zero && c.length == 0 && (c.letter == 's' || c.precision < 0);
    case 'd':
    case 'i':
    case 'u':
    case 'x':
    case 'X': return true;
    case '%': return !c.left && !c.zero && c.width == 0 && c.precision < 0 && c.length == 0;
    default: return false;
  }
}

// Whether every conversion of `format` is one the quick formatter writes.
bool QuickFormat(const char* format) {
  for (const char* p = format; (p = std::strchr(p, '%')) != nullptr;) {
    ++p;
    Conversion c;
    if (!ReadConversion(p, c)) return false;
  }
  return true;
}

// `body` padded with blanks to the width.
void PutField(std::string& out, const Conversion& c, const char* body, std::size_t size) {
  const std::size_t width = c.width > 0 ? static_cast<std::size_t>(c.width) : 0;
  if (!c.left && size < width) out.append(width - size, ' ');
  out.append(body, size);
  if (c.left && size < width) out.append(width - size, ' ');
}

void PutNumber(std::string& out, const Conversion& c, bool negative, unsigned long long magnitude) {
  char digits[24];
  std::size_t n = 0;
  const bool upper = c.letter == 'X';
  const unsigned base = (c.letter == 'x' || c.letter == 'X') ? 16 : 10;
  do {
    const unsigned d = static_cast<unsigned>(magnitude % base);
    digits[n++] = static_cast<char>(d < 10 ? '0' + d : (upper ? 'A' : 'a') + d - 10);
    magnitude /= base;
  } while (magnitude != 0);
  // A precision of 0 writes no digit for the value 0.
  if (c.precision == 0 && n == 1 && digits[0] == '0') n = 0;
  const std::size_t sign = negative ? 1 : 0;
  const std::size_t width = c.width > 0 ? static_cast<std::size_t>(c.width) : 0;
  std::size_t zeros = c.precision > 0 && static_cast<std::size_t>(c.precision) > n ? c.precision - n : 0;
  // The "0" flag fills the width with zeros behind the sign, unless a precision is given.
  if (c.zero && !c.left && c.precision < 0 && width > sign + n) zeros = width - sign - n;
  const std::size_t size = sign + zeros + n;
  if (!c.left && size < width) out.append(width - size, ' ');
  if (negative) out += '-';
  out.append(zeros, '0');
  while (n > 0) out += digits[--n];
  if (c.left && size < width) out.append(width - size, ' ');
}

// Writes `format` with `args` into `out`; every conversion is one QuickFormat accepts.
void FormatQuickly(std::string& out, const char* format, va_list args) {
  const char* p = format;
  while (*p) {
    const char* percent = std::strchr(p, '%');
    if (!percent) {
      out.append(p);
      return;
    }
    out.append(p, static_cast<std::size_t>(percent - p));
    p = percent + 1;
    Conversion c;
    ReadConversion(p, c);
    switch (c.letter) {
      case '%': out += '%'; break;
      case 'c': {
        const char ch = static_cast<char>(va_arg(args, int));
        PutField(out, c, &ch, 1);
        break;
      }
      case 's': {
        const char* s = va_arg(args, const char*);
        if (!s) s = "(null)";
        std::size_t size = c.precision >= 0 ? strnlen(s, static_cast<std::size_t>(c.precision)) : std::strlen(s);
        PutField(out, c, s, size);
        break;
      }
      case 'd':
      case 'i': {
        long long v;
        if (c.length == 'z') v = static_cast<long long>(va_arg(args, std::ptrdiff_t));
        else if (c.longLong) v = va_arg(args, long long);
        else if (c.length == 'l') v = va_arg(args, long);
        else v = va_arg(args, int);
        const bool negative = v < 0;
        const unsigned long long magnitude =
            negative ? 0ull - static_cast<unsigned long long>(v) : static_cast<unsigned long long>(v);
        PutNumber(out, c, negative, magnitude);
        break;
      }
      default: {  // u, x, X
        unsigned long long v;
        if (c.length == 'z') v = va_arg(args, std::size_t);
        else if (c.longLong) v = va_arg(args, unsigned long long);
        else if (c.length == 'l') v = va_arg(args, unsigned long);
        else v = va_arg(args, unsigned);
        PutNumber(out, c, false, v);
      }
    }
  }
}

}  // namespace

std::string Format(const char* format, ...) {
  va_list args;
  va_start(args, format);
  std::string text;
  // The formats of the listings use a handful of conversions; those are
  // written here directly, anything else goes through the C library.
  if (QuickFormat(format)) {
    FormatQuickly(text, format, args);
    va_end(args);
    return text;
  }
  // Most lines fit a small buffer: one formatting pass then; a longer text is formatted again.
  char buffer[256];
  va_list copy;
  va_copy(copy, args);
  const int needed = std::vsnprintf(buffer, sizeof buffer, format, copy);
  va_end(copy);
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
