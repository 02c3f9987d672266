// The palette window, opened from the tree through the registry: its
// swatches, labels and caption; a colour and a mode picked, then OK stores,
// marks the image and tells the other windows; Cancel and No store nothing;
// the imports and their refusals.
#include <gtest/gtest.h>

#include <QAction>
#include <QFrame>
#include <QLabel>
#include <QMenu>
#include <QPushButton>
#include <QTest>

#include "base/messages/MessageIds.h"
#include "base/testing/TestDir.h"
#include "objects/ui/PaletteEditorWindow.h"
#include "objects/ui/tests/ObjectWindowsFixture.h"

namespace vespera::ui {
namespace {

using testing::In;
using testobjects::Bytes;

// Fixture for the palette window tests. Before each test it adds a palette file "FILE.lut", built
// from testobjects::PaletteBytes(), under the base fixture's game module. OpenPalette asks the
// host to open that node through the registry.
class PaletteWindow : public testing::ObjectWindows {
 protected:
  void SetUp() override {
    ObjectWindows::SetUp();
    module = game;
    node = Object(module, "FILE.lut", testobjects::PaletteBytes());
  }
  // qobject_cast yields null when the host opens nothing or opens a window of another type, so a
  // refused open shows up as nullptr here.
  PaletteEditorWindow* OpenPalette() { return qobject_cast<PaletteEditorWindow*>(host.Open(registry, node)); }

