// Editors in the main window at a 1,280 × 1,024 screen: the panel editor,
// which wants more room than the area has, keeps its tools, tabs and OK in
// view and scrolls only its canvas, and in an area as narrow as a 1,024 ×
// 768 screen gives keeps its tabs in view with the command bar as a page; editors fit the area again when the
// main window shrinks or grows; the strings editor in Dutch fits at the
// default main-window size; a language switch gives every open editor its
// new texts and the room they need; at the main window's size where no
// window manager maximises it, every editor keeps its button row in view;
// with the tree pane widened (an HDL branch open), every editor keeps
// every control in view (the panel editor and the still viewer in French
// and Dutch too); on small screens, in every language, every editor keeps
// every button, field and tab in view.
#include <gtest/gtest.h>

#include <QAction>
#include <QApplication>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QMenu>
#include <QMenuBar>
#include <QPushButton>
#include <QScreen>
#include <QScrollArea>
#include <QScrollBar>
#include <QSplitter>
#include <QStyle>
#include <QTabBar>
#include <QTabWidget>
#include <QTimer>
#include <algorithm>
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
#include "shell/core/Configuration.h"
#include "shell/core/Language.h"
#include "shell/ui/EditorDispatch.h"
#include "shell/ui/THETreeView.h"
#include "shell/ui/MainWindow.h"
#include "shell/ui/tests/MainWindowState.h"
#include "shell/ui/tests/SampleImageWindow.h"
#include "uikit/EditorWindow.h"
#include "uikit/HexView.h"
#include "uikit/testing/OffscreenScreens.h"
#include "uikit/testing/ControlsInView.h"

namespace vespera::ui {
namespace {

using namespace vespera::ui::testing;

// The screen of this program, set before the application starts: 1,280 × 1,024.
const testing::OffscreenScreens kScreen{"vespera_screen_1280", {{"Screen1280", 0, 0, 1280, 1024}}};

std::vector<std::uint8_t> Packed(const std::vector<std::uint8_t>& plain) {
  return PackBytes(plain.data(), plain.size());
}

class EditorPlacement : public ::testing::Test {
 protected:
  void SetUp() override {
    ResetWindowSettings();
    UseProgramFolder(folder.path());
    form = std::make_unique<MainWindow>();
    // The image's font table, as an opened image gives it.
    fonts = std::make_unique<TMHWFont>(fixtures::SolidLetterFonts());
    FontTable = fonts.get();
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
    if (FontTable == fonts.get()) FontTable = nullptr;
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
    return viewport->rect() & form->screen()->availableGeometry().translated(-viewport->mapToGlobal(QPoint(0, 0)));
  }
  // The Dutch texts, as the language file gives them.
  static std::map<std::string, std::string> Dutch() {
    return shell::LoadLanguageFile(VESPERA_TEST_SOURCE_DIR "/data/INIs", "Dutch");
  }

