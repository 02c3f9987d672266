// The font editor's work on its copy of the font table: widths, heights,
// the space check by kind of image, the size and name fields, and putting
// the copy back into the table the image uses.
#include <gtest/gtest.h>

#include "objects/model/FontEditing.h"

namespace vespera {
namespace {

constexpr int kChar = 0x41;

// One font read from an image: `height` rows, every character 0 pixels wide
// but kChar, which is `width` wide with ink in its first column. Its glyphs
// start at 1000; header, width table and glyph-area end as given.
TMHWFont OneFont(const std::string& name, int height, int width, std::uint32_t limit) {
  TMHWFont t;
  t.FontCount = 1;
  t.FromImage = true;
  t.GlyphAreaEnd = limit;
  TFuente& f = t.Fonts[0];
  f.Name = name;
  f.Height = static_cast<std::uint8_t>(height);
  f.Size = 16;
  f.CharsRead = true;
  f.HeaderPos = static_cast<std::int32_t>(limit);
  f.WidthTablePos = static_cast<std::int32_t>(limit);
  f.Chars[0].GlyphPos = 1000;
  for (TFontChar& c : f.Chars) c.Glyph = std::string();
  TFontChar& c = f.Chars[kChar];
  c.Width = static_cast<std::uint8_t>(width);
  for (int row = 0; row < height; ++row)
    for (int x = 0; x < width; ++x) c.Glyph->push_back(x == 0 ? kInkPixel : kPaperPixel);
  return t;
}

TEST(FontEditing, AWidthChangeKeepsEachRowFromTheLeft) {
  TMHWFont t = OneFont("arial", 3, 10, 0);
  TFontChar& c = t.Fonts[0].Chars[kChar];
  c.Glyph =
      "oooooooooo"
      "o........o"
      ".o......o.";
  FontEditSession s(t, 12);
  s.SelectChar(kChar);
  ASSERT_TRUE(s.SetWidth(9));
  EXPECT_EQ(*s.Font().Chars[kChar].Glyph,
            "ooooooooo"
            "o........"
            ".o......o");
  ASSERT_TRUE(s.SetWidth(12));
  EXPECT_EQ(*s.Font().Chars[kChar].Glyph,
            "ooooooooo..."
            "o..........."
            ".o......o...");
  EXPECT_EQ(s.Width(), 12);
  EXPECT_EQ(s.MaxWidth(), 12);
  EXPECT_TRUE(s.Modified());
  EXPECT_EQ(t.Fonts[0].Chars[kChar].Width, 10) << "the table given is not touched";
}

// Glyphs of 8 rows: 223 characters of width 0 take 4 bytes each (892), the
// edited one height × its row bytes. The limit leaves room for 16 pixels.
TEST(FontEditing, TheSpaceCheckMeasuresTheRealNewWidthAndFourBytesForAnEmptyGlyph) {
  const std::uint32_t limit = 1000 + 892 + 16;
  struct Case {
    int fwType;
    int width;
    bool allowed;
  };
  // clang-format off
  const Case cases[] = {
      {2, 16, true}, {2, 17, false},   // a jump from 8 to 17 is tested as 17, not as 9
      {2, 30, false},
      {5, 16, true}, {5, 17, false},   // "fudemi" against its header
      {6, 16, true}, {6, 17, false},   // ...against its width table
      {1, 16, false}, {1, 15, false},  // total < the glyph area's end, from character 0
      {12, 255, true}, {42, 200, true},  // kinds without a test
  };
  // clang-format on
  for (const Case& c : cases) {
    FontEditSession s(OneFont("fudemi", 8, 8, limit), c.fwType);
    s.SelectChar(kChar);
    EXPECT_EQ(s.SetWidth(c.width), c.allowed) << "kind " << c.fwType << " width " << c.width;
    EXPECT_EQ(s.Width(), c.allowed ? c.width : 8) << "a refusal keeps the old width";
    EXPECT_EQ(s.Modified(), c.allowed);
  }
  // Kind 1 counts characters 0..31 of a font that does not share them.
  FontEditSession arial(OneFont("arial", 8, 8, 1000 + 32 * 4 + 892 + 8 + 1), 1);
  arial.SelectChar(kChar);
  EXPECT_TRUE(arial.SetWidth(7));
  EXPECT_FALSE(arial.SetWidth(9));
}

TEST(FontEditing, AHeightChangeEmptiesEveryCharacterOfTheFont) {
  FontEditSession s(OneFont("arial", 16, 10, 0), 12);
  s.SelectChar(kChar);
  EXPECT_TRUE(s.HeightChangeWipesWidths());
  ASSERT_TRUE(s.SetHeight(18));
  EXPECT_EQ(s.Height(), 18);
  EXPECT_EQ(s.Width(), 0);
  EXPECT_EQ(s.MaxWidth(), 0);
  EXPECT_FALSE(s.HeightChangeWipesWidths());
  EXPECT_TRUE(s.Modified());
}

TEST(FontEditing, PixelsFlipInsideTheGlyphOnly) {
  FontEditSession s(OneFont("arial", 2, 3, 0), 12);
  s.SelectChar(kChar);
  EXPECT_TRUE(s.TogglePixel(2, 1));
  EXPECT_TRUE(s.TogglePixel(0, 0));
  EXPECT_EQ(*s.Font().Chars[kChar].Glyph,
            "..."
            "o.o");
  EXPECT_FALSE(s.TogglePixel(3, 0));
  EXPECT_FALSE(s.TogglePixel(0, 2));
}

TEST(FontEditing, SizeTakesEveryDigitButNotZeroAndTheNameOneToEightCharacters) {
  struct Case {
    const char* text;
    bool taken;
    int size;
  };
  for (const Case& c : {Case{"12", true, 12}, Case{"9", true, 9}, Case{"90", true, 90}, Case{"0", false, 16},
                        Case{"00", false, 16}, Case{"", false, 16}, Case{"1a", false, 16}, Case{"256", false, 16}}) {
    FontEditSession s(OneFont("arial", 2, 3, 0), 12);
    EXPECT_EQ(s.SetSize(c.text), c.taken) << c.text;
    EXPECT_EQ(s.Font().Size, c.size) << c.text;
  }
  FontEditSession s(OneFont("arial", 2, 3, 0), 12);
  EXPECT_FALSE(s.SetName(""));
  EXPECT_FALSE(s.SetName("ninechars"));
  ASSERT_TRUE(s.SetName("videotex"));
  EXPECT_EQ(s.FontItem(0), "videotex - 16");
  EXPECT_FALSE(s.Controls().WidthList) << "the new name decides the controls";
}

TEST(FontEditing, ControlsFollowTheFontNameAndCharacter) {
  struct Case {
    const char* name;
    int code;
    bool width;
    bool importExport;
  };
  for (const Case& c : {Case{"videotex", 0x41, false, false}, Case{"videotex", 0, false, false},
                        Case{"fudemi", 0x1F, false, true}, Case{"fudemi", 0x20, true, true},
                        Case{"eurost", 0, false, true}, Case{"Fudemi", 0, true, true}, Case{"arial", 0, true, true}}) {
    const FontControls got = UsableControls(c.name, c.code);
    EXPECT_EQ(got.WidthList, c.width) << c.name << " " << c.code;
    EXPECT_EQ(got.ImportExport, c.importExport) << c.name << " " << c.code;
  }
}

TEST(FontEditing, CommittingFillsTheSameTable) {
  TMHWFont table = OneFont("arial", 4, 4, 0);
  const TFuente* font = &table.Fonts[0];
  FontEditSession s(table, 12);
  s.SelectChar(kChar);
  ASSERT_TRUE(s.SetWidth(6));
  ASSERT_TRUE(s.SetName("newname"));
  s.CommitInto(table);
  EXPECT_EQ(font->Name, "newname") << "pointers into the table see the edit";
  EXPECT_EQ(font->Chars[kChar].Width, 6);
}

TEST(FontEditing, GlyphMapsNeedAFontWithRoomForItsCells) {
  TMHWFont table = OneFont("arial", 8, 5, 0);
  EXPECT_FALSE(GlyphMapProblem(&table, 0));
  EXPECT_TRUE(GlyphMapProblem(nullptr, 0));
  EXPECT_TRUE(GlyphMapProblem(&table, 1)) << "no such slot";
  table.Fonts[0].Height = 0;
  EXPECT_TRUE(GlyphMapProblem(&table, 0));
  table = OneFont("arial", 8, 0, 0);
  EXPECT_TRUE(GlyphMapProblem(&table, 0)) << "every width 0";
}

}  // namespace
}  // namespace vespera