  // module and node start null and are set in SetUp; a test may point node at another file before
  // calling OpenPalette.
  TTreeNode* module = nullptr;
  TTreeNode* node = nullptr;
};

TEST_F(PaletteWindow, OpensOnThePaletteWithItsColoursModesAndLabels) {
  PaletteEditorWindow* w = OpenPalette();
  ASSERT_NE(w, nullptr);
  EXPECT_EQ(w->windowTitle(), "Color palette - game:FILE.lut");
  EXPECT_FALSE(w->Modificado());
  // Entry k is (16k, 255 - k, k) with mode k % 7.
  EXPECT_EQ(In<QFrame>(w, "Panel4")->palette().color(QPalette::Window), QColor(48, 252, 3));
  // Label16 names entry 15, whose index is written as the hex digit F.
  EXPECT_EQ(In<QLabel>(w, "Label16")->text(), "Color F");
  EXPECT_EQ(In<QLabel>(w, "Label16")->buddy(), In<QFrame>(w, "Panel16"));
  // Label17 to Label32 show the modes of entries 0 to 15, so Label20 is entry 3 with mode 3 % 7 =
  // 3.
  EXPECT_EQ(In<QLabel>(w, "Label20")->text(), "Mode 3");
  EXPECT_EQ(In<QPushButton>(w, "Button3")->text(), "Import...");
  EXPECT_EQ(In<QMenu>(w, "PopupMenu1")->actions()[2]->objectName(), "Modo02Opaco501");
  EXPECT_EQ(In<QMenu>(w, "PopupMenu1")->actions()[2]->text(), "Mode 02: Opaque 75%");
  // PopupMenu16 is entry 15's mode menu; its fourth action is the one the OK test below triggers
  // to set mode 3.
  EXPECT_EQ(In<QMenu>(w, "PopupMenu16")->actions()[3]->objectName(), "MenuItem88");
}

// Dropping one byte makes the palette the wrong length: the open is refused with
// kMsgPaletteLength, and the host keeps no window.
TEST_F(PaletteWindow, APaletteOfAnotherLengthOpensNoWindow) {
  Bytes shortPalette = testobjects::PaletteBytes();
  shortPalette.pop_back();
  node = Object(module, "BAD.lut", shortPalette);
  EXPECT_EQ(OpenPalette(), nullptr);
  EXPECT_EQ(prompter.LastMessageId(), kMsgPaletteLength);
  EXPECT_TRUE(host.Windows().empty());
}

TEST_F(PaletteWindow, ColourAndModeThenOkStoreAndTellTheOtherWindows) {
  PaletteEditorWindow* w = OpenPalette();
  ASSERT_NE(w, nullptr);
  // The colour prompter answers with values in blue-green-red byte order, so 0x0000FF is red 255
  // with no green and no blue.
  prompter.colors = {0x0000FFu};  // pure red
  QTest::mouseClick(In<QFrame>(w, "Panel5"), Qt::LeftButton);
  ASSERT_EQ(prompter.colorRequests.size(), 1u);
  // The colour request offered to the prompter uses the same order: entry 4's (R 64, G 251, B 4)
  // becomes 0x04FB40.
  EXPECT_EQ(prompter.colorRequests[0], 0x04FB40u);  // entry 4 is (64, 251, 4)
  EXPECT_TRUE(w->Modificado());
  In<QAction>(w, "MenuItem88")->trigger();  // entry 15, mode 3
  EXPECT_EQ(In<QLabel>(w, "Label32")->text(), "Mode 3");
  EXPECT_EQ(testobjects::NodeContent(node), testobjects::PaletteBytes());  // nothing stored yet

  In<QPushButton>(w, "Button1")->click();
  Bytes expected = testobjects::PaletteBytes();
  // Each entry takes four bytes, red, green, blue and mode, so entry 4's colour lies at bytes 16
  // to 18 and its mode byte 19 is left as it was.
  expected[16] = 255, expected[17] = 0, expected[18] = 0;  // entry 4, its mode kept
  // Byte 63 is entry 15's mode byte (15 * 4 + 3).
  expected[63] = 3;
  EXPECT_EQ(testobjects::NodeContent(node), expected);
  EXPECT_TRUE(host.imageModified);
  EXPECT_EQ(host.notices, (std::vector<testing::TestEditorHost::Notice>{{"palette", "game:FILE.lut"}}));
  EXPECT_TRUE(prompter.asked.empty());
}

TEST_F(PaletteWindow, CancelThenNoStoresNothing) {
  PaletteEditorWindow* w = OpenPalette();
  ASSERT_NE(w, nullptr);
  // A mode change marks the window modified, so the Cancel click that follows asks whether to
  // save.
  In<QAction>(w, "Modo00Transparente1")->trigger();
  prompter.answers = {Answer::No};
  In<QPushButton>(w, "Button2")->click();
  ASSERT_EQ(prompter.asked.size(), 1u);
  // The question starts with the window title and then the "\n\r" separator as written here.
  EXPECT_EQ(prompter.asked[0].text, "Color palette - game:FILE.lut\n\rSave changes?");
  EXPECT_EQ(testobjects::NodeContent(node), testobjects::PaletteBytes());
  EXPECT_FALSE(host.imageModified);
}

TEST_F(PaletteWindow, ImportsAndTheirRefusalsKeepTheOldColours) {
  TestDir dir("palette_window");
  Bytes eighteen;
  // The three header lines of a JASC palette, each followed by a newline; the third line declares
  // 16 colours.
  for (const std::string line : {"JASC-PAL", "0100", "16"}) {
    eighteen.insert(eighteen.end(), line.begin(), line.end());
    eighteen.push_back('\n');
  }
  // Only 15 colour lines follow, one fewer than the header declares, so this file is refused as a
  // palette file.
  for (int k = 0; k < 15; ++k) eighteen.insert(eighteen.end(), {'1', ' ', '2', ' ', '3', '\n'});
  testobjects::WriteBytes(dir.path() / "short.pal", eighteen);
  // The BMP arguments are its size, 4 by 2, and its bit depth: the 8-bit picture is refused for
  // not having 16 colours and the 4-bit one is accepted.
  testobjects::WriteBytes(dir.path() / "deep.bmp", testobjects::BmpBytes(4, 2, 8));
  testobjects::WriteBytes(dir.path() / "four.bmp", testobjects::BmpBytes(4, 2, 4));

  PaletteEditorWindow* w = OpenPalette();
  ASSERT_NE(w, nullptr);
  const struct {
    const char* file;
    int row;
    int message;  // -2: accepted
  } cases[] = {{"short.pal", 1, kMsgPalFile}, {"deep.bmp", 2, kMsgSixteenColours}, {"four.bmp", 2, -2}};
  for (const auto& c : cases) {
    // asked is cleared so that the message check below sees only this import's questions.
    prompter.asked.clear();
    prompter.files = {FileChoice{true, {(dir.path() / c.file).string()}, c.row}};
    In<QPushButton>(w, "Button3")->click();
    EXPECT_EQ(prompter.LastMessageId(), c.message) << c.file;
    EXPECT_EQ(w->Modificado(), c.message == -2) << c.file;
  }
  EXPECT_EQ(prompter.fileRequests.back().filter, Msg(37));
  // The 16-colour BMP's table: entry i = (i, 2i, 3i), every mode 1.
  EXPECT_EQ(w->Palette().Entries[5].G, 10);
  EXPECT_EQ(In<QLabel>(w, "Label17")->text(), "Mode 1");
  // Panel6 shows entry 5, which is (5, 10, 15).
  EXPECT_EQ(In<QFrame>(w, "Panel6")->palette().color(QPalette::Window), QColor(5, 10, 15));
}

}  // namespace
}  // namespace vespera::ui
