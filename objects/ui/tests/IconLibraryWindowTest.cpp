// The icon-library window: the icons by name, add (a name taken in any
// case refused), delete down to one icon, replace (checked against the
// other names), export then import giving the same picture, a library
// whose stored icons do not read opening read-only, and OK with its notice.
#include <QComboBox>
#include <QLabel>
#include <QPushButton>
#include <QToolButton>

#include "base/messages/MessageIds.h"
#include "base/testing/TestDir.h"
#include "objects/ui/IconLibraryWindow.h"
#include "objects/ui/tests/ObjectWindowsFixture.h"

namespace vespera::ui::testing {
namespace {

using testobjects::Bytes;
using testobjects::TestIcon;

class IconLibraryWindowFixture : public ObjectWindows {
 protected:
  // The library holds ABC (4 by 2) and KEY (8 by 2); abc, new and key are 4-bit BMPs of 4 by 2,
  // and deep.bmp is 8-bit so that it gets refused.
  void SetUp() override {
    ObjectWindows::SetUp();
    Object(basic, "DEF.lut", testobjects::PaletteBytes());
    library = Object(game, "setup.ico",
                     testobjects::IconLibraryBytes({TestIcon{"ABC", 4, 2, Bytes(4, 0x11)},
                                                    TestIcon{"KEY", 8, 2, Bytes(8, 0x22)}}));
    for (const char* name : {"abc.bmp", "new.bmp", "key.bmp"})
      testobjects::WriteBytes(dir.path() / name, testobjects::BmpBytes(4, 2, 4));
    testobjects::WriteBytes(dir.path() / "deep.bmp", testobjects::BmpBytes(4, 2, 8));
  }
  IconLibraryWindow* Open(TTreeNode* node) { return qobject_cast<IconLibraryWindow*>(host.Open(registry, node)); }
  // Scripts one accepted file dialog that returns this file from the test directory.
  void Pick(const char* file) { prompter.files = {FileChoice{true, {(dir.path() / file).string()}, 1}}; }
  QStringList Names(IconLibraryWindow* w) {
    QStringList names;
    auto* combo = In<QComboBox>(w, "ComboBox2");
    for (int i = 0; i < combo->count(); ++i) names << combo->itemText(i);
    return names;
  }

