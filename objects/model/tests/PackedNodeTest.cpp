#include <gtest/gtest.h>

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "firmware/tree/TreeModel.h"
#include "objects/model/PackedNode.h"

namespace vespera {
namespace {

TEST(PackedNode, StoredBytesComeBackAndUnfitNodesAreRefused) {
  TTreeModel tree;
  TTreeNode* node = tree.AddChild(nullptr, "a.imz");
  node->SetData(std::make_unique<TNodeData>());
  const std::string text = "plain plain plain plain plain";
  const std::vector<std::uint8_t> plain(text.begin(), text.end());
  const std::int32_t packedSize = StorePacked(*node->Data(), plain.data(), plain.size());
  EXPECT_EQ(packedSize, node->Data()->Size);
  EXPECT_EQ(UnpackStored(node), plain);

  TNodeData& d = *node->Data();
  d.Size = static_cast<std::int32_t>(d.Buffer.size()) + 1;
  EXPECT_FALSE(UnpackStored(node)) << "Size beyond the bytes held";
  d.Size = -1;
  EXPECT_FALSE(UnpackStored(node));
  d.Size = 0;
  EXPECT_EQ(UnpackStored(node), std::vector<std::uint8_t>{}) << "an empty file gives no bytes";
  d.Size = packedSize;
  d.IsDir = 1;
  EXPECT_FALSE(UnpackStored(node));
  EXPECT_FALSE(UnpackStored(nullptr));
  node->SetData(nullptr);
  EXPECT_FALSE(UnpackStored(node));
}

TEST(PackedNode, ObjectFilesNeedANodeHoldingItsWholeNonEmptySize) {
  TTreeModel tree;
  TTreeNode* module = tree.AddChild(nullptr, "main");
  auto dir = std::make_unique<TNodeData>();
  dir->IsDir = 1;
  module->SetData(std::move(dir));
  TTreeNode* node = tree.AddChild(module, "s.cpz");
  node->SetData(std::make_unique<TNodeData>());
  const std::string text = "hello hello hello hello";
  const std::vector<std::uint8_t> plain(text.begin(), text.end());
  ASSERT_TRUE(AssignPacked(*node->Data(), plain));
  EXPECT_EQ(UnpackedNodeBytes(node), plain);

  EXPECT_FALSE(AssignPacked(*node->Data(), {})) << "nothing packs to no stream";
  EXPECT_EQ(UnpackedNodeBytes(node), plain) << "a refused store keeps the node's bytes";

  EXPECT_FALSE(UnpackedNodeBytes(nullptr));
  EXPECT_FALSE(UnpackedNodeBytes(module)) << "a directory holds no bytes";
  TNodeData& d = *node->Data();
  const std::int32_t size = d.Size;
  d.Size = 0;
  EXPECT_FALSE(UnpackedNodeBytes(node));
  d.Size = static_cast<std::int32_t>(d.Buffer.size()) + 1;
  EXPECT_FALSE(UnpackedNodeBytes(node)) << "Size beyond the bytes held";
  d.Size = size;
  node->SetData(nullptr);
  EXPECT_FALSE(UnpackedNodeBytes(node));
}

}  // namespace
}  // namespace vespera
