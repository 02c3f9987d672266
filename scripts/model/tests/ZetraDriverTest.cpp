// The Zetra driver of the script object (compiler kind 4): with the real
// Zetra built beside the tests, and with scripted runs for what Zetra would
// not do.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "base/files/SafeFile.h"
#include "base/messages/MessageIds.h"
#include "base/messages/Prompter.h"
#include "base/testing/ScriptedChildRunner.h"
#include "base/testing/SpawnChildRunner.h"
#include "base/testing/TestDir.h"
#include "base/tables/InstructionTable.h"
#include "firmware/pack/Pack.h"
#include "firmware/tree/TreeHelpers.h"
#include "objects/model/Panel.h"
#include "scripts/model/ScriptEditing.h"
#include "scripts/model/ZetraDriver.h"
#include "scripts/model/testing/JobImage.h"
#include "scripts/model/testing/ScriptTree.h"
#include "zetra/script/testing/ScriptBuilder.h"

namespace vespera {
namespace {

namespace fs = std::filesystem;
using namespace job_testing;

std::string Stored(const TTreeNode* node) {
  return std::string(reinterpret_cast<const char*>(node->Data()->data()), node->Data()->Size);
}

bool Contains(const std::vector<std::string>& lines, const std::string& text) {
  for (const std::string& l : lines)
    if (l.find(text) != std::string::npos) return true;
  return false;
}

// The instruction table, which the store check reads scripts with.
bool LoadTables() {
  ResetInstructionTable();
  return LoadInstructionTable(VESPERA_TEST_SOURCE_DIR "/data/INIs/asm_inst.ini").ok;
}

class ZetraDriverTest : public ::testing::Test {
 protected:
  bool tables = LoadTables();
  TestDir dir{"zetradriver"};
  TTreeModel tree;
  TTreeNode* root = BuildJobImage(tree);
  TTreeNode* node = NodeAt(tree, "mod1", "s001.cpi");
  ZetraSetup setup{ZetraProgram(), dir.path() / "Ses0"};
  SpawnChildRunner runner;
  ScriptedPrompter prompter;
  ScopedPrompter installed{&prompter};

