// The script editor window on the offscreen platform, opened through the
// registry on generated scripts of a small tree.
#include <gtest/gtest.h>

#include <QAction>
#include <QApplication>
#include <QClipboard>
#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QKeyEvent>
#include <QListWidget>
#include <QPushButton>
#include <QTimer>
#include <QtTest/QTest>
#include <QToolButton>
#include <algorithm>
#include <functional>

#include "base/files/SafeFile.h"
#include "base/messages/MessageIds.h"
#include "base/messages/Prompter.h"
#include "base/tables/InstructionTable.h"
#include "base/tables/VariableTypes.h"
#include "base/testing/TestDir.h"
#include "objects/model/PackedNode.h"
#include "scripts/model/Compiler.h"
#include "scripts/model/Decompiler.h"
#include "scripts/model/testing/ScriptGenerator.h"
#include "scripts/model/testing/ScriptTree.h"
#include "scripts/ui/ScriptEditControl.h"
#include "scripts/ui/ScriptEditors.h"
#include "scripts/ui/ScriptEditorWindow.h"
#include "scripts/ui/tests/QStringPrinter.h"
#include "uikit/testing/TestEditorHost.h"
#include "zetra/script/testing/ScriptBuilder.h"
#include "uikit/testing/ChildControls.h"

namespace vespera::ui {
namespace {

using testing::In;

using namespace script_testing;
using Sci = QsciScintillaBase;

const std::vector<std::string> kBody = {"COUNT = 5;", "TOTAL = COUNT + 1;", "if (FLAG == 1) {", "COUNT = 2;", "}"};

std::vector<std::string> Source(const std::vector<std::string>& body) {
  std::vector<std::string> s = {"#Script main()", "{", "#Default Class Gen", "#Private Class Gen",
                                "#Public Class Basic"};
  s.insert(s.end(), body.begin(), body.end());
  s.push_back("}");
  return s;
}

// Clicks the buttons of the modal dialogs that come up, one step each.
class ModalAnswers {
 public:
  explicit ModalAnswers(std::vector<std::function<void(QWidget&)>> steps) : steps_(std::move(steps)) {
    QObject::connect(&timer_, &QTimer::timeout, [this] {
      QWidget* modal = QApplication::activeModalWidget();
      if (!modal || next_ >= steps_.size()) return;
      steps_[next_++](*modal);
    });
    timer_.start(5);
  }
  std::size_t Answered() const { return next_; }

 private:
  std::vector<std::function<void(QWidget&)>> steps_;
  std::size_t next_ = 0;
  QTimer timer_;
};

std::function<void(QWidget&)> Click(const char* button) {
  return [button](QWidget& w) {
    if (auto* b = w.findChild<QPushButton*>(button)) b->click();
  };
}

class ScriptEditorTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ResetInstructionTable();
    ASSERT_TRUE(LoadInstructionTable(VESPERA_TEST_SOURCE_DIR "/data/INIs/asm_inst.ini").ok);
    LoadVariableTypes(VESPERA_TEST_SOURCE_DIR "/data/INIs/Var.ini");
    BuildCompletionLists();
    BuildGeneratedTree(g_);
    host_ = std::make_unique<testing::TestEditorHost>(g_.tree);
    host_->scripts.HighlightersDir = VESPERA_TEST_SOURCE_DIR "/data/Highlighters";
    RegisterScriptEditors(registry_);
    node_ = AddScript("main.cpi", kBody);
    CurrentSearchSettings() = SearchSettings{};
  }
  void TearDown() override {
    for (EditorWindow* w : host_->Windows()) delete w;
    host_.reset();
    ClearCompletionLists();
  }

  TTreeNode* AddScript(const std::string& name, const std::vector<std::string>& body) {
    TTreeNode* scratch = PackedFile(g_.tree, g_.module, "scratch.cpi", {0});
    const CompileOutcome out = CompileScript(scratch, "main", Source(body));
    g_.tree.Delete(scratch);
    EXPECT_FALSE(out.Assembled.Bytes.empty()) << out.Messages.front();
    return PackedFile(g_.tree, g_.module, name, out.Assembled.Bytes);
  }
  ScriptEditorWindow* Open(TTreeNode* node) {
    auto* w = qobject_cast<ScriptEditorWindow*>(host_->Open(registry_, node));
    EXPECT_NE(w, nullptr);
    return w;
  }
  static void Trigger(QWidget& w, const char* action) { In<QAction>(w, action)->trigger(); }
  static std::string Text(ScriptEditorWindow& w) {
    std::string t;
    for (const std::string& l : w.Editor().Lines()) t += l + "\n";
    return t;
  }
  // An edit as typing makes it: undoable, marking the window modified.
  static void Edit(ScriptEditorWindow& w, const std::string& from, const std::string& to) {
    const std::string bytes = w.Editor().Bytes();
    const std::size_t at = bytes.find(from);
    ASSERT_NE(at, std::string::npos) << from;
    w.Editor().SendScintilla(Sci::SCI_SETTARGETRANGE, at, at + from.size());
    w.Editor().SendScintilla(Sci::SCI_REPLACETARGET, to.size(), to.c_str());
  }
  static std::vector<std::uint8_t> Stored(TTreeNode* node) {
    return UnpackedNodeBytes(node).value_or(std::vector<std::uint8_t>{});
  }
  static QString LastMessage(ScriptEditorWindow& w) {
    auto* list = In<QListWidget>(w, "ListBox1");
    return list->count() ? list->item(list->count() - 1)->text() : QString();
  }

  GeneratedTree g_;
  std::unique_ptr<testing::TestEditorHost> host_;
  EditorRegistry registry_;
  TTreeNode* node_ = nullptr;
  ScriptedPrompter prompter_;
  ScopedPrompter scoped_{&prompter_};
};

