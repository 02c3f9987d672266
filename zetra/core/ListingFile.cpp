#include "zetra/core/ListingFile.h"

#include <cstdio>
#include <unistd.h>

namespace zetra {

ListingFile::~ListingFile() { Discard(); }

bool ListingFile::Create(const std::string& name) {
  Discard();
  name_ = name;
  temporary_ = name + ".tmp~";
  pending_.clear();
  file_ = std::fopen(temporary_.c_str(), "wb");
  failed_ = false;
  return file_ != nullptr;
}

namespace {
constexpr std::size_t kPieceSize = 1 << 20;
}  // namespace

void ListingFile::Write(const void* bytes, std::size_t size) {
  if (!file_ || size == 0) return;
  pending_.append(static_cast<const char*>(bytes), size);
  if (pending_.size() >= kPieceSize) Flush();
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
