// The jobs of the built-in compiler headless, on the generated image.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <string>

#include "base/files/SafeFile.h"
#include "base/messages/LangMessages.h"
#include "base/messages/MessageIds.h"
#include "base/messages/Prompter.h"
#include "base/tables/InstructionTable.h"
#include "base/tables/VariableTypes.h"
#include "base/testing/TestDir.h"
#include "firmware/testing/TreeFixture.h"
#include "firmware/tree/TreeHelpers.h"
#include "shell/core/BuiltinJobs.h"
#include "objects/model/PackedNode.h"
#include "scripts/model/Decompiler.h"
#include "scripts/model/ScriptObject.h"
#include "scripts/model/testing/JobImage.h"
#include "scripts/model/testing/ScriptTree.h"
#include "zetra/script/testing/ScriptBuilder.h"
#include "shell/core/tests/JobTesting.h"

namespace vespera::shell {
namespace {

namespace fs = std::filesystem;
using namespace job_testing;

class BuiltinJobsTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ResetInstructionTable();
    ASSERT_TRUE(LoadInstructionTable(VESPERA_TEST_SOURCE_DIR "/data/INIs/asm_inst.ini").ok);
    LoadVariableTypes(VESPERA_TEST_SOURCE_DIR "/data/INIs/Var.ini");
  }
  TestDir dir{"builtinjobs"};
  TTreeModel tree;
  TTreeNode* root = BuildJobImage(tree, JobImageShape{.textsStored = true});
  const std::vector<std::pair<std::string, std::string>> original = StoredObjects(tree);
  RecordingHost host;
  JobLog log;
  JobContext job{tree, host, log};
  ScriptedPrompter prompter;
  ScopedPrompter installed{&prompter};

  std::vector<std::string> Changed() const {
    std::vector<std::string> out;
    const auto now = StoredObjects(tree);
    for (const auto& entry : now) {
      auto it = std::find_if(original.begin(), original.end(), [&](const auto& o) { return o.first == entry.first; });
      if (it == original.end() || it->second != entry.second) out.push_back(entry.first);
    }
    return out;
  }
};

std::string ReadText(const fs::path& p) {
  std::string s;
  ReadWholeFile(p, s);
  return s;
}

std::vector<std::string> ChildNames(const TTreeNode* node) {
  std::vector<std::string> out;
  for (const TTreeNode* c = node->GetFirstChild(); c; c = c->GetNextSibling()) out.push_back(c->Text());
  return out;
}

int CountLines(const std::vector<std::string>& lines, const std::string& head) {
  return static_cast<int>(
      std::count_if(lines.begin(), lines.end(), [&](const std::string& l) { return l.rfind(head, 0) == 0; }));
}

// The scripts of the image as the built-in compiler writes their decompiled
// source without comments (but those whose source it cannot express): the
// image's scripts are Zetra's, whose decompiled source need not compile
// back to them.
void ToBuiltinForm(TTreeModel& tree) {
  TTreeNode* root = tree.GetFirstNode();
  for (TTreeNode* m = root->GetFirstChild(); m; m = m->GetNextSibling())
    for (TTreeNode* node = m->GetFirstChild(); node; node = node->GetNextSibling()) {
      if (!IsScriptNodeName(node->Text())) continue;
      auto script = TMHWScript::Create(node, false, nullptr);
      ASSERT_TRUE(script);
      if (!Decompile(*script, DecompileOptions{}) || script->SourceRefused) continue;
      const CompileOutcome out = CompileScript(node, script->Name, script->Source, TCompileMode::WithoutComments);
      ASSERT_FALSE(out.Assembled.Bytes.empty()) << node->Text();
      ASSERT_TRUE(AssignPacked(*node->Data(), out.Assembled.Bytes));
    }
}