TEST_F(ScriptEditorTest, AnEditedConstantIsCompiledStoredAndReadBack) {
  ScriptEditorWindow* w = Open(node_);
  ASSERT_TRUE(w);
  EXPECT_EQ(w->windowTitle(), "Script editor - gen:main.cpi");
  EXPECT_EQ(testing::FocusedControl(w), "SynEdit1") << "the keyboard starts in the text";
  EXPECT_NE(Text(*w).find("COUNT = 0x5;"), std::string::npos) << Text(*w);
  EXPECT_FALSE(In<QToolButton>(*w, "SpeedButton4")->isEnabled());

  Edit(*w, "COUNT = 0x5;", "COUNT = 0x7;");
  EXPECT_TRUE(w->Modificado());
  In<QToolButton>(*w, "SpeedButton1")->click();
  EXPECT_TRUE(LastMessage(*w).remove(' ').startsWith('0')) << LastMessage(*w).toStdString();
  ASSERT_TRUE(In<QToolButton>(*w, "SpeedButton4")->isEnabled());
  const auto before = Stored(node_);
  In<QToolButton>(*w, "SpeedButton4")->click();
  EXPECT_NE(Stored(node_), before);
  EXPECT_TRUE(host_->imageModified);
  EXPECT_FALSE(w->Modificado());
  EXPECT_FALSE(In<QToolButton>(*w, "SpeedButton4")->isEnabled());
  EXPECT_FALSE(w->Editor().isUndoAvailable());  // the fresh decompile cannot be undone into the old text
  EXPECT_NE(Text(*w).find("COUNT = 0x7;"), std::string::npos);

  In<QPushButton>(*w, "Button1")->click();  // OK: nothing left to ask
  QApplication::processEvents();
  EXPECT_TRUE(prompter_.asked.empty());
  EXPECT_TRUE(host_->Windows().empty());

  ScriptEditorWindow* again = Open(node_);
  ASSERT_TRUE(again);
  EXPECT_NE(Text(*again).find("COUNT = 0x7;"), std::string::npos);
  EXPECT_EQ(Text(*again).find("COUNT = 0x5;"), std::string::npos);
}

// What "Save Modifications" stores is the text shown: typing after a
// compile takes it away until the text is compiled again, in either view.
TEST_F(ScriptEditorTest, TypingAfterACompileTakesTheStoreAwayUntilCompiledAgain) {
  ScriptEditorWindow* w = Open(node_);
  ASSERT_TRUE(w);
  auto* store = In<QToolButton>(*w, "SpeedButton4");
  auto* storeItem = In<QAction>(*w, "MemorizzaModificazioni1");
  Edit(*w, "COUNT = 0x5;", "COUNT = 0x7;");
  In<QToolButton>(*w, "SpeedButton1")->click();
  ASSERT_TRUE(store->isEnabled()) << LastMessage(*w).toStdString();
  const auto before = Stored(node_);

  // Typed after the compile: neither the button nor the menu item stores.
  w->Editor().setFocus();
  Edit(*w, "COUNT = 0x7;", "COUNT = 0x;");
  w->Editor().SendScintilla(Sci::SCI_GOTOPOS, w->Editor().Bytes().find("COUNT = 0x;") + 10);
  QTest::keyClicks(&w->Editor(), "9");
  ASSERT_NE(Text(*w).find("COUNT = 0x9;"), std::string::npos) << Text(*w);
  EXPECT_FALSE(store->isEnabled());
  EXPECT_FALSE(storeItem->isEnabled());
  storeItem->trigger();
  w->GuardaDatos();
  EXPECT_EQ(Stored(node_), before);
  EXPECT_NE(Text(*w).find("COUNT = 0x9;"), std::string::npos) << "the typing stays";
  EXPECT_TRUE(prompter_.asked.empty());

  // Compiled again, the text shown is stored.
  In<QToolButton>(*w, "SpeedButton1")->click();
  ASSERT_TRUE(store->isEnabled()) << LastMessage(*w).toStdString();
  store->click();
  EXPECT_NE(Stored(node_), before);
  EXPECT_NE(Text(*w).find("COUNT = 0x9;"), std::string::npos) << Text(*w);

  // A source compile shows its listing in the code view, which stores it;
  // typing in that listing takes the store away there too.
  Edit(*w, "COUNT = 0x9;", "COUNT = 0xA;");
  In<QToolButton>(*w, "SpeedButton1")->click();
  In<QToolButton>(*w, "SpeedButton7")->click();
  ASSERT_TRUE(w->PCodeView());
  EXPECT_TRUE(store->isEnabled());
  Edit(*w, "\tPUINT\t10", "\tPUINT\t11");
  EXPECT_FALSE(store->isEnabled());
  In<QToolButton>(*w, "SpeedButton1")->click();
  ASSERT_TRUE(store->isEnabled()) << LastMessage(*w).toStdString();
  // A listing compiled is stored from the code view only.
  In<QToolButton>(*w, "SpeedButton7")->click();
  EXPECT_FALSE(store->isEnabled());
  In<QToolButton>(*w, "SpeedButton7")->click();
  store->click();
  EXPECT_NE(Text(*w).find("COUNT = 0xB;"), std::string::npos) << Text(*w);
}

