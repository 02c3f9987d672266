// Reading a listing back for a compile: words, rest-of-line texts and line
// ends, with the listing line counted for the messages.
#pragma once
#include <cstdio>
#include <string>

namespace zetra {

// Reads a listing one character at a time, counting line ends in the run's listing line. A
// carriage return before a line feed is dropped, so CRLF and LF listings read alike.
class ListingReader {
 public:
  ListingReader(std::FILE* file, int& listingLine) : file_(file), line_(listingLine) {}

  // Skips characters at or below the blank, then copies the word up to the next such character.
  // Returns the word's length (0 at the end of the file).
  std::size_t ReadToken(std::string& word);
  // As ReadToken, but a line end met before the word gives an empty word.
  void ReadWord(std::string& word);
  // Every character up to and including the first control character.
  void ReadRestOfLine(std::string& text);
  // Reads past the next line end; false at the end of the file.
  bool SkipLine();

 private:
  int Get();

  std::FILE* file_;
  int& line_;
};

// A listing or object opened for reading, only when it is a regular file: a folder, a device or
// a FIFO at its name (which would hang the run) is not opened. Null when the file is missing
// (`missing` set) or cannot be read as one (`why` says why).
std::FILE* OpenRegularFile(const std::string& name, bool* missing = nullptr, std::string* why = nullptr);

// The whole of an open listing file in `text`; false when it cannot be read.
bool ReadWholeFile(std::FILE* file, std::string& text);

// The value of a block header line such as "#Volume <path>": the rest of the line after the
// keyword and the blanks that follow it, without its line end.
std::string HeaderValue(const std::string& line, const std::string& keyword);

}  // namespace zetra
