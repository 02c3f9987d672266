/*
 * Tests TMHWApplication's file format: writing from fields, parsing and writing back byte for
 * byte, the same round trip through a packed tree node with Create and Save, refusing cut,
 * overlong and oversized input, and the choice lists ApplicationSiblingChoices builds from a
 * node's siblings.
 */
#include <gtest/gtest.h>

#include "firmware/pack/Pack.h"
#include "firmware/tree/TreeModel.h"
#include "scripts/model/ApplicationFile.h"
#include "scripts/model/testing/ScriptTree.h"

namespace vespera {
namespace {

using script_testing::AppString;
const auto& Str = AppString;
const auto& Cat = script_testing::Concat;

TEST(ApplicationFile, WritesTheLayoutWithEveryListInPlace) {
  TMHWApplication app;
  app.CpiInit = "START";
  app.CpiEnd = "END";
  app.LutFile = "PAL";
  app.Classes = {"CL1"};
  const auto bytes = app.Serialize(nullptr);
  ASSERT_TRUE(bytes);
  // Each Str is a two-byte length followed by the text, so the size is 2 + 7 + 5 + 5 + 2 + 5 + 50
  // = 76, as checked below.
  const auto expected = Cat({{0, 0}, Str("START"), Str("END"), Str("PAL"), {0, 1}, Str("CL1"),
                             std::vector<std::uint8_t>(50, 0)});
  EXPECT_EQ(*bytes, expected);
  EXPECT_EQ(bytes->size(), 76u);
}

TEST(ApplicationFile, KeepsPanelInitCommentListsAndWholeNames) {
  const auto file = Cat({Str("menu:main"), Str("VERYLONGSCRIPT"), Str("END"), Str("PALETTE_X"), {0, 2},
                         Str("CLASSNAME_LONG"), Str("b"), {0, 1}, Str("list 00"), {0, 0, 0, 0, 0, 0, 0, 0},
                         {0, 2}, Str(std::string(300, 'c')), Str(""), std::vector<std::uint8_t>(36, 0), {0, 1},
                         Str("list 18")});
  TMHWApplication app;
  std::string error;
  ASSERT_TRUE(app.Parse(file, &error)) << error;
  EXPECT_EQ(app.PanInit, "menu:main");
  EXPECT_EQ(app.CpiInit, "VERYLONGSCRIPT");
  EXPECT_EQ(app.Classes[0], "CLASSNAME_LONG");
  ASSERT_EQ(app.Comments().size(), 2u);
  EXPECT_EQ(app.Comments()[0].size(), 300u);
  EXPECT_EQ(app.CommentLists[0], std::vector<std::string>{"list 00"});
  EXPECT_EQ(app.CommentLists[24], std::vector<std::string>{"list 18"});
  // Writing the parsed object back must give the input byte for byte, including the 300-byte
  // comment and the empty one.
  EXPECT_EQ(app.Serialize(nullptr), file);

  TTreeModel tree;
  TTreeNode* module = tree.AddChild(nullptr, "basic");
  TTreeNode* node = tree.AddChild(module, "app.app");
  auto data = std::make_unique<TNodeData>();
  const auto packed = PackBytes(file.data(), file.size());
  data->Assign(packed.data(), static_cast<std::int32_t>(packed.size()));
  node->SetData(std::move(data));
  // Create reads the packed bytes from the node; Save must store them again so that, once
  // unpacked, they equal the file.
  auto read = TMHWApplication::Create(node, &error);
  ASSERT_TRUE(read) << error;
  ASSERT_TRUE(read->Save(&error));
  EXPECT_EQ(UnpackBytes(node->Data()->Buffer.data(), static_cast<std::size_t>(node->Data()->Size)), file);
  std::vector<std::string> report;
  read->AppendReport(report);
  // The directory line is taken from the parent node's name, "basic".
  EXPECT_EQ(report[1], "Directory: basic");
  EXPECT_EQ(report[6], "Class : CLASSNAME_LONG");
}

TEST(ApplicationFile, DamagedFilesAreRefusedAndChangeNothing) {
  TMHWApplication app;
  app.CpiInit = "KEEP";
  app.Comments() = {"a", "bb"};
  const auto good = app.Serialize(nullptr);
  ASSERT_TRUE(good);
  TMHWApplication read;
  ASSERT_TRUE(read.Parse(*good, nullptr));
  for (std::size_t cut = 0; cut < good->size(); ++cut) {
    // Reset on every cut, because a successful parse replaces it; a failed parse must leave MINE
    // in place and set an error.
    read.CpiInit = "MINE";
    std::string error;
    const bool ok = read.Parse(std::span(good->data(), cut), &error);
    if (ok) {
      // The first 14 bytes are PanInit (2), "KEEP" (6), CpiEnd (2), LutFile (2) and the class
      // count (2); any shorter prefix must fail.
      EXPECT_GE(cut, 14u);  // only cuts between whole comment lists are taken
    } else {
      EXPECT_FALSE(error.empty());
      EXPECT_EQ(read.CpiInit, "MINE");
    }
  }
  auto trailing = *good;
  trailing.push_back(7);
  EXPECT_FALSE(read.Parse(trailing, nullptr));
}

TEST(ApplicationFile, OversizedNamesAndListsAreRefusedOnWriting) {
  TMHWApplication app;
  // 65536 bytes do not fit a u16 length. Further down, 65536 classes overflow the u16 count, while
  // 65535 fit.
  app.LutFile = std::string(65536, 'x');
  std::string error;
  EXPECT_FALSE(app.Serialize(&error));
  EXPECT_FALSE(error.empty());
  app.LutFile.clear();
  app.Classes.assign(65536, "c");
  EXPECT_FALSE(app.Serialize(nullptr));
  app.Classes.pop_back();
  EXPECT_TRUE(app.Serialize(nullptr));
}

TEST(ApplicationFile, TheEditorsListsComeFromTheFilesBesideIt) {
  TTreeModel tree;
  TTreeNode* module = tree.AddChild(tree.AddChild(nullptr, "fw"), "GAME");
  for (const char* name : {"a.c", "app.app", "main.cpi", "END.CPZ", "pal.lut", "gen.cla", "k.clz", "x", "menu.pan",
                           "two.dots.cpi"})
    tree.AddChild(module, name);
  // The second child, app.app, is passed in; its siblings are listed in tree order, with names cut
  // at the first dot (two.dots.cpi gives "two"). END.CPZ counts as a script, and .cla and .clz
  // both give classes; the other files join none of these three lists.
  const ApplicationChoices c = ApplicationSiblingChoices(*module->GetFirstChild()->GetNextSibling());
  EXPECT_EQ(c.Scripts, (std::vector<std::string>{"main", "END", "two"}));
  EXPECT_EQ(c.Palettes, std::vector<std::string>{"pal"});
  EXPECT_EQ(c.Classes, (std::vector<std::string>{"gen", "k"}));
}

}  // namespace
}  // namespace vespera
