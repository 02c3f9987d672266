/*
 * Tests the pass tables: how data file names map to a kind and a progress line, which names each
 * family's pass lists, and the class, application and panel tables with their limits. The fixture
 * builds a RunContext that writes to a string stream, so each test can compare the exact progress
 * and error lines. TableLimits reuses one stream across its tables and clears it with out.str("")
 * before each new table.
 */
#include "zetra/tests/RunFixture.h"

#include <sstream>

#include "zetra/core/PassTables.h"

namespace {

using zetra::DataKind;

// A NotData name expects an empty progress line, so nothing is printed for it. Only the last
// extension decides the kind, so "a.b.im4" is an Image, and a name with no extension, like
// "README", is Generic.
TEST(DataPass, KindByExtension) {
  struct Case {
    const char* name;
    DataKind kind;
    const char* line;
  } cases[] = {
      {"astra.SAT", DataKind::Satellite, "\t\tSat astra.SAT           \n"},
      {"icons.ico", DataKind::IconLibrary, "\t\tIco icons.ico            0x1F Dib\n"},
      {"pal.lut", DataKind::Palette, "\t\tLut pal.lut             \n"},
      {"logo.img", DataKind::Image, "\t\tIma logo.img            \n"},
      {"a.b.im4", DataKind::Image, "\t\tIma a.b.im4             \n"},
      {"menu.pan", DataKind::NotData, ""},
      {"x.CLA", DataKind::NotData, ""},
      {"boot.app", DataKind::NotData, ""},
      {"main.cpi", DataKind::NotData, ""},
      {"tsr.dat", DataKind::Generic, "\t\tDat tsr.dat              001F bytes\n"},
      {"README", DataKind::Generic, "\t\tDat README               001F bytes\n"},
      {"i.c", DataKind::Generic, "\t\tDat i.c                  001F bytes\n"},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(zetra::DataKindOfName(c.name), c.kind) << c.name;
    EXPECT_EQ(zetra::DataProgressLine(c.kind, c.name, 0x1F), c.line) << c.name;
  }
}

// The names each family's pass lists, which are the names a block of its listing may give: the
// extension's letters as the pass's pattern takes them, no name beginning with a dot.
TEST(PassTablesNames, TheNamesEachFamilyLists) {
  struct Case {
    char family;
    const char* name;
    bool listed;
  } cases[] = {
      {'c', "start.cpz", true},    {'c', "start.CPI", true},   {'c', "start.cp", true},    {'c', "start.cpzX", false},
      {'c', "start.cpz.x", false}, {'v', "counter.clz", true}, {'v', "other.clzz", false}, {'v', ".clz", false},
      {'p', "menu1.paz", true},    {'p', "menu1.pazz", false}, {'a', "boot.app", true},    {'a', "boot.appX", false},
      {'d', "colors.luz", true},   {'d', "README", true},      {'d', "x.clzz", false},     {'d', "boot.app", false},
      {'d', ".hidden", false},
  };
  for (const Case& c : cases)
    EXPECT_EQ(zetra::FamilyListsName(c.family, c.name), c.listed) << c.family << " " << c.name;
}

class PassTables : public ::testing::Test {
 protected:
  std::ostringstream out;
  // Errors name their listing after "vol", as in "vol.var". The option letters are parsed from
  // `options`.
  zetra::RunContext Run(const char* options) {
    return zetra::RunContext(out, zetra::Options::Parse(options), "vol", "vol", "date\n");
  }
};

TEST_F(PassTables, ClassTableEntries) {
  auto run = Run("v");
  // The E0027 line below prints this block line, 40.
  run.BlockLine = 40;
  zetra::ClassTable table;
  const std::vector<std::pair<std::string, std::uint16_t>> vars = {{"a", 0x0102}, {"b", 2}, {"a", 3}};
  // The variable count includes the duplicate "a", which is why the line shows "0x3 vars".
  EXPECT_TRUE(table.Enter(run, {"Menu", "menu.cla", "m1", 0xAA, {}, {}}, vars));
  // Enter returns false and adds no entry, and the progress line is marked " *".
  EXPECT_FALSE(table.Enter(run, {"Menu", "menu.cla", "m2", 0xAA, {}, {}}, vars));  // same bytes: once
  // The clash is reported as E0027, yet Enter returns true and the entry is kept.
  EXPECT_TRUE(table.Enter(run, {"Menu", "menu2.cla", "m3", 0xBB, {}, {}}, {}));    // other bytes: E0027
  EXPECT_TRUE(table.Enter(run, {"menu", "lower.cla", "m3", 0xAA, {}, {}}, {}));    // case counts
  // The variable "a" given twice is the class codec's error, at its line.
  EXPECT_EQ(out.str(),
            "\t\tClass menu.cla             0x3 vars\n"
            "\t\tClass menu.cla             0x3 vars *\n"
            "Error    E0027 vol.var          40: duplicate name       Menu\n"
            "\t\tClass menu2.cla            0x0 vars\n"
            "\t\tClass lower.cla            0x0 vars\n");
  // The entries are m1, menu2.cla and lower.cla; the second "Menu" with the same bytes was not
  // stored.
  ASSERT_EQ(table.Entries().size(), 3u);
  // Variables keep their given order, duplicates included.
  EXPECT_EQ(table.Entries()[0].Variables, (std::vector<std::string>{"a", "b", "a"}));

  // With the extra option letters, each variable carries its 16-bit value as four hex digits, so
  // 0x0102 becomes "x(0102)".
  auto typed = Run("vtq");
  zetra::ClassTable withTypes;
  withTypes.Enter(typed, {"C", "c.cla", "m", 1, {}, {}}, {{"x", 0x0102}});
  EXPECT_EQ(withTypes.Entries()[0].Variables, std::vector<std::string>{"x(0102)"});
}

TEST_F(PassTables, TableLimits) {
  // The q letter keeps progress lines out of `out`, so only error lines are compared.
  auto run = Run("vq");
  run.BlockLine = 9;
  zetra::ClassTable classes;
  // Of the 301 classes offered, 300 are kept and one E0006 is printed. The last name entered,
  // C300, is still the last entry.
  for (int k = 0; k < 301; ++k) classes.Enter(run, {std::string("C").append(std::to_string(k)), "f", "m", 0, {}, {}}, {});
  EXPECT_EQ(classes.Entries().size(), 300u);
  EXPECT_EQ(classes.Entries().back().Name, "C300");
  EXPECT_EQ(out.str(), "Error    E0006 vol.var           9: number of classes   \n");

  out.str("");
  zetra::ApplicationTable apps;
  // The first argument gets ".pan" appended, and "E" becomes "E.cpi". An empty argument stays
  // empty.
  for (int k = 0; k < 201; ++k) apps.Enter(run, std::string("P").append(std::to_string(k)), "", "E", "mod");
  EXPECT_EQ(apps.Entries().size(), 200u);
  EXPECT_EQ(apps.Entries().back().PanInit, "P200.pan");
  EXPECT_EQ(apps.Entries()[0].CpiInit, "");
  EXPECT_EQ(apps.Entries()[0].CpiEnd, "E.cpi");
  EXPECT_EQ(out.str(), "Error    E0006 vol.aps           9: number of classes   \n");

  out.str("");
  // Nine characters plus ".pan" make 13, which fits. Ten make 14, which is refused: the entry is
  // still added, but its PanInit is empty.
  apps.Enter(run, "123456789", "12345678", "", "m");  // "123456789.pan" is 13: it fits
  EXPECT_EQ(apps.Entries().back().PanInit, "123456789.pan");
  apps.Enter(run, "1234567890", "", "", "m");
  EXPECT_EQ(apps.Entries().back().PanInit, "");
  EXPECT_NE(out.str().find("ERROR application name too long <1234567890.pan>"), std::string::npos);

  out.str("");
  zetra::PanelCounter panels;
  // Counting 1002 panels prints the E0006 line twice.
  for (int k = 0; k < 1002; ++k) panels.Count(run);
  EXPECT_EQ(out.str(), "Error    E0006 vol.pas           9: number of classes   \n"
                       "Error    E0006 vol.pas           9: number of classes   \n");
}

}  // namespace