// What the store would refuse never compiles clean, in either view: text
// after the closing brace (a statement, a comment), a number its operand
// cannot hold, a real past the double's range. The compile's error names
// the line and "Save Modifications" goes off; the node keeps its script.
TEST_F(ScriptEditorTest, WhatTheStoreRefusesNeverCompilesClean) {
  ScriptEditorWindow* w = Open(node_);
  ASSERT_TRUE(w);
  auto* store = In<QToolButton>(*w, "SpeedButton4");
  auto* view = In<QToolButton>(*w, "SpeedButton7");
  const std::vector<std::string> source = w->Editor().Lines();
  view->click();
  const std::vector<std::string> listing = w->Editor().Lines();
  view->click();
  // The text with more lines after it, or with `from` replaced in the first line that holds it.
  auto after = [](std::vector<std::string> text, const std::vector<std::string>& more) {
    text.insert(text.end(), more.begin(), more.end());
    return text;
  };
  auto replaced = [](std::vector<std::string> text, const std::string& from, const std::string& to, int* line) {
    const auto at = std::find_if(text.begin(), text.end(),
                                 [&](const std::string& l) { return l.find(from) != std::string::npos; });
    EXPECT_NE(at, text.end()) << from;
    if (at != text.end()) at->replace(at->find(from), from.size(), to);
    *line = static_cast<int>(at - text.begin()) + 1;
    return text;
  };
  int sourceLine = 0, listingLine = 0;
  const auto number = replaced(source, "COUNT = 0x5;", "COUNT = -0xFFFFFFFF;", &sourceLine);
  const auto real = replaced(source, "COUNT = 0x5;", "COUNT = 1e-400;", &sourceLine);
  const auto shortPush = replaced(listing, "\tPUINT\t0x5", "\tPUSHT\t-0x8001", &listingLine);
  const std::string end = std::to_string(source.size() + 1), listingEnd = std::to_string(listing.size() + 1);
  struct Case {
    const char* what;
    bool listing;
    std::vector<std::string> text;
    std::string message;
  };
  const std::vector<Case> cases = {
      {"a statement after the brace", false, after(source, {"\tCOUNT = 7;"}),
       "Line " + end + ":  Text After The Closing Brace"},
      {"a comment after the brace", false, after(source, {"// later"}), "Line " + end + ":  Text After The Closing Brace"},
      {"a negative number past its operand", false, number,
       "Line " + std::to_string(sourceLine) +
           ":  Number Too Large: -0xFFFFFFFF is not a number from -0x80000000 to 0xFFFFFFFF"},
      {"a real below the double's range", false, real,
       "Line " + std::to_string(sourceLine) + ":  Number Too Small: 1e-400 is past the range of a double"},
      {"an instruction after the listing's brace", true, after(listing, {"\tPUINT\t1"}),
       "Line " + listingEnd + ":  Text After The Closing Brace"},
      {"a short push past its operand", true, shortPush,
       "Line " + std::to_string(listingLine) + ":  Number Too Large: -0x8001 is not a number from -0x8000 to 0xFFFF"},
  };
  const auto before = Stored(node_);
  for (const Case& c : cases) {
    if (w->PCodeView() != c.listing) view->click();
    // The text as opened compiles clean and could be stored...
    w->Editor().SetLines(c.listing ? listing : source);
    In<QToolButton>(*w, "SpeedButton1")->click();
    ASSERT_TRUE(store->isEnabled()) << c.what << ": " << LastMessage(*w).toStdString();
    // ...the text the store would refuse compiles to its error, and cannot.
    w->Editor().SetLines(c.text);
    In<QToolButton>(*w, "SpeedButton1")->click();
    EXPECT_FALSE(store->isEnabled()) << c.what;
    EXPECT_FALSE(In<QAction>(*w, "MemorizzaModificazioni1")->isEnabled()) << c.what;
    auto* list = In<QListWidget>(*w, "ListBox1");
    bool found = false;
    for (int k = 0; k < list->count(); ++k)
      found = found || list->item(k)->text().toStdString() == "Error Message, " + c.message;
    EXPECT_TRUE(found) << c.what << ": " << c.message;
    w->GuardaDatos();
    EXPECT_EQ(Stored(node_), before) << c.what;
  }
  EXPECT_TRUE(prompter_.asked.empty());
}

// The code view's listing of a source compile, compiled and stored there,
// is checked as the source view checks that source.
TEST_F(ScriptEditorTest, TheCodeViewsStoreChecksTheSourceItsListingCameFrom) {
  TTreeNode* node = AddScript("trace.cpi", {"Write_Trace(COUNT, \"n\xE9\");", "COUNT = 5;"});
  ScriptEditorWindow* w = Open(node);
  ASSERT_TRUE(w);
  // The class lines swapped: the same names now sit in other class slots.
  Edit(*w, "#Private Class gen\r\n#Public Class basic", "#Public Class basic\r\n#Private Class gen");
  In<QToolButton>(*w, "SpeedButton1")->click();
  In<QToolButton>(*w, "SpeedButton7")->click();
  In<QToolButton>(*w, "SpeedButton1")->click();
  ASSERT_TRUE(In<QToolButton>(*w, "SpeedButton4")->isEnabled()) << LastMessage(*w).toStdString();
  const auto before = Stored(node);
  In<QToolButton>(*w, "SpeedButton4")->click();
  EXPECT_EQ(Stored(node), before);
  ASSERT_FALSE(prompter_.asked.empty());
  EXPECT_EQ(prompter_.asked.back().messageId, kMsgScriptNotStored);
  EXPECT_NE(prompter_.asked.back().text.find("Line 7, \"Write_Trace(gen.COUNT, \"n\xC3\xA9\");\", which was not changed"),
            std::string::npos)
      << prompter_.asked.back().text;
}

