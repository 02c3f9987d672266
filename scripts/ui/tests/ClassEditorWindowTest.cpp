// The class editor window on the offscreen platform, opened through the
// registry on class files built for the test: edits reach the stored class
// and nothing else does; numbers are held to their stored width; a class
// without variables and an unknown type code open safely; the textual view
// is read-only.
#include <gtest/gtest.h>

#include <QCheckBox>
#include <QComboBox>
#include <QCoreApplication>
#include <QHeaderView>
#include <QLabel>
#include <QApplication>
#include <QKeyEvent>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTableWidget>
#include <QTest>
#include <QToolButton>

#include "base/messages/LangMessages.h"
#include "base/messages/MessageIds.h"
#include "base/messages/Prompter.h"
#include "base/tables/InstructionTable.h"
#include "base/tables/VariableTypes.h"
#include "firmware/pack/Pack.h"
#include "firmware/testing/TreeFixture.h"
#include "scripts/model/ScriptRetarget.h"
#include "scripts/model/ScriptStoreCheck.h"
#include "scripts/model/testing/ScriptTree.h"
#include "scripts/ui/ScriptEditControl.h"
#include "scripts/ui/ClassEditorWindow.h"
#include "scripts/ui/ScriptEditors.h"
#include "uikit/testing/TestEditorHost.h"
#include "uikit/testing/ChildControls.h"
#include "zetra/script/testing/ScriptBuilder.h"

namespace vespera::ui {
namespace {

using testing::In;

// Types `text` character by character, as a keyboard that has them does.
void TypeChars(QWidget* field, const QString& text) {
  for (QChar c : text) {
    QKeyEvent key(QEvent::KeyPress, Qt::Key_unknown, Qt::NoModifier, QString(c));
    QApplication::sendEvent(field, &key);
  }
}


using script_testing::ClassBytes;

TVariables Var(std::string name, std::uint8_t type, std::int32_t length, std::int32_t attribute = 0) {
  TVariables v;
  v.Name = std::move(name);
  v.VarType = type;
  v.Length = length;
  v.Attribute = attribute;
  return v;
}

class ClassEditor : public ::testing::Test {
 protected:
  void SetUp() override {
    ResetMessagesToDefaults();
    LoadVariableTypes(VESPERA_TEST_SOURCE_DIR "/data/INIs/Var.ini");
    host.scripts.HighlightersDir = VESPERA_TEST_SOURCE_DIR "/data/Highlighters";
    RegisterScriptEditors(registry);
    module = testing::Dir(tree, nullptr, "MOD");
  }
  void TearDown() override {
    for (EditorWindow* w : host.Windows()) delete w;
  }
  ClassEditorWindow* Open(const std::vector<std::uint8_t>& plain) {
    node = script_testing::PackedFile(tree, module, "x.cla", plain);
    return qobject_cast<ClassEditorWindow*>(host.Open(registry, node));
  }
  std::vector<std::uint8_t> Stored() const {
    const TNodeData* d = node->Data();
    return UnpackBytes(d->Buffer.data(), static_cast<std::size_t>(d->Size));
  }
  std::unique_ptr<TMHWClass> Reopened() const { return TMHWClass::Create(node, nullptr); }
  // Types into a field as a user does and leaves it.
  static void Type(QWidget* w, const char* field, const QString& text) {
    auto* edit = In<QLineEdit>(w, field);
    edit->selectAll();
    QTest::keyClicks(edit, text);
    emit edit->editingFinished();
  }

