// The one reader and writer of an object's packed node: an empty or broken
// stream is no object, read or stored, and a refused store leaves the node
// as it was.
#include <gtest/gtest.h>

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "firmware/pack/Pack.h"
#include "firmware/tree/TreeModel.h"
#include "objects/model/PackedNode.h"
#include "objects/model/Strings.h"

namespace vespera {
namespace {

using Bytes = std::vector<std::uint8_t>;

Bytes Plain(const std::string& text) { return Bytes(text.begin(), text.end()); }

class PackedNodeTest : public ::testing::Test {
 protected:
  void SetUp() override {
    module = tree.AddChild(nullptr, "main");
    auto dir = std::make_unique<TNodeData>();
    dir->IsDir = 1;
    module->SetData(std::move(dir));
    node = tree.AddChild(module, "a.stz");
    node->SetData(std::make_unique<TNodeData>());
  }
  // The node holds `stored` as its bytes, whatever they are.
  void Hold(const Bytes& stored) { node->Data()->Assign(stored.data(), static_cast<std::int32_t>(stored.size())); }
  Bytes Held() const { return Bytes(node->Data()->data(), node->Data()->data() + node->Data()->Size); }

  TTreeModel tree;
  TTreeNode* module = nullptr;
  TTreeNode* node = nullptr;
};

TEST_F(PackedNodeTest, StoredBytesComeBackAndEmptyOrBrokenStreamsAreNoObject) {
  const Bytes plain = Plain("plain plain plain plain plain");
  ASSERT_TRUE(AssignPacked(*node->Data(), plain));
  EXPECT_EQ(UnpackedNodeBytes(node), plain);
  EXPECT_EQ(UnpackedStream(Held()), plain);

  Bytes withFill = PackBytes(plain.data(), plain.size());
  withFill.push_back(0);
  const struct {
    const char* what;
    Bytes stored;
    bool object;
  } cases[] = {
      {"a packed stream", PackBytes(plain.data(), plain.size()), true},
      {"zero bytes behind the stream (an end token and fill)", withFill, true},
      {"no bytes", {}, false},
      {"an end token alone: nothing comes out", {0x00}, false},
      {"eight literals announced, none there", {0xFF}, false},
      {"a copy from before the start of the output", {0x05, 0x08}, false},
      {"a stream cut inside its literals", {0x9A, 0xBC}, false},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(UnpackedStream(c.stored).has_value(), c.object) << c.what;
    Hold(c.stored);
    const auto read = UnpackedNodeBytes(node);
    EXPECT_EQ(read.has_value(), c.object) << c.what;
    if (c.object && read) {
      EXPECT_EQ(*read, plain) << c.what;
    }
  }
}

TEST_F(PackedNodeTest, OnlyAFileNodeHoldingItsWholeSizeIsRead) {
  const Bytes plain = Plain("hello hello hello hello");
  ASSERT_TRUE(AssignPacked(*node->Data(), plain));
  TNodeData& d = *node->Data();
  const std::int32_t size = d.Size;
  d.Size = static_cast<std::int32_t>(d.Buffer.size()) + 1;
  EXPECT_FALSE(UnpackedNodeBytes(node)) << "Size beyond the bytes held";
  d.Size = -1;
  EXPECT_FALSE(UnpackedNodeBytes(node));
  d.Size = 0;
  EXPECT_FALSE(UnpackedNodeBytes(node)) << "an empty file";
  d.Size = size;
  d.IsDir = 1;
  EXPECT_FALSE(UnpackedNodeBytes(node)) << "a directory holds no object";
  d.IsDir = 0;
  EXPECT_EQ(UnpackedNodeBytes(node), plain);
  EXPECT_FALSE(UnpackedNodeBytes(nullptr));
  EXPECT_FALSE(UnpackedNodeBytes(module));
  node->SetData(nullptr);
  EXPECT_FALSE(UnpackedNodeBytes(node));
}

TEST_F(PackedNodeTest, BytesThatGiveNoStreamAreRefusedAndTheNodeKept) {
  const Bytes plain = Plain("kept kept kept");
  ASSERT_TRUE(AssignPacked(*node->Data(), plain));
  const Bytes before = Held();
  EXPECT_FALSE(AssignPacked(*node->Data(), Bytes{})) << "nothing packs to no stream";
  EXPECT_EQ(Held(), before) << "a refused store keeps the node's bytes";
  EXPECT_EQ(UnpackedNodeBytes(node), plain);
}

// What the rule means for an object: a text strings node whose stream is
// broken opens as no table (it once opened as whatever the stream gave
// before it broke), and a table of no strings, which would store an empty
// stream, is refused with the node left as it was.
TEST_F(PackedNodeTest, AnObjectOfABrokenOrEmptyStreamIsRefused) {
  std::string error;
  Hold({0x05, 0x08});
  EXPECT_FALSE(TMHWStringsList::Create(node, &error));
  EXPECT_FALSE(error.empty());

  const Bytes table = {0x00, 0x02, 0x02, 'h', 'i'};
  ASSERT_TRUE(AssignPacked(*node->Data(), table));
  auto list = TMHWStringsList::Create(node, &error);
  ASSERT_TRUE(list) << error;
  ASSERT_EQ(list->Strings, std::vector<std::string>{"hi"});
  const Bytes before = Held();
  list->Strings.clear();
  error.clear();
  EXPECT_FALSE(list->Save(&error));
  EXPECT_FALSE(error.empty());
  EXPECT_EQ(Held(), before);
  EXPECT_EQ(UnpackedNodeBytes(node), table);
}

}  // namespace
}  // namespace vespera
