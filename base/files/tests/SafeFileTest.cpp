#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>

#include "base/files/SafeFile.h"

namespace fs = std::filesystem;
using namespace vespera;

namespace {
fs::path FreshDir(const char* name) {
  fs::path d = fs::temp_directory_path() / (std::string(name) + std::to_string(::getpid()));
  fs::remove_all(d);
  fs::create_directories(d);
  return d;
}
}  // namespace

TEST(SafeFile, ReplacesTheTargetAndLeavesNoTemporaryBehind) {
  const fs::path dir = FreshDir("safefile-replace");
  const fs::path target = dir / "out.bin";
  for (auto durability : {Durability::Sync, Durability::NoSync}) {
    ASSERT_TRUE(WriteFileReplacing(target, "first", nullptr, durability));
    ASSERT_TRUE(WriteFileReplacing(target, "second", nullptr, durability));
    std::string back;
    ASSERT_TRUE(ReadWholeFile(target, back));
    EXPECT_EQ(back, "second");
  }
  EXPECT_EQ(std::distance(fs::directory_iterator(dir), fs::directory_iterator()), 1);
  fs::remove_all(dir);
}

TEST(SafeFile, ALinkAtTheTargetIsReplacedNotFollowed) {
  const fs::path dir = FreshDir("safefile-link");
  const fs::path outside = dir / "outside.txt";
  { std::ofstream(outside) << "keep"; }
  const fs::path target = dir / "target.txt";
  fs::create_symlink(outside, target);
  ASSERT_TRUE(WriteFileReplacing(target, "new"));
  std::string back;
  ASSERT_TRUE(ReadWholeFile(outside, back));
  EXPECT_EQ(back, "keep");
  EXPECT_FALSE(fs::is_symlink(target));
  fs::remove_all(dir);
}

TEST(SafeFile, AFailedWriteReportsAndKeepsNothing) {
  const fs::path dir = FreshDir("safefile-fail");
  std::string error;
  EXPECT_FALSE(WriteFileReplacing(dir / "missing-folder" / "x.bin", "data", &error));
  EXPECT_FALSE(error.empty());
  EXPECT_TRUE(fs::is_empty(dir));
  fs::remove_all(dir);
}
