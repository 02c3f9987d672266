/*
 * Tests the scripted prompter's queue and record, the fallback when no prompter is installed,
 * empty texts for out-of-range message numbers, and the lines StreamPrompter writes with the
 * answers it gives.
 */
#include <gtest/gtest.h>

#include "base/messages/LangMessages.h"
#include "base/messages/Prompter.h"
#include "base/messages/StreamPrompter.h"

#include <sstream>

using namespace vespera;

TEST(Prompter, ScriptedAnswersInOrderAndRecordsMessageNumbers) {
  ScriptedPrompter p;
  // The scope puts back the previous prompter at the end of the test, so the next test runs with
  // none installed.
  ScopedPrompter scope(&p);
  p.answers = {Answer::No, Answer::Cancel};
  EXPECT_EQ(Confirm(5), Answer::No);
  EXPECT_EQ(Confirm(6), Answer::Cancel);
  // Confirm defaults to YesNoCancel, whose first button is Yes.
  EXPECT_EQ(Confirm(7), Answer::Yes);  // script used up: the first button
  ShowError(8, "composed");
  ASSERT_EQ(p.asked.size(), 4u);
  EXPECT_TRUE(p.WasAsked(6));
  EXPECT_FALSE(p.WasAsked(9));
  EXPECT_EQ(p.asked[3].kind, BoxKind::Error);
  EXPECT_EQ(p.asked[3].text, "composed");
  // Confirm(5) with no text looks the text up, so the recorded text equals Msg(5).
  EXPECT_EQ(p.asked[0].text, Msg(5));
}

TEST(Prompter, WithoutInstalledPrompterDialogsAreCancelled) {
  // Relies on no prompter being installed here, so CurrentPrompter is the NullPrompter, which
  // cancels.
  EXPECT_FALSE(CurrentPrompter().ChooseFile({}).accepted);
  EXPECT_FALSE(CurrentPrompter().InputText("a", "b", "c").has_value());
}

TEST(LangMessages, OutOfRangeNumbersGiveEmptyText) {
  EXPECT_EQ(Msg(-1), "");
  EXPECT_EQ(Msg(kMessageCount), "");
  EXPECT_STREQ(DefaultMessage(kMessageCount), "");
}

// The scripted runs: every box is written out and answered with its default button at once.
TEST(StreamPrompter, WritesEveryBoxAndAnswersWithItsDefault) {
  std::ostringstream out;
  StreamPrompter p(out, "Vespera");
  struct Case {
    BoxKind kind;
    Buttons buttons;
    const char* text;
    Answer answer;
    const char* line;
  };
  const Case cases[] = {
      {BoxKind::Error, Buttons::Ok, "The HDL Table was not found.", Answer::Ok,
       "Vespera: error: The HDL Table was not found.\n"},
      {BoxKind::Error, Buttons::Ok, "The file can not be opened!\r\n/x/y.bin", Answer::Ok,
       "Vespera: error: The file can not be opened!\n    /x/y.bin\n"},
      {BoxKind::Confirmation, Buttons::YesNoCancel, "Save changes?", Answer::Yes,
       "Vespera: question: Save changes? [answered Yes]\n"},
      {BoxKind::Information, Buttons::OkCancel, "Done!", Answer::Ok, "Vespera: information: Done! [answered OK]\n"},
      {BoxKind::Warning, Buttons::YesNoAll, "Replace?", Answer::Yes, "Vespera: warning: Replace? [answered Yes]\n"},
  };
  for (const Case& c : cases) {
    // The stream is emptied before each case so each comparison sees only that box's line.
    out.str("");
    EXPECT_EQ(p.Ask(c.kind, c.buttons, 1, c.text), c.answer) << c.text;
    EXPECT_EQ(out.str(), c.line);
  }
  // Two of the cases are Error boxes; the other kinds do not count.
  EXPECT_EQ(p.ErrorCount(), 2);
  out.str("");
  FileRequest request;
  request.title = "Files selection...";
  EXPECT_FALSE(p.ChooseFile(request).accepted);
  EXPECT_FALSE(p.InputText("New", "Type the name:", "new").has_value());
  EXPECT_EQ(out.str(), "Vespera: a file dialog (Files selection...) was cancelled\n"
                       "Vespera: an input dialog (New) was cancelled\n");
}
