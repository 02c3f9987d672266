// The tree's arena and the records whose bytes it holds: held bytes behave
// as the record's own for every reader and writer, a replacement or a copy
// never points into the arena, and an emptied tree gives its memory back.
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cstdint>
#include <cstring>
#include <memory>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "firmware/tree/NodeArena.h"
#include "firmware/tree/TreeHelpers.h"
#include "firmware/tree/TreeModel.h"

#if defined(__SANITIZE_ADDRESS__)
#include <sanitizer/asan_interface.h>
#define VESPERA_TEST_ASAN 1
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
#include <sanitizer/asan_interface.h>
#define VESPERA_TEST_ASAN 1
#endif
#endif

using namespace vespera;
using Bytes = std::vector<std::uint8_t>;

namespace {

Bytes Pattern(std::size_t n, std::uint8_t seed) {
  Bytes b(n);
  for (std::size_t i = 0; i < n; ++i) b[i] = static_cast<std::uint8_t>(seed + i * 13);
  return b;
}

Bytes WithZero(Bytes b) {
  b.push_back(0);
  return b;
}

// A loaded image's shape: a root, a module, `count` files whose bytes the tree holds.
struct LoadedTree {
  explicit LoadedTree(int count, std::size_t size = 40) {
    root = AddFileNode(nullptr, 0, "image.bin", nullptr, tree);
    module = AddFileNode(nullptr, 0, "MOD", root, tree);
    for (int i = 0; i < count; ++i) {
      contents.push_back(Pattern(size + static_cast<std::size_t>(i), static_cast<std::uint8_t>(i)));
      files.push_back(AddFileNodeOfImage(contents.back().data(), static_cast<std::int32_t>(contents.back().size()),
                                         "f" + std::to_string(i) + ".daz", module, tree));
    }
  }
  TTreeModel tree;
  TTreeNode* root = nullptr;
  TTreeNode* module = nullptr;
  std::vector<TTreeNode*> files;
  std::vector<Bytes> contents;
};

}  // namespace

TEST(NodeArena, PiecesAreAlignedApartAndLargeOnesGetABlockOfTheirOwn) {
  NodeArena arena;
  std::vector<std::pair<std::uint8_t*, std::size_t>> pieces;
  for (std::size_t n : {1u, 7u, 16u, 100u, 3000u, 65000u, 70000u, 300000u, 5u}) {
    for (std::size_t align : {1u, 8u, 16u, 64u}) {
      auto* p = static_cast<std::uint8_t*>(arena.Take(n, align));
      ASSERT_NE(p, nullptr);
      EXPECT_EQ(reinterpret_cast<std::uintptr_t>(p) % align, 0u) << n << " " << align;
      std::memset(p, static_cast<int>(n & 0xFF), n);
      pieces.push_back({p, n});
    }
  }
  // No piece overlaps another: every one still holds its own fill.
  for (const auto& [p, n] : pieces)
    for (std::size_t i = 0; i < n; ++i) ASSERT_EQ(p[i], static_cast<std::uint8_t>(n & 0xFF)) << n;
  // The four pieces of each size above a quarter block each in a block of
  // its own, the others in standard blocks.
  EXPECT_GE(arena.HeldBytes(), 4 * 300000u + 4 * 70000u + 4 * 65000u);
  arena.Release();
  EXPECT_EQ(arena.HeldBytes(), 0u);
  EXPECT_NE(arena.Take(10, 8), nullptr) << "an arena is usable again after Release";
}

