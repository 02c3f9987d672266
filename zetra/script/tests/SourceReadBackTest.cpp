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
  // The build's verdict: whether `mine` comes back as `back` lists it.
  bool BuildTakes(const std::string& mine, const std::string& back) {
    const std::string user = Block(mine);
    const zetra::SourceBlockReading a = zetra::ReadSourceBlock(user.substr(0, user.rfind('}') + 1), 1);
    const std::string listed = Block(back);
    const zetra::SourceBlockReading b = zetra::ReadSourceBlock(listed.substr(0, listed.rfind('}') + 1), 1);
    if (a.ErrorLine != 0 || b.ErrorLine != 0) return false;
    const auto code = [this](const std::string& line, const std::string& body, const zetra::SourceBlockReading& block) {
      return zetra::ScriptFamily::BodyCode(run_, line, body, block);
    };
    return !zetra::CompareSourceBlocks(a, b, code).has_value();
  }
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
  };
  for (const auto& c : cases) {
    EXPECT_EQ(BuildTakes(c.Mine, c.Back), c.Same) << "the build: " << c.What;
    EXPECT_EQ(MeaningsAgree(c.Mine, c.Back), c.Same) << "the tests: " << c.What;
  }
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
