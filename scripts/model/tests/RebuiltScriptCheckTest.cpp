// The check of a script Zetra rebuilt: its block as first decompiled (D), as compiled (C) and as
// the rebuilt script decompiles (R).
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "base/tables/InstructionTable.h"
#include "scripts/model/RebuiltScriptCheck.h"
#include "scripts/model/ZetraLineMeaning.h"
#include "zetra/core/ListingWords.h"
#include "zetra/script/SourceCompiler.h"
#include "zetra/script/TextEscapes.h"
#include "zetra/script/testing/ScriptBuilder.h"

namespace vespera {
namespace {

using Lines = std::vector<std::string>;

std::vector<std::uint8_t> Assigning(std::int32_t value) {
  zetra_test::ScriptBuilder s;
  s.Default("Basic").Class("Basic");
  s.Int(5, value);    // PUINT
  s.Hnd(12, 0, 0);    // POPV
  s.Op(17);           // RET
  s.Sht(0, 0);        // ENDS
  return s.Bytes();
}

Lines Block(const Lines& statements, const std::string& crc = "#CRC32  00000001", const std::string& mark = "") {
  Lines block = {"#Script main.cpi()", "{", "// Source  vol/m/main.cpi", "#Volume vol", "#Module m", crc, "#ENDS   0", ""};
  block.insert(block.end(), statements.begin(), statements.end());
  if (!mark.empty()) block.push_back(mark);
  block.push_back("} // End     vol/m/main.cpi");
  return block;
}

const Lines kD = {"\tBasic.x = 0x1;", "\tBasic.y = 0x2;", "\treturn;"};

class RebuiltScriptCheckTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ResetInstructionTable();
    ASSERT_TRUE(LoadInstructionTable(VESPERA_TEST_SOURCE_DIR "/data/INIs/asm_inst.ini").ok);
  }
};

TEST_F(RebuiltScriptCheckTest, TakesBackOnlyWhatTheEditedLinesSay) {
  const auto stored = Assigning(1), fresh = Assigning(3);
  struct Case {
    const char* Name;
    ZetraSourceBlocks Blocks;
    const char* Refusal;  // nullptr: taken back
  };
  const Lines edited = {"\tBasic.x = 3;", "\tBasic.y = 0x2;", "\treturn;"};
  const Lines rebuilt = {"\tBasic.x = 0x3;", "\tBasic.y = 0x2;", "\treturn;"};
  const Case cases[] = {
      {"the edited line changes", {Block(kD), Block(edited), Block(rebuilt, "#CRC32  0000ABCD")}, nullptr},
      {"a line nobody edited changes too",
       {Block(kD), Block(edited), Block({"\tBasic.x = 0x3;", "\tBasic.y = 0x7;", "\treturn;"})},
       "changes the statement \"\tBasic.y = 0x2;\" (line 10 of its block), which was not edited"},
      {"a line comes where nothing was edited",
       {Block(kD), Block(edited), Block({"\tBasic.x = 0x3;", "\tBasic.y = 0x2;", "\treturn;", "\tBasic.z = 0x1;"})},
       "reads back with \"\tBasic.z = 0x1;\" before \"} // End     vol/m/main.cpi\", where the source was not edited"},
      {"a line the user added comes back where it was added",
       {Block(kD), Block({"\tBasic.x = 0x1;", "\tBasic.z = 1;", "\tBasic.y = 0x2;", "\treturn;"}),
        Block({"\tBasic.x = 0x1;", "\tBasic.z = 0x1;", "\tBasic.y = 0x2;", "\treturn;"})},
       nullptr},
      {"Zetra refused the source", {Block(kD, "#CRC32  00000001", "//#Refused 12345678 instruction 1"), Block(edited),
                                    Block(rebuilt)},
       "Zetra's decompile refused its source (instruction 1), so it is never taken back from it"},
      {"an unedited script changed", {Block(kD), Block(kD), Block(kD)},
       "its source was not edited, yet the script comes back changed"},
      {"no decompile of the rebuilt script", {Block(kD), Block(edited), {}}, "the rebuilt script was not decompiled"},
      {"the rebuilt script's source is refused",
       {Block(kD), Block(edited), Block(rebuilt, "#CRC32  0000ABCD", "//#Refused 0 instruction 2 at code offset 0x0008")},
       "own source does not give its code back (instruction 2 at code offset 0x0008)"},
      {"no first decompile", {{}, Block(edited), Block(rebuilt)}, "no decompiled source"},
  };
  for (const Case& c : cases) {
    const StoreCheck check = CheckRebuiltScript(stored, fresh, c.Blocks);
    EXPECT_EQ(check.Match, ScriptMatch::Different) << c.Name;
    if (!c.Refusal) {
      EXPECT_TRUE(check.Ok) << c.Name << ": " << check.Message;
      continue;
    }
    EXPECT_FALSE(check.Ok) << c.Name;
    EXPECT_NE(check.Message.find(c.Refusal), std::string::npos) << c.Name << ": " << check.Message;
    // Every refusal names the first instruction that would change.
    EXPECT_NE(check.Message.find("instruction 1 at code offset 0x0000 (\"PUINT"), std::string::npos) << check.Message;
  }
}