  TestDir folder{"placement"};
  std::unique_ptr<TMHWFont> fonts;
  std::unique_ptr<MainWindow> form;
  // True when `control` is shown whole: nothing of it clipped by the frame's
  // scroll area (no scrolling needed to reach it), the frame or the area,
  // and inside the room.
  bool WholeInView(QMdiSubWindow& frame, QWidget& control) {
    if (!control.isVisible() || !frame.isAncestorOf(&control)) return false;
    const QRect inArea(control.mapTo(form->MdiArea()->viewport(), QPoint(0, 0)), control.size());
    return Unclipped(control, *form->MdiArea()) && Room().contains(inArea);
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
    const std::string name =
        (c.window.isEmpty() ? std::string("maximized") : std::string("1280x768")) + (c.dutch ? ", Dutch" : ", English");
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
      for (const char* tool :
           {"GroupBox8", "Label2", "ComboBox1", "Button3", "Button7", "GroupBox6", "ComboBox19", "Button1", "Button2"})
        tools.push_back(frame->widget()->findChild<QWidget*>(tool));
      // At the full screen there is room for the whole panel too.
      if (c.window.isEmpty()) tools.push_back(frame->widget()->findChild<QWidget*>("Image1"));
      QWidget* sheet = tabs->currentWidget()->findChild<QWidget*>(QString("TabSheet%1").arg(page + 1));
      ASSERT_NE(sheet, nullptr);
      for (QWidget* control : sheet->findChildren<QWidget*>())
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

// At the size a window system that does not maximise it gives the main
// window of a 1,024 × 768 screen (682 × 512) the area is too narrow for
// the property tabs beside the canvas: they stand below it, with the
// command bar as their first page (named like the main window's Edit
// menu), so that the tab bar and the page shown, OK and Cancel, stay in
// view while the canvas and each page scroll on their own and the window
// as a whole never does. In English and in Dutch (longer texts).
TEST_F(EditorPlacement, AtTheDefaultWindowOfA1024x768ScreenThePropertyTabsStayInView) {
  for (const bool dutch : {false, true}) {
    const std::string name = dutch ? "Dutch" : "English";
    ResetMessagesToDefaults();
    if (dutch) {
      form->LoadLanguage = [](int) { return Dutch(); };
      QAction* slot = form->Action("N81");
      slot->setEnabled(true);
      slot->trigger();
    }
    form->showNormal();
    form->resize(682, 512);
    form->move(0, 0);
    QApplication::processEvents();
    ASSERT_EQ(form->size(), QSize(682, 512));
    QMdiSubWindow* frame = Open(panel);
    ASSERT_NE(frame, nullptr) << name;
    QApplication::processEvents();
    EXPECT_TRUE(Room().contains(frame->geometry())) << name;
    QWidget* window = frame->widget();
    auto* scroll = window->findChild<QScrollArea*>("EditorScroll");
    ASSERT_NE(scroll, nullptr);
    EXPECT_FALSE(scroll->horizontalScrollBar()->isVisible()) << name << ": the window scrolls sideways";
    EXPECT_FALSE(scroll->verticalScrollBar()->isVisible()) << name << ": the window scrolls";
    // The canvas gives way: it scrolls, in view.
    auto* canvas = window->findChild<QScrollArea*>("ScrollBox1");
    ASSERT_NE(canvas, nullptr);
    EXPECT_TRUE(WholeInView(*frame, *canvas)) << name;
    EXPECT_TRUE(canvas->verticalScrollBar()->isVisible()) << name << ": the panel is higher than the canvas shows";
    auto* tabs = window->findChild<QTabWidget*>("PageControl1");
    ASSERT_NE(tabs, nullptr);
    ASSERT_EQ(tabs->count(), 4) << name;
    EXPECT_GT(tabs->mapTo(window, QPoint(0, 0)).y(), canvas->mapTo(window, QPoint(0, 0)).y()) << name;
    QWidget* bar = window->findChild<QWidget*>("GroupBox8");
    ASSERT_NE(bar, nullptr);
    EXPECT_TRUE(tabs->widget(0)->isAncestorOf(bar)) << name << ": the command bar is no page of the tabs";
    EXPECT_EQ(tabs->tabText(0), form->Menu("Edicin1")->title().remove('&')) << name;
    EXPECT_EQ(tabs->tabText(1), QString::fromStdString(Msg(kMsgPanelTab))) << name;
    for (int page = 0; page < tabs->count(); ++page) {
      tabs->setCurrentIndex(page);
      QApplication::processEvents();
      const std::string at = name + ", page " + std::to_string(page);
      QTabBar* tabBar = tabs->tabBar();
      EXPECT_TRUE(WholeInView(*frame, *tabBar)) << at << ": the tabs are not in view";
      for (int t = 0; t < tabBar->count(); ++t)
        EXPECT_TRUE(tabBar->rect().contains(tabBar->tabRect(t))) << at << ": tab " << t << " is cut";
      // The page shows a fair part of itself at once; the rest scrolls in it.
      auto* shown = qobject_cast<QScrollArea*>(tabs->currentWidget());
      ASSERT_NE(shown, nullptr) << at;
      EXPECT_TRUE(WholeInView(*frame, *shown)) << at;
      EXPECT_GE(shown->viewport()->height(), 120) << at;
      EXPECT_FALSE(shown->horizontalScrollBar()->isVisible()) << at << ": the page is cut at the right";
      const char* firstField[] = {"ComboBox1", "Edit3", "ComboBox10", "ComboBox8"};
      QWidget* first = window->findChild<QWidget*>(firstField[page]);
      ASSERT_NE(first, nullptr) << at;
      EXPECT_TRUE(WholeInView(*frame, *first)) << at << ": " << first->objectName().toStdString();
    }
    for (const char* button : {"Button1", "Button2"}) {
      QWidget* b = window->findChild<QWidget*>(button);
      ASSERT_NE(b, nullptr);
      EXPECT_TRUE(WholeInView(*frame, *b)) << name << ": " << button;
    }
    // Grown again, the tabs go back beside the canvas and the bar below it.
    form->showMaximized();
    QApplication::processEvents();
    EXPECT_EQ(tabs->count(), 3) << name;
    EXPECT_FALSE(tabs->isAncestorOf(bar)) << name;
    EXPECT_TRUE(WholeInView(*frame, *bar)) << name;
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
  for (const auto& [frame, size] : opened)
    EXPECT_EQ(frame->size(), size) << frame->widget()->objectName().toStdString();
}

TEST_F(EditorPlacement, TheStringsEditorFitsInDutchAndTakesASwitchToDutch) {
  // The default main-window size.
  form->resize(1100, 640);
  form->show();
  QApplication::processEvents();
  const struct { bool dutchBeforeOpening; } cases[] = {{true}, {false}};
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
    EXPECT_GE(button->width(), button->sizeHint().width())
        << "the caption is cut; Dutch before opening: " << c.dutchBeforeOpening;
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

// The size a window system that does not maximise the main window gives it
// (two thirds of the screen each way, Qt's default): 853 × 682 on a
// 1,280 × 1,024 screen, 910 × 512 on a 1,366 × 768 one, 682 × 512 on a
// 1,024 × 768 one. At each, in English
// and in Dutch, every editor keeps its button row (OK, Cancel and its main
// actions) whole and in view with no button's text cut, its content needs
// no scrolling sideways (nothing is cut at the right), and the panel
// editor's property tabs are whole.
TEST(EditorButtonRows, StayInViewAtTheProgramsDefaultSizesInEnglishAndDutch) {
  const QSize screens[] = {{1280, 1024}, {1366, 768}, {1024, 768}};
  const struct {
    const char* name;
    const char* module;
    const char* file;
    bool hex;
    // Where its buttons are: the button row, or (the script editor) the
    // bar between its text and its messages, which scroll on their own.
    const char* row = "ButtonRow";
  } editors[] = {
      {"text strings", "MENUS", "menu.mpg", false},  {"panel", "MENUS", "menu1.paz", false},
      {"class", "boot", "counter.clz", false},       {"hex", "MENUS", "menu.mpg", true},
      {"palette", "MENUS", "colors.luz", false},     {"image", "MENUS", "logo.imz", false},
      {"icon library", "MENUS", "icons.icz", false}, {"script", "boot", "start.cpz", false, "Panel1"},
      {"application", "MENUS", "MENUS.app", false},  {"still", "MENUS", "back.fnu", false},
  };
  ScriptedPrompter prompter;
  ScopedPrompter installed{&prompter};
  for (const bool dutch : {false, true}) {
    vespera::ui::testing::SampleImageWindow sample;
    std::string error;
    ASSERT_TRUE(sample.Open(&error)) << error;
    MainWindow& form = *sample.form;
    if (dutch) {
      form.LoadLanguage = [](int) { return shell::LoadLanguageFile(VESPERA_TEST_SOURCE_DIR "/data/INIs", "Dutch"); };
      QAction* slot = form.Action("N81");
      slot->setEnabled(true);
      slot->trigger();
    }
    for (const QSize screen : screens) {
      const QSize size(screen.width() * 2 / 3, screen.height() * 2 / 3);
      form.showNormal();
      form.resize(size);
      form.move(0, 0);
      QApplication::processEvents();
      ASSERT_EQ(form.size(), size);
      QWidget* viewport = form.MdiArea()->viewport();
      const QRect room = viewport->rect();
      for (const auto& e : editors) {
        const std::string name = std::string(e.name) + " at " + std::to_string(size.width()) + "x" +
                                 std::to_string(size.height()) + (dutch ? ", Dutch" : ", English");
        QMdiSubWindow* frame = sample.OpenEditor(sample.File(e.module, e.file), e.hex);
        ASSERT_NE(frame, nullptr) << name;
        QApplication::processEvents();
        EXPECT_TRUE(room.contains(frame->geometry())) << name;
        QWidget* window = frame->widget();
        auto* scroll = window->findChild<QScrollArea*>("EditorScroll");
        ASSERT_NE(scroll, nullptr) << name;
        EXPECT_FALSE(scroll->horizontalScrollBar()->isVisible()) << name << ": cut at the right";
        QWidget* row = window->findChild<QWidget*>(e.row);
        ASSERT_NE(row, nullptr) << name;
        if (std::string(e.row) == "ButtonRow") {
          EXPECT_FALSE(scroll->isAncestorOf(row)) << name << ": the button row scrolls";
        }
        // Whole: nothing of it clipped by the frame, the area or a scroll area.
        const auto whole = [&](QWidget* w) {
          return w->isVisible() && Unclipped(*w, *form.MdiArea()) &&
                 room.contains(QRect(w->mapTo(viewport, QPoint(0, 0)), w->size()));
        };
        const QList<QAbstractButton*> buttons = row->findChildren<QAbstractButton*>();
        EXPECT_FALSE(buttons.isEmpty()) << name;
        for (QAbstractButton* b : buttons) {
          if (!b->isVisibleTo(window)) continue;
          const std::string button =
              name + ", " + b->objectName().toStdString() + " \"" + b->text().toStdString() + "\"";
          EXPECT_TRUE(whole(b)) << button << " is not whole in view";
          EXPECT_TRUE(CaptionFits(*b)) << button << ": its text is cut";
        }
        if (auto* tabs = window->findChild<QTabWidget*>("PageControl1")) {
          QTabBar* bar = tabs->tabBar();
          EXPECT_TRUE(Unclipped(*bar, *form.MdiArea())) << name << ": the tabs are cut";
          for (int t = 0; t < bar->count(); ++t)
            EXPECT_TRUE(bar->rect().contains(bar->tabRect(t))) << name << ": tab " << t << " is cut";
        }
        form.Editors().DestroyAll();
        QApplication::processEvents();
      }
    }
  }
  ResetMessagesToDefaults();
}

// The editors of the sample image, each with the file it opens.
struct SampleEditor {
  const char* name;
  const char* module;
  const char* file;
  bool hex = false;  // the hex editor, unpacked
};
constexpr SampleEditor kSampleEditors[] = {
    {"palette", "MENUS", "colors.luz"},    {"image", "MENUS", "logo.imz"},     {"icon library", "MENUS", "icons.icz"},
    {"text strings", "MENUS", "menu.mpg"}, {"hex", "MENUS", "menu.mpg", true}, {"panel", "MENUS", "menu1.paz"},
    {"class", "boot", "counter.clz"},      {"script", "boot", "start.cpz"},    {"application", "MENUS", "MENUS.app"},
    {"still", "MENUS", "back.fnu"},
};

// Where the main window stands: its size and its tree pane's width, 177
// pixels as it opens, 279 when it widened to an HDL branch.
struct AreaCase {
  QSize window;
  int tree = 177;
  std::string Name() const {
    return std::to_string(window.width()) + "x" + std::to_string(window.height()) + " with a " + std::to_string(tree) +
           "-px tree pane";
  }
};

void ShowAt(MainWindow& form, const AreaCase& at) {
  form.showNormal();
  form.resize(at.window);
  form.move(0, 0);
  QApplication::processEvents();
  auto* splitter = form.findChild<QSplitter*>("Splitter1");
  ASSERT_NE(splitter, nullptr);
  const QList<int> sizes = splitter->sizes();
  splitter->setSizes({at.tree, sizes[0] + sizes[1] - at.tree});
  QApplication::processEvents();
  ASSERT_EQ(splitter->sizes()[0], at.tree);
}

// What a user of `frame`'s editor finds out of view: the window outside the
// editors' area, its menus or its OK and Cancel out of view as it opens, and
// the faults of ControlsOutOfView.
std::vector<std::string> EditorFaults(MainWindow& form, QMdiSubWindow& frame) {
  std::vector<std::string> faults;
  // As the user sees it: a layout that changed posts a request to the layout around it.
  for (int pass = 0; pass < 3; ++pass) QApplication::processEvents();
  QWidget* viewport = form.MdiArea()->viewport();
  const QRect room =
      viewport->rect() & form.screen()->availableGeometry().translated(-viewport->mapToGlobal(QPoint(0, 0)));
  if (!room.contains(frame.geometry())) faults.push_back("the window reaches outside the editors' area");
  QWidget* window = frame.widget();
  auto* scroll = window->findChild<QScrollArea*>("EditorScroll");
  for (auto* menus : window->findChildren<QMenuBar*>())
    if (scroll && scroll->isAncestorOf(menus)) faults.push_back("its menus scroll with the content");
  for (const char* name : {"Button1", "Button2"}) {
    auto* button = window->findChild<QAbstractButton*>(name);
    if (button && button->isVisible() &&
        !(Unclipped(*button, *viewport) && room.contains(QRect(button->mapTo(viewport, QPoint(0, 0)), button->size()))))
      faults.push_back(std::string(name) + " is not in view as the window opens");
  }
  for (std::string& fault : ControlsOutOfView(frame, *form.MdiArea(), room)) faults.push_back(std::move(fault));
  return faults;
}

// The program's texts in `language`, switched to as the user switches them.
void UseLanguage(MainWindow& form, const std::string& language) {
  form.LoadLanguage = [language](int) {
    return shell::LoadLanguageFile(VESPERA_TEST_SOURCE_DIR "/data/INIs", language);
  };
  QAction* slot = form.Action("N81");
  slot->setEnabled(true);
  slot->trigger();
}

// Each sample editor `wanted` takes, opened in turn in the window as it is
// shown: every fault of its placement and controls is a failure named by the
// editor and `where`.
template <typename Wanted>
void ExpectEditorsInView(SampleImageWindow& sample, const std::string& where, Wanted wanted) {
  MainWindow& form = *sample.form;
  for (const SampleEditor& e : kSampleEditors) {
    if (!wanted(e)) continue;
    const std::string name = std::string(e.name) + where;
    QMdiSubWindow* frame = sample.OpenEditor(sample.File(e.module, e.file), e.hex);
    ASSERT_NE(frame, nullptr) << name;
    for (const std::string& fault : EditorFaults(form, *frame)) ADD_FAILURE() << name << ": " << fault;
    form.Editors().DestroyAll();
    QApplication::processEvents();
  }
}

// In an editors' area narrowed by a tree pane widened to an HDL branch, and
// in the areas of the main window's default sizes on 1,024 × 768 and
// 1,366 × 768 screens and of its size at start (1,100 × 640), every editor
// lies inside the area with its menus, OK and Cancel in view as it opens,
// and every button and labelled field, on every page, is reached whole
// without scrolling sideways; the panel editor as a whole never scrolls. Where the
// room allows (the area of 682 × 512 with the tree pane as it opens), the
// palette shows its eight columns; the hex grid shows the characters of a
// whole row in every area.
TEST(EditorsInANarrowedArea, KeepEveryControlInViewWhateverTheTreePane) {
  ScriptedPrompter prompter;
  ScopedPrompter installed{&prompter};
  SampleImageWindow sample;
  std::string error;
  ASSERT_TRUE(sample.Open(&error)) << error;
  MainWindow& form = *sample.form;
  const AreaCase cases[] = {{{682, 512}, 279}, {{682, 512}}, {{910, 512}, 279}, {{910, 512}}, {{1100, 640}, 279}};
  for (const AreaCase& at : cases) {
    ShowAt(form, at);
    for (const SampleEditor& e : kSampleEditors) {
      const std::string name = std::string(e.name) + " at " + at.Name();
      QMdiSubWindow* frame = sample.OpenEditor(sample.File(e.module, e.file), e.hex);
      ASSERT_NE(frame, nullptr) << name;
      for (const std::string& fault : EditorFaults(form, *frame)) ADD_FAILURE() << name << ": " << fault;
      if (std::string(e.name) == "panel") {
        // The window as a whole never scrolls: its canvas and its pages do.
        auto* scroll = frame->widget()->findChild<QScrollArea*>("EditorScroll");
        ASSERT_NE(scroll, nullptr);
        EXPECT_FALSE(scroll->verticalScrollBar()->isVisible()) << name << ": the window scrolls";
        EXPECT_FALSE(scroll->horizontalScrollBar()->isVisible()) << name << ": the window scrolls sideways";
      }
      if (auto* grid = frame->widget()->findChild<HexView*>("HexEditor1")) {
        EXPECT_FALSE(grid->RowsWiderThanView()) << name << ": the characters of a row are out of view";
      }
      if (std::string(e.name) == "palette" && at.window.width() == 682 && at.tree == 177) {
        QWidget* first = frame->widget()->findChild<QWidget*>("Panel1");
        QWidget* eighth = frame->widget()->findChild<QWidget*>("Panel8");
        ASSERT_TRUE(first && eighth);
        EXPECT_EQ(eighth->y(), first->y()) << name << ": the eight columns are not side by side";
      }
      form.Editors().DestroyAll();
      QApplication::processEvents();
    }
  }
}

// The texts of French and Dutch are longer: the still viewer and the panel
// editor fit the narrowed area, the area of the main window's default size
// on a 1,366 × 768 screen and that of its size at start all the same.
TEST(EditorsInANarrowedArea, TheStillViewerAndThePanelEditorFitInFrenchAndDutch) {
  ScriptedPrompter prompter;
  ScopedPrompter installed{&prompter};
  SampleImageWindow sample;
  std::string error;
  ASSERT_TRUE(sample.Open(&error)) << error;
  MainWindow& form = *sample.form;
  for (const char* language : {"French", "Dutch"}) {
    UseLanguage(form, language);
    for (const AreaCase& at : {AreaCase{{682, 512}, 279}, AreaCase{{910, 512}}, AreaCase{{1100, 640}, 279}}) {
      ShowAt(form, at);
      ExpectEditorsInView(sample, std::string(" in ") + language + " at " + at.Name(), [](const SampleEditor& e) {
        return std::string(e.name) == "panel" || std::string(e.name) == "still";
      });
    }
  }
  ResetMessagesToDefaults();
}

// Small screens, in every language the program offers: at 800 × 600 (the
// main window's default size there, 533 × 400, leaves an editors' area 352
// pixels wide, 263 with the tree pane widened to an HDL branch), at the
// default window of a 1,024 × 768 screen and at the whole of that screen,
// both with the tree pane widened, every editor lies inside the area with
// its OK and Cancel in view, and every button, labelled field and tab, on
// every page, is reached whole without scrolling sideways: what does not
// fit scrolls, and a row of buttons too wide for the window wraps.
class EditorsOnSmallScreens : public ::testing::TestWithParam<std::string> {};

TEST_P(EditorsOnSmallScreens, KeepEveryButtonFieldAndTabInView) {
  const std::string language = GetParam();
  ScriptedPrompter prompter;
  ScopedPrompter installed{&prompter};
  SampleImageWindow sample;
  std::string error;
  ASSERT_TRUE(sample.Open(&error)) << error;
  MainWindow& form = *sample.form;
  UseLanguage(form, language);
  const AreaCase cases[] = {{{533, 400}}, {{533, 400}, 266}, {{682, 512}, 279}, {{1024, 768}, 279}};
  for (const AreaCase& at : cases) {
    ShowAt(form, at);
    const int areaWidth = form.MdiArea()->viewport()->width();
    if (at.window == QSize(533, 400)) EXPECT_EQ(areaWidth, at.tree == 177 ? 352 : 263) << at.Name();
    ExpectEditorsInView(sample,
                        " in " + language + " at " + at.Name() + " (area " + std::to_string(areaWidth) + " px wide)",
                        [](const SampleEditor&) { return true; });
  }
  ResetMessagesToDefaults();
}

INSTANTIATE_TEST_SUITE_P(EveryLanguage, EditorsOnSmallScreens,
                         ::testing::ValuesIn(shell::TConfiguration{}.LanguageNames),
                         [](const ::testing::TestParamInfo<std::string>& info) { return info.param; });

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
