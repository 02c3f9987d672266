/*
 * Tests for settings loading and saving, program and session folders, and the settings dialog
 * commands, each run against a fresh TestDir. ProgramFolder lays out a writable program folder:
 * WriteIni puts raw text where the config file goes, and Load runs ReadSettings into a default
 * TConfiguration. Tests then compare fields, or save with SaveConfiguration and reopen the file
 * through TIniFile to check the stored keys. Prompt-driven code reads scripted answers from a
 * ScriptedPrompter installed by ScopedPrompter, and its recorded requests are checked afterwards.
 * FileSizeLimit lowers RLIMIT_FSIZE so that a save fails part-way.
 */
#include <gtest/gtest.h>
#include <sys/resource.h>

#include <csignal>

#include <filesystem>
#include <fstream>
#include <string>

#include "shell/core/AppFolders.h"
#include "shell/core/Configuration.h"
#include "base/files/IniFile.h"
#include "base/messages/Prompter.h"
#include "shell/core/SessionFolder.h"
#include "shell/core/SettingsCommands.h"
#include "base/testing/TestDir.h"

using namespace vespera;
using namespace vespera::shell;
namespace fs = std::filesystem;

namespace {

// Parent folders are made first so callers can write into nested folders that do not exist yet.
// Binary mode passes "\n" and raw bytes through unchanged. The temporary stream closes at the end
// of the statement, so the file is complete before anyone reads it.
void WriteText(const fs::path& p, const std::string& text) {
  fs::create_directories(p.parent_path());
  std::ofstream(p, std::ios::binary) << text;
}

// A program folder with an INIs folder, writable.
struct ProgramFolder {
  TestDir dir{"cfg"};
  // The writable flag is true, so the INIs folder, Temp and the config file all resolve under the
  // "bin" program folder, as the AppFolders test below checks.
  AppFolders folders = ResolveAppFolders(dir.path() / "bin", true, dir.path() / "config", dir.path() / "cache");
  // The INIs folder is made up front so tests can drop language files and the config file into it.
  ProgramFolder() { fs::create_directories(folders.INIsDir); }
  void WriteIni(const std::string& text) { WriteText(folders.ConfigFile, text); }
  // ReadSettings fills a default-constructed object, so any key missing from the file keeps its
  // default.
  TConfiguration Load() const {
    TConfiguration c;
    ReadSettings(folders, c);
    return c;
  }
};

}  // namespace

// No config file exists, only two language files, so every field keeps its default except the four
// last-used folders and the two language slots the test expects to be enabled.
TEST(Configuration, MissingFileGivesEveryDefault) {
  ProgramFolder p;
  WriteText(p.folders.INIsDir / "English.ini", "[English]\n");
  WriteText(p.folders.INIsDir / "German.ini", "[German]\n");
  const TConfiguration c = p.Load();

  TConfiguration expected;
  const std::string exeDir = p.folders.ExeDirText();
  expected.LastOpenedDirectory = expected.LastSavedDirectory = exeDir;
  expected.LastInsertDirectory = expected.LastExportDirectory = exeDir;
  expected.LanguageMenu[1] = {"&2 - English", true};
  expected.LanguageMenu[9] = {"&10 - German", true};
  EXPECT_EQ(c, expected);

  // LanguageUsed counts slots from 1: slot 2 is LanguageMenu[1], whose caption names English.
  EXPECT_EQ(c.LanguageUsed, 2);
  // A slot with no language file keeps its bare caption "1 -" and stays disabled.
  EXPECT_EQ(c.LanguageMenu[0].Caption, "1 -");
  EXPECT_FALSE(c.LanguageMenu[0].Enabled);
  EXPECT_EQ(c.LanguageNameOfSlot(2), "English");
  EXPECT_EQ(c.LanguageNameOfSlot(10), "German");
  EXPECT_EQ(c.LanguageNameOfSlot(1), "");   // design caption
  EXPECT_EQ(c.LanguageNameOfSlot(11), "");
  // The default font gives the same size whether read as a point size (9) or as a height (-12).
  EXPECT_EQ(c.EditorFont.Size(), 9);
  EXPECT_EQ(c.EditorFont.Height, -12);
  EXPECT_EQ(exeDir.back(), '/');
}

