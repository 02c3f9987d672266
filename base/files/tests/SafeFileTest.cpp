#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include "base/files/SafeFile.h"
#include "base/testing/TestDir.h"

namespace fs = std::filesystem;
using namespace vespera;

TEST(SafeFile, ReplacesTheTargetAndLeavesNoTemporaryBehind) {
  const TestDir folder("safefile-replace");
  const fs::path& dir = folder.path();
  const fs::path target = dir / "out.bin";
  for (auto durability : {Durability::Sync, Durability::NoSync}) {
    ASSERT_TRUE(WriteFileReplacing(target, "first", nullptr, durability));
    ASSERT_TRUE(WriteFileReplacing(target, "second", nullptr, durability));
    std::string back;
    ASSERT_TRUE(ReadWholeFile(target, back));
    EXPECT_EQ(back, "second");
  }
  EXPECT_EQ(std::distance(fs::directory_iterator(dir), fs::directory_iterator()), 1);
}

TEST(SafeFile, ALinkAtTheTargetIsReplacedNotFollowed) {
  const TestDir folder("safefile-link");
  const fs::path& dir = folder.path();
  const fs::path outside = dir / "outside.txt";
  { std::ofstream(outside) << "keep"; }
  const fs::path target = dir / "target.txt";
  fs::create_symlink(outside, target);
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
  EXPECT_FALSE(WriteFileReplacing(dir / "missing-folder" / "x.bin", "data", &error));
  EXPECT_FALSE(error.empty());
  EXPECT_TRUE(fs::is_empty(dir));
}
