// The script editor's work without its window: the verdict of a compile
// and the line a message names.
#include "scripts/model/ScriptEditing.h"

#include <gtest/gtest.h>

namespace vespera {
namespace {

// Only the last message counts. No messages give nullopt, and only a zero count followed by "
// Errors", with leading blanks allowed, gives true. A trailing empty message, a nonzero count, a
// non-digit byte or the singular "Error" all give false.
TEST(ScriptEditingTest, TheLastMessageSaysWhetherTheCompileFoundErrors) {
  struct Case {
    std::vector<std::string> messages;
    std::optional<bool> noErrors;
  };
  const Case cases[] = {
      {{}, std::nullopt},      {{"  0 Errors"}, true},   {{"Error Message, Line 3: x", "0 Errors"}, true},
      {{"  3 Errors"}, false}, {{" 10 Errors"}, false},  {{"  0 Errors", ""}, false},
      {{"   "}, false},        {{"\xB0 Errors"}, false}, {{"  1 Error"}, false},
  };
  for (const Case& c : cases) {
    // "(none)" labels the empty case in the failure output, where back() could not be called.
    const std::string last = c.messages.empty() ? "(none)" : c.messages.back();
    EXPECT_EQ(CompileReportsNoErrors(c.messages), c.noErrors) << last;
  }
}

// The number is the fourth blank-separated token up to its colon, and runs of blanks count as one
// separator. It must be ASCII digits only, with no sign or high byte. Nine digits pass, while ten
// give nullopt.
TEST(ScriptEditingTest, MessagesNameTheirLineInTheFourthToken) {
  struct Case {
    const char* message;
    std::optional<int> line;
  };
  const Case cases[] = {
      {"Error    E0012 COUNT             17: unknown name", 17},
      {"Error Message, Line 5: missing ;", 5},
      {"Warning Message, Line 123456789: x", 123456789},
      {"Error Message, Line 1234567890: too long for a line", std::nullopt},
      {"Error Message, Line : empty", std::nullopt},
      {"Error Message, Line 12 without a colon", std::nullopt},
      {"Error Message, Line 1x: not a number", std::nullopt},
      {"Error Message, Line -4: signed", std::nullopt},
      {"Error Message, Line \xB2\xB3: superscript digits of Latin-1", std::nullopt},
      {"Error Message, Line 7\xFF: a high byte last", std::nullopt},
      {"Error Message,", std::nullopt},
      {"", std::nullopt},
  };
  for (const Case& c : cases) EXPECT_EQ(MessageLineNumber(c.message), c.line) << c.message;
}

TEST(ScriptEditingTest, EnterJumpsFromErrorsAndADoubleClickFromWarningsToo) {
  struct Case {
    const char* message;
    std::optional<int> onEnter, onDoubleClick;
  };
  const Case cases[] = {
      {"Error Message, Line 7: x", 7, 7},
      {"Warning Message, Line 7: x", std::nullopt, 7},
      {"Errors a b 7: x", 7, std::nullopt},  // Enter looks at five characters, a click at the word
      {"Error a b 0: x", std::nullopt, std::nullopt},
      {"Info Message, Line 7: x", std::nullopt, std::nullopt},
      {"Error", std::nullopt, std::nullopt},
      {"  0 Errors", std::nullopt, std::nullopt},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(MessageJumpLine(c.message, MessageJump::ErrorsOnly), c.onEnter) << c.message;
    EXPECT_EQ(MessageJumpLine(c.message, MessageJump::ErrorsAndWarnings), c.onDoubleClick) << c.message;
  }
}

}  // namespace
}  // namespace vespera