TEST(NodeArena, TheUnusedEndOfTheLastPieceGoesBackOnlyWhileNothingStandsBehindIt) {
  NodeArena arena;
  std::size_t stride = 0;
  auto* run = static_cast<std::uint8_t*>(arena.TakeRun(8, 100, 64, &stride));
  arena.GiveBack(run + 3 * stride, arena.Mark());
  // The next piece takes the first place not used.
  EXPECT_EQ(arena.Take(100, 64), run + 3 * stride);
#if defined(VESPERA_TEST_ASAN)
  EXPECT_FALSE(__asan_address_is_poisoned(run + 3 * stride + 99));
  EXPECT_TRUE(__asan_address_is_poisoned(run + 3 * stride + 100));
#endif
  // A piece taken behind the run: its end stays as it is.
  auto* second = static_cast<std::uint8_t*>(arena.TakeRun(8, 100, 64, &stride));
  const void* mark = arena.Mark();
  auto* behind = static_cast<std::uint8_t*>(arena.Take(10, 1));
  arena.GiveBack(second + stride, mark);
  EXPECT_GT(arena.Take(10, 1), behind);
  for (int i = 0; i < 8; ++i) std::memset(second + i * stride, 1, 100);
}

#if defined(VESPERA_TEST_ASAN)
TEST(NodeArena, TheBytesBehindAPieceArePoisoned) {
  NodeArena arena;
  auto* a = static_cast<std::uint8_t*>(arena.Take(24, 1));
  auto* b = static_cast<std::uint8_t*>(arena.Take(300000, 1));
  EXPECT_FALSE(__asan_address_is_poisoned(a + 23));
  EXPECT_TRUE(__asan_address_is_poisoned(a + 24)) << "a read past a piece is caught";
  EXPECT_TRUE(__asan_address_is_poisoned(b + 300000)) << "also past a piece in a block of its own";
  NodeArena::Drop(a, 24);
  EXPECT_TRUE(__asan_address_is_poisoned(a)) << "a dropped piece is not to be touched";
  NodeArena::Reuse(a, 24);
  EXPECT_FALSE(__asan_address_is_poisoned(a));
}

TEST(NodeArena, HeldBytesOfAReplacedOrDeletedFileArePoisoned) {
  LoadedTree t(3);
  const std::uint8_t* replaced = t.files[0]->Data()->data();
  const std::uint8_t* deleted = t.files[1]->Data()->data();
  const std::uint8_t* kept = t.files[2]->Data()->data();
  const Bytes other = Pattern(8, 9);
  t.files[0]->Data()->Assign(other.data(), 8);
  DeleteNode(t.files[1]);
  EXPECT_TRUE(__asan_address_is_poisoned(replaced)) << "a stale pointer to replaced bytes is caught";
  EXPECT_TRUE(__asan_address_is_poisoned(deleted)) << "and one to the bytes of a deleted file";
  EXPECT_FALSE(__asan_address_is_poisoned(kept));
  t.tree.Clear();
  EXPECT_TRUE(__asan_address_is_poisoned(kept)) << "and to any bytes of an emptied tree";
}
#endif

TEST(NodeArena, HeldBytesReadAndWriteInPlaceAsTheRecordsOwn) {
  LoadedTree t(50);
  for (std::size_t i = 0; i < t.files.size(); ++i) {
    const TNodeData* d = t.files[i]->Data();
    ASSERT_NE(d, nullptr);
    EXPECT_TRUE(d->Buffer.Held());
    EXPECT_EQ(d->IsDir, 0);
    EXPECT_EQ(d->Size, static_cast<std::int32_t>(t.contents[i].size()));
    EXPECT_EQ(d->Buffer, WithZero(t.contents[i])) << "the bytes, then one zero byte";
    EXPECT_EQ(t.files[i]->ImageIndex, 9) << "typed by name as every file";
  }
  // Writing one node's bytes in place leaves its neighbours as they were.
  TNodeData* middle = t.files[25]->Data();
  std::memset(middle->data(), 0xEE, static_cast<std::size_t>(middle->Size));
  EXPECT_EQ(t.files[24]->Data()->Buffer, WithZero(t.contents[24]));
  EXPECT_EQ(t.files[26]->Data()->Buffer, WithZero(t.contents[26]));
  EXPECT_EQ(middle->Buffer[static_cast<std::size_t>(middle->Size)], 0);
}