  std::unique_ptr<TMHWScript> Script() { return TMHWScript::Create(node, true, nullptr); }
};

TEST_F(ZetraDriverTest, DecompilesInAWorkFolderOfItsOwnWithTheScriptsObjects) {
  auto script = Script();
  ZetraDriver driver(setup, runner);
  ASSERT_TRUE(driver.Run(*script, true, ZetraMode::Decompile)) << script->Messages.back();
  EXPECT_EQ(driver.WorkDir(), setup.SessionFolder / "s001~0" / "s001");
  for (const char* object : {"mod1/s001.cpi", "basic/basic.cla", "mod0/menu.cla"})
    EXPECT_TRUE(fs::exists(driver.WorkDir() / object)) << object;
  EXPECT_TRUE(Contains(script->Source, "#Script s001.cpi("));
  EXPECT_FALSE(script->PCode.empty());
  EXPECT_EQ(ZetraErrorCount(script->Messages), 0);
  // A second run keeps the folder; another driver of the same name gets the next one.
  ASSERT_TRUE(driver.Run(*script, true, ZetraMode::Decompile));
  EXPECT_EQ(driver.WorkDir(), setup.SessionFolder / "s001~0" / "s001");
  ZetraDriver other(setup, runner);
  ASSERT_TRUE(other.Run(*script, true, ZetraMode::Decompile));
  EXPECT_EQ(other.WorkDir(), setup.SessionFolder / "s001~1" / "s001");
  EXPECT_TRUE(prompter.asked.empty());
}

TEST_F(ZetraDriverTest, CompileAndStoreReplaceTheNodeWithTheRebuiltScript) {
  auto script = Script();
  ZetraDriver driver(setup, runner);
  ASSERT_TRUE(driver.Run(*script, true, ZetraMode::Decompile));
  const std::string before = Stored(node);
  std::vector<std::string> lines = script->Source;
  ASSERT_TRUE(AddOneToFirstConstant(lines));
  ASSERT_TRUE(driver.Compile(*script, lines, TCompileMode::Normal));
  EXPECT_EQ(ZetraErrorCount(script->Messages), 0);
  std::string error;
  ASSERT_TRUE(driver.StoreBack(*script, true, &error)) << error;
  EXPECT_NE(Stored(node), before);
  EXPECT_TRUE(Contains(script->Messages, "s001.cpi modificado"));
  EXPECT_TRUE(Contains(script->Source, "1 + 0x"));  // decompiled again from the node

  // Storing again without a change leaves the node as it is.
  const std::string stored = Stored(node);
  ASSERT_TRUE(driver.Compile(*script, script->Source, TCompileMode::Normal));
  ASSERT_TRUE(driver.StoreBack(*script, true, &error)) << error;
  EXPECT_EQ(Stored(node), stored);
}

// Zetra quotes a name with a blank in the header of a script's block ("#Script \"my menu.cpi\"(",
// "#Module \"mod 1\""): the store finds the block by those names and takes the edit back.
TEST_F(ZetraDriverTest, AScriptWhoseNamesZetraQuotesIsStoredFromItsEdit) {
  node->SetText("my menu.cpi");
  node->Parent()->SetText("mod 1");
  auto script = Script();
  ZetraDriver driver(setup, runner);
  ASSERT_TRUE(driver.Run(*script, true, ZetraMode::Decompile)) << script->Messages.back();
  EXPECT_TRUE(Contains(script->Source, "#Script \"my menu.cpi\"("));
  EXPECT_TRUE(Contains(script->Source, "#Module \"mod 1\""));
  const std::string before = Stored(node);
  std::vector<std::string> lines = script->Source;
  ASSERT_TRUE(AddOneToFirstConstant(lines));
  ASSERT_TRUE(driver.Compile(*script, lines, TCompileMode::Normal));
  EXPECT_EQ(ZetraErrorCount(script->Messages), 0);
  std::string error;
  ASSERT_TRUE(driver.StoreBack(*script, true, &error)) << error;
  EXPECT_NE(Stored(node), before);
  EXPECT_TRUE(Contains(script->Source, "1 + 0x"));
}

// The script's panel, stored by the panel editor while an element held a text of a language the
// panel leaves out (the editor counts it in the text size it stores), goes to Zetra with the
// script: it lists without an error, and a script edit is stored with the panel as it was.
TEST_F(ZetraDriverTest, APanelTheEditorStoredWithATextItLeavesOutDoesNotFailTheScriptsRuns) {
  TMHWPanel panel;
  panel.FileName = "s001.pan";
  for (const std::uint8_t type : {kPanbox, kTextBox}) {
    TElemento e;
    TMHWPanel::InitElement(e, 0, type);
    e.X2 = type == kPanbox ? 700 : 200;
    e.Y2 = type == kPanbox ? 500 : 60;
    panel.Elements.push_back(e);
  }
  panel.Elements[1].Texts[0] = "Main menu";
  panel.Elements[1].Texts[2] = "Hauptmenu";  // language 2 is not in the mask
  panel.FontNames = {"Arial"};
  std::string error;
  const auto bytes = panel.Serialize(&error);
  ASSERT_TRUE(bytes) << error;
  const TTreeNode* panelNode = script_testing::PackedFile(tree, node->Parent(), "s001.pan", *bytes);
  const std::string storedPanel = Stored(panelNode);

  auto script = Script();
  ZetraDriver driver(setup, runner);
  ASSERT_TRUE(driver.Run(*script, true, ZetraMode::Decompile)) << script->Messages.back();
  EXPECT_TRUE(fs::exists(driver.WorkDir() / "mod1" / "s001.pan"));
  EXPECT_EQ(ZetraErrorCount(script->Messages), 0) << script->Messages.back();
  std::vector<std::string> lines = script->Source;
  ASSERT_TRUE(AddOneToFirstConstant(lines));
  ASSERT_TRUE(driver.Compile(*script, lines, TCompileMode::Normal));
  EXPECT_EQ(ZetraErrorCount(script->Messages), 0);
  ASSERT_TRUE(driver.StoreBack(*script, true, &error)) << error;
  EXPECT_TRUE(Contains(script->Source, "1 + 0x"));
  EXPECT_EQ(Stored(panelNode), storedPanel);
}

// A text that holds no source of the script (an empty one too, which is
// a text compiled, not "nothing compiled") or text outside it compiles to
// an error naming its line, so the editor never offers to store it, and
// the store refuses it with the same reason; the node keeps its script.
TEST_F(ZetraDriverTest, ATextWithoutTheScriptOrBesideItCompilesToAnErrorAndIsNotStored) {
  auto script = Script();
  ZetraDriver driver(setup, runner);
  ASSERT_TRUE(driver.Run(*script, true, ZetraMode::Decompile));
  const std::string before = Stored(node);
  const std::vector<std::string> shown = script->Source;
  std::vector<std::string> commented = shown;
  commented.push_back("// later");
  struct Case {
    const char* what;
    std::vector<std::string> text;
    int line;
    std::string told;
  };
  const std::vector<Case> cases = {
      {"an empty text", {}, 1, "the text holds no source of the script s001.cpi"},
      {"blank lines", {"", "  "}, 1, "the text holds no source of the script s001.cpi"},
      {"a comment alone", {"// Basic.TOTAL = 9;"}, 1, "the text holds no source of the script s001.cpi"},
      {"a comment after the end", commented, static_cast<int>(commented.size()),
       "\"// later\", stands outside the source of the script s001.cpi"},
  };
  for (const Case& c : cases) {
    driver.Compile(*script, c.text, TCompileMode::Normal);
    ASSERT_FALSE(script->Messages.empty()) << c.what;
    const std::string& last = script->Messages.back();
    EXPECT_EQ(last.rfind("Error Message, Line " + std::to_string(c.line) + ":  The text cannot be stored: ", 0), 0u)
        << c.what << ": " << last;
    EXPECT_NE(last.find(c.told), std::string::npos) << c.what << ": " << last;
    EXPECT_EQ(CompileReportsNoErrors(script->Messages), false) << c.what;
    EXPECT_EQ(MessageLineNumber(last), c.line) << c.what;
    std::string error;
    EXPECT_FALSE(driver.StoreBack(*script, true, &error)) << c.what;
    EXPECT_NE(error.find(c.told), std::string::npos) << c.what << ": " << error;
    EXPECT_EQ(Stored(node), before) << c.what;
  }
  // The script's text alone compiles clean.
  ASSERT_TRUE(driver.Compile(*script, shown, TCompileMode::Normal));
  EXPECT_EQ(CompileReportsNoErrors(script->Messages), true) << script->Messages.back();
}

TEST_F(ZetraDriverTest, AStoreWhoseRebuildFailsLeavesTheNode) {
  auto script = Script();
  ScriptedRunner scripted;
  ZetraDriver driver(setup, scripted);
  const std::string before = Stored(node);
  // Zetra reports errors: nothing is stored.
  scripted.steps.push_back({{"  0 Warnings\n  2 Errors\n"}, {}, ChildOutcome::End::Finished});
  std::string error;
  EXPECT_FALSE(driver.StoreBack(*script, false, &error));
  EXPECT_EQ(error, "Zetra reported 2 errors: nothing was stored.");
  EXPECT_EQ(scripted.commands[0].arguments, (std::vector<std::string>{"s001", "-bavcdpqx", "s001"}));
  EXPECT_EQ(scripted.commands[0].workingDir, setup.SessionFolder / "s001~0");
  // A rebuilt file that does not unpack, or is gone.
  scripted.steps.push_back({{"  0 Errors\n"},
                            [&](const ChildCommand&) {
                              WriteFileReplacing(driver.WorkDir() / "mod1" / "s001.cpi", std::string(40, '\xFF'));
                            },
                            ChildOutcome::End::Finished});
  EXPECT_FALSE(driver.StoreBack(*script, false, &error));
  EXPECT_NE(error.find("does not unpack"), std::string::npos);
  scripted.steps.push_back({{"  0 Errors\n"},
                            [&](const ChildCommand&) { fs::remove(driver.WorkDir() / "mod1" / "s001.cpi"); },
                            ChildOutcome::End::Finished});
  EXPECT_FALSE(driver.StoreBack(*script, false, &error));
  EXPECT_NE(error.find("cannot be read"), std::string::npos);
  // No closing line at all.
  scripted.steps.push_back({{"ERROR cannot open file <x>\n"}, {}, ChildOutcome::End::Finished});
  EXPECT_FALSE(driver.StoreBack(*script, false, &error));
  EXPECT_EQ(Stored(node), before);
  EXPECT_TRUE(prompter.asked.empty());
}

// A rebuilt script goes through the store check: one that differs from the
// stored script (here two bytes after its end) without a decompile to check
// it against is not stored.
TEST_F(ZetraDriverTest, ARebuiltScriptWithoutItsDecompileIsNotStored) {
  ASSERT_TRUE(tables);
  // A script without classes that only ends.
  std::vector<std::uint8_t> bytes{0, 4};
  bytes.insert(bytes.end(), 16, ' ');
  bytes.insert(bytes.end(), {0, 0, 0, 0, 0});
  TTreeNode* plain = script_testing::PackedFile(tree, node->Parent(), "s900.cpi", bytes);
  auto script = TMHWScript::Create(plain, true, nullptr);
  ASSERT_TRUE(script);
  ScriptedRunner scripted;
  ZetraDriver driver(setup, scripted);
  const std::string before = Stored(plain);
  std::vector<std::uint8_t> rebuilt = bytes;
  rebuilt.insert(rebuilt.end(), {0x12, 0x34});
  const std::vector<std::uint8_t> packed = PackBytes(rebuilt.data(), rebuilt.size());
  scripted.steps.push_back({{"  0 Errors\n"},
                            [&](const ChildCommand&) {
                              fs::create_directories(driver.WorkDir() / "mod1");
                              WriteFileReplacing(driver.WorkDir() / "mod1" / "s900.cpi",
                                                 std::string(packed.begin(), packed.end()));
                            },
                            ChildOutcome::End::Finished});
  std::string error;
  EXPECT_FALSE(driver.StoreBack(*script, false, &error));
  EXPECT_NE(error.find("there is no decompiled source of the script to check it against"), std::string::npos)
      << error;
  EXPECT_NE(error.find("instruction 2 at code offset 0x0004"), std::string::npos) << error;
  EXPECT_FALSE(driver.LastStoreCheck().Ok);
  EXPECT_EQ(Stored(plain), before);
}

// PUADR of COUNT stored into TOTAL: its source reads the value, so Zetra refuses it.
std::vector<std::uint8_t> AddressStored() {
  zetra_test::ScriptBuilder s;
  s.Default("Basic").Class("Basic");
  s.Hnd(9, 0, 0);   // PUADR
  s.Hnd(12, 0, 2);  // POPV
  s.Op(17);         // RET
  s.Sht(0, 0);      // ENDS
  return s.Bytes();
}

// A script whose source Zetra's decompile refused is stored from its source neither unedited
// (it comes back byte-exact or not at all) nor edited (its compile is refused).
TEST_F(ZetraDriverTest, AScriptWhoseSourceZetraRefusedIsNeverStoredFromIt) {
  TTreeNode* refused = script_testing::PackedFile(tree, node->Parent(), "r001.cpi", AddressStored());
  auto script = TMHWScript::Create(refused, true, nullptr);
  ASSERT_TRUE(script);
  ZetraDriver driver(setup, runner);
  ASSERT_TRUE(driver.Run(*script, true, ZetraMode::Decompile));
  EXPECT_TRUE(Contains(script->Messages, "E0038"));
  EXPECT_TRUE(Contains(script->Source, "//#Refused "));
  const std::string before = Stored(refused);

  std::string error;
  ASSERT_TRUE(driver.Compile(*script, script->Source, TCompileMode::Normal));
  EXPECT_EQ(ZetraErrorCount(script->Messages), 0);
  EXPECT_TRUE(driver.StoreBack(*script, true, &error)) << error;
  EXPECT_EQ(Stored(refused), before);

  std::vector<std::string> lines = script->Source;
  for (std::string& l : lines)
    if (l.find("Basic.TOTAL = Basic.COUNT;") != std::string::npos) l = "\tBasic.TOTAL = Basic.COUNT + 1;";
  ASSERT_NE(lines, script->Source);
  ASSERT_TRUE(driver.Compile(*script, lines, TCompileMode::Normal));
  EXPECT_EQ(ZetraErrorCount(script->Messages), 1);
  EXPECT_TRUE(Contains(script->Messages, "E0038"));
  driver.StoreBack(*script, true, &error);
  EXPECT_EQ(Stored(refused), before);
}

TEST_F(ZetraDriverTest, ListingsOfAnEarlierRunAreNeverTakenForThoseOfThisOne) {
  auto script = Script();
  ScriptedRunner scripted;
  ZetraDriver driver(setup, scripted);
  scripted.steps.push_back({{"  0 Errors\n"},
                            [&](const ChildCommand& c) {
                              WriteFileReplacing(c.workingDir / "s001.ccc", "old\r\n");
                              WriteFileReplacing(c.workingDir / "s001.cod", "old\r\n");
                            },
                            ChildOutcome::End::Finished});
  ASSERT_TRUE(driver.Run(*script, false, ZetraMode::Decompile));
  EXPECT_EQ(script->Source, std::vector<std::string>{"old"});
  // This run writes nothing: the old listings went before it.
  EXPECT_FALSE(driver.Run(*script, false, ZetraMode::Decompile));
  EXPECT_TRUE(Contains(script->Messages, "Zetra wrote no listing"));
  EXPECT_FALSE(fs::exists(driver.WorkDir().parent_path() / "s001.ccc"));
}

TEST_F(ZetraDriverTest, NothingRunsWithoutZetraOrWithAMissingClass) {
  auto script = Script();
  ScriptedRunner scripted;
  ZetraSetup missing = setup;
  missing.Program = dir.path() / "nowhere" / "Zetra";
  ZetraDriver lost(missing, scripted);
  EXPECT_FALSE(lost.Run(*script, true, ZetraMode::Decompile));
  ASSERT_EQ(prompter.asked.size(), 1u);
  EXPECT_EQ(prompter.asked[0].messageId, kMsgZetraNotFound);
  EXPECT_EQ(prompter.asked[0].text, "Can't find Zetra: " + missing.Program.string());
  EXPECT_EQ(script->Messages.back(), prompter.asked[0].text);

  // A script whose private class is not in the image.
  DeleteNode(NodeAt(tree, "mod0", "menu.cla"));
  ZetraDriver driver(setup, scripted);
  EXPECT_FALSE(driver.Run(*script, false, ZetraMode::Decompile));
  EXPECT_TRUE(Contains(script->Source, "\"menu\""));
  EXPECT_TRUE(scripted.commands.empty());
  EXPECT_FALSE(driver.Run(*script, true, ZetraMode::Decompile));
  EXPECT_EQ(prompter.asked.back().messageId, kMsgClassQuoteOpen);
  EXPECT_TRUE(scripted.commands.empty());
}

TEST_F(ZetraDriverTest, ClassesTheTextNamesComeIntoTheWorkFolderWhichGoesOnlyInsideTheSession) {
  auto script = Script();
  ZetraDriver driver(setup, runner);
  ASSERT_TRUE(driver.Run(*script, true, ZetraMode::Decompile));
  // Class002 (mod2/c002.cla) is no class of the script until a line names it.
  EXPECT_FALSE(fs::exists(driver.WorkDir() / "mod2" / "c002.cla"));
  EXPECT_TRUE(driver.ExtractClassesNamedIn(*script, {"  Private   Class002", "private Class003", "Publics X"}, true));
  EXPECT_TRUE(fs::exists(driver.WorkDir() / "mod2" / "c002.cla"));
  EXPECT_FALSE(fs::exists(driver.WorkDir() / "mod3" / "c003.cla"));  // only the exact words count
  const std::vector<std::string> messages = script->Messages;
  EXPECT_FALSE(driver.ExtractClassesNamedIn(*script, {"Default NoSuchClass"}, true));
  EXPECT_EQ(prompter.asked.back().messageId, kMsgClassQuoteOpen);
  EXPECT_EQ(script->Messages, messages);

  const fs::path folder = driver.WorkDir().parent_path();
  driver.RemoveWorkFolder();
  EXPECT_FALSE(fs::exists(folder));
  EXPECT_TRUE(fs::is_directory(setup.SessionFolder));

  // Without a session folder nothing is made anywhere.
  ZetraSetup homeless = setup;
  homeless.SessionFolder.clear();
  ZetraDriver lost(homeless, runner);
  EXPECT_FALSE(lost.Run(*script, false, ZetraMode::Decompile));
  EXPECT_TRUE(lost.WorkDir().empty());
  EXPECT_FALSE(fs::exists(fs::current_path() / "s001~0"));
}

TEST(ZetraErrorCount, ReadsTheLastClosingLine) {
  const std::pair<std::vector<std::string>, std::optional<int>> cases[] = {
      {{"Zetra 3.0 x", "", "  0 Warnings", "  0 Errors"}, 0},
      {{"  2 Warnings", " 12 Errors", ""}, 12},
      {{"ERROR cannot open file <x>"}, std::nullopt},
      {{"  0 Errors", "ERROR late"}, 0},
      {{"Errors"}, std::nullopt},
      {{}, std::nullopt},
  };
  for (const auto& [lines, expected] : cases) EXPECT_EQ(ZetraErrorCount(lines), expected);
}

TEST(ZetraProgramIn, TheSettingsFolderOrBesideTheProgram) {
  EXPECT_EQ(ZetraProgramIn("/opt/zetra/", "/usr/bin"), fs::path("/opt/zetra/Zetra"));
  EXPECT_EQ(ZetraProgramIn("", "/usr/lib/vespera"), fs::path("/usr/lib/vespera/Zetra"));
}

}  // namespace
}  // namespace vespera
