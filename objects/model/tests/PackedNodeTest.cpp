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

}  // namespace
}  // namespace vespera
