// The palette chooser: the list of the image's palettes, the default pick
// by its three passes, and loading a pick, with the fallback palette when
// nothing loads.
#include <gtest/gtest.h>

#include "firmware/pack/Pack.h"
#include "firmware/testing/TreeFixture.h"
#include "objects/model/ObjectTemplates.h"
#include "objects/model/PaletteChooser.h"
#include "objects/model/tests/ObjectBuilders.h"

namespace vespera {
namespace {

using ui::testing::Dir;
using ui::testing::File;

// The plain bytes are cut or padded with 9s to `size`; any size but 64 gives a listed palette that
// will not load.
TTreeNode* PaletteNode(TTreeModel& tree, TTreeNode* parent, const std::string& name, std::size_t size = 64) {
  testobjects::Bytes plain = testobjects::PaletteBytes();
  plain.resize(size, 9);
  return File(tree, parent, name, PackBytes(plain.data(), plain.size()), 3);
}

// The passes run in order: a file named after the object, then the object's module, then "basic";
// with no match the first item is picked.
TEST(PaletteChooser, PicksByNameThenModuleThenBasic) {
  const std::vector<std::string> items = {"basic:DEF.lut", "game:A.LUT", "game:LOGO.IMA.lut"};
  const struct {
    const char* module;
    const char* object;
    int pick;
  } cases[] = {
      {"game", "LOGO.IMA", 2},   // a: named after the object
      {"game", "OTHER.IMA", 1},  // b: the object's module
      {"menu", "X.IMA", 0},      // c: "basic"
      {"Game", "OTHER.IMA", 0},  // case counts
  };
  // The "Game" case reaches 0 through the basic item, so the module pass compares case.
  for (const auto& c : cases) EXPECT_EQ(SeleccionaPaleta(items, c.module, c.object), c.pick) << c.object;
  // Only the last part of a module path is compared with "basic", and case counts there too:
  // "BASIC" is passed over for "sect:basic".
  EXPECT_EQ(SeleccionaPaleta({"BASIC:DEF.lut", "menu:A.lut", "sect:basic:X.lut"}, "game", "x.ima"), 2);
  // No pass matches, so the first item is the pick.
  EXPECT_EQ(SeleccionaPaleta({"BASIC:DEF.lut", "menu:A.lut"}, "game", "x.ima"), 0);
  // The module pass compares the whole module path, here "s:n".
  EXPECT_EQ(SeleccionaPaleta({"s:m:file.lut", "s:n:o.lut"}, "s:n", "x.ima"), 1);
  // Only an empty list gives -1.
  EXPECT_EQ(SeleccionaPaleta({}, "game", "x.ima"), -1);
}

TEST(PaletteChooser, ListsPalettesOfModulesAndTheirDirectoriesAndFindsThemAgain) {
  TTreeModel tree;
  TTreeNode* root = Dir(tree, nullptr, "fw.bin");
  TTreeNode* basic = Dir(tree, root, "basic");
  File(tree, basic, "x.dat", {1, 2, 3});  // the module's first child is no object
  TTreeNode* def = PaletteNode(tree, basic, "DEF.LUZ");
  File(tree, basic, "empty.lut", {});     // no bytes: not a file to list
  TTreeNode* sub = Dir(tree, basic, "sub");
  TTreeNode* inner = PaletteNode(tree, sub, "in.lut");
  TTreeNode* deeper = Dir(tree, sub, "deeper");
  PaletteNode(tree, deeper, "no.lut");    // too deep
  TTreeNode* game = Dir(tree, root, "game");
  TTreeNode* logo = File(tree, game, "LOGO.IMA", {1}, 7);

  // The list leaves out x.dat, the empty file and the file two directories down, but keeps
  // DEF.LUZ.
  EXPECT_EQ(BuscaPaletas(tree), (std::vector<std::string>{"basic:DEF.LUZ", "basic:sub:in.lut"}));
  EXPECT_EQ(FindPaletteNode(tree, "basic:DEF.LUZ"), def);
  EXPECT_EQ(FindPaletteNode(tree, "BASIC:def.lut"), def);  // case and the last letter are free
  EXPECT_EQ(FindPaletteNode(tree, "basic:sub:in.lut"), inner);
  EXPECT_EQ(FindPaletteNode(tree, "basic:gone.lut"), nullptr);
  EXPECT_EQ(FindPaletteNode(tree, "gone:DEF.LUZ"), nullptr);

  // "game" holds no palette, so the pick falls to the basic item and loads it; red 48 in entry 3
  // comes from PaletteBytes.
  const PaletteChoice choice = ChoosePalette(tree, logo, false);
  EXPECT_EQ(choice.selected, 0);
  EXPECT_FALSE(choice.palette.fallback);
  EXPECT_EQ(choice.palette.item, "basic:DEF.LUZ");
  EXPECT_EQ(choice.palette.entries[3].R, 48);
  // The flag decides whether the top-level module starts the path.
  EXPECT_EQ(ModulePathOf(inner, true), "basic:sub");
  EXPECT_EQ(ModulePathOf(inner, false), "sub");
}

TEST(PaletteChooser, APickThatDoesNotLoadKeepsThePaletteInUse) {
  TTreeModel tree;
  TTreeNode* root = Dir(tree, nullptr, "fw.bin");
  TTreeNode* game = Dir(tree, root, "game");
  TTreeNode* logo = File(tree, game, "LOGO.IMA", {1}, 7);
  // No palette at all: the fallback, the template palette.
  PaletteChoice none = ChoosePalette(tree, logo, false);
  EXPECT_TRUE(none.items.empty());
  EXPECT_TRUE(none.palette.fallback);
  for (std::size_t k = 0; k < 16; ++k) {
    EXPECT_EQ(none.palette.entries[k].R, TemplatePalette()[k].R);
    EXPECT_EQ(none.palette.entries[k].B, TemplatePalette()[k].B);
  }

  // A 63-byte palette is listed but does not load, so the choice still falls back.
  PaletteNode(tree, game, "bad.lut", 63);
  PaletteChoice bad = ChoosePalette(tree, logo, false);
  EXPECT_EQ(bad.items.size(), 1u);
  EXPECT_TRUE(bad.palette.fallback);

  PaletteNode(tree, game, "good.lut");
  DrawingPalette palette;
  // A failed load leaves the palette as the last good load set it, item included.
  ASSERT_TRUE(CargaPaleta(tree, "game:good.lut", palette));
  EXPECT_FALSE(CargaPaleta(tree, "game:bad.lut", palette));
  EXPECT_FALSE(CargaPaleta(tree, "game:missing.lut", palette));
  EXPECT_EQ(palette.item, "game:good.lut");
  EXPECT_EQ(palette.entries[3].R, 48);
}

}  // namespace
}  // namespace vespera
