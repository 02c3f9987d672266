#include "base/files/SafeFile.h"

#include <sys/stat.h>

#include <csignal>

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <system_error>

namespace vespera {

namespace {
void SetError(std::string* error, const std::string& text) {
  if (error) *error = text;
}
}  // namespace

bool ReadWholeFile(const std::filesystem::path& path, std::string& out, std::string* error) {
  out.clear();
  std::error_code ec;
  const auto status = std::filesystem::status(path, ec);
  if (ec || !std::filesystem::is_regular_file(status)) {
    SetError(error, ec                                      ? ec.message()
                    : std::filesystem::is_directory(status) ? std::strerror(EISDIR)
                                                            : "not a regular file");
    return false;
  }
  std::ifstream in(path, std::ios::binary);
  if (!in) {
    SetError(error, std::strerror(errno));
    return false;
  }
  std::string data((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  if (in.bad()) {
    SetError(error, "read error");
    return false;
  }
  out = std::move(data);
  return true;
}

namespace {
// Creates a new temporary file beside `path`; never opens an existing file
// or follows a link standing at the temporary name.
int CreateTemporaryBeside(const std::filesystem::path& path, std::filesystem::path& temp) {
  static unsigned counter = 0;
  for (int attempt = 0; attempt < 100; ++attempt) {
    temp = path;
    temp += ".tmp" + std::to_string(::getpid()) + "-" + std::to_string(counter++);
    const int fd = ::open(temp.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0644);
    if (fd >= 0 || errno != EEXIST) return fd;
  }
  errno = EEXIST;
  return -1;
}
}  // namespace

namespace {
// The final target of a chain of symbolic links starting at `path` (the
// path itself when it is no link); false for a chain that does not end.
bool FinalTarget(std::filesystem::path path, std::filesystem::path& target) {
  for (int hops = 0; hops < 40; ++hops) {
    std::error_code ec;
    if (!std::filesystem::is_symlink(std::filesystem::symlink_status(path, ec))) {
      target = path;
      return true;
    }
    const std::filesystem::path next = std::filesystem::read_symlink(path, ec);
    if (ec) return false;
    path = next.is_absolute() ? next : path.parent_path() / next;
  }
  errno = ELOOP;
  return false;
}
}  // namespace

namespace {
// The file at `path` (described by `st`) may not be written by us: its mode
// grants us no write permission. Checked from the mode bits, as a rename
// over it would succeed wherever the folder may be written; the
// superuser, whom the system lets write anything, is held to the bits too.
bool WriteProtected(const std::filesystem::path& path, const struct stat& st) {
  if (::geteuid() == 0) return (st.st_mode & 0222) == 0;
  return ::faccessat(AT_FDCWD, path.c_str(), W_OK, AT_EACCESS) != 0 && errno == EACCES;
}

// While it lives, a write beyond the process's file-size limit fails with
// EFBIG instead of killing the process with SIGXFSZ, so that the failure is
// reported and the temporary file removed.
class FileSizeSignalIgnored {
 public:
  FileSizeSignalIgnored() {
    struct sigaction ignore {};
    ignore.sa_handler = SIG_IGN;
    sigemptyset(&ignore.sa_mask);
    installed_ = ::sigaction(SIGXFSZ, &ignore, &before_) == 0;
  }
  ~FileSizeSignalIgnored() {
    if (installed_) ::sigaction(SIGXFSZ, &before_, nullptr);
  }
  FileSizeSignalIgnored(const FileSizeSignalIgnored&) = delete;
  FileSizeSignalIgnored& operator=(const FileSizeSignalIgnored&) = delete;

 private:
  struct sigaction before_ {};
  bool installed_ = false;
};
}  // namespace

bool WriteFileReplacing(const std::filesystem::path& path, std::string_view bytes, std::string* error,
                        Durability durability) {
  ReplaceOptions options;
  options.durability = durability;
  return WriteFileReplacing(path, bytes, error, options);
}

bool WriteFileReplacing(const std::filesystem::path& requested, std::string_view bytes, std::string* error,
                        const ReplaceOptions& options) {
  std::filesystem::path path = requested;
  if (options.followLinks && !FinalTarget(requested, path)) {
    SetError(error, std::strerror(errno));
    return false;
  }
  // What stands at the target: nothing, a regular file, or (without
  // followLinks) a link that the new file replaces; anything else stays.
  struct stat old {};
  const bool exists = ::lstat(path.c_str(), &old) == 0;
  if (exists && !S_ISREG(old.st_mode) && !S_ISLNK(old.st_mode)) {
    SetError(error, path.string() + " exists and is not a regular file");
    return false;
  }
  // A write-protected file is not replaced, as one in a write-protected
  // folder cannot be.
  if (exists && S_ISREG(old.st_mode) && WriteProtected(path, old)) {
    SetError(error, std::strerror(EACCES));
    return false;
  }
  const FileSizeSignalIgnored fileSizeSignal;
  std::filesystem::path temp;
  const int fd = CreateTemporaryBeside(path, temp);
  if (fd < 0) {
    SetError(error, std::strerror(errno));
    return false;
  }
  int failure = 0;
  // A file that is replaced keeps its permission bits (not set-id bits).
  if (exists && S_ISREG(old.st_mode) && ::fchmod(fd, old.st_mode & 0777) != 0) failure = errno;
  const char* p = bytes.data();
  std::size_t left = bytes.size();
  while (failure == 0 && left > 0) {
    const ssize_t n = ::write(fd, p, left);
    if (n < 0) {
      if (errno == EINTR) continue;
      failure = errno;
      break;
    }
    p += n;
    left -= static_cast<std::size_t>(n);
  }
  if (failure == 0 && options.durability == Durability::Sync && ::fsync(fd) != 0) failure = errno;
  if (::close(fd) != 0 && failure == 0) failure = errno;
  std::string refused;
  if (failure == 0 && options.check && !options.check(temp, refused)) {
    SetError(error, refused);
    ::unlink(temp.c_str());
    return false;
  }
  if (failure == 0 && std::rename(temp.c_str(), path.c_str()) != 0) failure = errno;
  if (failure != 0) {
    SetError(error, std::strerror(failure));
    ::unlink(temp.c_str());
    return false;
  }
  return true;
}

}  // namespace vespera