// Each case writes one number to all five keys. The table shows that BytesPerLine accepts 12 and
// 32 and gives 16 otherwise, with 268 & 0xFF = 12 taken as 12. ColumnWidth keeps 4 and gives 2 for
// the other values tried. PanelAlt raises 400 to 486 and lowers 600 to 576. PanelLarg raises 500
// to 576 and lowers 800 to 720.
TEST(Configuration, LoadRulesClampAndCutValues) {
  struct Case {
    int value;
    int bytesPerLine, columnWidth, panelAlt, panelLarg;
  };
  const Case cases[] = {
      {11, 16, 2, 486, 576},    {12, 12, 2, 486, 576},    {32, 32, 2, 486, 576},  {33, 16, 2, 486, 576},
      {268, 12, 2, 486, 576},   {0, 16, 2, 486, 576},     {4, 16, 4, 486, 576},   {5, 16, 2, 486, 576},
      {400, 16, 2, 486, 576},   {500, 16, 2, 500, 576},   {600, 16, 2, 576, 600}, {800, 32, 2, 576, 720},  // 800 & 0xFF = 32
      {-1, 16, 2, 486, 576},
  };
  for (const Case& k : cases) {
    // A fresh folder for each case, so no earlier file is read.
    ProgramFolder p;
    const std::string v = std::to_string(k.value);
    p.WriteIni("[Vespera]\nBytesPerLine=" + v + "\nColumnWidth=" + v + "\nPanelAlt=" + v + "\nPanelLarg=" + v +
               "\nGridDimension=" + v + "\n");
    const TConfiguration c = p.Load();
    EXPECT_EQ(c.BytesPerLine, k.bytesPerLine) << v;
    EXPECT_EQ(c.ColumnWidth, k.columnWidth) << v;
    EXPECT_EQ(c.PanelAlt, k.panelAlt) << v;
    EXPECT_EQ(c.PanelLarg, k.panelLarg) << v;
    EXPECT_EQ(c.GridDimension, k.value & 0xFF) << v;  // not clamped on load
  }
}

// Values out of range, or not numbers ("Compilator=x"), leave the in-memory defaults (language 2,
// Internal, import type 1), and saving writes those defaults. Valid values are kept and saved as
// read: 3 loads as Glimmet and 4 as Zetra.
TEST(Configuration, OutOfRangeChoicesKeepTheDesignStateAndSaveTheirFallback) {
  struct Case {
    const char* text;
    int languageUsed;
    CompilerChoice compiler;
    int importType;
    int savedLanguage, savedCompiler, savedImport;
  };
  const Case cases[] = {
      {"LanguageUsed=0\nCompilator=2\nImportAndCompileType=7\n", 2, CompilerChoice::Internal, 1, 2, 1, 1},
      {"LanguageUsed=11\nCompilator=x\nImportAndCompileType=0\n", 2, CompilerChoice::Internal, 1, 2, 1, 1},
      {"LanguageUsed=10\nCompilator=3\nImportAndCompileType=3\n", 10, CompilerChoice::Glimmet, 3, 10, 3, 3},
      {"LanguageUsed=1\nCompilator=4\nImportAndCompileType=2\n", 1, CompilerChoice::Zetra, 2, 1, 4, 2},
  };
  for (const Case& k : cases) {
    ProgramFolder p;
    p.WriteIni(std::string("[Vespera]\n") + k.text);
    const TConfiguration c = p.Load();
    EXPECT_EQ(c.LanguageUsed, k.languageUsed) << k.text;
    EXPECT_EQ(c.Compilator, k.compiler) << k.text;
    EXPECT_EQ(c.ImportAndCompileType, k.importType) << k.text;
    // The -1 read defaults can only match an expected value if SaveConfiguration actually wrote
    // each key.
    ASSERT_TRUE(SaveConfiguration(p.folders, c));
    const TIniFile saved(p.folders.ConfigFile);
    EXPECT_EQ(saved.ReadInteger("Vespera", "LanguageUsed", -1), k.savedLanguage) << k.text;
    EXPECT_EQ(saved.ReadInteger("Vespera", "Compilator", -1), k.savedCompiler) << k.text;
    EXPECT_EQ(saved.ReadInteger("Vespera", "ImportAndCompileType", -1), k.savedImport) << k.text;
  }
  // Nothing checked (the menu allows it only in theory): the documented fallbacks.
  ProgramFolder p;
  TConfiguration c = p.Load();
  c.LanguageUsed = 0;
  c.Compilator = CompilerChoice::None;
  c.ImportAndCompileType = 0;
  ASSERT_TRUE(SaveConfiguration(p.folders, c));
  const TIniFile saved(p.folders.ConfigFile);
  EXPECT_EQ(saved.ReadInteger("Vespera", "LanguageUsed", -1), 3);
  EXPECT_EQ(saved.ReadInteger("Vespera", "Compilator", -1), 1);
  EXPECT_EQ(saved.ReadInteger("Vespera", "ImportAndCompileType", -1), 1);
}

