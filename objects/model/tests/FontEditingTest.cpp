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

// The image's font table is found by the name of its first font: that font
// keeps a name that begins with it, no other font may take it.
TEST(FontEditing, TheNameTheFontTableIsFoundByStaysWithTheFirstFont) {
  struct Case {
    int fwType;
    bool fromImage;
    int font;
    const char* name;
    bool taken;
  };
  const Case cases[] = {
      {1, true, 0, "fudemX", false},   {1, true, 0, "Fudemi", false},  {1, true, 0, "xfudemi", false},
      {1, true, 0, "fudemi2", true},   {1, true, 1, "fudemi", false},  {1, true, 1, "xfudemix", false},
      {1, true, 1, "arialX", true},    {1, true, 1, "fudemX", true},   {36, true, 0, "fudemX", false},
      {6, true, 0, "fudemi", false},   {6, true, 1, "eurost", false},  {6, true, 1, "fudemi", true},
      {2, true, 0, "fudemX", true},    {2, true, 0, "fudeX", false},   {2, true, 1, "fudemo", false},
      {25, true, 0, "arial", false},   {13, true, 0, "arial", true},   {1, false, 0, "arial", true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::to_string(c.fwType) + " " + std::to_string(c.font) + " " + c.name);
    TMHWFont table = OneFont(c.fwType == 6 ? "eurost" : "fudemi", 2, 3, 0);
    table.FromImage = c.fromImage;
    table.FontCount = 2;
    table.Fonts[1] = table.Fonts[0];
    table.Fonts[1].Name = "arial";
    FontEditSession s(table, c.fwType);
    s.SelectFont(c.font);
    const std::string before = s.Font().Name;
    EXPECT_EQ(s.SetName(c.name), c.taken);
    EXPECT_EQ(s.Font().Name, c.taken ? c.name : before);
    EXPECT_EQ(s.Modified(), c.taken);
    EXPECT_EQ(s.NameProblem(c.name).has_value(), !c.taken);
  }
  FontEditSession s(OneFont("fudemi", 2, 3, 0), 1);
  EXPECT_EQ(s.NameProblem("fudemX").value_or(""),
            "The font cannot be named \"fudemX\": the image's font table is found by the name of its first font, "
            "which must begin with \"fudemi\" and which no other font may hold.");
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
  EXPECT_NE(GlyphMapProblem(&table, 0)->Text.find("0 pixels wide"), std::string::npos);
}

// A firmware without fonts of its own takes them from the external font
// files; when those could not be read, the map says so and where they go.
TEST(FontEditing, AFirmwareWithoutFontsSaysWhereTheFontFilesGo) {
  TMHWFont files;
  EXPECT_FALSE(files.LoadFromFontFiles("/nonexistent-font-folder/", false));
  for (int slot = 0; slot < 3; ++slot)
    EXPECT_EQ(GlyphMapProblem(&files, slot).value_or(MapProblem{}).Text,
              "This firmware holds no fonts of its own, and the font files that stand in for them (fuente1.font, "
              "fuente2.font and fuente3.font in the program folder) could not be read: there are no characters to "
              "show. Put the three font files into the program folder (the menu Configuration > Fonts says how "
              "they are laid out) and open the firmware again.");
  // A font of the image that is 0 pixels high is named as such.
  TMHWFont image = OneFont("arial", 8, 5, 0);
  image.Fonts[0].Height = 0;
  EXPECT_EQ(GlyphMapProblem(&image, 0).value_or(MapProblem{}).Text, "The font arial is 0 pixels high: there is no character map to show.");
}

}  // namespace
}  // namespace vespera
