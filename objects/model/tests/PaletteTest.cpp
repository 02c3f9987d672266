// The palette model: the 64-byte file, the JASC-PAL text palette and the
// colour table of a 16-colour BMP.
#include <gtest/gtest.h>

#include "base/messages/LangMessages.h"
#include "base/testing/TestDir.h"
#include "objects/model/Palette.h"
#include "objects/model/tests/ObjectBuilders.h"

namespace vespera::testobjects {
namespace {

// The header lines, version 0100 and count 16 come first, then the given entry lines, each ended
// by eol, so the text always ends in a line end.
std::string JascText(const std::vector<std::string>& entryLines, const char* eol = "\r\n") {
  std::string t = std::string("JASC-PAL") + eol + "0100" + eol + "16" + eol;
  for (const std::string& l : entryLines) t += l + eol;
  return t;
}

// Copies the palette's file bytes into a vector so two states can be compared with EXPECT_EQ.
Bytes FileBytes(const TMHWPalette& palette) {
  const auto b = palette.Bytes();
  return Bytes(b.begin(), b.end());
}

std::vector<std::string> SixteenLines(const std::string& line) { return std::vector<std::string>(16, line); }

// Zero, and sizes on either side of 64, must all be refused with message 12; AddObjectNode packs
// the bytes first.
TEST(Palette, OnlySixtyFourBytesMakeAPalette) {
  for (std::size_t size : {0u, 63u, 65u, 128u}) {
    TTreeModel tree;
    Bytes plain = PaletteBytes();
    plain.resize(size, 7);
    std::string error;
    EXPECT_FALSE(TMHWPalette::Create(AddObjectNode(tree, "basic.lut", plain), &error)) << size;
    EXPECT_EQ(error, Msg(12));
  }
}

TEST(Palette, ReadsEntriesAndSavesTheSameBytes) {
  TTreeModel tree;
  TTreeNode* node = AddObjectNode(tree, "basic.lut", PaletteBytes());
  auto palette = TMHWPalette::Create(node);
  ASSERT_TRUE(palette);
  EXPECT_EQ(palette->Node(), node);
  // Entry 3 of PaletteBytes is (3 * 16, 255 - 3, 3, 3 % 7) = (48, 252, 3, 3), read as R, G, B and
  // mode.
  EXPECT_EQ(palette->Entries[3].R, 48);
  EXPECT_EQ(palette->Entries[3].G, 252);
  EXPECT_EQ(palette->Entries[3].B, 3);
  EXPECT_EQ(palette->Entries[3].Mode, 3);
  // An unchanged palette saves the bytes it read; a new mode for entry 0 shows up as the fourth
  // byte of the unpacked node.
  EXPECT_TRUE(palette->Save(nullptr));
  EXPECT_EQ(NodeContent(node), PaletteBytes());
  palette->Entries[0].Mode = 5;
  ASSERT_TRUE(palette->Save(nullptr));
  EXPECT_EQ(NodeContent(node)[3], 5);
}

TEST(Palette, JascPalExportThenImportKeepsColoursWithEveryModeOpaque) {
  TestDir dir("palette");
  auto palette = TMHWPalette::FromBytes(PaletteBytes());
  ASSERT_TRUE(palette->ExportJascPal(dir.path() / "p.pal"));
  const Bytes text = ReadBytes(dir.path() / "p.pal");
  // Entry lines hold R G B without the mode, so entry 0 is "0 255 0".
  EXPECT_EQ(std::string(text.begin(), text.end()).rfind("JASC-PAL\r\n0100\r\n16\r\n0 255 0\r\n16 254 1\r\n", 0), 0u);
  // The header lines take 20 bytes with CRLF, and the sixteen entry lines take 142 digits and
  // blanks plus 32 line-end bytes.
  EXPECT_EQ(text.size(), 194u);  // 19 lines
  const PaletteEntries before = palette->Entries;
  // Every entry is overwritten first, so matching colours afterwards must come from the file;
  // import sets every mode to 1.
  for (PaletteEntry& e : palette->Entries) e = PaletteEntry{1, 2, 3, 0};
  ASSERT_TRUE(palette->ImportJascPal(dir.path() / "p.pal"));
  for (std::size_t k = 0; k < 16; ++k) {
    EXPECT_EQ(palette->Entries[k].R, before[k].R);
    EXPECT_EQ(palette->Entries[k].G, before[k].G);
    EXPECT_EQ(palette->Entries[k].B, before[k].B);
    EXPECT_EQ(palette->Entries[k].Mode, 1);
  }
}

TEST(Palette, JascPalImportChangesNothingUnlessTheWholeFileIsRight) {
  std::vector<std::string> tenthBad = SixteenLines("1 2 3");
  tenthBad[9] = "1 2 x";
  // A text passes only with exactly sixteen lines of three numbers from 0 to 255, one blank apart;
  // a final line end is optional, but an extra empty line is refused. The lower-case case cuts the
  // 20-byte header off a good text and puts its own in front.
  const struct {
    const char* what;
    std::string text;
    bool accepted;
  } cases[] = {
      {"plain", JascText(SixteenLines("255 0 128")), true},
      {"line feeds only", JascText(SixteenLines("255 0 128"), "\n"), true},
      {"no final line end", JascText(SixteenLines("255 0 128")).substr(0, JascText(SixteenLines("255 0 128")).size() - 2), true},
      {"trailing empty line", JascText(SixteenLines("255 0 128")) + "\r\n", false},
      {"fifteen entries", JascText(std::vector<std::string>(15, "1 2 3")), false},
      {"lower-case header", "jasc-pal\r\n0100\r\n16\r\n" + JascText(SixteenLines("1 2 3")).substr(20), false},
      {"300 is not a byte", JascText(SixteenLines("300 20 20")), false},
      {"negative", JascText(SixteenLines("-1 20 20")), false},
      {"two numbers", JascText(SixteenLines("1 2")), false},
      {"four numbers", JascText(SixteenLines("1 2 3 4")), false},
      {"double blank", JascText(SixteenLines("1  2 3")), false},
      {"bad tenth line", JascText(tenthBad), false},
  };
  TestDir dir("palette");
  // Each case starts from a fresh palette; a refused text must leave its bytes unchanged and give
  // an error that begins with message 13.
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    auto palette = TMHWPalette::FromBytes(PaletteBytes());
    const Bytes before = FileBytes(*palette);
    WriteBytes(dir.path() / "in.pal", Bytes(c.text.begin(), c.text.end()));
    std::string error;
    EXPECT_EQ(palette->ImportJascPal(dir.path() / "in.pal", &error), c.accepted);
    const Bytes after = FileBytes(*palette);
    if (c.accepted) {
      // Every accepted text sets entry 15 to 255 0 128.
      EXPECT_EQ(palette->Entries[15].R, 255);
      EXPECT_EQ(palette->Entries[15].B, 128);
    } else {
      EXPECT_EQ(after, before);
      EXPECT_EQ(error.rfind(Msg(13), 0), 0u);
    }
  }
}

// Only the table of a 4-bit BMP is taken. An 8-bit file is refused with message 14, and a file cut
// to 60 bytes, inside a table that runs from 54 to 118, is refused as short; neither changes the
// palette.
TEST(Palette, BitmapPaletteTakesTheColourTableOfASixteenColourBmp) {
  TestDir dir("palette");
  WriteBytes(dir.path() / "four.bmp", BmpBytes(2, 2, 4));
  WriteBytes(dir.path() / "eight.bmp", BmpBytes(2, 2, 8));
  Bytes shortBmp = BmpBytes(2, 2, 4);
  shortBmp.resize(60);
  WriteBytes(dir.path() / "short.bmp", shortBmp);
  auto palette = TMHWPalette::FromBytes(PaletteBytes());
  std::string error;
  EXPECT_FALSE(palette->ImportBitmapPalette(dir.path() / "eight.bmp", &error));
  EXPECT_EQ(error, Msg(14));
  EXPECT_FALSE(palette->ImportBitmapPalette(dir.path() / "short.bmp", &error));
  EXPECT_EQ(error, "The BMP file is shorter than its colour table.");
  EXPECT_EQ(FileBytes(*palette), PaletteBytes());
  ASSERT_TRUE(palette->ImportBitmapPalette(dir.path() / "four.bmp"));
  // BmpBytes stores entry k as blue 3k, green 2k and red k, so those colours come back, each with
  // mode 1.
  for (std::uint8_t k = 0; k < 16; ++k) {
    EXPECT_EQ(palette->Entries[k].R, k);
    EXPECT_EQ(palette->Entries[k].G, 2 * k);
    EXPECT_EQ(palette->Entries[k].B, 3 * k);
    EXPECT_EQ(palette->Entries[k].Mode, 1);
  }
}

}  // namespace
}  // namespace vespera::testobjects