// EdFontSize wins and EdFontHeight=-20 is dropped. On save the height is recomputed as -12 from
// size 9. Charset 260 is cut to 260 & 0xFF = 4. The "$" colour is read as hex into a signed 32-bit
// value: 0xFF000008 - 2^32 = -16777208. It is saved back as decimal text.
TEST(Configuration, FontSizeOverridesTheHeight) {
  ProgramFolder p;
  p.WriteIni("[Vespera]\nEdFontName=Mono\nEdFontHeight=-20\nEdFontSize=9\nEdFontCharset=260\nEdFontColor=$FF000008\n");
  const TConfiguration c = p.Load();
  EXPECT_EQ(c.EditorFont.Name, "Mono");
  EXPECT_EQ(c.EditorFont.Size(), 9);
  EXPECT_EQ(c.EditorFont.Charset, 4);
  EXPECT_EQ(c.EditorFont.Color, -16777208);
  ASSERT_TRUE(SaveConfiguration(p.folders, c));
  const TIniFile saved(p.folders.ConfigFile);
  EXPECT_EQ(saved.ReadInteger("Vespera", "EdFontHeight", 0), -12);
  EXPECT_EQ(saved.ReadInteger("Vespera", "EdFontSize", 0), 9);
  EXPECT_EQ(saved.ReadString("Vespera", "EdFontColor", ""), "-16777208");
}

// Every field is changed, saved and reloaded, and the reloaded object must compare equal. Keys and
// sections that the settings code does not own must survive the rewrite.
TEST(Configuration, SavedSettingsReadBackEqualAndForeignKeysStay) {
  ProgramFolder p;
  WriteText(p.folders.INIsDir / "Klingon.ini", "[Klingon]\n");
  p.WriteIni("; user notes\n[Vespera]\nLanguage3=Klingon\nMyOwnKey=keep\n[Tools]\nExtra=1\n[Other]\na=b\n");
  TConfiguration c = p.Load();
  EXPECT_EQ(c.LanguageMenu[2].Caption, "&3 - Klingon");
  c.LanguageUsed = c.LanguageUsedRead = 3;
  c.Compilator = CompilerChoice::Zetra;
  c.ImportAndCompileType = 2;
  c.LastFirmwareTypeOpened = 47;
  c.LastOpenedDirectory = "/o p/";
  c.LastSavedDirectory = "/s/";
  c.LastInsertDirectory = "/i/";
  c.LastExportDirectory = "/e/";
  c.PanelRGB = "102030";
  c.HPanelWork = "/hw";
  c.ProgHPanel = "prog";
  c.Zetra = "/z";
  c.HPanel = "/h";
  c.ZetraDecompile = "a";
  c.ZetraCompile = "b";
  c.ZetraMem = "c";
  c.ZetraNoComm = "d";
  c.ZetraNoTraces = "e";
  c.DefaultDir = "/d";
  c.IsDefaultDir = true;
  c.BytesPerLine = 24;
  c.ColumnWidth = 4;
  // A negative HexEditorWidth must round-trip unchanged, so this field is not clamped on load.
  c.HexEditorWidth = -5;
  c.PanelAlt = 500;
  c.PanelLarg = 700;
  c.GridDimension = 7;
  c.GridRGB = "ABCDEF";
  c.LimitPanelsWith183Widgets = c.LowercaseFiles = c.OpenSearchResults = c.CompressWhenInsert = true;
  c.ElementRel = false;
  c.GutterHidden = c.ViewScriptMaxim = c.GridActivated = true;
  c.MnemActivated = c.DeleteOldData = false;
  c.EditorFont.Name = "DejaVu Sans Mono";
  c.EditorFont.SetSize(12);
  c.EditorFont.Charset = 1;
  c.EditorFont.Color = 255;
  ASSERT_TRUE(SaveConfiguration(p.folders, c));
  EXPECT_EQ(p.Load(), c);

  const TIniFile saved(p.folders.ConfigFile);
  EXPECT_EQ(saved.ReadString("Vespera", "MyOwnKey", ""), "keep");
  EXPECT_EQ(saved.ReadString("Tools", "Extra", ""), "1");
  EXPECT_EQ(saved.ReadString("Other", "a", ""), "b");
  // Tool paths such as Zetra go to [Tools], not [Vespera].
  EXPECT_EQ(saved.ReadString("Tools", "Zetra", ""), "/z");   // Tools keys in their section
  EXPECT_FALSE(saved.ValueExists("Vespera", "Zetra"));
  // Language slot keys are written only when the file already had them, as Language3 did.
  EXPECT_FALSE(saved.ValueExists("Vespera", "Language1"));  // never written
  EXPECT_EQ(saved.ReadString("Vespera", "Language3", ""), "Klingon");
  // Booleans are stored as "1" and "0".
  EXPECT_EQ(saved.ReadString("Vespera", "IsDefaultDir", ""), "1");
  EXPECT_EQ(saved.ReadString("Vespera", "ElementRel", ""), "0");
}

