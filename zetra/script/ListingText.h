// A listing held in memory and read the way Zetra's compilers read their listings: one character
// at a time or one word at a time, with the line count of the diagnostics. A carriage return before
// a line feed is dropped, so CRLF and LF listings read alike.
#pragma once

#include <string>
#include <string_view>

namespace zetra {

class ListingText {
 public:
  static constexpr int kEnd = -1;

  explicit ListingText(std::string text) : text_(std::move(text)) {}

  // The next character (kEnd at the end of the text). Line feeds are not counted here.
  int Get() {
    if (at_ >= text_.size()) return kEnd;
    const unsigned char c = static_cast<unsigned char>(text_[at_++]);
    if (c == '\r' && at_ < text_.size() && text_[at_] == '\n') return text_[at_++];
    return c;
  }
  // The character `ahead` places after the next one, as stored (kEnd past the end).
  int Peek(std::size_t ahead) const {
    return at_ + ahead < text_.size() ? static_cast<unsigned char>(text_[at_ + ahead]) : kEnd;
  }
  // Gives the last character back.
  void Unget() {
    if (at_ > 0) --at_;
  }

  // Skips characters at or below the blank and copies the word up to the next such character,
  // which is consumed. A line end met before any word gives an empty word. Line ends count.
  void ReadWord(std::string& word);
  // Whether the character that ended the last word was a line end.
  bool WordEndedLine() const { return wordEndedLine_; }
  // Reads past the next line end (counted); false at the end of the text.
  bool SkipLine();
  bool AtEnd() const { return at_ >= text_.size(); }

  int Line = 1;

 private:
  std::string text_;
  std::size_t at_ = 0;
  bool wordEndedLine_ = false;
};

}  // namespace zetra
