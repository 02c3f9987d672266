/*
 * Tests free functions of the panel properties. They convert between list entries and keys, give
 * positions as names or typed text, filter and read hex fields, list font names and sizes from a
 * font table, and collect the panel and image references in a tree of module folders.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "firmware/fonts/MHWFont.h"
#include "firmware/tree/TreeModel.h"
#include "objects/model/PanelProperties.h"

using namespace vespera;

namespace {

TEST(PanelProperties, KeysAndPositions) {
  // Entries 0 to 29 map to keys 601 to 630 and back, and entry 30 maps to key 0. Keys 600 and 700
  // give -1.
  const std::pair<int, int> keys[] = {{0, 601}, {9, 610}, {15, 616}, {29, 630}, {30, 0}};
  for (const auto& [entry, key] : keys) {
    EXPECT_EQ(KeyOfEntry(entry), key) << entry;
    EXPECT_EQ(EntryOfKey(key), entry) << key;
  }
  EXPECT_EQ(EntryOfKey(700), -1);
  EXPECT_EQ(EntryOfKey(600), -1);

  EXPECT_EQ(PositionNames().size(), 16u);
  EXPECT_EQ(PositionText(2), "DISPLAY_TOP_LEFT");
  // A value without a name prints in hex: 20 becomes "14".
  EXPECT_EQ(PositionText(20), "14");
  const std::pair<const char*, int> typed[] = {{"1F", 31}, {"0A", 10},    {"1f", 31}, {"DISPLAY_CENTER", 6},
                                               {"", 0},    {"1FF", 0xFF}, {"zz", 0}};
  for (const auto& [text, value] : typed) EXPECT_EQ(PositionOfText(text), value) << text;
  EXPECT_EQ(PositionText(PositionOfText("0A")), "DISPLAY_TOP_LEFT_0A");
}

TEST(PanelProperties, HexadecimalFields) {
  // Non-hex characters are dropped and the rest upper-cased, so "0x12" becomes "012"; when nothing
  // is left, the default comes back.
  const std::pair<const char*, const char*> filtered[] = {{"1a", "1A"}, {"", "FFFF"}, {"XYZ", "FFFF"}, {"0x12", "012"}};
  for (const auto& [in, out] : filtered) EXPECT_EQ(FilterHex(in, "FFFF"), out) << in;
  EXPECT_EQ(HexFieldValue("FFFF", 4), 0xFFFFu);
  // With width 2, "1234" gives 0x34.
  EXPECT_EQ(HexFieldValue("1234", 2), 0x34u);
  EXPECT_EQ(HexFieldValue("", 2), 0u);
}

TEST(PanelProperties, FontNamesAndSizesOfTheTable) {
  TMHWFont fonts;
  fonts.FontCount = 4;
  const std::pair<const char*, int> slots[] = {{"fudemi", 17}, {"eurost", 20}, {"fudemi", 20}, {"fudemi", 17}};
  for (int i = 0; i < 4; ++i) {
    fonts.Fonts[static_cast<std::size_t>(i)].Name = slots[i].first;
    fonts.Fonts[static_cast<std::size_t>(i)].Size = static_cast<std::uint8_t>(slots[i].second);
  }
  // Each name appears once, in slot order. The sizes of "fudemi" list 17 once though two slots
  // hold it, and names compare case by case. FontCount limits how many slots are read.
  EXPECT_EQ(FontTableNames(fonts), (std::vector<std::string>{"fudemi", "eurost"}));
  EXPECT_EQ(FontTableSizes(fonts, "fudemi"), (std::vector<int>{17, 20}));
  EXPECT_EQ(FontTableSizes(fonts, "FUDEMI"), std::vector<int>{});
  fonts.FontCount = 1;
  EXPECT_EQ(FontTableNames(fonts), std::vector<std::string>{"fudemi"});
}

TEST(PanelProperties, PanelAndImageReferencesOfModulesAndTheirFolders) {
  TTreeModel tree;
  TTreeNode* root = tree.AddChild(nullptr, "image.bin");
  const auto file = [&](TTreeNode* parent, const char* name) {
    TTreeNode* n = tree.AddChild(parent, name);
    n->SetData(std::make_unique<TNodeData>());
    n->Data()->Assign(reinterpret_cast<const std::uint8_t*>("x"), 1);
    return n;
  };
  TTreeNode* basic = tree.AddChild(root, "basic");
  file(basic, "MAIN.pan");
  file(basic, "logo.imz");
  file(basic, "colors.lut");
  TTreeNode* section = tree.AddChild(tree.AddChild(root, "SEC"), "Sec1");
  file(section, "menu.paz");
  file(section, "pic.ima");
  // References take the form folder:name. Panels drop their extension, .imz and .ima images are
  // named .rf4, and the .lut file gives none. Only the inner folder Sec1 names its files, not SEC.
  EXPECT_EQ(PanelReferences(root), (std::vector<std::string>{"basic:MAIN", "Sec1:menu"}));
  EXPECT_EQ(ImageReferences(root), (std::vector<std::string>{"basic:logo.rf4", "Sec1:pic.rf4"}));
  EXPECT_TRUE(PanelReferences(nullptr).empty());
}

}  // namespace