// A script of another compiler: a JSR whose word is 5, which the source
// cannot express. The source is refused at the JSR, so nothing compiles
// from it; the PCode view shows the word and stores the same bytes.
TEST_F(ScriptEditorTest, AWordTheSourceCannotExpressIsRefusedThereAndKeptByTheListing) {
  zetra_test::ScriptBuilder b;
  b.Default("gen").Class("gen", true).Class("basic");
  b.Int(5, 3);           // PUINT 3
  b.Hnd(12, 0, 0);       // POPV gen.COUNT
  b.Str(8, "other");     // PUSTR
  b.Sht(16, 5);          // JSR, word 5
  b.Sht(0, 0);           // ENDS
  TTreeNode* node = PackedFile(g_.tree, g_.module, "jsr.cpi", b.Bytes());
  const auto before = Stored(node);
  for (bool listing : {false, true}) {
    SCOPED_TRACE(listing ? "listing" : "source");
    ScriptEditorWindow* w = Open(node);
    ASSERT_TRUE(w);
    if (listing) In<QToolButton>(*w, "SpeedButton7")->click();
    else EXPECT_NE(Text(*w).find("#Refused: JSR at code offset 0x001A: the word 0x0005"), std::string::npos) << Text(*w);
    In<QToolButton>(*w, "SpeedButton1")->click();
    EXPECT_EQ(In<QToolButton>(*w, "SpeedButton4")->isEnabled(), listing) << LastMessage(*w).toStdString();
    prompter_.asked.clear();
    if (listing) {
      ASSERT_TRUE(w->LastCompile() && w->LastCompile()->Compiled);
      EXPECT_EQ(w->LastCompile()->Compiled->Assembled.Bytes, before);
      In<QToolButton>(*w, "SpeedButton4")->click();
      EXPECT_TRUE(prompter_.asked.empty());
    }
    EXPECT_EQ(Stored(node), before);
    prompter_.answers = {Answer::No};
    delete w;
  }
}

// A script whose decompiled source cannot say all of it (a short pushed
// for a call): the source view is read-only and says why, the PCode view
// edits and stores.
TEST_F(ScriptEditorTest, ASourceThatDoesNotCompileBackIsReadOnlyItsCodeViewIsNot) {
  auto code = [](std::int32_t value) {
    zetra_test::ScriptBuilder b;
    b.Default("gen").Class("gen", true).Class("basic");
    b.Int(5, value);  // PUINT
    b.Hnd(12, 0, 0);  // POPV gen.COUNT
    b.Sht(4, 0);      // PUSHT 0
    b.Op(0x2A3);      // func_2A3
    b.Sht(0, 0);      // ENDS
    return b.Bytes();
  };
  TTreeNode* node = PackedFile(g_.tree, g_.module, "foreign.cpi", code(3));
  ScriptEditorWindow* w = Open(node);
  ASSERT_TRUE(w);
  EXPECT_TRUE(w->SourceViewReadOnly());
  EXPECT_TRUE(w->Editor().isReadOnly());
  EXPECT_EQ(LastMessage(*w).toStdString(),
            "The source shown cannot be stored: its source cannot express func_2A3 at code offset 0x0014: a value "
            "pushed for a larger expression has no source form alone here. Its code listing can.");
  const std::string shown = w->Editor().Bytes();
  w->Editor().setFocus();
  QTest::keyClicks(&w->Editor(), "x");
  EXPECT_EQ(w->Editor().Bytes(), shown);

  In<QToolButton>(*w, "SpeedButton7")->click();  // the PCode view
  EXPECT_FALSE(w->Editor().isReadOnly());
  Edit(*w, "\tPUINT\t0x3", "\tPUINT\t0x4");
  In<QToolButton>(*w, "SpeedButton1")->click();
  ASSERT_TRUE(In<QToolButton>(*w, "SpeedButton4")->isEnabled()) << LastMessage(*w).toStdString();
  In<QToolButton>(*w, "SpeedButton4")->click();
  EXPECT_EQ(Stored(node), code(4));
  // Back in the source view of what was stored: read-only still.
  EXPECT_FALSE(w->PCodeView());
  EXPECT_TRUE(w->Editor().isReadOnly());
  EXPECT_NE(Text(*w).find("gen.COUNT = 0x4;"), std::string::npos) << Text(*w);
}

// A statement the user did not change that would compile to other code
// refuses the store, the box naming it with its Latin-1 letters.
TEST_F(ScriptEditorTest, ARefusedStoreNamesTheStatementAsTheEditorShowsIt) {
  TTreeNode* node = AddScript("trace.cpi", {"Write_Trace(COUNT, \"n\xE9\");", "COUNT = 5;"});
  ScriptEditorWindow* w = Open(node);
  ASSERT_TRUE(w);
  EXPECT_FALSE(w->Editor().isReadOnly());
  // The class lines swapped: the same names now sit in other class slots.
  Edit(*w, "#Private Class gen\r\n#Public Class basic", "#Public Class basic\r\n#Private Class gen");
  In<QToolButton>(*w, "SpeedButton1")->click();
  ASSERT_TRUE(In<QToolButton>(*w, "SpeedButton4")->isEnabled()) << LastMessage(*w).toStdString();
  const auto before = Stored(node);
  In<QToolButton>(*w, "SpeedButton4")->click();
  EXPECT_EQ(Stored(node), before);
  ASSERT_FALSE(prompter_.asked.empty());
  EXPECT_EQ(prompter_.asked.back().messageId, kMsgScriptNotStored);
  const std::string& box = prompter_.asked.back().text;
  EXPECT_NE(box.find("Line 7, \"Write_Trace(gen.COUNT, \"n\xC3\xA9\");\", which was not changed, compiles otherwise "
                     "than before: \"PAVAL 0x0 gen.COUNT (PAVAL 0x0 0:0)\""),
            std::string::npos)
      << box;
  EXPECT_TRUE(LastMessage(*w).contains(QString::fromUtf8("\"n\xC3\xA9\")"))) << LastMessage(*w).toStdString();
}

