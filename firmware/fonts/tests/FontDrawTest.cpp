/*
 * Covers drawing glyphs onto a 24-bit raster and moving one glyph to and from a one-bit BMP file.
 * SmallFont gives a single three-row font with three characters, Palette gives entries whose
 * fourth value is an opacity code, and Ink turns a raster into a string map so whole pictures can
 * be compared. The drawing tests check blending, clipping to the picture and to a text rectangle,
 * skipping characters that do not fit, and the zoomed view. The bitmap tests export glyphs into a
 * temporary folder, then read them back or corrupt single header bytes to check that a failed
 * import leaves the glyph untouched.
 */
#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>
#include <fstream>

#include "base/testing/TestDir.h"
#include "firmware/fonts/MHWFont.h"

using namespace vespera;

namespace {

// Font 0, 3 rows high: 'A' 2 wide all ink, 'B' 4 wide, 'C' 1 wide with ink only in row 0.
TMHWFont SmallFont() {
  TMHWFont t;
  t.FontCount = 1;
  TFuente& f = t.Fonts[0];
  f.Height = 3;
  f.Chars['A'].Width = 2;
  f.Chars['A'].Glyph = "oooooo";
  f.Chars['B'].Width = 4;
  f.Chars['B'].Glyph = "o..o" ".oo." "o..o";
  f.Chars['C'].Width = 1;
  f.Chars['C'].Glyph = "o..";
  return t;
}

PaletteEntries Palette() {
  PaletteEntries p{};
  p[1] = {255, 0, 0, 3};   // red, half
  p[2] = {10, 20, 30, 1};  // opaque
  p[3] = {10, 20, 30, 0};  // transparent
  p[4] = {10, 20, 30, 9};  // unknown code: opaque
  return p;
}

// Any pixel differing from paper is written 'o', and each row ends in '|', so a 3 × 2 raster with
// ink at (0,0), (1,0) and (2,1) gives "oo.|..o|".
std::string Ink(const Raster24& r, Rgb paper) {
  std::string s;
  for (int y = 0; y < r.Height(); ++y) {
    for (int x = 0; x < r.Width(); ++x) s += r.Pixel(x, y) == paper ? '.' : 'o';
    s += '|';
  }
  return s;
}

}  // namespace

TEST(FontDraw, BlendsInkPixelsWithTheEntryOpacity) {
  const TMHWFont t = SmallFont();
  const Rgb white{255, 255, 255};
  const struct { int colour; Rgb expected; } cases[] = {
      {1, {255, 128, 128}}, {2, {10, 20, 30}}, {3, white}, {4, {10, 20, 30}}};
  for (const auto& c : cases) {
    Raster24 r(6, 4);
    r.Fill(white);
    // 'B' at (1,1): its first row "o..o" inks x 1 and 4 of raster row 1, and its second row ".oo."
    // inks x 2 and 3 of row 2. So (1,1) and (2,2) take ink while (2,1) stays paper.
    t.DrawCharBlended(r, 'B', Palette(), c.colour, 1, 1, 0);
    EXPECT_EQ(r.Pixel(1, 1), c.expected) << c.colour;
    EXPECT_EQ(r.Pixel(2, 1), white);  // paper untouched
    EXPECT_EQ(r.Pixel(2, 2), c.expected);
  }
}

TEST(FontDraw, ClipsRowsAndColumnsToThePictureAndDrawsRowZero) {
  const TMHWFont t = SmallFont();
  const Rgb white{255, 255, 255};
  Raster24 r(3, 2);
  r.Fill(white);
  // Traced on the 3 × 2 raster: 'B' at (1,0) inks (1,0) and (2,1), with its other ink beyond
  // column 2 or row 1. Of 'A' at (-1,-2) only its third row lands, on row 0, and only column 0 of
  // that row. This gives "oo.|..o|".
  t.DrawCharBlended(r, 'B', Palette(), 2, 1, 0, 0);   // rows 0,1 inside, row 2 below; columns 3,4 right of it
  t.DrawCharBlended(r, 'A', Palette(), 2, -1, -2, 0); // only its last row reaches row 0, column 0
  EXPECT_EQ(Ink(r, white), "oo.|..o|");
  // A colour index past the given entries and a font index past FontCount 1 both draw nothing, so
  // the map is unchanged.
  t.DrawCharBlended(r, 'A', Palette(), 17, 0, 0, 0);  // no such colour
  t.DrawCharBlended(r, 'A', Palette(), 2, 0, 0, 1);   // no such font
  EXPECT_EQ(Ink(r, white), "oo.|..o|");
}

