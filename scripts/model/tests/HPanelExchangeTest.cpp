// The exchange with the HPanel tool, headless: export into the tool's
// folder, the stand-in tool program (tests/HPanelStandIn.cpp) making its
// result there, and the import with a stand-in for the compiler.
#include <gtest/gtest.h>

#include "base/files/SafeFile.h"
#include "base/testing/RunProgram.h"
#include "base/testing/TestDir.h"
#include "base/text/TextLines.h"
#include "scripts/model/HPanelExchange.h"

namespace vespera {
namespace {

namespace fs = std::filesystem;

const std::string S(1, kExchangeSeparator);

std::string Read(const fs::path& p) {
  std::string bytes;
  ReadWholeFile(p, bytes);
  return bytes;
}

// ASSERT_TRUE inside a void helper returns only from the helper, so a failed write marks the test
// failed but the test body goes on.
void Write(const fs::path& p, const std::string& bytes) { ASSERT_TRUE(WriteFileReplacing(p, bytes)); }

// Compiles by writing the bytes it is given as B_4.cpu; reloads by taking
// the compiled exchange text as the new B_4.isc.
class StandInCompiler : public ExchangeCompiler {
 public:
  // Whatever Compile writes as B_4.cpu. When produces is false, Compile writes nothing but still
  // returns true and reports "0 Errors", so the exchange has to notice on its own that no new
  // compiled file appeared.
  std::string output = "NEWCODE";
  bool produces = true;
  bool Compile(TMHWScript& script, const fs::path& workDir) override {
    // Keeps the tool's result text so that Reload can hand it back as B_4.isc. An empty
    // compiledText afterwards shows that Compile was never called.
    compiledText = Read(workDir / (script.Name + "_4.isu"));
    if (produces) Write(workDir / (script.Name + "_4.cpu"), output);
    script.Messages = {"  0 Errors"};
    return true;
  }
  bool Reload(TMHWScript& script, const fs::path& workDir) override {
    // Taken at reload time. The round trip expects "NEWCODE" here, which proves that the .cpu had
    // already replaced the .cpz before Reload ran.
    reloadedScript = Read(workDir / (script.Name + script.Ext));
    Write(workDir / (script.Name + "_4.isc"), compiledText);
    return true;
  }
  std::string compiledText, reloadedScript;
};

class HPanelExchangeTest : public ::testing::Test {
 protected:
  void SetUp() override {
    fs::create_directories(work);
    fs::create_directories(tool);
    script.Name = "main";
    script.Ext = ".cpz";
    // Fields open and close with S. The code field spans the two "old code" lines, and the
    // separators around it are split across lines.
    script.Source = {"QSCRPT C:\\OLD\\main_4.isc" + S, S + "f1" + S, S + "OLDPROG" + S, "SCRATT SCRIPT 1",
                     S + "f3" + S, S + "OldClass" + S, S + "OldName" + S, S + "old code 1", "old code 2" + S,
                     "METHODE SCRIPT 1", S + "tail" + S};
    // Written with CRLF line ends. The export is expected to send this file to the tool with LF
    // ends and marks appended.
    Write(work / "gen_.cla", "X\r\nCLAATT SCRIPT 1\r\nNEXT\r\nZ\r\n");
    Write(work / "main.cpz", "OLD");
    // A file the export never sent; the import must leave it in the tool's folder.
    Write(tool / "keep.txt", "the user's");
  }

