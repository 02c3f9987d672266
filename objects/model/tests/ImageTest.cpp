// The image model: round trips, the drawing rule with its blend cases,
// drawing over a background, and the BMP export and import.
#include <gtest/gtest.h>

#include "base/messages/LangMessages.h"
#include "base/testing/TestDir.h"
#include "firmware/tree/TreeHelpers.h"
#include "objects/model/Image.h"
#include "objects/model/ImageBmp.h"
#include "objects/model/ImageDraw.h"
#include "objects/model/tests/ObjectBuilders.h"

namespace vespera::testobjects {
namespace {

// Entry 0 transparent, 1 half (colour 1), 2 three quarters (255), 3 an
// unknown code (shown opaque), the rest opaque grey levels.
PaletteEntries BlendPalette() {
  // i × 17 spreads the sixteen opaque entries evenly from 0 to 255.
  PaletteEntries p;
  for (std::uint8_t i = 0; i < 16; ++i) p[i] = PaletteEntry{static_cast<std::uint8_t>(i * 17), static_cast<std::uint8_t>(i * 17), static_cast<std::uint8_t>(i * 17), 1};
  p[0] = PaletteEntry{99, 99, 99, 0};
  p[1] = PaletteEntry{1, 1, 1, 3};
  p[2] = PaletteEntry{255, 255, 255, 2};
  p[3] = PaletteEntry{10, 20, 30, 9};
  return p;
}

TEST(Image, ReadAndSaveGiveTheSameBytes) {
  // Rows take width / 2 bytes, so 5 × 2 stores 2 per row; the 4 × 2 case carries a third row
  // beyond its height, and 0 × 0 has no pixels; each must save back unchanged.
  for (const Bytes& plain : {ImageBytes(6, 3, PatternRows(3, 3)), ImageBytes(5, 2, PatternRows(2, 2)),
                             ImageBytes(4, 2, PatternRows(2, 3)) /* a spare row kept */, ImageBytes(0, 0, {})}) {
    TTreeModel tree;
    TTreeNode* node = AddObjectNode(tree, "pic.im4", plain);
    auto image = TMHWImage::Create(node);
    ASSERT_TRUE(image);
    EXPECT_EQ(image->Data(), plain);
    // Pixels() is everything after the 4-byte header, spare bytes included.
    EXPECT_EQ(Bytes(image->Pixels().begin(), image->Pixels().end()), Bytes(plain.begin() + 4, plain.end()));
    EXPECT_TRUE(image->Save(nullptr));
    EXPECT_EQ(NodeContent(node), plain);
  }
}

TEST(Image, TooShortForItsSizeFieldsIsRefused) {
  std::string error;
  // Three bytes are one short of the 4-byte header.
  EXPECT_FALSE(TMHWImage::FromBytes(Bytes{0, 4, 0}, &error));
  EXPECT_FALSE(error.empty());
}

TEST(Image, DrawBlendsEachIndexOverThePlainBackground) {
  // 0x12, 0x30 give indexes 1, 2, 3, 0 from left to right, high nibble first.
  auto image = TMHWImage::FromBytes(ImageBytes(4, 1, {0x12, 0x30}));
  Raster24 out;
  // Mode 3 draws (colour + background) / 2 and mode 2 draws (3 × colour + background) / 4,
  // rounding halves to even; the figures below fit a background of 212, 208, 200.
  ASSERT_TRUE(image->Draw(out, BlendPalette()));
  ASSERT_EQ(out.Width(), 4);
  ASSERT_EQ(out.Height(), 1);
  EXPECT_EQ(out.Pixel(0, 0), (Rgb{106, 104, 100}));  // mode 3: 106.5, 104.5 and 100.5 to even
  EXPECT_EQ(out.Pixel(1, 0), (Rgb{244, 243, 241}));  // mode 2: 244.25, 243.25, 241.25
  EXPECT_EQ(out.Pixel(2, 0), (Rgb{10, 20, 30}));     // mode 9: opaque
  EXPECT_EQ(out.Pixel(3, 0), kPlainBackground);      // mode 0: the background
}

TEST(Image, ShortImageDrawsTheRowsItHolds) {
  // 4 × 3 pixels need 6 bytes; 3 are there: row 0 and the left half of row 1.
  auto image = TMHWImage::FromBytes(ImageBytes(4, 3, {0xFF, 0xFF, 0xFF}));
  Raster24 out;
  // Draw still succeeds and sizes the output by the header, leaving pixels with no stored byte at
  // the plain background.
  ASSERT_TRUE(image->Draw(out, BlendPalette()));
  ASSERT_EQ(out.Height(), 3);
  const Rgb white{255, 255, 255};
  for (int x = 0; x < 4; ++x) EXPECT_EQ(out.Pixel(x, 0), white);
  EXPECT_EQ(out.Pixel(1, 1), white);
  EXPECT_EQ(out.Pixel(2, 1), kPlainBackground);
  EXPECT_EQ(out.Pixel(0, 2), kPlainBackground);
}

TEST(Image, OddWidthStoresAndExportsWidthDivTwoBytesPerRow) {
  TestDir dir("image");
  // 5 / 2 = 2 bytes per row, so the four 0xFF bytes cover columns 0 to 3 of both rows.
  const Bytes plain = ImageBytes(5, 2, {0xFF, 0xFF, 0xFF, 0xFF});
  auto image = TMHWImage::FromBytes(plain);
  Raster24 out;
  ASSERT_TRUE(image->Draw(out, BlendPalette()));
  EXPECT_EQ(out.Pixel(3, 1), (Rgb{255, 255, 255}));
  EXPECT_EQ(out.Pixel(4, 1), kPlainBackground);  // no stored nibble
  ASSERT_TRUE(image->ExportBitmap(dir.path() / "five.bmp", BlendPalette()));
  // The target starts as a different 1 × 1 image, so equal data proves the import rewrote both
  // header and rows.
  auto back = TMHWImage::FromBytes(ImageBytes(1, 1, {}));
  ASSERT_TRUE(back->ImportBitmap(dir.path() / "five.bmp"));
  // The export kept width 5 with 2 bytes per row, so the fifth column was not padded into the
  // data.
  EXPECT_EQ(back->Data(), plain);
}

TEST(Image, ExportWritesThePaletteAsTheColourTable) {
  TestDir dir("image");
  auto image = TMHWImage::FromBytes(ImageBytes(4, 2, {0x01, 0x23, 0x45, 0x67}));
  ASSERT_TRUE(image->ExportBitmap(dir.path() / "p.bmp", BlendPalette()));
  Bmp4Picture pic;
  ASSERT_TRUE(ReadBmpFile(dir.path() / "p.bmp", pic, nullptr));
  EXPECT_EQ(pic.BitsPerPixel, 4);
  // Entry 3's colour is written whatever its mode, and entry 15 is 15 × 17 = 255 grey.
  EXPECT_EQ(pic.ColourTable[3], (Rgb{10, 20, 30}));
  EXPECT_EQ(pic.ColourTable[15], (Rgb{255, 255, 255}));
  // The stored bytes become the BMP rows unchanged, left pixel in the high nibble.
  EXPECT_EQ(Bytes(pic.Rows.begin(), pic.Rows.end()), (Bytes{0x01, 0x23, 0x45, 0x67}));
}

// A BMP without pixels is refused by every import, ours too: an image of
// width or height 0 is not exported rather than written as one.
TEST(Image, AnImageWithoutPixelsIsNotExported) {
  TestDir dir("image");
  // A zero height or a zero width alone leaves no pixels, however large the other side.
  for (const Bytes& bytes : {ImageBytes(48902, 0, {}), ImageBytes(0, 3, {})}) {
    auto image = TMHWImage::FromBytes(bytes);
    EXPECT_TRUE(image->BitmapBytes(BlendPalette()).empty());
    std::string error;
    EXPECT_FALSE(image->ExportBitmap(dir.path() / "none.bmp", BlendPalette(), &error));
    EXPECT_EQ(error, "The image has no pixels to export.");
    EXPECT_FALSE(std::filesystem::exists(dir.path() / "none.bmp"));
  }
}

TEST(Image, DrawOverBlendsOverTheBackgroundInsideItsBounds) {
  Raster24 background(6, 4);
  background.Fill(Rgb{200, 100, 50});
  auto image = TMHWImage::FromBytes(ImageBytes(4, 2, {0x10, 0x10, 0x10, 0x10}));
  Raster24 target;
  // The image goes at x 4, y 3 of the 6 × 4 background, so only its top-left pixel lies on it; the
  // target takes the image's 4 × 2 size.
  ASSERT_TRUE(image->DrawOver(target, background, 4, 3, BlendPalette()));
  ASSERT_EQ(target.Width(), 4);
  ASSERT_EQ(target.Height(), 2);
  EXPECT_EQ(target.Pixel(0, 0), (Rgb{100, 50, 26}));   // half of colour 1 over the background (25.5 to even is 26)
  EXPECT_EQ(target.Pixel(1, 0), (Rgb{200, 100, 50}));  // transparent
  EXPECT_EQ(target.Pixel(2, 0), (Rgb{0, 0, 0}));       // past the background's right edge
  EXPECT_EQ(target.Pixel(0, 1), (Rgb{0, 0, 0}));       // past its bottom
}

TEST(Image, ImportTakesTheRowsOfASixteenColourBitmap) {
  TestDir dir("image");
  WriteBytes(dir.path() / "seven.bmp", BmpBytes(7, 3, 4));
  auto image = TMHWImage::FromBytes(ImageBytes(2, 1, {0xAB}));
  // A 7-pixel row keeps 7 / 2 = 3 bytes, so the header says 7 but the seventh column is not
  // stored: 4 + 3 × 3 = 13 bytes.
  ASSERT_TRUE(image->ImportBitmap(dir.path() / "seven.bmp"));
  ASSERT_EQ(image->Width(), 7u);
  ASSERT_EQ(image->Height(), 3u);
  ASSERT_EQ(image->Size(), 4 + 3 * 3);
  for (std::uint32_t r = 0; r < 3; ++r)
    for (std::uint32_t k = 0; k < 3; ++k)
      EXPECT_EQ(image->Data()[4 + r * 3 + k], BmpIndex(2 * k, r) << 4 | BmpIndex(2 * k + 1, r));
}

// Rows stored top-down (a negative height) give the same image.
TEST(Image, ImportReadsTopDownBitmaps) {
  TestDir dir("image");
  const Bytes bottomUp = BmpBytes(4, 3, 4);
  // The rows are the last 12 bytes, 3 rows whose 4 pixels take 2 bytes padded to 4; the header is
  // copied and the rows are then appended last first.
  Bytes topDown(bottomUp.begin(), bottomUp.end() - 12);
  for (int r = 2; r >= 0; --r)
    topDown.insert(topDown.end(), bottomUp.end() - 12 + 4 * r, bottomUp.end() - 12 + 4 * r + 4);
  // Bytes 22 to 25 are the header's little-endian signed height.
  topDown[22] = topDown[23] = topDown[24] = topDown[25] = 0xFF;  // -1 ...
  topDown[22] = 0xFD;                                            // ... -3: three rows, top first
  WriteBytes(dir.path() / "up.bmp", bottomUp);
  WriteBytes(dir.path() / "down.bmp", topDown);
  auto up = TMHWImage::FromBytes(ImageBytes(2, 1, {0}));
  auto down = TMHWImage::FromBytes(ImageBytes(2, 1, {0}));
  ASSERT_TRUE(up->ImportBitmap(dir.path() / "up.bmp"));
  ASSERT_TRUE(down->ImportBitmap(dir.path() / "down.bmp"));
  EXPECT_EQ(down->Data(), up->Data());
  // Byte 4, the first pixel byte, holds the bitmap's row 0 either way.
  EXPECT_EQ(up->Data()[4], BmpIndex(0, 0) << 4 | BmpIndex(1, 0));
}

TEST(Image, ImportRefusesOtherDepthsAndDamagedFilesAndKeepsTheImage) {
  TestDir dir("image");
  Bytes shortBmp = BmpBytes(8, 8, 4);
  shortBmp.resize(shortBmp.size() - 1);
  Bytes wide = BmpBytes(8, 1, 4);
  // 0x011170 is 70000 as the little-endian width in bytes 18 to 21.
  wide[18] = 0x70, wide[19] = 0x11, wide[20] = 0x01;  // 70000 pixels wide
  Bytes hugeTable = BmpBytes(8, 1, 4);
  // Byte 46 is the header's colour count.
  hugeTable[46] = 200;  // 200 colours in a 16-colour table
  const struct {
    const char* name;
    Bytes bytes;
    std::string error;
  } cases[] = {
      {"eight.bmp", BmpBytes(4, 4, 8), Msg(14)},
      {"mono.bmp", BmpBytes(4, 4, 1), Msg(14)},
      {"short.bmp", shortBmp, "The BMP file is shorter than its pixel rows."},
      {"wide.bmp", wide, "The BMP picture is larger than 65535 x 65535 pixels."},
      {"table.bmp", hugeTable, "The colour table of the 16-colour BMP picture is damaged."},
      {"text.bmp", Bytes{'h', 'e', 'l', 'l', 'o'}, "The file is not a BMP picture."},
  };
  const Bytes plain = ImageBytes(2, 1, {0xAB});
  auto image = TMHWImage::FromBytes(plain);
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    WriteBytes(dir.path() / c.name, c.bytes);
    std::string error;
    EXPECT_FALSE(image->ImportBitmap(dir.path() / c.name, &error));
    EXPECT_EQ(error, c.error);
    // Each refused import leaves the image's bytes as they were.
    EXPECT_EQ(image->Data(), plain);
  }
  std::string error;
  EXPECT_FALSE(image->ImportBitmap(dir.path() / "missing.bmp", &error));
  EXPECT_EQ(error,
            "The file can not be opened!\r\n" + (dir.path() / "missing.bmp").string() + ": No such file or directory");
}

TEST(Image, AHeaderTooLargeToDrawIsRefusedWithoutAllocatingIt) {
  // One pixel byte sits behind a 65535 × 65535 header; a 24-bit raster of that size would take
  // 65535 × 65535 × 3 bytes, about 12.9 GB.
  auto image = TMHWImage::FromBytes(ImageBytes(65535, 65535, {0x11}));
  Raster24 out(2, 2);
  EXPECT_FALSE(image->Draw(out, BlendPalette()));
  // The refused draw leaves the output raster at its 2 × 2 size.
  EXPECT_EQ(out.Width(), 2);
  EXPECT_TRUE(image->BitmapBytes(BlendPalette()).empty());
}

}  // namespace
}  // namespace vespera::testobjects
