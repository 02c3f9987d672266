// Editors in the main window at a 1,280 × 1,024 screen: the panel editor,
// which wants more room than the area has, keeps its tools, tabs and OK in
// view and scrolls only its canvas; editors fit the area again when the
// main window shrinks or grows; the strings editor in Dutch fits at the
// default main-window size; a language switch gives every open editor its
// new texts and the room they need.
#include <gtest/gtest.h>

#include <QAction>
#include <QApplication>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QPushButton>
#include <QScreen>
#include <QScrollArea>
#include <QScrollBar>
#include <QTabWidget>
#include <QTimer>
#include <filesystem>
#include <fstream>
#include <unistd.h>

#include "base/messages/LangMessages.h"
#include "base/messages/MessageIds.h"
#include "base/messages/Prompter.h"
#include "base/testing/TestDir.h"
#include "firmware/fonts/MHWFont.h"
#include "firmware/image/TFirmware.h"
#include "firmware/pack/Pack.h"
#include "firmware/testing/TreeFixture.h"
#include "objects/model/testing/GeneratedPanels.h"
#include "objects/model/testing/PanelTestPictures.h"
#include "objects/model/tests/ObjectBuilders.h"
#include "shell/core/Language.h"
#include "shell/ui/EditorDispatch.h"
#include "shell/ui/THETreeView.h"
#include "shell/ui/MainWindow.h"
#include "shell/ui/tests/MainWindowState.h"
#include "uikit/EditorWindow.h"

namespace vespera::ui {
namespace {

using namespace vespera::ui::testing;

// The screen of this program, set before the application starts: 1,280 × 1,024.
struct ScreenConfig {
  ScreenConfig() {
    std::ofstream(file) << R"({"screens": [{"name": "Screen1280", "x": 0, "y": 0, "width": 1280, "height": 1024,)"
                        << R"( "logicalDpi": 96, "logicalBaseDpi": 96, "dpr": 1}]})";
    qputenv("QT_QPA_PLATFORM", QByteArray("offscreen:configfile=") + QByteArray::fromStdString(file.string()));
  }
  ~ScreenConfig() {
    std::error_code ec;
    std::filesystem::remove(file, ec);
  }
  std::filesystem::path file =
      std::filesystem::temp_directory_path() / ("vespera_screen_1280_" + std::to_string(::getpid()) + ".json");
};
const ScreenConfig kScreen;

std::vector<std::uint8_t> Packed(const std::vector<std::uint8_t>& plain) { return PackBytes(plain.data(), plain.size()); }

class EditorPlacement : public ::testing::Test {
 protected:
  void SetUp() override {
    ResetWindowSettings();
    UseProgramFolder(folder.path());
    form = std::make_unique<MainWindow>();
    // The image's font table, which the main window owns and frees.
    FontTable = new TMHWFont(fixtures::SolidLetterFonts());
    TTreeModel& tree = form->HETreeView1()->Items();
    TTreeNode* root = Dir(tree, nullptr, "fw.bin");
    TTreeNode* module = Dir(tree, root, "MENUS");
    palette = File(tree, module, "MAIN.lut", Packed(testobjects::PaletteBytes()), 3);
    panel = File(tree, module, "menu1.pan", Packed(fixtures::GeneratedPanel(1, {12, true})), 5);
    strings = File(tree, module, "menu.mpg", Packed(testobjects::StringsBytes({"one", "two"}, false)), 6);
    delete CurrentFirmware;
    CurrentFirmware = new TFirmware;
    CurrentFirmware->FileName = "fw.bin";
    CurrentFirmware->Loaded = true;
  }
  void TearDown() override {
    if (form)
      for (EditorWindow* w : form->Editors().Windows()) w->SetModificado(false);
    ReleaseWindow(form);
    ResetMessagesToDefaults();
  }
  QMdiSubWindow* Open(TTreeNode* node) {
    form->Editors().AbreHijo(node);
    QApplication::processEvents();
    return form->MdiArea()->activeSubWindow();
  }
  // The part of the editors' area that is on the screen, in its viewport's coordinates.
  QRect Room() {
    QWidget* viewport = form->MdiArea()->viewport();
    return viewport->rect() &
           form->screen()->availableGeometry().translated(-viewport->mapToGlobal(QPoint(0, 0)));
  }
  // The Dutch texts, as the language file gives them.
  static std::map<std::string, std::string> Dutch() {
    return shell::LoadLanguageFile(VESPERA_TEST_SOURCE_DIR "/data/INIs", "Dutch");
  }