  TTreeModel tree;
  TTreeNode* module = nullptr;
  TTreeNode* node = nullptr;
  EditorRegistry registry;
  testing::TestEditorHost host{tree};
  ScriptedPrompter prompter;
  ScopedPrompter installed{&prompter};
};

TEST_F(ClassEditor, AValueARowMoveAndANewNameAreAllThatOkStores) {
  ClassEditorWindow* w = Open(ClassBytes("menu", {Var("A", 2, 5), Var("B", 0, 10, 1), Var("C", 3, 4, 2)}));
  ASSERT_NE(w, nullptr);
  EXPECT_EQ(w->windowTitle(), "Class editor - MOD:x.cla");
  EXPECT_EQ(testing::FocusedControl(w), "StringGrid1") << "the keyboard starts in the first field";
  EXPECT_EQ(In<QLabel>(w, "Label1")->buddy(), In<QLineEdit>(w, "Edit1"));
  EXPECT_EQ(In<QLabel>(w, "Label7")->buddy(), In<QLineEdit>(w, "Edit5"));
  EXPECT_EQ(In<QLabel>(w, "Label7")->text(), "Digits:") << "type 2 shows digits";
  auto* grid = In<QTableWidget>(w, "StringGrid1");
  ASSERT_EQ(grid->rowCount(), 3);
  EXPECT_EQ(grid->item(1, 0)->text(), "0001");
  EXPECT_EQ(grid->item(1, 2)->text(), "ALPHA");

  // A row move alone marks the window: closing would ask.
  grid->verticalHeader()->moveSection(2, 0);
  EXPECT_TRUE(w->Modificado());
  EXPECT_EQ(grid->item(0, 1)->text(), "C");
  EXPECT_EQ(w->Shown(), 0);

  w->StringGrid1Click(2);  // B, now last
  EXPECT_EQ(In<QLineEdit>(w, "Edit1")->text(), "B");
  EXPECT_TRUE(In<QCheckBox>(w, "CheckBox1")->isChecked());
  Type(w, "Edit5", "20");
  Type(w, "Edit7", "menu2");
  In<QPushButton>(w, "Button1")->click();
  EXPECT_TRUE(host.imageModified);

  const auto read = Reopened();
  ASSERT_TRUE(read);
  EXPECT_EQ(read->ClassName, "menu2");
  const std::vector<TVariables> expected = {Var("C", 3, 4, 2), Var("A", 2, 5), Var("B", 0, 20, 1)};
  EXPECT_EQ(read->Variables, expected);
}

TEST_F(ClassEditor, ANewClassNameAloneIsAskedAboutOnClosing) {
  ClassEditorWindow* w = Open(ClassBytes("menu", {Var("A", 2, 5)}));
  ASSERT_NE(w, nullptr);
  const auto before = Stored();
  Type(w, "Edit7", "other");
  EXPECT_TRUE(w->Modificado());
  prompter.answers = {Answer::No};
  w->CloseWindow();
  ASSERT_EQ(prompter.asked.size(), 1u);
  EXPECT_EQ(prompter.asked[0].text, "Class editor - MOD:x.cla\n\rSave changes?");
  EXPECT_EQ(Stored(), before);
}

TEST_F(ClassEditor, OpenedAndStoredUnchangedKeepsItsBytes) {
  TVariables unknown = Var("Z", 12, 3, 1);  // a type code above the table
  const std::vector<std::vector<TVariables>> classes = {
      {Var("A", 2, 5), Var("B", 0, 10, 1), Var("C", 3, 4, 2), Var("D", 6, 300, 7)}, {}, {unknown}};
  for (const auto& vars : classes) {
    ClassEditorWindow* w = Open(ClassBytes("menu", vars));
    ASSERT_NE(w, nullptr);
    const auto before = Stored();
    if (vars.empty()) {
      EXPECT_EQ(w->Shown(), -1);
      EXPECT_FALSE(In<QLineEdit>(w, "Edit1")->isEnabled());
      w->BitBtn2Click();  // nothing to delete
      w->StringGrid1Click(0);
    }
    if (!vars.empty() && vars[0].VarType == 12) {
      EXPECT_EQ(In<QComboBox>(w, "ComboBox1")->currentIndex(), -1);
      EXPECT_EQ(In<QTableWidget>(w, "StringGrid1")->item(0, 2)->text(), "? C");
    }
    EXPECT_FALSE(w->Modificado());
    w->OkClick();
    EXPECT_EQ(Stored(), before);
    EXPECT_TRUE(prompter.asked.empty());
  }
}

TEST_F(ClassEditor, NumbersAreHeldToTheWidthTheirTypeStores) {
  struct Case {
    std::uint8_t type;
    const char* field;
    const char* typed;
    std::int32_t length, attribute, dim1;  // what the variable holds afterwards
  };
  // The variable starts with length 4, attribute 1 (none for type 2) and one dimension of 1.
  const Case cases[] = {
      {0, "Edit5", "65535", 65535, 1, 1}, {0, "Edit5", "70000", 4, 1, 1},  // 16-bit length
      {2, "Edit5", "255", 255, 0, 1},     {2, "Edit5", "256", 4, 0, 1},    // digits in a byte (no attribute)
      {3, "Edit5", "15", 15, 1, 1},       {3, "Edit5", "16", 4, 1, 1},     // nibbles
      {3, "Edit6", "15", 4, 15, 1},       {6, "Edit6", "256", 4, 1, 1},    // attribute byte
      {6, "Edit3", "65535", 4, 1, 65535}, {6, "Edit3", "99999", 4, 1, 1},  // dimensions
      {6, "Edit3", "4a2", 4, 1, 42},                                       // letters never get in
  };
  for (const Case& c : cases) {
    ClassEditorWindow* w = Open(ClassBytes("k", {Var("V", c.type, 4, 1)}));
    ASSERT_NE(w, nullptr);
    Type(w, c.field, c.typed);
    const TVariables& v = w->Model().Variables[0];
    EXPECT_EQ(v.Length, c.length) << c.field << " " << c.typed << " type " << int(c.type);
    EXPECT_EQ(v.Attribute, c.attribute) << c.field << " " << c.typed << " type " << int(c.type);
    EXPECT_EQ(v.Dim1, c.dim1) << c.field << " " << c.typed << " type " << int(c.type);
    EXPECT_EQ(In<QLineEdit>(w, c.field)->text().toInt(),
              std::string(c.field) == "Edit3" ? v.Dim1 : std::string(c.field) == "Edit5" ? v.Length : v.Attribute)
        << "the field shows what is stored";
    delete w;
  }
  // An emptied field shows the stored value at once.
  ClassEditorWindow* w = Open(ClassBytes("k", {Var("V", 0, 7)}));
  auto* length = In<QLineEdit>(w, "Edit5");
  length->selectAll();
  QTest::keyClick(length, Qt::Key_Backspace);
  EXPECT_EQ(length->text(), "7");
}

TEST_F(ClassEditor, CharactersBeyondLatin1InNamesAreRefusedWithAMessage) {
  ClassEditorWindow* w = Open(ClassBytes("k", {Var("A", 2, 5), Var("B", 2, 5)}));
  ASSERT_NE(w, nullptr);
  w->StringGrid1Click(1);
  for (const char* name : {"Edit1", "Edit7"}) {
    auto* edit = In<QLineEdit>(w, name);
    const QString before = edit->text();
    prompter.asked.clear();
    edit->end(false);
    TypeChars(edit, QString::fromUtf8("\xC5\x93"));
    QCoreApplication::processEvents();
    EXPECT_EQ(edit->text(), before) << name;
    ASSERT_EQ(prompter.asked.size(), 1u) << name;
    EXPECT_EQ(prompter.asked[0].text, Msg(kMsgLatin1Only)) << name;
  }
}

TEST_F(ClassEditor, ListCommandsNamesAndDuplicates) {
  ClassEditorWindow* w = Open(ClassBytes("k", {Var("A", 2, 5), Var("B", 2, 5), Var("A", 2, 5), Var("A", 2, 5)}));
  ASSERT_NE(w, nullptr);
  w->SpeedButton1Click();
  EXPECT_EQ(In<QPlainTextEdit>(w, "Memo1")->toPlainText(), "A - 0000\nA - 0002");

  // A dropped row outside the variables (the header) does nothing.
  w->StringGrid1RowMoved(1, -1);
  EXPECT_FALSE(w->Modificado());

  // A name with a blank is refused: the stored name comes back.
  w->StringGrid1Click(1);
  Type(w, "Edit1", "X Y");
  EXPECT_EQ(In<QLineEdit>(w, "Edit1")->text(), "B");
  EXPECT_EQ(w->Model().Variables[1].Name, "B");
  Type(w, "Edit1", "B_2.x");
  EXPECT_EQ(w->Model().Variables[1].Name, "B_2.x");

  // Inserting after the last selects the new last row; one variable always stays.
  w->StringGrid1Click(3);
  w->BitBtn1Click();
  EXPECT_EQ(w->Shown(), 4);
  EXPECT_EQ(w->Model().Variables[4].Name, "NEW_VAR");
  for (int i = 0; i < 6; ++i) w->BitBtn2Click();
  EXPECT_EQ(w->Model().Variables.size(), 1u);
  EXPECT_EQ(w->Model().Variables[0].Name, "A");
  EXPECT_EQ(In<QTableWidget>(w, "StringGrid1")->rowCount(), 1);
}

TEST_F(ClassEditor, TheTextualViewIsReadOnlyAndSortsItsOwnLines) {
  ClassEditorWindow* w = Open(ClassBytes("k", {Var("B", 2, 5), Var("A", 0, 3)}));
  ASSERT_NE(w, nullptr);
  w->SpeedButton2Click();
  auto* view = In<ScriptEditControl>(w, "SynEdit1");
  EXPECT_TRUE(view->isVisible());
  EXPECT_FALSE(In<QTableWidget>(w, "StringGrid1")->isVisible());
  EXPECT_TRUE(view->isReadOnly());
  EXPECT_EQ(view->Lines(), (std::vector<std::string>{"struct\tk {", "\tINTEGER\tB;", "\tALPHA\tA[0x3];", "}"}))
      << "the listing as read";
  In<QCheckBox>(w, "CheckBox2")->setChecked(true);
  In<QCheckBox>(w, "CheckBox3")->setChecked(true);
  w->Button4Click();
  EXPECT_EQ(view->Lines(), (std::vector<std::string>{"struct\tk {", "(0001)\tALPHA\tA[0x3];", "(0000)\tINTEGER\tB;", "}"}));
  QTest::keyClicks(view, "zz");
  EXPECT_EQ(view->Lines().size(), 4u);
  EXPECT_EQ(view->Lines()[0], "struct\tk {");
  EXPECT_FALSE(w->Modificado());
}

// A compiled script of class "menu" that sets its variable `index` to 3.
std::vector<std::uint8_t> SetterScript(std::uint16_t index) {
  zetra_test::ScriptBuilder s;
  s.Default("menu").Class("menu", true);
  s.Sht(4, 3);          // PUSHT
  s.Hnd(12, 0, index);  // POPV
  s.Sht(0, 0);          // ENDS
  return s.Bytes();
}

TEST_F(ClassEditor, OkAsksWhatBecomesOfTheScriptsWhenVariablesMoved) {
  ResetInstructionTable();
  ASSERT_TRUE(LoadInstructionTable(VESPERA_TEST_SOURCE_DIR "/data/INIs/asm_inst.ini").ok);
  struct Case {
    Answer answer;
    bool stored;          // the class with NEW_VAR inserted is in its node
    bool open;            // the window is still open
    std::uint16_t index;  // the variable the script sets afterwards
    int told;             // the box after the question, or 0
  };
  const std::vector<Case> cases = {
      {Answer::Yes, true, false, 2, 0},
      {Answer::No, true, false, 1, kMsgScriptsReachOtherVariables},
      {Answer::Cancel, false, true, 1, 0},
  };
  for (const Case& c : cases) {
    const auto what = static_cast<int>(c.answer);
    prompter.asked.clear();
    host.imageModified = false;
    // The walk that finds the scripts starts at the modules of the first root.
    TTreeNode* sub = testing::Dir(tree, module, "SUB" + std::to_string(what));
    node = script_testing::PackedFile(tree, sub, "menu.cla", ClassBytes("menu", {Var("A", 2, 5), Var("B", 2, 5)}));
    TTreeNode* script = script_testing::PackedFile(tree, sub, "menu.cpi", SetterScript(1));  // B
    auto* w = qobject_cast<ClassEditorWindow*>(host.Open(registry, node));
    ASSERT_NE(w, nullptr);
    In<QPushButton>(w, "BitBtn1")->click();  // NEW_VAR after A, before B
    prompter.answers = {c.answer};

    In<QPushButton>(w, "Button1")->click();

    ASSERT_EQ(prompter.asked.size(), c.told ? 2u : 1u) << what;
    EXPECT_EQ(prompter.asked[0].messageId, kMsgScriptsReachMovedVariables) << what;
    EXPECT_EQ(prompter.asked[0].buttons, Buttons::YesNoCancel) << what;
    EXPECT_NE(prompter.asked[0].text.find("menu.cpi"), std::string::npos) << prompter.asked[0].text;
    if (c.told) {
      EXPECT_EQ(prompter.asked[1].messageId, c.told) << what;
      EXPECT_NE(prompter.asked[1].text.find("menu.cpi"), std::string::npos) << prompter.asked[1].text;
    }
    EXPECT_EQ(Reopened()->Variables.size(), c.stored ? 3u : 2u) << what;
    EXPECT_EQ(host.imageModified, c.stored) << what;
    EXPECT_EQ(w->isVisible(), c.open) << what;
    EXPECT_EQ(w->Modificado(), c.open) << what;
    const TNodeData* d = script->Data();
    const auto bytes = UnpackBytes(d->Buffer.data(), static_cast<std::size_t>(d->Size));
    EXPECT_NE(CompareCompiledScripts(SetterScript(c.index), bytes).Match, ScriptMatch::Different) << what;
  }
}

// A script open in its own editor would write its old code back over the
// re-compiled one: Yes names it and stores nothing.
TEST_F(ClassEditor, YesLeavesAScriptOpenInItsEditorAsItIsAndStoresNothing) {
  ResetInstructionTable();
  ASSERT_TRUE(LoadInstructionTable(VESPERA_TEST_SOURCE_DIR "/data/INIs/asm_inst.ini").ok);
  TTreeNode* sub = testing::Dir(tree, module, "OPEN");
  node = script_testing::PackedFile(tree, sub, "menu.cla", ClassBytes("menu", {Var("A", 2, 5), Var("B", 2, 5)}));
  TTreeNode* script = script_testing::PackedFile(tree, sub, "menu.cpi", SetterScript(1));  // B
  ASSERT_NE(host.Open(registry, script), nullptr);
  auto* w = qobject_cast<ClassEditorWindow*>(host.Open(registry, node));
  ASSERT_NE(w, nullptr);
  In<QPushButton>(w, "BitBtn1")->click();  // NEW_VAR after A, before B
  prompter.asked.clear();
  prompter.answers = {Answer::Yes};

  In<QPushButton>(w, "Button1")->click();

  ASSERT_EQ(prompter.asked.size(), 2u);
  EXPECT_EQ(prompter.asked[0].messageId, kMsgScriptsReachMovedVariables);
  EXPECT_NE(prompter.asked[1].text.find("an editor window is open on it"), std::string::npos) << prompter.asked[1].text;
  EXPECT_EQ(Reopened()->Variables.size(), 2u);
  EXPECT_FALSE(host.imageModified);
  EXPECT_TRUE(w->isVisible());
  const TNodeData* d = script->Data();
  const auto bytes = UnpackBytes(d->Buffer.data(), static_cast<std::size_t>(d->Size));
  EXPECT_EQ(CompareCompiledScripts(SetterScript(1), bytes).Match, ScriptMatch::Same);
}

}  // namespace
}  // namespace vespera::ui
