// The text-strings window through the registry, by object name: caption
// and labels; showing a string is no edit; typing stores with line feeds;
// one string always stays; a table too large for its offsets is refused
// and the window stays; imports with every line end; cuts are told;
// characters outside Latin-1 are refused; the virtual keyboard's text goes
// in at the caret.
#include <gtest/gtest.h>

#include <QApplication>
#include <QComboBox>
#include <QKeyEvent>
#include <QLabel>
#include <QPushButton>
#include <QTest>
#include <QTimer>
#include <QToolButton>

#include "base/messages/LangMessages.h"
#include "base/messages/Prompter.h"
#include "base/testing/TestDir.h"
#include "firmware/fonts/MHWFont.h"
#include "firmware/pack/Pack.h"
#include "firmware/testing/TreeFixture.h"
#include "objects/model/tests/ObjectBuilders.h"
#include "objects/ui/GlyphMap.h"
#include "objects/ui/ObjectEditors.h"
#include "objects/ui/VirtualKeyboardDialog.h"
#include "objects/ui/StringsEditorWindow.h"
#include "uikit/EditorRegistry.h"
#include "uikit/Latin1TextEdit.h"
#include "uikit/testing/TestEditorHost.h"
#include "uikit/testing/ChildControls.h"

namespace vespera::ui {
namespace {

using testing::In;

using testing::TestEditorHost;
using testobjects::Bytes;
using Strings = std::vector<std::string>;

// Each test gets a fresh tree with a "MOD" directory, a registry of the object editors, a host and
// a scripted prompter that records every box asked and every file request.
class StringsWindow : public ::testing::Test {
 protected:
  void SetUp() override {
    // Message texts go back to their defaults so the English captions checked below hold even
    // after other tests have switched languages.
    ResetMessagesToDefaults();
    RegisterObjectEditors(registry);
    module = testing::Dir(tree, nullptr, "MOD");
  }
  // Packs the table into MOD:texts.mpg and opens it through the registry by its object name. Gives
  // null if the registry opens nothing or opens a window of another type.
  StringsEditorWindow* OpenTable(const Strings& strings, bool wide) {
    const Bytes plain = testobjects::StringsBytes(strings, wide);
    node = testing::File(tree, module, "texts.mpg", PackBytes(plain.data(), plain.size()));
    return qobject_cast<StringsEditorWindow*>(host.Open(registry, node));
  }
  // Reads the table back from the node itself, not from the window's model. A table that cannot be
  // read shows as "(unreadable)" in the comparison instead of failing in some other way.
  Strings Stored() const {
    auto list = TMHWStringsList::Create(node);
    return list ? list->Strings : Strings{"(unreadable)"};
  }

