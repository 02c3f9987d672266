// Typing limits judge what the user types; a text set from code stays whole.
#include <gtest/gtest.h>

#include <QLineEdit>
#include <QTest>

#include "uikit/TypingLimits.h"

namespace vespera::ui {
namespace {

TEST(TypingLimitTest, CutsTypingButNeverATextSetFromCode) {
  QLineEdit field;
  LimitTyping(&field, 4);
  field.setText("longer than four");
  EXPECT_EQ(field.text(), "longer than four");

  field.clear();
  field.show();
  QTest::keyClicks(&field, "abcdef");
  EXPECT_EQ(field.text(), "abcd");
}

TEST(TypingLimitTest, CharacterSets) {
  const struct {
    TypingLimit::Chars chars;
    const char* typed;
    QString shown;
  } cases[] = {
      {TypingLimit::Chars::Hex, "0a9fZg1", "0A9F1"},
      {TypingLimit::Chars::Decimal, "12a3-", "123"},
      {TypingLimit::Chars::Latin1, "ab", "ab"},
  };
  for (const auto& c : cases) {
    QLineEdit field;
    LimitTyping(&field, 0, c.chars);
    field.show();
    QTest::keyClicks(&field, c.typed);
    EXPECT_EQ(field.text(), c.shown) << c.typed;
  }
  QString wide = QString::fromUtf8("a\u20ac");
  int pos = 0;
  EXPECT_EQ(TypingLimit(0).validate(wide, pos), QValidator::Invalid);
}

}  // namespace
}  // namespace vespera::ui
