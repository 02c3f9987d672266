// The settings, dimensions and information windows through their menu items.
#include <gtest/gtest.h>

#include <QAction>
#include <QCheckBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>
#include <QToolButton>

#include "base/messages/LangMessages.h"
#include "base/messages/Prompter.h"
#include "base/testing/TestDir.h"
#include "firmware/image/TFirmware.h"
#include "firmware/pack/Pack.h"
#include "firmware/testing/TreeFixture.h"
#include "firmware/tree/TreeHelpers.h"
#include "shell/core/AppFolders.h"
#include "shell/core/Configuration.h"
#include "shell/core/FileCommands.h"
#include "shell/core/SessionFolder.h"
#include "shell/ui/THETreeView.h"
#include "base/messages/MessageIds.h"
#include "shell/ui/InformationWindow.h"
#include "shell/ui/AboutWindow.h"
#include "shell/ui/FindWindow.h"
#include <QRadioButton>
#include "shell/ui/SettingsWindow.h"
#include "shell/ui/MaximumDimensionsDialog.h"
#include "shell/ui/MainWindow.h"
#include "shell/ui/tests/MainWindowState.h"
#include "shell/ui/TSimplePie.h"
#include "uikit/testing/ChildControls.h"

using namespace vespera::shell;

namespace vespera::ui {
namespace {

using namespace vespera::ui::testing;

// Each test gets fresh window settings, a temporary program folder and a new MainWindow, and its
// boxes go to the scripted prompter instead of the screen.
class DialogWindows : public ::testing::Test {
 protected:
  void SetUp() override {
    ResetWindowSettings();
    UseProgramFolder(folder.path());
    form = std::make_unique<MainWindow>();
  }
  void TearDown() override { ReleaseWindow(form); }

