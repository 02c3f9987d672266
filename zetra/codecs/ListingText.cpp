#include "zetra/codecs/ListingText.h"

#include <charconv>

#include "zetra/core/TextFormat.h"

namespace zetra {
namespace {

bool IsControl(unsigned char c) { return c < 0x20 || c == 0x7F; }

int HexDigit(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  return -1;
}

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
        if (IsControl(c))
          out += Format("\\x%02X", c);
        else
          out += ch;
    }
  }
  return out + "\"";
}

bool IsPlainWord(std::string_view text) {
  if (text.empty() || text.front() == '"') return false;
  for (char ch : text) {
    const auto c = static_cast<unsigned char>(ch);
    if (c <= ' ' || c == 0x7F) return false;
  }
  return true;
}

std::string ListWord(std::string_view text) { return IsPlainWord(text) ? std::string(text) : QuoteText(text); }

std::string AngleText(std::string_view text) {
  for (char ch : text)
    if (ch == '>' || IsControl(static_cast<unsigned char>(ch))) return QuoteText(text);
  std::string angled;
  angled.reserve(text.size() + 2);
  angled.append(1, '<').append(text).append(1, '>');
  return angled;
}

std::string HexBytes(const std::uint8_t* bytes, std::size_t count) {
  std::string out;
  out.reserve(count * 3);
  for (std::size_t k = 0; k < count; ++k) out += Format("%02X ", bytes[k]);
  return out;
}

void LineScanner::SkipBlanks() {
  while (position_ < line_.size() && static_cast<unsigned char>(line_[position_]) <= ' ') ++position_;
}

bool LineScanner::AtEnd() {
  SkipBlanks();
  return position_ >= line_.size();
}

bool LineScanner::Quoted(std::string& text) {
  ReadQuoted(line_, position_, text);
  return true;
}

void ReadQuoted(std::string_view line, std::size_t& position, std::string& text) {
  ++position;
  text.clear();
  while (position < line.size()) {
    const char c = line[position++];
    if (c == '"') return;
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
          text += "\\x";
        } else {
          text += static_cast<char>(high * 16 + low);
          position += 2;
        }
        break;
      }
      default: text += e;
    }
  }
  // An unclosed quote runs to the end of the line.
}

bool LineScanner::Word(std::string& word, bool* quoted) {
  SkipBlanks();
  if (quoted) *quoted = false;
  word.clear();
  if (position_ >= line_.size()) return false;
  if (line_[position_] == '"') {
    if (quoted) *quoted = true;
    return Quoted(word);
  }
  while (position_ < line_.size() && static_cast<unsigned char>(line_[position_]) > ' ') word += line_[position_++];
  return true;
}

bool LineScanner::Text(std::string& text, bool backslashPairs) {
  SkipBlanks();
  text.clear();
  if (position_ < line_.size() && line_[position_] == '"') return Quoted(text);
  const std::size_t open = line_.find('<', position_);
  if (open == std::string_view::npos) return false;
  std::size_t close = line_.find('>', open + 1);
  if (close == std::string_view::npos) close = line_.size();
  const std::string_view raw = line_.substr(open + 1, close - open - 1);
  position_ = close < line_.size() ? close + 1 : close;
  if (!backslashPairs) {
    text.assign(raw);
    return true;
  }
  for (std::size_t k = 0; k < raw.size(); ++k) {
    if (raw[k] == '\\' && k + 1 < raw.size() && (raw[k + 1] == 'n' || raw[k + 1] == 'f')) {
      text += raw[k + 1] == 'n' ? '\n' : '>';
      ++k;
    } else {
      text += raw[k];
    }
  }
  return true;
}

std::size_t LineScanner::HexValues(std::vector<std::uint8_t>& bytes) {
  std::size_t count = 0;
  while (true) {
    const std::size_t start = position_;
    std::string word;
    if (!Word(word)) break;
    long value = 0;
    if (!ParseNumber(word, 16, value) || value < 0 || value > 0xFF) {
      position_ = start;
      break;
    }
    bytes.push_back(static_cast<std::uint8_t>(value));
    ++count;
  }
  return count;
}

bool ParseNumber(std::string_view word, int base, long& value) {
  if (word.empty()) return false;
  const char* begin = word.data();
  const char* end = begin + word.size();
  if (*begin == '+') ++begin;
  const auto [stop, error] = std::from_chars(begin, end, value, base);
  return error == std::errc() && stop == end && begin != end;
}

}  // namespace zetra
