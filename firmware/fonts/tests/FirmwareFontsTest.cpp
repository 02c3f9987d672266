/*
 * Checks the layer that picks a font source for each firmware kind, loads the font table of an
 * opened image, prints a dump line and compares tables. Fixture images are built with known fonts
 * and copied field by field into a TFirmware, so LoadFontTable sees them as an opened image. The
 * last test reads a table, edits it, writes it into a copy of the image bytes and reads it again.
 * FontTablesEqual and FirstFontDifference are then checked against the edited table, the original
 * table and single-field changes.
 */
#include <gtest/gtest.h>

#include "firmware/testing/FontImageFixture.h"
#include "firmware/fonts/FirmwareFonts.h"
#include "firmware/image/TFirmware.h"

using namespace vespera;
using namespace vespera::fixtures;

TEST(FirmwareFonts, EveryKindTakesItsReader) {
  std::vector<int> be, le;
  // Kinds 0 to 48 are each asked twice: with the external files chosen every kind must answer
  // FontFiles, and without them each kind is sorted into the big- or little-endian image family.
  for (int type = 0; type <= 48; ++type) {
    EXPECT_EQ(FontSourceOfKind(type, true), FontSource::FontFiles);
    const FontSource s = FontSourceOfKind(type, false);
    if (s == FontSource::ImageBigEndian) be.push_back(type);
    if (s == FontSource::ImageLittleEndian) le.push_back(type);
  }
  // The two lists match the families named in FontImageFixture.h; any kind in neither list, such
  // as 0, 3 or 33, gets neither image reader.
  EXPECT_EQ(be, (std::vector<int>{1, 5, 6, 32, 34, 35, 36, 37, 38, 39, 40, 41}));
  EXPECT_EQ(le, (std::vector<int>{2, 10, 11, 14, 15, 17, 18, 20, 25, 26, 27, 29, 30}));
}

TEST(FirmwareFonts, ReadsTheFontsOfAnOpenedImage) {
  const std::vector<FixtureFont> fonts = {MakeFont("fudemi", 12, 20, 1), MakeFont("arial", 10, 14, 2)};
  for (bool bigEndian : {false, true}) {
    SCOPED_TRACE(bigEndian);
    // Each family is built with one of its own kinds (36 big-endian, 27 little-endian), so both
    // readers are reached through LoadFontTable.
    FixtureImage img = bigEndian ? BuildBigEndianFontImage(36, 0x81200000, fonts)
                                 : BuildLittleEndianFontImage(27, 0x60000000, fonts);
    TFirmware fw;
    fw.FwType = img.FwType;
    fw.BaseAddr = img.BaseAddr;
    fw.FileSize = img.FileSize;
    fw.ImageSize = img.ImageSize;
    fw.ModuleCount = img.ModuleCount;
    fw.FileTableListPos = img.FileTableListPos;
    // Bytes holds the image plus one trailing zero byte, and the firmware data takes all of it.
    fw.Data.assign(img.Bytes.begin(), img.Bytes.end());
    TMHWFont t;
    // The third argument false selects the image, so the nonexistent folder is never needed for
    // this load to succeed.
    ASSERT_TRUE(LoadFontTable(t, fw, false, "/nonexistent/", false));
    EXPECT_EQ(t.FontCount, 2);
    EXPECT_EQ(*t.Fonts[1].Chars['g'].Glyph, fonts[1].Glyphs['g']);
    // With the external files chosen the image is not read.
    TMHWFont files;
    // With the files chosen, the nonexistent folder makes the load fail, yet the table still
    // reports 3 fonts, the three empty fonts a failed file load leaves (see FontFilesTest).
    EXPECT_FALSE(LoadFontTable(files, fw, true, "/nonexistent/", false));
    EXPECT_EQ(files.FontCount, 3);
    EXPECT_FALSE(files.FromImage);
  }
}

