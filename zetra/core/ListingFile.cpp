#include "zetra/core/ListingFile.h"

#include <fcntl.h>
#include <unistd.h>

#include <cstdio>

namespace zetra {

ListingFile::~ListingFile() { Discard(); }

void ListingFile::CreateInMemory() {
  Discard();
  memory_ = true;
}

std::string ListingFile::TakeText() {
  std::string text = std::move(pending_);
  pending_.clear();
  return text;
}

bool ListingFile::Create(const std::string& name) {
  Discard();
  name_ = name;
  temporary_ = name + ".tmp~";
  pending_.clear();
  // The temporary is never reached through a link planted under its name:
  // a symbolic one is not followed, and whatever stands there (a hard link
  // to a file elsewhere included) is removed, not written through.
  unlink(temporary_.c_str());
  const int fd = open(temporary_.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0666);
  file_ = fd < 0 ? nullptr : fdopen(fd, "wb");
  if (fd >= 0 && !file_) close(fd);
  // The pieces are this object's buffer: the file keeps none of its own.
  if (file_) std::setvbuf(file_, nullptr, _IONBF, 0);
  if (file_ && pending_.capacity() < kPieceSize) pending_.reserve(kPieceSize);
  failed_ = false;
  return file_ != nullptr;
}

void ListingFile::WritePiece(const void* bytes, std::size_t size) {
  const char* text = static_cast<const char*>(bytes);
  // The buffer is filled up and handed over; a write longer than a piece goes on its own.
  const std::size_t fits = kPieceSize - pending_.size();
  pending_.append(text, fits);
  Flush();
  text += fits;
  size -= fits;
  if (size >= kPieceSize) {
    if (std::fwrite(text, 1, size, file_) != size) failed_ = true;
  } else {
    pending_.append(text, size);
  }
}

void ListingFile::Flush() {
  if (!pending_.empty() && std::fwrite(pending_.data(), 1, pending_.size(), file_) != pending_.size()) failed_ = true;
  pending_.clear();
}

bool ListingFile::Commit() {
  if (!file_) return false;
  Flush();
  const bool written = std::fflush(file_) == 0 && fsync(fileno(file_)) == 0 && !failed_;
  std::fclose(file_);
  file_ = nullptr;
  if (!written || std::rename(temporary_.c_str(), name_.c_str()) != 0) {
    std::remove(temporary_.c_str());
    return false;
  }
  return true;
}

void ListingFile::Discard() {
  pending_.clear();
  memory_ = false;
  if (!file_) return;
  std::fclose(file_);
  file_ = nullptr;
  std::remove(temporary_.c_str());
}

bool WriteFileReplacing(const std::string& path, const void* bytes, std::size_t size) {
  ListingFile file;
  if (!file.Create(path)) return false;
  file.Write(bytes, size);
  return file.Commit();
}

}  // namespace zetra
