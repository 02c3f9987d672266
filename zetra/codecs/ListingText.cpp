/*
 * Formats free texts and byte runs for the listings, and scans one listing line word by word. A
 * LineScanner keeps a position into a string_view it does not own, so the scanned line must
 * outlive it, and each call starts where the previous one stopped. A quote or an angle text left
 * open sets a flag that the caller reads afterwards through Unclosed() or TextProblem().
 */
#include "zetra/codecs/ListingText.h"

#include "zetra/core/TextFormat.h"

namespace zetra {
namespace {

bool IsControl(unsigned char c) { return c < 0x20 || c == 0x7F; }

}  // namespace

std::string AngleText(std::string_view text) {
  // One ">" or control byte anywhere sends the whole text to the quoted form, because an angle
  // text ends at its first ">".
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

bool LineScanner::OnlyCommentLeft() {
  SkipBlanks();
  return zetra::OnlyCommentLeft(line_.substr(position_));
}

bool LineScanner::Quoted(std::string& text) {
  if (ReadQuoted(line_, position_, text)) return true;
  unclosed_ = true;
  return false;
}

bool LineScanner::Word(std::string& word, bool* quoted) {
  SkipBlanks();
  if (quoted) *quoted = false;
  word.clear();
  if (position_ >= line_.size()) return false;
  if (line_[position_] == '"') {
    if (quoted) *quoted = true;
    Quoted(word);  // an open quote is told by Unclosed()
    return true;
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
  const std::size_t close = line_.find('>', open + 1);
  if (close == std::string_view::npos) {
    unclosed_ = true;
    return false;
  }
  const std::string_view raw = line_.substr(open + 1, close - open - 1);
  position_ = close + 1;
  if (!backslashPairs) {
    text.assign(raw);
    return true;
  }
  for (std::size_t k = 0; k < raw.size(); ++k) {
    // Only "\n" and "\f" are decoded, so "a\fb" gives "a>b"; a lone backslash at the end or any
    // other pair is copied as it stands.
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
    const std::optional<std::int64_t> value = ReadNumber(word, kHexByte);
    if (!value) {
      // The word that is not a hex byte is put back, so the caller reads it as the line's next
      // word.
      position_ = start;
      break;
    }
    bytes.push_back(static_cast<std::uint8_t>(*value));
    ++count;
  }
  return count;
}

}  // namespace zetra
