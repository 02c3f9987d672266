/*
 * Tests loading the three font files fuente1.font to fuente3.font from a folder. FontFile builds a
 * file from a FixtureFont with the width table before or after the glyphs, and the test fixture
 * writes those files into a temporary folder. A complete set must give back every name, height,
 * size, width and glyph, with all image positions left at 0. One missing or short file makes the
 * load fail and leaves three empty fonts.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include "base/testing/TestDir.h"
#include "firmware/testing/FontImageFixture.h"
#include "firmware/fonts/MHWFont.h"

using namespace vespera;
using namespace vespera::fixtures;

namespace {

// A font file: glyphs in character order with the width table before them
// or behind them, then the 24-byte block that starts with the header.
std::vector<std::uint8_t> FontFile(const FixtureFont& f, bool widthTableFirst) {
  std::vector<std::uint8_t> glyphs;
  for (int c = 0; c < 256; ++c) {
    auto bits = PackGlyphText(f.Glyphs[c], f.Widths[c], f.Height());
    // Each glyph is padded to its 4-aligned stored length with 0xA5; reading filler as ink or at a
    // wrong offset would change the glyph text.
    bits.resize(GlyphStoredLength(f.Widths[c], f.Height(), true), 0xA5);  // filler is never read as ink
    glyphs.insert(glyphs.end(), bits.begin(), bits.end());
  }
  std::vector<std::uint8_t> out;
  if (widthTableFirst) out.insert(out.end(), f.Widths.begin(), f.Widths.end());
  out.insert(out.end(), glyphs.begin(), glyphs.end());
  if (!widthTableFirst) out.insert(out.end(), f.Widths.begin(), f.Widths.end());
  // The 24-byte block holds 8 name bytes, then Byte8, stored height and size at 8, 9 and 10; the
  // rest is 0xEE, which the loader must not depend on.
  std::vector<std::uint8_t> block(24, 0xEE);
  // Names are cut to 8 bytes and shorter ones padded with zeros.
  for (std::size_t i = 0; i < 8; ++i) block[i] = i < f.Name.size() ? f.Name[i] : 0;
  block[8] = f.Byte8;
  block[9] = f.StoredHeight;
  block[10] = f.Size;
  out.insert(out.end(), block.begin(), block.end());
  return out;
}

class FontFilesTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // "arial" has stored height 0, which reads as 12; "big" has 17 rows.
    fonts_ = {MakeFont("fudemi", 12, 20, 1), MakeFont("arial", 0, 14, 2), MakeFont("big", 17, 30, 3)};
  }
  void Write(int i, const std::vector<std::uint8_t>& b) {
    // Font i is written as fuente<i>.font, i running from 1 to 3.
    std::ofstream((dir_ / ("fuente" + std::to_string(i) + ".font")).string(), std::ios::binary)
        .write(reinterpret_cast<const char*>(b.data()), static_cast<std::streamsize>(b.size()));
  }
  // The folder is passed with a trailing '/', the form the loader is given in every test.
  std::string Folder() const { return dir_.string() + "/"; }
  TestDir folder_{"fontfiles"};
  const std::filesystem::path dir_ = folder_.path();
  std::vector<FixtureFont> fonts_;
};

}  // namespace

TEST_F(FontFilesTest, ReadsAllThreeFilesInEitherLayout) {
  for (bool widthTableFirst : {false, true}) {
    SCOPED_TRACE(widthTableFirst);
    for (int i = 0; i < 3; ++i) Write(i + 1, FontFile(fonts_[i], widthTableFirst));
    TMHWFont t;
    ASSERT_TRUE(t.LoadFromFontFiles(Folder(), widthTableFirst));
    EXPECT_EQ(t.FontCount, 3);
    EXPECT_FALSE(t.FromImage);
    // Fonts from files carry no image positions, so GlyphAreaEnd, HeaderPos and GlyphPos stay 0.
    EXPECT_EQ(t.GlyphAreaEnd, 0u);
    for (int i = 0; i < 3; ++i) {
      EXPECT_EQ(t.Fonts[i].Name, fonts_[i].Name);
      EXPECT_EQ(t.Fonts[i].Height, fonts_[i].Height());
      EXPECT_EQ(t.Fonts[i].Size, fonts_[i].Size);
      EXPECT_EQ(t.Fonts[i].HeaderPos, 0);
      for (int c = 0; c < 256; ++c) {
        ASSERT_EQ(t.Fonts[i].Chars[c].Width, fonts_[i].Widths[c]);
        EXPECT_EQ(*t.Fonts[i].Chars[c].Glyph, fonts_[i].Glyphs[c]) << i << ":" << c;
        EXPECT_EQ(t.Fonts[i].Chars[c].GlyphPos, 0);
      }
    }
  }
}

TEST_F(FontFilesTest, MissingOrShortFileGivesThreeEmptyFonts) {
  const struct { const char* what; int file; std::size_t keep; } cases[] = {
      {"second missing", 2, 0}, {"third cut inside its glyphs", 3, 600}, {"first too short", 1, 100}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    for (int i = 0; i < 3; ++i) {
      std::vector<std::uint8_t> b = FontFile(fonts_[i], false);
      if (i + 1 == c.file) {
        if (c.keep == 0) {
          std::filesystem::remove(dir_ / ("fuente" + std::to_string(i + 1) + ".font"));
          continue;
        }
        // Keep the header block and width table at the end, drop glyph bytes in front.
        b.erase(b.begin(), b.end() - static_cast<std::ptrdiff_t>(c.keep));
      }
      Write(i + 1, b);
    }
    TMHWFont t;
    // One bad file fails the whole load, yet all three fonts exist, each empty: TextWidth is 0 and
    // no glyph is set.
    EXPECT_FALSE(t.LoadFromFontFiles(Folder(), false));
    EXPECT_EQ(t.FontCount, 3);
    for (int i = 0; i < 3; ++i) {
      EXPECT_EQ(t.TextWidth("Hello", i), 0);
      EXPECT_FALSE(t.Fonts[i].Chars['H'].Glyph.has_value());
    }
  }
}