// A statement's place is its block, as the braces say: a switch the user nests in an if, a loop
// or another switch's case, with statements after it, comes back with the lines after it as they
// were, however either text indents them; a statement the user put into the new block counts as
// edited even where its line kept its indentation; a statement the code holds in another block
// than before is a change, and indenting with blanks edits no statement.
TEST_F(RebuiltScriptCheckTest, AStatementsPlaceIsTheBlockItsBracesSay) {
  const Lines d = {"\tif(Basic.x) {", "\t\tBasic.y = 0x1;", "\t}", "\tBasic.y = 0x2;", "\treturn;"};
  const Lines nested = {"\tif(Basic.x) {", "\t\tswitch(Basic.z) {", "\t\tcase 4:", "\t\t\tBasic.y = 5;",
                        "\t\t}",           "\t\tBasic.y = 0x1;",    "\t}",         "\tBasic.y = 0x2;",
                        "\treturn;"};
  const Lines back = {"\tif(Basic.x) {", "\t\tswitch(Basic.z) {", "\t\tcase 0x4:", "\t\t\tBasic.y = 0x5;",
                      "\t\t}",           "\t\tBasic.y = 0x1;",    "\t}",           "\tBasic.y = 0x2;",
                      "\treturn;"};
  // The same, every line after the switch's first case one tab shallower.
  const Lines shallower = {"\tif(Basic.x) {",
                           "\t\tswitch(Basic.z) {",
                           "\tcase 0x4:",
                           "\t\tBasic.y = 0x5;",
                           "\t}",
                           "\tBasic.y = 0x1;",
                           "}",
                           "Basic.y = 0x2;",
                           "return;"};
  // The user's switch around the if's own statement, which keeps its line as it was.
  const Lines wrapped = {"\tif(Basic.x) {",
                         "\t\tswitch(Basic.z) {",
                         "\t\tcase 4:",
                         "\t\tBasic.y = 0x1;",
                         "\t\t}",
                         "\t}",
                         "\tBasic.y = 0x2;",
                         "\treturn;"};
  const Lines wrappedBack = {"\tif(Basic.x) {",
                             "\t\tswitch(Basic.z) {",
                             "\t\tcase 0x4:",
                             "\t\t\tBasic.y = 0x1;",
                             "\t\t}",
                             "\t}",
                             "\tBasic.y = 0x2;",
                             "\treturn;"};
  // The if's statement taken out of it by the code, the user's switch added below.
  const Lines movedOut = {"\tif(Basic.x) {",
                          "\t}",
                          "\tBasic.y = 0x1;",
                          "\tswitch(Basic.z) {",
                          "\tcase 0x4:",
                          "\t\tBasic.y = 0x5;",
                          "\t}",
                          "\tBasic.y = 0x2;",
                          "\treturn;"};
  const Lines addedBelow = {"\tif(Basic.x) {", "\t\tBasic.y = 0x1;", "\t}", "\tswitch(Basic.z) {",
                            "\tcase 4:",       "\t\tBasic.y = 5;",   "\t}", "\tBasic.y = 0x2;",
                            "\treturn;"};
  Lines blanks;  // the decompile with its tabs made four blanks, one value edited
  for (const std::string& line : d) {
    std::string spaced;
    for (const char c : line) spaced += c == '\t' ? std::string(4, ' ') : std::string(1, c);
    blanks.push_back(spaced);
  }
  blanks[3] = "    Basic.y = 3;";
  const struct {
    const char* Name;
    Lines Compiled, Rebuilt;
    const char* Refusal;  // nullptr: taken back
  } cases[] = {
      {"a switch nested in an if, statements after it", nested, back, nullptr},
      {"... the rebuilt script indented otherwise", nested, shallower, nullptr},
      {"a switch around a statement that kept its line", wrapped, wrappedBack, nullptr},
      {"a statement the code moved out of its if", addedBelow, movedOut,
       "changes the statement \"\t\tBasic.y = 0x1;\" (line 10 of its block), which was not edited"},
      {"every line indented with blanks, one edited",
       blanks,
       {"\tif(Basic.x) {", "\t\tBasic.y = 0x7;", "\t}", "\tBasic.y = 0x3;", "\treturn;"},
       "changes the statement \"\t\tBasic.y = 0x1;\" (line 10 of its block), which was not edited"},
  };
  for (const auto& c : cases) {
    const StoreCheck check =
        CheckRebuiltScript(Assigning(1), Assigning(3), {Block(d), Block(c.Compiled), Block(c.Rebuilt)});
    if (!c.Refusal) {
      EXPECT_TRUE(check.Ok) << c.Name << ": " << check.Message;
      continue;
    }
    EXPECT_FALSE(check.Ok) << c.Name;
    EXPECT_NE(check.Message.find(c.Refusal), std::string::npos) << c.Name << ": " << check.Message;
  }
}

