/*
 * Tests the search engine behind the dialogs. TextFinder::Make builds a finder from a pattern and
 * its options, or reports why it cannot. Find gives one occurrence from a position within a scope,
 * forwards or backwards. ReplaceOccurrences walks the occurrences: one callback answers for each,
 * and a second applies each accepted replacement to the caller's text. PushHistory maintains the
 * recent-texts lists.
 */
#include <gtest/gtest.h>

#include <deque>
#include <ostream>

#include "scripts/ui/tests/QStringPrinter.h"
#include "scripts/ui/TextSearch.h"

namespace vespera::ui {
namespace {

// The options here come in a different order from Make's, which takes case, whole words, then
// regex. When a pattern is refused, the failure is recorded and a finder for "x" is returned so
// the remaining cases still run.
TextFinder Finder(const QString& pattern, bool regex = false, bool caseSensitive = false, bool wholeWords = false) {
  QString error;
  auto f = TextFinder::Make({pattern, caseSensitive, wholeWords, regex}, &error);
  EXPECT_TRUE(f) << error.toStdString();
  return f ? *f : *TextFinder::Make({"x"}, nullptr);
}

SearchScope All(const QString& text) { return {0, text.size()}; }

// Replaces everything without asking; gives the new text.
QString ReplaceAll(const TextFinder& f, QString text, const QString& with, bool backwards = false,
                   SearchScope scope = {0, -1}, qsizetype from = 0) {
  // A negative end stands for the whole text. Backward runs start at the scope's end, forward ones
  // at from.
  if (scope.End < 0) scope = All(text);
  // The search reads this unchanged copy while the apply callback edits text. Each replacement's
  // Start is therefore already its position in the edited text.
  const QString original = text;
  ReplaceOccurrences(
      f, original, with, backwards ? scope.End : from, scope, backwards, false,
      [](const PendingReplacement&) { return ReplaceAnswer::Replace; },
      [&](const PendingReplacement& r) { text.replace(r.Start, r.Length, r.With); });
  return text;
}

TEST(TextSearch, EmptyAndInvalidPatternsAreRefused) {
  QString error;
  EXPECT_FALSE(TextFinder::Make({""}, &error));
  EXPECT_EQ(error, "The search text is empty.");
  EXPECT_FALSE(TextFinder::Make({"", false, false, true}, &error));
  EXPECT_FALSE(TextFinder::Make({"a(b", false, false, true}, &error));
  EXPECT_TRUE(error.startsWith("The regular expression is not valid:")) << error.toStdString();
  EXPECT_TRUE(error.endsWith("(at character 4).")) << error.toStdString();
  // The same text as a plain search is fine: its characters mean themselves.
  EXPECT_TRUE(TextFinder::Make({"a(b"}, &error));
}

TEST(TextSearch, FindsForwardsAndBackwardsWithTheOptions) {
  const QString text = "Print x; print(xprint); PRINT.\r\nprint";
  struct Case {
    const char* pattern;
    bool regex, caseSensitive, wholeWords, backwards;
    qsizetype from;
    qsizetype start;  // -1: not found
    qsizetype length;
  };
  // Any-case occurrences of "print" start at 0, 9, 16 (inside "xprint"), 24 and 32, after the CR
  // LF at 30. Going backwards, only occurrences ending at or before from count. A from of 100,
  // past the text's 37 characters, still finds the last one.
  const Case cases[] = {
      {"print", false, false, false, false, 0, 0, 5},
      {"print", false, true, false, false, 0, 9, 5},
      {"print", false, false, true, false, 1, 9, 5},  // "xprint" is no whole word
      {"print", false, false, false, false, 10, 16, 5},
      {"print", false, false, true, true, 30, 24, 5},  // backwards: the last ending before 30
      {"print", false, true, false, true, 16, 9, 5},
      {"print", false, true, false, true, 9, -1, 0},    // an occurrence ending after `from` is not taken
      {"pr.nt", false, false, false, false, 0, -1, 0},  // plain: "." is a dot
      {"p.i.t\\.", true, false, false, false, 0, 24, 6},
      {"^print", true, false, false, false, 1, 32, 5},  // "^" after CR LF
      {"\\.$", true, false, false, false, 0, 29, 1},    // "$" before CR LF
      {"PRINT", false, true, false, true, 100, 24, 5},
  };
  for (const Case& c : cases) {
    const TextFinder f = Finder(c.pattern, c.regex, c.caseSensitive, c.wholeWords);
    const auto found = f.Find(text, c.from, All(text), c.backwards);
    if (c.start < 0) {
      EXPECT_FALSE(found) << c.pattern << " from " << c.from;
    } else {
      ASSERT_TRUE(found) << c.pattern << " from " << c.from;
      EXPECT_EQ(found->Start, c.start) << c.pattern;
      EXPECT_EQ(found->Length, c.length) << c.pattern;
    }
  }
}

TEST(TextSearch, AnEmptyMatchIsTakenOnceAndTheSearchMovesOn) {
  const QString text = "ab\r\ncd\r\n";
  const TextFinder f = Finder("^", true);
  // Repeated searches from the caret walk over the line starts and end.
  std::vector<qsizetype> starts;
  qsizetype caret = 0;
  bool skip = false;
  // The guard ends the loop if an empty match keeps coming back. After an empty match, skip tells
  // Find to pass over a match at the caret itself; the caret does not move after an empty match,
  // so this is how the search reaches 4.
  for (int guard = 0; guard < 10; ++guard) {
    const auto found = f.Find(text, caret, All(text), false, skip);
    if (!found) break;
    starts.push_back(found->Start);
    caret = found->End();
    skip = found->Length == 0;
  }
  EXPECT_EQ(starts, (std::vector<qsizetype>{0, 4}));  // not after the text's last line end

  // Replace-all of patterns that match empty ends, forwards and backwards.
  struct Case {
    const char* pattern;
    const char* text;
    const char* with;
    const char* result;
  };
  // Traced: "a*" on "baa" matches empty before "b", then "aa", then empty at the end, giving
  // "XbXX". "x?" on an empty text still has its one empty match. Both directions must give the
  // same result.
  const Case cases[] = {
      {"^", "ab\r\ncd", "> ", "> ab\r\n> cd"},
      {"a*", "baa", "X", "XbXX"},
      {"$", "a\r\nb", ";", "a;\r\nb;"},
      {"x?", "", "-", "-"},
  };
  for (const Case& c : cases) {
    const TextFinder g = Finder(c.pattern, true);
    EXPECT_EQ(ReplaceAll(g, c.text, c.with), c.result) << c.pattern;
    EXPECT_EQ(ReplaceAll(g, c.text, c.with, true), c.result) << c.pattern << " backwards";
  }
}

TEST(TextSearch, SelectionOnlyStaysInsideTheSelection) {
  const QString text = "abc abc abc abc";
  const TextFinder f = Finder("abc");
  // The four words start at 0, 4, 8 and 12, and the scope's end is exclusive. So {3, 11} holds the
  // words at 4 and 8, and {3, 10} only the one at 4, because the one at 8 ends at 11.
  const SearchScope selection{3, 11};  // " abc abc"
  EXPECT_EQ(f.Find(text, 0, selection, false)->Start, 4);
  EXPECT_EQ(f.Find(text, 15, selection, true)->Start, 8);
  EXPECT_EQ(ReplaceAll(f, text, "X", false, selection, selection.Start), "abc X X abc");
  // An occurrence reaching past the selection is not inside it.
  EXPECT_EQ(f.Find(text, 0, {3, 10}, false)->Start, 4);
  EXPECT_FALSE(f.Find(text, 5, {3, 10}, false));
  // "^" at the start of a selection that begins mid-line does not match there.
  EXPECT_FALSE(Finder("^abc", true).Find(text, 0, selection, false));
}

TEST(TextSearch, RegularExpressionReplacementsExpandTheirEscapes) {
  const TextFinder f = Finder("(\\w+)=(\\d+)", true);
  struct Case {
    const char* with;
    const char* result;
  };
  const Case cases[] = {
      {"\\2=\\1", "5=a; 7=bc"}, {"[\\0]", "[a=5]; [bc=7]"}, {"\\1\\n\\t\\\\", "a\n\t\\; bc\n\t\\"},
      {"\\q\\9", "\\q; \\q"},   {"\\", "\\; \\"},
  };
  for (const Case& c : cases) EXPECT_EQ(ReplaceAll(f, "a=5; bc=7", c.with), c.result) << c.with;
  // A plain search puts the replacement in as it stands.
  EXPECT_EQ(ReplaceAll(Finder("="), "a=5", "\\1"), "a\\15");
}

TEST(TextSearch, PromptedReplacementsFollowTheAnswers) {
  const QString text = "one two one two one two one";
  const TextFinder f = Finder("one");
  struct Case {
    std::deque<ReplaceAnswer> answers;
    const char* result;
    int count;
    int asked;
  };
  using A = ReplaceAnswer;
  // The occurrences stand at 0, 8, 16 and 24. ReplaceAll replaces the current occurrence and every
  // later one without further questions. Cancel stops at once and keeps the replacements already
  // made.
  const Case cases[] = {
      {{A::Replace, A::Skip, A::Replace, A::Cancel}, "1 two one two 1 two one", 2, 4},
      {{A::Skip, A::ReplaceAll}, "one two 1 two 1 two 1", 3, 2},
      {{A::Cancel}, "one two one two one two one", 0, 1},
  };
  for (const Case& c : cases) {
    QString edited = text;
    std::deque<ReplaceAnswer> answers = c.answers;
    int asked = 0;
    const int count = ReplaceOccurrences(
        f, text, "1", 0, All(text), false, true,
        [&](const PendingReplacement& r) {
          ++asked;
          EXPECT_EQ(edited.mid(r.Start, r.Length), "one");  // where it stands now
          EXPECT_EQ(r.Found, "one");
          EXPECT_EQ(r.With, "1");
          const A a = answers.front();
          answers.pop_front();
          return a;
        },
        [&](const PendingReplacement& r) { edited.replace(r.Start, r.Length, r.With); });
    EXPECT_EQ(edited, c.result);
    EXPECT_EQ(count, c.count);
    EXPECT_EQ(asked, c.asked);
  }
  // An occurrence equal to its replacement is skipped without a question.
  int asked = 0;
  // The search ignores case, so both words are found, but only "One" differs from "one". A count
  // of 1 is returned even though the apply callback does nothing.
  EXPECT_EQ(ReplaceOccurrences(
                Finder("one", false, false), "One one", "one", 0, {0, 7}, false, true,
                [&](const PendingReplacement& r) {
                  ++asked;
                  EXPECT_EQ(r.Found, "One");
                  return ReplaceAnswer::Replace;
                },
                [](const PendingReplacement&) {}),
            1);
  EXPECT_EQ(asked, 1);
}

TEST(TextSearch, HistoryKeepsTenEntriesMostRecentFirstWithoutRepeats) {
  QStringList history;
  for (int i = 0; i < 12; ++i) PushHistory(history, QString::number(i));
  // Twelve pushes leave the ten newest, 11 down to 2. Pushing "5" again moves it to the front
  // rather than repeating it, and the empty text is not added.
  PushHistory(history, "5");
  PushHistory(history, "");
  EXPECT_EQ(history, (QStringList{"5", "11", "10", "9", "8", "7", "6", "4", "3", "2"}));
}

}  // namespace
}  // namespace vespera::ui
