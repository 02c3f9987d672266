// The source round trip (decompile, compile, assemble) of scripts that other compilers wrote: every
// instruction form either comes back as the same bytes or is refused with a message that names
// the construct and where it stands.
#include <gtest/gtest.h>

#include <cstdint>
#include <filesystem>
#include <functional>
#include <memory>
#include <span>
#include <string>
#include <vector>

#include "zetra/core/testing/ListingMeaning.h"
#include "zetra/script/ScriptFamily.h"
#include "zetra/script/testing/ScriptBuilder.h"
#include "zetra/script/testing/ClassPassStub.h"
#include "zetra/tests/RunFixture.h"

namespace fs = std::filesystem;

namespace {

enum : std::uint16_t {
  ENDS = 0,
  PUHND = 10,
  POPHDN = 14,
  IN1 = 39,
  PAMOV = 43,
  PATAB = 52,
  SWI = 55,
  TOVAL = 57,
  ADD = 100,
  SUB = 101,
  X_WINDOW_DELETE = 345,
  PUSHT = 4,
  PUINT = 5,
  PUFLT = 6,
  PUDBL = 7,
  PUSTR = 8,
  PUSHV = 11,
  POPV = 12,
  POP = 15,
  RET = 17,
  BRA = 18,
  TBEQ = 19,
  TBNE = 20,
  TBGT = 21,
  TBGE = 22,
  TBLT = 23,
  TBLE = 24,
  CBEQ = 25,
  CBNE = 26,
  CBGT = 27,
  CBGE = 28,
  CBLT = 29,
  CBLE = 30,
  PLOOP = 31,
  NEXT = 32,
  TLEQ = 33,
  TLNE = 34,
  TLGT = 35,
  TLGE = 36,
  TLLT = 37,
  TLLE = 38,
  PUADR = 9,
  DUP = 56,
};

// The class "Basic" with the variables x (int), y (int), r (double), s (string), n (an int array)
// and w (a TEXT array), entered whenever a run decompiles or compiles the classes.
class BasicClass : public zetra_test::ClassPassStub {
 public:
  void Decompile(zetra::RunContext& run) override { Enter(run); }
  void CompileListing(zetra::RunContext& run, std::FILE*) override { Enter(run); }