// Each name either has a path part, is empty, or is "..". None may enable its slot, even where the
// file it points to exists, as Evil.ini and sub/Deep.ini do.
TEST(Configuration, LanguageNamesThatAreNoPlainFileNameEnableNoSlot) {
  ProgramFolder p;
  WriteText(p.folders.ExeDir / "Evil.ini", "[Evil]\n");
  WriteText(p.folders.INIsDir / "sub" / "Deep.ini", "[Deep]\n");
  p.WriteIni("[Vespera]\nLanguage1=../Evil\nLanguage2=sub/Deep\nLanguage3=\nLanguage4=..\n");
  const TConfiguration c = p.Load();
  // Indexes 0 to 3 are slots 1 to 4.
  for (int k = 0; k < 4; ++k) EXPECT_FALSE(c.LanguageMenu[static_cast<std::size_t>(k)].Enabled) << k;
}

namespace {
// Lowers the largest file this process may write, for the life of a scope.
class FileSizeLimit {
 public:
  // SIGXFSZ is ignored because exceeding RLIMIT_FSIZE sends that signal, which by default ends the
  // process. Ignored, the write fails with an error instead. Only the soft limit is lowered; the
  // hard limit stays, so the destructor can raise the soft limit back.
  explicit FileSizeLimit(rlim_t bytes) {
    ::getrlimit(RLIMIT_FSIZE, &saved_);
    previousHandler_ = std::signal(SIGXFSZ, SIG_IGN);
    rlimit lowered = saved_;
    lowered.rlim_cur = bytes;
    ::setrlimit(RLIMIT_FSIZE, &lowered);
  }
  // The limit is restored before the handler, so no write outside the scope can raise SIGXFSZ with
  // the handler already back in place.
  ~FileSizeLimit() {
    ::setrlimit(RLIMIT_FSIZE, &saved_);
    std::signal(SIGXFSZ, previousHandler_);
  }
  // Copying is deleted so that the saved limit is restored only once.
  FileSizeLimit(const FileSizeLimit&) = delete;
  FileSizeLimit& operator=(const FileSizeLimit&) = delete;

 private:
  rlimit saved_{};
  void (*previousHandler_)(int) = nullptr;
};
}  // namespace