TEST_F(BuiltinJobsTest, JobsFourToSevenLeaveAnUntouchedImageAsItIs) {
  ToBuiltinForm(tree);
  const auto before = StoredObjects(tree);
  host.modified = false;
  for (auto mode : {TCompileMode::Normal, TCompileMode::WithoutComments, TCompileMode::WithoutTraces}) {
    EXPECT_EQ(RecompileAllScripts(job, mode, true), 0);
    // (s003 hands values to a call the table gives none, which its source
    // says as the call's arguments.)
    EXPECT_EQ(CountLines(log.Lines(), "Script: "), 8) << ::testing::PrintToString(log.Lines());
    EXPECT_EQ(CountLines(log.Lines(), "  0 Errors"), 8);
    EXPECT_EQ(CountLines(log.Lines(), "s003.cpi: left as it was"), 0);
  }
  EXPECT_EQ(StoredObjects(tree), before);
  EXPECT_FALSE(host.modified);

  const std::vector<std::string> listing = DecompileAllScripts(job, true);
  EXPECT_EQ(CountLines(listing, std::string(41, '-')), 8);
  EXPECT_EQ(CountLines(listing, "#Script s003("), 1);
  EXPECT_EQ(listing[1], "Directory: mod0");
  EXPECT_EQ(listing[2], "Script: s000.cpi");
  EXPECT_EQ(CountLines(log.Lines(), "Script: "), 8);
  EXPECT_EQ(StoredObjects(tree), before);
  EXPECT_FALSE(host.progress.empty());
  EXPECT_EQ(host.progress.back(), "");
}

TEST_F(BuiltinJobsTest, RecompileAllLeavesANewScriptAndOneItWouldChangeAsTheyAre) {
  TTreeNode* module = NodeAt(tree, "mod0", "s000.cpi")->Parent();
  // A new script as the new-object command makes it: 19 zero bytes.
  script_testing::PackedFile(tree, module, "new.cpi", std::vector<std::uint8_t>(19, 0));
  // A script of another compiler: a JSR whose word its source cannot
  // express is left as it is, with what and where in the log.
  zetra_test::ScriptBuilder b;
  b.Default("Basic").Class("Basic");
  b.Str(8, "other");
  b.Sht(16, 5);
  b.Sht(0, 0);
  script_testing::PackedFile(tree, module, "jsr.cpi", b.Bytes());
  // One whose source compiles to other code: bytes after its end.
  zetra_test::ScriptBuilder f;
  f.Default("Basic").Class("Basic");
  f.Int(5, 3);      // PUINT
  f.Hnd(12, 0, 0);  // POPV
  f.Sht(0, 0);
  auto tailed = f.Bytes();
  tailed.insert(tailed.end(), {0x12, 0x34});
  script_testing::PackedFile(tree, module, "foreign.cpi", tailed);
  const auto before = StoredObjects(tree);
  ASSERT_EQ(std::count_if(before.begin(), before.end(),
                          [](const auto& o) {
                            return o.first == "mod0/new.cpi" || o.first == "mod0/jsr.cpi" ||
                                   o.first == "mod0/foreign.cpi";
                          }),
            3);
  host.modified = false;
  EXPECT_EQ(RecompileAllScripts(job, TCompileMode::Normal, true), 0);
  EXPECT_TRUE(StoredObjects(tree) == before);
  EXPECT_FALSE(host.modified);
  const auto& lines = log.Lines();
  EXPECT_TRUE(std::any_of(lines.begin(), lines.end(), [](const std::string& l) {
    return l.rfind("jsr.cpi: left as it was: its source cannot express JSR at code offset 0x000A: the word 0x0005", 0) == 0;
  })) << ::testing::PrintToString(lines);
  EXPECT_TRUE(HasLine(lines,
                      "foreign.cpi: left as it was: its source compiles to other code: instruction 4 at code "
                      "offset 0x0014, \"bytes after ENDS\", becomes \"(end of the script)\", at the end of the "
                      "script"))
      << ::testing::PrintToString(lines);
}

