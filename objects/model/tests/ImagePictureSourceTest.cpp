// The panel preview's pictures from the image and icon-library models: the
// pixels of the nodes a panel names, as the preview draws them.
#include <gtest/gtest.h>

#include "firmware/pack/Pack.h"
#include "firmware/tree/TreeHelpers.h"
#include "objects/model/ImagePictureSource.h"
#include "objects/model/Panel.h"
#include "objects/model/tests/ObjectBuilders.h"

namespace vespera::testobjects {
namespace {

// Stores the plain bytes packed under parent, so each check below compares what the source
// unpacked with the bytes it was built from.
TTreeNode* AddPacked(TTreeModel& tree, TTreeNode* parent, const std::string& name, const Bytes& plain) {
  const Bytes packed = PackBytes(plain.data(), plain.size());
  return AddFileNode(packed.data(), static_cast<std::int32_t>(packed.size()), name, parent, tree);
}

TEST(ModelPictureSource, GivesTheImageAndTheIconNamedExactly) {
  TTreeModel tree;
  TTreeNode* module = AddFileNode(nullptr, 0, "MOD", nullptr, tree);
  // 6 × 3 needs 6 / 2 × 3 = 9 pixel bytes; only 6 are given, and the picture keeps those 6 as they
  // are.
  TTreeNode* image = AddPacked(tree, module, "LOGO.imz", ImageBytes(6, 3, PatternRows(3, 2)));  // a row short
  TTreeNode* icons = AddPacked(tree, module, "ICONS.icn",
                               IconLibraryBytes({{"AA", 4, 2, {1, 2, 3, 4}}, {"BB", 8, 2, PatternRows(4, 2)}}));
  // Width 3 is odd, which empties the library on reading.
  TTreeNode* odd = AddPacked(tree, module, "ODD.icn", IconLibraryBytes({{"AA", 3, 2, {1, 2}}}));
  ModelPictureSource source;
  const auto picture = source.ImagePicture(*image);
  ASSERT_TRUE(picture);
  EXPECT_EQ(picture->Width, 6);
  EXPECT_EQ(picture->Height, 3);
  EXPECT_EQ(picture->Pixels, PatternRows(3, 2));
  const auto icon = source.IconPicture(*icons, "BB");
  ASSERT_TRUE(icon);
  EXPECT_EQ(icon->Width, 8);
  EXPECT_EQ(icon->Height, 2);
  EXPECT_EQ(icon->Pixels, PatternRows(4, 2));
  EXPECT_FALSE(source.IconPicture(*icons, "bb"));
  EXPECT_FALSE(source.IconPicture(*odd, "AA"));  // the library reads as empty
  // Two bytes cannot hold an image header, and the module node has no content, so neither gives a
  // picture.
  EXPECT_FALSE(source.ImagePicture(*AddPacked(tree, module, "BAD.imz", {0, 1})));
  EXPECT_FALSE(source.ImagePicture(*module));
}

TEST(ModelPictureSource, ThePreviewDrawsIconsAndImagesThroughTheModels) {
  TTreeModel tree;
  TTreeNode* root = AddFileNode(nullptr, 0, "image.bin", nullptr, tree);
  TTreeNode* module = AddFileNode(nullptr, 0, "MOD", root, tree);
  TTreeNode* pics = AddFileNode(nullptr, 0, "PICS", module, tree);
  // All 12 bytes are 0x55, so every pixel of the 6 × 4 image uses entry 5, drawn blue.
  AddPacked(tree, pics, "LOGO.imz", ImageBytes(6, 4, Bytes(12, 0x55)));
  // Every 0x22 byte gives two pixels of entry 2, drawn green.
  AddPacked(tree, module, "ICONS.icn", IconLibraryBytes({{"AA", 4, 2, Bytes(4, 0x22)}}));
  TMHWPanel panel;
  panel.Node = AddPacked(tree, module, "MAIN.pan", {0});
  panel.IconLibrary = "ICONS";
  panel.RelativePositions = false;
  const auto add = [&](std::uint8_t type, int x1, int y1, int x2, int y2) -> TElemento& {
    TElemento e;
    TMHWPanel::InitElement(e, 0, type);
    e.X1 = x1, e.Y1 = y1, e.X2 = x2, e.Y2 = y2;
    e.Styles = {TMHWElementStyle{}};
    panel.Elements.push_back(e);
    return panel.Elements.back();
  };
  add(kPanbox, 0, 0, 31, 15);
  add(kIconBox, 0, 0, 7, 7).Texts[0] = "AA";
  // The window names the picture as PICS:LOGO with extension rf4, yet the image stored as LOGO.imz
  // under PICS is the one drawn.
  add(kWindow, 10, 0, 20, 10).Texts[0] = "PICS:LOGO.rf4";
  PaletteEntries palette{};
  palette[2] = PaletteEntry{0, 255, 0, 1};
  palette[5] = PaletteEntry{0, 0, 255, 1};
  ModelPictureSource source;
  PanelRenderer renderer;
  renderer.SetPictureSource(&source);
  const std::vector<int> items = {0, 1, 2};
  renderer.Render(panel, items, palette, PreviewView{32, 16, 32, 16, 0, 0, true, false});
  int green = 0, blue = 0;
  for (int y = 0; y < 16; ++y)
    for (int x = 0; x < 32; ++x) {
      const Rgb p = renderer.CompositeBitmap.Pixel(x, y);
      green += p == Rgb{0, 255, 0};
      blue += p == Rgb{0, 0, 255};
    }
  // Only the icon's 4 × 2 pixels turn green although its box spans 8 × 8, and only the image's 24
  // pixels turn blue inside an 11 × 11 window.
  EXPECT_EQ(green, 8);  // the 4 × 2 icon
  EXPECT_EQ(blue, 24);  // the 6 × 4 image
  EXPECT_EQ(renderer.CompositeBitmap.Pixel(3, 1), (Rgb{0, 255, 0}));
  // The window starts at x 10, so x 15 is the image's last column; (3, 1) is the icon's last
  // column in its second row.
  EXPECT_EQ(renderer.CompositeBitmap.Pixel(15, 3), (Rgb{0, 0, 255}));
}

}  // namespace
}  // namespace vespera::testobjects