// Lines compare with their texts and comments by their bytes: a comment or a string written with
// other escapes than Zetra's decompile writes (or as its bytes) is no edit, and must come back as
// it was; one whose bytes changed, a blank or tab at a comment's end too, is an edit.
TEST_F(RebuiltScriptCheckTest, TextsAndCommentsCountByTheirBytes) {
  const auto stored = Assigning(1), fresh = Assigning(3);
  const Lines d = {"\tBasic.x = 0x1;", "\t// a \\0x22b\\0x22 \\f", "\tBasic.s = \"a\\0x09b\\0x5C\";", "\treturn;"};
  const std::string edit = "\tBasic.x = 3;", rebuilt = "\tBasic.x = 0x3;";
  struct Case {
    const char* Name;
    Lines Compiled, Rebuilt;
    const char* Refusal;  // nullptr: taken back
  };
  // clang-format off
  const Case cases[] = {
      {"a comment added with a quote, a > and a trailing tab",
       {edit, d[1], d[2], "\t// the \"start\" > step\t", d[3]},
       {rebuilt, d[1], d[2], "\t// the \\0x22start\\0x22 \\f step\\0x09", d[3]}, nullptr},
      {"a tab added at a comment's end", {edit, "\t// a \\0x22b\\0x22 \\f\t", d[2], d[3]},
       {rebuilt, "\t// a \\0x22b\\0x22 \\f\\0x09", d[2], d[3]}, nullptr},
      {"a comment and a string written as their bytes, unedited", {edit, "\t// a \"b\" >", "\tBasic.s = \"a\tb\\\";", d[3]},
       {rebuilt, d[1], d[2], d[3]}, nullptr},
      {"a comment written as its bytes comes back as other bytes", {edit, "\t// a \"b\" >", d[2], d[3]},
       {rebuilt, "\t// a \\0x22c\\0x22 \\f", d[2], d[3]},
       "changes the statement \"\t// a \\0x22b\\0x22 \\f\" (line 10 of its block), which was not edited"},
      {"a string written as its bytes comes back as other bytes", {edit, d[1], "\tBasic.s = \"a\tb\\\";", d[3]},
       {rebuilt, d[1], "\tBasic.s = \"a\\0x09c\\0x5C\";", d[3]},
       "changes the statement \"\tBasic.s = \"a\\0x09b\\0x5C\";\" (line 11 of its block), which was not edited"},
  };
  // clang-format on
  for (const Case& c : cases) {
    const StoreCheck check = CheckRebuiltScript(stored, fresh, {Block(d), Block(c.Compiled), Block(c.Rebuilt)});
    if (!c.Refusal) {
      EXPECT_TRUE(check.Ok) << c.Name << ": " << check.Message;
      continue;
    }
    EXPECT_FALSE(check.Ok) << c.Name;
    EXPECT_NE(check.Message.find(c.Refusal), std::string::npos) << c.Name << ": " << check.Message;
  }
  // A script whose only edit is a tab at a comment's end has been edited.
  const Lines tabbed = {d[0], "\t// a \\0x22b\\0x22 \\f\t", d[2], d[3]};
  EXPECT_TRUE(CheckRebuiltScript(stored, fresh, {Block(d), Block(tabbed), Block(tabbed)}).Ok);
}