TEST(NodeArena, AFileOfNoBytesIsStillAFile) {
  LoadedTree t(0);
  TTreeNode* empty = AddFileNodeOfImage(nullptr, 0, "EMPTY", t.module, t.tree);
  EXPECT_FALSE(empty->IsDirectory());
  EXPECT_EQ(empty->Data()->Size, 0);
  EXPECT_EQ(empty->Data()->Buffer, Bytes{0});
}

TEST(NodeArena, ReplacedBytesGetABufferOfTheirOwn) {
  LoadedTree t(3);
  TNodeData* d = t.files[1]->Data();
  // Longer, shorter, and taken from the node's own old bytes.
  const Bytes longer = Pattern(500, 7);
  d->Assign(longer.data(), static_cast<std::int32_t>(longer.size()));
  EXPECT_FALSE(d->Buffer.Held());
  EXPECT_EQ(d->Buffer, WithZero(longer));
  d->Assign(d->data() + 100, 20);
  EXPECT_EQ(d->Buffer, WithZero(Bytes(longer.begin() + 100, longer.begin() + 120)));
  d->Assign(nullptr, 4);
  EXPECT_EQ(d->Buffer, (Bytes{0, 0, 0, 0, 0}));
  // The neighbours kept their held bytes.
  EXPECT_EQ(t.files[0]->Data()->Buffer, WithZero(t.contents[0]));
  EXPECT_EQ(t.files[2]->Data()->Buffer, WithZero(t.contents[2]));
  EXPECT_TRUE(t.files[2]->Data()->Buffer.Held());
}

TEST(NodeArena, CopiedAndMovedRecordsOutliveTheTree) {
  TNodeData copied, moved;
  std::unique_ptr<TNodeData> given;
  Bytes expected0, expected1, expected2;
  {
    LoadedTree t(3);
    expected0 = WithZero(t.contents[0]);
    expected1 = WithZero(t.contents[1]);
    expected2 = WithZero(t.contents[2]);
    copied = *t.files[0]->Data();
    moved = std::move(*t.files[1]->Data());
    given = std::make_unique<TNodeData>(*t.files[2]->Data());
    EXPECT_FALSE(copied.Buffer.Held());
    EXPECT_FALSE(moved.Buffer.Held());
    EXPECT_FALSE(given->Buffer.Held());
    // A record handed to another node of the tree takes its bytes along.
    TTreeNode* other = AddFileNode(nullptr, 0, "OTHER", t.module, t.tree);
    other->SetData(std::make_unique<TNodeData>(*t.files[0]->Data()));
    EXPECT_EQ(other->Data()->Buffer, expected0);
    t.tree.Clear();
  }
  // The tree and its arena are gone, and the next tree's files take the
  // arena's blocks: the copies are whole.
  LoadedTree next(3);
  for (TTreeNode* f : next.files) std::memset(f->Data()->data(), 0xAB, static_cast<std::size_t>(f->Data()->Size));
  EXPECT_EQ(copied.Buffer, expected0);
  EXPECT_EQ(moved.Buffer, expected1);
  EXPECT_EQ(given->Buffer, expected2);
  const Bytes asVector = copied.Buffer;
  EXPECT_EQ(asVector, expected0);
}

TEST(NodeArena, ARecordKeepsItsPlaceInTheNode) {
  TTreeModel tree;
  TTreeNode* n = tree.AddChild(nullptr, "n");
  EXPECT_EQ(n->Data(), nullptr);
  EXPECT_TRUE(n->IsDirectory()) << "no record: a directory";
  auto record = std::make_unique<TNodeData>();
  const Bytes five = Pattern(5, 1);
  record->Assign(five.data(), 5);
  n->SetData(std::move(record));
  TNodeData* first = n->Data();
  ASSERT_NE(first, nullptr);
  EXPECT_FALSE(n->IsDirectory());
  EXPECT_EQ(first->Buffer, WithZero(five));
  auto dir = std::make_unique<TNodeData>();
  dir->IsDir = 1;
  n->SetData(std::move(dir));
  EXPECT_EQ(n->Data(), first) << "the same record, new content";
  EXPECT_TRUE(n->IsDirectory());
  EXPECT_TRUE(n->Data()->Buffer.empty());
  n->SetData(nullptr);
  EXPECT_EQ(n->Data(), nullptr);
  TNodeData& again = n->ResetData();
  EXPECT_EQ(&again, first);
  EXPECT_EQ(again.Size, 0);
  EXPECT_EQ(again.IsDir, 0);
  EXPECT_TRUE(again.Buffer.empty());
}