 private:
  static void Enter(zetra::RunContext& run) {
    run.Classes.Enter(run, zetra::ClassEntry{"Basic", "basic.cla", "basic", 1, {}, {}},
                      {{"x", 0x0200}, {"y", 0x0200}, {"r", 0x0300}, {"s", 0x0100}, {"n", 0x8200}, {"w", 0x8800}});
  }
};

struct RoundTripCase {
  const char* Name;
  std::function<void(zetra_test::ScriptBuilder&)> Body;
  std::function<void(zetra_test::ScriptBuilder&)> Expected = nullptr;  // when not the body's bytes
};

struct Outcome {
  std::string Console;            // every run's messages
  std::vector<std::uint8_t> Out;  // the rebuilt script, unpacked; empty when none was written
};

class SourceRoundTrip : public zetra_test::ScratchFolder {
 protected:
  static std::string Zetra(const std::string& options) {
    zetra::CodecSet codecs;
    codecs.Install(std::make_unique<BasicClass>());
    codecs.Install(std::make_unique<zetra::ScriptFamily>());
    return RunProgram(codecs, {"Zetra", "vol", options});
  }
  // Decompiles, compiles and assembles one script (with option `C`, so that it is written even
  // when it did not change).
  Outcome Run(const std::vector<std::uint8_t>& bytes) {
    fs::remove_all("vol");
    fs::remove_all("Nuevo");
    WriteFile("vol/basic/main.cpi", Packed(bytes));
    Outcome outcome;
    outcome.Console = Zetra("vqc");
    WriteText("vol.var", "");  // read by the build run, which then enters the class
    outcome.Console += Zetra("qB");
    outcome.Console += Zetra("qCsu");
    if (fs::exists("Nuevo/basic/main.cpi")) {
      const std::string text = ReadText("Nuevo/basic/main.cpi");
      outcome.Out.assign(text.begin(), text.end());
    }
    return outcome;
  }
  void ExpectSameBytes(std::span<const RoundTripCase> cases);
  // Builds `body` as the one script of a source listing and assembles it, written unpacked; the
  // script's bytes, empty (with a failure naming the body) when nothing was written.
  std::vector<std::uint8_t> BuiltFromSource(const std::string& body);
  // The messages of building `body` so (the script, if written, in Nuevo/basic/main.cpi).
  std::string BuildFromSource(const std::string& body);
};

// A script of `body` after a start that pushes x, ended by RET and ENDS.
std::vector<std::uint8_t> Script(const std::function<void(zetra_test::ScriptBuilder&)>& body) {
  zetra_test::ScriptBuilder s;
  s.Default("Basic").Class("Basic");
  body(s);
  s.Op(RET);
  s.Sht(ENDS, 0);
  return s.Bytes();
}

std::string SourceRoundTrip::BuildFromSource(const std::string& body) {
  fs::remove_all("Nuevo");
  WriteFile("vol/basic/main.cpi", Packed(Script([](zetra_test::ScriptBuilder&) {})));
  WriteText("vol.ccc",
            std::string("#Volume vol\n#Module basic\n\n\n#Script main.cpi()\n{\n#Volume vol\n#Module basic\n"
                        "#CRC32  00000000\n#ENDS   0\n\nDefault Basic\nPublic  Basic\n") +
                body + "\treturn;\n}\n");
  WriteText("vol.var", "");
  std::string built = Zetra("qB");
  return built + Zetra("qCsu");
}

std::vector<std::uint8_t> SourceRoundTrip::BuiltFromSource(const std::string& body) {
  const std::string built = BuildFromSource(body);
  const std::string text = ReadText("Nuevo/basic/main.cpi");
  EXPECT_FALSE(text.empty()) << body << built << ReadText("vol.cod");
  return std::vector<std::uint8_t>(text.begin(), text.end());
}

std::string Body(const std::string& listing) {
  const std::size_t from = listing.find("#ENDS");
  return listing.substr(from == std::string::npos ? 0 : from, 1500);
}

// if(...) { y = 1; } skipped by `branch`: a test of x, or a compare of x with 2.
std::function<void(zetra_test::ScriptBuilder&)> SkippedBlock(std::uint16_t branch) {
  return [branch](zetra_test::ScriptBuilder& s) {
    s.Hnd(PUSHV, 0, 0);
    if (branch >= CBEQ) s.Int(PUINT, 2);
    s.Branch(branch, s.Next() + 3);
    s.Int(PUINT, 1);
    s.Hnd(POPV, 0, 1);
  };
}

const RoundTripCase kBranchCases[] = {
    {"TBEQ", SkippedBlock(TBEQ)}, {"TBNE", SkippedBlock(TBNE)}, {"TBGT", SkippedBlock(TBGT)},
    {"TBGE", SkippedBlock(TBGE)}, {"TBLT", SkippedBlock(TBLT)}, {"TBLE", SkippedBlock(TBLE)},
    {"CBEQ", SkippedBlock(CBEQ)}, {"CBNE", SkippedBlock(CBNE)}, {"CBGT", SkippedBlock(CBGT)},
    {"CBGE", SkippedBlock(CBGE)}, {"CBLT", SkippedBlock(CBLT)}, {"CBLE", SkippedBlock(CBLE)},
};

// for(i = 0; i ? 9; i += step) { y = 1; } as the compiler lays it out, ending in `test`.
std::function<void(zetra_test::ScriptBuilder&)> CountedLoop(std::uint16_t test, std::int16_t step) {
  return [test, step](zetra_test::ScriptBuilder& s) {
    s.Int(PUINT, 9);
    s.Op(DUP);
    s.Int(PUINT, 0);
    s.Op(DUP);
    s.Hnd(POPV, 0, 0);
    const int first = s.Next();
    s.Branch(CBLT, first + 9);
    s.Branch(PLOOP, first + 2);
    s.Int(PUINT, 1);
    s.Hnd(POPV, 0, 1);
    s.Hnd(PUADR, 0, 0);
    if (step > 0)
      s.Sht(PUSHT, step);
    else
      s.Int(PUINT, step);  // the compiler's own form of a negative step
    s.Op(NEXT);
    s.Op(test);
    s.Branch(BRA, first + 10);
    s.Op(POP);
  };
}

const RoundTripCase kLoopCases[] = {
    {"TLEQ up", CountedLoop(TLEQ, 1)},    {"TLNE up", CountedLoop(TLNE, 1)},    {"TLGT up", CountedLoop(TLGT, 1)},
    {"TLGE up", CountedLoop(TLGE, 1)},    {"TLLT up", CountedLoop(TLLT, 1)},    {"TLLE up", CountedLoop(TLLE, 1)},
    {"TLEQ down", CountedLoop(TLEQ, -1)}, {"TLNE down", CountedLoop(TLNE, -1)}, {"TLGT down", CountedLoop(TLGT, -1)},
    {"TLGE down", CountedLoop(TLGE, -1)}, {"TLLT down", CountedLoop(TLLT, -1)}, {"TLLE down", CountedLoop(TLLE, -1)},
    {"TLGT down 2", CountedLoop(TLGT, -2)}, {"TLLT down 2", CountedLoop(TLLT, -2)},
};

// Every case comes back as the same bytes, without a message.
void SourceRoundTrip::ExpectSameBytes(std::span<const RoundTripCase> cases) {
  for (const RoundTripCase& c : cases) {
    const std::vector<std::uint8_t> bytes = Script(c.Body);
    const Outcome outcome = Run(bytes);
    EXPECT_EQ(outcome.Console.find("Error "), std::string::npos) << c.Name << "\n" << outcome.Console;
    EXPECT_EQ(outcome.Out, c.Expected ? Script(c.Expected) : bytes)
        << c.Name << "\n"
        << outcome.Console << Body(ReadText("vol.ccc")) << Body(ReadText("vol.cod"));
  }
}

// The test of a counted loop reads back as the comparison it stands for, either way of counting.
TEST_F(SourceRoundTrip, CountedLoopsKeepTheirTest) { ExpectSameBytes(kLoopCases); }

// An if skipped by any test-and-branch or compare-and-branch keeps its condition and its branch.
TEST_F(SourceRoundTrip, IfBlocksKeepTheirBranch) { ExpectSameBytes(kBranchCases); }

}  // namespace

