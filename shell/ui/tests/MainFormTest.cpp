/*
 * Tests the main window through its named actions and menus, its tree view, its status bar and the
 * INI files it reads and writes. Each test gets a fresh program folder and a new MainWindow from
 * the MainForm fixture, then drives the window by triggering actions, clicking tree nodes, or
 * calling FormCreate and close. Message boxes and dialogs go to a ScriptedPrompter, which records
 * every box in `asked` and hands out queued answers, colors, inputs and fonts. Hooks on the window
 * such as OpenNodeEditor, EnablePopUpMenu, LoadLanguage, SaveAsCommand and StartTool are replaced
 * with lambdas, so the tests see what the window asks for without opening editors or starting
 * programs. The tests share global state (CurrentFirmware, StillFileList, Configuration(),
 * SessionExportDir), so SetUp resets it before each window is built.
 */
#include <gtest/gtest.h>

#include <QAction>
#include <QApplication>
#include <QLabel>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QMenu>
#include <QMenuBar>
#include <QSplitter>
#include <QStatusBar>
#include <QTest>
#include <QToolBar>

#include <filesystem>
#include <fstream>

#include "shell/core/AppFolders.h"
#include "shell/core/Configuration.h"
#include "base/messages/LangMessages.h"
#include "shell/core/Language.h"
#include "uikit/LanguageAware.h"
#include "shell/core/SessionFolder.h"
#include "base/messages/MessageIds.h"
#include "base/messages/Prompter.h"
#include "base/testing/TestDir.h"
#include "shell/ui/THETreeView.h"
#include "shell/ui/MainWindow.h"
#include "shell/ui/tests/MainWindowState.h"
#include "firmware/testing/TreeFixture.h"
#include "firmware/image/TFirmware.h"
#include "firmware/tree/TreeHelpers.h"

using namespace vespera::shell;

namespace vespera::ui {
namespace {

using namespace vespera::ui::testing;

namespace fs = std::filesystem;

// Creates the parent folders first, because a test's INIs or session subfolder may not exist yet.
// Binary mode writes the bytes unchanged, so the UTF-8 letter in German.ini and the "\n" line ends
// reach the file as given.
void WriteText(const fs::path& file, const std::string& text) {
  fs::create_directories(file.parent_path());
  std::ofstream(file, std::ios::binary) << text;
}

// Reads the whole file as raw bytes. If the file cannot be opened, the stream fails at once and
// the result is an empty string, so a search in it simply finds nothing.
std::string ReadText(const fs::path& file) {
  std::ifstream in(file, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), {});
}

// Every test runs with its own program folder (with an INIs folder) and
// default settings.
class MainForm : public ::testing::Test {
 protected:
  // The order matters: the settings are reset and the program folder is chosen before the window
  // is constructed, so the window starts from this test's folder. The export folder is cleared so
  // that a path set by an earlier test does not carry over.
  void SetUp() override {
    ResetWindowSettings();
    UseProgramFolder(exeDir);
    SessionExportDir().clear();
    form = std::make_unique<MainWindow>();
  }
  void TearDown() override { ReleaseWindow(form); }
  // A name that has no action is recorded as a non-fatal failure that names it, and the null
  // pointer is still returned to the caller.
  QAction* A(const char* name) {
    QAction* a = form->Action(name);
    EXPECT_NE(a, nullptr) << name;
    return a;
  }
  // fw.bin / MOD1 / a.cpi, shown in the window's tree.
  void LoadSmallImage() {
    // Builds a three-node tree: root "fw.bin", its directory "MOD1", and the 10-byte file "a.cpi"
    // inside it. The image is then marked loaded, and the tree is expanded so that every node has
    // an on-screen rectangle ClickNode can aim at.
    TTreeModel& tree = form->HETreeView1()->Items();
    root = Dir(tree, nullptr, "fw.bin");
    mod = Dir(tree, root, "MOD1");
    file = FileOfSize(tree, mod, "a.cpi", 10);
    OpenImage("fw.bin", false, true);
    CurrentFirmware->DirEntryCount = 4;
    form->HETreeView1()->expandAll();
  }
  // An image object as an open command leaves it (the window frees it at close).
  void OpenImage(const std::string& name, bool patch, bool loaded) {
    // Ownership of the new image passes to the window's file list. The next lines set its fields
    // through CurrentFirmware. Passing `loaded` = false gives the state a failed open leaves,
    // which the compiler radio test relies on.
    form->Files().AdoptImage(std::make_unique<TFirmware>());
    CurrentFirmware->FileName = name;
    CurrentFirmware->IsPatch = patch;
    CurrentFirmware->Loaded = loaded;
    CurrentFirmware->FwType = 1;
  }
  void ClickNode(TTreeNode* node) {
    THETreeView* view = form->HETreeView1();
    const QRect r = view->visualRect(view->ItemModel().IndexOf(node));
    // The rectangle is invalid when the node is not laid out, either because its parent is
    // collapsed or because the window is not shown. That is why the clicking tests call show() and
    // LoadSmallImage's expandAll first.
    ASSERT_TRUE(r.isValid());
    QTest::mouseClick(view->viewport(), Qt::LeftButton, {}, r.center());
  }

