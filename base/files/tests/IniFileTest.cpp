/*
 * Exercises the profile rules end to end. It reads text, integer and boolean values from a sample
 * and checks the character limit and the Windows-1252 fallback. It makes edits that must leave
 * foreign lines and line endings in place, saves to disk, and checks UTF-8 strictly.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>

#include "base/files/IniFile.h"
#include "base/files/SafeFile.h"
#include "base/text/TextCodec.h"
#include "base/testing/TestDir.h"

using namespace vespera;

TEST(IniFile, ReadsValuesByTheProfileRules) {
  const TIniFile ini = TIniFile::FromText(
      "; comment\r\n"
      "[Main]\r\n"
      "Plain=abc\r\n"
      "  Spaced  =   padded value   \r\n"
      "Dq=\"  quoted  \"\r\n"
      "Sq='single'\r\n"
      "Mixed=\"half'\r\n"
      "Empty=\r\n"
      "Eq=a=b\r\n"
      "Plain=second\r\n"
      "Dec=-12\r\n"
      "Hex=0x1F\r\n"
      "Dollar=$ff000008\r\n"
      "Bad=12abc\r\n"
      "Big=2147483648\r\n"
      "Min=-2147483648\r\n"
      "NotBool=x\r\n"
      "[other]\r\n"
      "plain=elsewhere\r\n"
      "[MAIN]\r\n"
      "Late=ignored\r\n");
  struct Case {
    const char* key;
    const char* text;
  };
  // Keys match in any case and the first "Plain" wins. "Mixed" keeps its unmatched quotes, and
  // "Late" stays unread because only the first of the two MAIN sections is searched.
  const Case texts[] = {
      {"plain", "abc"},  {"PLAIN", "abc"},   {"spaced", "padded value"}, {"dq", "  quoted  "},
      {"sq", "single"},  {"mixed", "\"half'"}, {"empty", ""},          {"eq", "a=b"},
      {"missing", "def"}, {"late", "def"},
  };
  for (const Case& c : texts) EXPECT_EQ(ini.ReadString("main", c.key, "def"), c.text) << c.key;

  struct IntCase {
    const char* key;
    std::int32_t value;
  };
  // Dollar is 0xFF000008 read as signed. Big exceeds 2147483647, while Min is just in range. Text,
  // empty and missing values fall back to 77.
  const IntCase ints[] = {
      {"Dec", -12},  {"Hex", 31},  {"Dollar", -16777208}, {"Bad", 77}, {"Big", 77},
      {"Min", INT32_MIN}, {"Plain", 77}, {"Missing", 77}, {"Empty", 77},
  };
  for (const IntCase& c : ints) EXPECT_EQ(ini.ReadInteger("Main", c.key, 77), c.value) << c.key;

  // Booleans read as integers: -12 is true, an empty value gives the default false, and "x" keeps
  // the default true.
  EXPECT_TRUE(ini.ReadBool("Main", "Dec", false));
  EXPECT_FALSE(ini.ReadBool("Main", "Empty", false));
  EXPECT_TRUE(ini.ReadBool("Main", "NotBool", true));
  EXPECT_EQ(ini.ReadString("Other", "Plain", ""), "elsewhere");
  EXPECT_FALSE(ini.SectionExists("nothere"));
}

// The limit counts characters: 2047 two-byte characters are 4094 bytes, and the cut must not split
// one.
TEST(IniFile, LongValuesAreCutAt2047Characters) {
  std::string two_byte;  // 3000 characters of two bytes each
  for (int i = 0; i < 3000; ++i) two_byte += "\xC3\xA9";
  const TIniFile ini = TIniFile::FromText("[s]\nascii=" + std::string(2100, 'x') + "\nwide=" + two_byte + "\n");
  EXPECT_EQ(ini.ReadString("s", "ascii", ""), std::string(2047, 'x'));
  const std::string wide = ini.ReadString("s", "wide", "");
  EXPECT_EQ(Utf8Length(wide), 2047u);
  EXPECT_TRUE(IsValidUtf8(wide));
}

TEST(IniFile, Windows1252FileIsReadAsUtf8) {
  // The text is not valid UTF-8, so all of it is converted from Windows-1252 before parsing.
  const TIniFile ini = TIniFile::FromText("[s]\nk=Espa\xF1ol \x80 \x93q\x94\n");
  EXPECT_EQ(ini.ReadString("s", "k", ""), "Espa\xC3\xB1ol \xE2\x82\xAC \xE2\x80\x9Cq\xE2\x80\x9D");
  // The leading byte order mark has to be dropped, or the first line would not start with '[' and
  // [s] would be no section.
  const TIniFile bom = TIniFile::FromText("\xEF\xBB\xBF[s]\nk=\xC3\xB1\n");
  EXPECT_EQ(bom.ReadString("s", "k", ""), "\xC3\xB1");
}

TEST(IniFile, WritingKeepsForeignLinesAndLineEndings) {
  TIniFile ini = TIniFile::FromText(
      "; keep me\r\n[Vespera]\r\nUnknown=stay\r\nlanguageused = 2\r\n\r\n[Tools]\r\nZetra=/opt\r\n");
  ini.WriteInteger("Vespera", "LanguageUsed", 5);
  ini.WriteString("VESPERA", "New", "x");
  ini.WriteBool("Tools", "Flag", true);
  ini.WriteString("Fresh", "Key", "line1\nline2");
  // LanguageUsed matches the lowercase key, which keeps its spelling and " =". New goes before the
  // blank line that ends [Vespera], and Flag ends [Tools]. [Fresh] is appended with its line break
  // turned into a space, and every line keeps CR LF.
  EXPECT_EQ(ini.ToText(),
            "; keep me\r\n[Vespera]\r\nUnknown=stay\r\nlanguageused =5\r\nNew=x\r\n\r\n"
            "[Tools]\r\nZetra=/opt\r\nFlag=1\r\n[Fresh]\r\nKey=line1 line2\r\n");
  // What was written reads back.
  const TIniFile again = TIniFile::FromText(ini.ToText());
  EXPECT_EQ(again.ReadInteger("vespera", "LANGUAGEUSED", 0), 5);
  EXPECT_TRUE(again.ReadBool("tools", "flag", false));

  // A file with LF endings is written back with LF only.
  TIniFile lf = TIniFile::FromText("[a]\nb=1\n");
  lf.WriteString("a", "c", "2");
  EXPECT_EQ(lf.ToText(), "[a]\nb=1\nc=2\n");
}

TEST(IniFile, SavesThroughATemporaryFileAndKeepsTheOldOneOnFailure) {
  TestDir dir("ini");
  const auto path = dir.path() / "Vespera.ini";
  {
    std::ofstream(path) << "[Vespera]\nOwn=1\nForeign=keep\n";
  }
  TIniFile ini(path);
  ASSERT_TRUE(ini.FileWasRead());
  ini.WriteInteger("Vespera", "Own", 2);
  std::string error;
  ASSERT_TRUE(ini.UpdateFile(&error)) << error;
  EXPECT_EQ(TIniFile(path).ReadInteger("Vespera", "Own", 0), 2);
  EXPECT_EQ(TIniFile(path).ReadString("Vespera", "Foreign", ""), "keep");
  // Only the target remains: the temporary file was renamed over it.
  for (const auto& e : std::filesystem::directory_iterator(dir.path()))
    EXPECT_EQ(e.path().filename(), "Vespera.ini");  // no temporary file left

  // A target in a folder that does not exist fails and reports why.
  TIniFile nowhere(dir.path() / "missing" / "Vespera.ini");
  nowhere.WriteString("a", "b", "c");
  error.clear();
  // The temporary file cannot be created in a folder that does not exist, so saving fails with a
  // reason.
  EXPECT_FALSE(nowhere.UpdateFile(&error));
  EXPECT_FALSE(error.empty());

  // A target that cannot be replaced (a folder stands in its place) leaves it as it was.
  const auto blocked = dir.path() / "blocked.ini";
  std::filesystem::create_directory(blocked);
  // Reading a folder fails, so the profile starts empty; saving is refused because the target is
  // no regular file.
  TIniFile b(blocked);
  b.WriteString("a", "b", "c");
  EXPECT_FALSE(b.UpdateFile());
  EXPECT_TRUE(std::filesystem::is_directory(blocked));
  std::size_t entries = 0;
  for ([[maybe_unused]] const auto& e : std::filesystem::directory_iterator(dir.path())) ++entries;
  EXPECT_EQ(entries, 2u);  // Vespera.ini and the folder; no temporary file
}

TEST(TextCodec, Utf8IsCheckedStrictlyBeforeTheFallback) {
  struct Case {
    const char* bytes;
    bool valid;
  };
  const Case cases[] = {
      {"plain", true},
      {"\xC3\xB1", true},
      {"\xF0\x9F\x98\x80", true},        // four bytes
      {"\xC0\xAF", false},               // overlong
      {"\xE0\x80\xAF", false},           // overlong
      {"\xED\xA0\x80", false},           // surrogate
      {"\xF4\x90\x80\x80", false},       // beyond U+10FFFF
      {"\xE2\x82", false},               // cut short
      {"\xF1", false},                   // lead byte at the end
      {"Espa\xF1ol", false},             // Windows-1252
  };
  for (const Case& c : cases) EXPECT_EQ(IsValidUtf8(c.bytes), c.valid) << c.bytes;
  // The five unassigned Windows-1252 bytes keep their numbers; the others map.
  EXPECT_EQ(Cp1252ToUtf8("\x81\x8D\x8F\x90\x9D"), "\xC2\x81\xC2\x8D\xC2\x8F\xC2\x90\xC2\x9D");
  EXPECT_EQ(Cp1252ToUtf8("\x9F\xFF"), "\xC5\xB8\xC3\xBF");
  // Utf8Prefix counts characters, so two characters keep both bytes of the second.
  EXPECT_EQ(Utf8Prefix("a\xC3\xB1" "b", 2), "a\xC3\xB1");
}