TEST_F(BuiltinJobsTest, StopEndsTheWalkAfterTheCurrentScript) {
  host.onPump = [&] {
    if (HasLine(log.Lines(), "Script: ")) log.RequestStop();
  };
  const std::vector<std::string> listing = DecompileAllScripts(job, true);
  EXPECT_EQ(CountLines(listing, "Script: "), 1);
  EXPECT_TRUE(HasLine(log.Lines(), "Stopped"));

  // Every script in the built-in form, the first with a comment that
  // compiling without comments takes out: the walk stops after it.
  ToBuiltinForm(tree);
  TTreeNode* first = NodeAt(tree, "mod0", "s000.cpi");
  const CompileOutcome commented = CompileScript(
      first, "s000",
      {"#Script s000()", "{", "#Default Class Basic", "#Public Class Basic", "// a note", "Basic.COUNT = 1;", "}"});
  ASSERT_TRUE(AssignPacked(*first->Data(), commented.Assembled.Bytes));
  const auto before = StoredObjects(tree);
  log.ResetStop();
  EXPECT_EQ(RecompileAllScripts(job, TCompileMode::WithoutComments, true), 1);
  const auto after = StoredObjects(tree);
  ASSERT_EQ(after.size(), before.size());
  for (std::size_t k = 0; k < after.size(); ++k)
    EXPECT_EQ(after[k].second != before[k].second, after[k].first == "mod0/s000.cpi") << after[k].first;
  EXPECT_TRUE(host.modified);
}

// A script an editor window has open is left to the editor, whose own
// store would overwrite the job's: the log names it where it stands and
// at the end.
TEST_F(BuiltinJobsTest, RecompileAllLeavesTheScriptsOfOpenEditorsAlone) {
  ToBuiltinForm(tree);
  // Two scripts with a comment that compiling without comments takes out; one is open.
  const char* names[] = {"s000.cpi", "s001.cpi"};
  for (const char* name : names) {
    TTreeNode* node = NodeAt(tree, name == names[0] ? "mod0" : "mod1", name);
    ASSERT_NE(node, nullptr) << name;
    const std::string base = std::string(name).substr(0, 4);
    const CompileOutcome commented = CompileScript(
        node, base, {"#Script " + base + "()", "{", "#Default Class Basic", "#Public Class Basic", "// a note",
                     "Basic.COUNT = 1;", "}"});
    ASSERT_FALSE(commented.Assembled.Bytes.empty()) << commented.Messages.front();
    ASSERT_TRUE(AssignPacked(*node->Data(), commented.Assembled.Bytes));
  }
  TTreeNode* open = NodeAt(tree, "mod1", "s001.cpi");
  host.inUse.insert(open);
  const auto before = StoredObjects(tree);
  EXPECT_EQ(RecompileAllScripts(job, TCompileMode::WithoutComments, true), 1);
  const auto after = StoredObjects(tree);
  ASSERT_EQ(after.size(), before.size());
  for (std::size_t k = 0; k < after.size(); ++k)
    EXPECT_EQ(after[k].second != before[k].second, after[k].first == "mod0/s000.cpi") << after[k].first;
  EXPECT_TRUE(HasLine(log.Lines(), "mod1:s001.cpi: left as it was: an editor window is open on it"))
      << ::testing::PrintToString(log.Lines());
  ASSERT_FALSE(log.Lines().empty());
  EXPECT_EQ(log.Lines().back(), "Not recompiled, an editor window is open on them: mod1:s001.cpi");
  EXPECT_EQ(CountLines(log.Lines(), "Script: s001.cpi"), 0);
}

TEST_F(BuiltinJobsTest, ExtractAllCodeWritesTheFourReports) {
  ASSERT_TRUE(ExtractAllCode(tree, dir.path(), true, nullptr));
  EXPECT_EQ(ReadText(dir.path() / "Applications.txt"), "");
  const std::string classes = ReadText(dir.path() / "Classes.txt");
  EXPECT_NE(classes.find("Class name: Class003\r\n"), std::string::npos);
  const std::string scripts = ReadText(dir.path() / "Scripts.txt");
  EXPECT_NE(scripts.find("Script: s007.cpi\r\n\r\n#Script s007("), std::string::npos);
  EXPECT_NE(ReadText(dir.path() / "PCode.txt").find("Script: s007.cpi\r\n"), std::string::npos);

  std::string error;
  EXPECT_FALSE(ExtractAllCode(tree, dir.path() / "missing", true, &error));
  EXPECT_NE(error.find("Applications.txt"), std::string::npos);
}