TEST(FirmwareFonts, DumpLineCarriesTheCrcOfAllGlyphBits) {
  TMHWFont t;
  t.FontCount = 2;
  t.Fonts[1].Name = "arial";
  t.Fonts[1].Height = 2;
  t.Fonts[1].Chars['A'].Width = 9;
  // Glyph text is Height rows of Width characters, here 2 × 9 = 18, with 'o' for ink and '.' for
  // paper.
  t.Fonts[1].Chars['A'].Glyph = "o.......o" "........o";
  t.Fonts[1].Chars['B'].Glyph = "";
  // Stored bits of 'A': 80 80 00 80; every other glyph is empty.
  EXPECT_EQ(FontDumpLine(t, 1), "font 1 arial 2 2 C090F187");
  // FontCount is 2, so index 2 names no font and the line is empty.
  EXPECT_EQ(FontDumpLine(t, 2), "");
}

// An edited font written back and read again equals the edited table; any
// other difference a reader sees makes the tables differ.
TEST(FirmwareFonts, TablesAreEqualWhenAReaderGivesTheSameFonts) {
  const std::vector<FixtureFont> fonts = {MakeFont("fudemi", 12, 20, 1), MakeFont("arial", 10, 14, 2)};
  FixtureImage img = BuildBigEndianFontImage(1, 0x81200000, fonts);
  TMHWFont read;
  ASSERT_TRUE(read.LoadFromImageBE(img.View()));
  TMHWFont edited = read;
  // Filling a glyph with ink at its own size changes its bits but not its stored length, so it
  // still fits its room when written back.
  edited.Fonts[1].Chars['x'].Glyph = std::string(edited.Fonts[1].Chars['x'].Glyph->size(), 'o');
  edited.Fonts[0].Chars[5].Glyph = std::string(edited.Fonts[0].Chars[5].Glyph->size(), 'o');
  // The copy leaves out the fixture's trailing zero byte, so out is exactly the image; after the
  // write it is copied back so View() reads the saved bytes.
  std::vector<std::uint8_t> out(img.Bytes.begin(), img.Bytes.end() - 1);
  ASSERT_TRUE(edited.WriteToImageBE(out, img.BaseAddr, 1));
  std::copy(out.begin(), out.end(), img.Bytes.begin());
  TMHWFont again;
  ASSERT_TRUE(again.LoadFromImageBE(img.View()));
  // Equal despite the edit to character 5, whose glyph is stored at glyph 32's place, so the
  // comparison must not hold its glyph text against what is read back.
  EXPECT_TRUE(FontTablesEqual(edited, again)) << "character 5 of fudemi shares glyph 32's place";
  EXPECT_FALSE(FontTablesEqual(read, again));
  // A nonzero width guarantees 'x' has glyph text, so the last edit case can index its first
  // character.
  ASSERT_GT(again.Fonts[1].Chars['x'].Width, 0);

  using Edit = void (*)(TMHWFont&);
  struct Case {
    Edit edit;
    const char* difference;
  };
  // Each case changes one field of a copy of the read-back table. FirstFontDifference reports the
  // first difference it finds: the font count, then per font its name, a header field (Size,
  // Height, HeaderByte8) or a character by its decimal code, 'x' being 120.
  const Case edits[] = {
      {[](TMHWFont& t) { t.FontCount = 1; }, "2 fonts read back as 1"},
      {[](TMHWFont& t) { t.Fonts[1].Name = "arialX"; }, "font 1: its name"},
      {[](TMHWFont& t) { t.Fonts[1].Size = 15; }, "font 1: its header"},
      {[](TMHWFont& t) { t.Fonts[0].Height = 13; }, "font 0: its header"},
      {[](TMHWFont& t) { t.Fonts[1].HeaderByte8 ^= 1; }, "font 1: its header"},
      {[](TMHWFont& t) { t.Fonts[0].Chars[3].Width ^= 1; }, "font 0: character 3"},
      {[](TMHWFont& t) { (*t.Fonts[1].Chars['x'].Glyph)[0] ^= 'o' ^ '.'; }, "font 1: character 120"},
  };
  // Tables that compare equal give an empty difference.
  EXPECT_EQ(FirstFontDifference(edited, again), "");
  for (std::size_t k = 0; k < std::size(edits); ++k) {
    TMHWFont other = again;
    edits[k].edit(other);
    EXPECT_EQ(FirstFontDifference(again, other), edits[k].difference) << k;
    EXPECT_FALSE(FontTablesEqual(again, other)) << k;
  }
}
