#include "zetra/script/ListingText.h"

#include <cstring>

namespace zetra {

void ListingText::ReadWord(std::string& word) {
  word.clear();
  wordEndedLine_ = false;
  // The blanks before the word are skipped in place (a listing line is padded with many); a line
  // end among them (CRLF read as one) ends the reading with an empty word.
  const std::size_t size = text_.size();
  while (at_ < size) {
    while (at_ + 8 <= size && std::memcmp(text_.data() + at_, "        ", 8) == 0) at_ += 8;  // 8 blanks at a time
    if (at_ >= size) break;
    const auto blank = static_cast<unsigned char>(text_[at_]);
    if (blank > ' ') break;
    ++at_;
    const bool lineEnd = blank == '\n' || (blank == '\r' && at_ < size && text_[at_] == '\n');
    if (lineEnd) {
      if (blank == '\r') ++at_;
      ++Line;
      wordEndedLine_ = true;
      return;
    }
  }
  if (at_ >= size) return;
  // The word runs to the next character at or below the blank (a carriage return among them), and
  // is copied at once; the character that ends it is read too.
  const std::size_t start = at_;
  while (at_ < size && static_cast<unsigned char>(text_[at_]) > ' ') ++at_;
  word.assign(text_, start, at_ - start);
  if (Get() == '\n') {
    ++Line;
    wordEndedLine_ = true;
  }
}

bool ListingText::SkipLine() {
  int c;
  while ((c = Get()) != kEnd) {
    if (c == '\n') {
      ++Line;
      return true;
    }
  }
  return false;
}

}  // namespace zetra
