/*
 * Writes names and texts as listing words and reads them back. ListWord quotes whatever
 * IsPlainWord rejects, and ReadQuoted undoes QuoteText's escapes, so a quoted word reads back byte
 * for byte. FirstListWord and OnlyCommentLeft serve the readers of a line's value.
 */
#include "zetra/core/ListingWords.h"

#include "zetra/core/TextFormat.h"

namespace zetra {
namespace {

bool IsControl(unsigned char c) { return c < 0x20 || c == 0x7F; }

}  // namespace

std::string QuoteText(std::string_view text) {
  std::string out = "\"";
  for (char ch : text) {
    const auto c = static_cast<unsigned char>(ch);
    switch (c) {
      case '\\': out += "\\\\"; break;
      case '"': out += "\\\""; break;
      case '\n': out += "\\n"; break;
      case '\r': out += "\\r"; break;
      case '\t': out += "\\t"; break;
      default:
        // Bytes from 0x80 up are not control bytes and are copied as they are, while byte 0x01
        // becomes "\x01".
        if (IsControl(c))
          out += Format("\\x%02X", c);
        else
          out += ch;
    }
  }
  return out + "\"";
}

bool IsPlainWord(std::string_view text) {
  // A word beginning with ";" or "//" would be read as a comment.
  if (text.empty() || text.front() == '"' || text.front() == ';' || text.substr(0, 2) == "//") return false;
  for (char ch : text) {
    const auto c = static_cast<unsigned char>(ch);
    if (c <= ' ' || c == 0x7F) return false;
  }
  return true;
}

std::string ListWord(std::string_view text) { return IsPlainWord(text) ? std::string(text) : QuoteText(text); }

bool ReadQuoted(std::string_view line, std::size_t& position, std::string& text) {
  // Steps over the opening quote.
  ++position;
  text.clear();
  while (position < line.size()) {
    const char c = line[position++];
    if (c == '"') return true;
    // A backslash at the very end of the line is kept as a plain character.
    if (c != '\\' || position >= line.size()) {
      text += c;
      continue;
    }
    const char e = line[position++];
    switch (e) {
      case 'n': text += '\n'; break;
      case 'r': text += '\r'; break;
      case 't': text += '\t'; break;
      case 'x': {
        const int high = position < line.size() ? HexDigit(line[position]) : -1;
        const int low = position + 1 < line.size() ? HexDigit(line[position + 1]) : -1;
        if (high < 0 || low < 0) {
          // Without two hex digits after it, the "\x" is kept literally and the characters after
          // it are read as plain text.
          text += "\\x";
        } else {
          text += static_cast<char>(high * 16 + low);
          position += 2;
        }
        break;
      }
      // Any other escaped character stands for itself, which is how "\\" and "\"" are decoded.
      default: text += e;
    }
  }
  // An unclosed quote runs to the end of the line.
  return false;
}

std::string FirstListWord(std::string_view text, bool* closed) {
  std::size_t at = 0;
  while (at < text.size() && static_cast<unsigned char>(text[at]) <= ' ') ++at;
  // A plain word always counts as closed.
  if (closed) *closed = true;
  std::string word;
  if (at < text.size() && text[at] == '"') {
    const bool ended = ReadQuoted(text, at, word);
    if (closed) *closed = ended;
    return word;
  }
  const std::size_t start = at;
  while (at < text.size() && static_cast<unsigned char>(text[at]) > ' ') ++at;
  return std::string(text.substr(start, at - start));
}

bool OnlyCommentLeft(std::string_view rest) {
  const std::size_t at = rest.find_first_not_of(" \t\r\n");
  // A rest of nothing but blanks also counts as only a comment.
  if (at == std::string_view::npos) return true;
  return rest[at] == ';' || rest.substr(at, 2) == "//";
}

}  // namespace zetra