  // Members are initialised in declaration order, so `folder` must come before `exeDir`, which
  // copies its path.
  TestDir folder{"ui"};
  const fs::path exeDir = folder.path();
  std::unique_ptr<MainWindow> form;
  TTreeNode *root = nullptr, *mod = nullptr, *file = nullptr;
};

TEST_F(MainForm, CommandsMenusAndBarsCarryTheirNames) {
  for (const char* name :
       {"FileOpenItem", "Salva1", "FileSaveAsItem", "FileExitItem", "Buscar1", "Borrarnodo1",
        "Insertarsincompresin1", "Importasegmento1", "Importasezione1", "Importaecompila1", "Estraiedecompila1",
        "Editordetiposdeletra1", "ModificaFATaddresses1", "Compararfirmwares1", "Ricompilatutto1", "NuovoPan1",
        "NuovaprocHDL1", "Ordinalevariabilipernome1", "N11", "N101", "UsaZetra1", "Compilazionenormale1",
        "HPanel1", "DuzIdeded1", "Settings1", "Cascada1", "Cerrartodas1", "HelpAboutItem", "Apri1", "Rinomina1",
        "ToolButton1", "ToolButton2", "ToolButton31", "ToolButton40", "ToolButton46", "ToolButton49"})
    EXPECT_NE(form->Action(name), nullptr) << name;
  for (const char* name : {"File1", "Edicin1", "Importa1", "Esporta1", "Font2", "Compilatore1", "Inserisci1",
                           "Opzioni1", "Configuracin1", "iposdeletra1", "Idioma1", "Tools1", "Ventana1", "Help1"})
    EXPECT_NE(form->Menu(name), nullptr) << name;
  EXPECT_NE(form->findChild<QToolBar*>("ToolBar1"), nullptr);
  EXPECT_NE(form->findChild<QToolBar*>("ToolBar2"), nullptr);
  EXPECT_NE(form->findChild<QStatusBar*>("StatusBar"), nullptr);
  EXPECT_NE(form->findChild<THETreeView*>("HETreeView1"), nullptr);
  EXPECT_EQ(form->PopupMenu1()->objectName(), "PopupMenu1");
  // Every tool button has its own icon.
  for (QToolBar* bar : form->findChildren<QToolBar*>()) {
    for (QAction* a : bar->actions()) {
      if (a->isSeparator()) continue;
      EXPECT_FALSE(a->icon().isNull()) << a->objectName().toStdString();
    }
  }
}

TEST_F(MainForm, StartsWithImageCommandsDisabledAndCompilerCommandsHidden) {
  EXPECT_TRUE(A("FileOpenItem")->isEnabled());
  EXPECT_TRUE(A("ToolButton1")->isEnabled());
  for (const char* name : {"Salva1", "ToolButton2", "FileSaveAsItem", "Borrarnodo1", "ToolButton8",
                           "NuovaprocHDL1", "Informacin1", "Ordinaimodulipernome1"})
    EXPECT_FALSE(A(name)->isEnabled()) << name;
  EXPECT_FALSE(form->IsModified());
  // The firmware compare loads both files itself.
  for (const char* name : {"Compararfirmwares1", "ToolButton28", "DuzIdeded1", "Settings1"})
    EXPECT_TRUE(A(name)->isEnabled()) << name;
  for (const char* name : {"ToolButton41", "ToolButton42", "ToolButton46", "ToolButton49", "Ricompilatutto1"})
    EXPECT_FALSE(A(name)->isVisible()) << name;
  // Slot 2 is the language checked at start. Its item N21 is checked, and the slot-1 item N11
  // stays disabled until a language file enables it.
  EXPECT_TRUE(A("N21")->isChecked());
  EXPECT_FALSE(A("N11")->isEnabled());
  EXPECT_EQ(form->CheckedLanguageSlot(), 2);
}

TEST_F(MainForm, GlimmetInTheSettingsIsToldUnavailableAndTheBuiltInCompilerIsUsed) {
  // The compiler choice in the INI is one that FormCreate refuses. The last box it shows must
  // mention Glimmet, and the built-in compiler's radio item ends up checked, with its
  // Ricompilatutto1 command shown.
  WriteText(exeDir / "INIs" / "Vespera.ini", "[Vespera]\nCompilator=3\n");
  ScriptedPrompter prompter;
  ScopedPrompter installed(&prompter);
  form->FormCreate();
  ASSERT_FALSE(prompter.asked.empty());
  EXPECT_NE(prompter.asked.back().text.find("Glimmet"), std::string::npos);
  EXPECT_TRUE(A("UsaCompilatoreInterno1")->isChecked());
  EXPECT_TRUE(A("Ricompilatutto1")->isVisible());
}

TEST_F(MainForm, FormCreateShowsTheCheckedCompilersCommandsAndTheDate) {
  WriteText(exeDir / "INIs" / "Vespera.ini", "[Vespera]\nCompilator=4\n");
  form->FormCreate();
  EXPECT_TRUE(A("UsaZetra1")->isChecked());
  EXPECT_TRUE(A("ToolButton44")->isVisible());
  EXPECT_TRUE(A("ToolButton46")->isVisible());
  EXPECT_FALSE(A("ToolButton47")->isVisible());
  // Status panel 2 holds the date that FormCreate writes, so it only has to be non-empty.
  EXPECT_FALSE(form->StatusText(2).isEmpty());
}

TEST_F(MainForm, ClickingANodeUpdatesCommandsAndStatus) {
  form->resize(900, 600);
  form->show();
  LoadSmallImage();
  ClickNode(mod);
  EXPECT_EQ(form->HETreeView1()->Selected(), mod);
  // MOD1 holds the single 10-byte file, so its size is 10 and it has 1 direct descendant. The root
  // gets the same text because its only child is MOD1, whose size is also 10.
  EXPECT_EQ(form->StatusText(0), "Node size: 10 -- Direct descendants: 1");
  EXPECT_TRUE(A("Nuevodirectorio1")->isEnabled());
  EXPECT_TRUE(A("ToolButton8")->isEnabled());
  EXPECT_FALSE(A("ToolButton16")->isEnabled());

  ClickNode(root);
  EXPECT_EQ(form->StatusText(0), "Node size: 10 -- Direct descendants: 1");
  EXPECT_FALSE(A("ToolButton8")->isEnabled());
  EXPECT_FALSE(A("ToolButton11")->isEnabled());
  EXPECT_TRUE(A("ToolButton12")->isEnabled());
  EXPECT_TRUE(A("ToolButton17")->isEnabled());  // the whole image, as stored
  EXPECT_FALSE(A("ToolButton16")->isEnabled());  // the image is no packed file

  // A key release recomputes too.
  form->HETreeView1()->SetSelected(file);
  // The selection is set directly, which does not refresh anything by itself. Only the key release
  // recomputes the commands and the status. A file node has no descendants, so its status shows
  // the size alone.
  QTest::keyRelease(form->HETreeView1(), Qt::Key_Down);
  EXPECT_EQ(form->StatusText(0), "Node size: 10");
  EXPECT_TRUE(A("ToolButton11")->isEnabled());
}

// The tree pane starts 177 pixels wide and widens until the names it shows fit.
TEST_F(MainForm, TheTreePaneWidensToItsNames) {
  THETreeView* view = form->HETreeView1();
  TTreeModel& tree = view->Items();
  root = Dir(tree, nullptr, "a-firmware-image-with-a-long-name.bin");
  mod = Dir(tree, root, "A_MODULE_WITH_A_LONG_NAME");
  file = FileOfSize(tree, mod, "a-file-name-that-is-long.cpi", 10);
  OpenImage(root->Text(), false, true);
  // At this point no size can be measured, so the pane keeps its 177-pixel start width after
  // show(). The fit happens only when the nodes are expanded. The widened pane is still held to at
  // most half the window, and the editor area keeps at least 200 pixels.
  form->FitTreeToContent();  // before the window is shown: nothing to measure yet
  form->resize(1100, 640);
  form->show();
  QApplication::processEvents();
  EXPECT_EQ(view->width(), 177);
  EXPECT_GT(form->MdiArea()->width(), 800);
  view->SetExpanded(root, true);
  view->SetExpanded(mod, true);  // unfolding fits the pane
  QApplication::processEvents();
  EXPECT_GE(view->viewport()->width(), view->ContentWidth());
  EXPECT_LE(view->width(), form->width() / 2);
  EXPECT_GE(form->MdiArea()->width(), 200);
  // A pane the user made wider stays so.
  auto* splitter = form->findChild<QSplitter*>("Splitter1");
  ASSERT_NE(splitter, nullptr);
  // After the user drags the splitter to 500 pixels, FitTreeToContent must not shrink the pane
  // back to its content width.
  splitter->setSizes({500, 600});
  form->FitTreeToContent();
  EXPECT_EQ(splitter->sizes()[0], 500);
}

TEST_F(MainForm, PatchFilesShowTheFreeSpaceOfTheSection) {
  TTreeModel& tree = form->HETreeView1()->Items();
  root = Dir(tree, nullptr, "p.upg");
  TTreeNode* section = Dir(tree, root, "Section-01");
  file = FileOfSize(tree, section, "x.pan", 8);
  OpenImage("p.upg", true, true);
  form->HETreeView1()->SetSelected(file);
  // SetSelected alone does not refresh the status, so UpdateActions is called explicitly. Worked
  // number: 65535 − (8 + 20 + 32) = 65475.
  form->UpdateActions();
  // The section holds 8 + 20 bytes and its 32-byte header.
  EXPECT_EQ(form->StatusText(0), "Node size: 8 --- Free space in that section: 65475");
}

TEST_F(MainForm, DoubleClickAndOpenItemOpenFilesOnly) {
  form->resize(900, 600);
  form->show();
  LoadSmallImage();
  std::vector<TTreeNode*> opened;
  // The hook replaces opening a real editor and only records which node was asked for. Triggering
  // Apri1 on MOD1 and double-clicking the root must add nothing. The file, opened once each way,
  // appears twice.
  form->OpenNodeEditor = [&](TTreeNode* n) { opened.push_back(n); };
  for (TTreeNode* n : {mod, file}) {
    form->HETreeView1()->SetSelected(n);
    A("Apri1")->trigger();
  }
  THETreeView* view = form->HETreeView1();
  for (TTreeNode* n : {root, file}) {
    const QPoint at = view->visualRect(view->ItemModel().IndexOf(n)).center();
    QTest::mouseDClick(view->viewport(), Qt::LeftButton, {}, at);
  }
  // The popup's Open and a double click ask for the editor of a file, never of a directory.
  EXPECT_TRUE(A("Apri1")->isEnabled());
  EXPECT_EQ(opened, (std::vector<TTreeNode*>{file, file}));
}

TEST_F(MainForm, RightClickSelectsAndAsksThePopupRules) {
  form->resize(900, 600);
  form->show();
  LoadSmallImage();
  std::vector<TTreeNode*> asked;
  // Returning false tells the window not to show the popup menu, so the test can check it stays
  // hidden while the selection still moves to the clicked node.
  form->EnablePopUpMenu = [&](TTreeNode* n) {
    asked.push_back(n);
    return false;
  };
  THETreeView* view = form->HETreeView1();
  const QPoint at = view->visualRect(view->ItemModel().IndexOf(file)).center();
  QTest::mouseClick(view->viewport(), Qt::RightButton, {}, at);
  EXPECT_EQ(view->Selected(), file);
  // Once for the change of selection, once for the button release.
  EXPECT_EQ(asked, (std::vector<TTreeNode*>{file, file}));
  EXPECT_FALSE(form->PopupMenu1()->isVisible());
}

TEST_F(MainForm, CloseQuery) {
  struct Case {
    const char* label;
    bool modified;
    Answer answer;
    bool saveSucceeds;
    bool closes;
    bool asked;
  };
  const Case cases[] = {
      {"nothing to save", false, Answer::Cancel, false, true, false},
      {"cancel", true, Answer::Cancel, false, false, true},
      {"no", true, Answer::No, false, true, true},
      {"yes, save cancelled", true, Answer::Yes, false, false, true},
      {"yes, saved", true, Answer::Yes, true, true, true},
  };
  for (const Case& c : cases) {
    // Each case builds its own window rather than the fixture's. A queued answer and a close() run
    // the close query once. Message 225 is asked only when there are unsaved changes. Example
    // "yes, save cancelled": Yes runs SaveAsCommand, the modified flag stays set, so close()
    // returns false.
    MainWindow f;
    ScriptedPrompter prompter;
    ScopedPrompter installed(&prompter);
    prompter.answers.push_back(c.answer);
    int saves = 0;
    f.SaveAsCommand = [&] {
      ++saves;
      if (c.saveSucceeds) f.SetModified(false);
    };
    f.SetModified(c.modified);
    f.show();
    const bool closed = f.close();
    EXPECT_EQ(closed, c.closes) << c.label;
    EXPECT_EQ(prompter.WasAsked(225), c.asked) << c.label;
    if (c.asked) {
      EXPECT_EQ(prompter.asked.front().buttons, Buttons::YesNoCancel) << c.label;
    }
    // The save command runs exactly once, and only when there were changes and the answer was Yes.
    EXPECT_EQ(saves, c.answer == Answer::Yes && c.modified ? 1 : 0) << c.label;
  }
}

TEST_F(MainForm, ClosingFreesTheTreeTheImageAndTheStillList) {
  LoadSmallImage();
  const std::uint8_t still[4] = {1, 2, 3, 4};
  // A ".fnu" file added to the tree also goes into StillFileList. Closing the window must empty
  // that list, the tree and CurrentFirmware.
  AddFileNode(still, 4, "logo.fnu", mod, form->HETreeView1()->Items());
  ASSERT_EQ(StillFileList.size(), 1u);
  form->show();
  ASSERT_TRUE(form->close());
  EXPECT_EQ(form->HETreeView1()->Items().NodeCount(), 0);
  EXPECT_TRUE(StillFileList.empty());
  EXPECT_EQ(CurrentFirmware, nullptr);
}

TEST_F(MainForm, WindowMenuNeedsAnEditorWindow) {
  const char* items[] = {"Cascada1", "tileorizzontale1", "tileverticale1", "Minimizartodas1", "Restaurartodas1",
                         "Cerrartodas1"};
  // Ventana1Click recomputes the Window menu's enabled states. It is called once with no editor
  // window (everything disabled) and again after one is added (everything enabled).
  form->Ventana1Click();
  for (const char* n : items) EXPECT_FALSE(A(n)->isEnabled()) << n;
  form->show();
  QMdiSubWindow* w = form->MdiArea()->addSubWindow(new QLabel("editor"));
  w->show();
  form->Ventana1Click();
  for (const char* n : items) EXPECT_TRUE(A(n)->isEnabled()) << n;
  A("Cerrartodas1")->trigger();
  EXPECT_TRUE(form->MdiArea()->subWindowList().isEmpty());
}

TEST_F(MainForm, WindowMenuListsTheEditorWindows) {
  form->show();
  QMdiSubWindow* a = form->MdiArea()->addSubWindow(new QLabel("a"));
  a->setWindowTitle("Panel editor - MOD:a.pan");
  QMdiSubWindow* b = form->MdiArea()->addSubWindow(new QLabel("b"));
  b->setWindowTitle("Script editor - MOD:b.cpi");
  a->show();
  b->show();
  form->MdiArea()->setActiveSubWindow(b);
  auto entries = [&] {
    QStringList texts;
    for (QAction* x : form->Menu("Ventana1")->actions())
      if (x->objectName().isEmpty() && !x->isSeparator()) texts << x->text();
    return texts;
  };
  // Opening the menu twice lists each window once.
  form->Ventana1Click();
  form->Ventana1Click();
  // Two rebuilds in a row must not duplicate the entries. Each entry gets an "&n " prefix in
  // sub-window order: 1 for a, 2 for b.
  ASSERT_EQ(entries(), (QStringList{"&1 Panel editor - MOD:a.pan", "&2 Script editor - MOD:b.cpi"}));
  for (QAction* x : form->Menu("Ventana1")->actions())
    if (x->text() == "&1 Panel editor - MOD:a.pan") x->trigger();
  EXPECT_EQ(form->MdiArea()->activeSubWindow(), a);
  // Deleting b removes its sub-window. The next rebuild must drop b's entry and keep the numbering
  // of the remaining window from 1.
  delete b;
  form->Ventana1Click();
  EXPECT_EQ(entries(), QStringList{"&1 Panel editor - MOD:a.pan"});
}

TEST_F(MainForm, WindowMenuArrangesEditors) {
  form->resize(800, 600);
  form->show();
  QMdiSubWindow* a = form->MdiArea()->addSubWindow(new QLabel("a"));
  QMdiSubWindow* b = form->MdiArea()->addSubWindow(new QLabel("b"));
  a->show();
  b->show();
  A("tileverticale1")->trigger();
  // The vertical tile puts the windows side by side with equal tops. The horizontal tile below
  // stacks them with equal left edges.
  EXPECT_EQ(a->geometry().top(), b->geometry().top());
  EXPECT_LT(a->geometry().right(), b->geometry().left());
  A("tileorizzontale1")->trigger();
  EXPECT_EQ(a->geometry().left(), b->geometry().left());
  EXPECT_LT(a->geometry().bottom(), b->geometry().top());
  form->MdiArea()->setActiveSubWindow(a);
  A("Minimizartodas1")->trigger();
  EXPECT_TRUE(a->isMinimized());
  EXPECT_TRUE(b->isMinimized());
  // Minimizing all windows must leave the previously active window, a, still active.
  EXPECT_EQ(form->MdiArea()->activeSubWindow(), a);
  A("Restaurartodas1")->trigger();
  EXPECT_FALSE(a->isMinimized());
  EXPECT_FALSE(b->isMinimized());
}

// An editor window that counts its language refreshes.
class CountingEditor : public QLabel, public LanguageAware {
 public:
  // Each language refresh increments the counter and shows it. The test expects exactly one
  // refresh per language switch.
  void CambiaIdioma() override { setText(QString::number(++refreshes)); }
  int refreshes = 0;
};

TEST_F(MainForm, LanguageSwitchAppliesTextsAndTellsTheEditors) {
  std::vector<int> loaded;
  form->show();
  auto* editor = new CountingEditor;
  auto* viewer = new QLabel("still");
  form->MdiArea()->addSubWindow(viewer)->show();
  form->MdiArea()->addSubWindow(editor)->show();
  // Stands in for reading a language file: it records the slot and returns texts keyed
  // "object.property". A key naming no object, such as NoSuchItem, must be ignored, and a plain
  // QLabel that is not LanguageAware must keep its text.
  form->LoadLanguage = [&](int slot) {
    loaded.push_back(slot);
    return std::map<std::string, std::string>{{"File1.caption", "&Archivo"},
                                              {"FileOpenItem.caption", "&Abrir..."},
                                              {"FileOpenItem.hint", "Abrir un firmware"},
                                              {"NoSuchItem.caption", "ignored"},
                                              {"ToolButton1.hint", "Abrir un firmware"}};
  };
  QAction* spanish = A("N11");
  spanish->setEnabled(true);
  spanish->trigger();
  EXPECT_EQ(loaded, std::vector<int>{1});
  EXPECT_EQ(editor->refreshes, 1);
  EXPECT_EQ(viewer->text(), "still");
  EXPECT_EQ(form->Menu("File1")->title(), "&Archivo");
  EXPECT_EQ(A("FileOpenItem")->text(), "&Abrir...");
  // A "hint" text sets both the tooltip and the status tip of its action.
  EXPECT_EQ(A("FileOpenItem")->toolTip(), "Abrir un firmware");
  EXPECT_EQ(A("FileOpenItem")->statusTip(), "Abrir un firmware");
  EXPECT_EQ(A("ToolButton1")->toolTip(), "Abrir un firmware");
  EXPECT_FALSE(A("N21")->isChecked());
}

TEST_F(MainForm, CompilerRadioItemsRecomputeTheCompilerCommands) {
  ScriptedPrompter prompter;
  ScopedPrompter installed(&prompter);
  LoadSmallImage();
  A("UsaZetra1")->trigger();
  EXPECT_EQ(form->CheckedCompilerKind(), kZetraCompiler);
  EXPECT_TRUE(A("ToolButton41")->isVisible());
  EXPECT_TRUE(A("ToolButton42")->isEnabled());
  EXPECT_FALSE(A("ToolButton41")->isEnabled());  // until a decompile made the listings
  // Glimmet does not exist here: it says so and Zetra stays.
  A("UsaGlimmet1")->trigger();
  ASSERT_EQ(prompter.asked.size(), 1u);
  EXPECT_NE(prompter.asked[0].text.find("Glimmet"), std::string::npos);
  EXPECT_EQ(form->CheckedCompilerKind(), kZetraCompiler);
  EXPECT_TRUE(A("ToolButton41")->isVisible());
  A("UsaCompilatoreInterno1")->trigger();
  EXPECT_TRUE(A("Ricompilatutto1")->isVisible());
  EXPECT_FALSE(A("ToolButton44")->isVisible());

  // After an open that failed the radio items change no command.
  OpenImage("bad.bin", false, false);
  A("UsaZetra1")->trigger();
  EXPECT_FALSE(A("ToolButton44")->isVisible());
  EXPECT_TRUE(A("Ricompilatutto1")->isVisible());
}

TEST_F(MainForm, CompilerMenuShowsItsVisibleItemsAfterEverySwitch) {
  ScriptedPrompter prompter;
  ScopedPrompter installed(&prompter);
  form->show();
  LoadSmallImage();
  QMenu* menu = form->Menu("Compilatore1");
  // The menu is opened by clicking its title in the menu bar, so the lists include only items that
  // are both visible and laid out with a non-empty geometry. If the menu never opened, the list
  // ends with "(not shown)". The menu is closed again before returning.
  auto shownItems = [&] {
    // Opens the menu from the menu bar as a user would and lists the items it lays out.
    QMenuBar* bar = form->menuBar();
    QTest::mouseClick(bar, Qt::LeftButton, {}, bar->actionGeometry(menu->menuAction()).center());
    QApplication::processEvents();
    QStringList out;
    for (QAction* a : menu->actions())
      if (a->isVisible() && !menu->actionGeometry(a).isEmpty()) out << a->objectName();
    if (!menu->isVisible()) out << "(not shown)";
    menu->hide();
    QApplication::processEvents();
    return out;
  };
  const QStringList zetra{"DecompilatuttigliscripteclassiconZetra1", "AggiornatuttigliscriptallenuoveclassiconZetra1",
                          "CercaSostituiscinelfirmwarecompletoconZetra1", "Compilatuttoilfirmwaremodificato1"};
  const QStringList internal{"DecompilatuttigliscripteclassiconZetra1", "Ricompilatutto1",
                             "Ricompilaedeliminacommenti1", "RicompilaedeliminaWriteTraces1"};
  A("UsaZetra1")->trigger();
  EXPECT_EQ(shownItems(), zetra);
  A("UsaGlimmet1")->trigger();  // refused: the menu stays as it was
  EXPECT_EQ(shownItems(), zetra);
  A("UsaCompilatoreInterno1")->trigger();
  EXPECT_EQ(shownItems(), internal);
  A("UsaZetra1")->trigger();
  EXPECT_EQ(shownItems(), zetra);
}

TEST_F(MainForm, NewObjectButtonsGoWithTheItemsThatMakeWhatTheySay) {
  // The object names cross over: ToolButton36 goes with NuovaIco1 and ToolButton38 with NuovoLut1.
  // The pairing follows what each command creates, and the tooltips checked below must agree with
  // it.
  EXPECT_EQ(MainWindow::PairedMenuItem("ToolButton36"), "NuovaIco1");  // makes a ".lut" palette
  EXPECT_EQ(MainWindow::PairedMenuItem("ToolButton38"), "NuovoLut1");  // makes an ".ico" library
  EXPECT_TRUE(A("ToolButton36")->toolTip().contains("Lut"));
  EXPECT_TRUE(A("ToolButton38")->toolTip().contains("Ico"));
  // Once the texts for slot 2 are loaded, each paired menu item must read as its button's tooltip
  // followed by "...".
  form->ApplyTexts(LoadLanguage(2, Configuration(), Folders()));
  for (const char* tool : {"ToolButton36", "ToolButton38"}) {
    const QString item = MainWindow::PairedMenuItem(tool);
    EXPECT_EQ(A(item.toLatin1().constData())->text(), A(tool)->toolTip() + "...") << tool;
  }
  EXPECT_EQ(A("ToolButton36")->toolTip(), "New Lut");
}

TEST_F(MainForm, HPanelStartsTheToolWithoutAShell) {
  std::vector<ToolLaunch> started;
  // The hook stands in for launching a program and records the launch request. Returning true
  // reports the start as successful.
  form->StartTool = [&](const ToolLaunch& l) {
    started.push_back(l);
    return true;
  };
  // Without the tool's folder nothing starts, and the box names the Settings command as the
  // menus show it.
  ScriptedPrompter prompter;
  ScopedPrompter installed(&prompter);
  A("HPanel1")->trigger();
  EXPECT_TRUE(started.empty());
  ASSERT_EQ(prompter.asked.size(), 1u);
  EXPECT_EQ(prompter.asked[0].messageId, kMsgHPanelNotSet);
  EXPECT_NE(prompter.asked[0].text.find("\"HPanel/PCBoot directory\" in Tools > Settings... to"), std::string::npos)
      << prompter.asked[0].text;
  prompter.asked.clear();
  // With the folder set to "/opt/hp", the program is exe/run.exe under it, it starts in exe/, and
  // no box is shown.
  Configuration().HPanel = "/opt/hp";
  A("HPanel1")->trigger();
  ASSERT_EQ(started.size(), 1u);
  EXPECT_EQ(started[0].program, "/opt/hp/exe/run.exe");
  EXPECT_EQ(started[0].workingDir, "/opt/hp/exe");
  EXPECT_TRUE(prompter.asked.empty());
}

}  // namespace
}  // namespace vespera::ui

