#include "zetra/script/TextEscapes.h"

#include <cstdint>

#include "zetra/core/TextFormat.h"

namespace zetra {

std::optional<TextEscape> EscapeAt(std::string_view text) {
  if (text.size() < 2 || text[0] != '\\') return std::nullopt;
  if (text[1] == 'n') return TextEscape{'\n', 2};
  if (text[1] == 'f') return TextEscape{'>', 2};
  if (text.size() >= 5 && text[1] == '0' && text[2] == 'x' && HexDigit(text[3]) >= 0 && HexDigit(text[4]) >= 0)
    return TextEscape{static_cast<char>(HexDigit(text[3]) << 4 | HexDigit(text[4])), 5};
  return std::nullopt;
}

std::string TextBytes(std::string_view written) {
  std::string bytes;
  bytes.reserve(written.size());
  for (std::size_t k = 0; k < written.size();) {
    if (written[k] != '\\') {
      bytes += written[k++];
    } else if (const std::optional<TextEscape> escape = EscapeAt(written.substr(k))) {
      bytes += escape->Byte;
      k += escape->Length;
    } else {
      // The backslash and the character after it, each for itself.
      bytes += written.substr(k, 2);
      k += 2;
    }
  }
  return bytes;
}

std::string EscapedText(std::string_view bytes, std::size_t limit) {
  std::string text;
  for (std::size_t k = 0; k < bytes.size() && text.size() <= limit; ++k) {
    const auto byte = static_cast<std::uint8_t>(bytes[k]);
    if (byte == 0x0A) {
      text += "\\n";
    } else if (byte == '>') {
      text += "\\f";
    } else if (byte < 0x20) {
      text += "\\0x";
      AppendHex(text, byte, 2);
    } else if (byte == '\\') {
      // As it is only before a byte written as it is that cannot begin an escape or close the
      // text: the reader then takes the two as they are.
      const auto next = static_cast<std::uint8_t>(k + 1 < bytes.size() ? bytes[k + 1] : 0);
      const bool plain =
          next >= 0x20 && next != '\\' && next != '>' && next != '"' && next != 'n' && next != 'f' && next != '0';
      text += plain ? "\\" : "\\0x5C";
    } else {
      text += static_cast<char>(byte);
    }
  }
  return text;
}

std::string AssemblyText(std::string_view written) {
  std::string text;
  text.reserve(written.size());
  for (std::size_t k = 0; k < written.size();) {
    const char c = written[k];
    if (c == '>') {
      text += "\\f";
      ++k;
    } else if (c != '\\') {
      text += c;
      ++k;
    } else if (const std::optional<TextEscape> escape = EscapeAt(written.substr(k))) {
      text += written.substr(k, escape->Length);
      k += escape->Length;
    } else if (k + 1 < written.size() && written[k + 1] != '>') {
      text += written.substr(k, 2);  // a backslash and a character, each for itself in both listings
      k += 2;
    } else {
      text += "\\0x5C";  // before the ">" written "\f", or before the closing ">"
      ++k;
    }
  }
  return text;
}

}  // namespace zetra