TEST_F(BuiltinJobsTest, ExtractAndDecompileWritesSourcesAndPassesOverFoldersThatExist) {
  // An upper-case name is a script for the whole-image jobs, not for this command.
  const TTreeNode* s001 = NodeAt(tree, "mod1", "s001.cpi");
  ui::testing::File(tree, s001->Parent(), "MENU.CPZ",
                    std::vector<std::uint8_t>(s001->Data()->data(), s001->Data()->data() + s001->Data()->Size),
                    kTypeScript);
  ExtractAndDecompile(job, root, dir.path(), true);
  const fs::path image = dir.path() / "genimage";
  EXPECT_EQ(ReadText(image / "mod1" / "s001.cpi").rfind("#Script s001(", 0), 0u);
  EXPECT_TRUE(fs::exists(image / "mod3" / "s007.cpi"));
  EXPECT_FALSE(fs::exists(image / "mod1" / "MENU.CPZ"));
  EXPECT_FALSE(fs::exists(image / "mod1" / "logo.imz"));
  EXPECT_TRUE(fs::is_directory(image / "basic"));
  EXPECT_EQ(CountLines(DecompileAllScripts(job, true), "Script: MENU.CPZ"), 1);

  log.Clear();
  fs::remove(image / "mod1" / "s001.cpi");
  ExtractAndDecompile(job, NodeAt(tree, "mod1", "s001.cpi")->Parent(), image, true);
  EXPECT_TRUE(HasLine(log.Lines(), "Passed over, the folder exists: " + (image / "mod1").string()));
  EXPECT_FALSE(fs::exists(image / "mod1" / "s001.cpi"));

  // A folder that cannot be made: error box 557, nothing else.
  ASSERT_TRUE(WriteFileReplacing(dir.path() / "file", "x"));
  ExtractAndDecompile(job, NodeAt(tree, "mod2", "s002.cpi")->Parent(), dir.path() / "file", true);
  EXPECT_EQ(prompter.LastMessageId(), kMsgCannotCreateDirectory);
}

// Two scripts of one folder whose names meet on disk are written under the
// names the extraction of files gives them (ChildDiskNames), each its own
// source, the renaming logged.
TEST_F(BuiltinJobsTest, ExtractAndDecompileGivesScriptsOfOneNameFilesOfTheirOwn) {
  const TTreeNode* s001 = NodeAt(tree, "mod1", "s001.cpi");
  const TTreeNode* s002 = NodeAt(tree, "mod2", "s002.cpi");
  ui::testing::File(tree, s001->Parent(), "s001.cpi",
                    std::vector<std::uint8_t>(s002->Data()->data(), s002->Data()->data() + s002->Data()->Size),
                    kTypeScript);
  ExtractAndDecompile(job, s001->Parent(), dir.path(), true);
  const fs::path mod1 = dir.path() / "mod1";
  EXPECT_EQ(ReadText(mod1 / "s001.cpi").rfind("#Script s001(", 0), 0u);
  // The second holds s002's code: a source of its own, not the first one's.
  ASSERT_TRUE(fs::exists(mod1 / "s001~2.cpi"));
  EXPECT_NE(ReadText(mod1 / "s001~2.cpi"), ReadText(mod1 / "s001.cpi"));
  EXPECT_TRUE(HasLine(log.Lines(),
                      "Written under another name, as another of its folder has its name: s001.cpi as s001~2.cpi"));
}