namespace {

// r = value; with the value pushed by PUDBL or PUFLT (both hold a double).
std::function<void(zetra_test::ScriptBuilder&)> RealAssignment(std::uint16_t push, double value) {
  return [push, value](zetra_test::ScriptBuilder& s) {
    s.Dbl(push, value);
    s.Hnd(POPV, 0, 2);
  };
}

const RoundTripCase kRealCases[] = {
    {"3.14159265", RealAssignment(PUDBL, 3.14159265)},
    {"1e-07", RealAssignment(PUDBL, 0.0000001)},
    {"5e-07", RealAssignment(PUDBL, 5e-7)},
    {"1/3", RealAssignment(PUDBL, 1.0 / 3.0)},
    {"smallest denormal", RealAssignment(PUDBL, 5e-324)},
    {"1e300", RealAssignment(PUDBL, 1e300)},
    {"2.5", RealAssignment(PUDBL, 2.5)},
    {"-2.5", RealAssignment(PUDBL, -2.5)},
    {"-0.0", RealAssignment(PUDBL, -0.0)},
    {"float 0.1", RealAssignment(PUFLT, 0.1), RealAssignment(PUDBL, 0.1)},
    {"float 1/3", RealAssignment(PUFLT, 1.0 / 3.0), RealAssignment(PUDBL, 1.0 / 3.0)},
};

// A real comes back bit for bit, whatever its digits (a float push may come back as a double push).
TEST_F(SourceRoundTrip, RealsKeepEveryBit) { ExpectSameBytes(kRealCases); }

}  // namespace

