/*
 * Tests the readers of little- and big-endian images, their limits and failures, and the writers
 * that put an edited table back. ExpectFontsAsBuilt checks a read table against the fixture fonts
 * and the positions the builder recorded. Reload puts saved bytes into a copy of a fixture image
 * and reads them again, so each write is checked by a round trip. Reading some big-endian kinds
 * clears the glyph area of the image, so several tests compare the image bytes before and after
 * reading. The write tests edit glyphs and headers, then check what moved, that a second save
 * gives the same bytes, and that oversized glyphs are refused with one error message.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <functional>

#include "firmware/testing/FontImageFixture.h"
#include "base/messages/LangMessages.h"
#include "base/messages/Prompter.h"
#include "firmware/fonts/MHWFont.h"

using namespace vespera;
using namespace vespera::fixtures;

namespace {

// Pointer slots follow each other: 256 four-byte slots per font, 1024 bytes. The slot of font i,
// character c lies at GlyphSlotsPos + 1024 i + 4 c, so font 1, character 100 is at GlyphSlotsPos +
// 1424.
void ExpectFontsAsBuilt(const TMHWFont& t, const FixtureImage& img, const std::vector<FixtureFont>& fonts) {
  ASSERT_EQ(t.FontCount, static_cast<int>(fonts.size()));
  for (std::size_t i = 0; i < fonts.size(); ++i) {
    const TFuente& f = t.Fonts[i];
    SCOPED_TRACE("font " + std::to_string(i));
    EXPECT_EQ(f.Name, fonts[i].Name);
    EXPECT_EQ(f.Size, fonts[i].Size);
    EXPECT_EQ(f.Height, fonts[i].Height());
    EXPECT_EQ(f.HeaderByte8, fonts[i].Byte8);
    EXPECT_EQ(f.HeaderPos, static_cast<std::int32_t>(img.HeaderPos[i]));
    EXPECT_EQ(f.WidthTablePos, static_cast<std::int32_t>(img.WidthTablePos[i]));
    const bool eurost = f.Name == "eurost" && img.FwType != 2;  // the big-endian reader drops 0..31 of "eurost"
    for (int c = 0; c < 256; ++c) {
      const TFontChar& ch = f.Chars[static_cast<std::size_t>(c)];
      EXPECT_EQ(ch.PointerPos, static_cast<std::int32_t>(img.GlyphSlotsPos + 1024 * i + 4 * c));
      if (eurost && c < 32) {
        EXPECT_EQ(ch.Width, 0) << c;
        continue;
      }
      ASSERT_EQ(ch.Width, fonts[i].Widths[static_cast<std::size_t>(c)]) << c;
      ASSERT_TRUE(ch.Glyph.has_value()) << c;
      EXPECT_EQ(*ch.Glyph, fonts[i].Glyphs[static_cast<std::size_t>(c)]) << c;
    }
  }
}

// The first font's name is a parameter because "eurost" is read differently by the big-endian
// reader; "arial" has stored height 0, read as 12.
std::vector<FixtureFont> ThreeFonts(const std::string& first = "fudemi") {
  return {MakeFont(first, 12, 20, 1), MakeFont("arial", 0, 14, 2), MakeFont("big", 17, 30, 3)};
}

}  // namespace

TEST(FontImageLE, EveryLittleEndianKindReadsItsTable) {
  for (std::uint8_t type : {2, 10, 11, 14, 15, 17, 18, 20, 25, 26, 27, 29, 30}) {
    SCOPED_TRACE("type " + std::to_string(type));
    const auto fonts = ThreeFonts();
    FixtureImage img = BuildLittleEndianFontImage(type, 0x7FE00000, fonts);
    TMHWFont t;
    ASSERT_TRUE(t.LoadFromImageLE(img.View()));
    EXPECT_TRUE(t.FromImage);
    ExpectFontsAsBuilt(t, img, fonts);
    // In the little-endian layout the glyph area ends where the last font's header starts.
    EXPECT_EQ(t.GlyphAreaEnd, img.HeaderPos.back());
    const auto& ch = t.Fonts[1].Chars[100];
    // Room is the padded stored length at 12 rows, since "arial" is stored with height 0; with
    // width 9 that is 24 bytes.
    EXPECT_EQ(ch.Room, GlyphStoredLength(ch.Width, 12, true));
  }
}

TEST(FontImageBE, EveryBigEndianKindReadsItsTable) {
  for (std::uint8_t type : {1, 5, 6, 32, 34, 35, 36, 37, 38, 39, 40, 41}) {
    SCOPED_TRACE("type " + std::to_string(type));
    std::vector<FixtureFont> fonts = ThreeFonts(type == 6 ? "eurost" : "fudemi");
    if (type == 38) fonts.pop_back();  // type 38 always has two fonts
    FixtureImage img = BuildBigEndianFontImage(type, 0x81200000, fonts, 8);
    // A copy from before the read shows which image bytes the reader changed.
    const std::vector<std::uint8_t> before = img.Bytes;
    TMHWFont t;
    ASSERT_TRUE(t.LoadFromImageBE(img.View()));
    ExpectFontsAsBuilt(t, img, fonts);
    // The end of the last glyph, moved over the zero fill words behind it.
    EXPECT_EQ(t.GlyphAreaEnd, img.GlyphAreaEnd);
    // For these six kinds reading zeroes the glyph area in the image; for the other kinds it stays
    // as built. For every kind the bytes in front of the area and from its end on are unchanged.
    const bool clears = type == 1 || type == 36 || type == 37 || type == 38 || type == 39 || type == 41;
    const bool allZero = std::all_of(img.Bytes.begin() + img.GlyphAreaStart, img.Bytes.begin() + img.GlyphAreaEnd,
                                     [](std::uint8_t b) { return b == 0; });
    EXPECT_EQ(allZero, clears);
    EXPECT_TRUE(std::equal(img.Bytes.begin(), img.Bytes.begin() + img.GlyphAreaStart, before.begin()));
    EXPECT_TRUE(std::equal(img.Bytes.begin() + img.GlyphAreaEnd, img.Bytes.end(), before.begin() + img.GlyphAreaEnd));
  }
}

TEST(FontImageBE, TheGlyphAreaClearStopsBeforeTheFontTable) {
  // A crafted width table makes the last glyph of the last font run into
  // the font table behind the glyphs: clearing the glyph area on open must
  // leave the table (and so the fonts of a saved image) alone.
  for (std::uint8_t type : {1, 36, 39}) {
    SCOPED_TRACE("type " + std::to_string(type));
    const std::vector<FixtureFont> fonts = ThreeFonts();
    FixtureImage img = BuildBigEndianFontImage(type, 0x81200000, fonts, 8);
    // Width 255 for character 255 of the last font stretches its glyph past the glyph area into
    // the table.
    img.Bytes[img.WidthTablePos.back() + 255] = 255;
    const std::vector<std::uint8_t> before = img.Bytes;
    TMHWFont t;
    ASSERT_TRUE(t.LoadFromImageBE(img.View()));
    ASSERT_GT(t.GlyphAreaEnd, img.TablePos) << "the glyphs reach into the table";
    EXPECT_TRUE(std::equal(img.Bytes.begin() + img.TablePos, img.Bytes.begin() + img.End, before.begin() + img.TablePos));
    EXPECT_TRUE(std::all_of(img.Bytes.begin() + img.GlyphAreaStart, img.Bytes.begin() + img.TablePos,
                            [](std::uint8_t b) { return b == 0; }));
    // The bytes cleared from the image are kept in ClearedGlyphBytes, equal to what the image held
    // from GlyphAreaStart on.
    EXPECT_TRUE(std::equal(t.ClearedGlyphBytes.begin(), t.ClearedGlyphBytes.end(), before.begin() + img.GlyphAreaStart));
    TMHWFont again;
    // A second read of the cleared image must still find the table and all three fonts.
    ASSERT_TRUE(again.LoadFromImageBE(img.View())) << "the table is still there";
    EXPECT_EQ(again.LoadedFonts(), 3);
    for (int i = 0; i < 3; ++i) EXPECT_EQ(again.Fonts[static_cast<std::size_t>(i)].Name, fonts[static_cast<std::size_t>(i)].Name);
  }
}

TEST(FontImageBE, FontWithEmptyNameGetsNoCharacters) {
  std::vector<FixtureFont> fonts = ThreeFonts();
  // An emptied name in the middle font gives that font no characters, while the font behind it is
  // still read.
  fonts[1].Name = "";
  FixtureImage img = BuildBigEndianFontImage(5, 0x2C020000, fonts);
  TMHWFont t;
  ASSERT_TRUE(t.LoadFromImageBE(img.View()));
  EXPECT_FALSE(t.Fonts[1].CharsRead);
  for (const TFontChar& ch : t.Fonts[1].Chars) {
    EXPECT_FALSE(ch.Glyph.has_value());
    EXPECT_EQ(ch.Width, 0);
  }
  EXPECT_TRUE(t.Fonts[2].Chars[65].Glyph.has_value());
}

TEST(FontImageBE, LastFontWithEmptyNameLeavesTheGlyphAreaToTheFontsBefore) {
  std::vector<FixtureFont> fonts = ThreeFonts();
  fonts[2].Name = "";
  FixtureImage img = BuildBigEndianFontImage(36, 0x81200000, fonts);
  TMHWFont t;
  ASSERT_TRUE(t.LoadFromImageBE(img.View()));
  const TFontChar& last = t.Fonts[1].Chars[255];
  // The end of font 1 is the position of its last glyph plus that glyph's padded length at 12
  // rows.
  const std::uint32_t fontOneEnd = static_cast<std::uint32_t>(last.GlyphPos) + GlyphStoredLength(last.Width, 12, true);
  // The glyph area must cover at least font 1 and end no later than where the builder's glyphs
  // ended.
  EXPECT_GE(t.GlyphAreaEnd, fontOneEnd);
  EXPECT_LE(t.GlyphAreaEnd, img.GlyphAreaEnd);
  // The glyph area of the fonts read is cleared as for every type-36 image.
  EXPECT_TRUE(std::all_of(img.Bytes.begin() + img.GlyphAreaStart, img.Bytes.begin() + fontOneEnd,
                          [](std::uint8_t b) { return b == 0; }));
}

TEST(FontImage, MoreThanFourFontsAreCappedAtFour) {
  std::vector<FixtureFont> fonts;
  // Six fonts of 8 rows, the first named "fudemi" and the rest "f1" to "f5".
  for (int i = 0; i < 6; ++i) fonts.push_back(MakeFont(i == 0 ? "fudemi" : "f" + std::to_string(i), 8, 10, i));
  FixtureImage img = BuildLittleEndianFontImage(2, 0x7FE00000, fonts);
  TMHWFont t;
  ASSERT_TRUE(t.LoadFromImageLE(img.View()));
  // Only four fonts are read, so the glyph area ends at the fourth font's header.
  EXPECT_EQ(t.FontCount, 4);
  EXPECT_EQ(t.Fonts[3].Name, "f3");
  EXPECT_EQ(*t.Fonts[3].Chars[77].Glyph, fonts[3].Glyphs[77]);
  EXPECT_EQ(t.GlyphAreaEnd, img.HeaderPos[3]);
}

TEST(FontImage, UnreadableTablesGiveNoFonts) {
  struct Case {
    const char* what;
    bool bigEndian;
    std::function<void(FixtureImage&)> spoil;
  };
  // Each case spoils one value of a valid image. The header pointer cases flip bit 4 of the
  // pointer's lowest byte (offset 4 little-endian, 7 big-endian), and "count 0" and "huge count"
  // overwrite the 4-byte count at TablePos. The "outside" cases set the top byte of one pointer so
  // it leaves the image. "glyph past the end" points font 0, character 200 at the file's last
  // byte, and "image cut short" ends the file inside the table.
  const Case cases[] = {
      {"no font name", false, [](FixtureImage& i) { i.Bytes[i.HeaderPos[0]] = 'X'; }},
      {"no font name", true, [](FixtureImage& i) { i.Bytes[i.HeaderPos[0]] = 'X'; }},
      {"no header pointer", false, [](FixtureImage& i) { i.Bytes[i.TablePos + 4] ^= 0x10; }},
      {"no header pointer", true, [](FixtureImage& i) { i.Bytes[i.TablePos + 7] ^= 0x10; }},
      {"count 0", false, [](FixtureImage& i) { std::fill_n(i.Bytes.begin() + i.TablePos, 4, 0); }},
      {"count 0", true, [](FixtureImage& i) { std::fill_n(i.Bytes.begin() + i.TablePos, 4, 0); }},
      {"huge count", false, [](FixtureImage& i) { std::fill_n(i.Bytes.begin() + i.TablePos, 4, 0x7F); }},
      {"huge count", true, [](FixtureImage& i) { std::fill_n(i.Bytes.begin() + i.TablePos, 4, 0x7F); }},
      {"header outside", false, [](FixtureImage& i) { i.Bytes[i.TablePos + 8 + 3] = 0x10; }},
      {"width table outside", true, [](FixtureImage& i) { i.Bytes[i.TablePos + 4 + 12] = 0x10; }},
      {"glyph outside", false, [](FixtureImage& i) { i.Bytes[i.GlyphSlotsPos + 1024 + 4 * 9 + 3] = 0x10; }},
      {"glyph outside", true, [](FixtureImage& i) { i.Bytes[i.GlyphSlotsPos + 2048 + 4 * 255] = 0x10; }},
      {"glyph past the end", false, [](FixtureImage& i) {
         const std::uint32_t a = i.BaseAddr + i.FileSize - 1;
         for (int k = 0; k < 4; ++k) i.Bytes[i.GlyphSlotsPos + 4 * 200 + k] = static_cast<std::uint8_t>(a >> (8 * k));
       }},
      {"image cut short", false, [](FixtureImage& i) { i.FileSize = i.TablePos + 6; }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.what) + (c.bigEndian ? " BE" : " LE"));
    const auto fonts = ThreeFonts();
    FixtureImage img = c.bigEndian ? BuildBigEndianFontImage(5, 0x2C020000, fonts)
                                   : BuildLittleEndianFontImage(2, 0x7FE00000, fonts);
    c.spoil(img);
    const std::vector<std::uint8_t> before = img.Bytes;
    TMHWFont t;
    // A count set beforehand shows that a failed read resets it to 0.
    t.FontCount = 2;  // whatever was there goes
    EXPECT_FALSE(c.bigEndian ? t.LoadFromImageBE(img.View()) : t.LoadFromImageLE(img.View()));
    EXPECT_EQ(t.FontCount, 0);
    EXPECT_FALSE(t.FromImage);
    EXPECT_EQ(img.Bytes, before);
  }
}

// For kind 39 the table lies beyond FileSize and is still found, since View() passes the buffer
// length apart from FileSize. For kind 5 a FileSize ending at the first header makes the read
// fail.
TEST(FontImage, ChunkedDumpsSearchTheFlatImageNotTheFileLength) {
  const auto fonts = ThreeFonts();
  FixtureImage img = BuildBigEndianFontImage(39, 0x94020000, fonts);
  ASSERT_LT(img.FileSize, img.HeaderPos[0]);
  TMHWFont t;
  EXPECT_TRUE(t.LoadFromImageBE(img.View()));
  FixtureImage plain = BuildBigEndianFontImage(5, 0x2C020000, fonts);
  plain.FileSize = plain.HeaderPos[0];  // a plain image ends at its file length
  EXPECT_FALSE(t.LoadFromImageBE(plain.View()));
}

// Writing back.

namespace {

struct Saved {
  TMHWFont table;
  FixtureImage img;
};

std::vector<std::uint8_t> ImageCopy(const FixtureImage& img) {
  // Leaves out the trailing zero byte, so the copy is exactly the image the writers take.
  return std::vector<std::uint8_t>(img.Bytes.begin(), img.Bytes.end() - 1);
}

// img is taken by value, so the caller's fixture stays as built.
TMHWFont Reload(FixtureImage img, const std::vector<std::uint8_t>& bytes, bool bigEndian) {
  std::copy(bytes.begin(), bytes.end(), img.Bytes.begin());
  TMHWFont t;
  EXPECT_TRUE(bigEndian ? t.LoadFromImageBE(img.View()) : t.LoadFromImageLE(img.View()));
  return t;
}

void ExpectSameGlyphs(const TMHWFont& a, const TMHWFont& b, int font, int firstChar = 0) {
  for (int c = firstChar; c < 256; ++c) {
    EXPECT_EQ(a.Fonts[font].Chars[c].Width, b.Fonts[font].Chars[c].Width) << font << ":" << c;
    EXPECT_EQ(a.Fonts[font].Chars[c].Glyph, b.Fonts[font].Chars[c].Glyph) << font << ":" << c;
  }
}

}  // namespace

TEST(FontWriteLE, SharedGlyphFontIsReLaidAndOthersPackedInPlace) {
  const auto fonts = ThreeFonts();
  FixtureImage img = BuildLittleEndianFontImage(2, 0x7FE00000, fonts);
  TMHWFont t;
  ASSERT_TRUE(t.LoadFromImageLE(img.View()));
  t.Fonts[1].Chars['x'].Glyph = std::string(t.Fonts[1].Chars['x'].Glyph->size(), 'o');  // edit in place
  t.Fonts[0].Chars['x'].Glyph = std::string(t.Fonts[0].Chars['x'].Glyph->size(), 'o');  // edited: re-laid
  // The name is set to the value it already has, and only font 2's size changes in its header.
  t.Fonts[0].Name = "fudemi";
  t.Fonts[2].Size = 31;
  // After re-layout, characters 0 to 32 of font 0 all share the place of character 32's glyph,
  // which starts where character 0's glyph did.
  const std::int32_t s = t.Fonts[0].Chars[0].GlyphPos;
  std::vector<std::uint8_t> out = ImageCopy(img);
  ASSERT_TRUE(t.WriteToImageLE(out, img.BaseAddr));

  // Characters 0..32 of "fudemi" all point at one glyph, the one of 32.
  for (int c = 0; c <= 32; ++c) {
    EXPECT_EQ(t.Fonts[0].Chars[c].GlyphPos, s) << c;
    const std::uint32_t slot = img.GlyphSlotsPos + 4 * c;
    // Each slot holds, little-endian, the base address plus the glyph's offset in the image.
    EXPECT_EQ(out[slot] | out[slot + 1] << 8 | out[slot + 2] << 16 | std::uint32_t(out[slot + 3]) << 24,
              img.BaseAddr + static_cast<std::uint32_t>(s));
  }
  // The width table keeps the widths of 0..31; 33 follows 32's 4-aligned glyph.
  for (int c = 0; c < 32; ++c) EXPECT_EQ(out[img.WidthTablePos[0] + c], fonts[0].Widths[c]);
  // Character 33 starts after the padded length of character 32's glyph; for example width 9 at 12
  // rows takes 24 bytes, so 33 would sit at s + 24.
  EXPECT_EQ(t.Fonts[0].Chars[33].GlyphPos, s + static_cast<std::int32_t>(GlyphStoredLength(fonts[0].Widths[32], 12, true)));

  TMHWFont back = Reload(img, out, false);
  // Font 0 is compared from 32 on, since characters 0 to 31 read back with glyph 32.
  ExpectSameGlyphs(t, back, 0, 32);
  ExpectSameGlyphs(t, back, 1);
  ExpectSameGlyphs(t, back, 2);
  EXPECT_EQ(back.Fonts[2].Size, 31);
  // A second save of the same table lays the glyphs out at the same places.
  std::vector<std::uint8_t> again = ImageCopy(img);
  ASSERT_TRUE(t.WriteToImageLE(again, img.BaseAddr));
  // Laying out the same table twice gives identical bytes.
  EXPECT_EQ(again, out);
  // The saved image, read and written back unchanged, keeps its bytes.
  std::vector<std::uint8_t> resaved = out;
  ASSERT_TRUE(back.WriteToImageLE(resaved, img.BaseAddr));
  // Writing a table read from the saved image changes none of its bytes.
  EXPECT_EQ(resaved, out);
}

TEST(FontWrite, GrownGlyphIsRefusedAndTheImageStaysUntouched) {
  // ScriptedPrompter records each message box raised while ScopedPrompter keeps it installed.
  ScriptedPrompter prompter;
  ScopedPrompter scope(&prompter);
  struct Case {
    const char* what;
    bool bigEndian;
    std::uint8_t type;
    int font, charCode;
  };
  // Glyphs grown beyond their room: in place they would overwrite the next
  // glyph; re-laid, the font would run into the next font or its header.
  const Case cases[] = {
      {"LE in place", false, 2, 1, 'q'},
      {"LE re-laid", false, 2, 0, 100},
      {"BE own start", true, 5, 1, 'q'},
      {"BE shared", true, 5, 0, 100},
      {"BE contiguous", true, 1, 2, 100},
      {"BE no padding", true, 6, 1, 100},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    prompter.asked.clear();
    const auto fonts = ThreeFonts(c.type == 6 ? "eurost" : "fudemi");
    FixtureImage img = c.bigEndian ? BuildBigEndianFontImage(c.type, 0x2C020000, fonts, 0)
                                   : BuildLittleEndianFontImage(c.type, 0x7FE00000, fonts);
    TMHWFont t;
    ASSERT_TRUE(c.bigEndian ? t.LoadFromImageBE(img.View()) : t.LoadFromImageLE(img.View()));
    // From charCode to 255 each character becomes 40 pixels wide and all ink, far beyond the room
    // the builder left.
    for (int code = c.charCode; code < 256; ++code) {
      TFontChar& ch = t.Fonts[c.font].Chars[code];
      ch.Width = 40;
      ch.Glyph = std::string(40u * t.Fonts[c.font].Height, 'o');
    }
    std::vector<std::uint8_t> out = ImageCopy(img);
    const std::vector<std::uint8_t> before = out;
    const TMHWFont beforeTable = t;
    // A refused write leaves every image byte as it was and raises exactly one error box, number
    // 330, naming the font by name and size; glyph positions are not moved either.
    EXPECT_FALSE(c.bigEndian ? t.WriteToImageBE(out, img.BaseAddr, c.type) : t.WriteToImageLE(out, img.BaseAddr));
    EXPECT_EQ(out, before);
    ASSERT_EQ(prompter.asked.size(), 1u);
    EXPECT_EQ(prompter.asked[0].messageId, 330);
    EXPECT_EQ(prompter.asked[0].kind, BoxKind::Error);
    const TFuente& f = t.Fonts[c.font];
    EXPECT_EQ(prompter.asked[0].text, "The characters in " + f.Name + "-" + std::to_string(f.Size) + " are too big!");
    EXPECT_EQ(t.Fonts[0].Chars[40].GlyphPos, beforeTable.Fonts[0].Chars[40].GlyphPos);
  }
}

TEST(FontWriteBE, EveryKindWritesBackWhatItRead) {
  for (std::uint8_t type : {1, 5, 6, 32, 34, 35, 36, 37, 38, 39, 40, 41}) {
    SCOPED_TRACE("type " + std::to_string(type));
    std::vector<FixtureFont> fonts = ThreeFonts(type == 6 ? "eurost" : "fudemi");
    if (type == 38) fonts.pop_back();
    FixtureImage img = BuildBigEndianFontImage(type, 0x81200000, fonts, 8);
    TMHWFont t;
    ASSERT_TRUE(t.LoadFromImageBE(img.View()));
    // Shrink a glyph of the last font, so the re-laid fonts move.
    TFontChar& ch = t.Fonts[1].Chars['k'];
    ch.Width = 1;
    ch.Glyph = std::string(t.Fonts[1].Height, 'o');
    std::vector<std::uint8_t> out = ImageCopy(img);
    ASSERT_TRUE(t.WriteToImageBE(out, img.BaseAddr, type));
    TMHWFont back = Reload(img, out, true);
    // Fonts sharing their low glyphs are compared from 32 on, the others from 0.
    for (int i = 0; i < t.FontCount; ++i) ExpectSameGlyphs(t, back, i, t.Fonts[i].SharesLowGlyphs() ? 32 : 0);
    EXPECT_EQ(back.Fonts[1].Chars['k'].Width, 1);
  }
}

TEST(FontWriteBE, TypeSixLaysGlyphsOutWithoutPadding) {
  const auto fonts = ThreeFonts("eurost");
  FixtureImage img = BuildBigEndianFontImage(6, 0x2C020000, fonts, 0);
  TMHWFont t;
  ASSERT_TRUE(t.LoadFromImageBE(img.View()));
  // Only an edited font is laid out again.
  t.Fonts[2].Chars['x'].Glyph = std::string(t.Fonts[2].Chars['x'].Glyph->size(), 'o');
  std::vector<std::uint8_t> out = ImageCopy(img);
  ASSERT_TRUE(t.WriteToImageBE(out, img.BaseAddr, 6));
  const TFuente& f = t.Fonts[2];  // 17 rows: odd lengths show the missing padding
  for (int c = 0; c < 255; ++c) {
    // Unpadded length is row bytes times height, so width 9 at 17 rows takes 2 × 17 = 34 bytes,
    // and the next glyph starts 34 bytes on.
    const std::uint32_t unpadded = GlyphStoredLength(f.Chars[c].Width, f.Height, false);
    EXPECT_EQ(f.Chars[c + 1].GlyphPos - f.Chars[c].GlyphPos, static_cast<std::int32_t>(unpadded)) << c;
  }
}

TEST(FontWrite, FontsFromTheExternalFilesAreNotWrittenIntoTheImage) {
  TMHWFont t;
  t.FontCount = 3;
  t.Fonts[0].Name = "fudemi";
  t.Fonts[0].Chars[65].Width = 8;
  t.Fonts[0].Chars[65].Glyph = std::string(96, 'o');
  // The table was not read from an image, so both writers report success and leave all 64 bytes at
  // 0x11.
  std::vector<std::uint8_t> image(64, 0x11);
  EXPECT_TRUE(t.WriteToImageLE(image, 0));
  EXPECT_TRUE(t.WriteToImageBE(image, 0, 5));
  EXPECT_EQ(image, std::vector<std::uint8_t>(64, 0x11));
}

// Unedited fonts leave the image as it was, whatever the length of their
// names, the bytes behind a name's terminating zero and a stored height 0
// (read as 12); an edited header changes only the fields that were edited.
TEST(FontWrite, HeadersAreWrittenBackAsReadForEveryNameLength) {
  struct Kind {
    std::uint8_t type;
    bool bigEndian;
  };
  // Two little-endian and five big-endian kinds, among them 6, which uses the name "eurost", and
  // 38, which holds only two fonts.
  const Kind kinds[] = {{2, false}, {25, false}, {1, true}, {5, true}, {6, true}, {32, true}, {38, true}};
  for (const Kind& k : kinds) {
    for (const std::string name : {"", "a", "euros", "fudemi", "arialbol"}) {
      SCOPED_TRACE("type " + std::to_string(k.type) + " name \"" + name + "\"");
      std::vector<FixtureFont> fonts = ThreeFonts(k.type == 6 ? "eurost" : "fudemi");
      fonts[1].Name = name;  // stored height 0
      if (k.type == 38) fonts.pop_back();
      FixtureImage img = k.bigEndian ? BuildBigEndianFontImage(k.type, 0x2C020000, fonts, 8)
                                     : BuildLittleEndianFontImage(k.type, 0x7FE00000, fonts);
      // Something other than zeros behind the name's terminating zero.
      for (std::size_t b = name.size() + 1; b < 8; ++b) img.Bytes[img.HeaderPos[1] + b] = 0x5A;
      const std::vector<std::uint8_t> pristine = ImageCopy(img);
      TMHWFont t;
      ASSERT_TRUE(k.bigEndian ? t.LoadFromImageBE(img.View()) : t.LoadFromImageLE(img.View()));
      ASSERT_EQ(t.Fonts[1].Name, name);

      // The saver's copy of the opened image (the big-endian reader may
      // have cleared its glyph area).
      std::vector<std::uint8_t> out = ImageCopy(img);
      ASSERT_TRUE(k.bigEndian ? t.WriteToImageBE(out, img.BaseAddr, k.type) : t.WriteToImageLE(out, img.BaseAddr));
      // An unedited write must give back the exact bytes, including the 0x5A bytes behind the name
      // and the stored height 0.
      EXPECT_TRUE(out == pristine);

      // Renamed: the name's eight bytes are written, the stored height stays 0.
      t.Fonts[1].Name = "renamed";
      out = ImageCopy(img);
      ASSERT_TRUE(k.bigEndian ? t.WriteToImageBE(out, img.BaseAddr, k.type) : t.WriteToImageLE(out, img.BaseAddr));
      const std::uint32_t h = img.HeaderPos[1];
      EXPECT_EQ(std::string(out.begin() + h, out.begin() + h + 8), std::string("renamed\0", 8));
      // Byte 9 of the header is the stored height; it stays 0 though the font reads as 12 rows
      // high.
      EXPECT_EQ(out[h + 9], 0);
      // Apart from the eight name bytes, the renamed write matches the pristine image byte for
      // byte.
      for (std::size_t b = 0; b < out.size(); ++b)
        if (b < h || b >= h + 8) {
          ASSERT_EQ(out[b], pristine[b]) << b;
        }
    }
  }
}
