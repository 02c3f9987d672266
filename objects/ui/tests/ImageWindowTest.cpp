// The image window: the palette the chooser picks and draws with, a new
// choice, a failed load, the redraw on a palette notice, the fallback
// palette, import and export of a 16-colour BMP, and OK with its notice.
#include <QComboBox>
#include <QLabel>
#include <QPushButton>
#include <QTest>

#include "base/messages/MessageIds.h"
#include "base/testing/TestDir.h"
#include "objects/ui/PaletteEditorWindow.h"
#include "objects/ui/ImageEditorWindow.h"
#include "objects/ui/tests/ObjectWindowsFixture.h"

namespace vespera::ui::testing {
namespace {

using testobjects::Bytes;

// A palette whose entries are all opaque: entry k = (red, k, 0).
Bytes OpaquePalette(std::uint8_t red) {
  Bytes b;
  for (std::uint8_t k = 0; k < 16; ++k) b.insert(b.end(), {red, k, 0, 1});
  return b;
}

class ImageWindow : public ObjectWindows {
 protected:
  void SetUp() override {
    ObjectWindows::SetUp();
    Object(basic, "DEF.lut", OpaquePalette(10));
    Object(game, "A.LUT", OpaquePalette(20));
    own = Object(game, "LOGO.IMA.lut", OpaquePalette(30));
    image = Object(game, "LOGO.IMA", testobjects::ImageBytes(6, 2, Bytes(6, 0x12)));
  }
  ImageEditorWindow* Open() { return qobject_cast<ImageEditorWindow*>(host.Open(registry, image)); }
  void Choose(ImageEditorWindow* w, int index) {
    auto* combo = In<QComboBox>(w, "ComboBox1");
    combo->setCurrentIndex(index);
    emit combo->activated(index);
  }

