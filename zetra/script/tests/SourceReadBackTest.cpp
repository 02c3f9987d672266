// The rule a build judges a source block by (the user's block against the block its code lists
// back as, SourceReadBack.h) and the meaning the listing tests judge edits by (ListingMeaning.h,
// written apart from it) are held to the same cases: statements of one meaning in other spellings
// are the same, a statement in another place or of another value is not.
#include <gtest/gtest.h>

#include <sstream>
#include <string>
#include <vector>

#include "zetra/core/RunContext.h"
#include "zetra/core/testing/ListingMeaning.h"
#include "zetra/script/ScriptFamily.h"
#include "zetra/script/SourceReadBack.h"
#include "zetra/script/SourceStatements.h"
#include "zetra/tests/RunFixture.h"

namespace {

std::string Block(const std::string& body) {
  return "#Script t.cpi()\n{\n// Source  vol/m/t.cpi\n#Volume vol\n#Module m\n#CRC32  00000000\n#ENDS   0\n\n"
         "Default Basic\nPublic  Basic\n" +
         body + "} // End     vol/m/t.cpi\n";
}

class SourceReadBack : public ::testing::Test {
 protected:
  SourceReadBack() : run_(out_, zetra::Options::Parse("qB"), "vol", "t", "Tue Nov 14 22:13:20 2023\n") {
    run_.Classes.Enter(run_, zetra::ClassEntry{"Basic", "basic.cla", "m", 1, {}, {}},
                       {{"x", 0x0200}, {"y", 0x0200}, {"s", 0x0100}});
  }
  static zetra::SourceBlockReading Reading(const std::string& body) {
    const std::string text = Block(body);
    return zetra::ReadSourceBlock(text.substr(0, text.rfind('}') + 1), 1);
  }
  // The build's verdict: why `mine` does not come back as `back` lists it ("" when it does), with
  // `own` as the script's own listing.
  std::string BuildVerdict(const std::string& mine, const std::string& back, const zetra::OwnListing& own = {}) {
    const zetra::SourceBlockReading a = Reading(mine), b = Reading(back);
    if (a.ErrorLine != 0 || b.ErrorLine != 0) return "(no block)";
    const auto code = [this](const std::string& line, const std::string& body, const zetra::SourceBlockReading& block) {
      return zetra::ScriptFamily::BodyCode(run_, line, body, block);
    };
    const auto difference = zetra::CompareSourceBlocks(a, b, code, own);
    return difference ? std::to_string(difference->Line) + ": " + difference->What : "";
  }
  bool BuildTakes(const std::string& mine, const std::string& back) { return BuildVerdict(mine, back).empty(); }
  // The tests' verdict: whether both blocks mean the same.
  static bool MeaningsAgree(const std::string& mine, const std::string& back) {
    using zetra_test::ListingFamily;
    const auto meaning = [](const std::string& body) {
      const std::vector<std::string> lines = zetra_test::SplitListingLines(Block(body));
      const auto blocks = zetra_test::BlocksOf(ListingFamily::Source, lines);
      return blocks.size() == 1 ? zetra_test::BlockMeaning(ListingFamily::Source, lines, blocks[0])
                                : std::vector<std::string>{"(no block)"};
    };
    return meaning(mine) == meaning(back);
  }