// Zetra's texts are read back here by a reader of Vespera's own; both must give the same bytes,
// and the bytes written out here.
TEST(ZetraTexts, ReadAsZetraReadsThem) {
  // clang-format off
  const struct {
    std::string Written, Bytes;
  } cases[] = {
      {"plain", "plain"},          {"a\\nb", "a\nb"},         {"5 \\f 4 >", "5 > 4 >"},
      {"\\0x22\\0x3e", "\">"},     {"\\0x00", std::string(1, '\0')}, {"\\0xff\\0x7F", "\xFF\x7F"},
      {"a\tb\x01", "a\tb\x01"},    {"C:\\dir", "C:\\dir"},     {"\\t\\\"", "\\t\\\""},
      {"\\\\n", "\\\\n"},          {"\\\\0x41", "\\\\0x41"},   {"\\0x4", "\\0x4"},
      {"\\0xG1", "\\0xG1"},        {"\\0X41", "\\0X41"},       {"ends \\", "ends \\"},
      {"\\0x5C\\0x5Cn", "\\\\n"},
  };
  // clang-format on
  for (const auto& c : cases) {
    EXPECT_EQ(ZetraTextBytes(c.Written), c.Bytes) << c.Written;
    EXPECT_EQ(zetra::TextBytes(c.Written), c.Bytes) << c.Written;
  }
  // And every text Zetra writes for any bytes.
  for (int a = 0; a < 256; ++a)
    for (int b = 0; b < 256; b += 7) {
      const std::string bytes{static_cast<char>(a), static_cast<char>(b), '\\'};
      EXPECT_EQ(ZetraTextBytes(zetra::EscapedText(bytes)), bytes) << a << " " << b;
    }
}

// Scripts rebuilt to changed classes come back unedited while they read as before; the same bytes
// or an equivalent form are nothing to take back.
TEST_F(RebuiltScriptCheckTest, ClassesThatChangedAndFormsThatDoNot) {
  ZetraSourceBlocks retarget{Block(kD), Block(kD), Block(kD, "#CRC32  0000ABCD"), false};
  EXPECT_TRUE(CheckRebuiltScript(Assigning(1), Assigning(3), retarget).Ok);
  retarget.Rebuilt = Block({"\tBasic.z = 0x1;", "\tBasic.y = 0x2;", "\treturn;"});
  EXPECT_FALSE(CheckRebuiltScript(Assigning(1), Assigning(3), retarget).Ok);
  const StoreCheck same = CheckRebuiltScript(Assigning(1), Assigning(1), {});
  EXPECT_TRUE(same.Ok);
  EXPECT_EQ(same.Match, ScriptMatch::Same);
}