  TTreeNode* own = nullptr;
  TTreeNode* image = nullptr;
};

TEST_F(ImageWindow, OpensWithThePaletteNamedAfterItAndDrawsWithIt) {
  ImageEditorWindow* w = Open();
  ASSERT_NE(w, nullptr);
  EXPECT_EQ(w->windowTitle(), "Image - game:LOGO.IMA");
  auto* combo = In<QComboBox>(w, "ComboBox1");
  ASSERT_EQ(combo->count(), 3);
  EXPECT_EQ(combo->currentText(), "game:LOGO.IMA.lut");
  EXPECT_EQ(In<QLabel>(w, "Label1")->buddy(), combo);
  EXPECT_EQ(In<QLabel>(w, "Label5")->text(), "6");
  EXPECT_EQ(In<QLabel>(w, "Label4")->text(), "2");
  EXPECT_EQ(In<QLabel>(w, "Label2")->text(), "Width:");
  EXPECT_EQ((w->Shown().Pixel(0, 0)), (Rgb{30, 1, 0}));  // index 1 of the image's own palette
  EXPECT_EQ((w->Shown().Pixel(1, 0)), (Rgb{30, 2, 0}));
  EXPECT_FALSE(In<QLabel>(w, "PaletteNote")->isVisible());
  EXPECT_FALSE(w->Modificado());

  // After a language switch to longer texts the window is laid out again: nothing is cut.
  LangMessages[73] = "Importa un'immagine da un file...";
  w->CambiaIdioma();
  auto* import = In<QPushButton>(w, "Button3");
  EXPECT_EQ(import->text(), "Importa un'immagine da un file...");
  EXPECT_GE(import->width(), import->sizeHint().width());
  EXPECT_LE(import->mapTo(w, QPoint(import->width(), 0)).x(), w->width());
}

TEST_F(ImageWindow, AnotherPaletteIsDrawnWithAndOneThatDoesNotLoadIsNot) {
  ImageEditorWindow* w = Open();
  ASSERT_NE(w, nullptr);
  Choose(w, 1);  // game:A.LUT
  EXPECT_EQ((w->Shown().Pixel(0, 0)), (Rgb{20, 1, 0}));
  EXPECT_FALSE(w->Modificado());  // a palette choice is no change of the image

  Bytes shortPalette = OpaquePalette(40);
  shortPalette.pop_back();
  const Bytes packed = PackBytes(shortPalette.data(), shortPalette.size());
  own->Data()->Assign(packed.data(), static_cast<std::int32_t>(packed.size()));
  Choose(w, 2);  // no longer a palette: the one in use stays
  EXPECT_EQ((w->Shown().Pixel(0, 0)), (Rgb{20, 1, 0}));
  EXPECT_EQ(w->PaletteInUse().item, "game:A.LUT");
  EXPECT_EQ(In<QComboBox>(w, "ComboBox1")->currentText(), "game:A.LUT");
}

TEST_F(ImageWindow, AStoredPaletteRedrawsTheWindowsThatDrawWithIt) {
  ImageEditorWindow* w = Open();
  ASSERT_NE(w, nullptr);
  auto* palette = qobject_cast<PaletteEditorWindow*>(host.Open(registry, own));
  ASSERT_NE(palette, nullptr);
  prompter.colors = {0x0000FFu};
  QTest::mouseClick(In<QWidget>(palette, "Panel2"), Qt::LeftButton);  // entry 1 becomes red
  In<QPushButton>(palette, "Button1")->click();
  EXPECT_EQ(host.notices.back().name, "game:LOGO.IMA.lut");
  EXPECT_EQ((w->Shown().Pixel(0, 0)), (Rgb{255, 0, 0}));

  // A notice about another palette changes nothing.
  Choose(w, 1);
  w->Redibuja("game:LOGO.IMA.lut");
  EXPECT_EQ((w->Shown().Pixel(0, 0)), (Rgb{20, 1, 0}));
}

TEST_F(ImageWindow, WithoutAPaletteTheTemplateColoursAreUsedAndTheWindowSaysSo) {
  TTreeModel bare;
  TTreeNode* m = Dir(bare, Dir(bare, nullptr, "fw.bin"), "m");
  const Bytes plain = testobjects::ImageBytes(2, 1, {0x10});
  TTreeNode* picture = File(bare, m, "x.ima", PackBytes(plain.data(), plain.size()));
  TestEditorHost bareHost(bare);
  auto* w = qobject_cast<ImageEditorWindow*>(bareHost.Open(registry, picture));
  ASSERT_NE(w, nullptr);
  EXPECT_TRUE(w->PaletteInUse().fallback);
  EXPECT_TRUE(In<QLabel>(w, "PaletteNote")->isVisible());
  EXPECT_EQ((w->Shown().Pixel(0, 0)), (Rgb{0, 0, 255}));  // template entry 1
  EXPECT_EQ(In<QComboBox>(w, "ComboBox1")->count(), 0);
}

TEST_F(ImageWindow, ImportExportAndOk) {
  TestDir dir("image_window");
  testobjects::WriteBytes(dir.path() / "deep.bmp", testobjects::BmpBytes(4, 2, 8));
  testobjects::WriteBytes(dir.path() / "four.bmp", testobjects::BmpBytes(8, 3, 4));
  ImageEditorWindow* w = Open();
  ASSERT_NE(w, nullptr);
  prompter.files = {FileChoice{true, {(dir.path() / "deep.bmp").string()}, 1}};
  In<QPushButton>(w, "Button3")->click();
  EXPECT_EQ(prompter.LastMessageId(), kMsgSixteenColours);
  EXPECT_FALSE(w->Modificado());

  prompter.files = {FileChoice{true, {(dir.path() / "four.bmp").string()}, 1}};
  In<QPushButton>(w, "Button3")->click();
  EXPECT_TRUE(w->Modificado());
  EXPECT_EQ(In<QLabel>(w, "Label5")->text(), "8");
  EXPECT_EQ(In<QLabel>(w, "Label4")->text(), "3");
  EXPECT_EQ(prompter.fileRequests.back().filter, Msg(39));

  // Export writes the picture with the palette in use; importing it again gives the same bytes.
  const auto exported = dir.path() / "out.bmp";
  prompter.files = {FileChoice{true, {exported.string()}, 1}};
  In<QPushButton>(w, "Button2")->click();
  const Bytes before = w->Image().Data();
  prompter.files = {FileChoice{true, {exported.string()}, 1}};
  In<QPushButton>(w, "Button3")->click();
  EXPECT_EQ(w->Image().Data(), before);

  In<QPushButton>(w, "Button1")->click();
  EXPECT_EQ(testobjects::NodeContent(image), before);
  EXPECT_TRUE(host.imageModified);
  EXPECT_EQ(host.notices, (std::vector<TestEditorHost::Notice>{{"image", "game:LOGO.IMA"}}));
}

}  // namespace
}  // namespace vespera::ui::testing