TEST(NodeArena, AnEmptiedTreeGivesItsMemoryBackAndDeletedPlacesAreReused) {
  LoadedTree t(400);
  const std::size_t loaded = t.tree.MemoryHeld();
  EXPECT_GT(loaded, 0u);
  // Files deleted and added again, many times over: the nodes take the
  // places of the deleted ones, so the arena does not grow with them.
  for (int round = 0; round < 20; ++round) {
    for (int i = 0; i < 50; ++i) DeleteNode(t.module->GetLastChild());
    for (int i = 0; i < 50; ++i) AddFileNode(nullptr, 0, "d" + std::to_string(i), t.module, t.tree);
  }
  EXPECT_EQ(t.tree.MemoryHeld(), loaded);
  EXPECT_EQ(t.module->Count(), 400);
  // A second root keeps the tree (and its arena) alive; the last root takes it along.
  TTreeNode* hdl = AddFileNode(nullptr, 0, "HDL", nullptr, t.tree);
  DeleteNode(t.root);
  EXPECT_EQ(t.tree.MemoryHeld(), loaded);
  EXPECT_EQ(t.tree.NodeCount(), 1);
  DeleteNode(hdl);
  EXPECT_EQ(t.tree.RootCount(), 0);
  EXPECT_EQ(t.tree.MemoryHeld(), 0u);
  // And a load after that starts afresh.
  TTreeNode* root = AddFileNode(nullptr, 0, "next.bin", nullptr, t.tree);
  const Bytes b = Pattern(30, 3);
  TTreeNode* f = AddFileNodeOfImage(b.data(), 30, "x.daz", root, t.tree);
  EXPECT_EQ(f->Data()->Buffer, WithZero(b));
}

// Files that view the bytes of an image the tree keeps alive: reading
// copies nothing, every write gives the record bytes of its own first.
namespace {

struct ViewedTree {
  explicit ViewedTree(int count, std::size_t size = 24) {
    auto bytes = std::make_shared<Bytes>();
    for (int i = 0; i < count; ++i) {
      const Bytes b = Pattern(size, static_cast<std::uint8_t>(17 * i + 1));
      starts.push_back(bytes->size());
      bytes->insert(bytes->end(), b.begin(), b.end());
    }
    bytes->push_back(0);
    image = bytes;
    asRead = *bytes;
    tree.KeepAlive(std::shared_ptr<const void>(bytes));
    root = AddFileNode(nullptr, 0, "image.bin", nullptr, tree);
    module = AddFileNode(nullptr, 0, "MOD", root, tree);
    for (int i = 0; i < count; ++i)
      files.push_back(AddFileNodeViewingImage(bytes->data() + starts[static_cast<std::size_t>(i)],
                                              static_cast<std::int32_t>(size), "f" + std::to_string(i) + ".daz",
                                              module, tree));
    this->size = size;
  }
  Bytes FileAsRead(int i) const {
    const auto at = static_cast<std::ptrdiff_t>(starts[static_cast<std::size_t>(i)]);
    return Bytes(asRead.begin() + at, asRead.begin() + at + static_cast<std::ptrdiff_t>(size));
  }
  TTreeModel tree;
  std::weak_ptr<Bytes> image;
  Bytes asRead;
  std::vector<std::size_t> starts;
  std::size_t size = 0;
  TTreeNode* root = nullptr;
  TTreeNode* module = nullptr;
  std::vector<TTreeNode*> files;
};

}  // namespace