  TestDir dir{"hpanel"};
  fs::path work = dir.path() / "work";
  fs::path tool = dir.path() / "tool";
  // The prefix replaces the stored path. For example, "QSCRPT C:\OLD\main_4.isc" is sent as
  // "QSCRPTHP::WORK:main_4.isc", and the field "OLDPROG" becomes "HP::WORK:main_4".
  HPanelPlace place{tool, "HP::WORK:"};
  TMHWScript script;
  ExchangeFields edited{"Gen", "Main2", {"a = 1;", "b = 2;"}};
  HPanelExchange exchange{work};
};

TEST_F(HPanelExchangeTest, ExportToolImportRoundTrip) {
  for (int round = 0; round < 2; ++round) {  // a second export completes nothing twice
    const ExchangeOutcome out = exchange.Export(script, edited, place);
    ASSERT_TRUE(out.Done) << out.Text;
  }
  // The class and name fields take the edited values. The code lines are joined by "\n", and the
  // closing S sits on its own line. Each SCRATT or METHODE line gets its marks appended once, even
  // after two exports.
  EXPECT_EQ(Read(tool / "main_4.isc"), "QSCRPTHP::WORK:main_4.isc" + S + "\n" + S + "f1" + S + "\n" + S +
                                           "HP::WORK:main_4" + S + "\nSCRATT SCRIPT 1 1 BDBC\n" + S + "f3" + S +
                                           "\n" + S + "Gen" + S + "\n" + S + "Main2" + S + "\n" + S +
                                           "a = 1;\nb = 2;\n" + S + "\nMETHODE SCRIPT 1 1 BD\n" + S + "tail" + S +
                                           "\n");
  EXPECT_EQ(Read(tool / "gen_.cla"), "X\nCLAATT SCRIPT 1 1 BBCBbCCb\nNEXT 1 BBBCCCCCCCCC\nZ\n");
  EXPECT_EQ(script.Source[3], "SCRATT SCRIPT 1 1 BDBC");

  const ProgramRun run = RunProgram(HPANEL_STANDIN_PATH, {tool.string(), "main"}, dir.path() / "out.txt",
                                    dir.path() / "err.txt");
  ASSERT_EQ(run.status, 0) << run.err;

  StandInCompiler compiler;
  const ExchangeOutcome in = exchange.Import(script, compiler, place);
  ASSERT_TRUE(in.Done) << in.Text;
  // The compiled script took the place of the ".cpz" file before the reload.
  EXPECT_EQ(compiler.reloadedScript, "NEWCODE");
  EXPECT_EQ(Read(work / "main.cpz"), "NEWCODE");
  EXPECT_FALSE(fs::exists(work / "main_4.cpu"));
  // The tool's inserted line lands before the line that holds the closing separator alone, so the
  // code field ends with "COMPILED_BY_TOOL;" followed by an empty line.
  EXPECT_EQ(ReadExchangeFields(script.Source),
            (ExchangeFields{"Gen", "Main2", {"a = 1;", "b = 2;", "COMPILED_BY_TOOL;", ""}}));
  // Only the files the export sent left the tool's folder.
  EXPECT_TRUE(fs::exists(tool / "keep.txt"));
  // The tool's own result stays in its folder; only the sent .isc and .cla files are removed.
  EXPECT_TRUE(fs::exists(tool / "main_4.isu"));
  EXPECT_FALSE(fs::exists(tool / "main_4.isc"));
  EXPECT_FALSE(fs::exists(tool / "gen_.cla"));
}

TEST_F(HPanelExchangeTest, AnEmptySettingRefusesBothWaysAndChangesNothing) {
  const auto before = script.Source;
  StandInCompiler compiler;
  // Each place leaves one part empty: first the folder, then the prefix.
  for (const HPanelPlace& p : {HPanelPlace{"", "HP::WORK:"}, HPanelPlace{tool, ""}}) {
    const ExchangeOutcome out = exchange.Export(script, edited, p);
    EXPECT_FALSE(out.Done);
    EXPECT_NE(out.Text.find("not set"), std::string::npos) << out.Text;
    EXPECT_FALSE(exchange.Import(script, compiler, p).Done);
  }
  EXPECT_EQ(script.Source, before);
  EXPECT_FALSE(fs::exists(work / "main_4.isc"));
  EXPECT_EQ(Read(work / "main.cpz"), "OLD");
}

TEST_F(HPanelExchangeTest, AnImportWithoutTheToolsResultChangesNothing) {
  StandInCompiler compiler;
  const ExchangeOutcome out = exchange.Import(script, compiler, place);
  EXPECT_FALSE(out.Done);
  // With no main_4.isu in the tool folder, the import stops before compiling.
  EXPECT_EQ(out.MessageId, 523);
  EXPECT_EQ(Read(work / "main.cpz"), "OLD");
  EXPECT_TRUE(compiler.compiledText.empty());
}

TEST_F(HPanelExchangeTest, TheScriptIsReplacedOnlyByANewlyCompiledOne) {
  Write(tool / "main_4.isu", "text\n");
  // A .cpu left over from an earlier run must not be taken as the new compilation.
  Write(work / "main_4.cpu", "STALE");  // left by an earlier run
  StandInCompiler compiler;
  compiler.produces = false;
  const auto before = script.Source;
  const ExchangeOutcome out = exchange.Import(script, compiler, place);
  EXPECT_FALSE(out.Done);
  EXPECT_EQ(Read(work / "main.cpz"), "OLD");
  EXPECT_EQ(script.Source, before);
}

TEST_F(HPanelExchangeTest, FilesThatCouldNotBeSentAreNamed) {
  // Writing the class file fails because a folder takes its name. The script's exchange text is
  // still sent.
  fs::create_directories(tool / "gen_.cla");  // a folder where the class file should go
  const ExchangeOutcome out = exchange.Export(script, edited, place);
  EXPECT_FALSE(out.Done);
  EXPECT_EQ(out.NotSent, std::vector<std::string>{"gen_.cla"});
  EXPECT_NE(out.Text.find("gen_.cla"), std::string::npos);
  EXPECT_TRUE(fs::exists(tool / "main_4.isc"));
}

TEST(HPanelExchangeFields, ACodeFieldOnOneLineIsSkippedAloneByTheExport) {
  const std::vector<std::string> lines = {"HEADER", S + "1" + S, S + "2" + S, S + "3" + S, S + "DC" + S,
                                          S + "SN" + S, S + "x = 1;" + S, "y;" + S};
  // The editor reads on to the next line that closes the field.
  EXPECT_EQ(ReadExchangeFields(lines), (ExchangeFields{"DC", "SN", {"x = 1;" + S, "y;"}}));
  TestDir d("hpanel-one");
  fs::create_directories(d.path() / "tool");
  TMHWScript script;
  script.Name = "s";
  script.Source = lines;
  const ExchangeOutcome out =
      HPanelExchange(d.path()).Export(script, {"DC", "SN", {"z;"}}, {d.path() / "tool", "P:"});
  ASSERT_TRUE(out.Done) << out.Text;
  const auto text = SplitLines(Read(d.path() / "tool" / "s_4.isc"));
  ASSERT_EQ(text.size(), 9u);
  EXPECT_EQ(text[6], S + "z;");
  EXPECT_EQ(text[7], S);
  EXPECT_EQ(text[8], "y;" + S);
}

}  // namespace
}  // namespace vespera