namespace {

// s = text; the whole text of a string operand.
std::function<void(zetra_test::ScriptBuilder&)> StringAssignment(std::string text) {
  return [text](zetra_test::ScriptBuilder& s) {
    s.Str(PUSTR, text);
    s.Hnd(POPV, 0, 3);
  };
}

std::string EveryByte() {
  std::string text;
  for (int c = 0; c < 256; ++c) text += static_cast<char>(c);
  return text;
}

const RoundTripCase kStringCases[] = {
    {"backslash n", StringAssignment("a\\nb")},
    {"backslash f", StringAssignment("a\\fb")},
    {"backslash 0x41", StringAssignment("\\0x41\\0x4")},
    {"lone backslashes", StringAssignment("\\\\ \\x \\0 \\")},
    {"backslash before an escaped byte", StringAssignment("\\\\n \\\n \\> \\\" \\\x01")},
    {"backslash last", StringAssignment("end\\")},
    {"zero byte", StringAssignment(std::string("a\0b", 3))},
    {"CR TAB and control bytes", StringAssignment("\r\t\x01\x1F\x7F")},
    {"line feed and >", StringAssignment("\n>")},
    {"double quote", StringAssignment("say \"hi\"")},
    {"every byte", StringAssignment(EveryByte())},
    {"2,000 bytes", StringAssignment(std::string(2000, 'z'))},
};

// Every byte of a string comes back, through the escapes both listings write and read.
TEST_F(SourceRoundTrip, StringsKeepEveryByte) { ExpectSameBytes(kStringCases); }

// A text longer than the listings hold is refused by name with its code offset, not cut.
TEST_F(SourceRoundTrip, StringsTooLongAreRefused) {
  const Outcome outcome = Run(Script(StringAssignment(std::string(2600, 'z'))));
  EXPECT_NE(outcome.Console.find("STR of 2600 bytes in the instruction at code offset 0x0000"), std::string::npos)
      << outcome.Console;
}

}  // namespace

namespace {

// Scripts as Zetra's own compiler lays them out.
const char* const kOwnSources[] = {
    "while(x) {\n\tif(y) {\n\t\tbreak;\n\t}\n\tcontinue;\n}\n",
    "for(x = 0; x <= 9; x += 1) {\n\tif(y) {\n\t\tbreak;\n\t}\n\tcontinue;\n}\n",
    "do {\n\tx += 1;\n} while(!x);\n",
    "switch(x) {\ncase 3: y = 1;\ndefault: y = 2;\n}\n",
    "if(x == 1) {\n\ty = 1;\n} else {\n\ty = 2;\n}\n",
    "switch(x) {\n}\n",
    "switch(x) {\n// first\ncase 3:\n\t// then\n\ty = 1;\n}\n",
    "Videotext_putc(ABS(4294967295));\n",
    "y = ent(x);\n",
    "X_Set_Drawing_Att((x + 1), &n[1][2], &n[3]);\n",
};

// What Zetra compiles comes back from its own listings as the same bytes.
TEST_F(SourceRoundTrip, OwnLoopsSwitchesAndJumpsComeBack) {
  for (const char* body : kOwnSources) {
    const std::vector<std::uint8_t> bytes = BuiltFromSource(body);
    if (bytes.empty()) continue;
    const Outcome outcome = Run(bytes);
    EXPECT_EQ(outcome.Console.find("Error "), std::string::npos) << body << outcome.Console;
    EXPECT_EQ(outcome.Out, bytes) << body << outcome.Console << Body(ReadText("vol.ccc")) << Body(ReadText("vol.cod"));
  }
}

}  // namespace

namespace {

// The operators without a source form are refused by name and code offset.
TEST_F(SourceRoundTrip, OperatorsWithoutSourceAreRefused) {
  const std::pair<std::uint16_t, const char*> operators[] = {{167, "VCSPARAM"},    {168, "OPENSTREAM"},
                                                             {169, "CLOSESTREAM"}, {170, "NEXTOBJECT"},
                                                             {171, "MAPSTREAM"},   {172, "CALLCIL"}};
  for (const auto& [number, mnemonic] : operators) {
    const Outcome outcome = Run(Script([number = number](zetra_test::ScriptBuilder& s) {
      s.Hnd(PUSHV, 0, 0);
      s.Op(number);
      s.Hnd(POPV, 0, 1);
    }));
    EXPECT_NE(outcome.Console.find(std::string(mnemonic) + " in the instruction at code offset 0x0008"),
              std::string::npos)
        << outcome.Console;
  }
}

}  // namespace