TEST(FontDraw, TextSkipsCharactersThatDoNotFitButKeepsAdvancing) {
  const TMHWFont t = SmallFont();
  const Rgb white{255, 255, 255};
  Raster24 r(10, 3);
  r.Fill(white);
  // A at -1 lies left of the rectangle and is skipped, B at 1..4 and C at 5
  // fit (X + width <= Right), the last A at 6..7 crosses Right = 6.
  t.DrawText(r, "ABCA", Palette(), 2, -1, 0, 0, PixelRect{0, 0, 6, 3});
  // Row 0 holds the ink of B's "o..o" at x 1 and 4 and of C's single ink pixel at x 5, and row 1
  // holds B's ".oo." at x 2 and 3.
  EXPECT_EQ(Ink(r, white), ".o..oo....|..oo......|.o..o.....|");
  // Too low for the rectangle: nothing.
  Raster24 r2(10, 3);
  r2.Fill(white);
  // Starting at row 1, the 3-row 'A' would end at row 4, past the rectangle's bottom of 3, so it
  // is skipped.
  t.DrawText(r2, "A", Palette(), 2, 0, 1, 0, PixelRect{0, 0, 9, 3});
  EXPECT_EQ(Ink(r2, white), "..........|..........|..........|");
}

TEST(FontDraw, ZoomedGlyphPaintsBlackSquares) {
  const TMHWFont t = SmallFont();
  const Rgb white{255, 255, 255};
  Raster24 r(5, 7);
  r.Fill(white);
  // Each glyph pixel becomes a 2 × 2 square: the 4 × 3 'B' covers 8 × 6, so columns 5 to 7 fall
  // outside the 5-wide raster and row 6 stays paper.
  t.DrawGlyphZoomed(r, 0, 'B', 2);  // 8 × 6, clipped to the picture
  EXPECT_EQ(Ink(r, white), "oo...|oo...|..ooo|..ooo|oo...|oo...|.....|");
  // Zoomed ink is black, not a palette colour.
  EXPECT_EQ(r.Pixel(0, 0), (Rgb{0, 0, 0}));
}

class GlyphBitmapTest : public ::testing::Test {
 protected:
  std::string Path(const char* name) const { return (dir_ / name).string(); }
  // folder_ is declared before dir_ and so constructed first; dir_ is initialised from it and
  // relies on this member order.
  TestDir folder_{"glyphbmp"};
  const std::filesystem::path dir_ = folder_.path();
};

TEST_F(GlyphBitmapTest, ExportAndImportGiveBackWidthAndGlyph) {
  TMHWFont t = SmallFont();
  t.Fonts[0].Chars['W'].Width = 37;  // rows of 5 bytes, padded to 8
  std::string g;
  // Ink wherever i is a multiple of 3 or 7 gives an irregular pattern across the byte boundaries
  // of a 37-pixel row.
  for (int i = 0; i < 37 * 3; ++i) g += (i % 3 == 0 || i % 7 == 0) ? 'o' : '.';
  t.Fonts[0].Chars['W'].Glyph = g;
  // 'Z' has width 0 and no glyph in SmallFont. Its round trip must carry width 0 and empty text,
  // and the width-37 'W' is imported into 'Z' instead.
  for (int code : {'A', 'B', 'C', 'W', 'Z' /* width 0 */}) {
    SCOPED_TRACE(code);
    const std::string path = Path("g.bmp");
    ASSERT_TRUE(t.ExportGlyphBitmap(path, 0, code));
    TMHWFont u = SmallFont();
    // 'Z' gets width 5 before the import, so importing 'Z' must reset the width to 0 and importing
    // 'W' must set it to 37.
    u.Fonts[0].Chars['Z'].Width = 5;
    EXPECT_EQ(u.ImportGlyphBitmap(path, 0, code == 'W' ? 'Z' : code), GlyphImportResult::Imported);
    const TFontChar& in = u.Fonts[0].Chars[code == 'W' ? 'Z' : code];
    EXPECT_EQ(in.Width, t.Fonts[0].Chars[code].Width);
    // An absent glyph and an empty one compare equal here.
    EXPECT_EQ(in.Glyph.value_or(""), t.Fonts[0].Chars[code].Glyph.value_or(""));
  }
}