  TTreeModel tree;
  TTreeNode* module = nullptr;
  TTreeNode* node = nullptr;
  EditorRegistry registry;
  TestEditorHost host{tree};
  ScriptedPrompter prompter;
  // Declared after prompter, so the prompter already exists when it is installed, and it is
  // uninstalled before the prompter is destroyed.
  ScopedPrompter installed{&prompter};
};

TEST_F(StringsWindow, OpensOnStringZeroAndShowingAnotherIsNoEdit) {
  StringsEditorWindow* w = OpenTable({"ABC", "D\nE"}, false);
  ASSERT_NE(w, nullptr);
  EXPECT_EQ(w->windowTitle(), "Text editor - MOD:texts.mpg") << "the caption's dash once";
  EXPECT_EQ(In<QLabel>(w, "Label1")->text(), "Text:");
  EXPECT_EQ(In<QLabel>(w, "Label1")->buddy(), In<Latin1TextEdit>(w, "Memo1"));
  EXPECT_EQ(In<QLabel>(w, "Label2")->buddy(), In<QComboBox>(w, "ComboBox1"));
  EXPECT_EQ(In<QPushButton>(w, "BitBtn2")->toolTip(), "New string");
  EXPECT_EQ(In<QToolButton>(w, "SpeedButton1")->toolTip(), "Import from file...");
  EXPECT_EQ(In<QComboBox>(w, "ComboBox1")->count(), 2);
  EXPECT_EQ(In<Latin1TextEdit>(w, "Memo1")->toPlainText(), "ABC");

  // Loading a string into the memo through the combo must not count as an edit, or the close below
  // would ask about saving.
  In<QComboBox>(w, "ComboBox1")->setCurrentIndex(1);
  EXPECT_EQ(In<Latin1TextEdit>(w, "Memo1")->toPlainText(), "D\nE");
  EXPECT_FALSE(w->Modificado());
  w->CloseWindow();
  EXPECT_TRUE(prompter.asked.empty()) << "nothing to ask about";
}

TEST_F(StringsWindow, TypingStoresLineFeedsAndOkWritesTheTable) {
  StringsEditorWindow* w = OpenTable({"ABC", "DE"}, true);
  ASSERT_NE(w, nullptr);
  auto* memo = In<Latin1TextEdit>(w, "Memo1");
  memo->moveCursor(QTextCursor::End);
  // Return in the memo must reach the model as a plain line feed. Button1 then writes the table to
  // the node and marks the image modified.
  QTest::keyClick(memo, Qt::Key_Return);
  QTest::keyClicks(memo, "x");
  EXPECT_TRUE(w->Modificado());
  EXPECT_EQ(w->Model().Strings[0], "ABC\nx");
  In<QPushButton>(w, "Button1")->click();
  EXPECT_EQ(Stored(), (Strings{"ABC\nx", "DE"}));
  EXPECT_TRUE(host.imageModified);
}

TEST_F(StringsWindow, OneStringAlwaysStays) {
  StringsEditorWindow* w = OpenTable({"a", "b"}, false);
  ASSERT_NE(w, nullptr);
  auto* erase = In<QPushButton>(w, "BitBtn3");
  ASSERT_TRUE(erase->isEnabled());
  erase->click();
  EXPECT_EQ(w->Model().Strings, Strings{"b"});
  EXPECT_FALSE(erase->isEnabled());
  // Calls the handler directly to show that it refuses on its own, not only because the button is
  // disabled.
  w->BitBtn3Click();
  EXPECT_EQ(w->Model().Strings, Strings{"b"});
  // The new string is empty and becomes the selection, so erasing is allowed again.
  In<QPushButton>(w, "BitBtn2")->click();
  EXPECT_EQ(w->Model().Strings, (Strings{"b", ""}));
  EXPECT_EQ(w->Selected(), 1);
  EXPECT_TRUE(erase->isEnabled());
}

TEST_F(StringsWindow, ATableThatPassesItsOffsetsIsRefusedAndTheWindowStays) {
  // 300 strings of 255 bytes: the last ones would start past byte 65535.
  StringsEditorWindow* w = OpenTable(Strings(2, std::string(10, 'x')), false);
  ASSERT_NE(w, nullptr);
  // The table now has 302 strings. The loop below fills the first 300 with 255 bytes each, 76500
  // bytes of text, beyond the 65535 the offsets can reach.
  for (int i = 0; i < 300; ++i) w->BitBtn2Click();
  auto* memo = In<Latin1TextEdit>(w, "Memo1");
  for (int i = 0; i < 300; ++i) {
    In<QComboBox>(w, "ComboBox1")->setCurrentIndex(i);
    memo->setPlainText(QString(255, 'y'));
  }
  // Taken before OK so the check after it proves the refused write left the node's bytes
  // untouched.
  const Strings before = Stored();
  In<QPushButton>(w, "Button1")->click();
  EXPECT_TRUE(w->isVisible());
  ASSERT_FALSE(prompter.asked.empty());
  EXPECT_NE(prompter.asked.back().text.find("65535"), std::string::npos) << prompter.asked.back().text;
  EXPECT_EQ(Stored(), before);
  EXPECT_FALSE(host.imageModified);

  // Yes to the close question tries the same save, which fails, so the window must stay open.
  prompter.answers = {Answer::Yes};
  w->CloseWindow();
  EXPECT_TRUE(w->isVisible()) << "Yes refused the same way";
}

TEST_F(StringsWindow, AnImportTakesEveryLineEndAndTellsItsCuts) {
  TestDir dir("strings_window");
  // One line each for CR LF, LF and CR ends. The two characters backslash and n become a line
  // feed, the byte 0xE9 is kept, and the 300-byte line is cut to 255.
  std::string file = "one\r\ntwo\nthree\rfour\\nlines\xE9";
  file += "\n" + std::string(300, 'z') + "\n";
  testobjects::WriteBytes(dir.path() / "in.txt", Bytes(file.begin(), file.end()));
  StringsEditorWindow* w = OpenTable({"first"}, false);
  ASSERT_NE(w, nullptr);
  prompter.files = {FileChoice{true, {(dir.path() / "in.txt").string()}, 1}};
  In<QToolButton>(w, "SpeedButton1")->click();
  EXPECT_EQ(prompter.fileRequests.back().title, "Files selection...");
  // Imported lines are appended after the strings already there, and one message reports the cut.
  EXPECT_EQ(w->Model().Strings, (Strings{"first", "one", "two", "three", "four\nlines\xE9", std::string(255, 'z')}));
  EXPECT_EQ(In<QComboBox>(w, "ComboBox1")->count(), 6);
  EXPECT_EQ(w->Selected(), 0) << "the selection stays";
  EXPECT_TRUE(w->Modificado());
  ASSERT_EQ(prompter.asked.size(), 1u);
  EXPECT_NE(prompter.asked[0].text.find("cut to 255"), std::string::npos);

  // A paste past the short form's limit is cut and told as well.
  prompter.asked.clear();
  In<Latin1TextEdit>(w, "Memo1")->setPlainText(QString(300, 'p'));
  EXPECT_EQ(w->Model().Strings[0], std::string(255, 'p'));
  EXPECT_EQ(prompter.asked.size(), 1u);
}

// Each case opens a fresh window and imports one file. UTF-8 letters become their Latin-1 bytes
// and a byte-order mark is dropped. If any line holds a character with no Latin-1 form, nothing is
// imported and the message names those lines by number from 1, listing ten at most and then "...".
TEST_F(StringsWindow, AUtf8FileIsImportedAsLatin1OrRefusedNamingItsLines) {
  TestDir dir("strings_window_utf8");
  const struct {
    std::string file;
    Strings strings;        // after the import
    std::string told;       // in the message, "" for none
  } cases[] = {
      {"na\xC3\xAFve\r\ncaf\xC3\xA9\n", {"first", "na\xEFve", "caf\xE9"}, ""},
      {"\xEF\xBB\xBFplain\n", {"first", "plain"}, ""},
      {"na\xEFve\n", {"first", "na\xEFve"}, ""},  // not UTF-8: taken byte for byte
      {"ok\n\xE2\x82\xAC 5\nfine\n\xE2\x80\x9Cq\xE2\x80\x9D\n", {"first"}, "2, 4"},
      {[] {
         std::string many;
         for (int i = 0; i < 500; ++i) many += "\xE2\x82\xAC\n";
         return many;
       }(),
       {"first"}, "1, 2, 3, 4, 5, 6, 7, 8, 9, 10, ..."},
  };
  for (const auto& c : cases) {
    testobjects::WriteBytes(dir.path() / "in.txt", Bytes(c.file.begin(), c.file.end()));
    StringsEditorWindow* w = OpenTable({"first"}, false);
    ASSERT_NE(w, nullptr);
    prompter.asked.clear();
    prompter.files = {FileChoice{true, {(dir.path() / "in.txt").string()}, 1}};
    In<QToolButton>(w, "SpeedButton1")->click();
    EXPECT_EQ(w->Model().Strings, c.strings) << c.file;
    if (c.told.empty()) {
      EXPECT_TRUE(prompter.asked.empty()) << c.file;
    } else {
      ASSERT_EQ(prompter.asked.size(), 1u) << c.file;
      EXPECT_NE(prompter.asked[0].text.find(c.told), std::string::npos) << prompter.asked[0].text;
      // A refused import must leave the window unmodified.
      EXPECT_FALSE(w->Modificado());
    }
    // Cleared so the close asks nothing, since no answer is scripted for the prompter.
    w->SetModificado(false);
    w->CloseWindow();
  }
}

TEST_F(StringsWindow, CharactersOutsideLatin1AreRefusedNotReplaced) {
  StringsEditorWindow* w = OpenTable({"abc"}, false);
  ASSERT_NE(w, nullptr);
  auto* memo = In<Latin1TextEdit>(w, "Memo1");
  memo->moveCursor(QTextCursor::End);
  for (const QString& text : {QString::fromUtf8("\xE2\x82\xAC"), QString::fromUtf8("\xC3\xA9")}) {
    // Key_unknown carries only the text, so the memo has to decide from the event's text and not
    // from its key code.
    QKeyEvent key(QEvent::KeyPress, Qt::Key_unknown, Qt::NoModifier, text);
    QApplication::sendEvent(memo, &key);
  }
  EXPECT_EQ(w->Model().Strings[0], "abc\xE9") << "the euro sign refused, e acute taken";
  EXPECT_EQ(prompter.asked.size(), 1u);
}

TEST_F(StringsWindow, TheKeyboardsTextGoesInAtTheCaret) {
  TMHWFont fonts;
  fonts.FontCount = 1;
  fonts.Fonts[0].Height = 8;
  for (TFontChar& c : fonts.Fonts[0].Chars) {
    c.Width = 4;
    c.Glyph = std::string(32, kPaperPixel);
  }
  TMHWFont* saved = FontTable;
  // The fake font has cells 4 by 8 pixels. FontTable points at a local here, so it is put back at
  // 351 before the local goes out of scope.
  FontTable = &fonts;
  StringsEditorWindow* w = OpenTable({"ab"}, false);
  ASSERT_NE(w, nullptr);
  auto* memo = In<Latin1TextEdit>(w, "Memo1");
  QTextCursor caret = memo->textCursor();
  // The caret sits between "a" and "b", so the result shows the text was inserted there, not
  // appended.
  caret.setPosition(1);
  memo->setTextCursor(caret);
  // BitBtn1 opens the keyboard as a modal dialog and blocks until it closes. A zero-delay timer
  // runs inside that modal loop to click a cell and then Button1.
  QTimer::singleShot(0, [] {
    auto* keyboard = qobject_cast<VirtualKeyboardDialog*>(QApplication::activeModalWidget());
    ASSERT_NE(keyboard, nullptr);
    const QPoint cell(1 * 4 + 1, 15 * 8 + 1);  // 0xF1
    QTest::mouseClick(keyboard->Image1(), Qt::LeftButton, Qt::NoModifier, cell);
    keyboard->findChild<QPushButton*>("Button1")->click();
  });
  In<QPushButton>(w, "BitBtn1")->click();
  FontTable = saved;
  // The literal is split because "\xF1b" would read as the single escape \xF1B.
  EXPECT_EQ(w->Model().Strings[0],
            "a\xF1"
            "b");
  EXPECT_TRUE(w->Modificado());
}

}  // namespace
}  // namespace vespera::ui
