/*
 * Tests reading, writing, saving, loading and caching of highlight rule files, and the scanner
 * that splits a line into coloured runs by those rules. Most tests start from kSample, parsed by
 * Sample(), and compare whole HighlightRules values. Broken text and rules that cannot be written
 * are refused with a message that names the line or group. A refused save must leave the existing
 * file byte for byte. The cache test changes the file's size, time and content and checks when a
 * fresh parse is returned. Scanner tests print runs as "[group:text]" pieces and carry the
 * open-comment state from one line to the next.
 */
#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <string>
#include <vector>

#include "base/files/SafeFile.h"
#include "base/testing/TestDir.h"
#include "scripts/model/HighlightRules.h"

namespace vespera {
namespace {

// The sample uses CRLF line ends, a comment line, a blank line, a doubled blank inside Words and a
// UTF-8 word, so the parser meets all of these. Its seven groups in order have the indexes 0 to 6
// that the scanner tests expect.
constexpr const char* kSample =
    "; a comment line\r\n"
    "HGL 1\r\n"
    "[Highlighter]\r\n"
    "Name=Sample\r\n"
    "CaseSensitive=no\r\n"
    "Foreground=#101010\r\n"
    "Background=#fafafa\r\n"
    "\r\n"
    "[Keywords]\r\n"
    "Kind=Words\r\n"
    "Foreground=#00007F\r\n"
    "Style=Bold, Italic\r\n"
    "Words=if else  while\r\n"
    "Words=\xC3\xA9t\xC3\xA9\r\n"  // "été" in UTF-8: one Latin-1 word
    "[Line comment]\r\n"
    "Kind=Comment\r\n"
    "Foreground=#008000\r\n"
    "Open=//\r\n"
    "[Block comment]\r\n"
    "Kind=Comment\r\n"
    "Open=/*\r\n"
    "Close=*/\r\n"
    "[Strings]\r\n"
    "Kind=String\r\n"
    "Background=#FFFF00\r\n"
    "Open=\"\r\n"
    "Escape=\\\r\n"
    "[Numbers]\r\n"
    "Kind=Number\r\n"
    "[Constants]\r\n"
    "Kind=Prefix\r\n"
    "Open=$\r\n"
    "[Operators]\r\n"
    "Kind=Symbols\r\n"
    "Words== == + += ;\r\n";

// On a parse failure the error is reported, and empty rules are returned so the caller's own
// checks fail instead of reading an empty optional.
HighlightRules Sample() {
  std::string error;
  auto rules = ParseHighlightRules(kSample, &error);
  EXPECT_TRUE(rules) << error;
  return rules.value_or(HighlightRules{});
}

TEST(HighlightRules, ReadsEveryKeyOfTheSample) {
  const HighlightRules r = Sample();
  EXPECT_EQ(r.Name, "Sample");
  EXPECT_FALSE(r.CaseSensitive);
  EXPECT_EQ(r.Foreground, 0x101010u);
  EXPECT_EQ(r.Background, 0xFAFAFAu);
  ASSERT_EQ(r.Groups.size(), 7u);
  const RuleGroup& k = r.Groups[0];
  EXPECT_EQ(k.Kind, RuleKind::Words);
  EXPECT_EQ(k.Foreground, 0x00007Fu);
  // A group with no Background stays nullopt; it does not take the highlighter's colour.
  EXPECT_EQ(k.Background, std::nullopt);
  EXPECT_EQ(k.Style, kStyleBold | kStyleItalic);
  // The UTF-8 bytes C3 A9 are stored as the single Latin-1 byte E9, so "été" becomes three bytes.
  // The doubled blank produces no empty word.
  EXPECT_EQ(k.Words, (std::vector<std::string>{"if", "else", "while", "\xE9t\xE9"}));
  EXPECT_EQ(r.Groups[2].Close, "*/");
  EXPECT_EQ(r.Groups[3].Escape, "\\");
  EXPECT_EQ(r.Groups[3].Background, 0xFFFF00u);
  EXPECT_EQ(r.Groups[6].Words, (std::vector<std::string>{"=", "==", "+", "+=", ";"}));
}

TEST(HighlightRules, WrittenRulesReadBackTheSame) {
  HighlightRules r = Sample();
  r.CaseSensitive = true;
  // Entries 0 to 3 keep the sample's words, and the loop below overwrites entries 4 to 199 with
  // "word4" to "word199".
  r.Groups[0].Words.resize(200, "");  // long enough to wrap over several lines
  for (std::size_t i = 4; i < r.Groups[0].Words.size(); ++i) r.Groups[0].Words[i] = "word" + std::to_string(i);
  r.Groups[1].Name = "Kommentar \xC3\xBC";  // a UTF-8 name stays UTF-8
  std::string error;
  const std::string text = FormatHighlightRules(r);
  EXPECT_EQ(ParseHighlightRules(text, &error), r) << error << "\n" << text;
  // Every line of the written text must be shorter than 130 bytes, so a long Words list must be
  // wrapped over several Words= lines. A last line with no '\n' is not checked.
  for (std::size_t start = 0, end; (end = text.find('\n', start)) != std::string::npos; start = end + 1)
    EXPECT_LT(end - start, 130u) << text.substr(start, end - start);

  TestDir dir("hgl");
  const auto file = dir.path() / "Sample.hgl";
  ASSERT_TRUE(SaveHighlightRules(file, r, &error)) << error;
  EXPECT_EQ(LoadHighlightRules(file, &error), r) << error;
}

TEST(HighlightRules, BrokenFilesAreRefusedWithTheLine) {
  const std::string head = "HGL 1\n[Highlighter]\n";
  struct Case {
    std::string text;
    const char* error;
  };
  const Case cases[] = {
      {"", "begins with the line \"HGL 1\""},
      {"HGL 2\n", "line 1: a rule file begins"},
      {head + "Colour=#000000\n", "line 3: unknown key \"Colour\""},
      {head + "Foreground=red\n", "line 3: a colour is written #RRGGBB"},
      {head + "Foreground=#12345\n", "line 3: a colour"},
      {head + "CaseSensitive=maybe\n", "line 3: CaseSensitive is Yes or No"},
      {"HGL 1\nName=x\n", "line 2: \"Name\" stands before any section"},
      {head + "[A]\nKind=Words\n[a]\n", "line 5: the group [a] stands twice"},
      {head + "[A]\nWords=x\n", "line 3: the group [A] has no Kind"},
      {head + "[A]\nKind=Colour\n", "line 4: unknown Kind"},
      {head + "[A]\nKind=Words\nStyle=Bold Blink\n", "line 5: unknown style \"Blink\""},
      {head + "[A]\nKind=Words\nWords=\xE2\x82\xAC\n", "line 5: the text holds a character beyond Latin-1"},
      {head + "[A\n", "line 3: a section line ends with \"]\""},
      {head + "[A]\nKind=Words\njust words\n", "line 5: expected Key=Value"},
      {head + "[A]\nKind=Comment\n", "group [A]: Open is needed"},
      {head + "[A]\nKind=Number\nWords=1\n", "group [A]: Words belong to Words and Symbols groups"},
      {head + "[A]\nKind=Prefix\nOpen=$\nClose=$\n", "group [A]: Close belongs to Comment and String groups"},
      {head + "[A]\nKind=String\nOpen=\"\nEscape=\\\\\n", "group [A]: Escape is one character"},
      {head + "[Highlighter]\n", "line 3: [Highlighter] stands twice"},
  };
  for (const Case& c : cases) {
    std::string error;
    EXPECT_EQ(ParseHighlightRules(c.text, &error), std::nullopt) << c.text;
    EXPECT_NE(error.find(c.error), std::string::npos) << c.text << " gave: " << error;
  }
  std::string many = head;
  // i runs from 0 to kMaxRuleGroups inclusive, which builds one group more than the limit. The
  // message is expected to say 100.
  for (std::size_t i = 0; i <= kMaxRuleGroups; ++i) many += "[G" + std::to_string(i) + "]\nKind=Number\n";
  std::string error;
  EXPECT_EQ(ParseHighlightRules(many, &error), std::nullopt);
  EXPECT_NE(error.find("more than 100 groups"), std::string::npos) << error;
}

TEST(HighlightRules, SavingRefusesRulesThatCannotBeWrittenAndKeepsTheFile) {
  TestDir dir("hgl");
  const auto file = dir.path() / "Keep.hgl";
  // The file starts as kSample, and the check after the loop proves that no refused save changed
  // it.
  ASSERT_TRUE(WriteFileReplacing(file, kSample));
  struct Case {
    void (*edit)(HighlightRules&);
    const char* error;
  };
  const Case cases[] = {
      {[](HighlightRules& r) { r.Groups[1].Name = r.Groups[0].Name; }, "the name stands twice"},
      {[](HighlightRules& r) { r.Groups[0].Name = "a]b"; }, "no brackets"},
      {[](HighlightRules& r) { r.Groups[0].Name = " "; }, "empty or has blanks"},
      {[](HighlightRules& r) { r.Groups[0].Name = "highlighter"; }, "names no group"},
      {[](HighlightRules& r) { r.Groups[0].Words.push_back("two words"); }, "holds a blank"},
      {[](HighlightRules& r) { r.Name = "a\nb"; }, "line break"},
  };
  for (const Case& c : cases) {
    HighlightRules r = Sample();
    c.edit(r);
    std::string error;
    EXPECT_FALSE(SaveHighlightRules(file, r, &error));
    EXPECT_NE(error.find(c.error), std::string::npos) << error;
  }
  std::string bytes;
  ASSERT_TRUE(ReadWholeFile(file, bytes));
  EXPECT_EQ(bytes, kSample);
  std::string error;
  EXPECT_EQ(LoadHighlightRules(dir.path() / "missing.hgl", &error), std::nullopt);
  EXPECT_NE(error.find("Cannot open file"), std::string::npos);
}

// The kept rules follow the file: a write of any size or time, a save, a
// file that breaks or goes away; an unchanged file is not read again.
TEST(HighlightRules, KeptRulesFollowTheirFile) {
  TestDir dir("hgl");
  const auto file = dir.path() / "Kept.hgl";
  std::string error;
  // A missing file gives nullptr and an open error rather than empty rules.
  EXPECT_EQ(CachedHighlightRules(file, &error), nullptr);
  EXPECT_NE(error.find("Cannot open file"), std::string::npos) << error;

  ASSERT_TRUE(WriteFileReplacing(file, kSample, nullptr));
  const auto first = CachedHighlightRules(file, &error);
  ASSERT_NE(first, nullptr) << error;
  EXPECT_EQ(*first, Sample());
  EXPECT_EQ(CachedHighlightRules(file, &error), first);
  // A path with "." in it returns the same pointer, so cache entries do not depend on how the path
  // is spelled.
  EXPECT_EQ(CachedHighlightRules(dir.path() / "." / "Kept.hgl", &error), first);

  // Another size: read again.
  std::string text = kSample;
  // "Name=Sample" is 11 bytes, and the longer replacement changes the file size.
  text.replace(text.find("Name=Sample"), 11, "Name=Longer sample");
  ASSERT_TRUE(WriteFileReplacing(file, text, nullptr));
  const auto longer = CachedHighlightRules(file, &error);
  ASSERT_NE(longer, nullptr) << error;
  EXPECT_EQ(longer->Name, "Longer sample");
  // Earlier pointers keep their rules after a reread, because the cache hands out a new object
  // instead of changing the old one.
  EXPECT_EQ(first->Name, "Sample");  // an editor holding the old rules keeps them

  // The same size at another time: read again.
  const auto written = std::filesystem::last_write_time(file);
  // "Other  sample" has a doubled blank so the line stays 18 bytes, the same as "Name=Longer
  // sample". Only the time differs, set two seconds later below.
  text.replace(text.find("Name=Longer sample"), 18, "Name=Other  sample");
  ASSERT_TRUE(WriteFileReplacing(file, text, nullptr));
  std::filesystem::last_write_time(file, written + std::chrono::seconds(2));
  const auto other = CachedHighlightRules(file, &error);
  ASSERT_NE(other, nullptr) << error;
  EXPECT_EQ(other->Name, "Other  sample");

  // A save is read back even where size and time match the kept copy.
  ASSERT_TRUE(SaveHighlightRules(file, *other, &error)) << error;
  // This call caches the saved rules, so the next save is compared against a cached entry with a
  // matching size and time.
  ASSERT_NE(CachedHighlightRules(file, &error), nullptr) << error;
  const auto keptTime = std::filesystem::last_write_time(file);
  const auto keptSize = std::filesystem::file_size(file);
  HighlightRules saved = *other;
  saved.Name = "Saved  sample";
  ASSERT_TRUE(SaveHighlightRules(file, saved, &error)) << error;
  // "Saved  sample" has as many bytes as "Other  sample". After the time is reset below, size and
  // time both match the cached copy, and only the save itself can cause the reread.
  ASSERT_EQ(std::filesystem::file_size(file), keptSize);
  std::filesystem::last_write_time(file, keptTime);
  const auto afterSave = CachedHighlightRules(file, &error);
  ASSERT_NE(afterSave, nullptr) << error;
  EXPECT_EQ(*afterSave, saved);

  // A broken file gives no rules and keeps none; mended, it is read.
  ASSERT_TRUE(WriteFileReplacing(file, "HGL 9\n", nullptr));
  // The bad header gives no rules. The mended file below must be parsed again rather than served
  // from an older entry.
  EXPECT_EQ(CachedHighlightRules(file, &error), nullptr);
  EXPECT_FALSE(error.empty());
  ASSERT_TRUE(WriteFileReplacing(file, kSample, nullptr));
  const auto mended = CachedHighlightRules(file, &error);
  ASSERT_NE(mended, nullptr) << error;
  EXPECT_EQ(*mended, Sample());
  std::filesystem::remove(file);
  EXPECT_EQ(CachedHighlightRules(file, &error), nullptr);
}

// The runs of one line as "group:text" pieces (group -1 for default text).
std::string Runs(const HighlightScanner& s, std::string_view line, int& state) {
  // state goes in as the state at the start of the line and comes back as the state at its end.
  std::vector<StyledRun> runs;
  state = s.ScanLine(line, state, runs);
  std::string out;
  std::size_t expected = 0;
  for (const StyledRun& r : runs) {
    // Runs must cover the line with no gaps or overlaps: each run starts where the previous one
    // ended, and the last ends at line.size().
    EXPECT_EQ(r.Start, expected) << line;
    expected = r.Start + r.Length;
    out += "[" + std::to_string(r.Group) + ":" + std::string(line.substr(r.Start, r.Length)) + "]";
  }
  EXPECT_EQ(expected, line.size()) << line;
  return out;
}

TEST(HighlightScanner, ColoursASampleLineByLine) {
  const HighlightScanner s(Sample());
  struct Case {
    const char* line;
    const char* runs;
  };
  // Groups: 0 keywords, 1 line comment, 2 block comment, 3 strings, 4 numbers, 5 constants, 6 operators.
  const Case cases[] = {
      {"IF (x == 0x1F) y += 2.5; // done",
       "[0:IF][-1: (x ][6:==][-1: ][4:0x1F][-1:) y ][6:+=][-1: ][4:2.5][6:;][-1: ][1:// done]"},
      {"ifx = \"a\\\"b\" + $KEY_OK;", "[-1:ifx ][6:=][-1: ][3:\"a\\\"b\"][-1: ][6:+][-1: ][5:$KEY_OK][6:;]"},
      {"x2 = a$B + \"open", "[-1:x2 ][6:=][-1: a$B ][6:+][-1: ][3:\"open]"},
      {"\xE9T\xE9 $ /**/ else", "[0:\xE9T\xE9][-1: $ ][2:/**/][-1: ][0:else]"},
      {"", ""},
  };
  for (const Case& c : cases) {
    int state = HighlightScanner::kNoOpenComment;
    EXPECT_EQ(Runs(s, c.line, state), c.runs) << c.line;
    EXPECT_EQ(state, HighlightScanner::kNoOpenComment) << c.line;
  }
}

TEST(HighlightScanner, ABlockCommentCarriesOverLines) {
  const HighlightScanner s(Sample());
  int state = HighlightScanner::kNoOpenComment;
  // The unclosed block comment runs to the end of the line, CRLF included, and the state becomes
  // 2, that group's index.
  EXPECT_EQ(Runs(s, "x = 1; /* begins\r\n", state), "[-1:x ][6:=][-1: ][4:1][6:;][-1: ][2:/* begins\r\n]");
  EXPECT_EQ(state, 2);
  // Inside an open comment, keywords and strings are not recognized; the whole line is one run of
  // group 2.
  EXPECT_EQ(Runs(s, "while \"no string\"\r\n", state), "[2:while \"no string\"\r\n]");
  EXPECT_EQ(state, 2);
  EXPECT_EQ(Runs(s, "ends */ while", state), "[2:ends */][-1: ][0:while]");
  EXPECT_EQ(state, HighlightScanner::kNoOpenComment);
}

TEST(HighlightScanner, CaseSensitiveWordsMatchOnlyTheirCase) {
  HighlightRules r = Sample();
  r.CaseSensitive = true;
  const HighlightScanner s(r);
  int state = HighlightScanner::kNoOpenComment;
  // With case sensitivity on, only the lower-case word is a keyword.
  EXPECT_EQ(Runs(s, "if IF", state), "[0:if][-1: IF]");
}

TEST(HighlightRules, TheShippedRuleFilesReadAndColourTheirLanguage) {
  struct Case {
    const char* file;
    const char* line;
    const char* keyword;  // the group of the line's first word
  };
  const Case cases[] = {
      {"VesperaQuillet.hgl", "if (x == 1) { Print_Text(\"a\"); }", "Keywords"},
      {"VesperaQuillet.hgl", "\tPUSHT\t0x1", "Instructions"},
      {"Quillet.hgl", "IF x := 1 THEN", "Keywords"},
      {"Zetra.hgl", "switch(x) {", "Keywords"},
  };
  for (const Case& c : cases) {
    std::string error;
    const auto rules =
        LoadHighlightRules(std::filesystem::path(VESPERA_TEST_SOURCE_DIR "/data/Highlighters") / c.file, &error);
    ASSERT_TRUE(rules) << c.file << ": " << error;
    const HighlightScanner s(*rules);
    std::vector<StyledRun> runs;
    s.ScanLine(c.line, HighlightScanner::kNoOpenComment, runs);
    // A line that begins with a tab has a default run (-1) for the tab first, so the first word's
    // run is at index 1.
    const StyledRun& first = runs[c.line[0] == '\t' ? 1 : 0];
    // Group must be checked as non-negative before it is used as an index into Groups.
    ASSERT_GE(first.Group, 0) << c.file << ": " << c.line;
    EXPECT_EQ(rules->Groups[static_cast<std::size_t>(first.Group)].Name, c.keyword) << c.file;
  }
}

}  // namespace
}  // namespace vespera
