// Editors through the main window: a double click opens a node in the
// editor its key is registered for, a second one brings the same window
// forward; procedures under "HDL" and the hex commands go to the hex
// editor; OK in an editor enables Save and its notice reaches the other
// open editors (palette, image and icon-library notices alike); the
// editors of a node close before it goes, and the program does not close
// while an editor stays open; scripts have their editor and the rule
// designer its command.
#include <gtest/gtest.h>

#include <QAction>
#include <QApplication>
#include <QComboBox>
#include <QLineEdit>
#include <QListWidget>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QPushButton>
#include <QTableWidget>
#include <QTest>
#include <QTimer>

#include "base/messages/LangMessages.h"
#include "base/messages/MessageIds.h"
#include "base/messages/Prompter.h"
#include "base/testing/TestDir.h"
#include "firmware/pack/Pack.h"
#include "firmware/testing/TreeFixture.h"
#include "objects/ui/PaletteEditorWindow.h"
#include "shell/core/NewObjects.h"
#include "shell/ui/EditorDispatch.h"
#include "shell/ui/THETreeView.h"
#include "shell/ui/MainWindow.h"
#include "shell/ui/tests/MainWindowState.h"
#include "uikit/EditorHost.h"
#include "uikit/EditorWindow.h"

using namespace vespera::shell;

namespace vespera::ui {
namespace {

using namespace vespera::ui::testing;

// An editor that records what reaches it; `keepOpen` answers its own close with no.
class RecordingEditor : public EditorWindow {
 public:
  RecordingEditor(EditorHost& host, const EditorRequest& r, bool servesHex = true)
      : EditorWindow(host, r.node, 41), request(r), servesHex_(servesHex) {
    CambiaIdioma();
  }
  void Redibuja(const std::string& name) override { palettes.push_back(name); }
  void RedibujaImagen(const std::string& name) override { images.push_back(name); }
  void RedibujaIcono(const std::string& name) override { icons.push_back(name); }
  bool ServesHexCommands() const override { return servesHex_; }
  EditorRequest request;
  std::vector<std::string> palettes, images, icons;
  bool keepOpen = false;

 protected:
  bool StoreModel() override { return true; }
  void closeEvent(QCloseEvent* e) override {
    if (keepOpen)
      e->ignore();
    else
      EditorWindow::closeEvent(e);
  }

 private:
  bool servesHex_;
};

std::vector<std::uint8_t> Packed(std::vector<std::uint8_t> plain) { return PackBytes(plain.data(), plain.size()); }

class EditorDispatchWindow : public ::testing::Test {
 protected:
  void SetUp() override {
    ResetWindowSettings();
    UseProgramFolder(folder.path());
    form = std::make_unique<MainWindow>();
    form->resize(1000, 700);
    form->show();
    TTreeModel& tree = form->HETreeView1()->Items();
    root = Dir(tree, nullptr, "fw.bin");
    game = Dir(tree, root, "game");
    palette = File(tree, game, "FILE.lut", Packed(std::vector<std::uint8_t>(64, 7)), 3);
    picture = File(tree, game, "LOGO.IMZ", Packed({0, 2, 0, 2, 1, 2}), 7);
    plain = File(tree, game, "x.dat", {1, 2, 3}, 9);
    TTreeNode* hdl = Dir(tree, nullptr, "HDL");
    proc = Proc(tree, hdl, "proc_301", 8, 1);
    delete CurrentFirmware;
    CurrentFirmware = new TFirmware;
    CurrentFirmware->FileName = "fw.bin";
    CurrentFirmware->Loaded = true;
    form->HETreeView1()->expandAll();
  }
  // Recording editors in place of the image window and as the hex editor.
  void RegisterRecorders() {
    for (const char* key : {".im", "hex"})
      form->Editors().Registry().Register(key, [this, key](EditorHost& host, const EditorRequest& r) {
        auto* w = new RecordingEditor(host, r, std::string(key) != ".im" || imageServesHex);
        made.push_back(w);
        keys.push_back(key);
        return w;
      });
  }
  void TearDown() override { ReleaseWindow(form); }

