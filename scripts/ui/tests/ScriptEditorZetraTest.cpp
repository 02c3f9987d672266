// The script editor with Zetra as the compiler in use (and with Glimmet,
// which does not exist here), on the offscreen platform, with the real Zetra
// built beside the tests, on the generated image of the job tests.
#include <gtest/gtest.h>

#include <QAction>
#include <QApplication>
#include <QListWidget>
#include <QPointer>
#include <QPushButton>
#include <QCoreApplication>
#include <QToolButton>
#include <filesystem>
#include <stdexcept>

#include "base/messages/MessageIds.h"
#include "base/messages/Prompter.h"
#include "base/tables/InstructionTable.h"
#include "base/tables/VariableTypes.h"
#include "base/testing/TestDir.h"
#include "scripts/model/ZetraDriver.h"
#include "scripts/model/testing/JobImage.h"
#include "scripts/ui/ScriptEditControl.h"
#include "scripts/ui/ScriptEditors.h"
#include "scripts/ui/ScriptEditorWindow.h"
#include "scripts/ui/tests/QStringPrinter.h"
#include "uikit/EditorRegistry.h"
#include "uikit/testing/TestEditorHost.h"
#include "uikit/testing/ChildControls.h"

namespace vespera::ui {
namespace {

using testing::In;

namespace fs = std::filesystem;
using namespace job_testing;

class ScriptEditorZetraTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ResetInstructionTable();
    ASSERT_TRUE(LoadInstructionTable(VESPERA_TEST_SOURCE_DIR "/data/INIs/asm_inst.ini").ok);
    LoadVariableTypes(VESPERA_TEST_SOURCE_DIR "/data/INIs/Var.ini");
    BuildCompletionLists();
    BuildJobImage(tree_);
    host_ = std::make_unique<testing::TestEditorHost>(tree_);
    ScriptEditorSettings& s = host_->scripts;
    s.HighlightersDir = VESPERA_TEST_SOURCE_DIR "/data/Highlighters";
    s.Compilator = static_cast<int>(TCompilerKind::Zetra);
    s.ZetraFolder = fs::path(ZetraProgram()).parent_path().string();
    s.SessionDir = dir_.path() / "Ses0";
    s.ZetraDecompile = "sqOW0012Q";
    s.ZetraCompile = "BOq";
    s.ZetraNoComm = "BOqW";
    s.ZetraNoTraces = "BOqw";
    s.ZetraMem = "bavcdpqx";
    RegisterScriptEditors(registry_);
  }
  void TearDown() override {
    for (EditorWindow* w : host_->Windows()) delete w;
    host_.reset();
    ClearCompletionLists();
  }

  ScriptEditorWindow* Open(TTreeNode* node) { return qobject_cast<ScriptEditorWindow*>(host_->Open(registry_, node)); }
  static QString LastMessage(ScriptEditorWindow& w) {
    auto* list = In<QListWidget>(w, "ListBox1");
    return list->count() ? list->item(list->count() - 1)->text() : QString();
  }
  // The editor's text with the first " = 0x" of a line made " = 1 + 0x".
  static std::vector<std::string> EditedText(ScriptEditorWindow& w) {
    std::vector<std::string> lines = w.Editor().Lines();
    for (std::string& l : lines)
      if (const std::size_t at = l.find(" = 0x"); at != std::string::npos) {
        l.replace(at, 5, " = 1 + 0x");
        return lines;
      }
    ADD_FAILURE() << "no constant to edit";
    return lines;
  }

  TestDir dir_{"zetraeditor"};
  TTreeModel tree_;
  std::unique_ptr<testing::TestEditorHost> host_;
  EditorRegistry registry_;
  ScriptedPrompter prompter_;
  ScopedPrompter scoped_{&prompter_};
};