TEST(ViewedBytes, AFileViewsTheImageUntilItIsWritten) {
  ViewedTree t(3);
  const std::shared_ptr<Bytes> image = t.image.lock();
  ASSERT_TRUE(image);
  TNodeData* d = t.files[1]->Data();
  ASSERT_TRUE(d->Buffer.Viewed());
  EXPECT_EQ(d->Size, 24);
  EXPECT_EQ(std::as_const(*d).data(), image->data() + t.starts[1]);
  EXPECT_EQ(d->Buffer.size(), 25u);
  const Bytes asRead = t.FileAsRead(1);
  EXPECT_TRUE(std::equal(asRead.begin(), asRead.end(), std::as_const(*d).data()));
  // Reading through a const record leaves the view as it is.
  const TNodeData& readOnly = *d;
  EXPECT_EQ(readOnly.Buffer[3], t.FileAsRead(1)[3]);
  EXPECT_TRUE(d->Buffer.Viewed());
}

TEST(ViewedBytes, WritingAFileLeavesTheImageAndTheOtherFiles) {
  ViewedTree t(3);
  const std::shared_ptr<Bytes> image = t.image.lock();
  // Each way to write: the record's data(), the buffer's operator[], its begin().
  t.files[0]->Data()->data()[0] ^= 0xFF;
  t.files[1]->Data()->Buffer[5] = 0xAB;
  *t.files[2]->Data()->Buffer.begin() = 0x11;
  EXPECT_EQ(*image, t.asRead) << "a write reached the image";
  for (int i = 0; i < 3; ++i) {
    const TNodeData& d = *t.files[static_cast<std::size_t>(i)]->Data();
    EXPECT_FALSE(d.Buffer.Viewed());
    EXPECT_FALSE(d.Buffer.Held());
    ASSERT_EQ(d.Buffer.size(), t.size + 1);
    // Own bytes end in a zero byte, not in the image's next byte.
    EXPECT_EQ(d.Buffer[t.size], 0);
  }
  Bytes first = t.FileAsRead(0);
  first[0] ^= 0xFF;
  EXPECT_TRUE(std::equal(first.begin(), first.end(), t.files[0]->Data()->Buffer.begin()));
  Bytes second = t.FileAsRead(1);
  second[5] = 0xAB;
  EXPECT_TRUE(std::equal(second.begin(), second.end(), std::as_const(t.files[1]->Data()->Buffer).begin()));
  EXPECT_EQ(std::as_const(t.files[2]->Data()->Buffer)[0], 0x11);
  EXPECT_EQ(std::as_const(t.files[2]->Data()->Buffer)[1], t.FileAsRead(2)[1]);
}

TEST(ViewedBytes, ReplacingCopyingOrMovingAViewGivesBytesOfItsOwn) {
  ViewedTree t(3);
  const std::shared_ptr<Bytes> image = t.image.lock();
  // Assign from the view's own bytes.
  TNodeData* d = t.files[0]->Data();
  d->Assign(std::as_const(*d).data() + 2, 10);
  EXPECT_FALSE(d->Buffer.Viewed());
  const Bytes first = t.FileAsRead(0);
  const Bytes expected(first.begin() + 2, first.begin() + 12);
  EXPECT_EQ(d->Buffer, WithZero(expected));
  // A copy and a move of a viewed record end in a zero byte of their own.
  TNodeData copied = *t.files[1]->Data();
  EXPECT_FALSE(copied.Buffer.Viewed());
  EXPECT_EQ(copied.Buffer, WithZero(t.FileAsRead(1)));
  TNodeData moved = std::move(*t.files[2]->Data());
  EXPECT_FALSE(moved.Buffer.Viewed());
  EXPECT_EQ(moved.Buffer, WithZero(t.FileAsRead(2)));
  copied.data()[0] ^= 0xFF;
  moved.data()[0] ^= 0xFF;
  EXPECT_EQ(*image, t.asRead);
}