  void DoubleClick(TTreeNode* node) {
    THETreeView* view = form->HETreeView1();
    const QRect r = view->visualRect(view->ItemModel().IndexOf(node));
    ASSERT_TRUE(r.isValid());
    QTest::mouseDClick(view->viewport(), Qt::LeftButton, {}, r.center());
  }
  int OpenFrames() {
    int n = 0;
    for (QMdiSubWindow* w : form->MdiArea()->subWindowList())
      if (w->isVisible()) ++n;
    return n;
  }

  TestDir folder{"dispatch"};
  std::unique_ptr<MainWindow> form;
  TTreeNode *root = nullptr, *game = nullptr, *palette = nullptr, *picture = nullptr, *plain = nullptr, *proc = nullptr;
  std::vector<RecordingEditor*> made;
  std::vector<std::string> keys;
  bool imageServesHex = true;
  ScriptedPrompter prompter;
  ScopedPrompter installed{&prompter};
};

TEST_F(EditorDispatchWindow, DoubleClickOpensTheEditorOfTheKeyOnceAndBringsItForward) {
  RegisterRecorders();
  DoubleClick(picture);  // LOGO.IMZ: key ".im"
  DoubleClick(plain);    // x.dat: no editor, nothing happens
  DoubleClick(picture);
  ASSERT_EQ(made.size(), 1u);
  EXPECT_EQ(made[0]->nodoAbierto(), picture);
  EXPECT_EQ(form->MdiArea()->activeSubWindow()->widget(), made[0]);
  EXPECT_EQ(OpenFrames(), 1);
  EXPECT_TRUE(prompter.asked.empty());

  DoubleClick(palette);  // the registered palette window
  auto* paletteWindow = qobject_cast<PaletteEditorWindow*>(form->MdiArea()->activeSubWindow()->widget());
  ASSERT_NE(paletteWindow, nullptr);
  EXPECT_EQ(paletteWindow->windowTitle(), "Color palette - game:FILE.lut");
  EXPECT_EQ(OpenFrames(), 2);
}

TEST_F(EditorDispatchWindow, ProceduresAndTheHexCommandsGoToTheHexEditor) {
  RegisterRecorders();
  form->Editors().AbreHijo(proc);
  ASSERT_EQ(keys, (std::vector<std::string>{"hex"}));
  EXPECT_FALSE(made[0]->request.unpack);
  EXPECT_TRUE(made[0]->request.procView);

  // A window on the node comes forward instead; the still viewer's does not.
  form->Editors().AbreHijo(picture);
  form->HETreeView1()->SetSelected(picture);
  form->UpdateActions();
  ASSERT_TRUE(form->Action("ToolButton16")->isEnabled());
  form->Action("ToolButton16")->trigger();
  EXPECT_EQ(keys.size(), 2u);
  made[1]->CloseWindow();
  imageServesHex = false;
  form->Editors().AbreHijo(picture);
  form->Action("EditorHexadecimalsindescompresion1")->trigger();
  ASSERT_EQ(keys, (std::vector<std::string>{"hex", ".im", ".im", "hex"}));
  EXPECT_FALSE(made[3]->request.unpack);
  EXPECT_FALSE(made[3]->request.procView);
}

TEST_F(EditorDispatchWindow, OkEnablesSaveAndThePaletteNoticeReachesEveryEditor) {
  RegisterRecorders();
  form->Editors().AbreHijo(picture);
  form->Editors().AbreHijo(palette);
  auto* w = qobject_cast<PaletteEditorWindow*>(form->MdiArea()->activeSubWindow()->widget());
  ASSERT_NE(w, nullptr);
  form->SetModified(false);
  w->SetMode(0, 2);
  w->findChild<QPushButton*>("Button1")->click();
  EXPECT_TRUE(form->IsModified());
  EXPECT_EQ(made[0]->palettes, (std::vector<std::string>{"game:FILE.lut"}));
  EXPECT_EQ(OpenFrames(), 1);

  // The image and icon-library notices reach every open editor the same way.
  form->Editors().OpenHexEditor(plain, false);
  EditorHost& host = form->Editors();
  host.CambioImagen("game:LOGO.IMZ");
  host.CambioIcono("setup.ico");
  for (RecordingEditor* editor : made) {
    EXPECT_EQ(editor->images, (std::vector<std::string>{"game:LOGO.IMZ"}));
    EXPECT_EQ(editor->icons, (std::vector<std::string>{"setup.ico"}));
  }
  EXPECT_EQ(made.size(), 2u);
}

TEST_F(EditorDispatchWindow, TheEditorsOfANodeCloseBeforeItGoes) {
  RegisterRecorders();
  form->Editors().AbreHijo(picture);
  form->Editors().AbreHijo(palette);
  EXPECT_TRUE(form->NodeInUse(game));
  made[0]->keepOpen = true;
  EXPECT_FALSE(form->CloseNodeEditor(game));  // the palette window closes, the picture's stays
  EXPECT_EQ(OpenFrames(), 1);
  made[0]->keepOpen = false;
  EXPECT_TRUE(form->CloseNodeEditor(game));
  EXPECT_EQ(OpenFrames(), 0);
  EXPECT_FALSE(form->NodeInUse(game));
}

TEST_F(EditorDispatchWindow, TheProgramStaysOpenWhileAnEditorDoes) {
  RegisterRecorders();
  form->Editors().AbreHijo(picture);
  form->SetModified(true);
  made[0]->keepOpen = true;
  EXPECT_FALSE(form->close());
  EXPECT_FALSE(prompter.WasAsked(kMsgSaveChangesBeforeExit));  // no question about the image yet
  made[0]->keepOpen = false;
  prompter.answers = {Answer::No};
  EXPECT_TRUE(form->close());
  EXPECT_TRUE(prompter.WasAsked(kMsgSaveChangesBeforeExit));
  EXPECT_EQ(OpenFrames(), 0);
}

TEST_F(EditorDispatchWindow, NewObjectsFromTheInsertMenuOpenInTheirEditor) {
  form->HETreeView1()->SetSelected(plain);
  form->UpdateActions();
  // A kind's command is enabled exactly when its editor is registered.
  for (const NewObjectKind& kind : NewObjectKinds()) {
    const bool registered = form->Editors().Registry().Has(kind.editorKey);
    EXPECT_EQ(form->Action(kind.command)->isEnabled(), registered) << kind.command;
    EXPECT_EQ(form->Action(kind.tool)->isEnabled(), registered) << kind.tool;
  }
  for (const char* name : {"NuovaIco1", "ToolButton37", "NuovoLut1"}) EXPECT_TRUE(form->Action(name)->isEnabled()) << name;

  const struct {
    const char* command;
    const char* typed;
    const char* title;
  } cases[] = {{"NuovaIco1", "pal", "Color palette - game:pal.lut"},
               {"ToolButton37", "pic", "Image - game:pic.ima"},
               {"NuovoLut1", "lib", "Icon library - game:lib.ico"}};
  for (const auto& c : cases) {
    form->SetModified(false);
    prompter.inputs = {std::string(c.typed)};
    form->Action(c.command)->trigger();
    ASSERT_NE(form->MdiArea()->activeSubWindow(), nullptr) << c.command;
    EXPECT_EQ(form->MdiArea()->activeSubWindow()->widget()->windowTitle(), c.title);
    EXPECT_EQ(plain->GetNextSibling()->Text(), std::string(c.typed) + std::string(c.title).substr(std::string(c.title).size() - 4));
    EXPECT_TRUE(form->IsModified()) << c.command;
  }
  EXPECT_EQ(OpenFrames(), 3);

  // Every kind whose editor is registered opens its new node in it.
  int typed = 0;
  for (const NewObjectKind& kind : NewObjectKinds()) {
    if (!form->Editors().Registry().Has(kind.editorKey)) continue;
    prompter.inputs = {"k" + std::to_string(typed++)};
    form->Action(kind.tool)->trigger();
    TTreeNode* made = plain->GetNextSibling();
    ASSERT_EQ(made->Text().substr(made->Text().size() - 4), kind.extension);
    auto* editor = qobject_cast<EditorWindow*>(form->MdiArea()->activeSubWindow()->widget());
    ASSERT_NE(editor, nullptr) << kind.extension;
    EXPECT_EQ(editor->nodoAbierto(), made) << kind.extension;
  }
  for (QMdiSubWindow* w : form->MdiArea()->subWindowList()) w->close();

  // An editor that declines to open leaves the new node in the tree.
  form->Editors().Registry().Register(".lu", [](EditorHost&, const EditorRequest&) -> EditorWindow* {
    ShowError(kMsgPaletteLength);
    return nullptr;
  });
  prompter.inputs = {std::string("declined")};
  form->Action("ToolButton36")->trigger();
  EXPECT_EQ(plain->GetNextSibling()->Text(), "declined.lut");
  EXPECT_EQ(prompter.LastMessageId(), kMsgPaletteLength);
  EXPECT_EQ(OpenFrames(), 0);

  // Registering the editor of a kind enables its command.
  form->Editors().Registry().Register(".cl", [](EditorHost& host, const EditorRequest& r) {
    return new RecordingEditor(host, r);
  });
  form->UpdateActions();
  EXPECT_TRUE(form->Action("NuovaCla1")->isEnabled());
  EXPECT_TRUE(form->Action("ToolButton34")->isEnabled());
}

TEST_F(EditorDispatchWindow, ANewClassAndANewApplicationOpenInTheirEditors) {
  form->HETreeView1()->SetSelected(plain);
  form->UpdateActions();
  prompter.inputs = {std::string("Foo")};
  form->Action("NuovaCla1")->trigger();
  ASSERT_NE(form->MdiArea()->activeSubWindow(), nullptr);
  QWidget* cls = form->MdiArea()->activeSubWindow()->widget();
  EXPECT_EQ(cls->windowTitle(), "Class editor - game:Foo.cla");
  EXPECT_EQ(cls->findChild<QLineEdit*>("Edit7")->text(), "Foo");
  auto* grid = cls->findChild<QTableWidget*>("StringGrid1");
  ASSERT_EQ(grid->rowCount(), 1);
  EXPECT_EQ(grid->item(0, 1)->text(), "NUOVA VAR");
  EXPECT_EQ(cls->findChild<QComboBox*>("ComboBox1")->currentIndex(), 2);
  EXPECT_EQ(cls->findChild<QLineEdit*>("Edit5")->text(), "10");

  prompter.inputs = {std::string("App")};
  form->Action("NuovaApp1")->trigger();
  QWidget* app = form->MdiArea()->activeSubWindow()->widget();
  EXPECT_EQ(app->windowTitle(), "Application editor - game:App.app");
  EXPECT_EQ(app->findChild<QListWidget*>("ListBox1")->count(), 0);
  EXPECT_EQ(app->findChild<QComboBox*>("ComboBox1")->currentText(), "");
  for (QMdiSubWindow* w : form->MdiArea()->subWindowList()) w->close();
  EXPECT_EQ(OpenFrames(), 0) << "unedited, they close without a question";
}

TEST_F(EditorDispatchWindow, ScriptsHaveTheirEditorAndTheRuleDesignerItsCommand) {
  EXPECT_TRUE(form->Editors().Registry().Has(".cp"));
  // The designer opens on the rule file of the compiler in use, in the program's "Highlighters".
  const std::filesystem::path rules = Folders().HighlightersDir / "VesperaQuillet.hgl";
  std::filesystem::create_directories(rules.parent_path());
  std::filesystem::copy_file(VESPERA_TEST_SOURCE_DIR "/data/Highlighters/VesperaQuillet.hgl", rules);
  QAction* command = form->findChild<QAction*>("ModificaColorazione1");
  ASSERT_NE(command, nullptr);
  EXPECT_TRUE(command->isEnabled());
  QString title;
  QTimer::singleShot(0, [&] {
    if (QWidget* d = QApplication::activeModalWidget()) {
      title = d->windowTitle();
      d->findChild<QPushButton*>("ButtonCancel")->click();
    }
  });
  command->trigger();
  // Captioned with its command, in the texts the menus show.
  EXPECT_EQ(title, "Modifica colorazione");
  EXPECT_TRUE(prompter.asked.empty());
  // Without the file the command says so and opens nothing.
  std::filesystem::remove(rules);
  command->trigger();
  ASSERT_EQ(prompter.asked.size(), 1u);
  EXPECT_NE(prompter.asked[0].text.find("Cannot open file"), std::string::npos);
}

}  // namespace
}  // namespace vespera::ui
