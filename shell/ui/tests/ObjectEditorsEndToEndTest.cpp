// A user's round trip through the main window: open an image holding a
// palette, double-click it, change a colour, OK, Save, open the image
// again and find the change; a new palette from the Insert menu survives
// the same round trip.
#include <gtest/gtest.h>

#include <QAction>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QPushButton>
#include <QTest>

#include "base/messages/Prompter.h"
#include "base/testing/TestDir.h"
#include "firmware/pack/Pack.h"
#include "firmware/testing/TestImageBuilder.h"
#include "firmware/tree/TreeHelpers.h"
#include "objects/model/ObjectTemplates.h"
#include "objects/model/Palette.h"
#include "shell/ui/EditorDispatch.h"
#include "shell/ui/THETreeView.h"
#include "shell/ui/MainWindow.h"
#include "shell/ui/tests/MainWindowState.h"

namespace vespera::ui {
namespace {

using namespace vespera::ui::testing;

class ObjectEditorsEndToEnd : public ::testing::Test {
 protected:
  void SetUp() override {
    ResetWindowSettings();
    UseProgramFolder(folder.path() / "program");
    std::vector<std::uint8_t> palette(64);
    for (int k = 0; k < 16; ++k) palette[4 * k + 3] = 1;
    std::vector<testimage::TestModule> modules = testimage::SampleModules();
    modules[0].files.push_back({"colors.luz", PackBytes(palette.data(), palette.size())});
    testimage::ImageOptions options;
    options.spareFileEntries = 4;
    image = folder.path() / "sat.bin";
    testimage::BuildTestImage(2, modules, options).WriteTo(image);
    form = std::make_unique<MainWindow>();
    form->resize(1000, 700);
    form->show();
    ASSERT_TRUE(form->OpenFirmware(QString::fromStdString(image.string()), 2));
  }
  void TearDown() override { ReleaseWindow(form); }

  TTreeNode* Module() { return form->HETreeView1()->Items().GetFirstNode()->GetFirstChild(); }
  void DoubleClick(TTreeNode* node) {
    THETreeView* view = form->HETreeView1();
    view->scrollTo(view->ItemModel().IndexOf(node));
    QTest::mouseDClick(view->viewport(), Qt::LeftButton, {}, view->visualRect(view->ItemModel().IndexOf(node)).center());
  }
  std::unique_ptr<TMHWPalette> PaletteAfterReopening(const std::string& name) {
    EXPECT_TRUE(form->OpenFirmware(QString::fromStdString(image.string()), 2));
    return TMHWPalette::Create(FindSiblingNamed(Module()->GetFirstChild(), name));
  }

  TestDir folder{"objects_e2e"};
  std::filesystem::path image;
  std::unique_ptr<MainWindow> form;
  ScriptedPrompter prompter;
  ScopedPrompter installed{&prompter};
};

TEST_F(ObjectEditorsEndToEnd, APaletteColourEditedSavedAndReopened) {
  TTreeNode* node = FindSiblingNamed(Module()->GetFirstChild(), "colors.luz");
  ASSERT_NE(node, nullptr);
  DoubleClick(node);
  QMdiSubWindow* frame = form->MdiArea()->activeSubWindow();
  ASSERT_NE(frame, nullptr);
  EXPECT_TRUE(frame->windowTitle().startsWith("Color palette - "));
  prompter.colors = {0x336699u};
  QTest::mouseClick(frame->widget()->findChild<QWidget*>("Panel3"), Qt::LeftButton);
  frame->widget()->findChild<QPushButton*>("Button1")->click();
  ASSERT_TRUE(form->Action("Salva1")->isEnabled());
  form->Action("Salva1")->trigger();
  EXPECT_FALSE(form->Action("Salva1")->isEnabled());

  const auto palette = PaletteAfterReopening("colors.luz");
  ASSERT_NE(palette, nullptr);
  EXPECT_EQ(palette->Entries[2].R, 0x99);
  EXPECT_EQ(palette->Entries[2].G, 0x66);
  EXPECT_EQ(palette->Entries[2].B, 0x33);
  EXPECT_EQ(palette->Entries[2].Mode, 1);
}

TEST_F(ObjectEditorsEndToEnd, ANewPaletteFromTheInsertMenuIsSavedWithTheImage) {
  form->HETreeView1()->SetSelected(Module());
  form->UpdateActions();
  prompter.inputs = {std::string("fresh")};
  form->Action("NuovaIco1")->trigger();
  ASSERT_NE(form->MdiArea()->activeSubWindow(), nullptr);
  form->MdiArea()->activeSubWindow()->close();  // closed without a change: the template stays
  form->Action("Salva1")->trigger();
  const auto palette = PaletteAfterReopening("fresh.lut");
  ASSERT_NE(palette, nullptr);
  EXPECT_EQ(palette->Entries[15].G, TemplatePalette()[15].G);
}

}  // namespace
}  // namespace vespera::ui