class ImportTest : public BuiltinJobsTest {
 protected:
  void SetUp() override {
    BuiltinJobsTest::SetUp();
    // The source of s001, as the user would have it on disk.
    ExtractAndDecompile(job, NodeAt(tree, "mod1", "s001.cpi"), dir.path(), true);
    good = dir.path() / "s001.cpi";
    ASSERT_TRUE(fs::exists(good));
    bad = dir.path() / "bad.cpi";
    ASSERT_TRUE(WriteFileReplacing(bad, "#Script bad()\r\n{\r\n\tNo_Such_Call(;\r\n}\r\n"));
    log.Clear();
  }
  // The good source under the script name `name`, as file `file`.
  void WriteSource(const fs::path& file, const std::string& name) {
    std::string text = ReadText(good);
    text.replace(0, std::string("#Script s001").size(), "#Script " + name);
    fs::create_directories(file.parent_path());
    ASSERT_TRUE(WriteFileReplacing(file, text));
  }
  fs::path good, bad;
  ImportOptions options;
  ImportAnswers answers;
};

TEST_F(ImportTest, AGoodFileBecomesAScriptAndABadOrUnreadableOneChangesNothing) {
  TTreeNode* mod2 = NodeAt(tree, "mod2", "s002.cpi")->Parent();
  const fs::path renamed = dir.path() / "Imported Script.TXT";
  WriteSource(renamed, "imported");
  options.lowercase = true;
  ImportAndCompileFile(job, renamed, mod2, options, answers);
  // Cut to 8.3, lower-cased, and given the image's script extension, in front of the module's files.
  ASSERT_EQ(ChildNames(mod2).front(), "imported.cpi");
  EXPECT_EQ(mod2->GetFirstChild()->ImageIndex, kTypeScript);
  EXPECT_EQ(StoredObjects(tree).size(), original.size() + 1);
  EXPECT_TRUE(host.modified);
  EXPECT_EQ(Changed(), std::vector<std::string>{"mod2/imported.cpi"});

  host.modified = false;
  const auto children = ChildNames(mod2);
  ImportAndCompileFile(job, bad, mod2, options, answers);
  ImportAndCompileFile(job, dir.path() / "missing.cpi", mod2, options, answers);
  EXPECT_EQ(ChildNames(mod2), children);
  EXPECT_FALSE(host.modified);
  EXPECT_TRUE(HasLine(log.Lines(), "Not imported, it does not compile: " + bad.string()));
  EXPECT_TRUE(HasLine(log.Lines(), "Not imported, cannot read " + (dir.path() / "missing.cpi").string()));
  EXPECT_TRUE(HasLine(log.Lines(), "Error"));  // the compiler's messages
  EXPECT_TRUE(prompter.asked.empty());
}

TEST_F(ImportTest, ASourceWhoseScriptReadsBackOtherwiseIsNotImported) {
  TTreeNode* mod2 = NodeAt(tree, "mod2", "s002.cpi")->Parent();
  std::string text = ReadText(good);
  text.replace(0, std::string("#Script s001").size(), "#Script wide");
  // A number wider than the 32 bits an operand holds.
  const std::size_t at = text.find(" = 0x");
  ASSERT_NE(at, std::string::npos);
  text.replace(at, 5, " = 0x123456789 + 0x");
  const fs::path file = dir.path() / "wide.cpi";
  ASSERT_TRUE(WriteFileReplacing(file, text));
  const auto children = ChildNames(mod2);
  ImportAndCompileFile(job, file, mod2, options, answers);
  EXPECT_EQ(ChildNames(mod2), children);
  EXPECT_FALSE(host.modified);
  // The compiler names the number and its source line.
  EXPECT_TRUE(HasLine(log.Lines(), "Number Too Large: 0x123456789 is not a number from -0x80000000 to 0xFFFFFFFF"));
  EXPECT_TRUE(HasLine(log.Lines(), "Not imported, it does not compile: " + file.string()));
}

