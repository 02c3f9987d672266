#include "zetra/script/ListingText.h"

namespace zetra {

void ListingText::ReadWord(std::string& word) {
  word.clear();
  wordEndedLine_ = false;
  int c;
  while ((c = Get()) != kEnd && c <= ' ') {
    if (c == '\n') {
      ++Line;
      wordEndedLine_ = true;
      return;
    }
  }
  if (c == kEnd) return;
  // The word runs from the character just read to the next one at or below the blank (a carriage
  // return among them), and is copied at once.
  const std::size_t start = at_ - 1;
  std::size_t end = at_;
  while (end < text_.size() && static_cast<unsigned char>(text_[end]) > ' ') ++end;
  word.assign(text_, start, end - start);
  at_ = end;
  c = Get();
  if (c == '\n') {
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
