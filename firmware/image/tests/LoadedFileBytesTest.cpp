// The files a load adds view their bytes in the image instead of copying
// them: writing a file leaves the image and every other file as they were,
// writing the image leaves the files, and the files stay good when the
// image that lent them its buffer goes or is replaced.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <memory>
#include <span>
#include <utility>
#include <string>
#include <vector>

#include "firmware/testing/LoaderTestSupport.h"
#include "firmware/tree/TreeHelpers.h"

namespace vespera::testimage {
namespace {

using Bytes = std::vector<std::uint8_t>;

// Every file node of the tree in order, with its bytes as they are now.
std::vector<std::pair<TTreeNode*, Bytes>> FilesOf(const TTreeModel& tree) {
  std::vector<std::pair<TTreeNode*, Bytes>> files;
  for (TTreeNode* n = tree.GetFirstNode(); n; n = n->GetNext()) {
    if (n->IsDirectory()) continue;
    const TNodeData& d = *n->Data();
    files.emplace_back(n, Bytes(d.Buffer.begin(), d.Buffer.begin() + d.Size));
  }
  return files;
}

void ExpectFilesAre(const std::vector<std::pair<TTreeNode*, Bytes>>& files) {
  for (const auto& [node, bytes] : files) {
    const TNodeData& d = *node->Data();
    ASSERT_EQ(d.Size, static_cast<std::int32_t>(bytes.size())) << node->Text();
    EXPECT_TRUE(std::equal(bytes.begin(), bytes.end(), d.Buffer.begin())) << node->Text();
  }
}

TEST(LoadedFileBytes, TheFilesOfALoadViewTheImage) {
  ScratchDir dir;
  const BuiltImage img = BuildTestImage(2, SampleModules());
  auto run = LoadBytes(dir, 2, img.bytes);
  ASSERT_TRUE(run->fw->Loaded);
  const auto files = FilesOf(run->tree);
  ASSERT_GE(files.size(), 3u);
  const std::uint8_t* begin = run->fw->Data.data();
  const std::uint8_t* end = begin + run->fw->Data.size();
  for (const auto& [node, bytes] : files) {
    const TNodeData& d = *node->Data();
    if (d.Size == 0) continue;
    EXPECT_TRUE(d.Buffer.Viewed()) << node->Text();
    EXPECT_TRUE(d.data() >= begin && d.data() + d.Size < end) << node->Text();
  }
  ExpectTreeMatches(run->tree, img, "image.bin");
}

TEST(LoadedFileBytes, WritingAFileLeavesTheImageAndTheOtherFiles) {
  ScratchDir dir;
  const BuiltImage img = BuildTestImage(2, SampleModules());
  auto run = LoadBytes(dir, 2, img.bytes);
  ASSERT_TRUE(run->fw->Loaded);
  const ImageBuffer dataAsRead = run->fw->Data;
  auto files = FilesOf(run->tree);
  ASSERT_GE(files.size(), 3u);
  // The first and the last file are written in place, one in the middle replaced.
  const std::size_t last = files.size() - 1, middle = files.size() / 2;
  ASSERT_GT(files[0].second.size(), 1u);
  ASSERT_GT(files[last].second.size(), 1u);
  files[0].first->Data()->data()[0] ^= 0x5A;
  files[0].second[0] ^= 0x5A;
  files[last].first->Data()->Buffer[files[last].second.size() - 1] = 0xEE;
  files[last].second.back() = 0xEE;
  const Bytes replaced = {1, 2, 3};
  files[middle].first->Data()->Assign(replaced.data(), 3);
  files[middle].second = replaced;

  EXPECT_EQ(run->fw->Data, dataAsRead) << "a write of a file reached the image";
  ExpectFilesAre(files);
  // The written files have bytes of their own; the others still view the image.
  for (std::size_t i = 0; i < files.size(); ++i) {
    const bool written = i == 0 || i == middle || i == last;
    if (files[i].second.empty()) continue;
    EXPECT_EQ(files[i].first->Data()->Buffer.Viewed(), !written) << files[i].first->Text();
  }
}

TEST(LoadedFileBytes, WritingTheImageLeavesTheFiles) {
  ScratchDir dir;
  const BuiltImage img = BuildTestImage(2, SampleModules());
  auto run = LoadBytes(dir, 2, img.bytes);
  ASSERT_TRUE(run->fw->Loaded);
  const auto files = FilesOf(run->tree);
  // Whatever writes Data takes its buffer for its own first.
  TFirmware& fw = *run->fw;
  fw.OwnImageBytes();
  std::memset(fw.Data.data(), 0xA5, fw.ImageLength());
  ExpectFilesAre(files);
  ExpectTreeMatches(run->tree, img, "image.bin");
  // A second call has nothing left to do.
  const std::uint8_t* owned = fw.Data.data();
  fw.OwnImageBytes();
  EXPECT_EQ(fw.Data.data(), owned);
}

// The first change of the image keeps the bytes as opened, for a save to
// tell what changed: the buffer the files view while the tree holds them
// (no copy), a copy once the tree let them go; later changes leave them.
TEST(LoadedFileBytes, TheImageAsOpenedOutlivesItsChanges) {
  for (bool treeKeepsFiles : {true, false}) {
    SCOPED_TRACE(treeKeepsFiles ? "the tree views the files" : "the tree let the files go");
    ScratchDir dir;
    const BuiltImage img = BuildTestImage(2, SampleModules());
    auto run = LoadBytes(dir, 2, img.bytes);
    ASSERT_TRUE(run->fw->Loaded);
    TFirmware& fw = *run->fw;
    const std::uint8_t* loaded = fw.Data.data();
    EXPECT_EQ(fw.ImageAsOpened().data(), loaded) << "Data itself until it changes";
    if (!treeKeepsFiles) DeleteSubtree(run->tree.Root(0));
    fw.OwnImageBytes();
    std::memset(fw.Data.data(), 0xA5, fw.ImageLength());
    fw.OwnImageBytes();
    fw.Data[0] = 0x11;
    const std::span<const std::uint8_t> opened = fw.ImageAsOpened();
    ASSERT_EQ(opened.size(), img.flat.size());
    EXPECT_TRUE(std::equal(img.flat.begin(), img.flat.end(), opened.begin()));
    EXPECT_NE(opened.data(), fw.Data.data());
    if (treeKeepsFiles) {
      EXPECT_EQ(opened.data(), loaded) << "the lent buffer, not a copy";
    }
  }
}

TEST(LoadedFileBytes, ASaveThatClearsOldDataLeavesTheImageAndTheFiles) {
  ScratchDir dir;
  const BuiltImage img = BuildTestImage(2, SampleModules());
  auto run = LoadBytes(dir, 2, img.bytes, "image.bin", true);
  ASSERT_TRUE(run->fw->Loaded);
  const auto files = FilesOf(run->tree);
  ASSERT_FALSE(run->fw->OldDataRanges.empty());
  // The save clears the old data, over the files' bytes, in its own copy.
  run->fw->DeleteOldData = true;
  run->fw->SavePath = dir.Path("out.bin").string();
  {
    ScopedPrompter scope(&run->prompter);
    ASSERT_TRUE(run->fw->Save(false, nullptr)) << run->prompter.LastMessageId();
  }
  ASSERT_EQ(run->fw->Data.size(), img.flat.size() + 1);
  EXPECT_TRUE(std::equal(img.flat.begin(), img.flat.end(), run->fw->Data.begin())) << "the image as loaded";
  ExpectFilesAre(files);
  ExpectTreeMatches(run->tree, img, "image.bin");
}

TEST(LoadedFileBytes, TheFilesOutliveTheImageThatLentThem) {
  ScratchDir dir;
  const BuiltImage img = BuildTestImage(2, SampleModules());
  auto run = LoadBytes(dir, 2, img.bytes);
  ASSERT_TRUE(run->fw->Loaded);
  const auto files = FilesOf(run->tree);
  // The image object goes; its buffer would be the next load's.
  run->fw.reset();
  ExpectFilesAre(files);
  // Another image is read (into a kept buffer) and loaded beside the tree,
  // as the compare window does: the first tree's files keep their bytes.
  const BuiltImage other = BuildTestImage(2, ManyFileModules(3, 5, 40));
  auto next = LoadBytes(dir, 2, other.bytes, "other.bin");
  ASSERT_TRUE(next->fw->Loaded);
  ExpectFilesAre(files);
  ExpectTreeMatches(run->tree, img, "image.bin");
  ExpectTreeMatches(next->tree, other, "other.bin");
  // Emptied, the tree lets go of the buffer, which the next read takes.
  while (run->tree.RootCount() > 0) DeleteSubtree(run->tree.Root(run->tree.RootCount() - 1));
  auto third = LoadBytes(dir, 2, img.bytes, "third.bin");
  ASSERT_TRUE(third->fw->Loaded);
  ExpectTreeMatches(third->tree, img, "third.bin");
  ExpectTreeMatches(next->tree, other, "other.bin");
}

TEST(LoadedFileBytes, AnImageReplacedInTheSameTreeLeavesNoViewBehind) {
  // What the main window's Open does: the tree emptied, the image freed, the next one loaded.
  ScratchDir dir;
  const BuiltImage first = BuildTestImage(2, SampleModules());
  const BuiltImage second = BuildTestImage(2, ManyFileModules(4, 6, 30));
  first.WriteTo(dir.Path("first.bin"));
  second.WriteTo(dir.Path("second.bin"));
  TTreeModel tree;
  ScriptedPrompter prompter;
  ScopedPrompter scope(&prompter);
  auto fw = std::make_unique<TFirmware>(dir.Path("first.bin").string(), 2, tree, false);
  ASSERT_TRUE(fw->Loaded);
  for (int round = 0; round < 3; ++round) {
    const BuiltImage& img = round % 2 == 0 ? second : first;
    const std::string name = round % 2 == 0 ? "second.bin" : "first.bin";
    while (tree.RootCount() > 0) DeleteSubtree(tree.Root(tree.RootCount() - 1));
    fw.reset();
    fw = std::make_unique<TFirmware>(dir.Path(name).string(), 2, tree, false);
    ASSERT_TRUE(fw->Loaded);
    ExpectTreeMatches(tree, img, name);
  }
}

}  // namespace
}  // namespace vespera::testimage