TEST(ViewedBytes, TheTreeKeepsTheImageUntilItsLastRootGoes) {
  ViewedTree t(4);
  EXPECT_FALSE(t.image.expired());
  // A second root keeps the tree's image with it, as it keeps the arena.
  TTreeNode* hdl = AddFileNode(nullptr, 0, "HDL", nullptr, t.tree);
  DeleteNode(t.files[0]);
  DeleteNode(t.root);
  EXPECT_FALSE(t.image.expired());
  DeleteNode(hdl);
  EXPECT_TRUE(t.image.expired());
}

// An image load adds its files a run at a time (ViewedFileAdder): the tree
// it builds is the one AddFileNodeViewingImage builds file by file.
namespace {

// What the tree holds of a node that a load could get wrong.
struct NodeShape {
  std::string text;
  int image = 0, selected = 0, index = 0;
  bool directory = false, viewed = false;
  std::int32_t size = 0;
  std::ptrdiff_t at = -1;  // where its bytes lie in the image, -1 when not in it
  bool operator==(const NodeShape&) const = default;
};

std::vector<NodeShape> Shapes(const TTreeNode* module, const Bytes& image) {
  std::vector<NodeShape> out;
  for (const TTreeNode* n = module->GetFirstChild(); n; n = n->GetNextSibling()) {
    const TNodeData* d = n->Data();
    const std::uint8_t* p = d ? std::as_const(*d).data() : nullptr;
    const bool inImage = p && p >= image.data() && p < image.data() + image.size();
    out.push_back({n->Text(), n->ImageIndex, n->SelectedIndex, n->Index(), n->IsDirectory(),
                   d && d->Buffer.Viewed(), d ? d->Size : -1, inImage ? p - image.data() : -1});
  }
  return out;
}

// Records what the tree tells its observer, and checks at each step that
// the nodes it names are (or are not yet) in their place, complete.
struct RecordingObserver : TreeObserver {
  std::vector<std::string> calls;
  void NodeAboutToBeInserted(TTreeNode* parent, int index) override {
    calls.push_back("insert " + std::to_string(index));
    if (parent) {
      EXPECT_EQ(parent->Count(), index);
    }
  }
  void NodeInserted(TTreeNode*) override {}
  void NodesAboutToBeAppended(TTreeNode* parent, int first, int count) override {
    calls.push_back("append " + std::to_string(first) + "+" + std::to_string(count));
    EXPECT_EQ(parent->Count(), first);
    EXPECT_GT(count, 0);
  }
  void NodesAppended(TTreeNode* parent, int first, int count) override {
    ASSERT_EQ(parent->Count(), first + count);
    for (int i = first; i < first + count; ++i) {
      const TTreeNode* n = parent->Item(i);
      ASSERT_NE(n->Data(), nullptr);
      EXPECT_EQ(n->Index(), i);
      EXPECT_FALSE(n->Text().empty());
    }
  }
  void NodeAboutToBeRemoved(TTreeNode*) override {}
  void NodeRemoved(TTreeNode*, int) override {}
  void NodeChanged(TTreeNode*) override {}
  void LayoutAboutToChange() override {}
  void LayoutChanged() override {}
};

struct LoadedNames {
  std::vector<std::string> names;
  std::vector<std::array<char, 12>> fields;  // the names as an image's table holds them
  std::vector<std::size_t> starts;
  std::vector<std::int32_t> sizes;
};

// 700 files (more than two runs): types of every kind and case, a reserved
// name behind its "~", names that fill the whole field, stills in the
// middle, a file of 0 bytes. Behind a name's zero byte its field holds
// other bytes, as fields of images may.
LoadedNames SevenHundredFiles() {
  static const char* const kExt[] = {".cli", ".APz", ".lui", ".cPi", ".pai", ".mpz", ".imi", ".ICz", ".daz", ".xyz", ""};
  LoadedNames l;
  std::size_t at = 0;
  for (int i = 0; i < 700; ++i) {
    std::string name = i == 5   ? "~con.pai"
                       : i == 9 ? "abcdefgh.daz"
                       : i == 12 ? "~bcdefgh.paz"
                       : i == 300 || i == 301 ? "s" + std::to_string(i) + ".fnu"
                                             : "f" + std::to_string(i) + kExt[i % 11];
    std::array<char, 12> field;
    field.fill('Z');
    std::copy(name.begin(), name.end(), field.begin());
    if (name.size() < field.size()) field[name.size()] = 0;
    l.fields.push_back(field);
    l.names.push_back(name);
    l.starts.push_back(at);
    l.sizes.push_back(i == 7 ? 0 : 3 + i % 5);
    at += static_cast<std::size_t>(l.sizes.back());
  }
  return l;
}

}  // namespace