TEST_F(ScriptEditorTest, AnUnchangedScriptCompilesToItsOwnBytes) {
  ScriptEditorWindow* w = Open(node_);
  ASSERT_TRUE(w);
  In<QToolButton>(*w, "SpeedButton1")->click();
  ASSERT_TRUE(w->LastCompile() && w->LastCompile()->Compiled);
  EXPECT_EQ(w->LastCompile()->Compiled->Assembled.Bytes, Stored(node_));
  // Compiling also asks "Save changes?" on close; Yes keeps a script window open.
  prompter_.answers = {Answer::Yes, Answer::No};
  In<QPushButton>(*w, "Button2")->click();
  QApplication::processEvents();
  EXPECT_EQ(host_->Windows().size(), 1u);
  ASSERT_EQ(prompter_.asked.size(), 1u);
  EXPECT_EQ(prompter_.asked[0].text, "Script editor - gen:main.cpi\n\rSave changes?");
  In<QPushButton>(*w, "Button2")->click();
  QApplication::processEvents();
  EXPECT_TRUE(host_->Windows().empty());
}

TEST_F(ScriptEditorTest, SwitchingViewsKeepsUncompiledEditsAndCannotBeUndone) {
  ScriptEditorWindow* w = Open(node_);
  ASSERT_TRUE(w);
  Edit(*w, "TOTAL = ", "TOTAL = 3 + ");
  In<QToolButton>(*w, "SpeedButton7")->click();
  EXPECT_TRUE(w->PCodeView());
  EXPECT_NE(Text(*w).find("\tPU"), std::string::npos) << Text(*w);
  EXPECT_FALSE(w->Editor().isUndoAvailable());
  EXPECT_FALSE(In<QToolButton>(*w, "SpeedButton2")->isVisible());
  In<QToolButton>(*w, "SpeedButton7")->click();
  EXPECT_FALSE(w->PCodeView());
  EXPECT_NE(Text(*w).find("TOTAL = 3 + "), std::string::npos);
  EXPECT_FALSE(w->Editor().isUndoAvailable());
  EXPECT_TRUE(In<QToolButton>(*w, "SpeedButton2")->isVisible());
}

TEST_F(ScriptEditorTest, AStoreThatCannotBeDecompiledLeavesNodeAndText) {
  ScriptEditorWindow* w = Open(node_);
  ASSERT_TRUE(w);
  In<QToolButton>(*w, "SpeedButton7")->click();  // the PCode view
  // More pushes than the decompiler's expression stack takes: it assembles, but does not decompile.
  std::vector<std::string> lines = w->Editor().Lines();
  const auto end =
      std::find_if(lines.begin(), lines.end(), [](const std::string& l) { return l.starts_with("\tENDS"); });
  ASSERT_NE(end, lines.end());
  std::vector<std::string> pushes(4200, "\tPUSHT\t0x1");
  lines.insert(end, pushes.begin(), pushes.end());
  w->Editor().SetLines(lines);
  In<QToolButton>(*w, "SpeedButton1")->click();
  ASSERT_TRUE(In<QToolButton>(*w, "SpeedButton4")->isEnabled()) << LastMessage(*w).toStdString();
  const auto before = Stored(node_);
  const std::string text = w->Editor().Bytes();
  In<QToolButton>(*w, "SpeedButton4")->click();
  EXPECT_EQ(Stored(node_), before);
  EXPECT_EQ(w->Editor().Bytes(), text);
  EXPECT_FALSE(host_->imageModified);
  EXPECT_TRUE(LastMessage(*w).contains("too deeply nested")) << LastMessage(*w).toStdString();
}

TEST_F(ScriptEditorTest, MessagesLeadToTheirLines) {
  ScriptEditorWindow* w = Open(node_);
  ASSERT_TRUE(w);
  Edit(*w, "TOTAL = (", "TOTAL = = (");
  In<QToolButton>(*w, "SpeedButton1")->click();
  auto* list = In<QListWidget>(*w, "ListBox1");
  EXPECT_FALSE(In<QToolButton>(*w, "SpeedButton4")->isEnabled());
  list->clear();
  list->addItems({"Warning Message, Line 3:  w", "Error Message, Line 4:  e", "Error Message, Line", "Error"});
  struct Case {
    int row;
    bool doubleClick;
    int line;  // 0-based caret line after, -1: unchanged
  };
  const Case cases[] = {{0, false, -1}, {0, true, 2}, {1, false, 3}, {2, true, -1}, {3, true, -1}};
  for (const Case& c : cases) {
    w->Editor().setCursorPosition(0, 2);
    list->setCurrentRow(c.row);
    if (c.doubleClick) {
      emit list->itemDoubleClicked(list->item(c.row));
    } else {
      QKeyEvent enter(QEvent::KeyPress, Qt::Key_Return, Qt::NoModifier);
      QApplication::sendEvent(list, &enter);
    }
    int line = 0, column = 0;
    w->Editor().getCursorPosition(&line, &column);
    EXPECT_EQ(line, c.line < 0 ? 0 : c.line) << c.row;
    EXPECT_EQ(column, c.line < 0 ? 2 : 0) << c.row;
  }
}

TEST_F(ScriptEditorTest, SearchAgainWalksTheOccurrencesBothWays) {
  ScriptEditorWindow* w = Open(node_);
  ASSERT_TRUE(w);
  w->Editor().SetLines({"ab x ab", "AB ab"});
  CurrentSearchSettings().SearchText = "ab";
  CurrentSearchSettings().CaseSensitive = true;
  std::vector<long> starts;
  for (int i = 0; i < 4; ++i) {
    Trigger(*w, "Cercasuccessivo1");
    starts.push_back(w->Editor().SendScintilla(Sci::SCI_GETSELECTIONSTART));
  }
  // The last search found nothing: the selection collapsed to its end.
  EXPECT_EQ(starts, (std::vector<long>{0, 5, 12, 14}));
  EXPECT_TRUE(prompter_.WasAsked(kMsgTextNotFoundInText));
  for (long expected : {12, 5, 0}) {
    Trigger(*w, "Cercaprecedente1");
    EXPECT_EQ(w->Editor().SendScintilla(Sci::SCI_GETSELECTIONSTART), expected);
  }

  // With no search text the command asks for one (the dialog is cancelled here).
  CurrentSearchSettings().SearchText.clear();
  ModalAnswers answers({Click("btnCancel")});
  Trigger(*w, "Cercasuccessivo1");
  EXPECT_EQ(answers.Answered(), 1u);
}

