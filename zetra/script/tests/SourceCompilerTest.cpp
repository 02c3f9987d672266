#include <gtest/gtest.h>

#include <cstdio>
#include <sstream>
#include <string>

#include "zetra/core/ListingFile.h"
#include "zetra/core/RunContext.h"
#include "zetra/core/TextFormat.h"
#include "zetra/script/ListingText.h"
#include "zetra/script/ScriptFamily.h"
#include "zetra/script/SourceCompiler.h"
#include "zetra/tests/RunFixture.h"

namespace {

// Compiles one script body of the class "Basic" (with the integer variables a, b, c, x, i, the
// TEXT array t, the INTEGER array n and the byte buffer buf) and gives the ".cod" text and the
// console output.
class SourceCompile : public zetra_test::ScratchFolder {
 protected:
  std::string Compile(const std::string& body, const char* options = "qB") {
    const std::string source =
        "#Volume vol\n#Module m\n\n\n#Script t.cpi()\n{\n#Volume vol\n#Module m\n#CRC32  00000000\n"
        "#ENDS   0\n\nDefault Basic\nPublic  Basic\n" +
        body + "\n}\n";
    std::ostringstream out;
    zetra::RunContext run(out, zetra::Options::Parse(options), "vol", "t", FixedDate);
    zetra::ClassEntry basic{"Basic", "basic.cla", "m", 1, {}, {}};
    run.Classes.Enter(run, basic,
                      {{"a", 0x0200},
                       {"b", 0x0200},
                       {"c", 0x0200},
                       {"x", 0x0200},
                       {"i", 0x0200},
                       {"t", 0x8800},
                       {"n", 0x8200},
                       {"buf", 0x4900}});
    zetra::ListingText text(source);
    zetra::ListingFile cod;
    EXPECT_TRUE(cod.Create("t.cod"));
    zetra::SourceCompiler(run, "t.ccc").Compile(text, cod);
    EXPECT_TRUE(cod.Commit());
    console_ = out.str();
    return ReadText("t.cod");
  }
  // The code of the single statement `statement`.
  std::string Statement(const std::string& statement) {
    const std::string cod = Compile(statement);
    const std::string header = "Public  Basic\n\n\n";
    const std::size_t begin = cod.find(header);
    const std::size_t end = cod.find("\n\n", begin + header.size() + 1);
    if (begin == std::string::npos || end == std::string::npos) return "(no code) " + cod + console_;
    return cod.substr(begin + header.size() + 1, end - begin - header.size() - 1);
  }