TEST(Configuration, AWindows1252FileKeepsEveryByteAndItsPermissions) {
  ProgramFolder p;
  // Not UTF-8; the five bytes Windows-1252 leaves unassigned stand in a key we do not own.
  p.WriteIni("[Vespera]\nPanelAlt=500\n[Other]\nOdd=\x81\x8D\x8F\x90\x9D \xE9\n");
  // An unusual mode, so the check below can tell a kept mode from one set by a fresh file.
  fs::permissions(p.folders.ConfigFile, fs::perms::owner_read | fs::perms::owner_write);
  TConfiguration c = p.Load();
  ASSERT_TRUE(SaveConfiguration(p.folders, c));
  std::ifstream in(p.folders.ConfigFile, std::ios::binary);
  const std::string saved((std::istreambuf_iterator<char>(in)), {});
  // The foreign key must reach the saved file in exactly this byte form, and the file keeps its
  // owner-only mode.
  EXPECT_NE(saved.find("Odd=\xC2\x81\xC2\x8D\xC2\x8F\xC2\x90\xC2\x9D \xC3\xA9"), std::string::npos) << saved;
  EXPECT_EQ(fs::status(p.folders.ConfigFile).permissions() & fs::perms::all,
            fs::perms::owner_read | fs::perms::owner_write);
}

// The save must fail, report one error box, and leave the earlier file readable with its old
// value.
TEST(Configuration, FailedSaveReportsAndKeepsTheOldFile) {
  ProgramFolder p;
  p.WriteIni("[Vespera]\nPanelAlt=500\n");
  ScriptedPrompter prompter;
  ScopedPrompter scope(&prompter);
  TConfiguration c = p.Load();
  c.PanelAlt = 520;
  {
    // The disk takes no more than a few bytes of the new file.
    FileSizeLimit limit(16);
    // The call sits inside the scope so that the limit is lifted again before the file is reloaded
    // below.
    EXPECT_FALSE(SaveConfiguration(p.folders, c));
  }
  ASSERT_EQ(prompter.asked.size(), 1u);
  EXPECT_EQ(prompter.asked[0].kind, BoxKind::Error);
  // The message names the full path of the config file.
  EXPECT_EQ(prompter.asked[0].text, "Unable to write to " + p.folders.ConfigFile.string());
  // The old value 500, not 520, proves the failed save did not replace the existing file.
  EXPECT_EQ(p.Load().PanelAlt, 500);
}

// A writable program folder keeps INIs, Temp, Highlighters and the config under it. A read-only
// one keeps INIs there, but moves Temp under the cache folder and the config under the config
// folder, each in a "Vespera" subfolder.
TEST(AppFolders, ReadOnlyProgramFolderUsesTheUsersFolders) {
  TestDir dir("folders");
  const fs::path exe = dir.path() / "opt";
  const AppFolders writable = ResolveAppFolders(exe, true, dir.path() / "cfg", dir.path() / "cache");
  EXPECT_EQ(writable.INIsDir, exe / "INIs");
  EXPECT_EQ(writable.TempDir, exe / "Temp");
  EXPECT_EQ(writable.ConfigFile, exe / "INIs" / "Vespera.ini");
  EXPECT_EQ(writable.HighlightersDir, exe / "Highlighters");

  const AppFolders f = ResolveAppFolders(exe, false, dir.path() / "cfg", dir.path() / "cache");
  EXPECT_EQ(f.INIsDir, exe / "INIs");
  EXPECT_EQ(f.TempDir, dir.path() / "cache" / "Vespera" / "Temp");
  EXPECT_EQ(f.ConfigFile, dir.path() / "cfg" / "Vespera" / "Vespera.ini");

  // Until the user has a Vespera.ini the shipped one is read; saving writes
  // the user's file, keeping the shipped keys, and leaves the shipped one alone.
  WriteText(f.ShippedConfigFile, "[Vespera]\nPanelAlt=510\nShipped=yes\n");
  // No user config exists yet, so reading falls back to the shipped file.
  EXPECT_EQ(f.ConfigFileToRead(), f.ShippedConfigFile);
  TConfiguration c;
  ReadSettings(f, c);
  EXPECT_EQ(c.PanelAlt, 510);
  c.PanelAlt = 530;
  ASSERT_TRUE(SaveConfiguration(f, c));
  // Once saved, the user's file is the one read.
  EXPECT_EQ(f.ConfigFileToRead(), f.ConfigFile);
  // Keys from the shipped file that the settings code does not own are copied into the user's
  // file.
  EXPECT_EQ(TIniFile(f.ConfigFile).ReadString("Vespera", "Shipped", ""), "yes");
  EXPECT_EQ(TIniFile(f.ShippedConfigFile).ReadInteger("Vespera", "PanelAlt", 0), 510);
  TConfiguration again;
  ReadSettings(f, again);
  EXPECT_EQ(again.PanelAlt, 530);
}