TEST_F(ScriptEditorTest, ReplaceAllOfEmptyMatchesEndsAndCountsThem) {
  ScriptEditorWindow* w = Open(node_);
  ASSERT_TRUE(w);
  w->Editor().SetLines({"one", "two", "three"});
  ModalAnswers answers({[](QWidget& d) {
                          d.findChild<QComboBox*>("cbSearchText")->setEditText("^");
                          d.findChild<QComboBox*>("cbReplaceText")->setEditText("// ");
                          d.findChild<QCheckBox*>("cbRegularExpression")->setChecked(true);
                          d.findChild<QPushButton*>("btnOK")->click();
                        },
                        Click("btnSkip"), Click("btnReplaceAll")});
  Trigger(*w, "Sostituisci1");
  EXPECT_EQ(w->Editor().Lines(), (std::vector<std::string>{"one", "// two", "// three"}));
  ASSERT_FALSE(prompter_.asked.empty());
  EXPECT_EQ(prompter_.asked.back().messageId, kMsgSubstitutions);
  EXPECT_EQ(prompter_.asked.back().text, "2  substitutions!");
  EXPECT_TRUE(w->Modificado());
  // One undo takes the whole replacement back.
  Trigger(*w, "Undo1");
  EXPECT_EQ(w->Editor().Lines(), (std::vector<std::string>{"one", "two", "three"}));
  // The selection-only option keeps the replacement inside the selection.
  CurrentSearchSettings().SelectionOnly = true;
  CurrentSearchSettings().SearchText = "o";
  CurrentSearchSettings().ReplaceText = "0";
  w->Editor().SendScintilla(Sci::SCI_SETSEL, 5, 9);  // "two\r"... of line 2
  ModalAnswers again({[](QWidget& d) { d.findChild<QPushButton*>("btnOK")->click(); }, Click("btnReplaceAll")});
  Trigger(*w, "Sostituisci1");
  EXPECT_EQ(w->Editor().Lines(), (std::vector<std::string>{"one", "tw0", "three"}));
  // One replacement is counted in the singular.
  EXPECT_EQ(prompter_.asked.back().messageId, kMsgSubstitution);
  EXPECT_EQ(prompter_.asked.back().text, "1  substitution!");
}

TEST_F(ScriptEditorTest, ItsKeysComeBeforeTheMainWindows) {
  ScriptEditorWindow* w = Open(node_);
  ASSERT_TRUE(w);
  // Save has Ctrl+S in the main window; in the editor it is Replace.
  QAction save(&host_->Area());
  save.setShortcut(QKeySequence(Qt::CTRL | Qt::Key_S));
  host_->Area().addAction(&save);
  int saves = 0;
  QObject::connect(&save, &QAction::triggered, [&] { ++saves; });
  const std::string text = w->Editor().Bytes();
  QWidget* editor = &w->Editor();
  QWidget* messages = In<QListWidget>(*w, "ListBox1");
  for (QWidget* focus : {editor, messages}) {
    host_->Area().activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&host_->Area()));
    focus->setFocus();
    ModalAnswers answers({Click("btnCancel")});
    QTest::keyClick(focus, Qt::Key_S, Qt::ControlModifier);
    EXPECT_EQ(answers.Answered(), 1u) << focus->objectName().toStdString();  // the replace dialog came up
  }
  EXPECT_EQ(saves, 0);
  EXPECT_EQ(w->Editor().Bytes(), text);
  // A key the window does not use still reaches the main window.
  save.setShortcut(QKeySequence(Qt::Key_F12));
  host_->Area().activateWindow();
  ASSERT_TRUE(QTest::qWaitForWindowActive(&host_->Area()));
  editor->setFocus();
  QTest::keyClick(editor, Qt::Key_F12);
  EXPECT_EQ(saves, 1);
}

TEST_F(ScriptEditorTest, BookmarksToggleWalkAndClear) {
  ScriptEditorWindow* w = Open(node_);
  ASSERT_TRUE(w);
  w->Editor().SetLines({"a", "bbbb", "c", "dddd", "e"});
  auto enabled = [&](const char* n) { return In<QAction>(*w, n)->isEnabled(); };
  w->Editor().setCursorPosition(1, 3);
  Trigger(*w, "ToggleBookMark1");
  EXPECT_TRUE(enabled("EliminatuttiiBookMark1"));
  EXPECT_FALSE(enabled("BookMarksuccessivo1"));
  w->Editor().setCursorPosition(3, 2);
  Trigger(*w, "ToggleBookMark1");
  EXPECT_TRUE(enabled("BookMarksuccessivo1") && enabled("BookMarkprecedente1"));
  auto caret = [&] {
    int line = 0, column = 0;
    w->Editor().getCursorPosition(&line, &column);
    return std::pair{line, column};
  };
  w->Editor().setCursorPosition(4, 0);
  Trigger(*w, "BookMarksuccessivo1");  // from a line without a mark: the first mark
  EXPECT_EQ(caret(), (std::pair{1, 3}));
  Trigger(*w, "BookMarksuccessivo1");
  EXPECT_EQ(caret(), (std::pair{3, 2}));
  Trigger(*w, "BookMarksuccessivo1");  // after the last: the first again
  EXPECT_EQ(caret(), (std::pair{1, 3}));
  Trigger(*w, "BookMarkprecedente1");
  EXPECT_EQ(caret(), (std::pair{3, 2}));
  w->Editor().setCursorPosition(0, 0);
  Trigger(*w, "BookMarkprecedente1");  // from a line without a mark: the last mark
  EXPECT_EQ(caret(), (std::pair{3, 2}));
  Trigger(*w, "ToggleBookMark1");  // a line with a mark loses it
  EXPECT_EQ(w->Editor().Bookmarks().size(), 1u);
  w->GutterClick(4);
  EXPECT_TRUE(w->Editor().HasBookmarkOn(4));
  Trigger(*w, "EliminatuttiiBookMark1");
  EXPECT_TRUE(w->Editor().Bookmarks().empty());
  EXPECT_FALSE(enabled("EliminatuttiiBookMark1"));
}

