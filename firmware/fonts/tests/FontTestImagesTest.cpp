// Fonts read from built test images of every kind that carries them,
// through the image loaders, then drawn and written back.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <sstream>

#include "base/testing/TestDir.h"
#include "firmware/tools/DumpTree.h"
#include "firmware/testing/HdlImageFixture.h"
#include "firmware/crc/Crc32.h"
#include "firmware/testing/TestDumpBuilder.h"
#include "firmware/testing/TestImageBuilder.h"
#include "firmware/fonts/FirmwareFonts.h"
#include "firmware/image/TFirmware.h"
#include "firmware/tree/TreeModel.h"

using namespace vespera;
using namespace vespera::testimage;

namespace {

// Each test gets its own TestDir; folder_ is declared before dir_, so it is built first and dir_
// can take its path.
class FontTestImages : public ::testing::Test {
 protected:
  TestDir folder_{"fontimages"};
  const std::filesystem::path dir_ = folder_.path();
};

}  // namespace

// Opens `path` as `kind`, reads its fonts, draws a glyph and writes them back.
static void ExpectFontsReadDrawnAndWrittenBack(int kind, const std::filesystem::path& path,
                                        const std::vector<fixtures::FixtureFont>& fonts) {
  TTreeModel tree;
  TFirmware fw(path.string(), kind, tree, false);
  ASSERT_TRUE(fw.Loaded);

  TMHWFont table;
  // The folder handed to the loader is the image's own directory with a trailing slash.
  ASSERT_TRUE(LoadFontTable(table, fw, false, path.parent_path().string() + "/", false));
  // The count is checked first so the per-font loop below never indexes past the loaded table.
  ASSERT_EQ(table.FontCount, static_cast<int>(fonts.size()));
  for (std::size_t i = 0; i < fonts.size(); ++i) {
    EXPECT_EQ(table.Fonts[i].Name, fonts[i].Name);
    EXPECT_EQ(table.Fonts[i].Height, fonts[i].Height());
    // Every character from 32 to 255 must match; the streamed font index and character code name
    // the first mismatch.
    for (int c = 32; c < 256; ++c) ASSERT_EQ(*table.Fonts[i].Chars[c].Glyph, fonts[i].Glyphs[c]) << i << ":" << c;
  }

  // Drawn: the ink pixels of a glyph in the entry's colour.
  Raster24 picture(40, 30);
  // The picture starts all white, so any pixel the text does not ink must still read white
  // afterwards.
  picture.Fill(Rgb{255, 255, 255});
  PaletteEntries palette{};
  // Only palette entry 4 is set, to blue; the draw call below uses entry 4, so ink pixels must
  // come out blue.
  palette[4] = {0, 0, 255, 1};
  table.DrawText(picture, "W", palette, 4, 3, 2, 1, PixelRect{0, 0, 39, 29});
  const TFuente& arial = table.Fonts[1];
  // Each row and column of font 1's 'W' is checked at an offset of 3 across and 2 down: blue where
  // the glyph has ink, white elsewhere.
  for (int r = 0; r < arial.Height; ++r)
    for (int x = 0; x < arial.Chars['W'].Width; ++x)
      EXPECT_EQ(picture.Pixel(3 + x, 2 + r), arial.Ink('W', r, x) ? (Rgb{0, 0, 255}) : (Rgb{255, 255, 255}));

  // Written back into a copy of the image and read again.
  TFontChar& edited = table.Fonts[1].Chars['e'];
  // The new glyph is a run of 'o' with the same length as the old one, so the write-back keeps the
  // glyph size.
  edited.Glyph = std::string(edited.Glyph->size(), 'o');
  // The copy leaves out the last byte of fw.Data; the copy-back below overwrites only the front,
  // so that byte stays as it was.
  std::vector<std::uint8_t> copy(fw.Data.begin(), fw.Data.end() - 1);
  // Kinds whose font source is ImageBigEndian go through the big-endian writer, which also takes
  // the kind as a byte; all other kinds use the little-endian writer.
  const bool bigEndian = FontSourceOfKind(kind, false) == FontSource::ImageBigEndian;
  ASSERT_TRUE(bigEndian ? table.WriteToImageBE(copy, fw.BaseAddr, static_cast<std::uint8_t>(kind))
                        : table.WriteToImageLE(copy, fw.BaseAddr));
  // The written bytes go back into fw.Data in place, so the second load reads the edited image.
  std::copy(copy.begin(), copy.end(), fw.Data.begin());
  TMHWFont again;
  ASSERT_TRUE(LoadFontTable(again, fw, false, "", false));
  EXPECT_EQ(*again.Fonts[1].Chars['e'].Glyph, *edited.Glyph);
  // An untouched glyph of font 0 must survive, showing the write did not disturb the other fonts.
  EXPECT_EQ(*again.Fonts[0].Chars['Q'].Glyph, fonts[0].Glyphs['Q']);
}

