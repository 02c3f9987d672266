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

// The text being formatted: in a buffer on the stack while it fits, so that a line costs one
// allocation (none for a short text) however many pieces it is built of.
class Sink {
 public:
  void Append(const char* bytes, std::size_t size) {
    if (!spilled_ && size_ + size <= sizeof local_) {
      std::memcpy(local_ + size_, bytes, size);
      size_ += size;
      return;
    }
    Spill();
    spill_.append(bytes, size);
  }
  void Fill(std::size_t count, char c) {
    if (!spilled_ && size_ + count <= sizeof local_) {
      std::memset(local_ + size_, c, count);
      size_ += count;
      return;
    }
    Spill();
    spill_.append(count, c);
  }
  void Put(char c) { Fill(1, c); }
  std::string Take() { return spilled_ ? std::move(spill_) : std::string(local_, size_); }

 private:
  void Spill() {
    if (spilled_) return;
    spill_.reserve(2 * sizeof local_);
    spill_.assign(local_, size_);
    spilled_ = true;
  }

  char local_[240];
  std::size_t size_ = 0;
  bool spilled_ = false;
  std::string spill_;
};

// `body` padded with blanks to the width.
void PutField(Sink& out, const Conversion& c, const char* body, std::size_t size) {
  const std::size_t width = c.width > 0 ? static_cast<std::size_t>(c.width) : 0;
  if (!c.left && size < width) out.Fill(width - size, ' ');
  out.Append(body, size);
  if (c.left && size < width) out.Fill(width - size, ' ');
}

void PutNumber(Sink& out, const Conversion& c, bool negative, unsigned long long magnitude) {
  char digits[24];
  std::size_t n = 0;
  const bool upper = c.letter == 'X';
  if (c.letter == 'x' || c.letter == 'X') {
    const char* const letters = upper ? "0123456789ABCDEF" : "0123456789abcdef";
    do {
      digits[n++] = letters[magnitude & 15];
      magnitude >>= 4;
    } while (magnitude != 0);
  } else {
    do {
      digits[n++] = static_cast<char>('0' + magnitude % 10);
      magnitude /= 10;
    } while (magnitude != 0);
  }
  // A precision of 0 writes no digit for the value 0.
  if (c.precision == 0 && n == 1 && digits[0] == '0') n = 0;
  const std::size_t sign = negative ? 1 : 0;
  const std::size_t width = c.width > 0 ? static_cast<std::size_t>(c.width) : 0;
  std::size_t zeros = c.precision > 0 && static_cast<std::size_t>(c.precision) > n ? c.precision - n : 0;
  // The "0" flag fills the width with zeros behind the sign, unless a precision is given.
  if (c.zero && !c.left && c.precision < 0 && width > sign + n) zeros = width - sign - n;
  const std::size_t size = sign + zeros + n;
  char text[64];
  std::size_t at = 0;
  if (negative) text[at++] = '-';
  if (zeros + n + at > sizeof text) {  // a width this large comes only from a strange format
    if (!c.left && size < width) out.Fill(width - size, ' ');
    if (negative) out.Put('-');
    out.Fill(zeros, '0');
    while (n > 0) out.Put(digits[--n]);
    if (c.left && size < width) out.Fill(width - size, ' ');
    return;
  }
  std::memset(text + at, '0', zeros);
  at += zeros;
  while (n > 0) text[at++] = digits[--n];
  if (!c.left && size < width) out.Fill(width - size, ' ');
  out.Append(text, at);
  if (c.left && size < width) out.Fill(width - size, ' ');
}

// Writes `format` with `args` into `out`, in one pass; false, at the first conversion the quick
// formatter leaves to the C library, with `out` incomplete.
bool FormatQuickly(Sink& out, const char* format, va_list args) {
  const char* p = format;
  while (*p) {
    const char* percent = std::strchr(p, '%');
    if (!percent) {
      out.Append(p, std::strlen(p));
      return true;
    }
    out.Append(p, static_cast<std::size_t>(percent - p));
    p = percent + 1;
    Conversion c;
    if (!ReadConversion(p, c)) return false;
    switch (c.letter) {
      case '%': out.Put('%'); break;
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
  return true;
}

// The digits of `magnitude`, last digit first.
std::size_t Digits(char (&digits)[24], unsigned long long magnitude, unsigned base) {
  std::size_t n = 0;
  do {
    const unsigned d = static_cast<unsigned>(magnitude % base);
    digits[n++] = static_cast<char>(d < 10 ? '0' + d : 'A' + d - 10);
    magnitude /= base;
  } while (magnitude != 0);
  return n;
}

void AppendDigits(std::string& out, bool negative, const char (&digits)[24], std::size_t n, int width) {
  const std::size_t sign = negative ? 1 : 0;
  const std::size_t wanted = width > 0 ? static_cast<std::size_t>(width) : 0;
  const std::size_t zeros = wanted > sign + n ? wanted - sign - n : 0;
  char text[64];
  if (sign + zeros + n > sizeof text) {  // only a very wide field
    if (negative) out += '-';
    out.append(zeros, '0');
    while (n > 0) out += digits[--n];
    return;
  }
  std::size_t at = 0;
  if (negative) text[at++] = '-';
  for (std::size_t k = 0; k < zeros; ++k) text[at++] = '0';
  while (n > 0) text[at++] = digits[--n];
  out.append(text, at);
}

}  // namespace

void AppendDecimal(std::string& out, long long value, int width) {
  const bool negative = value < 0;
  const unsigned long long magnitude =
      negative ? 0ull - static_cast<unsigned long long>(value) : static_cast<unsigned long long>(value);
  char digits[24];
  const std::size_t n = Digits(digits, magnitude, 10);
  AppendDigits(out, negative, digits, n, width);
}

void AppendHex(std::string& out, unsigned long long value, int width) {
  char digits[24];
  const std::size_t n = Digits(digits, value, 16);
  AppendDigits(out, false, digits, n, width);
}

std::string Format(const char* format, ...) {
  va_list args;
  va_start(args, format);
  va_list copy;
  va_copy(copy, args);
  // The formats of the listings use a handful of conversions; those are
  // written here directly, anything else goes through the C library.
  {
    Sink sink;
    if (FormatQuickly(sink, format, args)) {
      va_end(copy);
      va_end(args);
      return sink.Take();
    }
  }
  va_end(args);
  // Most lines fit a small buffer: one formatting pass then; a longer text is formatted again.
  std::string text;
  char buffer[256];
  va_list again;
  va_copy(again, copy);
  const int needed = std::vsnprintf(buffer, sizeof buffer, format, again);
  va_end(again);
  if (needed > 0 && static_cast<std::size_t>(needed) < sizeof buffer) {
    text.assign(buffer, static_cast<std::size_t>(needed));
  } else if (needed > 0) {
    text.resize(static_cast<std::size_t>(needed) + 1);
    std::vsnprintf(text.data(), text.size(), format, copy);
    text.resize(static_cast<std::size_t>(needed));
  }
  va_end(copy);
  return text;
}

}  // namespace zetra