// The text commands of the Edit menu and those of the text's popup act on
// the text; those that change it mark the window changed, Copy does not.
TEST_F(ScriptEditorTest, TextCommandsOfMenuAndPopupChangeTheTextAndMarkIt) {
  ScriptEditorWindow* w = Open(node_);
  ASSERT_TRUE(w);
  const struct {
    const char* copy;
    const char* cut;
    const char* paste;
    const char* remove;
    const char* undo;
  } sets[] = {{"Copia1", "Taglia1", "Incolla1", "Elimina1", "Undo1"},
              {"Copia2", "Taglia2", "Incolla2", "Elimina2", "Annulla1"}};
  for (const auto& n : sets) {
    SCOPED_TRACE(n.copy);
    w->Editor().SetLines({"abc"});
    w->SetModificado(false);
    w->Editor().SendScintilla(Sci::SCI_SETSEL, 0, 2);
    Trigger(*w, n.copy);
    EXPECT_EQ(QApplication::clipboard()->text(), "ab");
    EXPECT_FALSE(w->Modificado());
    Trigger(*w, n.cut);
    EXPECT_EQ(w->Editor().Lines(), std::vector<std::string>{"c"});
    EXPECT_TRUE(w->Modificado());
    w->SetModificado(false);
    Trigger(*w, n.paste);
    EXPECT_EQ(w->Editor().Lines(), std::vector<std::string>{"abc"});
    EXPECT_TRUE(w->Modificado());
    w->SetModificado(false);
    w->Editor().SendScintilla(Sci::SCI_SETSEL, 0, 1);
    Trigger(*w, n.remove);
    EXPECT_EQ(w->Editor().Lines(), std::vector<std::string>{"bc"});
    EXPECT_TRUE(w->Modificado());
    Trigger(*w, n.undo);
    EXPECT_EQ(w->Editor().Lines(), std::vector<std::string>{"abc"});
  }
}

// Go to line keeps the caret's column where the target line is long
// enough and stops at its end where it is not (the caret never runs on into
// the next line, where the next typing would land).
TEST_F(ScriptEditorTest, GoToLineKeepsTheColumnWithinTheLineAndIgnoresWhatIsNoNumber) {
  ScriptEditorWindow* w = Open(node_);
  ASSERT_TRUE(w);
  const struct {
    std::optional<std::string> answer;
    int line, column;       // the caret afterwards; every case starts at line 0, column 3
    std::string typedLine;  // the target line after typing "X" there
  } cases[] = {
      {"2", 1, 1, "bX"},     // a shorter line: its end
      {"3", 2, 0, "X"},      // an empty line
      {"4", 3, 3, "cccXc"},  // long enough: the column kept
      {"5", 4, 2, "ddX"},    // the last line, shorter, without a line end
      {"99", 4, 2, "ddX"},   // past the end: the last line
      {"x", 0, 3, "aaaXa"},  // no number: the caret stays
      {std::nullopt, 0, 3, "aaaXa"},
  };
  for (const auto& c : cases) {
    const std::string name = c.answer.value_or("(cancelled)");
    w->Editor().SetLines({"aaaa", "b", "", "cccc", "dd"});
    w->Editor().setCursorPosition(0, 3);
    prompter_.inputs = {c.answer};
    Trigger(*w, "Vaiallalinea1");
    int l = 0, col = 0;
    w->Editor().getCursorPosition(&l, &col);
    EXPECT_EQ(std::pair(l, col), std::pair(c.line, c.column)) << name;
    QTest::keyClicks(&w->Editor(), "X");
    EXPECT_EQ(w->Editor().Lines().at(static_cast<std::size_t>(c.line)), c.typedLine) << name;
  }
  EXPECT_EQ(prompter_.inputCaptions.front(), "Go to line");
  EXPECT_EQ(prompter_.inputInitials.front(), "1");
}

TEST_F(ScriptEditorTest, HintsComeFromTheTables) {
  ScriptEditorWindow* w = Open(node_);
  ASSERT_TRUE(w);
  w->Editor().SetLines({"Write_Trace($TraceMessCat_01, \"x\");"});
  w->Editor().setCursorPosition(0, 31);  // inside the second argument
  Trigger(*w, "SynCompletionProposal1");
  EXPECT_EQ(w->LastHint(), "Write_Trace(int TraceCat, string)");
  w->Editor().setCursorPosition(0, 16);  // inside "$TraceMessCat_01"
  Trigger(*w, "SynCompletionProposal3");
  EXPECT_EQ(w->LastHint(), "$TRACEMESSCAT_01 = 1");
  w->Editor().SetLines({"Write_Tr"});
  w->Editor().setCursorPosition(0, 8);
  Trigger(*w, "SynCompletionProposal2");
  ASSERT_TRUE(w->Editor().SendScintilla(Sci::SCI_AUTOCACTIVE));
  w->Editor().SendScintilla(Sci::SCI_AUTOCCOMPLETE);
  EXPECT_EQ(w->Editor().Lines().front().substr(0, 11), "Write_Trace");
}

