/*
 * Opens listings only when they are regular files and reads them whole or a character at a time.
 * ListingReader writes through a reference to the caller's line counter, so each line end it
 * consumes is counted once. This holds inside a word, a rest of line or a skipped line.
 */
#include "zetra/core/ListingReader.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

namespace zetra {

std::FILE* OpenRegularFile(const std::string& name, bool* missing, std::string* why) {
  if (missing) *missing = false;
  // Opened without waiting: a FIFO with no writer would block the open itself.
  const int fd = open(name.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
  if (fd < 0) {
    if (missing) *missing = errno == ENOENT;
    if (why) *why = std::strerror(errno);
    return nullptr;
  }
  struct stat status {};
  if (fstat(fd, &status) != 0 || !S_ISREG(status.st_mode)) {
    close(fd);
    if (why) *why = "not a regular file";
    return nullptr;
  }
  const int flags = fcntl(fd, F_GETFL);
  // Once the file is known to be regular, the nonblocking flag is cleared so that later reads wait
  // for data as usual.
  if (flags >= 0) fcntl(fd, F_SETFL, flags & ~O_NONBLOCK);
  std::FILE* file = fdopen(fd, "rb");
  if (!file) {
    // The reason is taken before close, which may change errno.
    if (why) *why = std::strerror(errno);
    close(fd);
  }
  return file;
}

bool ReadWholeFile(std::FILE* file, std::string& text) {
  text.clear();
  // Sized once from the length of a regular file; read in pieces past that. (A folder or a device
  // may report any length at all.)
  struct stat status {};
  if (fstat(fileno(file), &status) == 0 && S_ISREG(status.st_mode) && status.st_size > 0)
    text.reserve(static_cast<std::size_t>(status.st_size));
  char buffer[65536];
  std::size_t got;
  while ((got = std::fread(buffer, 1, sizeof buffer, file)) > 0) text.append(buffer, got);
  // fread returning 0 means either the end of the file or an error; ferror tells them apart.
  return !std::ferror(file);
}

int ListingReader::Get() {
  int c = std::fgetc(file_);
  if (c == '\r') {
    const int next = std::fgetc(file_);
    if (next == '\n') return '\n';
    // A lone carriage return is returned as it is, and the character after it is pushed back for
    // the next call.
    if (next != EOF) std::ungetc(next, file_);
  }
  return c;
}

std::size_t ListingReader::ReadToken(std::string& word) {
  word.clear();
  int c;
  while ((c = Get()) != EOF && c <= ' ')
    if (c == '\n') ++line_;
  while (c != EOF && c > ' ') {
    word += static_cast<char>(c);
    c = Get();
  }
  // The blank that ended the word is consumed, and when it is a line feed it is counted here.
  if (c == '\n') ++line_;
  return word.size();
}

void ListingReader::ReadWord(std::string& word) {
  word.clear();
  int c;
  while ((c = Get()) != EOF && c <= ' ') {
    if (c == '\n') {
      ++line_;
      return;
    }
  }
  while (c != EOF && c > ' ') {
    word += static_cast<char>(c);
    c = Get();
  }
  if (c == '\n') ++line_;
}

void ListingReader::ReadRestOfLine(std::string& text) {
  text.clear();
  int c;
  while ((c = Get()) != EOF) {
    text += static_cast<char>(c);
    // Any control character ends the text, a tab as well as a line feed, and that character is
    // kept at the end of the text.
    if (c < ' ') {
      if (c == '\n') ++line_;
      break;
    }
  }
}

bool ListingReader::SkipLine() {
  int c;
  while ((c = Get()) != EOF) {
    if (c == '\n') {
      ++line_;
      return true;
    }
  }
  return false;
}

std::string HeaderValue(const std::string& line, const std::string& keyword) {
  if (line.compare(0, keyword.size(), keyword) != 0) return {};
  std::size_t start = keyword.size();
  while (start < line.size() && (line[start] == ' ' || line[start] == '\t')) ++start;
  std::size_t end = line.size();
  while (end > start && (line[end - 1] == '\n' || line[end - 1] == '\r')) --end;
  return line.substr(start, end - start);
}

}  // namespace zetra