// ClaimSessionFolder makes Temp if needed and creates the lowest free SesN. With Ses0, Ses1 and
// Ses3 taken, the next call gets Ses2. The call after that finds Ses2 already made and skips to
// Ses4.
TEST(SessionFolder, FirstFreeNumberIsClaimedAndOthersAreLeftAlone) {
  TestDir dir("session");
  const fs::path temp = dir.path() / "Temp";  // made by the claim
  EXPECT_EQ(ClaimSessionFolder(temp), "Ses0");
  fs::create_directories(temp / "Ses1");
  fs::create_directories(temp / "Ses3");
  WriteText(temp / "Ses3" / "other-run.txt", "x");
  EXPECT_EQ(ClaimSessionFolder(temp), "Ses2");
  EXPECT_EQ(ClaimSessionFolder(temp), "Ses4");  // a second copy never shares one
  EXPECT_TRUE(fs::is_directory(temp / "Ses2"));
  EXPECT_TRUE(fs::exists(temp / "Ses3" / "other-run.txt"));

  // The second argument is the folder the removal must stay inside.
  EXPECT_TRUE(RemoveFolderTree(temp / "Ses2", temp));
  EXPECT_FALSE(fs::exists(temp / "Ses2"));
  EXPECT_TRUE(fs::exists(temp / "Ses3" / "other-run.txt"));

  // A Temp that cannot be a folder: no session folder, no crash.
  WriteText(dir.path() / "file", "x");
  // Temp is a regular file, so no folder can be claimed and the result is empty.
  EXPECT_EQ(ClaimSessionFolder(dir.path() / "file"), "");
}

// Each refused case targets the container itself, a folder outside it, or a path that reaches
// outside it through "..", a symlink or a shared name prefix. The last valid case shows that
// removing a tree deletes a link inside it, not the folder the link points to.
TEST(SessionFolder, RemovalStaysInsideItsFolderAndFollowsNoLink) {
  TestDir dir("removal");
  const fs::path session = dir.path() / "Ses0";
  const fs::path outside = dir.path() / "outside";
  WriteText(outside / "precious.txt", "keep");
  WriteText(outside / "sub" / "reached.txt", "keep");
  WriteText(session / "export" / "a" / "b.cpi", "x");
  fs::create_directory_symlink(outside, session / "export" / "link");  // a link inside the tree
  fs::create_directory_symlink(outside, session / "via");              // a link on the way
  WriteText(dir.path() / "Ses0x" / "neighbour.txt", "keep");

  struct Case {
    const char* name;
    fs::path folder;
    bool removed;
  };
  const Case refused[] = {
      {"the container itself", session, false},
      {"the container written another way", session / "export" / "..", false},
      {"beside it", dir.path() / "Ses0x", false},
      {"above it", session / ".." / "outside", false},
      {"through a link", session / "via" / "sub", false},
      {"an empty path", fs::path(), false},
  };
  // Each refused case returns false and leaves every file in place.
  for (const Case& c : refused) EXPECT_EQ(RemoveFolderTree(c.folder, session), c.removed) << c.name;
  EXPECT_TRUE(fs::exists(dir.path() / "Ses0x" / "neighbour.txt"));
  EXPECT_TRUE(fs::exists(outside / "sub" / "reached.txt"));
  EXPECT_TRUE(fs::exists(session / "export" / "a" / "b.cpi"));

  EXPECT_TRUE(RemoveFolderTree(session / "export", session));
  EXPECT_FALSE(fs::exists(session / "export"));
  EXPECT_TRUE(fs::exists(outside / "precious.txt"));
  // A folder that is already gone counts as removed.
  EXPECT_TRUE(RemoveFolderTree(session / "export", session));  // already gone
}

