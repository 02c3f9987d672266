#include <gtest/gtest.h>

#include "base/messages/LangMessages.h"
#include "base/messages/Prompter.h"

using namespace vespera;

TEST(Prompter, ScriptedAnswersInOrderAndRecordsMessageNumbers) {
  ScriptedPrompter p;
  ScopedPrompter scope(&p);
  p.answers = {Answer::No, Answer::Cancel};
  EXPECT_EQ(Confirm(5), Answer::No);
  EXPECT_EQ(Confirm(6), Answer::Cancel);
  EXPECT_EQ(Confirm(7), Answer::Yes);  // script used up: the first button
  ShowError(8, "composed");
  ASSERT_EQ(p.asked.size(), 4u);
  EXPECT_TRUE(p.WasAsked(6));
  EXPECT_FALSE(p.WasAsked(9));
  EXPECT_EQ(p.asked[3].kind, BoxKind::Error);
  EXPECT_EQ(p.asked[3].text, "composed");
  EXPECT_EQ(p.asked[0].text, Msg(5));
}

TEST(Prompter, WithoutInstalledPrompterDialogsAreCancelled) {
  EXPECT_FALSE(CurrentPrompter().ChooseFile({}).accepted);
  EXPECT_FALSE(CurrentPrompter().InputText("a", "b", "c").has_value());
}

TEST(LangMessages, OutOfRangeNumbersGiveEmptyText) {
  EXPECT_EQ(Msg(-1), "");
  EXPECT_EQ(Msg(kMessageCount), "");
  EXPECT_STREQ(DefaultMessage(kMessageCount), "");
}