  TestDir folder{"dialogs"};
  ScriptedPrompter prompter;
  ScopedPrompter installed{&prompter};
  std::unique_ptr<MainWindow> form;
};

TEST_F(DialogWindows, DimensionsTakeOnlyValuesInRange) {
  ASSERT_TRUE(form->Action("Dimensionimassime1")->isEnabled());
  form->Action("Dimensionimassime1")->trigger();
  MaximumDimensionsDialog* f = form->DimensionsPanel();
  EXPECT_TRUE(f->isVisible());
  EXPECT_EQ(In<QLineEdit>(f, "Edit1")->text(), "486");
  EXPECT_EQ(f->windowTitle(), "Dimensioni massime");
  In<QLineEdit>(f, "Edit1")->setText("500abc");
  In<QLineEdit>(f, "Edit2")->setText("721");
  In<QPushButton>(f, "Button1")->click();
  EXPECT_FALSE(f->isVisible());
  // Only the leading digits of 500abc are stored.
  EXPECT_EQ(Configuration().PanelAlt, 500);
  // The typed width 721 is not taken: PanelLarg ends at 576 rather than 721.
  EXPECT_EQ(Configuration().PanelLarg, 576);
}

TEST_F(DialogWindows, SettingsKeepTypedTextAfterCancelAndStoreOnOk) {
  form->Action("Settings1")->trigger();
  SettingsWindow* f = form->SettingsPanel();
  ASSERT_TRUE(f->isVisible());
  EXPECT_EQ(In<QLineEdit>(f, "Edit2")->text(), "sqOW0012Q");
  EXPECT_TRUE(In<QPushButton>(f, "Button3")->isEnabled());  // the option picker ZetraOptionsDialog
  EXPECT_FALSE(In<QLineEdit>(f, "Edit1")->isEnabled());
  In<QLineEdit>(f, "Edit7")->setText("d:\\work\\proj1");
  // Button2 cancels: nothing is stored, yet the typed folder is still in the field when the window
  // opens again.
  In<QPushButton>(f, "Button2")->click();
  EXPECT_EQ(Configuration().HPanelWork, "");
  form->Action("Settings1")->trigger();
  EXPECT_EQ(In<QLineEdit>(f, "Edit7")->text(), "d:\\work\\proj1");
  // HPanel: the tool folder that holds exe/run.exe.
  prompter.files.push_back(FileChoice{true, {"/opt/tool/exe/run.exe"}, 1});
  In<QToolButton>(f, "SpeedButton4")->click();
  EXPECT_EQ(In<QLineEdit>(f, "Edit4")->text(), "/opt/tool");
  // Checking CheckBox1 enables Edit1, which starts disabled.
  In<QCheckBox>(f, "CheckBox1")->setChecked(true);
  EXPECT_TRUE(In<QLineEdit>(f, "Edit1")->isEnabled());
  // OK stores the fields: the working folder, the picked tool folder and the default-folder flag.
  In<QPushButton>(f, "Button1")->click();
  EXPECT_EQ(Configuration().ProgHPanel, "WORK::proj1:");
  EXPECT_EQ(Configuration().HPanel, "/opt/tool");
  EXPECT_TRUE(Configuration().IsDefaultDir);
}

TEST_F(DialogWindows, InformationShowsTheImageUsageOnFullAndEmptyImages) {
  // Information stays disabled until an image is opened and ApplyChanges enables the image
  // commands.
  EXPECT_FALSE(form->Action("Informacin1")->isEnabled());
  TTreeModel& tree = form->HETreeView1()->Items();
  Dir(tree, nullptr, "fw.bin");
  CurrentFirmware = new TFirmware;
  CurrentFirmware->FileName = "fw.bin";
  CurrentFirmware->Loaded = true;
  CurrentFirmware->FwType = 3;
  // The firmware's tree is the view's tree, so the nodes added further down are counted by the
  // information window.
  CurrentFirmware->Tree = &tree;
  CurrentFirmware->MhwStart = 0;
  CurrentFirmware->DirPos = 400;
  CurrentFirmware->FileTablePos = 1000;
  CurrentFirmware->FileTableListPos = 1000 + 20 * 4;
  CurrentFirmware->DirEntryCount = 2;
  form->ApplyChanges(OpenCommandChanges(true, 3, false, false, kInternalCompiler));
  ASSERT_TRUE(form->Action("ToolButton22")->isEnabled());
  form->Action("ToolButton22")->trigger();
  InformationWindow* f = form->InformationPanel();
  EXPECT_TRUE(f->isVisible());
  // An image with no files yet: every count and the pie start at zero.
  EXPECT_EQ(In<QLabel>(f, "Label7")->text(), "0 / 2  (0.00%)");
  EXPECT_EQ(In<QLabel>(f, "Label12")->text(), "0 / 400  (0.00%)");
  EXPECT_EQ(In<TSimplePie>(f, "SimplePie3")->Position(), 0);
  f->close();

  TTreeNode* root = tree.GetFirstNode();
  // Two directories with two 200-byte files each fill both counts, and their 800 bytes are twice
  // the 400 shown as the limit.
  for (const char* m : {"M1", "M2"}) {
    TTreeNode* mod = Dir(tree, root, m);
    FileOfSize(tree, mod, "a.pan", 200);
    FileOfSize(tree, mod, "b.pan", 200);
  }
  form->Action("Informacin1")->trigger();
  EXPECT_EQ(In<QLabel>(f, "Label7")->text(), "2 / 2  (100.00%)");
  EXPECT_EQ(In<QLabel>(f, "Label10")->text(), "4 / 4  (100.00%)");
  EXPECT_EQ(In<QLabel>(f, "Label12")->text().left(9), "800 / 400");
  for (const char* pie : {"SimplePie1", "SimplePie2"}) EXPECT_EQ(In<TSimplePie>(f, pie)->Position(), 100);
  EXPECT_EQ(In<TSimplePie>(f, "SimplePie3")->Position(), 100);  // 200 % is shown full
}

TEST_F(DialogWindows, FindSelectsTheNextMatchAndOpensFoundFiles) {
  TTreeModel& tree = form->HETreeView1()->Items();
  TTreeNode* root = Dir(tree, nullptr, "fw.bin");
  TTreeNode* menu = Dir(tree, root, "MENU");
  const std::string text = "Main MENU";
  TTreeNode* a =
      File(tree, menu, "menu.pan", PackBytes(reinterpret_cast<const std::uint8_t*>(text.data()), text.size()));
  TTreeNode* b = Dir(tree, root, "SUBMENU");
  CurrentFirmware = new TFirmware;
  CurrentFirmware->FileName = "fw.bin";
  CurrentFirmware->Loaded = true;
  form->ApplyChanges(OpenCommandChanges(true, 3, false, false, kInternalCompiler));
  std::vector<TTreeNode*> opened;
  form->OpenNodeEditor = [&](TTreeNode* n) { opened.push_back(n); };
  form->Action("Abrirresultadosdebusqueda1")->setChecked(true);

  ASSERT_TRUE(form->Action("ToolButton24")->isEnabled());
  form->Action("ToolButton24")->trigger();
  FindWindow* f = form->FindPanel();
  EXPECT_TRUE(f->isVisible());
  In<QLineEdit>(f, "Edit1")->setText("MENU");
  In<QRadioButton>(f, "RadioButton2")->setChecked(true);  // names only
  In<QPushButton>(f, "Button1")->click();
  // The name search finds the directory MENU first and then SUBMENU, whose name contains MENU.
  EXPECT_EQ(form->HETreeView1()->Selected(), menu);
  In<QPushButton>(f, "Button1")->click();
  EXPECT_EQ(form->HETreeView1()->Selected(), b);  // menu.pan's name is lower case: names compare exactly
  EXPECT_TRUE(opened.empty());                    // directories are selected, never opened
  In<QPushButton>(f, "Button1")->click();
  // Past the last match, a not-found message appears and the selection stays where it was.
  EXPECT_EQ(prompter.LastMessageId(), kMsgTextNotFound);
  EXPECT_EQ(form->HETreeView1()->Selected(), b);
  form->HETreeView1()->SetSelected(menu);
  In<QRadioButton>(f, "RadioButton3")->setChecked(true);  // contents only
  In<QLineEdit>(f, "Edit1")->setText("menu");
  In<QCheckBox>(f, "CheckBox1")->setChecked(false);
  // Return in the search field runs the search like Button1. With Abrirresultadosdebusqueda1
  // checked, the file found is handed to OpenNodeEditor.
  QTest::keyClick(In<QLineEdit>(f, "Edit1"), Qt::Key_Return);
  EXPECT_EQ(form->HETreeView1()->Selected(), a);
  EXPECT_EQ(opened, std::vector<TTreeNode*>{a});
  QTest::keyClick(In<QLineEdit>(f, "Edit1"), Qt::Key_Escape);
  EXPECT_FALSE(f->isVisible());
}

TEST_F(DialogWindows, AboutScrollsItsCreditsUntilOk) {
  ASSERT_TRUE(form->Action("HelpAboutItem")->isEnabled());
  form->Action("HelpAboutItem")->trigger();
  AboutWindow* f = form->AboutPanel();
  EXPECT_TRUE(f->isVisible());
  EXPECT_EQ(In<QLabel>(f, "Label6")->text(), "v3.81");
  EXPECT_EQ(f->windowTitle().toStdString(), Msg(50));
  // The credits scroll while the window shows, and OK stops them as it closes the window.
  EXPECT_TRUE(f->CreditsScrolling());
  In<QPushButton>(f, "Button1")->click();
  EXPECT_FALSE(f->CreditsScrolling());
  EXPECT_FALSE(f->isVisible());
}

// Checks the clamping, the fill direction and HalfShade on the rendered picture.
TEST(SimplePie, PositionIsKeptInRangeAndFillsTheTopFaceClockwiseFromTheLeft) {
  TSimplePie pie;
  // Every setter renders again, so the picture has this size before the probes.
  pie.resize(136, 89);
  pie.SetBasecolor(QColor(0, 0, 128));
  pie.SetUsedcolor(Qt::white);
  pie.SetPosition(150);
  EXPECT_EQ(pie.Position(), 100);
  pie.SetPosition(-5);
  EXPECT_EQ(pie.Position(), 0);
  // At 136 by 89, the top face is the rectangle (1, 1, 134, 76), centred at (68, 39). Both probes
  // lie 13 pixels above the centre, at x 34 and 102, well inside the ellipse, so antialiased edges
  // do not reach them.
  const int cy = (89 - 12) / 2;
  const QPoint upperLeft(136 / 4, cy - 12), upperRight(136 * 3 / 4, cy - 12);
  // After SetPosition(-5) the position is 0, so no used sector is drawn and the top face is all
  // base colour.
  EXPECT_EQ(pie.Picture().pixelColor(upperLeft), QColor(0, 0, 128));
  pie.SetPosition(25);  // from the left point up to the top
  // A span of -90 degrees from 180 covers only the upper-left quarter.
  EXPECT_EQ(pie.Picture().pixelColor(upperLeft), QColor(Qt::white));
  EXPECT_EQ(pie.Picture().pixelColor(upperRight), QColor(0, 0, 128));
  // At 100 the whole top face is drawn in the used colour.
  pie.SetPosition(100);
  EXPECT_EQ(pie.Picture().pixelColor(upperRight), QColor(Qt::white));
  // Each channel is halved with integer division.
  EXPECT_EQ(HalfShade(QColor(200, 100, 50)), QColor(100, 50, 25));
}

}  // namespace
}  // namespace vespera::ui