namespace {

// do { y = 1; } while(x); as the compiler lays it out: tested at its end, going on with TLNE.
void DoWhile(zetra_test::ScriptBuilder& s) {
  s.Sht(PUSHT, 0);
  s.Branch(PLOOP, s.Next() + 1);
  s.Int(PUINT, 1);
  s.Hnd(POPV, 0, 1);
  s.Hnd(PUSHV, 0, 0);
  s.Op(TLNE);
}

const RoundTripCase kEndTestedCases[] = {{"do while TLNE", DoWhile}};

// A loop tested at its end that goes on while its condition holds keeps its test.
TEST_F(SourceRoundTrip, LoopsTestedAtTheirEndKeepTheirTest) { ExpectSameBytes(kEndTestedCases); }

// A loop whose test fits no loop of its head's kind has no source form: it is refused with the
// test and its code offset. A loop tested at its head ending in TLEQ; a counted loop's head whose
// test follows no step.
TEST_F(SourceRoundTrip, LoopsWithoutASourceFormAreRefused) {
  // Plain function pointers: a std::function in this table makes GCC 12 warn falsely.
  struct RefusedLoop {
    const char* Name;
    void (*Body)(zetra_test::ScriptBuilder&);
    const char* Message;
  };
  const RefusedLoop cases[] = {
      {"while TLEQ",
        [](zetra_test::ScriptBuilder& s) {
          s.Sht(PUSHT, 0);
          const int head = s.Next();
          s.Branch(PLOOP, head + 2);
          s.Branch(BRA, head + 4);
          s.Int(PUINT, 1);
          s.Hnd(POPV, 0, 1);
          s.Hnd(PUSHV, 0, 0);
          s.Op(TLEQ);
        },
       "TLEQ in the instruction at code offset 0x0024"},
      {"counted head, TLNE without a step",
        [](zetra_test::ScriptBuilder& s) {
          s.Int(PUINT, 9);
          s.Op(DUP);
          s.Int(PUINT, 0);
          s.Op(DUP);
          s.Hnd(POPV, 0, 0);
          s.Branch(PLOOP, s.Next() + 1);
          s.Hnd(PUSHV, 0, 0);
          s.Op(TLNE);
          s.Op(POP);
        },
       "TLNE in the instruction at code offset 0x0024"},
  };
  for (const RefusedLoop& c : cases) {
    const Outcome outcome = Run(Script(c.Body));
    EXPECT_NE(outcome.Console.find("E0003"), std::string::npos) << c.Name << "\n" << outcome.Console;
    EXPECT_NE(outcome.Console.find(c.Message), std::string::npos) << c.Name << "\n" << outcome.Console;
  }
}

}  // namespace

