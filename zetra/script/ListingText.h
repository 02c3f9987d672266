// A listing read the way Zetra's compilers read their listings: one character at a time or one word
// at a time, with the line count of the diagnostics. Line ends are folded as every listing's are
// (zetra/core/ListingEncoding.h): LF, CR LF and a bare CR each end one line.
//
// A listing file is read in pieces of 64 KB into one buffer, however long it is: a compile touches
// the same few pages for a listing of megabytes. A text already in memory is read where it lies.
#pragma once

#include <cstdio>
#include <string>
#include <string_view>
#include <utility>

#include "zetra/core/ListingEncoding.h"

namespace zetra {

class ListingText {
 public:
  static constexpr int kEnd = -1;

  // The text held in memory.
  explicit ListingText(std::string text);
  // The open file `file`, from where it stands; the caller closes it after the reading. The first
  // piece is read here, so that Failed() tells at once a file that cannot be read at all.
  explicit ListingText(std::FILE* file);
  ListingText(const ListingText&) = delete;
  ListingText& operator=(const ListingText&) = delete;

  // The next character (kEnd at the end of the text). Line feeds are not counted here.
  int Get() {
    if (at_ >= size_ && !Fill(1)) return kEnd;
    unsigned char c = static_cast<unsigned char>(data_[at_++]);
    if (c == 0) zeroByteLine_ = Line;
    if (c == '\r' && (at_ < size_ || Fill(1)) && data_[at_] == '\n') c = static_cast<unsigned char>(data_[at_++]);
    if (tap_) tap_->push_back(static_cast<char>(c));
    return c;
  }
  // Every character Get returns from now on is appended to `into` as well (null: none).
  void Tap(std::string* into) { tap_ = into; }
  // Every character read from now on, by any reading, is appended to `into` once EndCapture is
  // called (or as pieces of a file make way for the next).
  void BeginCapture(std::string* into) {
    capture_ = into;
    captureFrom_ = at_;
  }
  void EndCapture() {
    KeepCaptured();
    capture_ = nullptr;
  }
  // The character `ahead` places after the next one, as stored (kEnd past the end); `ahead` below 8.
  int Peek(std::size_t ahead) {
    if (at_ + ahead >= size_ && !Fill(ahead + 1)) return kEnd;
    return static_cast<unsigned char>(data_[at_ + ahead]);
  }
  // Gives the last character back.
  void Unget() {
    if (at_ > 0) --at_;
    if (tap_ && !tap_->empty()) tap_->pop_back();
  }

  // Skips characters at or below the blank and copies the word up to the next such character,
  // which is consumed. A line end met before any word gives an empty word. Line ends count.
  void ReadWord(std::string& word);
  // As ReadWord, but a word that begins with a double quote is a quoted name (a name with a blank
  // in a block header): read to its closing quote on the same line and decoded as the listings
  // quote names. `closed` tells whether the closing quote was there.
  void ReadName(std::string& name, bool& closed);
  // The line of the last 0 byte read since the last call (0: none), which no listing line holds:
  // the caller refuses it.
  int TakeZeroByte() { return std::exchange(zeroByteLine_, 0); }
  // Whether the character that ended the last word was a line end.
  bool WordEndedLine() const { return wordEndedLine_; }
  // Reads past the next line end (counted); false at the end of the text.
  bool SkipLine();
  bool AtEnd() { return at_ >= size_ && !Fill(1); }
  // The file could not be read (to its end: what was read before stands).
  bool Failed() const { return failed_; }

  int Line = 1;

 private:
  // Makes `count` characters from the reading place stand in the buffer, reading the next piece
  // of the file; false when fewer are left. The characters just read stay for Unget.
  bool Fill(std::size_t count);
  void KeepCaptured() {
    if (capture_ && at_ > captureFrom_) capture_->append(data_ + captureFrom_, at_ - captureFrom_);
    captureFrom_ = at_;
  }

  std::string text_;  // the text, or the buffer of the file's pieces
  const char* data_ = nullptr;
  std::size_t size_ = 0;  // characters in data_
  std::size_t at_ = 0;
  std::FILE* file_ = nullptr;
  bool failed_ = false;
  bool wordEndedLine_ = false;
  int zeroByteLine_ = 0;
  std::string* tap_ = nullptr;
  std::string* capture_ = nullptr;
  std::size_t captureFrom_ = 0;
  LineEndFolder folder_;
};

}  // namespace zetra