namespace vespera::ui {
namespace {

TEST_F(MainForm, FormCreateBuildsTheLanguageMenuAndLoadsTheCheckedLanguage) {
  // The instruction table file is written only so that it exists. When the INIs folder is missing,
  // a box names asm_inst.ini, and this test expects no box at all.
  WriteText(exeDir / "INIs" / "asm_inst.ini", "; no entries\n");
  WriteText(exeDir / "INIs" / "Spanish.ini", "[Spanish]\n");
  WriteText(exeDir / "INIs" / "German.ini", "[German]\nTranslation50=&Datei\nTranslation51=\xC3\x96&ffnen...\n");
  // LanguageUsed=10 checks the German item N101. The files present fill slots 1 and 10 only, so
  // N21 and N31 are disabled. Translation50 and Translation51 become the File menu title and the
  // Open item text.
  WriteText(exeDir / "INIs" / "Vespera.ini", "[Vespera]\nLanguageUsed=10\nGridActivated=1\nElementRel=0\n");
  ScriptedPrompter prompter;
  ScopedPrompter installed(&prompter);
  form->FormCreate();
  EXPECT_TRUE(prompter.asked.empty());
  EXPECT_EQ(A("N11")->text(), "&1 - Spanish");
  EXPECT_TRUE(A("N11")->isEnabled());
  EXPECT_EQ(A("N101")->text(), "&10 - German");
  EXPECT_TRUE(A("N101")->isChecked());
  EXPECT_FALSE(A("N21")->isEnabled());
  EXPECT_FALSE(A("N31")->isEnabled());
  EXPECT_EQ(form->Menu("File1")->title(), "&Datei");
  EXPECT_EQ(A("FileOpenItem")->text(), QString::fromUtf8("\xC3\x96&ffnen..."));
  // Texts the file does not carry take their English defaults.
  EXPECT_EQ(A("FileExitItem")->text(), "&Exit");
  EXPECT_EQ(A("ToolButton1")->toolTip(), "Open a firmware or patch file");
  EXPECT_EQ(form->Menu("Importa1")->title(), "Import");
  EXPECT_TRUE(A("Grigliaattiva1")->isChecked());
  EXPECT_FALSE(A("ElRelPan1")->isChecked());
  EXPECT_TRUE(A("MnemonicsAttivati1")->isChecked());

  // The switch back to Spanish, which has no texts of its own, gives English.
  A("N11")->trigger();
  EXPECT_EQ(form->Menu("File1")->title(), "&File");
}

TEST_F(MainForm, EveryLanguageTextHasItsTarget) {
  for (const std::string& key : MainWindowTextTargets()) {
    // The property is split off at the last dot, and the part before it must name an action or a
    // menu of the window.
    const auto dot = key.rfind('.');
    ASSERT_NE(dot, std::string::npos) << key;
    const QString name = QString::fromStdString(key.substr(0, dot));
    EXPECT_TRUE(form->Action(name) || form->Menu(name)) << key;
  }
}

TEST_F(MainForm, MissingIniFolderIsReportedOnceAndStartUpGoesOn) {
  fs::remove_all(exeDir / "INIs");
  ScriptedPrompter prompter;
  ScopedPrompter installed(&prompter);
  // Without the INIs folder, start-up still finishes. Exactly two boxes appear: an error for the
  // folder, then one naming the unreadable instruction table. Everything else keeps its defaults:
  // English texts, slot 2, the built-in compiler.
  form->FormCreate();
  // The folder message once, then the instruction table that cannot be read.
  ASSERT_EQ(prompter.asked.size(), 2u);
  EXPECT_EQ(prompter.asked[0].kind, BoxKind::Error);
  EXPECT_EQ(prompter.asked[0].text,
            "INIs directory not found!\nCreate a directory called INIs and move all the ini files to that "
            "directory.");
  EXPECT_NE(prompter.asked[1].text.find("asm_inst.ini"), std::string::npos) << prompter.asked[1].text;
  EXPECT_EQ(A("FileOpenItem")->text(), "&Open...");
  EXPECT_TRUE(A("N21")->isChecked());
  EXPECT_TRUE(A("UsaCompilatoreInterno1")->isChecked());
  EXPECT_TRUE(A("Ricompilatutto1")->isVisible());
}

TEST_F(MainForm, SessionFolderIsClaimedAtStartAndDeletedAtClose) {
  // Ses0, Ses1 and Ses3 already exist, so the lowest free name, Ses2, is claimed. Closing must
  // delete Ses2 with all its subfolders and the export folder inside it, while the other runs'
  // folders stay untouched.
  for (const char* name : {"Ses0", "Ses1", "Ses3"}) fs::create_directories(exeDir / "Temp" / name);
  WriteText(exeDir / "Temp" / "Ses1" / "keep.txt", "another run");
  form->FormCreate();
  EXPECT_EQ(SessionName(), "Ses2");
  ASSERT_TRUE(fs::is_directory(exeDir / "Temp" / "Ses2"));
  WriteText(exeDir / "Temp" / "Ses2" / "work" / "x.cpi", "data");
  const fs::path exportDir = exeDir / "Temp" / "Ses2" / "export";
  SessionExportDir() = exportDir.string();
  fs::create_directories(exportDir);

  ASSERT_TRUE(form->close());
  EXPECT_FALSE(fs::exists(exeDir / "Temp" / "Ses2"));
  EXPECT_TRUE(fs::exists(exeDir / "Temp" / "Ses1" / "keep.txt"));
  EXPECT_TRUE(fs::exists(exeDir / "Temp" / "Ses3"));
}

TEST_F(MainForm, ClosingWritesTheSettingsHeldByMenuItems) {
  WriteText(exeDir / "INIs" / "Spanish.ini", "[Spanish]\n");
  form->FormCreate();
  // Each triggered item changes a setting stored in Vespera.ini. Closing the window must write all
  // of them, as the lines checked below show.
  A("N11")->trigger();
  A("UsaZetra1")->trigger();
  A("CompilazionesenzaWriteTrace1")->trigger();
  A("Gutternascosto1")->trigger();
  ASSERT_TRUE(form->close());
  const std::string ini = ReadText(exeDir / "INIs" / "Vespera.ini");
  for (const char* line : {"LanguageUsed=1", "Compilator=4", "ImportAndCompileType=3", "GutterHidden=1"})
    EXPECT_NE(ini.find(line), std::string::npos) << line << "\n" << ini;
}

TEST_F(MainForm, SettingCommandsAskAndStoreTheirSettings) {
  ScriptedPrompter prompter;
  ScopedPrompter scope(&prompter);
  form->FormCreate();
  // The colors are consumed in trigger order: 0x00123456 for the panel background and 0x00ABCDEF
  // for the grid. Each is stored as a six-digit uppercase hex string.
  prompter.colors = {0x00123456, 0x00ABCDEF};
  prompter.inputs = {std::string("7")};
  TEditorFont font;
  font.Name = "Mono";
  font.SetSize(14);
  prompter.fonts = {font};
  A("Coloresfondo1")->trigger();
  A("Coloregriglia1")->trigger();
  A("Dimensionigriglia1")->trigger();
  A("Font1")->trigger();
  EXPECT_EQ(Configuration().PanelRGB, "123456");
  EXPECT_EQ(Configuration().GridRGB, "ABCDEF");
  EXPECT_EQ(Configuration().GridDimension, 7);
  EXPECT_EQ(Configuration().EditorFont.Name, "Mono");
  EXPECT_EQ(Configuration().EditorFont.Size(), 14);

  // Cancelled dialogs change nothing.
  A("Coloresfondo1")->trigger();
  A("Dimensionigriglia1")->trigger();
  A("Font1")->trigger();
  EXPECT_EQ(Configuration().PanelRGB, "123456");
  EXPECT_EQ(Configuration().GridDimension, 7);
  EXPECT_EQ(Configuration().EditorFont.Name, "Mono");
}

}  // namespace
}  // namespace vespera::ui