TEST_F(GlyphBitmapTest, ExportWritesAOneBitBitmap) {
  const TMHWFont t = SmallFont();
  ASSERT_TRUE(t.ExportGlyphBitmap(Path("b.bmp"), 0, 'B'));
  std::ifstream in(Path("b.bmp"), std::ios::binary);
  std::vector<std::uint8_t> b((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  // A 14-byte file header, a 40-byte info header, two 4-byte colour entries, and 3 rows of one
  // pixel byte each padded to 4 bytes: 14 + 40 + 8 + 12 = 74.
  ASSERT_EQ(b.size(), 14u + 40 + 8 + 3 * 4);
  EXPECT_EQ(b[0], 'B');
  EXPECT_EQ(b[28], 1);                // bits per pixel
  EXPECT_EQ(b[18], 4);                // width
  EXPECT_EQ(b[22], 3);                // height, bottom-up
  // In the BMP layout width sits at 18, height at 22, bit count at 28 and the colour table at 54,
  // so 58 is the first byte of entry 1 and 62 the first pixel row.
  EXPECT_EQ(b[58], 0xFF);             // colour 1 white
  EXPECT_EQ(b[62], 0b01100000);       // bottom row "o..o": ink is 0
  EXPECT_EQ(b[66], 0b10010000);       // middle row ".oo."
  // Export into a folder that does not exist fails and creates no folder.
  EXPECT_FALSE(t.ExportGlyphBitmap((dir_ / "missing" / "x.bmp").string(), 0, 'B'));
  EXPECT_FALSE(std::filesystem::exists(dir_ / "missing"));
}

TEST_F(GlyphBitmapTest, ImportRefusesWhatDoesNotFitAndChangesNothing) {
  TMHWFont source = SmallFont();
  ASSERT_TRUE(source.ExportGlyphBitmap(Path("ok.bmp"), 0, 'B'));
  std::ifstream in(Path("ok.bmp"), std::ios::binary);
  const std::vector<std::uint8_t> good((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());

  // variant copies the good bitmap, applies one byte change, writes it under the given name and
  // returns its path.
  auto variant = [&](const char* name, auto change) {
    std::vector<std::uint8_t> b = good;
    change(b);
    std::ofstream(Path(name), std::ios::binary).write(reinterpret_cast<const char*>(b.data()), b.size());
    return Path(name);
  };
  // Bytes 18 and 19 together make the width 256; cutting to 70 bytes loses part of the 74-byte
  // pixel data. Byte 13 is the top byte of the pixel data offset, byte 30 the compression field,
  // byte 17 the top byte of the info header size and byte 14 sets that size to 12. Cutting to 58
  // bytes leaves only one colour entry.
  const struct { std::string path; GlyphImportResult expected; } cases[] = {
      {variant("4bit.bmp", [](auto& b) { b[28] = 4; }), GlyphImportResult::NotMonochromeOrWrongHeight},
      {variant("tall.bmp", [](auto& b) { b[22] = 4; }), GlyphImportResult::NotMonochromeOrWrongHeight},
      {variant("wide.bmp", [](auto& b) { b[18] = 0; b[19] = 1; }), GlyphImportResult::TooWide},
      {variant("short.bmp", [](auto& b) { b.resize(70); }), GlyphImportResult::Unreadable},
      {variant("nobmp.bmp", [](auto& b) { b[0] = 'X'; }), GlyphImportResult::Unreadable},
      {variant("offset.bmp", [](auto& b) { b[13] = 0x7F; }), GlyphImportResult::Unreadable},
      {variant("packed.bmp", [](auto& b) { b[30] = 1; }), GlyphImportResult::Unreadable},
      {variant("info.bmp", [](auto& b) { b[17] = 0x7F; }), GlyphImportResult::Unreadable},
      {variant("core.bmp", [](auto& b) { b[14] = 12; }), GlyphImportResult::Unreadable},
      {variant("colours.bmp", [](auto& b) { b.resize(58); }), GlyphImportResult::Unreadable},
      {Path("absent.bmp"), GlyphImportResult::Unreadable},
  };
  // Every refusal must leave 'A' as SmallFont made it: width 2 and all-ink glyph text.
  for (const auto& c : cases) {
    SCOPED_TRACE(c.path);
    TMHWFont t = SmallFont();
    EXPECT_EQ(t.ImportGlyphBitmap(c.path, 0, 'A'), c.expected);
    EXPECT_EQ(t.Fonts[0].Chars['A'].Width, 2);
    EXPECT_EQ(*t.Fonts[0].Chars['A'].Glyph, "oooooo");
  }
  TMHWFont t = SmallFont();
  // A valid bitmap is still refused for font index 1, since the table holds one font.
  EXPECT_EQ(t.ImportGlyphBitmap(Path("ok.bmp"), 1, 'A'), GlyphImportResult::NoSuchFont);
}

TEST_F(GlyphBitmapTest, TopDownBitmapsAndSwappedColoursReadByColour) {
  TMHWFont source = SmallFont();
  ASSERT_TRUE(source.ExportGlyphBitmap(Path("ok.bmp"), 0, 'C'));  // 1 × 3: rows "o", ".", "."
  std::ifstream in(Path("ok.bmp"), std::ios::binary);
  std::vector<std::uint8_t> b((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  // Negative height: rows top-down; swap the colour table so index 1 is black.
  const std::int32_t h = -3;
  // A negative height in a BMP means rows are stored top-down; the bytes are copied in the host's
  // byte order.
  std::memcpy(&b[22], &h, 4);
  // Swapping the two 4-byte entries at 54 and 58 makes colour index 0 white and index 1 black.
  std::swap_ranges(b.begin() + 54, b.begin() + 58, b.begin() + 58);
  // Top-down with index 1 black: row 0 ink needs bit 1.
  b[62] = 0x80;
  b[66] = 0x00;
  b[70] = 0x00;
  std::ofstream(Path("td.bmp"), std::ios::binary).write(reinterpret_cast<const char*>(b.data()), b.size());
  TMHWFont t = SmallFont();
  ASSERT_EQ(t.ImportGlyphBitmap(Path("td.bmp"), 0, 'C'), GlyphImportResult::Imported);
  EXPECT_EQ(*t.Fonts[0].Chars['C'].Glyph, "o..");
}