// Colour settings are six upper-case hex digits of the value passed to and from the colour dialog:
// "0000FF" starts the dialog on 0x0000FF, and a chosen 0x123456 is stored as "123456". A cancelled
// dialog (nullopt) keeps the old text.
TEST(SettingsCommands, ColoursAreChosenAsBlueGreenRedText) {
  ScriptedPrompter prompter;
  ScopedPrompter scope(&prompter);
  TConfiguration c;
  c.PanelRGB = "0000FF";  // red
  prompter.colors = {0x00123456u, std::nullopt};
  ChoosePanelBackgroundColour(c);
  EXPECT_EQ(c.PanelRGB, "123456");
  ChoosePanelBackgroundColour(c);  // cancelled
  EXPECT_EQ(c.PanelRGB, "123456");
  c.GridRGB = "bad";
  prompter.colors = {0x00000A0Bu};
  ChooseGridColour(c);
  EXPECT_EQ(c.GridRGB, "000A0B");
  ASSERT_EQ(prompter.colorRequests.size(), 3u);
  EXPECT_EQ(prompter.colorRequests[0], 0x0000FFu);
  // Text that is not a valid colour starts the dialog on 0.
  EXPECT_EQ(prompter.colorRequests[2], 0u);  // not a colour: starts on black
  // Lower-case digits are not accepted as a colour.
  EXPECT_EQ(ColourOfSetting("00ff00"), std::nullopt);
}

// The answer is cut to 8 bits, then kept in 1 to 10. "256" becomes 0 and then 1. "-1" becomes 255
// and then 10. Text that is not a number shows an error and keeps 4. A cancel keeps 4 with no
// message.
TEST(SettingsCommands, GridSizeIsCutTo8BitsAndKeptIn1To10) {
  struct Case {
    std::optional<std::string> answer;
    int expected;
    bool error;
  };
  const Case cases[] = {
      {"0", 1, false},  {"25", 10, false}, {"256", 1, false}, {"7", 7, false}, {"-1", 10, false},
      {"abc", 4, true}, {"", 4, true},     {std::nullopt, 4, false},
  };
  for (const Case& k : cases) {
    ScriptedPrompter prompter;
    ScopedPrompter scope(&prompter);
    TConfiguration c;
    c.GridDimension = 4;
    prompter.inputs = {k.answer};
    ChooseGridSize(c, "&Grid size...");
    EXPECT_EQ(c.GridDimension, k.expected) << k.answer.value_or("(cancel)");
    ASSERT_EQ(prompter.inputCaptions.size(), 1u);
    // The menu caption "&Grid size..." loses its "&" and its dots for the dialog caption, and
    // gains ":" for the prompt.
    EXPECT_EQ(prompter.inputCaptions[0], "Grid size");
    EXPECT_EQ(prompter.inputPrompts[0], "Grid size:");
    // The dialog opens on the current value.
    EXPECT_EQ(prompter.inputInitials[0], "4");
    EXPECT_EQ(prompter.asked.size(), k.error ? 1u : 0u);
    if (k.error) {
      EXPECT_EQ(prompter.asked[0].text, "'" + *k.answer + "' is not a valid integer value");
    }
  }
}

// The first dialog is cancelled and leaves the default font. The second returns a font that
// replaces the editor font completely, style included.
TEST(SettingsCommands, FontDialogReplacesTheEditorFontOnOk) {
  ScriptedPrompter prompter;
  ScopedPrompter scope(&prompter);
  TConfiguration c;
  TEditorFont chosen;
  chosen.Name = "Fixed";
  chosen.SetSize(14);
  chosen.StyleFlags = TEditorFont::Bold;
  prompter.fonts = {std::nullopt, chosen};
  ChooseEditorFont(c);
  EXPECT_EQ(c.EditorFont, TEditorFont());
  ChooseEditorFont(c);
  EXPECT_EQ(c.EditorFont, chosen);
  EXPECT_EQ(c.EditorFont.Size(), 14);
  EXPECT_EQ(prompter.fontRequests.size(), 2u);
}