namespace {

// Scripts whose source gives other code back: once rebuilt from it with no message, now refused
// by name and code offset, and never rebuilt. Each is what a round trip changed.
const std::pair<RoundTripCase, const char*> kUnfaithfulCases[] = {
    {{"PUADR becomes PUSHV",
      [](zetra_test::ScriptBuilder& s) {
        s.Hnd(PUADR, 0, 0);
        s.Hnd(POPV, 0, 1);
      }},
     "instruction 1 at code offset 0x0000: PUADR HND <Basic.x> comes back as PUSHV HND <Basic.x>"},
    {{"PUHND becomes PUSHV",
      [](zetra_test::ScriptBuilder& s) {
        s.Hnd(PUHND, 0, 0);
        s.Hnd(POPV, 0, 1);
      }},
     "instruction 1 at code offset 0x0000: PUHND"},
    {{"POPHDN becomes POPADR",
      [](zetra_test::ScriptBuilder& s) {
        s.Int(PUINT, 5);
        s.Hnd(PUSHV, 0, 0);
        s.Hnd(IN1, 0, 4);
        s.Op(POPHDN);
      }},
     "instruction 4 at code offset 0x0018: POPHDN comes back as POPADR"},
    {{"IN1 of an int array gains a TOVAL",
      [](zetra_test::ScriptBuilder& s) {
        s.Hnd(PUSHV, 0, 0);
        s.Hnd(IN1, 0, 4);
        s.Hnd(POPV, 0, 1);
      }},
     "instruction 3 at code offset 0x0010: POPV HND <Basic.y> comes back as TOVAL"},
    {{"IN1 of a TEXT array loses its TOVAL",
      [](zetra_test::ScriptBuilder& s) {
        s.Hnd(PUSHV, 0, 0);
        s.Hnd(IN1, 0, 5);
        s.Op(TOVAL);
        s.Hnd(POPV, 0, 3);
      }},
     "instruction 3 at code offset 0x0010: TOVAL comes back as POPV"},
    {{"SWI is dropped",
      [](zetra_test::ScriptBuilder& s) {
        s.Hnd(PUSHV, 0, 0);
        s.Hnd(PUSHV, 0, 1);
        s.Op(SWI);
        s.Op(SUB);
        s.Hnd(POPV, 0, 0);
      }},
     "instruction 2 at code offset 0x0008: PUSHV HND <Basic.y> comes back as POPV HND <Basic.x>"},
    {{"DUP becomes a second PUSHV",
      [](zetra_test::ScriptBuilder& s) {
        s.Hnd(PUSHV, 0, 0);
        s.Op(DUP);
        s.Op(ADD);
        s.Hnd(POPV, 0, 1);
      }},
     "instruction 2 at code offset 0x0008: DUP comes back as PUSHV HND <Basic.x>"},
    {{"PATAB becomes PAVAL",
      [](zetra_test::ScriptBuilder& s) {
        s.Hnd(PATAB, 0, 0);
        s.Op(X_WINDOW_DELETE);
      }},
     "instruction 1 at code offset 0x0000: PATAB HND <Basic.x> comes back as PAVAL"},
    {{"PAMOV word 7 is dropped",
      [](zetra_test::ScriptBuilder& s) {
        s.Hnd(PUSHV, 0, 0);
        s.Sht(PAMOV, 7);
        s.Op(X_WINDOW_DELETE);
      }},
     "instruction 1 at code offset 0x0000: PUSHV HND <Basic.x> comes back as PAVAL SHT 0 HND <Basic.x>"},
    {{"PUINT and PAMOV become PAINT",
      [](zetra_test::ScriptBuilder& s) {
        s.Int(PUINT, 5);
        s.Sht(PAMOV, 0);
        s.Op(X_WINDOW_DELETE);
      }},
     "instruction 1 at code offset 0x0000: PUINT INT 0x5 comes back as PAINT INT 0x5"},
};

// A script whose source gives other code back is refused with error E0038 naming the first
// instruction that differs and its code offset; no compile of its block rebuilds it.
TEST_F(SourceRoundTrip, SourcesThatGiveOtherCodeBackAreRefusedNotRebuilt) {
  for (const auto& [c, message] : kUnfaithfulCases) {
    const Outcome outcome = Run(Script(c.Body));
    EXPECT_TRUE(outcome.Out.empty()) << c.Name << "\n" << outcome.Console << Body(ReadText("vol.ccc"));
    EXPECT_NE(outcome.Console.find("E0038 vol.ccc"), std::string::npos) << c.Name << "\n" << outcome.Console;
    EXPECT_NE(outcome.Console.find(message), std::string::npos) << c.Name << "\n" << outcome.Console;
  }
}

}  // namespace

