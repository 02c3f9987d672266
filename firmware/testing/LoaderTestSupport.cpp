#include "firmware/testing/LoaderTestSupport.h"

#include <algorithm>
#include <fstream>

namespace vespera::testimage {

std::unique_ptr<LoadRun> LoadBytes(const ScratchDir& dir, int kind, const std::vector<std::uint8_t>& bytes,
                                   const std::string& fileName, bool deleteOldData) {
  const std::filesystem::path path = dir.Path(fileName);
  {
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
  }
  auto run = std::make_unique<LoadRun>();
  ScopedPrompter scope(&run->prompter);
  run->fw = std::make_unique<TFirmware>(path.string(), kind, run->tree, false, deleteOldData);
  return run;
}

void ExpectTreeMatches(const TTreeModel& tree, const BuiltImage& img, const std::string& fileName) {
  ASSERT_EQ(tree.RootCount(), 1);
  const TTreeNode* root = tree.Root(0);
  EXPECT_EQ(root->Text(), fileName);
  EXPECT_TRUE(root->IsDirectory());
  ASSERT_EQ(root->Count(), static_cast<int>(img.modules.size()));
  for (std::size_t m = 0; m < img.modules.size(); ++m) {
    const TTreeNode* mod = root->Item(static_cast<int>(m));
    const TestModule& want = img.modules[m];
    EXPECT_EQ(mod->Text(), want.name);
    EXPECT_TRUE(mod->IsDirectory());
    ASSERT_EQ(mod->Count(), static_cast<int>(want.files.size())) << want.name;
    for (std::size_t f = 0; f < want.files.size(); ++f) {
      const TTreeNode* file = mod->Item(static_cast<int>(f));
      EXPECT_EQ(file->Text(), want.files[f].name);
      ASSERT_NE(file->Data(), nullptr);
      ASSERT_EQ(file->Data()->Size, static_cast<std::int32_t>(want.files[f].bytes.size())) << want.files[f].name;
      EXPECT_TRUE(std::equal(want.files[f].bytes.begin(), want.files[f].bytes.end(), file->Data()->data()))
          << want.name << "/" << want.files[f].name;
    }
  }
}

void ExpectRefused(const LoadRun& run, int message) {
  EXPECT_FALSE(run.fw->Loaded);
  EXPECT_EQ(run.prompter.LastMessageId(), message);
  EXPECT_EQ(run.tree.RootCount(), 0);
}

std::vector<std::uint8_t> ReadImageFile(const std::filesystem::path& path) {
  std::ifstream in(path, std::ios::binary | std::ios::ate);
  std::vector<std::uint8_t> bytes(static_cast<std::size_t>(std::max<std::streamoff>(in.tellg(), 0)));
  in.seekg(0);
  in.read(reinterpret_cast<char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
  return bytes;
}

}  // namespace vespera::testimage