// A line means what C reads in it: numbers by value, blanks between tokens and parentheses that
// group nothing aside; what C groups otherwise, another number or another operator is another line.
TEST(ZetraLineMeaning, ReadsALineAsCReadsIt) {
  // clang-format off
  const struct {
    const char* A;
    const char* B;
    bool Same;
  } cases[] = {
      {"\tcounter.COUNT = 0x1;", "\tcounter.COUNT = 1;", true},
      {"\tcounter.COUNT = 0x1;", "\tcounter.COUNT=1 ;", true},
      {"\tcounter.COUNT = 0x1;", "\t\tcounter.COUNT = 1;", false},  // another depth
      {"case 0x1:", "case 1:", true},
      {"case 0xFFFFFFFF:", "case -1:", true},
      {"case 0xFFFFFFFF:", "case - 0x1:", true},
      {"case 0xFFFF:", "case -1:", false},
      {"x += (0xFFFFFFFE);", "x += -2;", true},
      {"x += (0xFFFFFFFE);", "x -= 2;", false},
      {"x = y - 0x1;", "x = y -1;", true},  // a subtraction either way
      {"x = y - 0x1;", "x = y + 0xFFFFFFFF;", false},
      {"if((x == 0x5)) {", "if(x == 5) {", true},
      {"if(x== 0) {", "if(x == 0x0) {", true},
      {"if(x == 0x5) {", "if(x == 6) {", false},
      {"if(x == 0x5) {", "if(x = 5) {", false},
      {"if(!(x == 0x5)) {", "if(!x == 5) {", false},
      {"x = (y + 0x1);", "x = y + 1;", true},
      {"x = ((y + z) + 0x1);", "x = y + z + 1;", true},
      {"x = (y - (z - 0x1));", "x = y - z - 1;", false},
      {"x = ((y + z) * 0x2);", "x = y + z * 2;", false},
      {"x = (y + (z * 0x2));", "x = y + z * 2;", true},
      {"Write_Trace(x, (y + 0x1));", "Write_Trace(x, y + 1);", true},
      {"Write_Trace(x, (y + 0x1));", "Write_Trace(x, y) + 1;", false},
      {"x = 010;", "x = 8;", false},  // octal to C, decimal to Zetra: not judged
      {"x = 010;", "x = 10;", false},
      {"x = 0x100000000;", "x = 0;", false},
      {"f = 1.5;", "f = 15e-1;", true},
      {"f = 1.0;", "f = 1;", false},
      {"s = \"0x1\";", "s = \"1\";", false},
      {"x = 0x1; // 0x1", "x = 1; // 1", false},
      {"x = 0x1; // 0x1", "x = 1; // 0x1", true},
      {"#ENDS   0", "#ENDS 0x0", false},
      {"x = (y ? 0x1 : 0x2);", "x = y ? 1 : 2;", true},
      {"x = ((y ? 0x1 : 0x2) + 0x1);", "x = y ? 1 : 2 + 1;", false},
      {"f(x, (y, z));", "f(x, y, z);", false},
      {"x = -(0x5);", "x = -5;", true},
      {"x = -(-y);", "x = --y;", false},
      {"Write_Trace($TraceMessCat_03, \"step\");", "Write_Trace(3, \"step\");", true},
      {"Write_Trace($TraceMessCat_03, \"step\");", "Write_Trace(0x4, \"step\");", false},
      {"x = $E_FAILED;", "x = -1;", true},
      {"x = $NO_SUCH_NAME;", "x = 0;", false},
  };
  // clang-format on
  for (const auto& c : cases)
    EXPECT_EQ(ZetraLineMeaning(c.A) == ZetraLineMeaning(c.B), c.Same)
        << c.A << " | " << c.B << ": " << ZetraLineMeaning(c.A) << " | " << ZetraLineMeaning(c.B);
  // A line of thousands of parentheses is read as it is spelled: its parentheses are kept.
  const std::string deep = "x = " + std::string(3000, '(') + "0x5" + std::string(3000, ')') + ";";
  EXPECT_EQ(ZetraLineMeaning(deep), ZetraLineMeaning(deep));
  EXPECT_NE(ZetraLineMeaning(deep), ZetraLineMeaning("x = 5;"));
}

