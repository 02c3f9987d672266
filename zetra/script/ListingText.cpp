#include "zetra/script/ListingText.h"

namespace zetra {

bool ListingText::Load(std::FILE* file, std::string& text) {
  text.clear();
  // Sized once from the file's length when it can be known; read in pieces past that.
  if (std::fseek(file, 0, SEEK_END) == 0) {
    const long size = std::ftell(file);
    if (size > 0) text.reserve(static_cast<std::size_t>(size));
    std::rewind(file);
  }
  char buffer[65536];
  std::size_t got;
  while ((got = std::fread(buffer, 1, sizeof buffer, file)) > 0) text.append(buffer, got);
  return !std::ferror(file);
}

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
