#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "base/messages/LangMessages.h"

using namespace vespera;

TEST(LangMessagesDefaults, EntriesCarryTheirEnglishTexts) {
  struct Case {
    int n;
    const char* text;
  };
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
  for (int n = 0; n < kMessageCount; ++n) EXPECT_NE(std::string(DefaultMessage(n)), "") << "message " << n;
}

TEST(LangMessagesDefaults, FilterOfImageKindsIsTheFirst42RowsOfTheFullFilter) {
  const std::string all = DefaultMessage(20);
  const std::string images = DefaultMessage(295);
  ASSERT_LT(images.size(), all.size());
  EXPECT_EQ(all.compare(0, images.size(), images), 0);
  EXPECT_EQ(all[images.size()], '|');
  EXPECT_EQ(all.substr(images.size() + 1, 20), "Philips Patch (BIN)|");
  EXPECT_EQ(images.substr(images.size() - 32), "Thomson TS1 Firmware (BIN)|*.bin");
}

TEST(LangMessagesDefaults, ResetRestoresTheDefaults) {
  LangMessages[4] = "changed";
  ResetMessagesToDefaults();
  EXPECT_EQ(Msg(4), "That file is not of the type you selected!");
}

namespace vespera {
namespace {

// Messages of our own, past the table's last: Msg and DefaultMessage reach
// them, SetOwnMessage changes them, a reset restores them, and the numbers
// between the table and our own stay empty.
TEST(LangMessagesOwn, EntriesPastTheTableReadSetAndReset) {
  const std::vector<int>& own = OwnMessageNumbers();
  ASSERT_FALSE(own.empty());
  for (int n : own) {
    EXPECT_GE(n, kOwnMessageFirst);
    EXPECT_NE(std::string(DefaultMessage(n)), "") << n;
    EXPECT_EQ(Msg(n), DefaultMessage(n)) << n;
  }
  EXPECT_EQ(Msg(700), "Some entries of the file tables can not be read: their files are not shown, and saving leaves them out.");
  SetOwnMessage(700, "translated");
  SetOwnMessage(kMessageCount, "nowhere");
  EXPECT_EQ(Msg(700), "translated");
  EXPECT_EQ(Msg(kMessageCount), "");
  ResetMessagesToDefaults();
  EXPECT_EQ(Msg(700), DefaultMessage(700));
  EXPECT_EQ(Msg(kOwnMessageFirst - 1), "");
  EXPECT_STREQ(DefaultMessage(kOwnMessageFirst - 1), "");
}

}  // namespace
}  // namespace vespera
