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
    if (char* at = Room(size))
      std::memcpy(at, bytes, size);
    else
      spill_.append(bytes, size);
  }
  void Fill(std::size_t count, char c) {
    if (char* at = Room(count))
      std::memset(at, c, count);
    else
      spill_.append(count, c);
  }
  void Put(char c) { Fill(1, c); }
  std::string Take() { return spilled_ ? std::move(spill_) : std::string(local_, size_); }

 private:
  // Room for `count` more bytes in the buffer, or null once the text has moved to `spill_`.
  char* Room(std::size_t count) {
    if (!spilled_ && size_ + count <= sizeof local_) {
      char* at = local_ + size_;
      size_ += count;
      return at;
    }
    Spill();
    return nullptr;
  }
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

// The digits of `magnitude` in decimal or in hexadecimal (letters of the case `upper`), written to
// the end of `digits`; returns where they start.
std::size_t PutDigits(char (&digits)[24], unsigned long long magnitude, bool hex, bool upper) {
  std::size_t first = sizeof digits;
  if (hex) {
    const char* const letters = upper ? "0123456789ABCDEF" : "0123456789abcdef";
    do {
      digits[--first] = letters[magnitude & 15];
      magnitude >>= 4;
    } while (magnitude != 0);
  } else {
    do {
      digits[--first] = static_cast<char>('0' + magnitude % 10);
      magnitude /= 10;
    } while (magnitude != 0);
  }
  return first;
}

void PutNumber(Sink& out, const Conversion& c, bool negative, unsigned long long magnitude) {
  char digits[24];
  const std::size_t first = PutDigits(digits, magnitude, c.letter == 'x' || c.letter == 'X', c.letter == 'X');
  // A precision of 0 writes no digit for the value 0.
  const std::size_t n = c.precision == 0 && magnitude == 0 ? 0 : sizeof digits - first;
  const std::size_t sign = negative ? 1 : 0;
  const std::size_t width = c.width > 0 ? static_cast<std::size_t>(c.width) : 0;
  std::size_t zeros = c.precision > 0 && static_cast<std::size_t>(c.precision) > n ? c.precision - n : 0;
  // The "0" flag fills the width with zeros behind the sign, unless a precision is given.
  if (c.zero && !c.left && c.precision < 0 && width > sign + n) zeros = width - sign - n;
  const std::size_t size = sign + zeros + n;
  if (!c.left && size < width) out.Fill(width - size, ' ');
  if (negative) out.Put('-');
  out.Fill(zeros, '0');
  out.Append(digits + sizeof digits - n, n);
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

// `magnitude` as "%0<width>d" (with the sign) or "%0<width>X" writes it.
void AppendNumber(std::string& out, bool negative, unsigned long long magnitude, bool hex, int width) {
  char digits[24];
  const std::size_t first = PutDigits(digits, magnitude, hex, true);
  const std::size_t n = sizeof digits - first;
  const std::size_t sign = negative ? 1 : 0;
  const std::size_t wanted = width > 0 ? static_cast<std::size_t>(width) : 0;
  if (negative) out += '-';
  if (wanted > sign + n) out.append(wanted - sign - n, '0');
  out.append(digits + first, n);
}

}  // namespace

void AppendDecimal(std::string& out, long long value, int width) {
  const bool negative = value < 0;
  const unsigned long long magnitude =
      negative ? 0ull - static_cast<unsigned long long>(value) : static_cast<unsigned long long>(value);
  AppendNumber(out, negative, magnitude, false, width);
}

void AppendHex(std::string& out, unsigned long long value, int width) { AppendNumber(out, false, value, true, width); }

int HexDigit(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  return -1;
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

namespace {

std::string ShownExcept(std::string_view text, bool lines) {
  std::string shown;
  shown.reserve(text.size());
  for (const char c : text) {
    const auto byte = static_cast<unsigned char>(c);
    if ((byte < 0x20 || byte == 0x7F) && !(lines && (c == '\n' || c == '\t'))) {
      shown += "\\x";
      AppendHex(shown, byte, 2);
    } else {
      shown += c;
    }
  }
  return shown;
}

}  // namespace

std::string Shown(std::string_view text) { return ShownExcept(text, false); }

std::string InAngles(std::string_view text) {
  // Appended in place: a literal put before a temporary string makes GCC's optimiser see an
  // overlapping copy.
  std::string out(1, '<');
  out += Shown(text);
  out += '>';
  return out;
}

std::string ShownLines(std::string_view text) {
  for (const char c : text)
    if ((static_cast<unsigned char>(c) < 0x20 && c != '\n' && c != '\t') || c == 0x7F) return ShownExcept(text, true);
  return std::string(text);
}

}  // namespace zetra
