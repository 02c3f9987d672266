// Every object editor opens with the keyboard in its main control, so that
// what the user types right after opening goes there: the hex grid, the
// strings editor's text, the panel canvas, the first field of the others;
// the font editor likewise.
#include <QApplication>
#include <QTest>

#include "firmware/fonts/MHWFont.h"
#include "objects/model/testing/GeneratedPanels.h"
#include "objects/model/testing/PanelTestPictures.h"
#include "objects/model/tests/Mpeg2StillWriter.h"
#include "objects/ui/FontEditorDialog.h"
#include "objects/ui/tests/ObjectWindowsFixture.h"
#include "uikit/HexView.h"

namespace vespera::ui::testing {
namespace {

class EditorFocus : public ObjectWindows {
 protected:
  void SetUp() override {
    ObjectWindows::SetUp();
    fonts = fixtures::SolidLetterFonts();
    FontTable = &fonts;
  }
  void TearDown() override { FontTable = nullptr; }

  TMHWFont fonts;
};

TEST_F(EditorFocus, EveryEditorOpensWithTheKeyboardInItsMainControl) {
  testobjects::StillParams still;
  still.Width = 64;
  still.Height = 48;
  const struct {
    const char* file;
    testobjects::Bytes bytes;
    bool pack;
    const char* control;
  } cases[] = {
      {"MAIN.lut", testobjects::PaletteBytes(), true, "Panel1"},
      {"LOGO.IMA", testobjects::ImageBytes(6, 2, testobjects::Bytes(6, 0x12)), true, "ComboBox1"},
      {"KEYS.ico", testobjects::IconLibraryBytes({testobjects::TestIcon{"ABC", 4, 2, testobjects::Bytes(4, 0x11)}}),
       true, "ComboBox1"},
      {"menu.mpg", testobjects::StringsBytes({"one", "two"}, false), true, "Memo1"},
      {"menu1.pan", fixtures::GeneratedPanel(1, {12, true}), true, "Image1"},
  };
  for (const auto& c : cases) {
    EditorWindow* w = host.Open(registry, Object(game, c.file, c.bytes, c.pack));
    ASSERT_NE(w, nullptr) << c.file;
    EXPECT_EQ(FocusedControl(w), c.control) << c.file;
    w->SetModificado(false);
    delete w->parentWidget();
  }
}

// Two hex digits typed right after the hex editor opens change the first byte.
TEST_F(EditorFocus, TheHexEditorTakesWhatIsTypedAtOnce) {
  TTreeNode* node = Object(game, "data.dat", {0x11, 0x22, 0x33}, false);
  EditorRequest request;
  request.node = node;
  request.unpack = false;
  const EditorFactory* factory = registry.Find(kHexEditorKey);
  ASSERT_NE(factory, nullptr);
  EditorWindow* w = host.Place((*factory)(host, request));
  ASSERT_NE(w, nullptr);
  EXPECT_EQ(FocusedControl(w), "HexEditor1");
  QTest::keyClicks(QApplication::focusWidget(), "AB");
  auto* grid = In<HexView>(w, "HexEditor1");
  EXPECT_EQ(grid->Document().At(0), 0xAB);
  w->SetModificado(false);
}

TEST_F(EditorFocus, TheFontEditorOpensInItsFirstField) {
  FontEditorDialog editor(host, fonts, 12);
  editor.show();
  EXPECT_EQ(FocusedControl(&editor), "ComboBox1");
}

}  // namespace
}  // namespace vespera::ui::testing