// The user's text lines up with the decompile by meaning: statements copied above like lines with
// a number changed, written in decimal, a case label or a condition in decimal, a negative number,
// are taken wherever they stand, as in hexadecimal; a statement the user did not edit that changes
// its meaning, or comes back otherwise spelled, is still refused.
TEST_F(RebuiltScriptCheckTest, TheUsersLinesPairWithTheDecompilesByMeaning) {
  const Lines d = {"\tcounter.COUNT = 0x0;",
                   "\tcounter.TOTAL = 0x5;",
                   "\tswitch(counter.COUNT) {",
                   "\tcase 0x1:",
                   "\t\tcounter.TOTAL = 0x2;",
                   "\t}",
                   "\tif((counter.COUNT == 0x5)) {",
                   "\t\tcounter.TOTAL = 0x3;",
                   "\t}",
                   "\treturn;"};
  // The user's lines put before line `at` of the decompile, and the decompile's lines they read back as.
  auto around = [&](std::size_t at, const Lines& user, const Lines& back) {
    Lines c = d, r = d;
    c.insert(c.begin() + static_cast<std::ptrdiff_t>(at), user.begin(), user.end());
    r.insert(r.begin() + static_cast<std::ptrdiff_t>(at), back.begin(), back.end());
    return std::pair{c, r};
  };
  struct Case {
    const char* Name;
    std::pair<Lines, Lines> Texts;  // compiled, rebuilt
    const char* Refusal;            // nullptr: taken back
  };
  Lines changedUnedited =
      around(0, {"\tcounter.COUNT = 1;", "\tcounter.TOTAL = 5;"}, {"\tcounter.COUNT = 0x1;", "\tcounter.TOTAL = 0x5;"})
          .second;
  changedUnedited[3] = "\tcounter.TOTAL = 0x6;";  // the decompile's own line, below the copies
  Lines respelled = d;
  respelled[3] = "\tcase 1:";
  respelled[8] = "\tcounter.TOTAL = 7;";  // not a statement of d: an edit
  // clang-format off
  const Case cases[] = {
      {"two statements copied above themselves, a number changed, in decimal",
       around(0, {"\tcounter.COUNT = 1;", "\tcounter.TOTAL = 5;"}, {"\tcounter.COUNT = 0x1;", "\tcounter.TOTAL = 0x5;"}),
       nullptr},
      {"... in hexadecimal",
       around(0, {"\tcounter.COUNT = 0x1;", "\tcounter.TOTAL = 0x5;"}, {"\tcounter.COUNT = 0x1;", "\tcounter.TOTAL = 0x5;"}),
       nullptr},
      {"... the second copy first",
       around(1, {"\tcounter.TOTAL = 5;", "\tcounter.COUNT = 2;"}, {"\tcounter.TOTAL = 0x5;", "\tcounter.COUNT = 0x2;"}),
       nullptr},
      {"a case copied above itself in decimal",
       around(3, {"\tcase 4:", "\t\tcounter.TOTAL = 2;"}, {"\tcase 0x4:", "\t\tcounter.TOTAL = 0x2;"}), nullptr},
      {"an if copied above itself in decimal",
       around(6, {"\tif(counter.COUNT == 5) {", "\t\tcounter.TOTAL = 4;", "\t}"},
              {"\tif((counter.COUNT == 0x5)) {", "\t\tcounter.TOTAL = 0x4;", "\t}"}), nullptr},
      {"a negative number above its like",
       around(1, {"\tcounter.TOTAL = -1;"}, {"\tcounter.TOTAL = 0xFFFFFFFF;"}), nullptr},
      {"lines re-spelled in place, one edited", {respelled, [&] { Lines r = d; r[8] = "\tcounter.TOTAL = 0x7;"; return r; }()},
       nullptr},
      {"copies in decimal, a statement nobody edited changes", {around(0, {"\tcounter.COUNT = 1;", "\tcounter.TOTAL = 5;"}, {}).first,
                                                                 changedUnedited},
       "), which was not edited"},
      {"a re-spelled statement whose meaning the code changes",
       {respelled, [&] { Lines r = d; r[3] = "\tcase 0x2:"; r[8] = "\tcounter.TOTAL = 0x7;"; return r; }()},
       "changes the statement \"\tcase 0x1:\" (line 12 of its block), which was not edited"},
      {"a statement nobody edited comes back spelled otherwise",
       {respelled, [&] { Lines r = d; r[1] = "\tcounter.TOTAL = 5;"; r[8] = "\tcounter.TOTAL = 0x7;"; return r; }()},
       "changes the statement \"\tcounter.TOTAL = 0x5;\" (line 10 of its block), which was not edited"},
      {"an edit whose parentheses the decompile writes otherwise",
       {[&] { Lines c = d; c[6] = "\tif(!counter.COUNT == 5) {"; return c; }(),
        [&] { Lines r = d; r[6] = "\tif((!(counter.COUNT) == 0x5)) {"; return r; }()}, nullptr},
  };
  // clang-format on
  for (const Case& c : cases) {
    const StoreCheck check =
        CheckRebuiltScript(Assigning(1), Assigning(3), {Block(d), Block(c.Texts.first), Block(c.Texts.second)});
    if (!c.Refusal) {
      EXPECT_TRUE(check.Ok) << c.Name << ": " << check.Message;
      continue;
    }
    EXPECT_FALSE(check.Ok) << c.Name;
    EXPECT_NE(check.Message.find(c.Refusal), std::string::npos) << c.Name << ": " << check.Message;
  }
  // Only re-spelled: the same statements, so the script must come back as it was.
  Lines spelled = d;
  spelled[0] = "\tcounter.COUNT = 0;";
  const StoreCheck check = CheckRebuiltScript(Assigning(1), Assigning(3), {Block(d), Block(spelled), Block(d)});
  EXPECT_FALSE(check.Ok);
  EXPECT_NE(check.Message.find("only spelled otherwise"), std::string::npos) << check.Message;
}

