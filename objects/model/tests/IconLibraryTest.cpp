// The icon-library model: its file layout, reading and writing, sorting,
// icons from bitmaps, and the refusals that keep a library from being
// written back empty or cut.
#include <gtest/gtest.h>

#include "base/messages/LangMessages.h"
#include "base/testing/TestDir.h"
#include "objects/model/IconLibrary.h"
#include "objects/model/ImageDraw.h"
#include "objects/model/tests/ObjectBuilders.h"

namespace vespera::testobjects {
namespace {

// Names in vector order, so comparisons check both membership and the order that reading or
// sorting produced.
std::vector<std::string> Names(const TMHWIconLib& lib) {
  std::vector<std::string> names;
  for (const TIcono& icon : lib.Icons) names.push_back(icon.Name);
  return names;
}

// PatternRows gets width / 2 bytes per row and height rows, two 4-bit indexes per byte, so a 4 × 2
// icon carries 4 bytes.
TIcono Icon(std::string name, std::uint8_t width, std::uint8_t height) {
  return TIcono{std::move(name), width, height, PatternRows(width / 2, height)};
}

TEST(IconLibrary, WritesTheDocumentedLayout) {
  TMHWIconLib lib;
  Bytes out;
  ASSERT_TRUE(lib.Serialise(out));
  // Empty, the output is just two big-endian 16-bit fields, both 0: the length of what follows
  // them and the icon count.
  EXPECT_EQ(out, (Bytes{0, 0, 0, 0}));
  lib.Icons.push_back(TIcono{"A", 4, 2, {1, 2, 3, 4}});
  ASSERT_TRUE(lib.Serialise(out));
  // 0x000B is the 15 bytes less the 4 of those fields; after count 1 come table entry 0 and the
  // icon: "A", a NUL, width 4, height 2, a zero byte, then 4 / 2 × 2 = 4 pixel bytes.
  EXPECT_EQ(out, (Bytes{0x00, 0x0B, 0x00, 0x01, 0x00, 0x00, 0x41, 0x00, 0x04, 0x02, 0x00, 1, 2, 3, 4}));
  EXPECT_EQ(lib.DataSize(), 15u);
}

TEST(IconLibrary, ReadAndSaveGiveTheSameBytes) {
  // The names cover a byte above 0x7F and an empty name on a 0 × 0 icon with no pixels, followed
  // by one more icon.
  const Bytes plain = IconLibraryBytes({{"ARROW", 8, 4, PatternRows(4, 4)},
                                        {"b\xE9zier", 4, 2, PatternRows(2, 2)},  // a byte kept as it is
                                        {"", 0, 0, {}},
                                        {"ZZ", 12, 6, PatternRows(6, 6)}});
  TTreeModel tree;
  TTreeNode* node = AddObjectNode(tree, "icons.ic4", plain);
  std::string error;
  auto lib = TMHWIconLib::Create(node, &error);
  ASSERT_TRUE(lib) << error;
  EXPECT_EQ(Names(*lib), (std::vector<std::string>{"ARROW", "b\xE9zier", "", "ZZ"}));  // file order kept
  ASSERT_TRUE(lib->FindIcon("ZZ"));
  EXPECT_EQ(lib->FindIcon("ZZ")->Width, 12);
  // FindIcon matches names exactly, so "zz" misses "ZZ", though sorting upper-cases.
  EXPECT_FALSE(lib->FindIcon("zz"));
  EXPECT_EQ(lib->Icons[0].Pixels, PatternRows(4, 4));
  EXPECT_TRUE(lib->Save(nullptr));
  EXPECT_EQ(NodeContent(node), plain);
}

TEST(IconLibrary, AnOddIconEmptiesTheLibraryWhichIsNeverWrittenBackEmpty) {
  // B is 16 × 15; its odd height empties the whole read, not just B.
  const Bytes plain = IconLibraryBytes({{"A", 4, 2, PatternRows(2, 2)}, {"B", 16, 15, PatternRows(8, 15)}});
  TTreeModel tree;
  TTreeNode* node = AddObjectNode(tree, "icons.ic4", plain);
  // Copied before the read so the last check shows that the refused Save left the buffer as it
  // was.
  const std::vector<std::uint8_t> stored = node->Data()->Buffer;
  std::string warning;
  auto lib = TMHWIconLib::Create(node, &warning);
  ASSERT_TRUE(lib);
  EXPECT_TRUE(lib->Icons.empty());
  EXPECT_TRUE(lib->LostIcons());
  EXPECT_EQ(warning, "The icon library holds 2 icons but reads as empty: one of them has an odd width or height.");
  std::string error;
  // A library marked by LostIcons is not saved, so the two stored icons are not overwritten by
  // none.
  EXPECT_FALSE(lib->Save(&error));
  EXPECT_EQ(error, "The icon library read as empty although it holds 2 icons; it is not written back.");
  EXPECT_EQ(node->Data()->Buffer, stored);
}

// A library whose `count` table entries all name the one icon stored.
Bytes SharedEntries(std::uint16_t count, std::uint8_t width, std::uint8_t height) {
  // Length field 0 and count big-endian, then count zero entries of 2 bytes each, all pointing at
  // the single icon stored after the table.
  Bytes b{0, 0, static_cast<std::uint8_t>(count >> 8), static_cast<std::uint8_t>(count)};
  b.resize(b.size() + 2 * std::size_t{count}, 0);
  b.insert(b.end(), {'A', 0, width, height, 0});
  const Bytes pixels = PatternRows(width / 2, height);
  b.insert(b.end(), pixels.begin(), pixels.end());
  return b;
}

// Entries sharing their bytes would unfold a small library into far more
// icon bytes than it holds (65535 copies of a 254×254 icon: 2 GB).
TEST(IconLibrary, EntriesThatShareTheirBytesAreRefused) {
  // Bytes after the table are 5 (name, NUL, width, height, zero byte) plus width / 2 × height: 9
  // for 4 × 2, and 5 + 127 × 254 = 32263 for 254 × 254; the error names the first two entries,
  // which already need twice that, 18 and 64526 bytes.
  const struct {
    std::uint16_t count;
    std::uint8_t width, height;
    std::string error;
  } cases[] = {
      {2, 4, 2, "The icon library's first 2 icons take 18 bytes, more than the 9 bytes after its table: "
                "its entries overlap."},
      {65535, 254, 254, "The icon library's first 2 icons take 64526 bytes, more than the 32263 bytes after "
                        "its table: its entries overlap."},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.count);
    std::string error;
    EXPECT_FALSE(TMHWIconLib::FromBytes(SharedEntries(c.count, c.width, c.height), &error));
    EXPECT_EQ(error, c.error);
  }
  std::string error;
  // One entry holding the largest icon reads, so the refusal comes from entries sharing bytes, not
  // from the icon's size.
  auto one = TMHWIconLib::FromBytes(SharedEntries(1, 254, 254), &error);
  ASSERT_TRUE(one) << error;
  EXPECT_EQ(one->Icons.size(), 1u);
}

TEST(IconLibrary, SortsByUpperCasedNamesKeepingEqualNamesInPlace) {
  // Bytes compare after upper-casing, and a prefix sorts first, as "ab" before "ABC"; names equal
  // after upper-casing are not less, so a stable sort keeps their order.
  EXPECT_TRUE(IconNameLess("A", "b"));
  EXPECT_TRUE(IconNameLess("ab", "ABC"));
  EXPECT_FALSE(IconNameLess("abc", "ABC"));
  EXPECT_TRUE(IconNameLess("Z", "\xE0"));   // unsigned bytes; only a..z change case
  EXPECT_TRUE(IconNameLess("a", "_"));      // 'a' compares as 'A' (0x41), before '_' (0x5F)
}

TEST(IconLibrary, AddsIconsFromBitmapsAndSorts) {
  TestDir dir("icons");
  WriteBytes(dir.path() / "b.bmp", BmpBytes(8, 2, 4));
  WriteBytes(dir.path() / "abc.bmp", BmpBytes(4, 4, 4));
  WriteBytes(dir.path() / "logo.new.bmp", BmpBytes(4, 2, 4));
  WriteBytes(dir.path() / "noext", BmpBytes(4, 2, 4));
  WriteBytes(dir.path() / ".bmp", BmpBytes(4, 2, 4));
  TMHWIconLib lib;
  lib.Icons = {Icon("A", 4, 2)};
  ASSERT_TRUE(lib.AddIconFromBitmap(dir.path() / "b.bmp", 0));
  EXPECT_EQ(Names(lib), (std::vector<std::string>{"A", "b"}));
  EXPECT_EQ(lib.Icons[1].Width, 8);
  // The left pixel takes the high nibble; an 8-pixel row fills 4 bytes, so byte 7 is pixels 6 and
  // 7 of row 1.
  EXPECT_EQ(lib.Icons[1].Pixels[0], BmpIndex(0, 0) << 4 | BmpIndex(1, 0));
  EXPECT_EQ(lib.Icons[1].Pixels[7], BmpIndex(6, 1) << 4 | BmpIndex(7, 1));

  lib.Icons = {Icon("A", 4, 2), Icon("ABC", 4, 2), Icon("B", 4, 2)};
  ASSERT_TRUE(lib.AddIconFromBitmap(dir.path() / "abc.bmp", 1));
  EXPECT_EQ(Names(lib), (std::vector<std::string>{"A", "ABC", "abc", "B"}));
  EXPECT_EQ(lib.Icons[2].Height, 4);
  // With -1 the new "abc" starts ahead of every icon and stays ahead of the equal "ABC" after the
  // stable sort; index 1 above had put it after "ABC".
  ASSERT_TRUE(lib.AddIconFromBitmap(dir.path() / "abc.bmp", -1));
  EXPECT_EQ(Names(lib), (std::vector<std::string>{"A", "abc", "ABC", "abc", "B"}));

  // The name is the file name up to its first dot; no dot, or nothing before it, gives an empty
  // name.
  EXPECT_EQ(IconNameOfFile(dir.path() / "logo.new.bmp"), "logo");
  EXPECT_EQ(IconNameOfFile(dir.path() / "noext"), "");
  EXPECT_EQ(IconNameOfFile(dir.path() / ".bmp"), "");
  lib.Icons.clear();
  ASSERT_TRUE(lib.AddIconFromBitmap(dir.path() / "logo.new.bmp", -1));
  ASSERT_TRUE(lib.AddIconFromBitmap(dir.path() / "noext", -1));
  EXPECT_EQ(Names(lib), (std::vector<std::string>{"", "logo"}));
}

TEST(IconLibrary, RefusesBitmapsOutsideTheIconLimits) {
  TestDir dir("icons");
  // Only 4-bit bitmaps with a width that is a multiple of 4 below 256 and an even height up to 254
  // pass here: 252 × 254 is the largest, while widths 256 and 250, heights 255 and 15, and 8 bits
  // are refused.
  const struct {
    const char* name;
    std::uint32_t width, height;
    std::uint16_t bits;
    bool accepted;
  } cases[] = {
      {"largest.bmp", 252, 254, 4, true},  {"tall.bmp", 252, 255, 4, false},  // an odd height would read back empty
      {"wide.bmp", 256, 2, 4, false},      {"notfour.bmp", 250, 2, 4, false},
      {"eight.bmp", 8, 2, 8, false},       {"odd.bmp", 16, 15, 4, false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    WriteBytes(dir.path() / c.name, BmpBytes(c.width, c.height, c.bits));
    TMHWIconLib lib;
    lib.Icons = {Icon("KEEP", 4, 2)};
    std::string error;
    EXPECT_EQ(lib.AddIconFromBitmap(dir.path() / c.name, 0, &error), c.accepted);
    EXPECT_EQ(lib.Icons.size(), c.accepted ? 2u : 1u);
    if (!c.accepted) {
      EXPECT_EQ(error.rfind(Msg(15), 0), 0u) << error;
    }
    EXPECT_EQ(lib.ReplaceIconFromBitmap(dir.path() / c.name, 0), c.accepted);
  }
}

TEST(IconLibrary, ReplaceDeleteAndBadIndexes) {
  TestDir dir("icons");
  WriteBytes(dir.path() / "c.bmp", BmpBytes(4, 2, 4));
  TMHWIconLib lib;
  lib.Icons = {Icon("A", 4, 2), Icon("B", 4, 2), Icon("D", 4, 2)};
  // Replacing "A" gives the icon the bitmap's name "c", and sorting then moves it between "B" and
  // "D".
  ASSERT_TRUE(lib.ReplaceIconFromBitmap(dir.path() / "c.bmp", 0));
  EXPECT_EQ(Names(lib), (std::vector<std::string>{"B", "c", "D"}));
  // Index 3 is the icon count, one past the last icon; replace, add and delete each refuse it.
  EXPECT_FALSE(lib.ReplaceIconFromBitmap(dir.path() / "c.bmp", 3));
  EXPECT_FALSE(lib.AddIconFromBitmap(dir.path() / "c.bmp", 3));
  EXPECT_FALSE(lib.DeleteIcon(3));
  ASSERT_TRUE(lib.DeleteIcon(1));
  EXPECT_EQ(Names(lib), (std::vector<std::string>{"B", "D"}));
}

TEST(IconLibrary, RefusesToWriteWhatItsSixteenBitFieldsCannotHold) {
  TMHWIconLib lib;
  lib.Icons = {Icon("ONE", 254, 254), Icon("TWO", 254, 254)};  // 2 × 32265 bytes
  Bytes out;
  ASSERT_TRUE(lib.Serialise(out));
  EXPECT_EQ(out.size(), 4u + 4 + 2 * (3 + 4 + 254 * 127));
  lib.Icons.push_back(Icon("THREE", 4, 2));
  lib.Icons.push_back(Icon(std::string(1000, 'X'), 4, 2));
  std::string error;
  EXPECT_FALSE(lib.Serialise(out, &error));
  // Adding "THREE" (5 + 4 + 4 = 13 bytes), a 1000-byte name (1008) and two table entries gives
  // 64538 + 13 + 1008 + 4 = 65563; the field stores the length less 4, so 65535 + 4 = 65539 is the
  // most it can describe.
  EXPECT_EQ(error, "The icon library would be 65563 bytes long; its length field holds at most 65539.");
  // A name containing a NUL is refused, since a stored name ends at its first NUL.
  lib.Icons = {TIcono{std::string("A\0B", 3), 4, 2, PatternRows(2, 2)}};
  EXPECT_FALSE(lib.Serialise(out, &error));
}

TEST(IconLibrary, DrawsAndExportsAnIcon) {
  TestDir dir("icons");
  TMHWIconLib lib;
  // High nibble first, row 0 holds indexes 1, 15, 0, 0.
  lib.Icons = {TIcono{"A", 4, 2, {0x1F, 0x00, 0xF0, 0x01}}};
  PaletteEntries palette;
  for (std::uint8_t i = 0; i < 16; ++i) palette[i] = PaletteEntry{i, static_cast<std::uint8_t>(i * 2), static_cast<std::uint8_t>(i * 3), 1};
  palette[0].Mode = 0;
  Raster24 out;
  ASSERT_TRUE(lib.DrawIcon(0, out, palette));
  EXPECT_EQ(out.Pixel(0, 0), (Rgb{1, 2, 3}));
  EXPECT_EQ(out.Pixel(1, 0), (Rgb{15, 30, 45}));
  EXPECT_EQ(out.Pixel(2, 0), kPlainBackground);
  EXPECT_FALSE(lib.DrawIcon(1, out, palette));
  ASSERT_TRUE(lib.ExportIconBitmap(dir.path() / "A.bmp", 0, palette));
  ASSERT_TRUE(lib.ReplaceIconFromBitmap(dir.path() / "A.bmp", 0));
  EXPECT_EQ(lib.Icons[0], (TIcono{"A", 4, 2, {0x1F, 0x00, 0xF0, 0x01}}));
}

// An icon of width or height 0 reads, but a BMP of no pixels would be
// refused by the import: it is not exported.
TEST(IconLibrary, AnIconWithoutPixelsIsNotExported) {
  TestDir dir("icons");
  TMHWIconLib lib;
  lib.Icons = {TIcono{"EMPTY", 0, 2, {}}, TIcono{"FLAT", 4, 0, {}}};
  for (int index = 0; index < 2; ++index) {
    EXPECT_TRUE(lib.IconBitmapBytes(index, PaletteEntries{}).empty());
    std::string error;
    EXPECT_FALSE(lib.ExportIconBitmap(dir.path() / "none.bmp", index, PaletteEntries{}, &error));
    EXPECT_EQ(error, "The icon has no pixels to export.");
    EXPECT_FALSE(std::filesystem::exists(dir.path() / "none.bmp"));
  }
}

}  // namespace
}  // namespace vespera::testobjects
