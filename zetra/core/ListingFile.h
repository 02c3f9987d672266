// Writing Zetra's output files safely: a listing, inventory or rebuilt
// object goes to a temporary file beside its target and replaces the target
// only when complete.
#pragma once
#include <cstdio>
#include <string>

namespace zetra {

// A listing, inventory or rebuilt object being written. The text goes to a temporary file beside the target,
// which replaces the target only on Commit; a listing never committed (a run that stopped) leaves
// any earlier file of that name as it was.
class ListingFile {
 public:
  ListingFile() = default;
  ~ListingFile();
  ListingFile(const ListingFile&) = delete;
  ListingFile& operator=(const ListingFile&) = delete;

  // Creates the temporary file; false when it cannot be created.
  bool Create(const std::string& name);
  // Keeps the text in memory instead (TakeText hands it over); nothing reaches a file.
  void CreateInMemory();
  std::string TakeText();
  bool IsOpen() const { return file_ != nullptr || memory_; }
  const std::string& Name() const { return name_; }

  // The text is gathered in one buffer of 64 KB, reserved once, and handed
  // to the file a piece at a time (at Commit at the latest): a listing is
  // written line by line, and one of megabytes touches no more memory than
  // a piece.
  void Write(const std::string& text) { Write(text.data(), text.size()); }
  void Write(const void* bytes, std::size_t size) {
    if (memory_) {
      pending_.append(static_cast<const char*>(bytes), size);
      return;
    }
    if (!file_) return;  // nothing open: the text goes nowhere
    if (size <= kPieceSize - pending_.size())
      pending_.append(static_cast<const char*>(bytes), size);
    else
      WritePiece(bytes, size);
  }

  // Flushes and renames the temporary file onto the target; false (target untouched) on failure.
  bool Commit();
  // Drops the temporary file.
  void Discard();

 private:
  static constexpr std::size_t kPieceSize = std::size_t{64} << 10;

  // A write that does not fit into the buffer.
  void WritePiece(const void* bytes, std::size_t size);
  void Flush();

  std::FILE* file_ = nullptr;
  std::string name_;
  std::string temporary_;
  std::string pending_;  // written text not yet handed to the file; empty while no file is open
  bool failed_ = false;
  bool memory_ = false;
};

// Writes `bytes` to `path` through a temporary file and a rename; false when anything fails
// (the earlier file, if any, then stays).
bool WriteFileReplacing(const std::string& path, const void* bytes, std::size_t size);

}  // namespace zetra