  std::string console_;
};

TEST_F(SourceCompile, ExpressionsGroupByTheirOperandsKinds) {
  struct Case {
    const char* Source;
    const char* Code;
  };
  const Case cases[] = {
      {"x = a + b * c;",
       "       PUSHV    HND <Basic.a> \n       PUSHV    HND <Basic.b>\n       ADD\n       PUSHV    HND <Basic.c>\n"
       "       MUL\n       POPV     HND <Basic.x>"},
      {"x = a : b;",
       "       PUSHV    HND <Basic.a> \n       PUSHV    HND <Basic.b>\n       DIV\n       POPV     HND <Basic.x>"},
      {"x = a ** 2;",
       "       PUSHV    HND <Basic.a>\n       PUINT    INT 2\n       POW\n       POPV     HND <Basic.x>"},
      {"x = 5;", "       PUINT    INT 5\n       POPV     HND <Basic.x>"},
      {"x = \"a>b\";", "       PUSTR    STR <a\\fb>\n       POPV     HND <Basic.x>"},
      {"x -= -5;", "       PUSHV    HND <Basic.x>\n       PUINT    INT 5\n       ADD\n       POPV     HND <Basic.x>"},
      {"x += -5;", "       PUSHV    HND <Basic.x>\n       PUINT    INT -5\n       ADD\n       POPV     HND <Basic.x>"},
      {"x = !2.5;", "       PUDBL    DBL 2.5\nLOGNO\n       POPV     HND <Basic.x>"},
      {"x = -2.5;", "       PUDBL    DBL -2.5\n       POPV     HND <Basic.x>"},
      {"x = $RED;", "       PUINT    INT 0x8\n       POPV     HND <Basic.x>"},
      {"X_Window_Delete(-5);", "       PAINT    INT -5\n       CALL     <345, X_Window_Delete>"},
      {"x = min(-5, a);",
       "       PUINT    INT -5\n       PUSHV    HND <Basic.a>\n       MIN\n       POPV     HND <Basic.x>"},
      {"Volume_UnMount(a, b);",
       "       PAVAL    SHT 0 HND <Basic.a>\n       PAVAL    SHT 0 HND <Basic.b>\n       CALL     <447, "
       "Volume_UnMount>"},
      {"Volume_UnMount(1, b);",
       "       PAINT    INT 1\n       PAVAL    SHT 0 HND <Basic.b>\n       CALL     <447, Volume_UnMount>"},
      {"Call_Script(1, 2);", "       PUINT    INT 2\n       PUINT    INT 1\n       JSR      SHT 0"},
      {"Event_Set(\"s.cpi\", a, 3);",
       "       PUSTR    STR <s.cpi>\n       PAMOV    SHT 0\n       PUSHV    HND <Basic.a>\n       PUINT    INT 3\n"
       "       EVSET    SHT 186"},
      {"x = t[1];", "       PUINT    INT 1\n       IN1      HND <Basic.t>\n       POPV     HND <Basic.x>"},
      {"x = n[1];",
       "       PUINT    INT 1\n       IN1      HND <Basic.n>\n       TOVAL\n       POPV     HND <Basic.x>"},
      {"x = buf[1];",
       "       PUSHV    HND <Basic.buf>\n       PUINT    INT 1\n       PEEK\n       POPV     HND <Basic.x>"},
      {"n[i] = 7;",
       "       PUINT    INT 7\n       PUSHV    HND <Basic.i>\n       IN1      HND <Basic.n>\n       POPADR"},
      {"buf[2] = 7;", "       PUSHV    HND <Basic.buf>\n       PUINT    INT 2\n       PUINT    INT 7\n       POKE"},
      {"Volume_UnMount(&n[1][2], b);",
       "       PUINT    INT 1\n       PUINT    INT 2\n       IN2      HND <Basic.n>\n       PAMOV    SHT 0\n"
       "       PAVAL    SHT 0 HND <Basic.b>\n       CALL     <447, Volume_UnMount>"},
      {"x = (char)a;", "       PUSHV    HND <Basic.a>\n       CINT\n       POPV     HND <Basic.x>"},
      {"return;", "       RET"},
      {"x = peek(a);", "       PUSHV    HND <Basic.a>\n       PEEK\n       POPV     HND <Basic.x>"},
      // Grouped by the operands' kinds, not by the operators: two numbers before a variable and a
      // number, a variable and a number before a number and a variable (2 * (a + 3)).
      {"x = a + 2 * 3;",
       "       PUSHV    HND <Basic.a> \n       PUINT    INT 2\n       PUINT    INT 3\n       MUL\n       ADD\n"
       "       POPV     HND <Basic.x>"},
      {"x = 2 * a + 3;",
       "       PUINT    INT 2\n       PUSHV    HND <Basic.a>\n       PUINT    INT 3\n       ADD\n       MUL\n"
       "       POPV     HND <Basic.x>"},
      // A compound assignment takes its whole right side; a minus after "-=" is a lone value's sign.
      {"x += a + 1;",
       "       PUSHV    HND <Basic.x>\n       PUSHV    HND <Basic.a>\n       PUINT    INT 1\n       ADD\n       ADD\n"
       "       POPV     HND <Basic.x>"},
      {"x -= -1 + 2;",
       "       PUSHV    HND <Basic.x>\n       PUINT    INT -1\n       PUINT    INT 2\n       ADD\n       SUB\n"
       "       POPV     HND <Basic.x>"},
      {"x -= -a;",
       "       PUSHV    HND <Basic.x>\n       PUSHV    HND <Basic.a>\n       ADD\n       POPV     HND <Basic.x>"},
  };
  for (const Case& c : cases) EXPECT_EQ(Statement(c.Source), c.Code) << c.Source;
}

// A real may carry an exponent; one past the range of a double, large or small, is refused on
// its line. A zero written as zero is zero, whatever its exponent.
TEST_F(SourceCompile, RealsWithAnExponent) {
  std::string cod = Compile("x = 1e-07;\nx = -2.5E+3;\nx = 0x1E;\nx = 0e-999;\nx = 5e-324;");
  EXPECT_NE(cod.find("       PUDBL    DBL 1e-07\n"), std::string::npos) << cod;
  EXPECT_NE(cod.find("       PUDBL    DBL -2.5E+3\n"), std::string::npos) << cod;
  EXPECT_NE(cod.find("       PUINT    INT 0x1E\n"), std::string::npos) << cod;
  EXPECT_NE(cod.find("       PUDBL    DBL 0e-999\n"), std::string::npos) << cod;
  EXPECT_NE(cod.find("       PUDBL    DBL 5e-324\n"), std::string::npos) << cod;
  const struct {
    std::string written, word;  // a minus before a number is an operator of its own
  } refused[] = {{"1e999", "1e999"}, {"1e-400", "1e-400"}, {"-1e-400", "1e-400"}, {"2.5E-330", "2.5E-330"}};
  for (const auto& r : refused) {
    cod = Compile("x = " + r.written + ";");
    EXPECT_NE(console_.find("E0039 t.ccc            14: bad number           " + r.word +
                            ": not a real number within the range of a double"),
              std::string::npos)
        << console_;
    EXPECT_EQ(cod.find("PUDBL"), std::string::npos) << r.written << ": a real past a double makes no statement";
  }
}

// A string longer than a slot holds is refused on its line, not cut.
TEST_F(SourceCompile, StringPastTheSlotIsRefused) {
  const std::string cod = Compile("t = \"" + std::string(2600, 'z') + "\";");
  EXPECT_NE(console_.find("E0001 t.ccc            14: stack overflow       string of more than 2498 characters"),
            std::string::npos)
      << console_;
  EXPECT_EQ(cod.find("PUSTR"), std::string::npos);
}

TEST_F(SourceCompile, IfElseWhileAndForTakeTheirLabels) {
  std::string cod = Compile(
      "if(a == 1) {\nx = 1;\n} else {\nx = 2;\n}\nwhile(x) {\nbreak;\ncontinue;\n}\n"
      "for(i = 0; i <= 9; i += 1) {\nx = i;\n}\n");
  EXPECT_NE(cod.find("       PUSHV    HND <Basic.a>\n       PUINT    INT 1\n       LOGEQ\n       TBEQ     OF7 L0000\n"),
            std::string::npos);
  // The "if" label stands once: where the "else" moved it, after the jump over the else part.
  EXPECT_EQ(cod.find("L0000:\n"), std::string::npos) << cod;
  EXPECT_EQ(cod.find("L0000:"), cod.rfind("L0000:")) << cod;
  EXPECT_NE(cod.find("       BRA      OF7 L0002\nL0000: BRA      OF7 L0004\nL0002: BRA      OF7 L0001\nL0004:"),
            std::string::npos);
  EXPECT_NE(cod.find("L0001:\n"), std::string::npos);
  // while: its own label 5, then 6 and 7.
  EXPECT_NE(cod.find("       PUSHT    SHT 0\n       PLOOP    OF7 L0006\n       BRA      OF7 L0005\nL0006:"),
            std::string::npos);
  EXPECT_NE(cod.find("       BRA      OF7 L0007\n       BRK      SHT 0000\n"), std::string::npos);
  EXPECT_NE(cod.find("       BRA      OF7 L0005\n       NEXT\n"), std::string::npos);
  EXPECT_NE(cod.find("L0005:\n       PUSHV    HND <Basic.x>\n       TLNE\nL0007:"), std::string::npos);
  // for: the limit, then the initialisation; the closing brace gives the ;LOOP block.
  EXPECT_NE(
      cod.find("       PUINT    INT 9\n       DUP\n       PUINT    INT 0\n       DUP\n       POPV     HND <Basic.i>\n"
               "       CBLT     OF7 L0012\n       PLOOP    OF7 L0011\nL0011: "),
      std::string::npos)
      << cod;
  EXPECT_NE(cod.find(";LOOP\n       PUADR    HND <Basic.i>\n       PUSHT    SHT 1\n       NEXT\n       TLGE\n"
                     "       BRA      OF7 L0014\nL0012: POP\nL0014:"),
            std::string::npos)
      << cod;
  EXPECT_NE(cod.find("       ENDS     SHT 0\n;=================================="), std::string::npos);
  EXPECT_EQ(console_, "        t.ccc Analysis\n");

  // A short holds a step from -0x8000 to 0x7FFF (a signed word); one past it is pushed whole, never
  // as the short that would read back as a step the other way (0xFFFE as -2).
  cod = Compile(
      "for(i = 0; i <= 9; i += 0x10000) {\nx = i;\n}\nfor(i = 0; i <= 9; i += 0xFFFE) {\nx = i;\n}\n"
      "for(i = 0; i <= 9; i += 0x8000) {\nx = i;\n}\nfor(i = 0; i <= 9; i += 0x7FFF) {\nx = i;\n}\n"
      "for(i = 9; i >= 0; i += -0x8000) {\nx = i;\n}\n");  // a minus: an int
  for (const char* step : {"PUINT    INT 0x10000", "PUINT    INT 0xFFFE", "PUINT    INT 0x8000", "PUSHT    SHT 0x7FFF",
                           "PUINT    INT -0x8000"})
    EXPECT_NE(cod.find(";LOOP\n       PUADR    HND <Basic.i>\n       " + std::string(step) + "\n       NEXT\n"),
              std::string::npos)
        << step << "\n"
        << cod;
}

TEST_F(SourceCompile, DoWhileAndSwitchTakeTheirLabels) {
  std::string cod = Compile("do {\nx += 1;\n} while(!x);");
  EXPECT_NE(cod.find("       PUSHT    SHT 0\n       PLOOP    OF7 L0002\nL0002:"), std::string::npos) << cod;
  // A negated condition is tested with TLEQ.
  EXPECT_NE(cod.find("L0000:\n       PUSHV    HND <Basic.x>\n       TLEQ\nL0001:\n"), std::string::npos) << cod;
  cod = Compile("switch(a) {\ncase 3: x = 1;\ndefault: x = 2;\n}");
  EXPECT_NE(cod.find("       PUSHV    HND <Basic.a>\n\nL0002:\n       POP\n       DUP\n       PUINT    INT 3\n"
                     "       LOGEQ\n       TBEQ     OF7 L0003\n       PUINT    INT 1\n"),
            std::string::npos)
      << cod;
  EXPECT_NE(cod.find("L0003:\n       POP\n       DUP\n       DUP\n       LOGEQ\n       TBEQ     OF7 L0001\n"),
            std::string::npos)
      << cod;
  EXPECT_NE(cod.find("       BRA     OF7 L0001\nL0001: POP"), std::string::npos) << cod;
  // Cases without a statement: the next case's label stands on a line of its own after the
  // branch to it, never glued to that branch's operand.
  cod = Compile("switch(a) {\ncase 3:\ncase 4:\ndefault:\nx = 2;\n}");
  EXPECT_NE(cod.find("       TBEQ     OF7 L0003\nL0003:\n"), std::string::npos) << cod;
  EXPECT_NE(cod.find("       TBEQ     OF7 L0004\nL0004:\n"), std::string::npos) << cod;
  // A switch in a case: the cases after it are the outer switch's again, tested where the case
  // before them branches to (L0004), and its default leaves to the outer switch's end (L0001).
  cod = Compile("switch(a) {\ncase 1:\nswitch(b) {\ncase 2: x = 2;\n}\nx = 3;\ncase 7: x = 8;\ndefault: x = 9;\n}");
  EXPECT_NE(cod.find("       PUINT    INT 1\n       LOGEQ\n       TBEQ     OF7 L0004\n"), std::string::npos) << cod;
  EXPECT_NE(cod.find("L0004:\n       POP\n       DUP\n       PUINT    INT 7\n"), std::string::npos) << cod;
  EXPECT_NE(cod.find("       DUP\n       LOGEQ\n       TBEQ     OF7 L0001\n       PUINT    INT 9\n"), std::string::npos)
      << cod;
}

// A comment first under a case label (or default) comes after the label's test, where it stands;
// one above a label comes before the test.
TEST_F(SourceCompile, ACommentUnderACaseLabelFollowsItsTest) {
  const std::string cod =
      Compile("switch(a) {\ncase 3: // under\nx = 1;\n// above\ncase 4:\ndefault:\n// last\nx = 2;\n}");
  const std::size_t three = cod.find("       PUINT    INT 3\n"), under = cod.find("STR < under>");
  const std::size_t above = cod.find("STR < above>"), four = cod.find("       PUINT    INT 4\n");
  const std::size_t last = cod.find("STR < last>"), byDefault = cod.find("       DUP\n       DUP\n");
  for (const std::size_t at : {three, under, above, four, last, byDefault}) ASSERT_NE(at, std::string::npos) << cod;
  EXPECT_LT(three, under);
  EXPECT_LT(under, cod.find("       PUINT    INT 1\n")) << cod;
  EXPECT_LT(above, four);
  EXPECT_LT(byDefault, last);
  EXPECT_LT(last, cod.find("       PUINT    INT 2\n")) << cod;
  EXPECT_EQ(console_.find("Error"), std::string::npos) << console_;
}

// A header line stands once, before the statements: a second "#ENDS" (read to its line's end, a
// tab after the keyword) or a header line among the statements is refused with its script.
TEST_F(SourceCompile, HeaderLinesStandOnceBeforeTheStatements) {
  const struct {
    std::string body, message;
  } cases[] = {
      {"#ENDS\t7\nx = 1;", "E0019 t.ccc            14: Sintax               a second #ENDS line in the header of script <t.cpi>"},
      {"Default Basic\nx = 1;", "a second Default line in the header of script <t.cpi>"},
      {"x = 1;\n#Module n\nx = 2;", "#Module: a line of the header of script <t.cpi> stands in its body"},
      {"{\nx = 1;\n}", "{: a brace that opens no block"},
      // The script's closing line swapped with a loop's "}": its note would become code.
      {"while(a) {\nx = 1;\n} // End     vol/m/t.cpi",
       "// End     vol/m/t.cpi: the note of the script's closing line stands in its body"},
  };
  for (const auto& c : cases) {
    const std::string cod = Compile(c.body);
    EXPECT_NE(console_.find(c.message), std::string::npos) << c.body << "\n" << console_;
    EXPECT_EQ(cod.find("ENDS     SHT"), std::string::npos) << c.body << "\n" << cod;
  }
  // A comment of the user's own after a "}" is code, as everywhere in the body.
  const std::string cod = Compile("while(a) {\nx = 1;\n} // End of the loop");
  EXPECT_NE(cod.find("< End of the loop>"), std::string::npos) << console_;
  EXPECT_NE(cod.find("ENDS     SHT"), std::string::npos) << console_;
}

// A statement no script holds (after a script's closing brace, that closed it too early) is
// refused, and so is the script before it.
TEST_F(SourceCompile, AStatementAfterTheClosingBraceRefusesTheScript) {
  const std::string cod = Compile("x = 1;\n}\nx = 2;");
  EXPECT_NE(console_.find("x = 2;: a statement after the closing } of script <t.cpi>"), std::string::npos)
      << console_;
  EXPECT_EQ(cod.find("ENDS     SHT"), std::string::npos) << cod;
}

// A statement that is refused writes nothing, and neither does its script: no script is rebuilt
// without one of its statements.
TEST_F(SourceCompile, BreakOutsideALoopIsRefusedAndWritesNothing) {
  EXPECT_NE(Compile("x = 1;").find("       PUINT    INT 1\n       POPV     HND <Basic.x>"), std::string::npos);
  const std::string cod = Compile("break;\nx = 1;");
  EXPECT_EQ(cod.find("BRK"), std::string::npos);
  EXPECT_EQ(cod.find("#Script"), std::string::npos) << cod;
  EXPECT_NE(console_.find("E0019"), std::string::npos) << console_;
}

TEST_F(SourceCompile, CommentsBecomeDeadCodeWithTheirClosingBracketEscaped) {
  const std::string cod = Compile("// a > b\n//# kept out\nx = 1;");
  EXPECT_NE(
      cod.find("       BRA     OF7 L0000\n       NOP     SHT 1\n       PUSTR   STR < a \\f b>\n       POP\nL0000:\n"),
      std::string::npos)
      << cod;
  EXPECT_EQ(cod.find("kept out"), std::string::npos);
}

TEST_F(SourceCompile, StatementsThatDoNotReduceAreReported) {
  struct Case {
    const char* Source;
    const char* Message;
  };
  const Case cases[] = {
      {"x = (int)a;", "E0022 t.ccc"},        {"x = foo(a);", "E0020 t.ccc"},  {"return (1);", "W0017 t.ccc"},
      {"x = $NO_SUCH_NAME;", "E0022 t.ccc"}, {"x = Other.v;", "E0007 t.ccc"}, {"x = (a;", "E0019 t.ccc"},
  };
  for (const Case& c : cases) {
    Compile(c.Source);
    EXPECT_NE(console_.find(c.Message), std::string::npos) << c.Source << "\n" << console_;
  }
  // Named by what the user wrote, never by the symbols the rules left.
  Compile("x = foo(a);");
  EXPECT_NE(console_.find("x = foo(a);: no statement of the language"), std::string::npos) << console_;
  EXPECT_EQ(console_.find("@"), std::string::npos) << console_;
  Compile("x = +5;");
  EXPECT_NE(console_.find("E0022 t.ccc            14: Unknown expression   x = +5;: no statement of the language"),
            std::string::npos)
      << console_;
  EXPECT_EQ(console_.find("@"), std::string::npos) << console_;
  Compile("x = $NO_SUCH_NAME;");
  EXPECT_NE(console_.find("$NO_SUCH_NAME: no constant of that name"), std::string::npos) << console_;
  // A class that is not in the class table, and not in the script's class list either: each is
  // reported with its own detail.
  Compile("x = Other.v;");
  for (const char* detail : {"Other", "Other.v"})
    EXPECT_NE(console_.find(zetra::Format(": %-20s %s\n", "class not found", detail)), std::string::npos)
        << detail << "\n"
        << console_;
}

TEST_F(SourceCompile, LimitsAreCheckedWithAMessage) {
  std::string longSum = "x = 1";  // more than 100 symbols, less than 2,500 characters of code
  for (int k = 0; k < 60; ++k) longSum += " + 1";
  Compile(longSum + ";\nx = 2;");
  EXPECT_NE(console_.find("E0001"), std::string::npos);
  std::string nested;
  for (int k = 0; k < 210; ++k) nested += "if(a) {\n";
  for (int k = 0; k < 210; ++k) nested += "}\n";
  Compile(nested);
  EXPECT_NE(console_.find("E0001"), std::string::npos);
}

TEST_F(SourceCompile, TraceOptionWritesEveryStep) {
  const std::string cod = Compile("x = 1;", "qBh");
  EXPECT_NE(cod.find("; INITIAL   @SF()@\n; ID = 006  @x@\n; ID = 000 \n"), std::string::npos) << cod;
  // The script's header block goes out with the first statement of its body.
  EXPECT_NE(cod.find("; INITIAL   @h=i@\n;====="), std::string::npos) << cod;
  EXPECT_NE(cod.find("; ID = 050  @x@\n; ID = 000 \n       PUINT    INT 1\n"), std::string::npos) << cod;
  // Each rule writes its own number.
  struct Case {
    const char* Source;
    const char* Step;
  };
  const Case cases[] = {
      {"x = t[1];", "; ID = 047  @h=h[x]@"},
      {"n[i] = 7;", "; ID = 054  @x@"},
      {"n[i] = \"s\";", "; ID = 055  @x@"},
      {"n[i] = 2.5;", "; ID = 056  @x@"},
      {"n[i] = a;", "; ID = 057  @x@"},
      {"n[1][i] = 7;", "; ID = 058  @x@"},
      {"n[1][i] = \"s\";", "; ID = 059  @x@"},
      {"n[1][i] = 2.5;", "; ID = 060  @x@"},
      {"n[1][i] = a;", "; ID = 061  @x@"},
      {"x = t[n[i]];", "; ID = 063  @h=h[x]@"},
      {"x = n[i] + 1;", "; ID = 064  @h=xoi@"},
      {"for(i = a + 1; i <= 9; i += 1) {\n}", "; ID = 085  @2(x;"},
      {"for(i = 0; i <= 9; i += 1) {\n}", "; ID = 086  @2(x;"},
      {"for(i = a; i <= 9; i += 1) {\n}", "; ID = 087  @2(x;"},
  };
  for (const Case& c : cases) {
    const std::string steps = Compile(c.Source, "qBh");
    EXPECT_NE(steps.find(c.Step), std::string::npos) << c.Source << "\n" << steps;
  }
}

// With option O each statement's code is followed by that statement's own text, and the texts of
// messages are the text of their statement alone.
TEST_F(SourceCompile, StatementTextsInCommentsAndMessages) {
  const std::string cod = Compile("x = 1;\n  a = 2;", "qBO");
  EXPECT_NE(cod.find("       PUINT    INT 1\n       POPV     HND <Basic.x>\n\t\t\t\t\t; x = 1;\n"), std::string::npos)
      << cod;
  EXPECT_NE(cod.find("       PUINT    INT 2\n       POPV     HND <Basic.a>\n\t\t\t\t\t;   a = 2;\n"), std::string::npos)
      << cod;
  Compile("x = 1;\n  a = 2;\nx = (a;", "qBO");
  EXPECT_NE(console_.find(zetra::Format("E0019 %-13s %5d: %-20s x = (a;: its ( and ), or [ and ], do not pair\n",
                                        "t.ccc", 16, "Sintax")),
            std::string::npos)
      << console_;
  // A code text over 2,500 characters passes the compiler's bound of texts.
  Compile("x = \"" + std::string(2490, 'a') + "\";");
  EXPECT_NE(console_.find(zetra::Format("E0001 %-13s %5d: %-20s x = \"aaa", "t.ccc", 14, "stack overflow")),
            std::string::npos)
      << console_;
  EXPECT_EQ(console_.find("E0011"), std::string::npos) << console_;
  // A text is quoted as its user wrote it, in the comment and in a message alike.
  EXPECT_NE(Compile("x = \"game\" ;", "qBO").find("\t\t\t\t\t; x = \"game\" ;\n"), std::string::npos);
  Compile("x = \"game\"  + ;");
  EXPECT_NE(console_.find(zetra::Format("E0022 %-13s %5d: %-20s x = \"game\" + ;: no statement", "t.ccc", 14,
                                        "Unknown expression")),
            std::string::npos)
      << console_;
}

// An operator of two characters is read as written: its characters parted by a blank or a line end
// are two operators, which no statement holds ("= =" is no "=="). A minus after "-=" stays its sign.
TEST_F(SourceCompile, OperatorsAreReadAsWritten) {
  for (const char* parted : {"x = = 5;", "x + = 1;", "x * = 2;", "if(a = = 1) {\n}", "if(a < = 1) {\n}",
                             "if(a ! = 1) {\n}", "x = a < < 2;", "x = a > > 2;", "x = a * * 2;", "x = a & & b;",
                             "x = a | | b;", "x =\n= 5;"}) {
    const std::string cod = Compile(parted);
    EXPECT_NE(console_.find("E0022"), std::string::npos) << parted << "\n" << console_;
    EXPECT_EQ(cod.find("#Script t.cpi"), std::string::npos) << parted << "\n" << cod;
  }
  EXPECT_NE(Compile("if(a == 1) {\n}").find("       PUSHV    HND <Basic.a>\n       PUINT    INT 1\n       LOGEQ\n"
                                            "       TBEQ     OF7 L0000"),
            std::string::npos);
  EXPECT_EQ(Statement("x *= 2;"),
            "       PUSHV    HND <Basic.x>\n       PUINT    INT 2\n       MUL\n       POPV     HND <Basic.x>");
  EXPECT_EQ(Statement("x -=  - 5;"),
            "       PUSHV    HND <Basic.x>\n       PUINT    INT 5\n       ADD\n       POPV     HND <Basic.x>");
}

// A word before "(" names the operator whose own name it is, or whose name the built-in compiler
// takes in lower case; a word that is only part of names is refused with them, and writes nothing.
TEST_F(SourceCompile, AnOperatorWordIsAnOperatorsName) {
  const struct {
    const char* Source;
    const char* Operator;  // the line of its code that names it
  } named[] = {
      {"x = max(a, b);", "MAX"},        {"x = peek(buf, 1);", "PEEK"}, {"x = chr$(a);", "CHR"},
      {"x = chr(a);", "CHR"},           {"x = frac(a);", "FRA"},       {"x = fra(a);", "FRA"},
      {"x = tg(a);", "TAN"},            {"x = tan(a);", "TAN"},        {"x = ln(a);", "LOG"},
      {"x = log(a);", "LOG10"},         {"x = log10(a);", "LOG10"},    {"x = itos(a);", "TOSTR"},
      {"x = HexToInt(t);", "HVAL"},     {"x = peeks(buf, 1);", "PEEKS"},
      {"poke(buf, 1, 2);", "POKE"},     {"pokes(buf, 1, 2);", "POKES"}, {"x = float(a);", "CFLT"},
      {"x = short(a);", "CSHT"},
  };
  for (const auto& n : named) {
    const std::string code = Statement(n.Source);
    EXPECT_NE(("\n" + code + "\n").find(std::string("\n       ") + n.Operator + "\n"), std::string::npos)
        << n.Source << "\n" << code;
  }
  const struct {
    const char* Source;
    const char* Message;
  } fragments[] = {
      {"x = ma(5, 6);", "ma is not an operator; operators named like it: max\n"},
      {"x = lo(a);", "lo is not an operator; operators named like it: float, log, log10\n"},
      {"x = MAX(a, b);", "MAX is not an operator; operators named like it: max\n"},
      {"x = pe(buf, 1);", "pe is not an operator; operators named like it: peek, peeks, peeki, peekb\n"},
  };
  for (const auto& f : fragments) {
    const std::string cod = Compile(f.Source);
    EXPECT_NE(console_.find(std::string("E0020 t.ccc            14: number of windows    ") + f.Message),
              std::string::npos)
        << f.Source << "\n" << console_;
    EXPECT_EQ(cod.find("POPV     HND <Basic.x>"), std::string::npos) << f.Source << "\n" << cod;
  }
}

// A real may begin with its point; it is the real of the usual spelling.
TEST_F(SourceCompile, ARealMayBeginWithItsPoint) {
  EXPECT_EQ(Statement("x = .5;"), "       PUDBL    DBL .5\n       POPV     HND <Basic.x>");
  EXPECT_EQ(Statement("x = -.5;"), "       PUDBL    DBL -.5\n       POPV     HND <Basic.x>");
  EXPECT_EQ(Statement("x = .5e-1;"), "       PUDBL    DBL .5e-1\n       POPV     HND <Basic.x>");
  EXPECT_EQ(Statement("x = .5E+1 + 1;"),
            "       PUDBL    DBL .5E+1\n       PUINT    INT 1\n       ADD\n       POPV     HND <Basic.x>");
}

// "else if" is not in the language: one error names it, and the else's block takes the if's } so
// that nothing after it is misread.
TEST_F(SourceCompile, ElseIfIsOneError) {
  const std::string cod = Compile("if(a) {\nx = 1;\n}\nelse if(b) {\nx = 2;\n}\nx = 3;");
  EXPECT_EQ(console_, "        t.ccc Analysis\n" +
                          zetra::Format("Error    E0019 %-13s %5d: %-20s else if: the language has no else if; write "
                                        "else { with the if inside it\n",
                                        "t.ccc", 17, "Sintax"))
      << console_;
  EXPECT_EQ(cod.find("#Script t.cpi"), std::string::npos) << cod;
}

// A block whose compile failed and that its braces never closed leaves nothing to the block after
// it: neither its own code nor a body that makes the next block's "// Source" line code.
TEST_F(SourceCompile, AFailedUnclosedBlockLeavesNothingToTheNext) {
  const std::string cod = Compile(
      "\tzz = 1;\n\tif(a) {\n\t\tx = 2;\n}\n\n#Script u.cpi()\n{\n// Source  vol/m/u.cpi\n#Volume vol\n#Module m\n"
      "#CRC32  00000000\n#ENDS   0\n\nDefault Basic\nPublic  Basic\n\tx = 3;");
  EXPECT_NE(console_.find("E0022"), std::string::npos) << console_;
  EXPECT_EQ(cod.find("t.cpi"), std::string::npos) << cod;
  EXPECT_EQ(cod.find("Source  vol/m/u.cpi"), std::string::npos) << cod;
  EXPECT_NE(cod.find("#Script u.cpi"), std::string::npos) << cod;
  EXPECT_NE(cod.find("PUINT    INT 3\n       POPV     HND <Basic.x>"), std::string::npos) << cod;
}

// Source and assembly listings that cannot be read (here a folder opened as a file) are reported
// and compile nothing.
TEST_F(SourceCompile, UnreadableListingsAreReported) {
  std::ostringstream out;
  zetra::RunContext run(out, zetra::Options::Parse(""), "vol", "t", FixedDate);
  std::FILE* folder = std::fopen(".", "rb");
  ASSERT_NE(folder, nullptr);
  zetra::ScriptFamily scripts;
  zetra::ListingFile cod;
  ASSERT_TRUE(cod.Create("t.cod"));
  scripts.CompileSource(run, folder, cod);
  scripts.CompileListing(run, folder);
  std::fclose(folder);
  EXPECT_EQ(run.Diag.ErrorCount, 2);
  EXPECT_NE(out.str().find("cannot read <t.ccc>"), std::string::npos) << out.str();
  EXPECT_NE(out.str().find("cannot read <t.cod>"), std::string::npos) << out.str();
}

}  // namespace
