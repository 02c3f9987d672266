/*
 * Tests WriteFileReplacing and ReadWholeFile on real files in a test folder. The cases are plain
 * replacement with both durabilities, links at the target that are replaced or followed, targets
 * that are no regular file or are write-protected, a check that refuses the written file, a
 * missing folder, and a write beyond the file-size limit. The refusal and failure cases that touch
 * an existing folder count its entries to show that no temporary file was left.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

#include "base/files/SafeFile.h"
#include "base/testing/TestDir.h"

namespace fs = std::filesystem;
using namespace vespera;

TEST(SafeFile, ReplacesTheTargetAndLeavesNoTemporaryBehind) {
  const TestDir folder("safefile-replace");
  const fs::path& dir = folder.path();
  const fs::path target = dir / "out.bin";
  // The second write replaces an existing file, in both durability modes.
  for (auto durability : {Durability::Sync, Durability::NoSync}) {
    ASSERT_TRUE(WriteFileReplacing(target, "first", nullptr, durability));
    ASSERT_TRUE(WriteFileReplacing(target, "second", nullptr, durability));
    std::string back;
    ASSERT_TRUE(ReadWholeFile(target, back));
    EXPECT_EQ(back, "second");
  }
  // A single entry means each temporary file was renamed away.
  EXPECT_EQ(std::distance(fs::directory_iterator(dir), fs::directory_iterator()), 1);
}

TEST(SafeFile, ALinkAtTheTargetIsReplacedNotFollowed) {
  const TestDir folder("safefile-link");
  const fs::path& dir = folder.path();
  const fs::path outside = dir / "outside.txt";
  { std::ofstream(outside) << "keep"; }
  const fs::path target = dir / "target.txt";
  fs::create_symlink(outside, target);
  // Without followLinks, lstat sees the link, which is allowed as a target and is replaced by the
  // new regular file.
  ASSERT_TRUE(WriteFileReplacing(target, "new"));
  std::string back;
  ASSERT_TRUE(ReadWholeFile(outside, back));
  EXPECT_EQ(back, "keep");
  EXPECT_FALSE(fs::is_symlink(target));
}

TEST(SafeFile, AFailedWriteReportsAndKeepsNothing) {
  const TestDir folder("safefile-fail");
  const fs::path& dir = folder.path();
  std::string error;
  // Creating the temporary file fails in the missing folder, so the call stops before writing
  // anything.
  EXPECT_FALSE(WriteFileReplacing(dir / "missing-folder" / "x.bin", "data", &error));
  EXPECT_FALSE(error.empty());
  EXPECT_TRUE(fs::is_empty(dir));
}

TEST(SafeFile, FollowingLinksWritesTheFinalTargetAndKeepsTheLinks) {
  const TestDir folder("safefile-follow");
  const fs::path& dir = folder.path();
  fs::create_directories(dir / "real");
  { std::ofstream(dir / "real" / "image.bin") << "old"; }
  // The relative link resolves against the folder of the link itself, giving dir/real/image.bin,
  // and the temporary file is made beside that final target.
  fs::create_symlink("real/image.bin", dir / "first");  // relative, then a chain of two
  fs::create_symlink(dir / "first", dir / "second");
  ReplaceOptions follow;
  follow.followLinks = true;
  ASSERT_TRUE(WriteFileReplacing(dir / "second", "new", nullptr, follow));
  std::string back;
  ASSERT_TRUE(ReadWholeFile(dir / "real" / "image.bin", back));
  EXPECT_EQ(back, "new");
  EXPECT_TRUE(fs::is_symlink(dir / "first"));
  EXPECT_TRUE(fs::is_symlink(dir / "second"));
  // One entry in real: the final target was replaced through a rename, and no temporary file
  // stayed.
  EXPECT_EQ(std::distance(fs::directory_iterator(dir / "real"), fs::directory_iterator()), 1);
}

TEST(SafeFile, ATargetThatIsNoRegularFileIsRefusedAndStays) {
  const TestDir folder("safefile-special");
  const fs::path& dir = folder.path();
  fs::create_directories(dir / "folder");
  ASSERT_EQ(::mkfifo((dir / "pipe").c_str(), 0600), 0);
  fs::create_symlink("/dev/null", dir / "to-device");
  ReplaceOptions follow;
  follow.followLinks = true;
  struct Case {
    fs::path target;
    ReplaceOptions options;
  } cases[] = {{"/dev/null", {}}, {dir / "pipe", {}}, {dir / "folder", {}}, {dir / "to-device", follow}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.target.string());
    std::string error;
    EXPECT_FALSE(WriteFileReplacing(c.target, "data", &error, c.options));
    EXPECT_NE(error.find("not a regular file"), std::string::npos) << error;
  }
  EXPECT_TRUE(fs::is_fifo(dir / "pipe"));
  EXPECT_TRUE(fs::is_directory(dir / "folder"));
  EXPECT_TRUE(fs::is_character_file("/dev/null"));
  // Only the three entries made above remain.
  EXPECT_EQ(std::distance(fs::directory_iterator(dir), fs::directory_iterator()), 3);
}

TEST(SafeFile, ACheckThatRefusesTheWrittenFileKeepsTheTarget) {
  const TestDir folder("safefile-check");
  const fs::path& dir = folder.path();
  { std::ofstream(dir / "out.bin") << "old"; }
  std::string seen;
  ReplaceOptions options;
  // The check sees the complete temporary file; returning false removes that file and passes why
  // on as the error.
  options.check = [&](const fs::path& written, std::string& why) {
    EXPECT_TRUE(ReadWholeFile(written, seen));
    why = "differs";
    return false;
  };
  std::string error;
  EXPECT_FALSE(WriteFileReplacing(dir / "out.bin", "new", &error, options));
  EXPECT_EQ(seen, "new");
  EXPECT_EQ(error, "differs");
  std::string back;
  ASSERT_TRUE(ReadWholeFile(dir / "out.bin", back));
  EXPECT_EQ(back, "old");
  EXPECT_EQ(std::distance(fs::directory_iterator(dir), fs::directory_iterator()), 1);
}

// A target whose mode forbids writing is refused with the system's reason
// and keeps its bytes and mode (the mode bits decide, for the superuser too).
TEST(SafeFile, AWriteProtectedTargetIsRefusedAndStays) {
  const TestDir folder("safefile-protected");
  const fs::path& dir = folder.path();
  const fs::path target = dir / "image.bin";
  { std::ofstream(target) << "keep"; }
  // Mode 0444: for the superuser WriteProtected looks only at the missing write bits; for anyone
  // else faccessat reports EACCES.
  fs::permissions(target, fs::perms::owner_read | fs::perms::group_read | fs::perms::others_read);
  // With followLinks the path is no link, so FinalTarget returns it unchanged and the same refusal
  // follows.
  for (bool followLinks : {false, true}) {
    SCOPED_TRACE(followLinks ? "following links" : "replacing links");
    ReplaceOptions options;
    options.followLinks = followLinks;
    std::string error;
    EXPECT_FALSE(WriteFileReplacing(target, "new", &error, options));
    EXPECT_EQ(error, std::strerror(EACCES));
    std::string back;
    ASSERT_TRUE(ReadWholeFile(target, back));
    EXPECT_EQ(back, "keep");
    EXPECT_EQ(fs::status(target).permissions() & fs::perms::all,
              fs::perms::owner_read | fs::perms::group_read | fs::perms::others_read);
    EXPECT_EQ(std::distance(fs::directory_iterator(dir), fs::directory_iterator()), 1) << "no temporary file left";
  }
}

// Under a file-size limit the write fails instead of the process being
// killed: the failure is reported, the temporary file removed and the
// target kept. Run in a child process that sets the limit.
TEST(SafeFile, AWriteBeyondTheFileSizeLimitFailsAndLeavesNothing) {
  const TestDir folder("safefile-fsize");
  const fs::path& dir = folder.path();
  const fs::path target = dir / "image.bin";
  { std::ofstream(target) << "keep"; }
  // The limit is set in a child only, so the test process itself keeps writing freely.
  const pid_t child = ::fork();
  ASSERT_GE(child, 0);
  // The child ends through _exit, so exit handlers and buffered output copied from the parent
  // never run or flush a second time.
  if (child == 0) {
    struct rlimit limit {};
    // A 4096-byte limit lies far below the 64 KiB written.
    limit.rlim_cur = limit.rlim_max = 4096;
    if (::setrlimit(RLIMIT_FSIZE, &limit) != 0) ::_exit(3);
    std::string error;
    const bool written = WriteFileReplacing(target, std::string(64 * 1024, 'x'), &error);
    ::_exit(written ? 1 : error == std::strerror(EFBIG) ? 0 : 2);
  }
  int status = 0;
  ASSERT_EQ(::waitpid(child, &status, 0), child);
  // Death by a signal would mean SIGXFSZ was not ignored during the write.
  ASSERT_FALSE(WIFSIGNALED(status)) << "killed by signal " << WTERMSIG(status);
  ASSERT_TRUE(WIFEXITED(status));
  EXPECT_EQ(WEXITSTATUS(status), 0) << "1: written, 2: another error, 3: no limit";
  std::string back;
  // The target and folder are checked from the parent after the child is gone.
  ASSERT_TRUE(ReadWholeFile(target, back));
  EXPECT_EQ(back, "keep");
  EXPECT_EQ(std::distance(fs::directory_iterator(dir), fs::directory_iterator()), 1) << "no temporary file left";
}