TEST_F(ImportTest, AClashAsksAndAnOpenScriptIsLeftAlone) {
  TTreeNode* s001 = NodeAt(tree, "mod1", "s001.cpi");
  TTreeNode* s005 = NodeAt(tree, "mod1", "s005.cpi");
  // The same name in another module is no clash.
  const fs::path other = dir.path() / "sub" / "s002.cpi";
  WriteSource(other, "s002");

  prompter.answers = {Answer::No};
  ImportAndCompileFile(job, good, s005, options, answers);  // a file selected: its siblings clash
  ASSERT_EQ(prompter.asked.size(), 1u);
  EXPECT_EQ(prompter.asked[0].text, Msg(kMsgAlreadyThere) + " mod1:s001.cpi\r\n" + Msg(kMsgReplaceIt));
  EXPECT_TRUE(Changed().empty());

  host.inUse.insert(s001);
  ImportAndCompileFile(job, good, s005, options, answers);
  EXPECT_EQ(prompter.asked.size(), 1u);
  EXPECT_TRUE(HasLine(log.Lines(), "Not imported, an editor window is open on mod1:s001.cpi"));
  EXPECT_TRUE(Changed().empty());

  // s001 with bytes after its end does not compile back from its
  // decompiled source: the import cannot carry it, and says so.
  host.inUse.clear();
  auto tailed = *UnpackedNodeBytes(s001);
  tailed.insert(tailed.end(), {0x12, 0x34});
  ASSERT_TRUE(AssignPacked(*s001->Data(), tailed));
  const auto withTail = StoredObjects(tree);
  prompter.answers = {Answer::YesToAll};
  ImportAndCompileFile(job, good, s005, options, answers);
  ImportAndCompileFile(job, other, s005, options, answers);  // new in mod1, after s005
  EXPECT_EQ(prompter.asked.size(), 2u);
  EXPECT_TRUE(answers.yesToAll);
  EXPECT_EQ(ChildNames(s005->Parent()), (std::vector<std::string>{"s001.cpi", "s005.cpi", "s002.cpi", "logo.imz"}));
  const auto imported = StoredObjects(tree);
  for (const auto& object : imported) {
    const auto was =
        std::find_if(withTail.begin(), withTail.end(), [&](const auto& o) { return o.first == object.first; });
    if (was != withTail.end()) {
      EXPECT_EQ(was->second, object.second) << object.first;
    }
  }
  EXPECT_EQ(imported.size(), withTail.size() + 1);
  EXPECT_TRUE(HasLine(log.Lines(),
                      "Not imported, the script stays as it was: s001.cpi: its source compiles to other code: "
                      "instruction "))
      << ::testing::PrintToString(log.Lines());

  // In the built-in form it is carried: the file is an edit of its source.
  ToBuiltinForm(tree);
  const auto before = StoredObjects(tree);
  std::string edited = ReadText(good);
  const std::size_t at = edited.find(" = 0x");
  ASSERT_NE(at, std::string::npos);
  edited.replace(at, 5, " = 0x7 + 0x");
  const fs::path changed = dir.path() / "s001.cpi";
  ASSERT_TRUE(WriteFileReplacing(changed, edited));
  ImportAndCompileFile(job, changed, s005, options, answers);
  const auto after = StoredObjects(tree);
  for (std::size_t k = 0; k < after.size(); ++k)
    EXPECT_EQ(after[k].second != before[k].second, after[k].first == "mod1/s001.cpi") << after[k].first;
}

TEST_F(ImportTest, ModulesComeInByFolderAndNewScriptsGoInFront) {
  const fs::path folder = dir.path() / "modules";
  for (const char* name : {"a", "b", "c"}) WriteSource(folder / "newmod" / (std::string(name) + ".cpi"), name);
  WriteSource(folder / "newmod" / "d.CPI", "d");  // the folder import takes exact ".cpi" and ".cpz"
  WriteSource(folder / "mod0" / "x.cpz", "x");
  WriteSource(folder / ".hidden" / "h.cpi", "h");
  ImportAndCompileModules(job, folder, options, answers);
  const TTreeNode* added = root->GetLastChild();
  EXPECT_EQ(added->Text(), "newmod");
  EXPECT_EQ(ChildNames(added), (std::vector<std::string>{"c.cpi", "b.cpi", "a.cpi"}));
  EXPECT_EQ(ChildNames(NodeAt(tree, "mod0", "menu.cla")->Parent()).front(), "x.cpi");
  EXPECT_EQ(root->Count(), 6);
}

}  // namespace
}  // namespace vespera::shell
