// Typing limits judge what the user types; a text set from code stays whole.
#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QApplication>
#include <QKeyEvent>
#include <QLineEdit>
#include <QTest>

#include "base/messages/LangMessages.h"
#include "base/messages/MessageIds.h"
#include "base/messages/Prompter.h"
#include "uikit/TypingLimits.h"

namespace vespera::ui {
namespace {

// Types `text` character by character, as a keyboard that has them does.
void TypeChars(QWidget* field, const QString& text) {
  for (QChar c : text) {
    QKeyEvent key(QEvent::KeyPress, Qt::Key_unknown, Qt::NoModifier, QString(c));
    QApplication::sendEvent(field, &key);
  }
}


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

// Every field of 8-bit text refuses a character beyond Latin-1 with one
// message, once the field has undone the typing; other refusals are silent.
TEST(TypingLimitTest, ACharacterBeyondLatin1IsRefusedWithTheLatin1Message) {
  ResetMessagesToDefaults();
  ScriptedPrompter prompter;
  ScopedPrompter installed(&prompter);
  const struct {
    TypingLimit::Chars chars;
    int maxLength;
    QString typed;
    QString shown;
    bool told;
  } cases[] = {
      {TypingLimit::Chars::Latin1, 0, QString::fromUtf8("a\xE2\x82\xAC\xC3\xA9"), QString::fromUtf8("a\xC3\xA9"), true},
      {TypingLimit::Chars::Latin1, 2, "abc", "ab", false},
      {TypingLimit::Chars::Hex, 0, QString::fromUtf8("1\xE2\x82\xAC"), "1", false},
  };
  for (const auto& c : cases) {
    prompter.asked.clear();
    QLineEdit field;
    LimitTyping(&field, c.maxLength, c.chars);
    field.show();
    TypeChars(&field, c.typed);
    QCoreApplication::processEvents();
    EXPECT_EQ(field.text(), c.shown) << c.typed.toStdString();
    ASSERT_EQ(prompter.asked.size(), c.told ? 1u : 0u) << c.typed.toStdString();
    if (c.told) {
      EXPECT_EQ(prompter.asked[0].text, Msg(kMsgLatin1Only));
    }
  }
}

}  // namespace
}  // namespace vespera::ui
