// What the hex editor opens and stores: unpacked objects, nodes as stored,
// the whole image with its change count, and the read-only views.
#include <gtest/gtest.h>

#include "base/hex/HexDocument.h"
#include "base/tables/VariableTypes.h"
#include "firmware/image/TFirmware.h"
#include "firmware/pack/Pack.h"
#include "firmware/tree/TreeHelpers.h"
#include "objects/model/HexSource.h"
#include "objects/model/tests/ObjectBuilders.h"

namespace vespera::testobjects {
namespace {

// An image buffer's bytes, to compare with the bytes a test expects.
Bytes BytesOf(const ImageBuffer& image) { return Bytes(image.begin(), image.end()); }

class HexSourceTest : public ::testing::Test {
 protected:
  void SetUp() override {
    root_ = tree_.AddChild(nullptr, "image.bin");
    module_ = AddFileNode(nullptr, 0, "MOD", root_, tree_);
    fw_.FileName = "image.bin";
    fw_.Data = {1, 2, 3, 4, 5, 6, 7, 8, 0};
    fw_.FileSize = 8;
    CurrentFirmware = &fw_;
  }
  void TearDown() override { CurrentFirmware = nullptr; }
  TTreeNode* AddFile(const std::string& name, const Bytes& stored) {
    return AddFileNode(stored.data(), static_cast<std::int32_t>(stored.size()), name, module_, tree_);
  }
  std::optional<HexSource> Open(TTreeNode* node, bool unpack, bool procView = false) {
    refusal_.clear();
    return HexSource::Open(node, unpack, procView, &fw_, &refusal_);
  }
  Bytes Stored(const TTreeNode* node) const {
    return Bytes(node->Data()->data(), node->Data()->data() + node->Data()->Size);
  }

