// The application editor window on the offscreen platform, opened through
// the registry: the lists of the module, edits committed before storing,
// exactly the edits stored, an unedited application kept byte for byte,
// the class list rules and a refused store.
#include <gtest/gtest.h>

#include <QComboBox>
#include <QCoreApplication>
#include <QLabel>
#include <QApplication>
#include <QKeyEvent>
#include <QLineEdit>
#include <QListWidget>
#include <QPointer>
#include <QPushButton>
#include <QTest>

#include "base/messages/LangMessages.h"
#include "base/messages/MessageIds.h"
#include "base/messages/Prompter.h"
#include "firmware/pack/Pack.h"
#include "firmware/testing/TreeFixture.h"
#include "scripts/model/testing/ScriptTree.h"
#include "scripts/ui/ScriptEditors.h"
#include "scripts/ui/ApplicationEditorWindow.h"
#include "uikit/Latin1TextEdit.h"
#include "uikit/testing/TestEditorHost.h"
#include "uikit/testing/ChildControls.h"

namespace vespera::ui {
namespace {

using testing::In;
using testing::PressAccessibly;

// Types `text` character by character, as a keyboard that has them does.
void TypeChars(QWidget* field, const QString& text) {
  // Each character is sent as a key press with no key code and the character as its text. This way
  // even a character that has no key reaches the field's input handling.
  for (QChar c : text) {
    QKeyEvent key(QEvent::KeyPress, Qt::Key_unknown, Qt::NoModifier, QString(c));
    QApplication::sendEvent(field, &key);
  }
}


using script_testing::AppString;
// Short aliases for building the byte image below.
const auto& Str = AppString;
const auto& Cat = script_testing::Concat;

// An application with a panel-init string and a comment list besides the
// editor's, which the editor keeps as they are.
const std::vector<std::uint8_t> kApp =
    Cat({Str("menu:main"), Str("START"), Str("END"), Str("PAL"), {0, 2}, Str("CL1"), Str("CL2"), {0, 1},
         Str("list 00"), std::vector<std::uint8_t>(8, 0), {0, 1}, Str("first comment"),
         std::vector<std::uint8_t>(38, 0)});

class ApplicationEditor : public ::testing::Test {
 protected:
  void SetUp() override {
    ResetMessagesToDefaults();
    RegisterScriptEditors(registry);
    module = testing::Dir(tree, nullptr, "MOD");
    // The first test shows how these files are sorted. .cpi and .cpz files fill the script list,
    // .lut files the palette list, and .cla and .clz files the class chooser, always without their
    // extension. "ab" and "x.pan" appear in none of them.
    for (const char* name : {"start.cpi", "end.cpz", "pal.lut", "cl1.cla", "cl3.clz", "ab", "x.pan"})
      testing::File(tree, module, name, {0});
  }
  void TearDown() override {
    // Windows still held by the host are deleted here, so each test starts without leftovers.
    for (EditorWindow* w : host.Windows()) delete w;
  }
  ApplicationEditorWindow* Open(const std::vector<std::uint8_t>& plain) {
    // The plain bytes are stored packed in a new node. The cast yields null if the registry opens
    // a different window type.
    node = script_testing::PackedFile(tree, module, "x.app", plain);
    return qobject_cast<ApplicationEditorWindow*>(host.Open(registry, node));
  }
  std::vector<std::uint8_t> Stored() const {
    const TNodeData* d = node->Data();
    // Unpacks the node's buffer, so tests can compare it with plain byte images such as kApp.
    return UnpackBytes(d->Buffer.data(), static_cast<std::size_t>(d->Size));
  }
  static QStringList Items(QComboBox* box) {
    QStringList items;
    for (int i = 0; i < box->count(); ++i) items << box->itemText(i);
    return items;
  }

