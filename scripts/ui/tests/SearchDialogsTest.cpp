/*
 * Tests the search, replace and replace-confirmation dialogs on their own, without an editor.
 * Settings go into a dialog with LoadFrom, the dialog is accepted by clicking btnOK, and StoreTo
 * reads the results back; the history checks come after that click. The confirmation box is tested
 * in two ways: through its static Position function, and through Ask, which returns the answer of
 * whichever button is clicked.
 */
#include <gtest/gtest.h>

#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QTimer>

#include "scripts/ui/tests/QStringPrinter.h"
#include "scripts/ui/SearchDialogs.h"
#include "uikit/testing/ChildControls.h"

namespace vespera::ui {
namespace {

using testing::In;

// LoadFrom takes every option except the regular-expression one, which comes in unchecked here. So
// StoreTo gives back Regex false, while the other three flags survive the round trip.
TEST(SearchDialogs, SettingsGoInAndComeBackWithTheRegularExpressionBoxCleared) {
  SearchSettings s;
  s.Backwards = true;
  s.CaseSensitive = true;
  s.WholeWords = true;
  s.Regex = true;
  s.SearchText = "b";
  s.SearchTextHistory = {"a", "b", "c"};
  s.ReplaceText = "r";
  s.ReplaceTextHistory = {"q"};
  TTextReplaceDialog d;
  d.LoadFrom(s);
  EXPECT_FALSE(In<QCheckBox>(d, "cbRegularExpression")->isChecked());
  EXPECT_TRUE(In<QRadioButton>(d, "rbBackward")->isChecked());
  EXPECT_EQ(In<QComboBox>(d, "cbSearchText")->currentText(), "b");
  EXPECT_EQ(In<QLabel>(d, "Label2")->buddy(), In<QComboBox>(d, "cbReplaceText"));
  EXPECT_EQ(d.windowTitle(), "Replace text");

  In<QPushButton>(d, "btnOK")->click();  // "b" moves to the top once; "r" joins its history
  SearchSettings back;
  d.StoreTo(back);
  EXPECT_EQ(back.SearchTextHistory, (QStringList{"b", "a", "c"}));
  EXPECT_EQ(back.ReplaceTextHistory, (QStringList{"r", "q"}));
  EXPECT_FALSE(back.Regex);
  EXPECT_TRUE(back.Backwards && back.CaseSensitive && back.WholeWords);
  EXPECT_EQ(back.SearchText, "b");
  EXPECT_EQ(back.ReplaceText, "r");
}

// Ten texts fill the history. Accepting an eleventh puts it at the front and drops the oldest,
// "9", so the last entry becomes "8".
TEST(SearchDialogs, TheHistoryHoldsTenTexts) {
  SearchSettings s;
  for (int i = 0; i < 10; ++i) s.SearchTextHistory << QString::number(i);
  s.SearchText = "new";
  TTextSearchDialog d;
  d.LoadFrom(s);
  In<QPushButton>(d, "btnOK")->click();
  d.StoreTo(s);
  ASSERT_EQ(s.SearchTextHistory.size(), 10);
  d.show();  // typing replaces the last search text
  EXPECT_EQ(In<QComboBox>(d, "cbSearchText")->lineEdit()->selectedText(), "new");
  EXPECT_EQ(s.SearchTextHistory.front(), "new");
  EXPECT_EQ(s.SearchTextHistory.back(), "8");
  EXPECT_EQ(d.windowTitle(), "Search");
}

TEST(SearchDialogs, TheConfirmationStandsBesideTheOccurrence) {
  const QRect area(100, 100, 600, 300);  // two thirds down: y 300
  const QSize box(328, 98);
  struct Case {
    QRect area;
    int x, lowerY, upperY;
    QPoint at;
  };
  // Traced: while lowerY lies above the two-thirds line, the box sits 4 below it (200 + 4).
  // Otherwise it sits 4 above upperY, less its 98 height. If x would overflow the right edge, it
  // moves left to 700 - 328 = 372. In an area narrower than 328, the box is centred at 100 + (200
  // - 328) / 2 = 36.
  const Case cases[] = {
      {area, 150, 200, 186, {150, 204}},                            // upper part: below the line
      {area, 150, 320, 306, {150, 306 - 98 - 4}},                   // lower third: above the line
      {area, 600, 200, 186, {700 - 328, 204}},                      // near the right edge: flush right
      {QRect(100, 100, 200, 300), 150, 200, 186, {100 - 64, 204}},  // narrower than the box: centred
  };
  for (const Case& c : cases)
    EXPECT_EQ(TConfirmReplaceDialog::Position(c.area, box, c.x, c.lowerY, c.upperY), c.at) << c.x << " " << c.lowerY;
}

TEST(SearchDialogs, TheConfirmationGivesEachAnswer) {
  struct Case {
    const char* button;  // nullptr: the box is closed
    ReplaceAnswer answer;
  };
  const Case cases[] = {{"btnReplace", ReplaceAnswer::Replace},
                        {"btnSkip", ReplaceAnswer::Skip},
                        {"btnCancel", ReplaceAnswer::Cancel},
                        {"btnReplaceAll", ReplaceAnswer::ReplaceAll},
                        {nullptr, ReplaceAnswer::Cancel}};
  for (const Case& c : cases) {
    TConfirmReplaceDialog d;
    d.PrepareShow(QRect(0, 0, 800, 600), 10, 30, 16, "abc");
    EXPECT_EQ(In<QLabel>(d, "lblConfirmation")->text(), "Replace this \"abc\"?");
    // Ask returns only once the box is answered. So the click or close is queued on a zero-delay
    // timer, which runs from the event processing Ask does while it waits.
    QTimer::singleShot(0, &d, [&] {
      if (c.button)
        In<QPushButton>(d, c.button)->click();
      else
        d.close();
    });
    EXPECT_EQ(d.Ask(), c.answer) << (c.button ? c.button : "closed");
  }
}

}  // namespace
}  // namespace vespera::ui
