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
  while (c != kEnd && c > ' ') {
    word += static_cast<char>(c);
    c = Get();
  }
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