  TTreeModel tree;
  TTreeNode* module = nullptr;
  TTreeNode* node = nullptr;
  EditorRegistry registry;
  testing::TestEditorHost host{tree};
  ScriptedPrompter prompter;
  // Declared after `prompter`, so it is built after it and destroyed before it. Boxes are answered
  // from `answers` and recorded in `asked`.
  ScopedPrompter installed{&prompter};
};

TEST_F(ApplicationEditor, OpensOnTheModulesFilesAndStoresUnchangedBytes) {
  ApplicationEditorWindow* w = Open(kApp);
  ASSERT_NE(w, nullptr);
  EXPECT_EQ(w->windowTitle(), "Application editor - MOD:x.app");
  EXPECT_EQ(testing::FocusedControl(w), "ComboBox1") << "the keyboard starts in the first field";
  EXPECT_EQ(In<QLabel>(w, "Label1")->text(), "Initial script:");
  EXPECT_EQ(In<QLabel>(w, "Label1")->buddy(), In<QComboBox>(w, "ComboBox1"));
  EXPECT_EQ(In<QLabel>(w, "Label4")->buddy(), In<Latin1TextEdit>(w, "Memo1"));
  EXPECT_EQ(Items(In<QComboBox>(w, "ComboBox1")), QStringList({"start", "end"}));
  EXPECT_EQ(Items(In<QComboBox>(w, "ComboBox3")), QStringList({"pal"}));
  EXPECT_EQ(Items(In<QComboBox>(w, "ComboBox4")), QStringList({"cl1", "cl3"}));
  // The field shows the stored name as it is, even though the list holds the lower-case file
  // names.
  EXPECT_EQ(In<QComboBox>(w, "ComboBox1")->currentText(), "START");
  EXPECT_EQ(In<QListWidget>(w, "ListBox1")->count(), 2);
  EXPECT_EQ(In<Latin1TextEdit>(w, "Memo1")->toPlainText(), "first comment");
  // Button4 removes the selected classes, and nothing is selected yet.
  EXPECT_FALSE(In<QPushButton>(w, "Button4")->isEnabled());
  EXPECT_FALSE(w->Modificado());
  In<QPushButton>(w, "Button1")->click();
  // OK on an unedited window writes back the panel-init string and comment list it never shows,
  // leaving kApp intact.
  EXPECT_EQ(Stored(), kApp);
}

TEST_F(ApplicationEditor, TypedTextsAreCommittedBeforeTheStore) {
  ApplicationEditorWindow* w = Open(kApp);
  ASSERT_NE(w, nullptr);
  // Typed without leaving the fields, then closed: the question comes and Yes stores them.
  auto* initial = In<QComboBox>(w, "ComboBox1");
  // Selecting all first makes the typed text replace the old name.
  initial->lineEdit()->selectAll();
  QTest::keyClicks(initial->lineEdit(), "NEWSTART");
  auto* memo = In<Latin1TextEdit>(w, "Memo1");
  memo->moveCursor(QTextCursor::End);
  // Return starts a new line, which is stored as a second comment.
  QTest::keyClick(memo, Qt::Key_Return);
  QTest::keyClicks(memo, "second");
  In<QListWidget>(w, "ListBox1")->item(0)->setSelected(true);
  // Removes CL1, so only CL2 should be left in the stored class list.
  In<QPushButton>(w, "Button4")->click();
  prompter.answers = {Answer::Yes};
  // Closing with uncommitted typing must ask once, and the Yes answer stores the edits.
  w->CloseWindow();
  ASSERT_EQ(prompter.asked.size(), 1u);
  EXPECT_EQ(prompter.asked[0].text, "Application editor - MOD:x.app\n\rSave changes?");

  const auto read = TMHWApplication::Create(node, nullptr);
  ASSERT_TRUE(read);
  EXPECT_EQ(read->CpiInit, "NEWSTART");
  EXPECT_EQ(read->CpiEnd, "END");
  EXPECT_EQ(read->Classes, std::vector<std::string>{"CL2"});
  EXPECT_EQ(read->Comments(), (std::vector<std::string>{"first comment", "second"}));
  EXPECT_EQ(read->PanInit, "menu:main");
  EXPECT_EQ(read->CommentLists[0], std::vector<std::string>{"list 00"});
}

TEST_F(ApplicationEditor, NamesLongerThanAReferenceAreRefusedWithAMessage) {
  ApplicationEditorWindow* w = Open(kApp);
  ASSERT_NE(w, nullptr);
  // One past the allowed length, since the later check shows that eight characters fit.
  const QString tooLong = "ABCDEFGHIJKLMNOPQRSTUVWXYZ1";  // 27 characters
  for (const char* name : {"ComboBox1", "ComboBox2", "ComboBox3"}) {
    auto* box = In<QComboBox>(w, name);
    const QString before = box->currentText();
    prompter.asked.clear();
    box->lineEdit()->selectAll();
    QTest::keyClicks(box->lineEdit(), tooLong);
    // Emitted directly, as leaving the field would do.
    emit box->lineEdit()->editingFinished();
    ASSERT_EQ(prompter.asked.size(), 1u) << name;
    EXPECT_NE(prompter.asked[0].text.find("ABCDEFGHIJKLMNOPQRSTUVWXYZ1"), std::string::npos);
    EXPECT_NE(prompter.asked[0].text.find("at most 8"), std::string::npos) << prompter.asked[0].text;
    // A refused name brings back the value the field had before the typing.
    EXPECT_EQ(box->currentText(), before) << name;
  }
  auto* chooser = In<QComboBox>(w, "ComboBox4");
  prompter.asked.clear();
  chooser->setEditText(tooLong);
  // The class chooser refuses the same name when it is added, so the list keeps its two entries.
  In<QPushButton>(w, "Button3")->click();
  EXPECT_EQ(prompter.asked.size(), 1u);
  EXPECT_EQ(In<QListWidget>(w, "ListBox1")->count(), 2);
  // Eight characters fit.
  auto* initial = In<QComboBox>(w, "ComboBox1");
  initial->lineEdit()->selectAll();
  QTest::keyClicks(initial->lineEdit(), "EIGHTCHR");
  In<QPushButton>(w, "Button1")->click();
  const auto read = TMHWApplication::Create(node, nullptr);
  ASSERT_TRUE(read);
  EXPECT_EQ(read->CpiInit, "EIGHTCHR");
  EXPECT_EQ(read->CpiEnd, "END");
  EXPECT_EQ(read->Classes.size(), 2u);
}

// Leaving a field with a name too long shows a box; OK pressed behind it
// (a screen reader reaches it) used to close the window under the box, and
// the code that showed the box then ran on in a window that was gone.
TEST_F(ApplicationEditor, OkBehindTheBoxOfAFieldNeitherStoresNorCloses) {
  // A QPointer becomes null if the window is deleted, which the checks below depend on.
  QPointer<ApplicationEditorWindow> w = Open(kApp);
  ASSERT_NE(w, nullptr);
  auto* final = In<QComboBox>(w, "ComboBox2");
  auto* ok = In<QPushButton>(w, "Button1");
  auto* add = In<QPushButton>(w, "Button3");
  In<QComboBox>(w, "ComboBox1")->setEditText("NEWSTART");
  In<QComboBox>(w, "ComboBox4")->setEditText("TOOLONGNAME");  // Add would say so in a box
  final->lineEdit()->selectAll();
  QTest::keyClicks(final->lineEdit(), "NINECHARS");
  // Runs while the length box is shown. It presses OK in several ways, presses Add, and tries to
  // close, none of which may act yet.
  prompter.whileShowing = [&] {
    PressAccessibly(ok);
    ok->click();
    add->click();
    EXPECT_FALSE(w->CloseWindow());
  };
  emit final->lineEdit()->editingFinished();
  ASSERT_FALSE(w.isNull()) << "the window stays while its box shows";
  // Delivers any pending deleteLater, so a deferred deletion of the window would show up as null.
  QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
  ASSERT_FALSE(w.isNull());
  EXPECT_EQ(prompter.asked.size(), 1u) << "the add command did not run either";
  EXPECT_EQ(Stored(), kApp) << "nothing stored";
  EXPECT_FALSE(host.imageModified);
  // The refused nine-character name gives way to the stored END.
  EXPECT_EQ(final->currentText(), "END");
  EXPECT_TRUE(ok->isEnabled());
  // Once the box closed, OK works as ever.
  prompter.whileShowing = nullptr;
  ok->click();
  const auto read = TMHWApplication::Create(node, nullptr);
  ASSERT_TRUE(read);
  EXPECT_EQ(read->CpiInit, "NEWSTART");
  EXPECT_EQ(read->CpiEnd, "END");
}

TEST_F(ApplicationEditor, CharactersBeyondLatin1AreRefusedWithTheMessageOfEveryTextField) {
  ApplicationEditorWindow* w = Open(kApp);
  ASSERT_NE(w, nullptr);
  for (const char* name : {"ComboBox1", "ComboBox2", "ComboBox3", "ComboBox4"}) {
    auto* box = In<QComboBox>(w, name);
    const QString before = box->currentText();
    prompter.asked.clear();
    box->lineEdit()->end(false);
    // A character beyond Latin-1, typed at the end of the field.
    TypeChars(box->lineEdit(), QString::fromUtf8("\xE2\x82\xAC"));
    // Lets events posted by the key press run before the field and the boxes are checked.
    QCoreApplication::processEvents();
    EXPECT_EQ(box->currentText(), before) << name;
    ASSERT_EQ(prompter.asked.size(), 1u) << name;
    // The same message is expected for all four fields.
    EXPECT_EQ(prompter.asked[0].text, Msg(kMsgLatin1Only)) << name;
  }
}

TEST_F(ApplicationEditor, AddAndRemoveClasses) {
  ApplicationEditorWindow* w = Open(kApp);
  ASSERT_NE(w, nullptr);
  auto* chooser = In<QComboBox>(w, "ComboBox4");
  auto* list = In<QListWidget>(w, "ListBox1");
  chooser->setEditText("cl1");  // the listed CL1 in other letters
  w->Button3Click();
  chooser->setEditText("");
  w->Button3Click();
  // Class names are compared without regard to case, and an empty name is ignored. Neither marks
  // the window modified.
  EXPECT_EQ(list->count(), 2) << "a name listed in other letters and an empty name change nothing";
  EXPECT_FALSE(w->Modificado());
  // Index 1 is "cl3", a file not yet listed.
  chooser->setCurrentIndex(1);
  w->Button3Click();
  chooser->setEditText("typed");
  // A typed name with no matching file is accepted too.
  w->Button3Click();
  EXPECT_EQ(w->Model().Classes, (std::vector<std::string>{"CL1", "CL2", "cl3", "typed"}));
  list->item(0)->setSelected(true);
  list->item(2)->setSelected(true);
  list->item(3)->setSelected(true);
  // Several selected rows are removed in one click.
  w->Button4Click();
  EXPECT_EQ(w->Model().Classes, std::vector<std::string>{"CL2"});
  ASSERT_EQ(list->count(), 1);
  EXPECT_EQ(list->item(0)->text(), "CL2");
  EXPECT_TRUE(w->Modificado());
}

TEST_F(ApplicationEditor, AStoreThatPassesSixteenBitsIsRefused) {
  ApplicationEditorWindow* w = Open(kApp);
  ASSERT_NE(w, nullptr);
  // 70000 characters push the store past what sixteen bits can hold.
  In<Latin1TextEdit>(w, "Memo1")->setPlainText(QString(70000, 'c'));
  In<QPushButton>(w, "Button1")->click();
  ASSERT_FALSE(prompter.asked.empty());
  EXPECT_EQ(prompter.asked.back().kind, BoxKind::Error);
  // A refused store leaves the node as it was and keeps the window open.
  EXPECT_EQ(Stored(), kApp);
  EXPECT_FALSE(host.imageModified);
  EXPECT_TRUE(w->isVisible());
  // No to the closing question, so the refused text is not stored on the way out.
  prompter.answers = {Answer::No};
  w->CloseWindow();
}

}  // namespace
}  // namespace vespera::ui
