// A user's round trip through the main window: open an image holding a
// palette, double-click it, change a colour, OK, Save, open the image
// again and find the change; a new palette from the Insert menu survives
// the same round trip. Save As with an edit shown but not yet stored asks
// about it first, as Open does.
#include <gtest/gtest.h>

#include <QAction>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QPushButton>
#include <QTest>
#include <filesystem>

#include "base/messages/LangMessages.h"
#include "base/messages/MessageIds.h"
#include "base/messages/Prompter.h"
#include "base/testing/TestDir.h"
#include "firmware/pack/Pack.h"
#include "firmware/testing/TestImageBuilder.h"
#include "firmware/tree/TreeHelpers.h"
#include "objects/model/ObjectTemplates.h"
#include "objects/model/Palette.h"
#include "objects/model/Strings.h"
#include "objects/ui/StringsEditorWindow.h"
#include "shell/ui/EditorDispatch.h"
#include "shell/ui/THETreeView.h"
#include "shell/ui/MainWindow.h"
#include "shell/ui/tests/MainWindowState.h"
#include "shell/ui/tests/SampleImageWindow.h"
#include "uikit/Latin1TextEdit.h"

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

// " Unstored" typed into the strings editor and not yet OK'd: Save As asks
// the editor's "Save changes?" before it writes. Yes stores the text into
// the tree first, so the saved image holds it; No saves the image without
// it and the editor keeps showing it, still to be stored; Cancel writes no
// file. The same question, the same answers, through Save As and Save.
TEST(SaveWithAnEditorsEdit, AsksAboutTheEditFirstAsOpenDoes) {
  const struct {
    const char* name;
    const char* command;
    Answer answer;
    bool written;         // a file was written
    bool savedHoldsEdit;  // the saved image holds " Unstored"
  } cases[] = {
      {"Save As, Yes", "FileSaveAsItem", Answer::Yes, true, true},
      {"Save As, No", "FileSaveAsItem", Answer::No, true, false},
      {"Save As, Cancel", "FileSaveAsItem", Answer::Cancel, false, false},
      {"Save, Yes", "Salva1", Answer::Yes, true, true},
      {"Save, Cancel", "Salva1", Answer::Cancel, false, false},
  };
  for (const auto& c : cases) {
    ScriptedPrompter prompter;
    ScopedPrompter installed{&prompter};
    SampleImageWindow sample;
    std::string error;
    ASSERT_TRUE(sample.Open(&error)) << error;
    MainWindow& form = *sample.form;
    form.show();
    TTreeNode* node = sample.File("MENUS", "menu.mpg");
    ASSERT_NE(node, nullptr);
    const auto before = TMHWStringsList::Create(node);
    ASSERT_NE(before, nullptr);
    const std::string first = before->Strings.at(0);
    QMdiSubWindow* frame = sample.OpenEditor(node);
    ASSERT_NE(frame, nullptr) << c.name;
    auto* editor = qobject_cast<StringsEditorWindow*>(frame->widget());
    ASSERT_NE(editor, nullptr) << c.name;
    auto* memo = editor->findChild<Latin1TextEdit*>("Memo1");
    ASSERT_NE(memo, nullptr);
    memo->moveCursor(QTextCursor::End);
    QTest::keyClicks(memo, " Unstored");
    const QString shown = memo->toPlainText();
    ASSERT_TRUE(shown.endsWith(" Unstored")) << c.name;

    // Save is enabled by a change elsewhere in the image.
    form.SetModified(true);
    const std::filesystem::path target =
        std::string(c.command) == "Salva1" ? sample.Folder() / "sample.bin" : sample.Folder() / "saved.bin";
    const auto writtenBefore =
        std::filesystem::exists(target) ? std::filesystem::last_write_time(target) : std::filesystem::file_time_type();
    prompter.answers = {c.answer};
    prompter.files = {FileChoice{true, {target.string()}, 1}};
    form.Action(c.command)->trigger();
    QApplication::processEvents();

    // The editor's own question, first: its caption, LF, CR, "Save changes?".
    ASSERT_FALSE(prompter.asked.empty()) << c.name;
    EXPECT_EQ(prompter.asked[0].text, editor->CaptionText().toStdString() + "\n\r" + Msg(kMsgSaveChanges)) << c.name;
    const bool written = std::filesystem::exists(target) &&
                         (std::string(c.command) == "FileSaveAsItem" ||
                          std::filesystem::last_write_time(target) != writtenBefore);
    EXPECT_EQ(written, c.written) << c.name;
    // The editor stays open with the text it shows, stored or still to be stored.
    EXPECT_EQ(memo->toPlainText(), shown) << c.name;
    EXPECT_EQ(editor->Modificado(), c.answer != Answer::Yes) << c.name;
    if (!c.written) {
      EXPECT_TRUE(form.IsModified()) << c.name;
      continue;
    }
    EXPECT_FALSE(form.IsModified()) << c.name;
    form.Editors().DestroyAll();
    ASSERT_TRUE(form.OpenFirmware(QString::fromStdString(target.string()), 1)) << c.name;
    const auto saved = TMHWStringsList::Create(sample.File("MENUS", "menu.mpg"));
    ASSERT_NE(saved, nullptr) << c.name;
    EXPECT_EQ(saved->Strings.at(0), c.savedHoldsEdit ? first + " Unstored" : first) << c.name;
  }
}

}  // namespace
}  // namespace vespera::ui
