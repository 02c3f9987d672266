/*
 * Tests how language files fill the message table and the main-window texts. LoadLanguageFile
 * reads the section named after the language and copies each Translation key into the message or
 * window text that reads it; some window texts are derived from others. A missing file, a wrong
 * section or an unusable name leaves every message at DefaultMessage. Msg reads one process-wide
 * table, so a test that loads a language leaves it changed for later tests unless it reloads the
 * defaults or calls ResetMessagesToDefaults. The ShippedLanguages tests check the real INI folder
 * under the source tree against the keys the code reads, and the Startup tests run
 * LoadConfiguration on an empty folder and on a copied one.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>
#include <regex>
#include <set>
#include <sstream>
#include <string>

#include "shell/core/Configuration.h"
#include "base/files/IniFile.h"
#include "base/tables/InstructionTable.h"
#include "base/messages/LangMessages.h"
#include "base/messages/MessageIds.h"
#include "shell/core/Language.h"
#include "shell/core/LanguageKeys.h"
#include "base/messages/Prompter.h"
#include "shell/core/SettingsCommands.h"
#include "shell/core/Startup.h"
#include "base/testing/TestDir.h"
#include "base/tables/VariableTypes.h"
#include "shell/core/ZetraOptions.h"

using namespace vespera;
using namespace vespera::shell;
namespace fs = std::filesystem;

namespace {

// The shipped INI folder, found under the VESPERA_TEST_SOURCE_DIR directory. Tests read it in
// place and copy it before writing beside it.
fs::path ShippedInis() {
  return fs::path(VESPERA_TEST_SOURCE_DIR) / "data" / "INIs";
}

// Creates missing parent folders first, because the ofstream alone cannot open a file in a folder
// that does not exist yet. Binary mode keeps the \r\n line ends some tests write exactly as given.
void WriteText(const fs::path& p, const std::string& text) {
  fs::create_directories(p.parent_path());
  std::ofstream(p, std::ios::binary) << text;
}

// True only when each of the kMessageCount table messages equals its built-in English text.
// Messages numbered from kMessageCount on are not checked here.
bool MessagesAreDefaults() {
  for (int n = 0; n < kMessageCount; ++n)
    if (Msg(n) != DefaultMessage(n)) return false;
  return true;
}

// The data files that are not language files.
bool IsLanguageFile(const fs::path& p) {
  // The name is compared after lowering its case, so VESPERA.INI is excluded too. Every other .ini
  // file is taken as a language whose section is named after its stem.
  static const std::set<std::string> others = {"vespera.ini", "var.ini", "asm_inst.ini", "zetraopt.ini"};
  std::string name = p.filename().string();
  for (char& c : name) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  // The extension test keeps its case, so only a lowercase .ini counts, while the excluded names
  // match in any case.
  return p.extension() == ".ini" && !others.count(name);
}

}  // namespace

// Counts how often each language key is read by a message or a main-window text. Key 468 is read
// by nothing and key 515 by two readers (message 442 and the Settings item, as a later test
// shows); every other key below kLanguageKeyCount is read once. LanguageKeysRead is therefore the
// kLanguageKeyCount - 1 distinct table keys plus one key per own message.
TEST(LanguageKeys, EveryKeyButOneIsReadAndOnlyKey515Twice) {
  std::multiset<int> uses;
  for (int n = 0; n < kMessageCount; ++n) uses.insert(MessageKey(n));
  for (int i = 0; i < kMainWindowKeyCount; ++i) uses.insert(MainWindowKeys()[i].key);
  for (int key = 0; key < kLanguageKeyCount; ++key) {
    const std::size_t expected = key == 468 ? 0 : key == 515 ? 2 : 1;
    EXPECT_EQ(uses.count(key), expected) << key;
  }
  EXPECT_EQ(LanguageKeysRead().size(), kLanguageKeyCount - 1 + OwnMessageNumbers().size());
  // The key equals the message number for messages 0 to 49 only.
  EXPECT_EQ(MessageKey(49), 49);
  // From message 50 on, the key runs ahead of the number. Message 50 reads key 95, message 442
  // reads 515, and the last table message, 558, reads 672. Message 559 reads none, so -1 marks a
  // message with no key.
  EXPECT_EQ(MessageKey(50), 95);
  EXPECT_EQ(MessageKey(442), 515);
  EXPECT_EQ(MessageKey(558), 672);
  EXPECT_EQ(MessageKey(559), -1);
  // Our own messages read keys of their own, past the table's.
  for (int n : OwnMessageNumbers()) EXPECT_EQ(MessageKey(n), n + 1000) << n;
  EXPECT_EQ(MessageKey(kOwnMessageEnd - 1), -1);  // no message of that number
}

// An own message is read only from its +1000 key, so the file's Translation601 line is ignored for
// message 601. Loading a file that does not exist then restores the default, which shows that each
// load starts again from the English texts.
TEST(Language, OwnMessagesAreTranslatedLikeTheTable) {
  TestDir dir("lang");
  WriteText(dir.path() / "Test.ini",
            "[Test]\r\nTranslation1601='%1' no es un valor entero\r\nTranslation601=not this key\r\n");
  LoadLanguageFile(dir.path(), "Test");
  EXPECT_EQ(Msg(601), "'%1' no es un valor entero");
  // A box built from it shows the language's text.
  ScriptedPrompter prompter;
  ScopedPrompter scope(&prompter);
  // ChooseGridSize asks for a size. "ocho" is not an integer, so the box shows message 601 with %1
  // replaced by the typed text.
  prompter.inputs.push_back("ocho");
  TConfiguration config;
  ChooseGridSize(config, "Dimensioni griglia...");
  ASSERT_EQ(prompter.asked.size(), 1u);
  EXPECT_EQ(prompter.asked[0].messageId, 601);
  EXPECT_EQ(prompter.asked[0].text, "'ocho' no es un valor entero");
  LoadLanguageFile(dir.path(), "Nowhere");
  EXPECT_EQ(Msg(601), DefaultMessage(601));
}

TEST(Language, MissingFileGivesTheEnglishTexts) {
  TestDir dir("lang");
  // An earlier change to the table is undone by a load that finds no file.
  LangMessages[4] = "stale";
  const MainWindowTexts texts = LoadLanguageFile(dir.path(), "Nowhere");
  EXPECT_TRUE(MessagesAreDefaults());
  struct Case {
    const char* target;
    const char* text;
  };
  const Case cases[] = {
      {"File1.caption", "&File"},
      {"FileOpenItem.hint", "Open a firmware or patch file"},
      {"Extraercondescompresion1.caption", "&Extract with decompression..."},
      {"Settings1.caption", "Settings..."},
      {"tileorizzontale1.caption", "Tile &horizontally"},
      {"Extraersindescompresion1.hint", "Extract the selected node without decompressi\xC3\xB3n"},
      // derived texts
      {"OrdinaprocHDLpernome1.caption", "Sort proc_ HDL by name"},
      {"ToolButton1.hint", "Open a firmware or patch file"},
      {"ToolButton2.hint", "Save the firmware or patch file"},
      {"NuovaApp1.caption", "New App..."},
      {"NuovaIco1.hint", "New Lut"},  // the ToolButton36 hint, as the table pairs them
      {"Importa1.caption", "Import"},
      {"Esporta1.caption", "Export"},
      {"Apri1.caption", "&Open..."},
      {"Font1.caption", "&Fonts..."},
      {"Font2.caption", "&Fonts"},
      {"Coloresfondo1.caption", "Background Color..."},
      {"Rinomina1.caption", "Rename"},
      {"ToolButton42.hint", "Decompile all scripts and classes"},
      {"Compilatore1.caption", "Compiler *.cpi"},
  };
  // Asserting presence first stops the loop before at() would throw on a missing target.
  for (const Case& c : cases) {
    ASSERT_TRUE(texts.count(c.target)) << c.target;
    EXPECT_EQ(texts.at(c.target), c.text) << c.target;
  }
  // The About item appends "..." to message 278, and both its hint and the toolbar button's hint
  // copy that caption.
  EXPECT_EQ(texts.at("Informacin1.caption"), Msg(278) + "...");
  EXPECT_EQ(texts.at("Informacin1.hint"), texts.at("Informacin1.caption"));
  EXPECT_EQ(texts.at("ToolButton22.hint"), texts.at("Informacin1.caption"));
  EXPECT_EQ(texts.at("Copia1.caption"), Msg(90));
  // With no file, every target named by MainWindowTextTargets still gets a text, and no others are
  // added.
  EXPECT_EQ(texts.size(), MainWindowTextTargets().size());
}

// One file exercises each kind of key: a plain message key, a key shared by a message and a menu
// item, the never-read key 468, keys whose derived texts gain or lose "...", a quoted value, and
// an own message.
TEST(Language, KeysFillTheirMessagesAndTexts) {
  TestDir dir("lang");
  WriteText(dir.path() / "Test.ini",
            "[test]\r\n"
            "Translation20=Filter|*.x\r\n"
            "Translation95=Acerca de...\r\n"          // message 50
            "Translation468=never read\r\n"
            "Translation515=Opciones\r\n"             // message 442 and the Settings item
            "Translation51=&Abrir...\r\n"             // FileOpenItem and, derived, Apri1
            "Translation118=Importar...\r\n"          // message 73 and, derived, Importa1
            "Translation487=Nueva App\r\n"            // ToolButton33 and, derived, NuovaApp1
            "Translation57=E&xtraer\r\n"              // "..." appended
            "Translation31=\" --- Libre:\"\r\n"      // quotes keep the blanks
            "Translation1702=Nombre demasiado largo:\r\n"  // a message of our own
            "Translation701=not this key\r\n");
  const MainWindowTexts texts = LoadLanguageFile(dir.path(), "Test");
  EXPECT_EQ(Msg(702), "Nombre demasiado largo:");
  // Translation701 is not the key of own message 701 (that is Translation1701), so 701 keeps its
  // default.
  EXPECT_EQ(Msg(701), DefaultMessage(701));
  EXPECT_EQ(Msg(20), "Filter|*.x");
  EXPECT_EQ(Msg(50), "Acerca de...");
  EXPECT_EQ(Msg(442), "Opciones");
  EXPECT_EQ(Msg(73), "Importar...");
  // The surrounding quotes are dropped, and the leading blank they protect is kept.
  EXPECT_EQ(Msg(31), " --- Libre:");
  // Neither message 4 nor message 95 is in the file. Key 95 fills message 50, not message 95, so
  // 95 keeps its English text.
  EXPECT_EQ(Msg(4), DefaultMessage(4));
  EXPECT_EQ(Msg(95), DefaultMessage(95));
  for (int n = 0; n < kMessageCount; ++n) EXPECT_NE(Msg(n), "never read") << n;
  // The Settings item adds "..." to key 515's text. Importa1 drops the trailing "..." of key 118.
  // The New App caption adds "..." to key 487's text, which its hint shows unchanged.
  EXPECT_EQ(texts.at("Settings1.caption"), "Opciones...");
  EXPECT_EQ(texts.at("FileOpenItem.caption"), "&Abrir...");
  EXPECT_EQ(texts.at("Apri1.caption"), "&Abrir...");
  EXPECT_EQ(texts.at("Importa1.caption"), "Importar");
  EXPECT_EQ(texts.at("ToolButton33.hint"), "Nueva App");
  EXPECT_EQ(texts.at("NuovaApp1.hint"), "Nueva App");
  EXPECT_EQ(texts.at("NuovaApp1.caption"), "Nueva App...");
  // The appended "..." keeps the shortcut ampersand in place.
  EXPECT_EQ(texts.at("Extraercondescompresion1.caption"), "E&xtraer...");
  // No key in the file fills File1, so it stays English.
  EXPECT_EQ(texts.at("File1.caption"), "&File");
  for (const auto& [target, text] : texts) EXPECT_NE(text, "never read") << target;
}

// A file whose section differs from the language name is not read. Names that are empty or leave
// the folder ("..", "../Evil", "a/b") load nothing, even though Evil.ini one folder up holds both
// a [../Evil] and an [Evil] section.
TEST(Language, WrongSectionOrUnsafeNameGivesTheDefaults) {
  TestDir dir("lang");
  WriteText(dir.path() / "Wrong.ini", "[Other]\nTranslation4=changed\n");
  WriteText(dir.path() / "Evil.ini", "[../Evil]\nTranslation4=changed\n[Evil]\nTranslation4=changed\n");
  fs::create_directories(dir.path() / "inis");
  for (const char* name : {"Wrong", "", "../Evil", "..", "a/b"}) {
    // Only Wrong is loaded from the folder that holds its file. The other names are loaded from
    // the empty inis subfolder, so only a path that escaped it could reach Evil.ini.
    LoadLanguageFile(name == std::string("Wrong") ? dir.path() : dir.path() / "inis", name);
    EXPECT_EQ(Msg(4), DefaultMessage(4)) << name;
  }
}

// LoadLanguage takes a menu slot, looks up the name stored as LanguageN in the settings, and loads
// that INI. Slot 10 shows that the number may have two digits.
TEST(Language, SlotNameComesFromTheMenuCaption) {
  TestDir dir("lang");
  // Every app folder points into the test folder, so INIsDir and ConfigFile both land there.
  const AppFolders folders = ResolveAppFolders(dir.path(), true, dir.path(), dir.path());
  WriteText(folders.INIsDir / "Klingon.ini", "[Klingon]\nTranslation4=Qapla\n");
  WriteText(folders.INIsDir / "Vulcan.ini", "[Vulcan]\nTranslation4=Logic\n");
  WriteText(folders.ConfigFile, "[Vespera]\nLanguage1=Klingon\nLanguage10=Vulcan\nLanguage2=Missing\n");
  TConfiguration config;
  ReadSettings(folders, config);
  LoadLanguage(1, config, folders);
  EXPECT_EQ(Msg(4), "Qapla");
  LoadLanguage(10, config, folders);
  EXPECT_EQ(Msg(4), "Logic");
  // Each failing slot gives the defaults, not the Vulcan text loaded just before.
  for (int slot : {2, 0, 11, 256}) {  // missing file, outside 1..10
    LoadLanguage(slot, config, folders);
    EXPECT_EQ(Msg(4), DefaultMessage(4)) << slot;
  }
}

// Every shipped language file must hold a value for every key LanguageKeysRead lists, under a
// section named exactly like the file's stem. At least one file, and English.ini among them, must
// be shipped.
TEST(ShippedLanguages, EveryFileHasEveryKeyTheTableReads) {
  const std::vector<int> keys = LanguageKeysRead();
  int files = 0;
  bool english = false;
  for (const auto& entry : fs::directory_iterator(ShippedInis())) {
    if (!IsLanguageFile(entry.path())) continue;
    ++files;
    const std::string language = entry.path().stem().string();
    english = english || language == "English";
    const TIniFile ini(entry.path());
    ASSERT_TRUE(ini.SectionExists(language)) << entry.path();
    int missing = 0;
    for (int key : keys) {
      if (!ini.ValueExists(language, LanguageKeyName(key))) {
        // Only the first five missing keys per file are reported, so a file that lacks many keys
        // stays readable. The count check below still fails on all of them.
        if (++missing <= 5) ADD_FAILURE() << entry.path().filename() << " lacks " << LanguageKeyName(key);
      }
    }
    EXPECT_EQ(missing, 0) << entry.path().filename();
  }
  EXPECT_TRUE(english) << "English.ini is not shipped";
  EXPECT_GE(files, 1);
}

// An empty name loads the defaults, as the unsafe-name test shows. Comparing those with
// English.ini therefore checks that the shipped English file reproduces every built-in message and
// window text.
TEST(ShippedLanguages, EnglishFileHoldsTheBuiltInTexts) {
  const MainWindowTexts defaults = LoadLanguageFile(ShippedInis(), "");
  const MainWindowTexts english = LoadLanguageFile(ShippedInis(), "English");
  for (int n = 0; n < kMessageCount; ++n) EXPECT_EQ(Msg(n), DefaultMessage(n)) << "message " << n;
  for (int n : OwnMessageNumbers()) EXPECT_EQ(Msg(n), DefaultMessage(n)) << n;
  // at() throws if the English texts lack a target the defaults have, and that fails the test as
  // well.
  for (const auto& [target, text] : defaults) EXPECT_EQ(english.at(target), text) << target;
}

namespace {

// The message numbers the code names: every name of base/messages/MessageIds.h
// (no other file may name one), by name.
std::map<std::string, int> NamedMessages() {
  // Reads MessageIds.h as plain text and collects each "constexpr int kMsgName = number;"
  // definition with a regex. A definition written in another form, or with a computed value, is
  // not found.
  std::ifstream in(fs::path(VESPERA_TEST_SOURCE_DIR) / "base" / "messages" / "MessageIds.h");
  std::stringstream text;
  text << in.rdbuf();
  const std::string header = text.str();
  std::map<std::string, int> named;
  const std::regex definition(R"(constexpr\s+int\s+(kMsg\w+)\s*=\s*(\d+)\s*;)");
  for (std::sregex_iterator it(header.begin(), header.end(), definition), end; it != end; ++it)
    named[(*it)[1].str()] = std::stoi((*it)[2].str());
  return named;
}

// The "%1" .. "%9" a text holds, and its number of "&" (its shortcut).
std::string Placeholders(const std::string& text) {
  // Collects the digits of %1 to %9, sorted and without repeats. For example, "%2 of %1 %1" gives
  // "12": languages may order or repeat placeholders differently, but the set must match.
  std::string found;
  // The bound i + 1 < size keeps a trailing % from reading past the end. On an empty text the loop
  // does not run.
  for (std::size_t i = 0; i + 1 < text.size(); ++i)
    if (text[i] == '%' && text[i + 1] >= '1' && text[i + 1] <= '9') found += text[i + 1];
  std::sort(found.begin(), found.end());
  found.erase(std::unique(found.begin(), found.end()), found.end());
  return found;
}

}  // namespace

// Every message the code names has an English text and a text in every
// language file shipped (our own under "Translation" + number + 1000), and
// each language's text of our own messages fills the same placeholders
// and keeps a shortcut where the English text has one.
TEST(ShippedLanguages, EveryMessageTheCodeNamesHasATextInEveryLanguage) {
  // Fewer than 500 names would mean the regex matched little of the header, and the checks below
  // would prove nothing.
  const std::map<std::string, int> named = NamedMessages();
  ASSERT_GT(named.size(), 500u);
  for (const auto& [name, n] : named) {
    EXPECT_STRNE(DefaultMessage(n), "") << name << " = " << n << " has no English text";
    EXPECT_NE(MessageKey(n), -1) << name << " = " << n << " is read from no key";
  }
  int files = 0;
  for (const auto& entry : fs::directory_iterator(ShippedInis())) {
    if (!IsLanguageFile(entry.path())) continue;
    ++files;
    const std::string language = entry.path().stem().string();
    const TIniFile ini(entry.path());
    for (const auto& [name, n] : named) {
      const int key = MessageKey(n);
      // Names with no key were already reported above, so they are skipped here.
      if (key < 0) continue;
      const std::string text = ini.ReadString(language, LanguageKeyName(key), "");
      EXPECT_FALSE(text.empty()) << language << " has no text for " << name << " (" << LanguageKeyName(key) << ")";
    }
    // Loads the language into the global table so that Msg gives its texts for the own-message
    // checks. The table is reset after the loop.
    LoadLanguageFile(ShippedInis(), language);
    for (int n : OwnMessageNumbers()) {
      const std::string english = DefaultMessage(n);
      EXPECT_EQ(Placeholders(Msg(n)), Placeholders(english)) << language << ", message " << n << ": " << Msg(n);
      const auto ampersands = [](const std::string& t) { return std::count(t.begin(), t.end(), '&'); };
      EXPECT_EQ(ampersands(Msg(n)), ampersands(english)) << language << ", message " << n << ": " << Msg(n);
    }
  }
  // Exactly ten language files are shipped, so adding or removing one must change this count.
  EXPECT_EQ(files, 10);
  ResetMessagesToDefaults();
}

// The Dutch interface shows our own messages in Dutch: none is left as the
// English text.
TEST(ShippedLanguages, TheDutchFileTranslatesOurOwnMessages) {
  // Every own message must differ from English, so a line copied over untranslated fails here.
  LoadLanguageFile(ShippedInis(), "Dutch");
  for (int n : OwnMessageNumbers()) EXPECT_NE(Msg(n), DefaultMessage(n)) << "message " << n << " is English in Dutch.ini";
  // rfind(..., 0) == 0 tests that the text starts with the given Dutch words.
  EXPECT_EQ(Msg(kMsgHPanelNotSet).rfind("Het hulpprogramma HPanel/PCBoot", 0), 0u) << Msg(kMsgHPanelNotSet);
  ResetMessagesToDefaults();
}

// With no INI folder, loading asks exactly once, about the missing instruction file. Every table
// stays at its default: built-in messages, English window texts, the default PanelAlt, generated
// instruction names, empty lists and a placeholder variable type.
TEST(Startup, WithoutAnIniFolderEverythingTakesItsDefault) {
  TestDir dir("start");
  const AppFolders folders = ResolveAppFolders(dir.path(), true, dir.path(), dir.path());
  ScriptedPrompter prompter;
  ScopedPrompter scope(&prompter);
  // The call-name list is filled first, to show that loading clears it rather than merely leaving
  // it empty.
  CallNameList = {"stale"};
  TConfiguration config;
  const MainWindowTexts texts = LoadConfiguration(folders, config);
  ASSERT_EQ(prompter.asked.size(), 1u);
  // Only the start of the message is compared: "Cannot open file" followed by the full path of the
  // instruction file.
  EXPECT_EQ(prompter.asked[0].text.rfind("Cannot open file \"" + (folders.INIsDir / "asm_inst.ini").string(), 0), 0u);
  EXPECT_TRUE(MessagesAreDefaults());
  EXPECT_EQ(texts.at("File1.caption"), "&File");
  EXPECT_EQ(config.PanelAlt, 486);
  EXPECT_EQ(InstructionTable[5].name, "func0005");
  EXPECT_TRUE(CallNameList.empty());
  EXPECT_TRUE(CompletionItemList.empty());
  EXPECT_TRUE(CompletionInsertList.empty());
  EXPECT_TRUE(ZetraOptionList.empty());
  EXPECT_EQ(VariableTypeTable[0].type, "???");
}

// The shipped files, copied into a fresh folder, load without any prompt. LanguageUsed=2 selects
// the second menu slot.
TEST(Startup, ShippedFolderLoadsQuietlyInTheStoredLanguage) {
  TestDir dir("start");
  const AppFolders folders = ResolveAppFolders(dir.path(), true, dir.path(), dir.path());
  fs::create_directories(folders.INIsDir);
  for (const auto& entry : fs::directory_iterator(ShippedInis()))
    if (entry.is_regular_file()) fs::copy_file(entry.path(), folders.INIsDir / entry.path().filename());
  WriteText(folders.ConfigFile, "[Vespera]\nLanguageUsed=2\n");
  ScriptedPrompter prompter;
  ScopedPrompter scope(&prompter);
  TConfiguration config;
  const MainWindowTexts texts = LoadConfiguration(folders, config);
  EXPECT_TRUE(prompter.asked.empty());
  // LanguageMenu is zero-based, so index 1 is slot 2.
  EXPECT_TRUE(config.LanguageMenu[1].Enabled);
  EXPECT_EQ(config.LanguageMenu[1].Caption, "&2 - English");
  EXPECT_EQ(texts.at("File1.caption"), "&File");
  EXPECT_FALSE(ZetraOptionList.empty());
  EXPECT_EQ(VariableTypeTable[2].type, "INTEGER");
  EXPECT_EQ(InstructionTable[0].name, "ENDS");
  EXPECT_FALSE(CompletionItemList.empty());
  // Each completion item has an insert text, so the two lists grow together.
  EXPECT_EQ(CompletionItemList.size(), CompletionInsertList.size());
}