namespace {

// The block of a refused script ends with its mark. A build leaves the block out while the text
// above the mark is the one the decompile wrote, and refuses it with E0038 once that text is
// edited. It checks each block against the script it names in the volume, so a block whose mark
// the user took out is refused all the same, with the reason alone: no message of a text the
// decompile wrote, not the user.
TEST_F(SourceRoundTrip, ABuildTakesNothingBackFromAMarkedBlock) {
  fs::remove_all("vol");
  WriteFile("vol/basic/main.cpi", Packed(Script(kUnfaithfulCases[0].first.Body)));
  Zetra("vqc");
  WriteText("vol.var", "");
  const std::string listing = ReadText("vol.ccc");
  const std::size_t mark = listing.find("\n//#Refused ");
  ASSERT_NE(mark, std::string::npos) << listing;
  EXPECT_NE(listing.find("\n} // End", mark), std::string::npos) << listing;

  std::string console = Zetra("qB");
  EXPECT_EQ(console.find("Error "), std::string::npos) << console;
  EXPECT_EQ(ReadText("vol.cod").find("#Script main.cpi"), std::string::npos) << ReadText("vol.cod");

  std::string edited = listing;
  const std::size_t statement = edited.find("Basic.y = Basic.x;");
  ASSERT_NE(statement, std::string::npos) << listing;
  edited.replace(statement, 18, "Basic.y = Basic.x + 1;");
  WriteText("vol.ccc", edited);
  console = Zetra("qB");
  EXPECT_NE(console.find("E0038 vol.ccc"), std::string::npos) << console;
  EXPECT_NE(console.find("main.cpi: its source does not give its code back (instruction 1 at code offset 0x0000"),
            std::string::npos)
      << console;
  EXPECT_EQ(ReadText("vol.cod").find("#Script main.cpi"), std::string::npos);
}

TEST_F(SourceRoundTrip, ABuildRefusesAnUnfaithfulBlockWithoutItsMark) {
  for (const auto& [c, message] : kUnfaithfulCases) {
    fs::remove_all("vol");
    WriteFile("vol/basic/main.cpi", Packed(Script(c.Body)));
    Zetra("vqc");
    WriteText("vol.var", "");
    std::string listing = ReadText("vol.ccc");
    const std::size_t mark = listing.find("\n//#Refused ");
    ASSERT_NE(mark, std::string::npos) << c.Name << "\n" << listing;
    listing.erase(mark + 1, listing.find('\n', mark + 1) - mark);
    WriteText("vol.ccc", listing);
    const std::string console = Zetra("qB");
    EXPECT_NE(console.find("E0038 vol.ccc"), std::string::npos) << c.Name << "\n" << console;
    EXPECT_NE(console.find("main.cpi: its source does not give its code back (" + std::string(message)),
              std::string::npos)
        << c.Name << "\n" << console;
    EXPECT_NE(console.find("  1 Errors"), std::string::npos) << c.Name << "\n" << console;
    EXPECT_EQ(ReadText("vol.cod").find("#Script main.cpi"), std::string::npos) << c.Name;
  }
}

}  // namespace

namespace {

// Blocks written as the decompile writes them: a switch nested in an if, an else, each loop and
// another switch's case, with statements after it; comments first under a case label and under
// default, and one above a label. Each is built, and listed again as written, line for line: the
// statements after a nested switch keep their indentation, and a comment stays where it stands.
TEST_F(SourceRoundTrip, NestedSwitchesAndCommentsUnderLabelsListAsWritten) {
  const std::string inner =
      "switch(Basic.y) {\n\t\tcase 0x1:\n\t\t\tBasic.x = 0x2;\n\t\tdefault:\n\t\t\tBasic.x = 0x5;\n"
      "\t\t}\n\t\tBasic.x = 0x3;\n";
  const std::string bodies[] = {
      "\tif(Basic.x) {\n\t\t" + inner + "\t}\n\tBasic.x = 0x4;\n",
      "\tif(Basic.x) {\n\t\tBasic.y = 0x1;\n\t}\n\telse {\n\t\t" + inner + "\t}\n\tBasic.x = 0x4;\n",
      "\twhile(Basic.x) {\n\t\t" + inner + "\t}\n\tBasic.x = 0x4;\n",
      "\tfor(Basic.r = 0x0; Basic.r <= 0x9; Basic.r += 0x1) {\n\t\t" + inner + "\t}\n\tBasic.x = 0x4;\n",
      "\tdo {\n\t\t" + inner + "\t} while(Basic.x);\n\tBasic.x = 0x4;\n",
      "\tswitch(Basic.x) {\n\tcase 0x1:\n\t\tswitch(Basic.y) {\n\t\tcase 0x2:\n\t\t\tBasic.x = 0x2;\n\t\t}\n"
      "\t\tBasic.x = 0x3;\n\tcase 0x7:\n\t\tBasic.x = 0x8;\n\tdefault:\n\t\tBasic.x = 0x9;\n\t}\n\tBasic.x = 0x4;\n",
      "\tswitch(Basic.x) {\n\tcase 0x3:\n\t\t// under the label\n\t\tBasic.y = 0x1;\n\t\t// above the label\n"
      "\tcase 0x4:\n\tdefault:\n\t\t// under default\n\t\tBasic.y = 0x2;\n\t}\n",
  };
  for (const std::string& body : bodies) {
    const std::vector<std::uint8_t> bytes = BuiltFromSource(body);
    if (bytes.empty()) continue;
    const Outcome outcome = Run(bytes);
    EXPECT_EQ(outcome.Console.find("Error "), std::string::npos) << body << outcome.Console;
    EXPECT_EQ(outcome.Out, bytes) << body << outcome.Console;
    const std::string listed = ReadText("vol.ccc");
    const std::size_t from = listed.find("Public  Basic\n") + 14;
    EXPECT_EQ(listed.substr(from, listed.find("} // End") - from), body + "\treturn;\n");
  }
}

}  // namespace

