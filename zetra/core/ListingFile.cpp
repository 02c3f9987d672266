#include "zetra/core/ListingFile.h"

#include <cstdio>
#include <unistd.h>

namespace zetra {

ListingFile::~ListingFile() { Discard(); }

bool ListingFile::Create(const std::string& name) {
  Discard();
  name_ = name;
  temporary_ = name + ".tmp~";
  file_ = std::fopen(temporary_.c_str(), "wb");
  failed_ = false;
  return file_ != nullptr;
}

void ListingFile::Write(const void* bytes, std::size_t size) {
  if (file_ && size > 0 && std::fwrite(bytes, 1, size, file_) != size) failed_ = true;
}

bool ListingFile::Commit() {
  if (!file_) return false;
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