// A script too long to line up its edits is refused: its unedited statements could not be told
// from the edited ones, and one the compiler changed would come back unnoticed.
TEST_F(RebuiltScriptCheckTest, EditsTooFarApartToLineUpAreRefused) {
  Lines d;
  for (int k = 0; k < 5000; ++k) d.push_back("\tBasic.x = 0x" + std::to_string(k) + ";");
  Lines c = d, r = d;
  c.front() = r.front() = "\tBasic.x = 0x7;";
  c.back() = r.back() = "\tBasic.x = 0x8;";
  r[2500] = "\tBasic.y = 0x1;";  // not edited
  const StoreCheck check = CheckRebuiltScript(Assigning(1), Assigning(3), {Block(d), Block(c), Block(r)});
  EXPECT_FALSE(check.Ok);
  EXPECT_NE(check.Message.find("too long"), std::string::npos) << check.Message;
}

TEST(ZetraSourceBlock, TheBlockOfTheScriptInItsModule) {
  const Lines listing = {"#Volume vol", "#Module a", "", "#Script main.cpi()", "{", "#Module a", "\tx = 1;",
                         "} // End a", "#Module b", "#Script main.cpi()", "{", "#Module b", "\tx = 2;", "} // End b"};
  EXPECT_EQ(ZetraSourceBlock(listing, "b", "main.cpi"),
            (Lines{"#Script main.cpi()", "{", "#Module b", "\tx = 2;", "} // End b"}));
  EXPECT_EQ(ZetraSourceBlock(listing, "a", "main.cpi")[3], "\tx = 1;");
  EXPECT_TRUE(ZetraSourceBlock(listing, "c", "main.cpi").empty());
  EXPECT_TRUE(ZetraSourceBlock(listing, "a", "other.cpi").empty());
  // Names that are no plain word stand quoted: "#Script" as a string of the source, "#Module"
  // as a listing word with its escapes.
  // clang-format off
  const Lines quoted = {"#Script \"my menu.cpi\"()", "{", "#Module \"mod 1\"", "\tx = 3;", "} // End",
                        "#Script \"a-b.cpi\"(Par1)", "{", "#Module \"tab\\there\\x7F\\\"q\\\\\"", "\tx = 4;", "} // End",
                        "#Script \"my menu.cpi\"()", "{", "#Module mod", "\tx = 5;", "} // End"};
  // clang-format on
  const struct {
    const char* module;
    const char* file;
    const char* body;  // "" when no block is found
  } cases[] = {
      {"mod 1", "my menu.cpi", "\tx = 3;"},
      {"", "my menu.cpi", "\tx = 3;"},
      {"mod", "my menu.cpi", "\tx = 5;"},
      {"tab\there\x7F\"q\\", "a-b.cpi", "\tx = 4;"},
      {"\"mod 1\"", "my menu.cpi", ""},
      {"mod 1", "\"my menu.cpi\"", ""},
      {"mod 1", "my", ""},
  };
  for (const auto& c : cases) {
    const Lines block = ZetraSourceBlock(quoted, c.module, c.file);
    if (*c.body == '\0') {
      EXPECT_TRUE(block.empty()) << c.module << " " << c.file;
    } else {
      ASSERT_EQ(block.size(), 5u) << c.module << " " << c.file;
      EXPECT_EQ(block[3], c.body) << c.module << " " << c.file;
    }
  }
  EXPECT_EQ(ZetraRefusal({"x", "//#Refused 0A0B0C0D instruction 4 at code offset 0x0010: A comes back as B"}),
            "instruction 4 at code offset 0x0010: A comes back as B");
}