// Both test images and dumps are built with fonts, written to disk and opened through the loaders.
// The same file name is overwritten for each kind.
TEST_F(FontTestImages, EveryKindWithFontsReadsDrawsAndWritesThemBack) {
  int checked = 0;
  for (int kind : DirectoryKinds()) {
    if (!fixtures::KindCarriesFonts(kind)) continue;
    SCOPED_TRACE("kind " + std::to_string(kind));
    ImageOptions options;
    options.fonts = true;
    const BuiltImage img = BuildTestImage(kind, SampleModules(), options);
    ASSERT_TRUE(img.extras.hasFonts);
    img.WriteTo(dir_ / "image.bin");
    ExpectFontsReadDrawnAndWrittenBack(kind, dir_ / "image.bin", img.extras.fonts);
    ++checked;
  }
  // Dump kinds 36 to 41 add six cases to whatever the directory loop checks.
  for (int kind = 36; kind <= 41; ++kind) {
    SCOPED_TRACE("dump kind " + std::to_string(kind));
    DumpOptions options;
    options.fonts = true;
    const BuiltDump dump = BuildTestDump(kind, SampleModules(), options);
    ASSERT_TRUE(dump.extras.hasFonts);
    // The temporary stream is destroyed at the end of the statement, which flushes and closes the
    // file before the helper opens it.
    std::ofstream(dir_ / "dump.bin", std::ios::binary)
        .write(reinterpret_cast<const char*>(dump.bytes.data()), static_cast<std::streamsize>(dump.bytes.size()));
    ExpectFontsReadDrawnAndWrittenBack(kind, dir_ / "dump.bin", dump.extras.fonts);
    ++checked;
  }
  // 25 checked means 19 directory kinds carrying fonts plus the six dump kinds.
  EXPECT_EQ(checked, 25);  // every kind that carries fonts
}

// Opens `path` as `kind` and writes its fonts back unedited into a copy of
// the opened image, which must then hold `flat`, the image as built.
static void ExpectUneditedFontsWrittenBackExactly(int kind, const std::filesystem::path& path,
                                                  const std::vector<std::uint8_t>& flat) {
  TTreeModel tree;
  TFirmware fw(path.string(), kind, tree, false);
  ASSERT_TRUE(fw.Loaded);
  TMHWFont table;
  ASSERT_TRUE(LoadFontTable(table, fw, false, path.parent_path().string() + "/", false));
  // The copy a saver starts from: the opened image, whose glyph area the
  // reader of some kinds has cleared.
  std::vector<std::uint8_t> copy(fw.Data.begin(), fw.Data.begin() + static_cast<std::ptrdiff_t>(flat.size()));
  const bool bigEndian = FontSourceOfKind(kind, false) == FontSource::ImageBigEndian;
  ASSERT_TRUE(bigEndian ? table.WriteToImageBE(copy, fw.BaseAddr, static_cast<std::uint8_t>(kind))
                        : table.WriteToImageLE(copy, fw.BaseAddr));
  std::size_t changed = 0;
  // Differing bytes are counted rather than asserted one by one, so a mismatch gives a single
  // failure that carries the count.
  for (std::size_t k = 0; k < flat.size(); ++k) changed += copy[k] != flat[k];
  EXPECT_EQ(changed, 0u);
}

TEST_F(FontTestImages, UneditedFontsAreWrittenBackToTheBytesTheyCameFrom) {
  for (int kind : DirectoryKinds()) {
    if (!fixtures::KindCarriesFonts(kind)) continue;
    SCOPED_TRACE("kind " + std::to_string(kind));
    ImageOptions options;
    options.fonts = true;
    const BuiltImage img = BuildTestImage(kind, SampleModules(), options);
    img.WriteTo(dir_ / "image.bin");
    ExpectUneditedFontsWrittenBackExactly(kind, dir_ / "image.bin", img.flat);
  }
  for (int kind = 36; kind <= 41; ++kind) {
    SCOPED_TRACE("dump kind " + std::to_string(kind));
    DumpOptions options;
    options.fonts = true;
    const BuiltDump dump = BuildTestDump(kind, SampleModules(), options);
    std::ofstream(dir_ / "dump.bin", std::ios::binary)
        .write(reinterpret_cast<const char*>(dump.bytes.data()), static_cast<std::streamsize>(dump.bytes.size()));
    ExpectUneditedFontsWrittenBackExactly(kind, dir_ / "dump.bin", dump.flat);
  }
}

