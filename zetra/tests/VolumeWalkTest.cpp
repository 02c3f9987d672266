#include "zetra/tests/RunFixture.h"

#include "zetra/core/VolumeWalk.h"

namespace {

class VolumeWalk : public zetra_test::ScratchFolder {};

TEST_F(VolumeWalk, SortedModulesAndMatchingFiles) {
  WriteText("vol/zeta/b.cla", "x");
  WriteText("vol/zeta/a.CLZ", "x");
  WriteText("vol/zeta/a.pan", "x");
  WriteText("vol/alpha/c.cla", "x");
  WriteText("vol/alpha/.hidden.cla", "x");
  WriteText("vol/alpha/sub.cla/inner", "x");  // a folder inside a module is not a file
  WriteText("vol/.git/x.cla", "x");            // a folder beginning with "." is never walked
  WriteText("vol/_work/d.cla", "x");
  WriteText("vol/empty/readme.txt", "x");     // no file of the pattern: the module is skipped
  WriteText("vol/plain.cla", "x");            // a plain file beside the modules yields nothing

  const auto modules = zetra::WalkVolume("vol", "*.cl?");
  ASSERT_EQ(modules.size(), 3u);
  EXPECT_EQ(modules[0].Name, "_work");
  EXPECT_EQ(modules[0].Files, std::vector<std::string>{"d.cla"});
  EXPECT_EQ(modules[1].Name, "alpha");
  EXPECT_EQ(modules[1].Files, std::vector<std::string>{"c.cla"});
  EXPECT_EQ(modules[2].Name, "zeta");
  EXPECT_EQ(modules[2].Files, (std::vector<std::string>{"a.CLZ", "b.cla"}));

  const auto withoutUnderscore = zetra::WalkVolume("vol/", "*.*", true);
  ASSERT_EQ(withoutUnderscore.size(), 3u);
  EXPECT_EQ(withoutUnderscore[0].Name, "alpha");
  EXPECT_EQ(withoutUnderscore[1].Name, "empty");
  EXPECT_EQ(withoutUnderscore[2].Files, (std::vector<std::string>{"a.CLZ", "a.pan", "b.cla"}));

  EXPECT_TRUE(zetra::WalkVolume("no-such-volume", "*.*").empty());
  EXPECT_EQ(zetra::ObjectPath("vol", "m", "f.pan"), "vol/m/f.pan");
  EXPECT_EQ(zetra::ObjectPath("/", "m", "f.pan"), "/m/f.pan");
}

}  // namespace