TEST(ViewedFiles, AddedARunAtATimeAsOneByOne) {
  const LoadedNames l = SevenHundredFiles();
  auto image = std::make_shared<Bytes>(Pattern(l.starts.back() + 64, 5));
  // Twice each: into fresh trees, and into trees that kept places of deleted nodes to fill.
  for (const bool withPlacesToFill : {false, true}) {
    TTreeModel oneByOne, inRuns;
    RecordingObserver told;
    inRuns.SetObserver(&told);
    std::vector<std::string> stills[2];
    TTreeNode* modules[2];
    int k = 0;
    for (TTreeModel* tree : {&oneByOne, &inRuns}) {
      StillFileList.clear();
      tree->KeepAlive(std::shared_ptr<const void>(image));
      TTreeNode* root = AddFileNode(nullptr, 0, "image.bin", nullptr, *tree);
      if (withPlacesToFill) {
        TTreeNode* gone = AddFileNode(nullptr, 0, "GONE", root, *tree);
        for (int i = 0; i < 40; ++i) AddFileNodeOfFile(image->data(), 4, "x" + std::to_string(i), gone, *tree);
        DeleteSubtree(gone);
      }
      modules[k] = AddFileNode(nullptr, 0, "MOD", root, *tree);
      if (tree == &oneByOne) {
        for (std::size_t i = 0; i < l.names.size(); ++i)
          AddFileNodeViewingImage(image->data() + l.starts[i], l.sizes[i], l.names[i], modules[k], *tree);
      } else {
        told.calls.clear();
        ViewedFileAdder adder(modules[k], *tree);
        for (std::size_t i = 0; i < l.names.size(); ++i)
          adder.Add(image->data() + l.starts[i], l.sizes[i], std::string_view(l.fields[i].data(), l.names[i].size()));
        adder.Flush();
      }
      stills[k++] = StillFileList;
    }
    const auto expected = Shapes(modules[0], *image);
    ASSERT_EQ(expected.size(), 700u);
    EXPECT_EQ(expected[5].text, "con.pai");
    EXPECT_EQ(expected[9].text, "abcdefgh.daz");
    EXPECT_EQ(expected[12].text, "bcdefgh.paz");
    EXPECT_EQ(expected[12].image, kTypePanel);
    EXPECT_EQ(expected[3].image, kTypeScript);
    EXPECT_EQ(expected[10].image, kTypeOther);
    EXPECT_EQ(expected[7].size, 0);
    EXPECT_TRUE(expected[7].viewed);
    EXPECT_EQ(Shapes(modules[1], *image), expected) << "with places to fill: " << withPlacesToFill;
    EXPECT_EQ(stills[1], stills[0]);
    EXPECT_EQ(stills[1], (std::vector<std::string>{"mod:s300.fnu", "mod:s301.fnu"}));
    // Runs up to the first still, the two stills one by one, the runs behind them.
    EXPECT_EQ(told.calls, (std::vector<std::string>{"append 0+256", "append 256+44", "insert 300", "insert 301",
                                                    "append 302+256", "append 558+142"}));
    StillFileList.clear();
  }
}

