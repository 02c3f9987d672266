#include "zetra/script/ListingText.h"

#include <cstring>

#include "zetra/core/ListingWords.h"

namespace zetra {
namespace {

constexpr std::size_t kPieceSize = std::size_t{64} << 10;
// Characters kept before the reading place when the next piece comes in (Unget needs one).
constexpr std::size_t kKept = 16;

}  // namespace

ListingText::ListingText(std::string text) : text_(std::move(text)) {
  text_.resize(folder_.Fold(text_.data(), text_.size()));
  data_ = text_.data();
  size_ = text_.size();
}

ListingText::ListingText(std::FILE* file) : file_(file) {
  text_.resize(kKept + kPieceSize);
  data_ = text_.data();
  Fill(1);
}

bool ListingText::Fill(std::size_t count) {
  if (size_ - at_ >= count) return true;
  if (!file_ || failed_) return false;
  // The characters not read yet, and a few read ones, move to the front; the file fills the rest.
  KeepCaptured();
  const std::size_t keep = at_ < kKept ? at_ : kKept;
  const std::size_t from = at_ - keep;
  std::memmove(text_.data(), text_.data() + from, size_ - from);
  size_ -= from;
  at_ = keep;
  captureFrom_ = at_;
  while (size_ - at_ < count) {
    const std::size_t got = std::fread(text_.data() + size_, 1, text_.size() - size_, file_);
    size_ += folder_.Fold(text_.data() + size_, got);
    if (got == 0) {
      failed_ = std::ferror(file_) != 0;
      file_ = nullptr;  // read to its end
      break;
    }
  }
  return size_ - at_ >= count;
}

void ListingText::ReadWord(std::string& word) {
  word.clear();
  wordEndedLine_ = false;
  // The blanks before the word are skipped in place (a listing line is padded with many); a line
  // end among them (CRLF read as one) ends the reading with an empty word.
  for (;;) {
    if (at_ >= size_ && !Fill(1)) return;
    while (at_ + 8 <= size_ && std::memcmp(data_ + at_, "        ", 8) == 0) at_ += 8;  // 8 blanks at a time
    if (at_ >= size_) continue;
    const auto blank = static_cast<unsigned char>(data_[at_]);
    if (blank > ' ') break;
    if (blank == 0) zeroByteLine_ = Line;
    ++at_;
    const bool lineEnd = blank == '\n' || (blank == '\r' && (at_ < size_ || Fill(1)) && data_[at_] == '\n');
    if (lineEnd) {
      if (blank == '\r') ++at_;
      ++Line;
      wordEndedLine_ = true;
      return;
    }
  }
  // The word runs to the next character at or below the blank (a carriage return among them), and
  // is copied a piece at a time; the character that ends it is read too.
  for (;;) {
    const std::size_t start = at_;
    while (at_ < size_ && static_cast<unsigned char>(data_[at_]) > ' ') ++at_;
    word.append(data_ + start, at_ - start);
    if (at_ < size_ || !Fill(1)) break;
  }
  if (Get() == '\n') {
    ++Line;
    wordEndedLine_ = true;
  }
}

void ListingText::ReadName(std::string& name, bool& closed) {
  closed = true;
  int c;
  while ((c = Peek(0)) != kEnd && c != '\n' && c != '\r' && c <= ' ') Get();
  if (c != '"') {
    ReadWord(name);
    return;
  }
  // The quoted text as it stands, up to its closing quote (a quote after a backslash is part of
  // it) or the line's end, then decoded.
  std::string raw(1, static_cast<char>(Get()));
  bool escaped = false;
  closed = false;
  while ((c = Peek(0)) != kEnd && c != '\n' && c != '\r') {
    raw += static_cast<char>(Get());
    if (escaped) {
      escaped = false;
    } else if (c == '\\') {
      escaped = true;
    } else if (c == '"') {
      closed = true;
      break;
    }
  }
  std::size_t position = 0;
  ReadQuoted(raw, position, name);
  wordEndedLine_ = false;
  // The character after the name ends it, as after a word.
  if ((c = Peek(0)) != kEnd && c <= ' ') {
    if (Get() == '\n') {
      ++Line;
      wordEndedLine_ = true;
    }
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
