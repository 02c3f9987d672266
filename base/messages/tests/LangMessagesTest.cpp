/*
 * Checks the default English message table, the range of own messages that lies past it, resetting
 * after changes, and how FormatMsg fills the %1, %2 placeholders.
 */
#include <gtest/gtest.h>

#include <initializer_list>
#include <string>
#include <vector>

#include "base/messages/LangMessages.h"

using namespace vespera;

TEST(LangMessagesDefaults, EntriesCarryTheirEnglishTexts) {
  struct Case {
    int n;
    const char* text;
  };
  // Entries picked for awkward texts, such as leading blanks and embedded quotes, spread over the
  // table.
  const Case cases[] = {
      {0, "The file length is incorrect!"},
      {4, "That file is not of the type you selected!"},
      {31, " --- Free space in that section:"},  // leading blanks belong to the text
      {50, "About..."},
      {442, "Settings"},
      {515, " substitutions!"},
      {520, "The file \""},  // a quote inside the text
      {521, "\" does not exists in firmware 1"},
      {537, "Check the file ZetraOpt.ini"},
      {558, "Do you want to create a Short Strings text file type?"},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(std::string(DefaultMessage(c.n)), c.text) << "message " << c.n;
  }
}

TEST(LangMessagesDefaults, EveryEntryHasAText) {
  // Every number from 0 to kMessageCount - 1 must have a non-empty default.
  for (int n = 0; n < kMessageCount; ++n) EXPECT_NE(std::string(DefaultMessage(n)), "") << "message " << n;
}

TEST(LangMessagesDefaults, FilterOfImageKindsIsTheFirst42RowsOfTheFullFilter) {
  const std::string all = DefaultMessage(20);
  const std::string images = DefaultMessage(295);
  ASSERT_LT(images.size(), all.size());
  EXPECT_EQ(all.compare(0, images.size(), images), 0);
  // The image filter must end exactly where a row of the full filter ends: the next character is
  // the '|' before the following row, Philips Patch.
  EXPECT_EQ(all[images.size()], '|');
  EXPECT_EQ(all.substr(images.size() + 1, 20), "Philips Patch (BIN)|");
  EXPECT_EQ(images.substr(images.size() - 32), "Thomson TS1 Firmware (BIN)|*.bin");
}

TEST(LangMessagesDefaults, ResetRestoresTheDefaults) {
  // Writes LangMessages directly, then expects Msg to give the default again after the reset.
  LangMessages[4] = "changed";
  ResetMessagesToDefaults();
  EXPECT_EQ(Msg(4), "That file is not of the type you selected!");
}

TEST(OwnMessages, LiePastTheTableWithTheirEnglishTexts) {
  const std::vector<int>& own = OwnMessageNumbers();
  ASSERT_FALSE(own.empty());
  for (int n : own) {
    EXPECT_GE(n, kOwnMessageFirst);
    EXPECT_LT(n, kOwnMessageEnd);
    EXPECT_NE(std::string(DefaultMessage(n)), "") << n;
    EXPECT_EQ(Msg(n), DefaultMessage(n)) << n;
  }
  EXPECT_EQ(Msg(601), "'%1' is not a valid integer value");
  // Numbers between the table and our own, and past our own, have no text.
  for (int n : {kMessageCount, kOwnMessageFirst - 1, kOwnMessageEnd}) EXPECT_EQ(Msg(n), "") << n;
}

TEST(OwnMessages, TakeTheirLanguageTextAndGoBackToEnglish) {
  SetOwnMessage(601, "'%1' n'est pas un nombre");
  // kMessageCount lies outside the own range, so this call must leave its text empty, as checked
  // below.
  SetOwnMessage(kMessageCount, "ignored");
  EXPECT_EQ(Msg(601), "'%1' n'est pas un nombre");
  EXPECT_EQ(Msg(kMessageCount), "");
  // Restores the defaults so later tests see the English texts.
  ResetMessagesToDefaults();
  EXPECT_EQ(Msg(601), DefaultMessage(601));
}

TEST(OwnMessages, FormatFillsThePlaceholdersInOrder) {
  struct Case {
    const char* text;
    std::initializer_list<std::string> args;
    const char* expected;
  };
  const Case cases[] = {
      {"%1 in %2", {"a.paz", "Section-01"}, "a.paz in Section-01"},
      {"%2 before %1", {"one", "two"}, "two before one"},
      {"%1 and %3", {"x"}, "x and %3"},        // a placeholder without an argument stays
      {"100% of %1", {"%2"}, "100% of %2"},     // "%" alone, and an argument's own "%2", are kept
      {"%1%1", {"ab"}, "abab"},
  };
  for (const Case& c : cases) {
    // Each case reuses message 650, overwriting its text before formatting.
    SetOwnMessage(650, c.text);
    EXPECT_EQ(FormatMsg(650, c.args), c.expected) << c.text;
  }
  ResetMessagesToDefaults();
}
