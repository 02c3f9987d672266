/*
 * Converts between UTF-8, Latin-1 and Windows-1252 bytes. SequenceLength is the one UTF-8 decoder:
 * validation, counting, prefixes and both Latin-1 conversions step through the text by the length
 * it returns, and AppendUtf8 is the one encoder. DecodeTextFile tries UTF-8 first and reads the
 * whole file as Windows-1252 only when that fails.
 */
#include "base/text/TextCodec.h"

#include <cstdint>

namespace vespera {

namespace {

// U+0080..U+009F of Windows-1252; 0 marks the unassigned bytes.
constexpr char16_t kCp1252High[32] = {
    0x20AC, 0,      0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021, 0x02C6, 0x2030, 0x0160,
    0x2039, 0x0152, 0,      0x017D, 0,      0,      0x2018, 0x2019, 0x201C, 0x201D, 0x2022,
    0x2013, 0x2014, 0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0,      0x017E, 0x0178};

// Writes 1 to 3 bytes; every caller here passes a value below U+10000, so no 4-byte form is
// needed.
void AppendUtf8(std::string& out, char32_t cp) {
  if (cp < 0x80) {
    out += static_cast<char>(cp);
  } else if (cp < 0x800) {
    out += static_cast<char>(0xC0 | (cp >> 6));
    out += static_cast<char>(0x80 | (cp & 0x3F));
  } else {
    out += static_cast<char>(0xE0 | (cp >> 12));
    out += static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
    out += static_cast<char>(0x80 | (cp & 0x3F));
  }
}

// Length of the UTF-8 sequence that starts at s[i], or 0 when it is malformed.
std::size_t SequenceLength(std::string_view s, std::size_t i) {
  const auto b = [&](std::size_t k) { return static_cast<std::uint8_t>(s[k]); };
  const std::uint8_t c = b(i);
  if (c < 0x80) return 1;
  std::size_t len;
  char32_t cp;
  if ((c & 0xE0) == 0xC0) {
    len = 2;
    cp = c & 0x1F;
  } else if ((c & 0xF0) == 0xE0) {
    len = 3;
    cp = c & 0x0F;
  } else if ((c & 0xF8) == 0xF0) {
    len = 4;
    cp = c & 0x07;
  } else {
    return 0;
  }
  // A sequence cut off by the end of the text is malformed.
  if (i + len > s.size()) return 0;
  for (std::size_t k = 1; k < len; ++k) {
    if ((b(i + k) & 0xC0) != 0x80) return 0;
    cp = (cp << 6) | (b(i + k) & 0x3F);
  }
  // kMin rejects overlong forms: C0 AF decodes to 0x2F, which is below 0x80 for length 2, so it
  // gives 0, while C3 A9 gives 0xE9 and length 2.
  static constexpr char32_t kMin[5] = {0, 0, 0x80, 0x800, 0x10000};
  if (cp < kMin[len] || cp > 0x10FFFF || (cp >= 0xD800 && cp <= 0xDFFF)) return 0;
  return len;
}

}  // namespace

bool IsValidUtf8(std::string_view s) {
  for (std::size_t i = 0; i < s.size();) {
    const std::size_t len = SequenceLength(s, i);
    if (len == 0) return false;
    i += len;
  }
  return true;
}

std::string Cp1252ToUtf8(std::string_view s) {
  std::string out;
  out.reserve(s.size() + s.size() / 2);
  for (char ch : s) {
    const auto c = static_cast<std::uint8_t>(ch);
    // Bytes 0x80 to 0x9F go through the table; from 0xA0 up Windows-1252 agrees with Latin-1, so
    // the byte is the code point.
    if (c < 0x80) {
      out += ch;
    } else if (c < 0xA0) {
      const char16_t mapped = kCp1252High[c - 0x80];
      // The five bytes Windows-1252 leaves unassigned read as the C1
      // controls of the same number, so that saving writes them back.
      AppendUtf8(out, mapped ? mapped : static_cast<char16_t>(c));
    } else {
      AppendUtf8(out, c);
    }
  }
  return out;
}

std::string DecodeTextFile(std::string_view bytes) {
  // The mark goes in both cases, also when the rest is then read as Windows-1252.
  if (bytes.substr(0, 3) == "\xEF\xBB\xBF") bytes.remove_prefix(3);
  if (IsValidUtf8(bytes)) return std::string(bytes);
  return Cp1252ToUtf8(bytes);
}

std::string Utf8Prefix(std::string_view s, std::size_t maxChars) {
  std::size_t i = 0;
  // A well-formed sequence is taken whole, so the prefix never splits one: "h\xC3\xA9llo" with 2
  // gives "h\xC3\xA9".
  for (std::size_t n = 0; n < maxChars && i < s.size(); ++n) {
    const std::size_t len = SequenceLength(s, i);
    i += len == 0 ? 1 : len;  // a stray byte counts as one character
  }
  return std::string(s.substr(0, i));
}

std::size_t Utf8Length(std::string_view s) {
  std::size_t n = 0;
  for (std::size_t i = 0; i < s.size(); ++n) {
    const std::size_t len = SequenceLength(s, i);
    i += len == 0 ? 1 : len;
  }
  return n;
}

std::string Latin1ToUtf8(std::string_view s) {
  std::string out;
  out.reserve(s.size() + s.size() / 4);
  for (char ch : s) AppendUtf8(out, static_cast<std::uint8_t>(ch));
  return out;
}

std::optional<std::string> Utf8ToLatin1(std::string_view s) {
  std::string out;
  out.reserve(s.size());
  for (std::size_t i = 0; i < s.size();) {
    const std::size_t len = SequenceLength(s, i);
    const auto c = static_cast<std::uint8_t>(s[i]);
    // With overlongs rejected, a two-byte lead of at most C3 can only be C2 or C3, which carry
    // U+0080 to U+00FF.
    if (len == 1) {
      out += s[i];
    } else if (len == 2 && c <= 0xC3) {  // U+0080..U+00FF
      out += static_cast<char>(((c & 0x1F) << 6) | (static_cast<std::uint8_t>(s[i + 1]) & 0x3F));
    } else {
      // Longer characters and malformed bytes (length 0) both end here.
      return std::nullopt;
    }
    i += len;
  }
  return out;
}

std::string NameForMessage(std::string_view name) {
  static constexpr char kDigits[] = "0123456789ABCDEF";
  std::string shown;
  shown.reserve(name.size());
  for (const char ch : name) {
    const auto c = static_cast<unsigned char>(ch);
    // Escaped before the Latin-1 conversion; the escape is ASCII and passes through unchanged, so
    // CR becomes \x0D and 0xE9 becomes C3 A9.
    if (c < 0x20 || c == 0x7F) {
      shown += "\\x";
      shown += kDigits[c >> 4];
      shown += kDigits[c & 15];
    } else {
      shown += ch;
    }
  }
  return Latin1ToUtf8(shown);
}

std::string Utf8ToLatin1Lossy(std::string_view s) {
  std::string out;
  out.reserve(s.size());
  for (std::size_t i = 0; i < s.size();) {
    const std::size_t len = SequenceLength(s, i);
    const auto c = static_cast<std::uint8_t>(s[i]);
    // A valid character beyond U+00FF gives one "?" for its whole sequence, a stray byte one "?"
    // for itself.
    if (len == 1)
      out += s[i];
    else if (len == 2 && c <= 0xC3)
      out += static_cast<char>(((c & 0x1F) << 6) | (static_cast<std::uint8_t>(s[i + 1]) & 0x3F));
    else
      out += '?';
    // A malformed byte advances by one, so the loop always moves on.
    i += len == 0 ? 1 : len;
  }
  return out;
}

}  // namespace vespera