TEST_F(ScriptEditorZetraTest, CompilesAndStoresThroughZetraIntoItsOwnNodeOnly) {
  TTreeNode* node = NodeAt(tree_, "mod1", "s001.cpi");
  const auto before = StoredObjects(tree_);
  ScriptEditorWindow* w = Open(node);
  ASSERT_NE(w, nullptr) << (prompter_.asked.empty() ? "" : prompter_.asked.back().text);
  ASSERT_NE(w->Zetra(), nullptr);
  EXPECT_EQ(w->CompilerKind(), TCompilerKind::Zetra);
  const fs::path work = w->Zetra()->WorkDir().parent_path();
  EXPECT_EQ(work, dir_.path() / "Ses0" / "s001~0");
  EXPECT_NE(w->Editor().Bytes().find("#Script s001.cpi("), std::string::npos);
  EXPECT_TRUE(In<QPushButton>(*w, "Button1")->isHidden());  // no OK with Zetra
  EXPECT_FALSE(In<QToolButton>(*w, "SpeedButton4")->isEnabled());

  // A compile with an error leaves the store disabled and the node as it is.
  const std::vector<std::string> original = w->Editor().Lines();
  std::vector<std::string> broken = original;
  broken.insert(broken.end() - 1, "NOSUCHNAME = = 1;");
  w->Editor().SetLines(broken);
  In<QToolButton>(*w, "SpeedButton1")->click();
  EXPECT_FALSE(LastMessage(*w).remove(' ').startsWith('0')) << LastMessage(*w).toStdString();
  EXPECT_FALSE(In<QToolButton>(*w, "SpeedButton4")->isEnabled());
  EXPECT_EQ(StoredObjects(tree_), before);

  w->Editor().SetLines(original);
  w->Editor().SetLines(EditedText(*w));
  In<QToolButton>(*w, "SpeedButton1")->click();
  EXPECT_EQ(LastMessage(*w), "  0 Errors");
  ASSERT_TRUE(In<QToolButton>(*w, "SpeedButton4")->isEnabled());
  In<QToolButton>(*w, "SpeedButton4")->click();
  EXPECT_TRUE(host_->imageModified);
  EXPECT_FALSE(w->Modificado());
  EXPECT_FALSE(In<QToolButton>(*w, "SpeedButton4")->isEnabled());
  EXPECT_NE(w->Editor().Bytes().find("1 + 0x"), std::string::npos);  // the stored script decompiled
  const auto after = StoredObjects(tree_);
  for (std::size_t i = 0; i < after.size(); ++i)
    EXPECT_EQ(after[i] != before[i], after[i].first == "mod1/s001.cpi") << after[i].first;

  // Zetra's code view offers no compile or store.
  In<QToolButton>(*w, "SpeedButton7")->click();
  EXPECT_TRUE(In<QToolButton>(*w, "SpeedButton1")->isHidden());
  EXPECT_TRUE(In<QToolButton>(*w, "SpeedButton4")->isHidden());

  // The work folder and its listings go with the window.
  delete w;
  EXPECT_FALSE(fs::exists(work));
  EXPECT_TRUE(fs::exists(dir_.path() / "Ses0"));
  EXPECT_TRUE(prompter_.asked.empty());
}

// With Zetra too the store takes the text shown: typing after a compile
// takes "Save Modifications" away until the text is compiled again.
TEST_F(ScriptEditorZetraTest, TypingAfterACompileTakesTheStoreAway) {
  TTreeNode* node = NodeAt(tree_, "mod1", "s001.cpi");
  const auto before = StoredObjects(tree_);
  ScriptEditorWindow* w = Open(node);
  ASSERT_NE(w, nullptr);
  w->Editor().SetLines(EditedText(*w));
  In<QToolButton>(*w, "SpeedButton1")->click();
  ASSERT_TRUE(In<QToolButton>(*w, "SpeedButton4")->isEnabled()) << LastMessage(*w).toStdString();
  std::vector<std::string> typed = w->Editor().Lines();
  for (std::string& l : typed)
    if (const std::size_t at = l.find(" = 1 + 0x"); at != std::string::npos) l.replace(at, 9, " = 2 + 0x");
  w->Editor().SetLines(typed);
  EXPECT_FALSE(In<QToolButton>(*w, "SpeedButton4")->isEnabled());
  EXPECT_FALSE(In<QAction>(*w, "MemorizzaModificazioni1")->isEnabled());
  w->GuardaDatos();
  EXPECT_EQ(StoredObjects(tree_), before);
  EXPECT_EQ(w->Editor().Lines(), typed);

  In<QToolButton>(*w, "SpeedButton1")->click();
  ASSERT_TRUE(In<QToolButton>(*w, "SpeedButton4")->isEnabled()) << LastMessage(*w).toStdString();
  In<QToolButton>(*w, "SpeedButton4")->click();
  EXPECT_NE(StoredObjects(tree_), before);
  EXPECT_NE(w->Editor().Bytes().find("2 + 0x"), std::string::npos) << w->Editor().Bytes();
}