// A kind 5 image built with an HDL table must gain a second tree root, named HDL, with one node
// per table entry.
TEST_F(FontTestImages, TypeFiveImageGetsItsHdlBranch) {
  ImageOptions options;
  options.fonts = true;
  options.hdl = true;
  const BuiltImage img = BuildTestImage(5, SampleModules(), options);
  ASSERT_TRUE(img.extras.hasHdl);
  const auto path = dir_ / "nokia.bin";
  img.WriteTo(path);
  TTreeModel tree;
  TFirmware fw(path.string(), 5, tree, true);
  ASSERT_TRUE(fw.Loaded);
  ASSERT_EQ(tree.RootCount(), 2);
  // The table is expected 66 bytes after the signature that the builder placed.
  EXPECT_EQ(fw.HdlTablePos, img.extras.hdlSignaturePos + 66);
  EXPECT_EQ(fw.HdlCount, 5u);
  const TTreeNode* hdl = tree.Root(1);
  EXPECT_EQ(hdl->Text(), "HDL");

  // code is where procedure code begins, end is the first width table (the code-area end), and
  // behind is the file offset of the procedure placed after the base firmware.
  const std::uint32_t code = img.extras.codeStart;
  const std::uint32_t end = img.extras.fontPlacement.WidthTablePos[0];
  const std::uint32_t behind = img.extras.hdlProcs[4].stored - img.baseAddr;
  auto hex6 = [](std::uint32_t v) {
    char b[8];
    std::snprintf(b, sizeof b, "%06X", v);
    return std::string(b);
  };
  // The nodes are in address order. 0133 has no code, so its length is 0. 012C runs 0x40 bytes to
  // the next procedure. 0131 shares its address with 012F, so it gets length 0. 012F stops at end
  // because the next procedure lies beyond it. 0135 runs to the end of the file. Each trailer
  // starts with the name and the address in six hex digits.
  const struct { const char* text; std::uint32_t address; std::uint32_t length; std::string trailer; } expected[] = {
      {"proc_0133 (func0133)", 0, 0, "133000000" + std::string(1, '\0') + std::string(1, '\0')},
      {"proc_012C (func012C)", code, 0x40, "12C" + hex6(code) + std::string("\x01\x00", 2)},
      {"proc_0131 (func0131)", code + 0x40, 0, "131" + hex6(code + 0x40) + std::string("\x00\x03\x04\x02", 4)},
      {"proc_012F (func012F)", code + 0x40, end - code - 0x40, "12F" + hex6(code + 0x40) + std::string("\x00\x09\x00\x00\x03", 5)},
      {"proc_0135 (func0135)", behind, fw.FileSize - behind, "135" + hex6(behind) + std::string("\x00\x01\x02\x03\x03", 5)},
  };
  ASSERT_EQ(hdl->Count(), 5);
  for (int i = 0; i < 5; ++i) {
    SCOPED_TRACE(i);
    const TTreeNode* node = hdl->Item(i);
    EXPECT_EQ(node->Text(), expected[i].text);
    const TNodeData* d = node->Data();
    // Each node's data is the procedure code followed by its trailer; the size must be the sum of
    // the two.
    ASSERT_EQ(static_cast<std::uint32_t>(d->Size), expected[i].length + expected[i].trailer.size());
    EXPECT_TRUE(std::equal(d->data(), d->data() + expected[i].length, img.flat.begin() + expected[i].address));
    EXPECT_EQ(std::string(d->data() + expected[i].length, d->data() + d->Size), expected[i].trailer);
  }
}

// For kinds 2 and 5, the dump with the font flag must end with one line per font. Each line gives
// the font's index, name and height, the count 256, and a CRC.
TEST_F(FontTestImages, FwDumpListsTheFontsAfterTheTree) {
  ImageOptions options;
  options.fonts = true;
  options.hdl = true;
  for (int kind : {2, 5}) {
    SCOPED_TRACE(kind);
    const BuiltImage img = BuildTestImage(kind, SampleModules(), options);
    const auto path = dir_ / "image.bin";
    img.WriteTo(path);
    std::ostringstream out, err;
    ASSERT_EQ(DumpFirmwareFile(kind, path.string(), out, err, true), 0);
    std::string expected;
    for (std::size_t i = 0; i < img.extras.fonts.size(); ++i) {
      const auto& f = img.extras.fonts[i];
      std::vector<std::uint8_t> bits;
      // The CRC covers the packed bits of all 256 glyphs in order, so a change to any glyph or
      // width changes it.
      for (int c = 0; c < 256; ++c) {
        const auto g = fixtures::PackGlyphText(f.Glyphs[c], f.Widths[c], f.Height());
        bits.insert(bits.end(), g.begin(), g.end());
      }
      char crc[9];
      // Crc32 takes the byte count first, then the data.
      std::snprintf(crc, sizeof crc, "%08X", Crc32(static_cast<std::uint32_t>(bits.size()), bits.data()));
      expected += "font " + std::to_string(i) + " " + f.Name + " " + std::to_string(f.Height()) + " 256 " + crc + "\n";
    }
    const std::string text = out.str();
    ASSERT_GE(text.size(), expected.size());
    EXPECT_EQ(text.substr(text.size() - expected.size()), expected);
    // The HDL branch of kind 5 stands in the tree like any other root.
    EXPECT_EQ(text.find("\nD HDL\nF HDL/proc_0133 (func0133) 11 ") != std::string::npos, kind == 5);
    std::ostringstream plain;
    ASSERT_EQ(DumpFirmwareFile(kind, path.string(), plain, err, false), 0);
    // The flag only appends the font lines: the dump without it plus the expected lines must equal
    // the full output.
    EXPECT_EQ(plain.str() + expected, text);
  }
}