  TTreeModel tree_;
  TTreeNode* root_ = nullptr;
  TTreeNode* module_ = nullptr;
  TFirmware fw_;
  std::string refusal_;
};

TEST_F(HexSourceTest, ObjectsOpenUnpackedAndStorePackedNodesAsStored) {
  const Bytes plain = {0x00, 0x04, 0x00, 0x08, 0x03, 'A', 'B', 'C', 0x02, 'D', 'E'};
  TTreeNode* node = AddFile("texts.mpg", PackBytes(plain.data(), plain.size()));

  auto unpacked = Open(node, true);
  ASSERT_TRUE(unpacked) << refusal_;
  EXPECT_EQ(unpacked->What(), HexSource::Kind::Unpacked);
  EXPECT_EQ(unpacked->Bytes(), plain);
  Bytes edited = plain;
  edited[5] = 'X';
  ASSERT_TRUE(unpacked->Store(edited, &refusal_)) << refusal_;
  EXPECT_EQ(NodeContent(node), edited);

  auto raw = Open(node, false);
  ASSERT_TRUE(raw);
  EXPECT_EQ(raw->What(), HexSource::Kind::Raw);
  EXPECT_EQ(raw->Bytes(), Stored(node));
  ASSERT_TRUE(raw->Store({9, 8, 7}, &refusal_));
  EXPECT_EQ(Stored(node), (Bytes{9, 8, 7}));
  EXPECT_EQ(node->Data()->Size, 3);
}

TEST_F(HexSourceTest, ZeroBytesAreNeverStored) {
  TTreeNode* node = AddFile("logo.ima", PackBytes(reinterpret_cast<const std::uint8_t*>("abcdef"), 6));
  const Bytes before = Stored(node);
  for (bool unpack : {true, false}) {
    auto s = Open(node, unpack);
    ASSERT_TRUE(s);
    EXPECT_FALSE(s->Store({}, &refusal_));
    EXPECT_NE(refusal_.find("0 bytes"), std::string::npos) << refusal_;
    EXPECT_EQ(Stored(node), before);
    EXPECT_FALSE(node->Data()->IsDir);
  }
}

TEST_F(HexSourceTest, TheUnpackedViewRefusesWhatWasNeverPacked) {
  const std::string text = "This file was stored as it is.";
  const Bytes plain(text.begin(), text.end());
  const Bytes packed = PackBytes(plain.data(), plain.size());
  struct Case {
    const char* name;
    Bytes stored;
  };
  for (const Case& c : {Case{"still.fnu", packed}, Case{"CANAL_P.RCU", packed}, Case{"notes.txt", plain}}) {
    SCOPED_TRACE(c.name);
    TTreeNode* node = AddFile(c.name, c.stored);
    EXPECT_FALSE(Open(node, true));
    EXPECT_NE(refusal_.find("without decompression"), std::string::npos) << refusal_;
    EXPECT_TRUE(Open(node, false)) << "as stored it opens";
  }
  EXPECT_FALSE(Open(module_, false)) << "a directory has no bytes";
}

TEST_F(HexSourceTest, TheWholeImageIsStoredOnlyWhileTheImageIsAsItWasOpened) {
  // The image is the node given (the root), whatever the tree has selected.
  tree_.Selected = module_;
  auto first = Open(root_, false);
  ASSERT_TRUE(first) << refusal_;
  EXPECT_EQ(first->What(), HexSource::Kind::WholeImage);
  EXPECT_TRUE(first->FixedLength());
  EXPECT_TRUE(first->Bytes().empty()) << "the image is not copied";
  EXPECT_EQ(first->ImageView().data(), fw_.Data.data());
  EXPECT_EQ(first->ImageView().size(), 8u);
  EXPECT_TRUE(first->ImageStillThere()());
  auto second = Open(root_, false);
  ASSERT_TRUE(second);

  ASSERT_TRUE(first->Store({1, 2, 0xAA, 4, 5, 6, 7, 8}, &refusal_)) << refusal_;
  EXPECT_EQ(BytesOf(fw_.Data), (Bytes{1, 2, 0xAA, 4, 5, 6, 7, 8, 0}));
  EXPECT_EQ(fw_.Generation, 1u);

  // Another window stored since: refused, the image stays.
  EXPECT_FALSE(second->Store({0, 0, 0, 0, 0, 0, 0, 0}, &refusal_));
  EXPECT_NE(refusal_.find("changed since this window was opened"), std::string::npos) << refusal_;
  EXPECT_EQ(fw_.Data[0], 1);

  // The window that stored last may store again...
  ASSERT_TRUE(first->Store({9, 2, 0xAA, 4, 5, 6, 7, 8}, &refusal_)) << refusal_;
  EXPECT_EQ(fw_.Data[0], 9);
  // ...until a save or a proc_ run changes the image.
  ++fw_.Generation;
  EXPECT_FALSE(first->Store({0, 0, 0, 0, 0, 0, 0, 0}, &refusal_));
  EXPECT_EQ(fw_.Data[0], 9);

  // A proc_ run that grows the image moves its bytes: the view is told they are gone.
  EXPECT_TRUE(first->ImageStillThere()());
  fw_.Data.resize(fw_.Data.size() + 4096);
  EXPECT_FALSE(first->ImageStillThere()());
  auto later = Open(root_, false);
  ASSERT_TRUE(later);
  EXPECT_TRUE(later->ImageStillThere()());
  CurrentFirmware = nullptr;  // another image was opened
  EXPECT_FALSE(later->ImageStillThere()());
}

TEST_F(HexSourceTest, TheWholeImageTakesBackOnlyTheEditedBytes) {
  auto s = Open(root_, false);
  ASSERT_TRUE(s);
  HexDocument doc;
  doc.SetFixedLength(true);
  doc.Refer(s->ImageView(), s->ImageStillThere());
  ASSERT_TRUE(doc.Overwrite(1, Bytes{0xBB, 0xCC}));
  ASSERT_TRUE(doc.Overwrite(7, Bytes{0xDD}));
  fw_.Data[4] = 0x44;  // not an edit of the window: stays
  ASSERT_TRUE(s->StoreEdits(doc, &refusal_)) << refusal_;
  EXPECT_EQ(BytesOf(fw_.Data), (Bytes{1, 0xBB, 0xCC, 4, 0x44, 6, 7, 0xDD, 0}));
  EXPECT_EQ(fw_.Generation, 1u);
  ++fw_.Generation;
  EXPECT_FALSE(s->StoreEdits(doc, &refusal_));
}

// The document of the whole image reads the image's own bytes: the open
// copies nothing, edits live in the added bytes, undo and redo give the
// image's bytes back, and the store writes exactly the edited ones.
TEST_F(HexSourceTest, TheWholeImageDocumentIsAViewOverTheImage) {
  auto s = Open(root_, false);
  ASSERT_TRUE(s);
  HexDocument doc;
  doc.SetFixedLength(true);
  doc.Refer(s->ImageView(), s->ImageStillThere());
  EXPECT_EQ(doc.LoadedBytes().data(), fw_.Data.data());
  EXPECT_EQ(doc.HeldBytes(), 0u);
  EXPECT_EQ(doc.AllBytes(), (Bytes{1, 2, 3, 4, 5, 6, 7, 8}));

  auto first = doc.Overwrite(2, Bytes{0x33});
  auto second = doc.Overwrite(5, Bytes{0x66, 0x77});
  ASSERT_TRUE(first && second);
  EXPECT_EQ(doc.HeldBytes(), 3u) << "only the edits are held";
  EXPECT_EQ(BytesOf(fw_.Data), (Bytes{1, 2, 3, 4, 5, 6, 7, 8, 0})) << "the image is untouched before the store";
  doc.Revert(*second);
  EXPECT_EQ(doc.AllBytes(), (Bytes{1, 2, 0x33, 4, 5, 6, 7, 8}));
  doc.Revert(*first);
  EXPECT_EQ(doc.AllBytes(), (Bytes{1, 2, 3, 4, 5, 6, 7, 8}));
  doc.Apply(*first);
  doc.Apply(*second);
  EXPECT_EQ(doc.AllBytes(), (Bytes{1, 2, 0x33, 4, 5, 0x66, 0x77, 8}));
  ASSERT_TRUE(s->StoreEdits(doc, &refusal_)) << refusal_;
  EXPECT_EQ(BytesOf(fw_.Data), (Bytes{1, 2, 0x33, 4, 5, 0x66, 0x77, 8, 0}));
  EXPECT_EQ(doc.LoadedBytes().data(), fw_.Data.data()) << "the store leaves the view where it was";
  EXPECT_EQ(doc.AllBytes(), (Bytes{1, 2, 0x33, 4, 5, 0x66, 0x77, 8}));
}

TEST_F(HexSourceTest, AnImageWithoutFlatBytesShowsItsFileReadOnly) {
  fw_.Data.assign(1, 0);  // a Strong patch keeps its sections in the tree only
  fw_.Raw = {0xDE, 0xAD, 0xBE, 0xEF};
  fw_.FileSize = 4;
  auto s = Open(root_, false);
  ASSERT_TRUE(s) << refusal_;
  EXPECT_EQ(s->What(), HexSource::Kind::ImageFile);
  EXPECT_TRUE(s->ReadOnly());
  EXPECT_TRUE(s->InPlace());
  EXPECT_TRUE(s->Bytes().empty()) << "the file is not copied";
  EXPECT_EQ(s->ImageView().data(), fw_.Raw.data());
  EXPECT_EQ(Bytes(s->ImageView().begin(), s->ImageView().end()), BytesOf(fw_.Raw));
  EXPECT_TRUE(s->ImageStillThere()());
  EXPECT_FALSE(s->Store({1, 2, 3, 4}, &refusal_));
  EXPECT_EQ(BytesOf(fw_.Raw), (Bytes{0xDE, 0xAD, 0xBE, 0xEF}));
  // Only the FileSize bytes read are the file; a Raw that moves or another image ends the view.
  fw_.FileSize = 3;
  auto shorter = Open(root_, false);
  ASSERT_TRUE(shorter);
  EXPECT_EQ(shorter->ImageView().size(), 3u);
  EXPECT_FALSE(s->ImageStillThere()());
  EXPECT_TRUE(shorter->ImageStillThere()());
  CurrentFirmware = nullptr;
  EXPECT_FALSE(shorter->ImageStillThere()());
  CurrentFirmware = &fw_;

  fw_.Raw.clear();
  EXPECT_FALSE(Open(root_, false));
}

TEST_F(HexSourceTest, TheProcedureViewDecodesTheTrailerOrShowsAShortNodeWhole) {
  HdlParamTypeNames[0] = "BYTE";
  HdlParamTypeNames[1] = "WORD";
  // Number 12C, address 0C0000, THUMB, two types 01 and 02.
  const std::string entry = std::string("12C0C0000") + '\x01' + '\x02' + '\x01' + '\x02';
  const Bytes code = {0xDE, 0xAD, 0xBE, 0xEF, 0x11};
  TTreeNode* hdl = tree_.AddChild(nullptr, "HDL");
  TTreeNode* proc = AddFileNodeFromEntry(code, Bytes(entry.begin(), entry.end()), 5 + 2 + 11, "proc_012C", hdl, tree_);
  ASSERT_TRUE(proc);
  auto s = Open(proc, false, true);
  ASSERT_TRUE(s) << refusal_;
  EXPECT_TRUE(s->ReadOnly());
  EXPECT_EQ(s->Bytes(), code) << "S - 13 bytes: the code only";
  ASSERT_TRUE(s->Proc());
  EXPECT_EQ(s->Proc()->Name, "12C");
  EXPECT_EQ(s->Proc()->Address, "0C0000");
  EXPECT_EQ(s->Proc()->ParamCount, "02");
  EXPECT_EQ(s->Proc()->Assembly, "THUMB");
  EXPECT_EQ(s->Proc()->ParamLines, (std::vector<std::string>{"0 - 01 (BYTE)", "1 - 02 (WORD)"}));
  EXPECT_FALSE(s->Store(code, &refusal_));

  // A node shorter than its trailer: its bytes whole, no panel.
  const Bytes shortBytes = {1, 2, 3};
  TTreeNode* stub = AddFileNode(shortBytes.data(), 3, "proc_0FFF", hdl, tree_);
  auto bare = Open(stub, false, true);
  ASSERT_TRUE(bare);
  EXPECT_EQ(bare->Bytes(), shortBytes);
  EXPECT_FALSE(bare->Proc());
  HdlParamTypeNames = {};
}

}  // namespace
}  // namespace vespera::testobjects