namespace {

// The loop test a built script repeats its counted loop by: the instruction after the one NEXT
// that ends the loop's step (0 when none is found).
int LoopTestIn(const std::vector<std::uint8_t>& bytes) {
  int test = 0;
  for (std::size_t k = 0; k + 3 < bytes.size(); ++k)
    if (bytes[k] == 0 && bytes[k + 1] == NEXT && bytes[k + 2] == 0 && bytes[k + 3] >= TLEQ && bytes[k + 3] <= TLLE)
      test = bytes[k + 3];
  return test;
}

// The for header of a listing's block, "" when it holds none.
std::string ForLine(const std::string& listing) {
  const std::size_t at = listing.find("\tfor(");
  return at == std::string::npos ? std::string() : listing.substr(at + 1, listing.find('\n', at) - at - 1);
}

// A for loop of every relation with steps of every sign and size: its code repeats the loop by
// the test that holds while the relation written holds (as the tables' loop tests are read), and
// it lists back with that relation and a step that adds the same, written as the number it is,
// building to the same bytes. A step of a variable counts up. A new loop whose step counts down
// is refused by name: its code enters it only when the start is not above the limit (a stored
// one, unedited, comes back as it is: CountedLoopsKeepTheirTest).
TEST_F(SourceRoundTrip, ForLoopsTestTheRelationWrittenWhateverTheStep) {
  const char* const relations[] = {"<", "<=", ">", ">=", "!=", "=="};
  const char* const steps[] = {"+= 0x1",     "+= 0x2",    "+= -1",      "+= -2",         "-= 0x1",    "-= 0x2",
                               "+= -0x8000", "+= 0x8000", "-= 0x12345", "+= 0xFFFFFFFE", "+= (-0x3)", "+= Basic.y"};
  for (const char* relation : relations)
    for (const char* step : steps) {
      const std::string header =
          std::string("for(Basic.x = 0x5; Basic.x ") + relation + " 0x1; Basic.x " + step + ") {";
      const std::optional<zetra_test::ForHeader> typed = zetra_test::ForHeaderOf(header);
      ASSERT_TRUE(typed) << header;
      const std::string body = "\t" + header + "\n\t\tBasic.y = 0x1;\n\t}\n";
      if (typed->Step && *typed->Step < 0) {
        // Entered only when the start is not above the limit: a new one is refused by name.
        const std::string console = BuildFromSource(body);
        EXPECT_NE(console.find("E0040"), std::string::npos) << header << console;
        EXPECT_NE(console.find(header + "` counts down"), std::string::npos) << header << console;
        EXPECT_FALSE(fs::exists("Nuevo/basic/main.cpi")) << header << console;
        continue;
      }
      const std::vector<std::uint8_t> bytes = BuiltFromSource(body);
      if (bytes.empty()) continue;
      EXPECT_EQ(LoopTestIn(bytes), zetra_test::LoopTestOf(relation, false)) << header;
      const Outcome outcome = Run(bytes);
      EXPECT_EQ(outcome.Console.find("Error "), std::string::npos) << header << outcome.Console;
      EXPECT_EQ(outcome.Out, bytes) << header << outcome.Console;
      const std::string listed = ForLine(ReadText("vol.ccc"));
      const std::optional<zetra_test::ForHeader> back = zetra_test::ForHeaderOf(listed);
      ASSERT_TRUE(back) << header << "\n" << listed;
      EXPECT_EQ(back->Relation, relation) << header << "\n" << listed;
      EXPECT_EQ(back->Step, typed->Step) << header << "\n" << listed;
      EXPECT_EQ(back->StepAsRead, back->Step) << header << "\n" << listed;
      if (!typed->Step) EXPECT_NE(listed.find("+= Basic.y)"), std::string::npos) << listed;
    }
}

}  // namespace