  std::ostringstream out_;
  zetra::RunContext run_;
};

TEST_F(SourceReadBack, TheBuildAndTheTestsJudgeAlike) {
  const struct {
    const char* What;
    std::string Mine, Back;
    bool Same;
  } cases[] = {
      {"a compound assignment written out", "\tBasic.x = Basic.x * 41;\n", "\tBasic.x *= 0x29;\n", true},
      {"a number in decimal, in parentheses, with blanks", "\tBasic.x  =  ((4472)) ;\n", "\tBasic.x = 0x1178;\n", true},
      {"blanks left out", "\tBasic.x=5;\n", "\tBasic.x = 0x5;\n", true},
      {"a condition without its doubled parentheses", "\tif (Basic.x == 3) {\n\t\tBasic.y = 1;\n\t}\n",
       "\tif((Basic.x == 0x3)) {\n\t\tBasic.y = 0x1;\n\t}\n", true},
      {"a right side without its outer parentheses", "\tBasic.x = (Basic.x + 2) * 3;\n",
       "\tBasic.x = ((Basic.x + 0x2) * 0x3);\n", true},
      {"a text with its blanks", "\tBasic.s = \"a  b\";\n", "\tBasic.s = \"a  b\";\n", true},
      {"a statement below its if's }", "\tif(Basic.x) {\n\t}\n\tBasic.y = 0x1;\n",
       "\tif(Basic.x) {\n\t\tBasic.y = 0x1;\n\t}\n", false},
      {"a statement between an if's } and its else", "\tif(Basic.x) {\n\t}\n\tBasic.y = 0x1;\n\telse {\n\t}\n",
       "\tif(Basic.x) {\n\t\tBasic.y = 0x1;\n\t}\n\telse {\n\t}\n", false},
      {"the else part's statement in the if", "\tif(Basic.x) {\n\t}\n\telse {\n\t\tBasic.y = 0x1;\n\t}\n",
       "\tif(Basic.x) {\n\t\tBasic.y = 0x1;\n\t}\n\telse {\n\t}\n", false},
      {"a statement the code lacks", "\tBasic.x = 0x1;\n\tBasic.y = 0x2;\n", "\tBasic.y = 0x2;\n", false},
      {"another value", "\tBasic.x = 0x5;\n", "\tBasic.x = 0x6;\n", false},
      {"another operator", "\tBasic.x = Basic.x + 1;\n", "\tBasic.x = Basic.x - 1;\n", false},
      {"another text", "\tBasic.s = \"a b\";\n", "\tBasic.s = \"a  b\";\n", false},
      {"a value deleted with its ;, joined to the next line", "\tBasic.x = \n\tBasic.y = 0x5;\n",
       "\tBasic.y = 0x5;\n\tBasic.x = Basic.y;\n", false},
      // "-=" and a minus before more than a lone value: C's x - (-1 + 2), the sign as a 32-bit number.
      {"-= - before a sum, written out", "\tBasic.x -= -1 + 2;\n", "\tBasic.x = (Basic.x - (-1 + 0x2));\n", true},
      {"-= - before a sum, the sign in the number", "\tBasic.x -= -30 + Basic.y;\n",
       "\tBasic.x = (Basic.x - (0xFFFFFFE2 + Basic.y));\n", true},
      {"-= - before a sum read as += of the sum", "\tBasic.x -= -1 + 2;\n", "\tBasic.x += (0x1 + 0x2);\n", false},
      // Texts and comments by their bytes, however they are written.
      {"a comment with double quotes", "\t// the \"start\" step\n", "\t// the \\0x22start\\0x22 step\n", true},
      {"a comment with a >", "\t// 5 > 4\n", "\t// 5 \\f 4\n", true},
      {"a comment with a backslash at its end", "\t// C:\\dir\\\n", "\t// C:\\dir\\0x5C\n", true},
      {"a comment with a tab", "\t// a\tb\n", "\t// a\\0x09b\n", true},
      {"a comment with a trailing tab", "\t// ends\t\n", "\t// ends\\0x09\n", true},
      {"a comment with a control byte", "\t// bell\x07\n", "\t// bell\\0x07\n", true},
      {"a text with a >, a backslash, a tab and a control byte", "\tBasic.s = \"a\tb > \x01\\\";\n",
       "\tBasic.s = \"a\\0x09b \\f \\0x01\\0x5C\";\n", true},
      {"a text with an escape of a letter", "\tBasic.s = \"\\0x22q\\0x22 \\0x41\";\n",
       "\tBasic.s = \"\\0x22q\\0x22 A\";\n", true},
      {"a comment with one byte changed", "\t// the \"start\" step\n", "\t// the \\0x22start\\0x27 step\n", false},
      {"a comment whose escape stands for another byte", "\t// a\\fb\n", "\t// a\\0x3Cb\n", false},
      {"a comment without its trailing tab", "\t// ends\t\n", "\t// ends\n", false},
      {"a text with one byte changed", "\tBasic.s = \"a\tb\";\n", "\tBasic.s = \"a\\0x0Bb\";\n", false},
      {"a text whose escape stands for another byte", "\tBasic.s = \"\\n\";\n", "\tBasic.s = \"\\0x0D\";\n", false},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(BuildTakes(c.Mine, c.Back), c.Same) << "the build: " << c.What;
    EXPECT_EQ(MeaningsAgree(c.Mine, c.Back), c.Same) << "the tests: " << c.What;
  }
}

// A statement means what its code does to the expression stack too: one that leaves a value that
// nothing takes, or takes one it did not push, is refused by name (compiled alone, its code summed
// from the tables), though its code lists back as the same value statement; a statement whose
// value its code takes (a call, an operator statement) is taken.
TEST_F(SourceReadBack, AStatementThatLeavesOrTakesAValueIsRefused) {
  const struct {
    const char* What;
    std::string Mine, Back;
    const char* Verdict;  // "" when taken
  } cases[] = {
      {"an assignment typed as a comparison", "\tBasic.x == 5;\n", "\t(Basic.x == 0x5);\n",
       "11: `Basic.x == 5;` leaves 1 value on the expression stack that nothing takes"},
      {"a number alone", "\tBasic.y = 1;\n\t7;\n", "\tBasic.y = 0x1;\n\t(0x7);\n",
       "12: `7;` leaves 1 value on the expression stack"},
      {"a value statement as the decompile writes one", "\t(0x7);\n", "\t(0x7);\n", "11: `(0x7);` leaves 1 value"},
      {"an operator statement short of a value", "\tEvent_UnSet(0x1);\n", "\tEvent_UnSet(param01, 0x1);\n",
       "11: `Event_UnSet(0x1);` takes 1 value from the expression stack that it did not push"},
      {"the value left named before what it moved", "\tBasic.y = 1;\n\tgtrigo();\n", "\tBasic.y = 0x2;\n\tgtrigo();\n",
       "12: `gtrigo();` leaves 1 value"},
      {"a value negated alone", "\t-Basic.x;\n", "\t(-Basic.x);\n", "11: `-Basic.x;` leaves 1 value"},
      {"an operator's value alone, listed back as written", "\tlen(\"abc\");\n", "\tlen(\"abc\");\n",
       "11: `len(\"abc\");` leaves 1 value"},
      {"gtrigo() alone, listed back as written", "\tgtrigo();\n", "\tgtrigo();\n", "11: `gtrigo();` leaves 1 value"},
      {"a script call, which takes its arguments", "\tCall_Script(\"s\", Basic.x, 2);\n",
       "\tCall_Script(\"s\", Basic.x, 0x2);\n", ""},
      {"an operator statement", "\tmread(Basic.x, 1, 2);\n", "\tmread(Basic.x, 0x1, 0x2);\n", ""},
      {"an event set", "\tEvent_Set(\"s\", 1, 2);\n", "\tEvent_Set(\"s\", 0x1, 0x2);\n", ""},
      {"an operator's value assigned", "\tBasic.x = gmode(1, 2);\n", "\tBasic.x = gmode(0x1, 0x2);\n", ""},
  };
  for (const auto& c : cases) {
    const std::string verdict = BuildVerdict(c.Mine, c.Back);
    if (*c.Verdict == '\0')
      EXPECT_EQ(verdict, "") << c.What;
    else
      EXPECT_TRUE(verdict.starts_with(c.Verdict)) << c.What << ": " << verdict;
  }
}

// A value statement of the script's own listing is taken where that listing writes it, unedited,
// whatever else the user edited around it; edited, moved or added, it is refused.
TEST_F(SourceReadBack, AValueStatementStandsOnlyWhereTheScriptsOwnListingWritesIt) {
  const std::string own = "\tBasic.x = 0x5;\n\t(0x7);\n\tif(Basic.x) {\n\t\tBasic.y = 0x1;\n\t}\n";
  const zetra::SourceBlockReading listing = Reading(own);
  const zetra::OwnListing listed{false, [&] { return &listing; }};
  const struct {
    const char* What;
    std::string Mine;
    const char* Verdict;
  } cases[] = {
      {"untouched", own, ""},
      {"the statement before it edited", "\tBasic.x = 0x6;\n\t(0x7);\n\tif(Basic.x) {\n\t\tBasic.y = 0x1;\n\t}\n", ""},
      {"a statement added before it",
       "\tBasic.y = 0x2;\n\tBasic.x = 0x5;\n\t(0x7);\n\tif(Basic.x) {\n\t\tBasic.y = 0x1;\n\t}\n", ""},
      {"its value edited", "\tBasic.x = 0x5;\n\t(0x8);\n\tif(Basic.x) {\n\t\tBasic.y = 0x1;\n\t}\n",
       "12: `(0x8);` leaves 1"},
      {"moved past the statement after it", "\tBasic.x = 0x5;\n\tif(Basic.x) {\n\t\tBasic.y = 0x1;\n\t}\n\t(0x7);\n",
       "15: `(0x7);` leaves 1"},
      {"moved into the if", "\tBasic.x = 0x5;\n\tif(Basic.x) {\n\t\t(0x7);\n\t\tBasic.y = 0x1;\n\t}\n",
       "13: `(0x7);` leaves 1"},
      {"given twice", "\tBasic.x = 0x5;\n\t(0x7);\n\t(0x7);\n\tif(Basic.x) {\n\t\tBasic.y = 0x1;\n\t}\n",
       "13: `(0x7);` leaves 1"},
  };
  for (const auto& c : cases) {
    const std::string verdict = BuildVerdict(c.Mine, c.Mine, listed);
    if (*c.Verdict == '\0')
      EXPECT_EQ(verdict, "") << c.What;
    else
      EXPECT_TRUE(verdict.starts_with(c.Verdict)) << c.What << ": " << verdict;
  }
  // Without the script's own listing (the volume holds no such script) no value statement stands;
  // a block that builds the volume's script itself is that script's listing, untouched.
  EXPECT_TRUE(BuildVerdict(own, own).starts_with("12: `(0x7);` leaves 1"));
  EXPECT_EQ(BuildVerdict(own, own, zetra::OwnListing{true, nullptr}), "");
}

// A for loop whose step is a number that counts down is entered only when its start is not above
// its limit (CBLT): edited or new it is refused, naming its line; unedited where the script's own
// listing has it, or in the block that builds the script itself, it stands.
TEST_F(SourceReadBack, AForLoopCountingDownIsRefusedOnlyWhereEdited) {
  const auto verdict = [](const std::string& body, const zetra::OwnListing& own) {
    const auto difference = zetra::FirstCountingDownLoop(Reading(body), own);
    return difference ? std::to_string(difference->Line) + ": " + difference->What : "";
  };
  const struct {
    const char* Step;
    bool Down;
  } steps[] = {{"Basic.x -= 0x2", true},  {"Basic.x += -2", true},     {"Basic.x--", true},
               {"Basic.x += 0xFFFFFFFE", true}, {"Basic.x += (-0x3)", true}, {"Basic.x -= 1.5", true},
               {"Basic.x -= -2", false},  {"Basic.x += 0x2", false},    {"Basic.x++", false},
               {"Basic.x -= 0xFFFFFFFE", false}, {"Basic.x += Basic.y", false}, {"Basic.x -= Basic.y", false}};
  for (const auto& step : steps) {
    const std::string body =
        std::string("\tfor(Basic.x = 0x5; Basic.x > 0x1; ") + step.Step + ") {\n\t\tBasic.y = 0x1;\n\t}\n";
    const std::string found = verdict(body, {});
    if (step.Down)
      EXPECT_TRUE(found.starts_with("11: `for(Basic.x = 0x5; Basic.x > 0x1; " + std::string(step.Step) +
                                    ") {` counts down, and its code enters the loop only when its start is not above"))
          << step.Step << ": " << found;
    else
      EXPECT_EQ(found, "") << step.Step;
  }
  const std::string stored = "\tBasic.y = 0x0;\n\tfor(Basic.x = 0x5; Basic.x > 0x1; Basic.x += -0x2) {\n"
                             "\t\tBasic.y = 0x1;\n\t}\n";
  const zetra::SourceBlockReading listing = Reading(stored);
  const zetra::OwnListing own{false, [&] { return &listing; }};
  EXPECT_EQ(verdict(stored, own), "");
  EXPECT_EQ(verdict(stored, zetra::OwnListing{true, nullptr}), "");
  EXPECT_EQ(verdict("\tBasic.y = 0x2;\n" + stored.substr(stored.find("\tfor")), own), "");  // edited beside it
  EXPECT_TRUE(verdict("\tBasic.y = 0x0;\n\tfor(Basic.x = 0x6; Basic.x > 0x1; Basic.x += -0x2) {\n\t}\n", own)
                  .starts_with("12: `for(Basic.x = 0x6;"));
}

// A text the code holds other bytes of is refused naming the statement and the first byte.
TEST_F(SourceReadBack, ATextOfOtherBytesIsNamedByItsFirstByteThatDiffers) {
  const auto difference = [this](const std::string& mine, const std::string& back) {
    const std::string user = Block(mine), listed = Block(back);
    const auto code = [this](const std::string& line, const std::string& body, const zetra::SourceBlockReading& block) {
      return zetra::ScriptFamily::BodyCode(run_, line, body, block);
    };
    const auto found =
        zetra::CompareSourceBlocks(zetra::ReadSourceBlock(user.substr(0, user.rfind('}') + 1), 1),
                                   zetra::ReadSourceBlock(listed.substr(0, listed.rfind('}') + 1), 1), code);
    return found ? std::to_string(found->Line) + ": " + found->What : std::string("none");
  };
  EXPECT_EQ(difference("\t// the \"start\" step\n", "\t// the \\0x22start\\0x27 step\n"),
            "11: `// the \"start\" step` comes back from the script's code as `// the \\0x22start\\0x27 step` (byte 12 "
            "of its text is 0x22, the code's 0x27)");
  EXPECT_EQ(
      difference("\tBasic.s = \"a\" + \"bc\";\n", "\tBasic.s = \"a\" + \"b\";\n"),
      "11: `Basic.s = \"a\" + \"bc\";` comes back from the script's code as `Basic.s = \"a\" + \"b\";` (its text 2 "
      "has 2 bytes, the code's 1)");
}

// The shape of a block as its user wrote it: each statement on its line, in its place.
TEST_F(SourceReadBack, ABlockIsReadLineByLine) {
  const std::string text = Block(
      "\t// a note\n\tif(Basic.x) {\n\t\tBasic.y = 1; Basic.y = 2;\n\t}\n\telse {\n\t\tswitch(Basic.x) {\n"
      "\t\tcase 1: // one\n\t\t\tBasic.y = 3;\n\t\t}\n\t}\n\tdo {\n\t} while(Basic.x);\n");
  const zetra::SourceBlockReading reading = zetra::ReadSourceBlock(text.substr(0, text.rfind('}') + 1), 1);
  ASSERT_EQ(reading.ErrorLine, 0) << reading.Error;
  EXPECT_EQ(reading.Classes, (std::vector<std::string>{"Default Basic", "Public Basic"}));
  EXPECT_EQ(reading.Ends, "0");
  std::vector<std::string> shape;
  for (const zetra::SourceStatement& statement : reading.Statements)
    shape.push_back(std::to_string(statement.Line) + " " + std::to_string(statement.Parent) + " " + statement.Text);
  EXPECT_EQ(shape, (std::vector<std::string>{"1 -1 #Script t.cpi()", "11 -1  a note", "12 -1 if(Basic.x) {",
                                             "13 2 Basic.y = 1;", "13 2 Basic.y = 2;", "15 -1 else {",
                                             "16 5 switch(Basic.x) {", "17 6 case 1:", "17 6  one", "18 6 Basic.y = 3;",
                                             "21 -1 do {", "22 -1 while(Basic.x);"}));
  const struct {
    std::string Body;
    int Line;
    const char* Error;
  } faults[] = {
      {"\tBasic.x = \n\tBasic.y = 5;\n", 11, "`Basic.x =` does not end on its line"},
      {"\tif(Basic.x) {\n\t\tBasic.y += }\n", 12, "`Basic.y +=` runs into a }"},
      {"\tif(Basic.x) {\n\t}\n\t// a note\n\telse {\n\t}\n", 14, "`else {` does not stand right after the } of its if"},
      {"\twhile(Basic.x) {\n\t}\n\telse {\n\t}\n", 13, "`else {` does not stand right after the } of its if"},
  };
  for (const auto& fault : faults) {
    const std::string block = Block(fault.Body);
    const zetra::SourceBlockReading bad = zetra::ReadSourceBlock(block.substr(0, block.rfind('}') + 1), 1);
    EXPECT_EQ(bad.ErrorLine, fault.Line) << fault.Body << bad.Error;
    EXPECT_NE(bad.Error.find(fault.Error), std::string::npos) << bad.Error;
  }
}

}  // namespace