// The check reads the "#Module" word of a block header with a reader of its own (Vespera links
// nothing of Zetra's); Zetra reads its listing words with ReadQuoted. Both must read every quoted
// word alike: the same text, the same end, and no word where the closing quote is missing.
TEST(ZetraSourceBlock, QuotedWordsReadAsZetraReadsThem) {
  // clang-format off
  const std::string cases[] = {
      R"("")", R"("mod 1")", R"("a\b")", R"("q\"q")", R"("\n\r\t")", R"("\x41\x7f\x00")",
      R"("\x4")", R"("\xG1")", R"("\x")", R"("\q")", "\"\xE9t\xE9\"", R"("x" rest)", R"("two" "words")",
      R"("unclosed)", R"("ends in a backslash\")", R"("\")", R"(")", "\"\t\"",
  };
  // clang-format on
  for (const std::string& line : cases) {
    std::size_t ours = 0, theirs = 0;
    std::string read;
    const std::optional<std::string> word = ReadQuotedListingWord(line, ours);
    const bool closed = zetra::ReadQuoted(line, theirs, read);
    EXPECT_EQ(word.has_value(), closed) << line;
    if (word && closed) {
      EXPECT_EQ(*word, read) << line;
      EXPECT_EQ(ours, theirs) << line;
    }
  }
}

// The block of a script is found by the names Zetra writes in its header, whatever bytes they
// hold: the module as a listing word, the file as a name of the source.
TEST(ZetraSourceBlock, FindsTheBlockByTheNamesZetraWrites) {
  const std::string names[] = {"m",   "mod 1", "tab\there", "q\"uote", "back\\slash", std::string("nul\0x", 5),
                               "\x7F", "\xE9t\xE9", " lead",    "-dash",   "a-b.cpi",        "//x"};
  for (const std::string& module : names) {
    for (const std::string& file : {std::string("main.cpi"), std::string("my menu.cpi"), std::string("a-b.cpi")}) {
      const Lines listing = {"#Volume vol", "#Script " + zetra::ScriptNameInSource(file) + "()", "{",
                             "#Module " + zetra::ListWord(module), "\tx = 1;", "} // End"};
      EXPECT_EQ(ZetraSourceBlock(listing, module, file).size(), 5u) << module << " " << file;
    }
  }
}

}  // namespace
}  // namespace vespera
