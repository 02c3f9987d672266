// The lexer on a real editor control and the rule designer, offscreen.
#include <gtest/gtest.h>

#include <Qsci/qsciscintilla.h>

#include <QCheckBox>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QSignalSpy>

#include "base/files/SafeFile.h"
#include "base/messages/MessageIds.h"
#include "base/messages/Prompter.h"
#include "base/testing/TestDir.h"
#include "scripts/ui/HighlightLexer.h"
#include "scripts/ui/RuleDesigner.h"
#include "uikit/testing/ChildControls.h"

namespace vespera::ui {
namespace {

using testing::In;

using Sci = QsciScintillaBase;

// The groups are parsed in file order, Keywords, Comment and Numbers, which makes them groups 0, 1
// and 2 in the tests; on a parse error the failure is recorded and empty rules are returned.
HighlightRules SampleRules() {
  std::string error;
  auto r = ParseHighlightRules(
      "HGL 1\n[Highlighter]\nForeground=#000000\nBackground=#FFFFFF\n"
      "[Keywords]\nKind=Words\nForeground=#0000FF\nStyle=Bold\nWords=if while\n"
      "[Comment]\nKind=Comment\nForeground=#008000\nOpen=/*\nClose=*/\n"
      "[Numbers]\nKind=Number\nForeground=#FF0000\n",
      &error);
  EXPECT_TRUE(r) << error;
  return r.value_or(HighlightRules{});
}

int StyleAt(QsciScintilla& e, long pos) { return static_cast<int>(e.SendScintilla(Sci::SCI_GETSTYLEAT, pos)); }
// Scintilla's colours are 0x00BBGGRR.
long ForeOf(QsciScintilla& e, int style) { return e.SendScintilla(Sci::SCI_STYLEGETFORE, style); }

void SetBytes(QsciScintilla& e, const std::string& bytes) {
  // APPENDTEXT gets the byte count, so the bytes go in as given; with setUtf8(false) each byte is
  // one position.
  e.SendScintilla(Sci::SCI_CLEARALL);
  e.SendScintilla(Sci::SCI_APPENDTEXT, bytes.size(), bytes.c_str());
}

TEST(HighlightLexer, ColoursTheEditorAndFollowsEditsAcrossLines) {
  QsciScintilla e;
  e.setUtf8(false);
  auto* lexer = new HighlightLexer(&e);
  lexer->SetRules(SampleRules());
  e.setLexer(lexer);
  const int keyword = HighlightLexer::StyleOfGroup(0);
  const int comment = HighlightLexer::StyleOfGroup(1);
  const int number = HighlightLexer::StyleOfGroup(2);
  SetBytes(e, "if x /* open\r\nwhile 12\r\nend */ while 7\r\n");
  e.recolor();
  EXPECT_EQ(StyleAt(e, 0), keyword);
  EXPECT_EQ(StyleAt(e, 3), 0);
  EXPECT_EQ(StyleAt(e, 14), comment);  // "while" inside the comment
  EXPECT_EQ(StyleAt(e, 20), comment);
  EXPECT_EQ(StyleAt(e, 31), keyword);  // after the comment's end
  EXPECT_EQ(StyleAt(e, 37), number);
  // #0000FF in the rules reads back as 0xFF0000 in Scintilla's BGR order.
  EXPECT_EQ(ForeOf(e, keyword), 0xFF0000);  // blue
  EXPECT_TRUE(lexer->font(keyword).bold());
  EXPECT_FALSE(lexer->font(0).bold());

  // Closing the comment on the first line recolours the lines after it.
  e.SendScintilla(Sci::SCI_INSERTTEXT, 12, "*/");
  // Only the first line's range is recoloured; the second line changes only if the lexer carries
  // the comment state on by itself.
  e.recolor(0, 14);
  EXPECT_EQ(StyleAt(e, 16), keyword);  // "while" on the second line
  EXPECT_EQ(StyleAt(e, 22), number);

  // New rules take effect at once.
  HighlightRules r = SampleRules();
  // Green reads the same in RGB and BGR, so the value can be compared directly with Scintilla's.
  r.Groups[0].Foreground = 0x00FF00;
  lexer->SetRules(r);
  e.recolor();
  EXPECT_EQ(ForeOf(e, keyword), 0x00FF00);
  EXPECT_EQ(StyleAt(e, 0), keyword);
}

// The styles the scanner gives each byte of `text`, line by line (line ends included).
std::vector<int> ScannedStyles(const HighlightRules& rules, const std::string& text) {
  const HighlightScanner scanner(rules);
  std::vector<int> styles;
  std::vector<StyledRun> runs;
  // The comment state returned for one line is passed into the next, the same way the lexer
  // carries it across lines.
  int state = HighlightScanner::kNoOpenComment;
  for (std::size_t start = 0; start < text.size();) {
    const std::size_t lf = text.find('\n', start);
    const std::size_t next = lf == std::string::npos ? text.size() : lf + 1;
    runs.clear();
    state = scanner.ScanLine(std::string_view(text).substr(start, next - start), state, runs);
    for (const StyledRun& r : runs)
      styles.insert(styles.end(), r.Length, r.Group == kDefaultText ? 0 : HighlightLexer::StyleOfGroup(r.Group));
    start = next;
  }
  return styles;
}

// The first byte whose style in the editor is not the expected one, or -1.
long FirstWrongStyle(QsciScintilla& e, const std::vector<int>& expected) {
  for (std::size_t i = 0; i < expected.size(); ++i)
    if (StyleAt(e, static_cast<long>(i)) != expected[i]) return static_cast<long>(i);
  return -1;
}

TEST(HighlightLexer, EveryByteOfManyLinesTakesTheStyleOfItsRun) {
  QsciScintilla e;
  e.setUtf8(false);
  auto* lexer = new HighlightLexer(&e);
  const HighlightRules rules = SampleRules();
  lexer->SetRules(rules);
  e.setLexer(lexer);
  std::string text;
  for (int i = 0; i < 400; ++i)
    text += std::string(i % 9 == 4 ? "x /* open " : "if n") + std::to_string(i) +
            (i % 9 == 6 ? " */ while 1" : " = 23 while x") + "\r\n";
  SetBytes(e, text);
  e.recolor();
  EXPECT_EQ(FirstWrongStyle(e, ScannedStyles(rules, text)), -1);

  // A comment opened in the middle and coloured from there runs on over
  // the lines after it; closed again, they take their own styles back.
  const long middle = static_cast<long>(text.find("if n200"));
  e.SendScintilla(Sci::SCI_INSERTTEXT, middle, "/*");
  text.insert(static_cast<std::size_t>(middle), "/*");
  // Only four bytes around the edit are recoloured; the byte-by-byte check over the whole text
  // shows that the lexer restyles the following lines itself.
  e.recolor(static_cast<int>(middle), static_cast<int>(middle) + 4);
  EXPECT_EQ(FirstWrongStyle(e, ScannedStyles(rules, text)), -1);
  e.SendScintilla(Sci::SCI_DELETERANGE, middle, 2);
  text.erase(static_cast<std::size_t>(middle), 2);
  e.recolor(static_cast<int>(middle), static_cast<int>(middle) + 4);
  EXPECT_EQ(FirstWrongStyle(e, ScannedStyles(rules, text)), -1);
}

TEST(HighlightLexer, StylesPassOverScintillasOwnNumbers) {
  // Group g gets style g + 1 up to group 30; from group 31 on, styles jump by nine, so 32–39,
  // Scintilla's predefined styles, are never used.
  EXPECT_EQ(HighlightLexer::StyleOfGroup(0), 1);
  EXPECT_EQ(HighlightLexer::StyleOfGroup(30), 31);
  EXPECT_EQ(HighlightLexer::StyleOfGroup(31), 40);
  EXPECT_EQ(HighlightLexer::StyleOfGroup(99), 108);
}

// The sample rules are written to a file and its bytes kept, so each test can check whether the
// file was rewritten.
class RuleDesignerTest : public ::testing::Test {
 protected:
  void SetUp() override {
    file_ = dir_.path() / "VesperaQuillet.hgl";
    ASSERT_TRUE(SaveHighlightRules(file_, SampleRules(), nullptr));
    ASSERT_TRUE(ReadWholeFile(file_, original_));
  }

