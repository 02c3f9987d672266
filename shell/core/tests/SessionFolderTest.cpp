#include <gtest/gtest.h>

#include <unistd.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <string>

#include "base/testing/TestDir.h"
#include "shell/core/SessionFolder.h"

namespace vespera::shell {
namespace {

namespace fs = std::filesystem;

void WriteText(const fs::path& file, const std::string& text) {
  fs::create_directories(file.parent_path());
  std::ofstream(file, std::ios::binary) << text;
}

// The owner text of this process with one line changed.
std::string OwnerWith(const std::string& key, const std::string& value) {
  std::string text = SessionOwnerText();
  const std::size_t at = text.find(key + " ");
  const std::size_t end = text.find('\n', at);
  return text.replace(at, end - at, key + " " + value);
}

TEST(SessionFolders, AClaimedFolderNamesItsOwnerAndStaysWhileItRuns) {
  TestDir dir("session");
  const std::string name = ClaimSessionFolder(dir.path());
  ASSERT_EQ(name, "Ses0");
  EXPECT_NE(SessionOwnerText().find("pid " + std::to_string(::getpid()) + "\n"), std::string::npos);
  EXPECT_TRUE(fs::is_regular_file(dir.path() / name / kSessionOwnerFile));
  EXPECT_TRUE(RemoveStaleSessionFolders(dir.path()).empty());
  EXPECT_TRUE(fs::is_directory(dir.path() / name));
}

// Only session folders of ours whose run is gone are removed, never what a link points at.
TEST(SessionFolders, StaleFoldersOfEndedRunsAreRemovedAndNothingElse) {
  TestDir dir("session");
  TestDir outside("outside");
  const fs::path temp = dir.path() / "Temp";
  WriteText(outside.path() / "keep.txt", "not ours");
  // The same process number started at another time: that run has ended.
  const std::string ended = OwnerWith("start", "1");
  struct Case {
    const char* name;
    std::string owner;  // "" for no owner file
    bool removed;
  };
  const Case cases[] = {
      {"Ses1", ended, true},
      {"Ses2", OwnerWith("pid", "999999999"), true},   // no such process
      {"Ses3", "", false},                             // no owner file: not known to be ours
      {"Ses4", OwnerWith("host", "elsewhere") , false},  // another machine's run
      {"Ses5", SessionOwnerText(), false},             // this run
      {"Ses6", "pid x\nstart 1\nhost y\n", false},     // unreadable owner
      {"Other7", ended, false},                        // not a session folder's name
  };
  for (const Case& c : cases) {
    fs::create_directories(temp / c.name / "work");
    if (!c.owner.empty()) WriteText(temp / c.name / kSessionOwnerFile, c.owner);
  }
  // A stale folder holding a link to a folder outside: the link goes, its target stays.
  fs::create_directory_symlink(outside.path(), temp / "Ses1" / "work" / "link");
  // A link named like a session folder, to a folder with a stale owner: not followed.
  WriteText(outside.path() / "linked" / kSessionOwnerFile, ended);
  fs::create_directory_symlink(outside.path() / "linked", temp / "Ses8");

  std::vector<std::string> removed = RemoveStaleSessionFolders(temp);
  std::sort(removed.begin(), removed.end());
  EXPECT_EQ(removed, (std::vector<std::string>{"Ses1", "Ses2"}));
  for (const Case& c : cases) EXPECT_EQ(fs::exists(temp / c.name), !c.removed) << c.name;
  EXPECT_TRUE(fs::exists(outside.path() / "keep.txt"));
  EXPECT_TRUE(fs::exists(outside.path() / "linked" / kSessionOwnerFile));
  EXPECT_TRUE(fs::is_symlink(temp / "Ses8"));
  // A missing Temp folder is no fault.
  EXPECT_TRUE(RemoveStaleSessionFolders(dir.path() / "nowhere").empty());
}

}  // namespace
}  // namespace vespera::shell