#if defined(VESPERA_TEST_ASAN)
TEST(ViewedFiles, EveryNodeOfARunEndsInAPoisonedGap) {
  auto image = std::make_shared<Bytes>(Pattern(64, 9));
  TTreeModel tree;
  tree.KeepAlive(std::shared_ptr<const void>(image));
  TTreeNode* module = AddFileNode(nullptr, 0, "MOD", nullptr, tree);
  const char field[ViewedFile::kFieldBytes] = "f.daz";
  ViewedFile f;
  f.field = field;
  f.length = 5;
  f.imageIndex = kTypeData;
  f.bytes = image->data();
  f.size = 8;
  TTreeModel::FileRun run(tree, module);
  for (int i = 0; i < 3; ++i) run.Make(f);
  run.Append();  for (int i = 0; i < 3; ++i) {
    const auto* node = reinterpret_cast<const char*>(module->Item(i));
    EXPECT_FALSE(__asan_address_is_poisoned(node + sizeof(TTreeNode) - 1)) << i;
    EXPECT_TRUE(__asan_address_is_poisoned(node + sizeof(TTreeNode))) << i;
  }
}
#endif

// Files between stills: each still ends a run, and the run gives the places
// it did not use back, so the nodes take no more memory than one by one.
TEST(ViewedFiles, RunsCutShortByStillsTakeNoMoreMemory) {
  auto image = std::make_shared<Bytes>(Pattern(64, 3));
  std::vector<std::array<char, 12>> fields;
  for (int i = 0; i < 1200; ++i) {
    std::array<char, 12> field{};
    const std::string name = (i % 2 ? "s" : "f") + std::to_string(i) + (i % 2 ? ".fnu" : ".daz");
    std::copy(name.begin(), name.end(), field.begin());
    fields.push_back(field);
  }
  TTreeModel oneByOne, inRuns;
  for (TTreeModel* tree : {&oneByOne, &inRuns}) {
    tree->KeepAlive(std::shared_ptr<const void>(image));
    TTreeNode* module = AddFileNode(nullptr, 0, "MOD", nullptr, *tree);
    ViewedFileAdder adder(module, *tree);
    for (const auto& field : fields) {
      const std::string_view name(field.data(), std::strlen(field.data()));
      if (tree == &oneByOne)
        AddFileNodeViewingImage(image->data(), 8, name, module, *tree);
      else
        adder.Add(image->data(), 8, name);
    }
    adder.Flush();
    ASSERT_EQ(module->Count(), 1200);
    EXPECT_EQ(module->Item(1199)->Index(), 1199);
  }
  StillFileList.clear();
  EXPECT_LE(inRuns.MemoryHeld(), oneByOne.MemoryHeld() + NodeArena::kBlockBytes);
}

// Nodes made and not appended (a load that stops inside a module) are not
// in the tree, nobody hears of them, and they are destroyed with their run.
TEST(ViewedFiles, ARunNotAppendedLeavesTheTreeAsItWas) {
  auto image = std::make_shared<Bytes>(Pattern(64, 4));
  TTreeModel tree;
  tree.KeepAlive(std::shared_ptr<const void>(image));
  RecordingObserver told;
  TTreeNode* module = AddFileNode(nullptr, 0, "MOD", nullptr, tree);
  tree.SetObserver(&told);
  const char field[ViewedFile::kFieldBytes] = "f.daz";
  ViewedFile f;
  f.field = field;
  f.length = 5;
  f.bytes = image->data();
  f.size = 8;
  {
    TTreeModel::FileRun run(tree, module);
    for (int i = 0; i < 300; ++i) run.Make(f);  // the first 256 are appended when the run is full
  }
  EXPECT_EQ(module->Count(), 256);
  EXPECT_EQ(told.calls, std::vector<std::string>{"append 0+256"});
  tree.SetObserver(nullptr);
  ViewedFileAdder more(module, tree);
  more.Add(image->data(), 8, std::string_view(field, 5));
  more.Flush();
  EXPECT_EQ(module->Count(), 257);
  EXPECT_EQ(module->Item(256)->Index(), 256);
}