TEST_F(ScriptEditorTest, WhileBusyCommandsAreOffAndACloseWaits) {
  ScriptEditorWindow* w = Open(node_);
  ASSERT_TRUE(w);
  Edit(*w, "COUNT = 0x5;", "COUNT = 0x6;");
  prompter_.answers = {Answer::No};
  w->RunBusy([&] {
    EXPECT_FALSE(In<QToolButton>(*w, "SpeedButton1")->isEnabled());
    EXPECT_FALSE(In<QAction>(*w, "Cerca1")->isEnabled());
    EXPECT_FALSE(In<QPushButton>(*w, "Button1")->isEnabled());
    w->CloseWindow();
    QApplication::processEvents();
    EXPECT_EQ(host_->Windows().size(), 1u);  // put off
    EXPECT_TRUE(prompter_.asked.empty());
    w->Compile(TCompileMode::Normal);  // ignored while busy
  });
  for (int i = 0; i < 5 && !host_->Windows().empty(); ++i) QApplication::processEvents();
  EXPECT_TRUE(host_->Windows().empty());
  EXPECT_EQ(prompter_.asked.size(), 1u);  // the question came once the work ended
}

TEST_F(ScriptEditorTest, ListingsAreWrittenBackByteForByte) {
  TestDir dir("listing");
  const auto file = dir.path() / "~IMAGE.ccc";
  const std::string bytes = "#Script a()\r\n{\r\n  x = \"\xE9\xFF\x80\";\r\n}\r\n";
  ASSERT_TRUE(WriteFileReplacing(file, bytes));
  bool closed = false;
  ScriptListingRequest r;
  r.Kind = ScriptListingKind::Ccc;
  r.FirmwareName = "image.bin";
  r.File = file;
  r.OnClosed = [&] { closed = true; };
  auto* w = qobject_cast<ScriptEditorWindow*>(host_->Place(OpenScriptListing(*host_, r)));
  ASSERT_TRUE(w);
  EXPECT_EQ(w->windowTitle(), "Script editor - image.bin - CCC");
  EXPECT_FALSE(In<QListWidget>(*w, "ListBox1")->isVisible());
  EXPECT_EQ(w->Editor().Bytes(), bytes.substr(0, bytes.size() - 2));
  Edit(*w, "x", "x");  // a change that changes nothing
  prompter_.answers = {Answer::Yes};
  w->CloseWindow();
  QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
  EXPECT_TRUE(closed);
  std::string written;
  ASSERT_TRUE(ReadWholeFile(file, written));
  EXPECT_EQ(written, bytes);

  // A write that fails keeps the window.
  auto* v = qobject_cast<ScriptEditorWindow*>(host_->Place(OpenScriptListing(*host_, r)));
  ASSERT_TRUE(v);
  std::filesystem::remove(file);
  std::filesystem::create_directory(file);  // the listing's name is now a folder
  Edit(*v, "x", "y");
  prompter_.answers = {Answer::Yes};
  v->CloseWindow();
  QApplication::processEvents();
  EXPECT_EQ(host_->Windows().size(), 1u);
  EXPECT_EQ(prompter_.asked.back().kind, BoxKind::Error);
  r.File = dir.path() / "missing.ccc";
  EXPECT_EQ(OpenScriptListing(*host_, r), nullptr);
}

TEST_F(ScriptEditorTest, TheListingOfAllScriptsIsSavedAsATextFile) {
  TestDir dir("all");
  ScriptListingRequest r;
  r.Node = g_.root;
  r.FirmwareName = "image.bin";
  r.Lines = {"line 1", "line 2"};
  struct Case {
    const char* chosen;
    const char* written;
  };
  for (const Case& c : {Case{"scripts", "scripts.txt"}, Case{"scripts.lst", "scripts.lst"}}) {
    auto* w = qobject_cast<ScriptEditorWindow*>(host_->Place(OpenScriptListing(*host_, r)));
    ASSERT_TRUE(w);
    EXPECT_EQ(w->windowTitle(), "Script editor - image.bin");
    EXPECT_EQ(w->nodoAbierto(), g_.root);
    Edit(*w, "line 2", "line two");
    FileChoice choice;
    choice.accepted = true;
    choice.paths = {(dir.path() / c.chosen).string()};
    prompter_.files = {choice};
    prompter_.answers = {Answer::Yes};
    w->CloseWindow();
    QApplication::processEvents();
    std::string written;
    ASSERT_TRUE(ReadWholeFile(dir.path() / c.written, written)) << c.written;
    EXPECT_EQ(written, "line 1\r\nline two\r\n");
  }
  EXPECT_TRUE(host_->Windows().empty());
}

TEST_F(ScriptEditorTest, TheEditorIsRegisteredForScriptsAndDeclinesDamagedOnes) {
  EXPECT_TRUE(registry_.Has(".cp"));
  TTreeNode* cpz = AddScript("other.cpz", {"COUNT = 1;"});
  EXPECT_TRUE(Open(cpz));
  TTreeNode* bad = PackedFile(g_.tree, g_.module, "bad.cpi", {1, 2, 3});
  EXPECT_EQ(host_->Open(registry_, bad), nullptr);
  EXPECT_EQ(prompter_.LastMessageId(), kMsgScriptNotReadBecause);

  // A new script (Insert > New Cpi: 19 zero bytes, no code, no classes) opens empty and takes code.
  TTreeNode* fresh = PackedFile(g_.tree, g_.module, "fresh.cpi", std::vector<std::uint8_t>(19, 0));
  ScriptEditorWindow* w = Open(fresh);
  ASSERT_TRUE(w);
  EXPECT_EQ(w->Editor().Lines(), (std::vector<std::string>{"#Script fresh()", "{", "}"}));
  Edit(*w, "{", "{\r\nWrite_Trace($TraceMessCat_01, \"new\");");
  In<QToolButton>(*w, "SpeedButton1")->click();
  In<QToolButton>(*w, "SpeedButton4")->click();
  EXPECT_GT(Stored(fresh).size(), 19u) << LastMessage(*w).toStdString();
  EXPECT_NE(Text(*w).find("Write_Trace($TraceMessCat_01, \"new\");"), std::string::npos) << Text(*w);
}

}  // namespace
}  // namespace vespera::ui
