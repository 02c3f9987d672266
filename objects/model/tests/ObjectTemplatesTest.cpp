// The templates of the new-object commands read back through their models,
// and those that a model writes come out byte for byte the same.
#include <gtest/gtest.h>

#include "objects/model/IconLibrary.h"
#include "objects/model/Image.h"
#include "objects/model/ObjectTemplates.h"
#include "objects/model/Palette.h"
#include "objects/model/Panel.h"
#include "objects/model/Strings.h"

namespace vespera {
namespace {

// Each template must read back through its model, and the icon library must also serialise to
// exactly its template's bytes.
TEST(ObjectTemplates, PaletteImageAndIconLibraryReadBack) {
  const auto palette = TMHWPalette::FromBytes(PaletteTemplate());
  ASSERT_TRUE(palette);
  EXPECT_EQ(palette->Entries[1].B, 0xFF);
  EXPECT_EQ(palette->Entries[15].G, 0xFF);
  for (const PaletteEntry& e : palette->Entries) EXPECT_EQ(e.Mode, 1);

  const auto image = TMHWImage::FromBytes(ImageTemplate());
  ASSERT_TRUE(image);
  // 1156 is the 4-byte header plus 48 rows of 24 bytes.
  EXPECT_EQ(image->Size(), 1156);
  EXPECT_EQ(image->Width(), 48u);
  EXPECT_EQ(image->Height(), 48u);
  EXPECT_EQ(image->WholeSize(), 1156u);
  EXPECT_EQ(image->Pixels()[0], 0x00);            // the frame
  EXPECT_EQ(image->Pixels()[24 * 3 + 1], 0x77);   // the background between frame and squares

  const auto icons = TMHWIconLib::FromBytes(IconLibraryTemplate());
  ASSERT_TRUE(icons);
  // 1170 is 4 header bytes, a 2-byte offset, the 8-byte name, 4 bytes of zero, width, height and
  // zero, and 1152 pixel bytes; the header length 1166 leaves out the first four.
  EXPECT_EQ(IconLibraryTemplate().size(), 1170u);
  EXPECT_EQ(IconLibraryTemplate()[0] << 8 | IconLibraryTemplate()[1], 1166);
  ASSERT_EQ(icons->Icons.size(), 1u);
  EXPECT_EQ(icons->Icons[0].Name, "rubikIco");
  EXPECT_EQ(icons->Icons[0].Width, 48);
  EXPECT_EQ(icons->Icons[0].Pixels, TemplatePictureRows());
  std::vector<std::uint8_t> written;
  ASSERT_TRUE(icons->Serialise(written));
  EXPECT_EQ(written, IconLibraryTemplate());
}

// The name table offset at bytes 21 and 22 follows the node's name: 12 for names of one and three
// letters, 16 for four and 20 for eight, while the file stays 83 bytes and serialises back
// unchanged.
TEST(ObjectTemplates, PanelCountsItsOwnNameInTheNameTable) {
  const struct {
    const char* node;
    std::uint16_t nameTable;
  } cases[] = {{"abc.pan", 12}, {"a.pan", 12}, {"abcd.pan", 16}, {"abcdefgh.pan", 20}};
  for (const auto& c : cases) {
    const std::vector<std::uint8_t> bytes = PanelTemplate(c.node);
    EXPECT_EQ(bytes.size(), 83u) << c.node;
    EXPECT_EQ(bytes[21] << 8 | bytes[22], c.nameTable) << c.node;
    TMHWPanel panel;
    std::string error;
    ASSERT_TRUE(panel.Parse(bytes, c.node, &error)) << error;
    ASSERT_EQ(panel.Elements.size(), 1u);
    EXPECT_EQ(panel.Elements[0].Name, "PANEL");
    EXPECT_EQ(panel.FontNames, std::vector<std::string>{"fudemi"});
    EXPECT_EQ(panel.PanelClassName, "setup");
    EXPECT_EQ(panel.Serialize(&error), bytes) << c.node;
  }
}

TEST(ObjectTemplates, StringsInBothForms) {
  for (bool shortForm : {true, false}) {
    const auto strings = TMHWStringsList::FromBytes(StringsTemplate(shortForm));
    ASSERT_TRUE(strings) << shortForm;
    // One string of one zero byte: the short form is offset 00 02, length 01, then 00, for 4
    // bytes; the wide form adds a high length byte, for 5.
    EXPECT_EQ(strings->Strings, std::vector<std::string>{std::string(1, '\0')});  // one zero byte
    EXPECT_EQ(strings->WideLengths, !shortForm);
    EXPECT_EQ(StringsTemplate(shortForm).size(), shortForm ? 4u : 5u);
  }
}

}  // namespace
}  // namespace vespera