  TestDir dir{"icon_window"};
  TTreeNode* library = nullptr;
};

TEST_F(IconLibraryWindowFixture, ListsTheIconsAndShowsTheFirst) {
  IconLibraryWindow* w = Open(library);
  ASSERT_NE(w, nullptr);
  EXPECT_EQ(w->windowTitle(), "Icon library - game:setup.ico");
  EXPECT_EQ(Names(w), (QStringList{"ABC", "KEY"}));
  EXPECT_EQ(w->ShownIcon(), 0);
  EXPECT_EQ(In<QLabel>(w, "Label5")->text(), "4");
  EXPECT_EQ(In<QLabel>(w, "Label2")->text(), "Icon:");
  EXPECT_EQ(In<QToolButton>(w, "BitBtn1")->toolTip(), "New icon");
  auto* combo = In<QComboBox>(w, "ComboBox2");
  combo->setCurrentIndex(1);
  // setCurrentIndex does not emit activated, so the signal is emitted by hand, as a user's pick
  // would emit it.
  emit combo->activated(1);
  // Label5 shows the shown icon's width, 4 for ABC and 8 for KEY.
  EXPECT_EQ(In<QLabel>(w, "Label5")->text(), "8");
  EXPECT_FALSE(w->Modificado());
}

TEST_F(IconLibraryWindowFixture, AddSelectsTheNewIconAndRefusesANameTakenInAnyCase) {
  IconLibraryWindow* w = Open(library);
  ASSERT_NE(w, nullptr);
  // The new icon takes its name from the file's stem; "abc" clashes with ABC despite the different
  // case.
  Pick("abc.bmp");
  In<QToolButton>(w, "BitBtn1")->click();
  EXPECT_EQ(prompter.LastMessageId(), kMsgIconNewRefused1);
  EXPECT_EQ(prompter.asked.back().text, Msg(16) + "\r\n" + Msg(17));
  EXPECT_FALSE(w->Modificado());

  Pick("new.bmp");
  In<QToolButton>(w, "BitBtn1")->click();
  EXPECT_EQ(Names(w), (QStringList{"ABC", "KEY", "new"}));
  // New icons are listed in sorted order, and "new" sorts to index 2.
  EXPECT_EQ(w->ShownIcon(), 2);  // the new icon, not the second item
  EXPECT_TRUE(w->Modificado());
}

TEST_F(IconLibraryWindowFixture, DeleteStopsAtTheLastIcon) {
  IconLibraryWindow* w = Open(library);
  ASSERT_NE(w, nullptr);
  In<QComboBox>(w, "ComboBox2")->setCurrentIndex(1);
  In<QToolButton>(w, "BitBtn2")->click();
  EXPECT_EQ(Names(w), QStringList{"ABC"});
  EXPECT_EQ(w->ShownIcon(), 0);
  // A second delete is refused, because the library keeps at least one icon.
  In<QToolButton>(w, "BitBtn2")->click();
  EXPECT_EQ(Names(w), QStringList{"ABC"});
}

TEST_F(IconLibraryWindowFixture, ReplaceChecksTheOtherNamesAndSelectsTheIcon) {
  IconLibraryWindow* w = Open(library);
  ASSERT_NE(w, nullptr);
  // ABC is shown, so the name is checked against the other icons, and KEY is one of them.
  Pick("key.bmp");  // KEY is another icon's name
  In<QPushButton>(w, "Button4")->click();
  EXPECT_EQ(prompter.LastMessageId(), kMsgIconNewRefused1);
  EXPECT_EQ(Names(w), (QStringList{"ABC", "KEY"}));
  Pick("deep.bmp");
  // deep.bmp is refused because it is 8-bit and not 16-colour.
  In<QPushButton>(w, "Button4")->click();
  EXPECT_EQ(prompter.LastMessageId(), kMsgIconBitmap);
  EXPECT_FALSE(w->Modificado());

  Pick("new.bmp");  // replaces ABC, which sorts after KEY now
  In<QPushButton>(w, "Button4")->click();
  EXPECT_EQ(Names(w), (QStringList{"KEY", "new"}));
  // After the replace, ABC is gone and the list re-sorts to KEY then new, so the replaced icon now
  // sits at index 1.
  EXPECT_EQ(w->ShownIcon(), 1);
  EXPECT_TRUE(w->Modificado());
}

TEST_F(IconLibraryWindowFixture, ExportThenImportGivesTheSamePicture) {
  IconLibraryWindow* w = Open(library);
  ASSERT_NE(w, nullptr);
  In<QComboBox>(w, "ComboBox2")->setCurrentIndex(1);
  Pick("KEY.bmp");
  In<QPushButton>(w, "Button3")->click();  // export KEY
  const Bytes bmp = testobjects::ReadBytes(dir.path() / "KEY.bmp");
  // 54 bytes is the size of the BMP file and info headers, and byte 28 of them holds the bits per
  // pixel.
  ASSERT_GT(bmp.size(), 54u);
  EXPECT_EQ(bmp[28], 4);  // 4 bits per pixel
  const TIcono before = w->Library().Icons[1];
  Pick("KEY.bmp");
  In<QPushButton>(w, "Button4")->click();  // import it over KEY: its own name is allowed
  // Importing under the icon's own name is allowed, and the round trip leaves the icon unchanged.
  EXPECT_EQ(w->Library().Icons[1], before);
}

TEST_F(IconLibraryWindowFixture, ALibraryWhoseIconsDoNotReadOpensReadOnly) {
  TTreeNode* odd = Object(game, "odd.ico", testobjects::IconLibraryBytes({TestIcon{"ODD", 5, 2, Bytes(4, 0x33)}}));
  IconLibraryWindow* w = Open(odd);
  ASSERT_NE(w, nullptr);
  EXPECT_TRUE(w->ReadOnly());
  for (const char* name : {"Button1", "Button4"}) EXPECT_FALSE(In<QPushButton>(w, name)->isEnabled()) << name;
  for (const char* name : {"BitBtn1", "BitBtn2"}) EXPECT_FALSE(In<QToolButton>(w, name)->isEnabled()) << name;
  // With no icon shown (index -1), the direct calls below reach no file dialog.
  EXPECT_EQ(w->ShownIcon(), -1);
  w->BitBtn1Click();
  w->BitBtn2Click();
  w->Button4Click();
  w->Button3Click();
  EXPECT_TRUE(prompter.fileRequests.empty());  // with no icon shown the commands do nothing
  const Bytes stored = testobjects::NodeContent(odd);
  w->SetModificado(true);
  prompter.answers = {Answer::Yes};
  // Even when marked and answered Yes to storing, a library that cannot be written refuses to
  // close, and the node keeps its bytes.
  EXPECT_FALSE(w->CloseWindow());  // it cannot be stored
  EXPECT_EQ(testobjects::NodeContent(odd), stored);
}

TEST_F(IconLibraryWindowFixture, OkStoresAndTellsTheLibraryName) {
  IconLibraryWindow* w = Open(library);
  ASSERT_NE(w, nullptr);
  In<QToolButton>(w, "BitBtn2")->click();
  In<QPushButton>(w, "Button1")->click();
  // Deleting ABC and pressing OK stores a library holding KEY alone and sends one "icons" notice
  // naming setup.ico.
  EXPECT_EQ(testobjects::NodeContent(library), testobjects::IconLibraryBytes({TestIcon{"KEY", 8, 2, Bytes(8, 0x22)}}));
  EXPECT_EQ(host.notices, (std::vector<TestEditorHost::Notice>{{"icons", "setup.ico"}}));
}

}  // namespace
}  // namespace vespera::ui::testing
