// The still behind a panel: found by its "module:file" name, also inside
// the folders of sectioned images, and decoded from the node's bytes.
#include <gtest/gtest.h>

#include "firmware/tree/TreeModel.h"
#include "objects/model/PanelBackground.h"
#include "objects/model/tests/Mpeg2StillWriter.h"

namespace vespera::testobjects {
namespace {

// Adds a child named `name` under `parent`, gives it a fresh TNodeData and copies `bytes` into it,
// so each test file node carries its own contents; the size is passed as a 32-bit count.
TTreeNode* AddFile(TTreeModel& tree, TTreeNode* parent, const std::string& name,
                   const std::vector<std::uint8_t>& bytes) {
  TTreeNode* node = tree.AddChild(parent, name);
  node->SetData(std::make_unique<TNodeData>());
  node->Data()->Assign(bytes.data(), static_cast<std::int32_t>(bytes.size()));
  return node;
}

// The tree holds two modules under the image root: BASIC with files directly inside it, and
// SECTIONS whose child Sec1 is flagged as a directory, so a file two levels down can still be
// named "sec1:deep.fnu".
TEST(PanelBackground, StillsAreFoundInModulesAndTheirFoldersAndDecodedFromMemory) {
  TTreeModel tree;
  TTreeNode* root = tree.AddChild(nullptr, "image.bin");
  TTreeNode* basic = tree.AddChild(root, "BASIC");
  TTreeNode* section = tree.AddChild(tree.AddChild(root, "SECTIONS"), "Sec1");
  section->SetData(std::make_unique<TNodeData>());
  section->Data()->IsDir = 1;
  StillParams params;
  params.Width = 48;
  params.Height = 32;
  params.Left = params.Right = Yuv{81, 90, 240};  // red
  const std::vector<std::uint8_t> still = MakeMpeg2Still(params);
  // The same encoded still goes into both file nodes, so the lookup cases and the decode of the
  // deep node use identical bytes.
  TTreeNode* top = AddFile(tree, basic, "Back.fnu", still);
  TTreeNode* deep = AddFile(tree, section, "deep.fnu", still);
  // Six bytes, far too short to be a complete still, so decoding this node must fail and leave a
  // message in the error string.
  TTreeNode* broken = AddFile(tree, basic, "broken.fnu", {0, 0, 1, 0xB3, 1, 2});

  struct Case {
    const char* name;
    TTreeNode* found;
  };
  // Lookup ignores letter case in both the module part and the file part, and accepts a directory
  // such as Sec1 as the module part. A directory is never returned as the found node, and a name
  // without a module part finds nothing.
  const Case cases[] = {{"basic:back.fnu", top},    {"BASIC:Back.fnu", top},        {"sec1:deep.fnu", deep},
                        {"sections:sec1", nullptr}, {"basic:missing.fnu", nullptr}, {"back.fnu", nullptr}};
  for (const Case& c : cases) EXPECT_EQ(FindNodeByFullName(root, c.name), c.found) << c.name;
  EXPECT_EQ(FindNodeByFullName(nullptr, "basic:back.fnu"), nullptr);

  std::string error;
  const std::optional<Raster24> picture = DecodeStillNode(deep, &error);
  ASSERT_TRUE(picture) << error;
  EXPECT_EQ(picture->Width(), 48);
  EXPECT_EQ(picture->Height(), 32);
  const Rgb p = picture->Pixel(10, 10);
  EXPECT_GT(p.R, 200);
  EXPECT_LT(p.B, 40);
  // The broken bytes and the directory node, which holds no bytes, are both refused; only the
  // first refusal has its message checked.
  EXPECT_FALSE(DecodeStillNode(broken, &error));
  EXPECT_FALSE(error.empty());
  EXPECT_FALSE(DecodeStillNode(section, &error));
}

}  // namespace
}  // namespace vespera::testobjects
