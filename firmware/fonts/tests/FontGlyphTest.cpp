#include <gtest/gtest.h>

#include "firmware/fonts/MHWFont.h"

using namespace vespera;

TEST(FontGlyph, StoredLengths) {
  const struct { int width, height; bool round4; std::uint32_t expected; } cases[] = {
      {0, 12, true, 4}, {0, 12, false, 4}, {9, 12, true, 24}, {3, 5, true, 8}, {3, 5, false, 5},
      {8, 1, true, 4},  {16, 3, true, 8},  {17, 3, true, 12}, {255, 1, true, 32}, {1, 0, true, 0},
  };
  for (const auto& c : cases)
    EXPECT_EQ(GlyphStoredLength(c.width, c.height, c.round4), c.expected) << c.width << "x" << c.height;
}

TEST(FontGlyph, TextFromBitsReadsMostSignificantBitFirstAndIgnoresTheRest) {
  // 10 pixels wide, 2 rows: two bytes a row; the bits right of the width are set but ignored.
  const std::uint8_t bits[] = {0b10000001, 0b01111111, 0b00000000, 0b11000000};
  EXPECT_EQ(GlyphTextFromBits(bits, 10, 2), "o......o.o" "........oo");
  EXPECT_EQ(GlyphTextFromBits(bits, 10, 3).substr(20), "..........");  // rows past the bytes read as paper
  EXPECT_EQ(GlyphTextFromBits(bits, 0, 2), "");
}

namespace {
TMHWFont OneFont(int height) {
  TMHWFont t;
  t.FontCount = 1;
  t.Fonts[0].Height = static_cast<std::uint8_t>(height);
  return t;
}
}  // namespace

TEST(FontGlyph, PackGlyphClearsBitsRightOfWidthAndKeepsBytesBehind) {
  TMHWFont t = OneFont(2);
  TFontChar& ch = t.Fonts[0].Chars['A'];
  ch.Width = 10;
  ch.Glyph = "o........o" "oooooooooo";
  ch.GlyphPos = 2;
  std::vector<std::uint8_t> image(12, 0xEE);
  EXPECT_EQ(t.PackGlyph(image, 0, true, 'A'), 4);
  EXPECT_EQ(t.PackGlyph(image, 0, false, 'A'), 4);
  EXPECT_EQ((std::vector<std::uint8_t>{0xEE, 0xEE, 0x80, 0x40, 0xFF, 0xC0, 0xEE}),
            std::vector<std::uint8_t>(image.begin(), image.begin() + 7));
  // Width 0: nothing written, 4 bytes laid out.
  t.Fonts[0].Chars['B'].GlyphPos = 8;
  EXPECT_EQ(t.PackGlyph(image, 0, true, 'B'), 4);
  EXPECT_EQ(image[8], 0xEE);
  // A glyph reaching past the image writes only what lies inside.
  ch.GlyphPos = 10;
  t.PackGlyph(image, 0, true, 'A');
  EXPECT_EQ(image[10], 0x80);
  EXPECT_EQ(image[11], 0x40);
}

TEST(FontGlyph, ShortOrMissingGlyphTextIsPaper) {
  TMHWFont t = OneFont(3);
  TFontChar& ch = t.Fonts[0].Chars[7];
  ch.Width = 4;
  ch.Glyph = "oooo";  // only one of three rows, as after a height change
  EXPECT_EQ(t.GlyphBits(0, 7), (std::vector<std::uint8_t>{0xF0, 0x00, 0x00}));
  ch.Glyph.reset();
  EXPECT_EQ(t.GlyphBits(0, 7), (std::vector<std::uint8_t>{0x00, 0x00, 0x00}));
  EXPECT_TRUE(t.GlyphBits(1, 7).empty());  // no such font
}

TEST(FontGlyph, GlyphBytesCountsFourForEmptyGlyphs) {
  TMHWFont t = OneFont(5);
  t.Fonts[0].Chars[40].Width = 3;   // 5 bytes → 8
  t.Fonts[0].Chars[255].Width = 9;  // 10 bytes → 12
  // 254 empty glyphs × 4 + 8 + 12
  EXPECT_EQ(t.GlyphBytes(0, 0, true), 254u * 4 + 8 + 12);
  EXPECT_EQ(t.GlyphBytes(0, 41, true), 214u * 4 + 12);
  EXPECT_EQ(t.GlyphBytes(0, 0, false), 254u * 4 + 5 + 10);
  EXPECT_EQ(t.GlyphBytes(2, 0, true), 0u);
}

TEST(FontGlyph, TextWidthSumsCharacterWidths) {
  TMHWFont t = OneFont(5);
  t.Fonts[0].Chars['A'].Width = 6;
  t.Fonts[0].Chars[0xE9].Width = 5;
  EXPECT_EQ(t.TextWidth("AA\xE9", 0), 17);
  EXPECT_EQ(t.TextWidth("", 0), 0);
  EXPECT_EQ(t.TextWidth("AA", 3), 0);
}

TEST(FontGlyph, SkipFillWordsStopsAtDataAndAtTheLimit) {
  std::vector<std::uint8_t> b = {1, 2, 3, 4, 0, 0xFF, 0, 0, 0xFF, 0xFF, 0xFF, 0xFF, 0, 7, 0, 0, 0, 0, 0, 0};
  EXPECT_EQ(TMHWFont::SkipFillWords(b, 4, 20), 12u);
  EXPECT_EQ(TMHWFont::SkipFillWords(b, 0, 20), 0u);
  EXPECT_EQ(TMHWFont::SkipFillWords(b, 16, 19), 20u);  // the byte at the limit may be examined
  EXPECT_EQ(TMHWFont::SkipFillWords(b, 16, 18), 16u);
  EXPECT_EQ(TMHWFont::SkipFillWords(b, 16, 100), 20u);  // never past the buffer
}

TEST(FontGlyph, AssignMakesAnIndependentCopy) {
  TMHWFont a = OneFont(2);
  a.Fonts[0].Name = "fudemi";
  a.Fonts[0].Chars[65].Width = 1;
  a.Fonts[0].Chars[65].Glyph = "o.";
  a.GlyphAreaEnd = 99;
  TMHWFont b;
  b.FontCount = 3;
  b.Fonts[2].Chars[1].Glyph = "x";
  b.Assign(a);
  EXPECT_EQ(b.FontCount, 1);
  EXPECT_EQ(b.GlyphAreaEnd, 99u);
  EXPECT_FALSE(b.Fonts[2].Chars[1].Glyph.has_value());
  b.Fonts[0].Chars[65].Glyph = "..";
  EXPECT_EQ(*a.Fonts[0].Chars[65].Glyph, "o.");
  EXPECT_EQ(b.Fonts[0].Chars[66].Glyph, std::string());  // absent in the source: empty in the copy
  EXPECT_FALSE(a.Fonts[0].Chars[66].Glyph.has_value());
}