// With Zetra too, a text the store would refuse never compiles clean: an
// empty text (a text compiled, not "nothing compiled"), a comment alone,
// a comment or a statement after the script's end. The last message is an
// error naming the line, "Save Modifications" goes off and the node keeps
// its script.
TEST_F(ScriptEditorZetraTest, ATextTheStoreWouldRefuseNeverCompilesClean) {
  TTreeNode* node = NodeAt(tree_, "mod1", "s001.cpi");
  const auto before = StoredObjects(tree_);
  ScriptEditorWindow* w = Open(node);
  ASSERT_NE(w, nullptr);
  const std::vector<std::string> shown = w->Editor().Lines();
  auto after = [&](const std::string& line) {
    std::vector<std::string> text = shown;
    text.push_back(line);
    return text;
  };
  const std::string end = std::to_string(shown.size() + 1);
  struct Case {
    const char* what;
    std::vector<std::string> text;
    std::string message;  // the last one's start
  };
  const std::vector<Case> cases = {
      {"an empty text", {}, "Error Message, Line 1:  The text cannot be stored: the text holds no source"},
      {"a comment alone", {"// later"}, "Error Message, Line 1:  The text cannot be stored: the text holds no source"},
      {"a comment after the end", after("// later"), "Error Message, Line " + end + ":  The text cannot be stored: line"},
      {"a statement after the end", after("Basic.COUNT = 3;"), "Error Message, Line " + end + ":  The text cannot"},
  };
  auto* store = In<QToolButton>(*w, "SpeedButton4");
  for (const Case& c : cases) {
    w->Editor().SetLines(shown);
    In<QToolButton>(*w, "SpeedButton1")->click();
    ASSERT_TRUE(store->isEnabled()) << c.what << ": " << LastMessage(*w).toStdString();
    w->Editor().SetLines(c.text);
    In<QToolButton>(*w, "SpeedButton1")->click();
    EXPECT_TRUE(LastMessage(*w).toStdString().starts_with(c.message)) << c.what << ": " << LastMessage(*w).toStdString();
    EXPECT_FALSE(store->isEnabled()) << c.what;
    w->GuardaDatos();
    EXPECT_EQ(StoredObjects(tree_), before) << c.what;
  }
  EXPECT_TRUE(prompter_.asked.empty());
}

TEST_F(ScriptEditorZetraTest, AClassTheTextNamesThatIsMissingStopsTheCompileBeforeZetra) {
  ScriptEditorWindow* w = Open(NodeAt(tree_, "mod2", "s002.cpi"));
  ASSERT_NE(w, nullptr);
  const QString shown = LastMessage(*w);
  std::vector<std::string> lines = w->Editor().Lines();
  lines.insert(lines.begin() + 1, "Private NoSuchClass");
  w->Editor().SetLines(lines);
  const bool modified = w->Modificado();
  In<QToolButton>(*w, "SpeedButton1")->click();
  EXPECT_TRUE(prompter_.WasAsked(kMsgClassQuoteOpen));
  EXPECT_NE(prompter_.asked.back().text.find("NoSuchClass"), std::string::npos);
  EXPECT_EQ(LastMessage(*w), shown);
  EXPECT_EQ(w->Modificado(), modified);
}

// A compile that ends in an exception (here from its box; the program's
// last-resort handler takes it) leaves the window idle: editable, its
// commands enabled, and closable, so the program can still quit.
TEST_F(ScriptEditorZetraTest, ACompileThatThrowsLeavesTheWindowIdleAndClosable) {
  QPointer<ScriptEditorWindow> w = Open(NodeAt(tree_, "mod2", "s002.cpi"));
  ASSERT_NE(w, nullptr);
  std::vector<std::string> lines = w->Editor().Lines();
  lines.insert(lines.begin() + 1, "Private NoSuchClass");
  w->Editor().SetLines(lines);
  prompter_.whileShowing = [] { throw std::runtime_error("compile failed"); };
  EXPECT_THROW(w->Compile(TCompileMode::Normal), std::runtime_error);
  prompter_.whileShowing = nullptr;
  ASSERT_TRUE(prompter_.WasAsked(kMsgClassQuoteOpen));
  EXPECT_FALSE(w->Busy());
  EXPECT_FALSE(w->Editor().isReadOnly());
  EXPECT_TRUE(In<QToolButton>(*w, "SpeedButton1")->isEnabled());
  EXPECT_TRUE(In<QPushButton>(*w, "Button2")->isEnabled());
  prompter_.answers = {Answer::No};
  EXPECT_TRUE(w->CloseWindow());
  QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
  EXPECT_TRUE(w.isNull());
}

TEST_F(ScriptEditorZetraTest, NoWindowOpensWithGlimmetOrWithoutZetra) {
  struct Case {
    int compiler;
    const char* zetraFolder;
    const char* told;
  };
  const Case cases[] = {
      {static_cast<int>(TCompilerKind::Glimmet), nullptr, "Glimmet"},
      {static_cast<int>(TCompilerKind::Zetra), "/no/such/folder", "Can't find Zetra"},
  };
  for (const Case& c : cases) {
    host_->scripts.Compilator = c.compiler;
    if (c.zetraFolder) host_->scripts.ZetraFolder = c.zetraFolder;
    prompter_.asked.clear();
    EXPECT_EQ(Open(NodeAt(tree_, "mod1", "s001.cpi")), nullptr) << c.told;
    ASSERT_EQ(prompter_.asked.size(), 1u) << c.told;
    EXPECT_NE(prompter_.asked[0].text.find(c.told), std::string::npos) << prompter_.asked[0].text;
  }
  EXPECT_TRUE(host_->Windows().empty());
  EXPECT_FALSE(fs::exists(dir_.path() / "Ses0" / "s001~0"));  // nothing left behind
}

}  // namespace
}  // namespace vespera::ui