  TestDir folder{"placement"};
  std::unique_ptr<MainWindow> form;
  // True when `control` is shown whole: inside the frame's scroll area's
  // view (no scrolling needed to reach it) and inside the room.
  bool WholeInView(QMdiSubWindow& frame, QWidget& control) {
    if (!control.isVisible()) return false;
    auto* scroll = frame.widget()->findChild<QScrollArea*>("EditorScroll");
    if (!scroll) return false;
    const QRect inScroll(control.mapTo(scroll->viewport(), QPoint(0, 0)), control.size());
    const QRect inArea(control.mapTo(form->MdiArea()->viewport(), QPoint(0, 0)), control.size());
    return scroll->viewport()->rect().contains(inScroll) && Room().contains(inArea);
  }

  TTreeNode* palette = nullptr;
  TTreeNode* panel = nullptr;
  TTreeNode* strings = nullptr;
  ScriptedPrompter prompter;
  ScopedPrompter installed{&prompter};
};

TEST_F(EditorPlacement, TheScreenIsTheOneOfThisProgram) {
  EXPECT_EQ(QApplication::primaryScreen()->geometry(), QRect(0, 0, 1280, 1024));
}

// The panel editor wants more room than the area has: its tools, property
// tabs and OK and Cancel stay whole and in view, and only the canvas
// scrolls. At the screen's full size and at a main window as low as a
// 1,366 × 768 screen gives, in English and in Dutch (longer texts).
TEST_F(EditorPlacement, ThePanelEditorKeepsItsToolsInViewAndScrollsOnlyTheCanvas) {
  const struct {
    QSize window;  // empty: maximized
    bool dutch;
  } cases[] = {{{}, false}, {{}, true}, {{1280, 768}, false}, {{1280, 768}, true}};
  for (const auto& c : cases) {
    const std::string name = (c.window.isEmpty() ? std::string("maximized") : std::string("1280x768")) +
                             (c.dutch ? ", Dutch" : ", English");
    ResetMessagesToDefaults();
    if (c.dutch) Dutch();
    if (c.window.isEmpty()) {
      form->showMaximized();
    } else {
      form->showNormal();
      form->resize(c.window);
      form->move(0, 0);
    }
    QApplication::processEvents();
    QMdiSubWindow* frame = Open(panel);
    ASSERT_NE(frame, nullptr) << name;
    QApplication::processEvents();
    const QRect room = Room();
    EXPECT_TRUE(room.contains(frame->geometry())) << name;
    // The window as a whole never scrolls: only its canvas does.
    auto* scroll = frame->widget()->findChild<QScrollArea*>("EditorScroll");
    ASSERT_NE(scroll, nullptr);
    EXPECT_FALSE(scroll->horizontalScrollBar()->isVisible()) << name;
    EXPECT_FALSE(scroll->verticalScrollBar()->isVisible()) << name;
    auto* tabs = frame->widget()->findChild<QTabWidget*>("PageControl1");
    ASSERT_NE(tabs, nullptr);
    for (int page = 0; page < tabs->count(); ++page) {
      tabs->setCurrentIndex(page);
      QApplication::processEvents();
      std::vector<QWidget*> tools = {tabs};
      for (const char* tool : {"GroupBox8", "Label2", "ComboBox1", "Button3", "Button7", "GroupBox6", "ComboBox19",
                               "Button1", "Button2"})
        tools.push_back(frame->widget()->findChild<QWidget*>(tool));
      // At the full screen there is room for the whole panel too.
      if (c.window.isEmpty()) tools.push_back(frame->widget()->findChild<QWidget*>("Image1"));
      for (QWidget* control : tabs->currentWidget()->findChildren<QWidget*>())
        if (control->isVisible()) tools.push_back(control);
      for (QWidget* tool : tools) {
        ASSERT_NE(tool, nullptr) << name;
        EXPECT_TRUE(WholeInView(*frame, *tool))
            << name << ": " << tool->objectName().toStdString() << " on page " << page << " is not whole in view";
      }
    }
    form->Editors().DestroyAll();
  }
}

// The main window shrinks to 800 × 600: every editor fits the smaller area
// again, inside it; when the window grows again, they take the size they
// opened with.
TEST_F(EditorPlacement, EditorsFitTheAreaAgainWhenTheMainWindowShrinksAndGrows) {
  form->showMaximized();
  QApplication::processEvents();
  std::vector<std::pair<QMdiSubWindow*, QSize>> opened;
  for (TTreeNode* node : {strings, palette, panel}) {
    QMdiSubWindow* frame = Open(node);
    ASSERT_NE(frame, nullptr);
    opened.emplace_back(frame, frame->size());
  }
  form->showNormal();
  form->resize(800, 600);
  form->move(0, 0);
  QApplication::processEvents();
  const QRect small = Room();
  ASSERT_LT(small.width(), 800);
  for (const auto& [frame, size] : opened)
    EXPECT_TRUE(small.contains(frame->geometry())) << frame->widget()->objectName().toStdString();
  form->showMaximized();
  QApplication::processEvents();
  for (const auto& [frame, size] : opened) EXPECT_EQ(frame->size(), size) << frame->widget()->objectName().toStdString();
}

TEST_F(EditorPlacement, TheStringsEditorFitsInDutchAndTakesASwitchToDutch) {
  // The default main-window size.
  form->resize(1100, 640);
  form->show();
  QApplication::processEvents();
  const struct {
    bool dutchBeforeOpening;
  } cases[] = {{true}, {false}};
  for (const auto& c : cases) {
    ResetMessagesToDefaults();
    if (c.dutchBeforeOpening) Dutch();
    QMdiSubWindow* frame = Open(strings);
    ASSERT_NE(frame, nullptr);
    if (!c.dutchBeforeOpening) {
      form->LoadLanguage = [](int) { return Dutch(); };
      QAction* slot = form->Action("N81");
      slot->setEnabled(true);
      slot->trigger();
    }
    QApplication::processEvents();
    auto* button = frame->widget()->findChild<QPushButton*>("BitBtn2");
    ASSERT_NE(button, nullptr);
    EXPECT_EQ(button->text(), "Nieuwe tekenreeks");
    EXPECT_GE(button->width(), button->sizeHint().width()) << "the caption is cut; Dutch before opening: " << c.dutchBeforeOpening;
    const QRect room = Room();
    EXPECT_TRUE(room.contains(frame->geometry()));
    // Every button of the window, "Import from file..." among them, is whole and in view.
    for (QAbstractButton* b : frame->widget()->findChildren<QAbstractButton*>()) {
      if (!b->isVisible()) continue;
      EXPECT_GE(b->width(), b->sizeHint().width()) << b->objectName().toStdString();
      EXPECT_TRUE(WholeInView(*frame, *b)) << b->objectName().toStdString();
    }
    form->Editors().DestroyAll();
  }
}

TEST_F(EditorPlacement, TheRuleDesignerTakesTheLanguageOfTheCheckedSlot) {
  const std::filesystem::path rules = shell::Folders().HighlightersDir;
  std::filesystem::create_directories(rules);
  for (const char* name : {"VesperaQuillet.hgl", "Quillet.hgl", "Zetra.hgl"})
    std::filesystem::copy_file(std::filesystem::path(VESPERA_TEST_SOURCE_DIR "/data/Highlighters") / name, rules / name,
                               std::filesystem::copy_options::overwrite_existing);
  form->LoadLanguage = [](int) { return Dutch(); };
  QAction* slot = form->Action("N81");
  slot->setEnabled(true);
  slot->trigger();
  QString title;
  QString ok;
  QTimer::singleShot(0, [&] {
    if (QWidget* designer = QApplication::activeModalWidget()) {
      title = designer->windowTitle();
      if (auto* button = designer->findChild<QPushButton*>("ButtonOK")) ok = button->text();
      designer->close();
    }
  });
  form->Action("ModificaColorazione1")->trigger();
  EXPECT_EQ(title, "Kleuring bewerken");
  EXPECT_EQ(ok, QString::fromStdString(Msg(kMsgOk)));
}

}  // namespace
}  // namespace vespera::ui
