// The editor-window pattern on a small editor: the caption, OK and its
// store (image marked modified, notice sent), the close question and its
// three answers, a store that fails, and the updating flag.
#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QMdiSubWindow>
#include <QPointer>
#include <QPushButton>

#include "base/messages/LangMessages.h"
#include "base/messages/Prompter.h"
#include "firmware/testing/TreeFixture.h"
#include "uikit/Controls.h"
#include "uikit/EditorWindow.h"
#include "uikit/testing/TestEditorHost.h"

namespace vespera::ui {
namespace {

using vespera::ui::testing::TestEditorHost;

constexpr int kPaletteCaption = 34;  // "Color palette -"

class CounterEditor : public EditorWindow {
 public:
  CounterEditor(EditorHost& host, TTreeNode* node) : EditorWindow(host, node, kPaletteCaption) {
    auto* ok = MakeButton(this, "Button1");
    connect(ok, &QPushButton::clicked, this, [this] { OkClick(); });
    CambiaIdioma();
  }
  void Change() { MarkModified(); }
  void FillControls() {
    UpdatingScope updating(*this);
    MarkModified();
  }
  int stores = 0;
  bool storeFails = false;

 protected:
  bool StoreModel() override {
    if (storeFails) return false;
    ++stores;
    return true;
  }
  void SendChangeNotice() override { Host().CambioColorPaleta(NodeReference()); }
};

class EditorWindowTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ResetMessagesToDefaults();
    TTreeNode* module = vespera::ui::testing::Dir(tree, nullptr, "game");
    node = vespera::ui::testing::File(tree, module, "FILE.lut", {1, 2, 3});
    editor = static_cast<CounterEditor*>(host.Place(new CounterEditor(host, node)));
  }
  // The window is gone once its deferred deletion ran.
  bool Gone() {
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    return editor.isNull();
  }

  TTreeModel tree;
  TTreeNode* node = nullptr;
  TestEditorHost host{tree};
  QPointer<CounterEditor> editor;
  ScriptedPrompter prompter;
  ScopedPrompter installed{&prompter};
};

TEST_F(EditorWindowTest, CaptionNamesTheNodeAndTheFrameShowsIt) {
  EXPECT_EQ(editor->windowTitle(), "Color palette - game:FILE.lut");
  EXPECT_EQ(editor->nodoAbierto(), node);
  LangMessages[kPaletteCaption] = "Tavolozza -";
  editor->CambiaIdioma();
  EXPECT_EQ(qobject_cast<QMdiSubWindow*>(editor->parentWidget())->windowTitle(), "Tavolozza - game:FILE.lut");
}

TEST_F(EditorWindowTest, OkStoresMarksTheImageSendsTheNoticeAndCloses) {
  editor->Change();
  editor->findChild<QPushButton*>("Button1")->click();
  EXPECT_TRUE(host.imageModified);
  EXPECT_EQ(host.notices, (std::vector<TestEditorHost::Notice>{{"palette", "game:FILE.lut"}}));
  EXPECT_TRUE(prompter.asked.empty());
  EXPECT_TRUE(Gone());
}

TEST_F(EditorWindowTest, CloseQuestionAnswers) {
  const struct {
    Answer answer;
    int stores;
    bool closes;
  } cases[] = {{Answer::Yes, 1, true}, {Answer::No, 0, true}, {Answer::Cancel, 0, false}};
  for (const auto& c : cases) {
    if (!editor) editor = static_cast<CounterEditor*>(host.Place(new CounterEditor(host, node)));
    editor->Change();
    prompter.asked.clear();
    prompter.answers = {c.answer};
    host.imageModified = false;
    EXPECT_EQ(editor->CloseWindow(), c.closes);
    ASSERT_EQ(prompter.asked.size(), 1u);
    EXPECT_EQ(prompter.asked[0].buttons, Buttons::YesNoCancel);
    EXPECT_EQ(prompter.asked[0].text, "Color palette - game:FILE.lut\n\rSave changes?");
    EXPECT_EQ(host.imageModified, c.stores == 1);
    if (!c.closes) {
      EXPECT_EQ(editor->stores, 0);
      EXPECT_TRUE(editor->Modificado());
      EXPECT_FALSE(Gone());
    } else {
      EXPECT_TRUE(Gone());
    }
  }
}

TEST_F(EditorWindowTest, AnUnchangedWindowClosesWithoutAQuestion) {
  editor->FillControls();  // filling its own controls changes nothing
  EXPECT_FALSE(editor->Modificado());
  EXPECT_TRUE(editor->CloseWindow());
  EXPECT_TRUE(prompter.asked.empty());
  EXPECT_TRUE(Gone());
}

TEST_F(EditorWindowTest, AStoreThatFailsKeepsTheWindowAndItsChanges) {
  editor->storeFails = true;
  editor->Change();
  editor->findChild<QPushButton*>("Button1")->click();  // OK
  prompter.answers = {Answer::Yes};
  EXPECT_FALSE(editor->CloseWindow());
  EXPECT_FALSE(Gone());
  EXPECT_TRUE(editor->Modificado());
  EXPECT_FALSE(host.imageModified);
  EXPECT_TRUE(host.notices.empty());
}

}  // namespace
}  // namespace vespera::ui