  TestDir dir_{"designer"};
  std::filesystem::path file_;
  std::string original_;
  ScriptedPrompter prompter_;
  // Declared after prompter_, scoped_ is built after it and destroyed before it, so the installed
  // prompter never outlives its target.
  ScopedPrompter scoped_{&prompter_};
};

TEST_F(RuleDesignerTest, AColourChangeShowsInThePreviewAndIsWrittenOnOk) {
  RuleDesigner d(file_, SampleRules(), RulePreviewSample(file_));
  EXPECT_EQ(d.windowTitle(), "Editor di Highlight");
  auto* preview = In<QsciScintilla>(d, "Preview");
  const int keyword = HighlightLexer::StyleOfGroup(0);
  EXPECT_EQ(ForeOf(*preview, keyword), 0xFF0000);
  EXPECT_EQ(In<QListWidget>(d, "ListGroups")->count(), 3);

  // The prompter answers in BGR; the designer must be asked with the old colour in BGR and must
  // store the answer as RGB 0xC00000.
  prompter_.colors.push_back(0x0000C0);  // the colour dialog answers dark red (0x00BBGGRR)
  In<QPushButton>(d, "ButtonGroupForeground")->click();
  EXPECT_EQ(prompter_.colorRequests, std::vector<std::uint32_t>{0xFF0000});  // blue, as BGR
  EXPECT_EQ(d.Rules().Groups[0].Foreground, 0xC00000u);
  EXPECT_EQ(ForeOf(*preview, keyword), 0x0000C0);
  In<QCheckBox>(d, "CheckItalic")->setChecked(true);
  // The last word is the euro sign in UTF-8; it is dropped, and the three words before it stay.
  In<QPlainTextEdit>(d, "EditWords")->setPlainText("if while for \xE2\x82\xAC");  // the euro sign cannot stay
  EXPECT_EQ(d.Rules().Groups[0].Words, (std::vector<std::string>{"if", "while", "for"}));

  In<QPushButton>(d, "ButtonOK")->click();
  EXPECT_EQ(d.result(), QDialog::Accepted);
  std::string error;
  const auto written = LoadHighlightRules(file_, &error);
  ASSERT_TRUE(written) << error;
  EXPECT_EQ(written->Groups[0].Foreground, 0xC00000u);
  // Bold comes from the sample rules and italic from the check box, so both bits are written.
  EXPECT_EQ(written->Groups[0].Style, kStyleBold | kStyleItalic);
  EXPECT_EQ(written->Groups[0].Words, (std::vector<std::string>{"if", "while", "for"}));
}

TEST_F(RuleDesignerTest, GroupsAreAddedRemovedAndMovedAndBadRulesAreNotWritten) {
  RuleDesigner d(file_, SampleRules(), "x");
  auto* list = In<QListWidget>(d, "ListGroups");
  // The new group becomes row 3 and is selected; renaming updates its list item, and Up moves it
  // to row 2, leaving Keywords, Comment, Strings, Numbers.
  In<QPushButton>(d, "ButtonAddGroup")->click();
  EXPECT_EQ(list->count(), 4);
  EXPECT_EQ(list->currentRow(), 3);
  In<QLineEdit>(d, "EditGroupName")->setText("Strings");
  EXPECT_EQ(list->item(3)->text(), "Strings");
  In<QPushButton>(d, "ButtonGroupUp")->click();
  EXPECT_EQ(d.Rules().Groups[2].Name, "Strings");
  list->setCurrentRow(0);
  // Removing row 0 drops Keywords; renaming the new row 0, Comment, to "Numbers" then makes the
  // duplicate.
  In<QPushButton>(d, "ButtonRemoveGroup")->click();
  EXPECT_EQ(d.Rules().Groups.front().Name, "Comment");

  // A name used twice is refused with a message; the file stays as it was.
  list->setCurrentRow(0);
  In<QLineEdit>(d, "EditGroupName")->setText("Numbers");
  In<QPushButton>(d, "ButtonOK")->click();
  EXPECT_NE(d.result(), QDialog::Accepted);
  ASSERT_FALSE(prompter_.asked.empty());
  EXPECT_EQ(prompter_.asked.back().messageId, kMsgRulesNotSaved);
  EXPECT_NE(prompter_.asked.back().text.find("the name stands twice"), std::string::npos);
  std::string now;
  ASSERT_TRUE(ReadWholeFile(file_, now));
  EXPECT_EQ(now, original_);
}

TEST_F(RuleDesignerTest, CancelWritesNothingAndAMissingFileOpensNoDesigner) {
  {
    // The block ends the designer before the file is read back.
    RuleDesigner d(file_, SampleRules(), "x");
    In<QCheckBox>(d, "CheckCaseSensitive")->setChecked(true);
    In<QPushButton>(d, "ButtonCancel")->click();
  }
  std::string now;
  ASSERT_TRUE(ReadWholeFile(file_, now));
  EXPECT_EQ(now, original_);
  // A missing file opens no designer and gives exactly one message, the rules-not-read one.
  EXPECT_FALSE(RunRuleDesigner(nullptr, dir_.path() / "missing.hgl", "x"));
  ASSERT_EQ(prompter_.asked.size(), 1u);
  EXPECT_EQ(prompter_.asked[0].messageId, kMsgRulesNotRead);
  EXPECT_NE(prompter_.asked[0].text.find("Cannot open file"), std::string::npos);
}

TEST_F(RuleDesignerTest, EveryFieldHasAVisibleLabel) {
  RuleDesigner d(file_, SampleRules(), "x");
  for (QWidget* field : d.findChildren<QWidget*>()) {
    // Only line edits, plain text edits, lists, the preview and the kind combo need a label.
    if (!qobject_cast<QLineEdit*>(field) && !qobject_cast<QPlainTextEdit*>(field) &&
        !qobject_cast<QListWidget*>(field) && field->objectName() != "Preview" && field->objectName() != "ComboKind")
      continue;
    if (field->parent() && qobject_cast<QWidget*>(field->parent()) &&
        qobject_cast<QWidget*>(field->parent())->inherits("QComboBox"))
      continue;  // a combo box's own line edit
    bool labelled = false;
    // A field counts as labelled when some label with non-empty text has it as its buddy.
    for (QLabel* l : d.findChildren<QLabel*>()) labelled |= l->buddy() == field && !l->text().isEmpty();
    EXPECT_TRUE(labelled) << field->objectName().toStdString();
  }
}

}  // namespace
}  // namespace vespera::ui
