/*
 * Tests the PRT procedure table. ReadPrt turns the binary file into a PrtTable of sections, a tree
 * of groups and procedures, and shared parameter-type blocks. PrtRows and SortPrtRows make display
 * rows from it. ExportPrtText writes a fixed-column text that BuildPrtFromText turns back into
 * bytes, and PrtEditor ties these steps to files and prompts. Most tests go round the cycle model
 * or file → text → bytes → table and compare both ends. Malformed files and texts, including every
 * single-byte change and every truncation, must be refused with an error or be read within their
 * bounds. The fixture swaps in its own global type names for each test and restores them
 * afterwards.
 */
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "base/files/SafeFile.h"
#include "base/messages/Prompter.h"
#include "base/tables/VariableTypes.h"
#include "base/testing/TestDir.h"
#include "base/text/TextLines.h"
#include "firmware/tools/PrtEditor.h"
#include "firmware/tools/PrtTable.h"

using namespace vespera;

namespace {

using Bytes = std::vector<std::uint8_t>;

// GetA (0) and GetB (1) share the types Byte Word; Set (2) has none. The
// tree: a group "Get" with the procedures "A" and "B", then "Set".
Bytes SampleFile() {
  // Header words: section count 1, procedure count 3, tree length 25 (bytes 19 to 43), block area
  // length 3, then End 0x1234. Next come zero-ended section names, two reserved bytes and a bound
  // per section. Tree nodes are reached by two-byte offsets from the tree start, with 0x80 set in
  // the first byte. A group is its label followed by its child offsets; a procedure is its label,
  // a zero and its number. Last come one block offset per procedure (FFFF for none) and the
  // blocks, each a count and that many codes.
  return {
      0, 1, 0, 3, 0, 25, 0, 3, 0x12, 0x34,            // header
      'M', 'a', 'i', 'n', 0,                          // section names
      0, 0,                                           // reserved
      0, 3,                                           // bound
      0x80, 4, 0x80, 19,                              // root list
      'G', 'e', 't', 0x80, 11, 0x80, 15,              // group Get at 4
      'A', 0, 0, 0,                                   // at 11
      'B', 0, 0, 1,                                   // at 15
      'S', 'e', 't', 0, 0, 2,                         // at 19
      0, 0, 0, 0, 0xFF, 0xFF,                         // block offsets
      2, 1, 2,                                        // the one block
  };
}

class PrtTableTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // Names are T0, T1 and so on, with Byte for code 1 and Word for code 2, so rows read
    // "GetA(Byte Word)" whatever the real names are; TearDown restores the saved array.
    saved_ = HdlParamTypeNames;
    for (std::size_t k = 0; k < HdlParamTypeNames.size(); ++k) HdlParamTypeNames[k] = "T" + std::to_string(k);
    HdlParamTypeNames[1] = "Byte";
    HdlParamTypeNames[2] = "Word";
  }
  void TearDown() override { HdlParamTypeNames = saved_; }

  // A failed read fails the test but still returns an empty table, so the caller's checks run.
  static PrtTable Read(const Bytes& b) {
    std::string error;
    auto t = ReadPrt(b, error);
    EXPECT_TRUE(t.has_value()) << error;
    return t ? *t : PrtTable{};
  }
  static Bytes Build(const std::string& text) {
    std::string error;
    auto b = BuildPrtFromText(text, error);
    EXPECT_TRUE(b.has_value()) << error;
    return b ? *b : Bytes{};
  }

  std::array<std::string, kHdlParamTypeCount> saved_;
};

// A table model for the export: procedures with the given names, levels and
// type lists, numbered in tree order.
struct ModelEntry {
  // 'G' for a group, 'E' for a procedure.
  char kind;
  // Tree depth, 0 at the root.
  int level;
  std::string name;
  // Parameter type codes; an empty list means the procedure has no block.
  std::vector<std::uint8_t> types;
};
// Each procedure gets the next number, with its four hex digits as id, while groups keep FFFF.
// Each non-empty type list becomes a block of its own, referenced 1-based from BlockOfProc, with 0
// for none. Equal lists are not merged here, so any merging is the builder's. Sections default to
// one "Main" with bound 0.
PrtTable Model(const std::vector<ModelEntry>& entries, std::vector<PrtSection> sections = {{"Main", 0}}) {
  PrtTable t;
  t.Sections = std::move(sections);
  t.NumSections = static_cast<std::uint16_t>(t.Sections.size());
  std::uint16_t number = 0;
  for (const ModelEntry& m : entries) {
    PrtNameEntry e;
    e.Kind = m.kind;
    e.Level = m.level;
    e.Name = m.name;
    e.Id = "FFFF";
    if (m.kind == 'E') {
      e.Number = number++;
      char id[8];
      std::snprintf(id, sizeof id, "%04X", e.Number);
      e.Id = id;
      if (m.types.empty()) {
        t.BlockOfProc.push_back(0);
      } else {
        t.Blocks.push_back({m.types});
        t.BlockOfProc.push_back(static_cast<int>(t.Blocks.size()));
      }
    }
    t.Entries.push_back(e);
  }
  t.NumProcs = number;
  return t;
}

}  // namespace

TEST_F(PrtTableTest, ReadsTheTreeSectionsAndBlocks) {
  const PrtTable t = Read(SampleFile());
  EXPECT_EQ(t.NumSections, 1);
  EXPECT_EQ(t.NumProcs, 3);
  // End is 0x1234 from header bytes 8 and 9.
  EXPECT_EQ(t.End, 0x1234);
  ASSERT_EQ(t.Sections.size(), 1u);
  EXPECT_EQ(t.Sections[0].Name, "Main");
  ASSERT_EQ(t.Entries.size(), 4u);
  // A group's label prefixes its children's names; groups carry id FFFF and procedures their
  // number in four hex digits.
  const struct { char kind; int level; const char* name; const char* id; } expected[] = {
      {'G', 0, "Get", "FFFF"}, {'E', 1, "GetA", "0000"}, {'E', 1, "GetB", "0001"}, {'E', 0, "Set", "0002"}};
  for (std::size_t i = 0; i < 4; ++i) {
    EXPECT_EQ(t.Entries[i].Kind, expected[i].kind) << i;
    EXPECT_EQ(t.Entries[i].Level, expected[i].level) << i;
    EXPECT_EQ(t.Entries[i].Name, expected[i].name) << i;
    EXPECT_EQ(t.Entries[i].Id, expected[i].id) << i;
  }
  ASSERT_EQ(t.Blocks.size(), 1u) << "two procedures share one block";
  // BlockOfProc is 1-based: both Get procedures use block 1, and Set's FFFF offset gives 0.
  EXPECT_EQ(t.BlockOfProc, (std::vector<int>{1, 1, 0}));

  const std::vector<PrtRow> rows = PrtRows(t);
  ASSERT_EQ(rows.size(), 3u);
  EXPECT_EQ(rows[0].Function, "GetA(Byte Word)");
  EXPECT_EQ(rows[0].Section, "Main");
  EXPECT_EQ(rows[2].Function, "Set()");
  EXPECT_EQ(rows[2].Number, 2);
  // An empty name still leaves the blank that separates it from the next name.
  HdlParamTypeNames[1].clear();
  EXPECT_EQ(PrtRows(t)[0].Function, "GetA( Word)") << "a type without a name still takes its blank";
}

TEST_F(PrtTableTest, ExportWritesFixedColumnsAndImportRebuildsTheSameFile) {
  const PrtTable t = Read(SampleFile());
  const std::string text = ExportPrtText(t);
  const std::vector<std::string> lines = SplitLines(text);
  ASSERT_EQ(lines.size(), 13u);
  EXPECT_EQ(lines[0], "[HEADER]");
  EXPECT_EQ(lines[1], " Num Sez. = 1");
  EXPECT_EQ(lines[5], " End      = 4660");
  // The section name is padded to 20 columns, followed by its bound.
  EXPECT_EQ(lines[7], " Name Sect = Main                 > Dim = 3");
  EXPECT_EQ(lines[8], "[SECTIONS DESCRIPTOR]");
  EXPECT_EQ(lines[9], "     1G 0 Get...............................");
  // The bracketed count 2 comes first, then codes 1 and 2, then the type names after the blank
  // code columns.
  EXPECT_EQ(lines[10], "     2E 1 .GetA.............................0000 [ 2]   1  2" + std::string(30, ' ') + "  Byte  Word");
  EXPECT_EQ(lines[12], "     4E 0 Set...............................0002");
  EXPECT_EQ(lines[10].find("0000"), 44u) << "the id in columns 45-48";

  // The exported text builds back byte for byte.
  EXPECT_EQ(Build(text), SampleFile());
}

TEST_F(PrtTableTest, RoundTripKeepsNineTwoDigitCodesAndLongSectionNames) {
  const std::vector<std::uint8_t> nine = {10, 11, 12, 13, 14, 15, 16, 17, 35};
  // Nine two-digit codes and a 20-character section name are the widest the text columns hold. The
  // bound 9 given for the last section is not kept.
  PrtTable model = Model({{'E', 0, "Nine", nine}, {'E', 0, "None", {}}, {'E', 0, "Short", {3}}},
                         {{"ABCDEFGHIJKLMNOPQRST", 2}, {"Rest", 9}});
  const PrtTable t = Read(Build(ExportPrtText(model)));
  ASSERT_EQ(t.Sections.size(), 2u);
  EXPECT_EQ(t.Sections[0].Name, "ABCDEFGHIJKLMNOPQRST") << "20 characters survive whole";
  EXPECT_EQ(t.Sections[1].Bound, 3) << "the last bound is the number of procedures";
  ASSERT_EQ(t.NumProcs, 3);
  ASSERT_NE(t.BlockOfProc[0], 0);
  EXPECT_EQ(t.Blocks[static_cast<std::size_t>(t.BlockOfProc[0] - 1)].Types, nine) << "the ninth code reads back whole";
  // A procedure without types gets kPrtNoBlock as its offset.
  EXPECT_EQ(t.BlockOffsetOfProc[1], kPrtNoBlock);
  EXPECT_EQ(PrtRows(t)[1].Function, "None()");
  // Blocks in ascending order of their lists, code by code: {3} before {10 ...}.
  EXPECT_EQ(t.BlockOffsetOfProc[2], 0);
  // Block {3} is a count byte plus one code, two bytes in all, so the next block starts at offset
  // 2.
  EXPECT_EQ(t.BlockOffsetOfProc[0], 2);
}

TEST_F(PrtTableTest, ChildListsPointAtEachChildsOwnLabel) {
  // OsB and OsD share the list {1} but sit on either side of the nested group OsTimer. They must
  // come back as one shared block, and each child list must lead to the right node after level 1
  // resumes.
  PrtTable model = Model({{'G', 0, "Os", {}},
                          {'E', 1, "OsA", {}},
                          {'E', 1, "OsB", {1}},
                          {'G', 1, "OsTimer", {}},
                          {'E', 2, "OsTimerStart", {}},
                          {'E', 1, "OsC", {}},
                          {'E', 1, "OsD", {1}},
                          {'E', 0, "Zed", {}}});
  const PrtTable t = Read(Build(ExportPrtText(model)));
  std::vector<std::string> names;
  for (const PrtNameEntry& e : t.Entries) names.push_back(std::string(1, e.Kind) + std::to_string(e.Level) + e.Name);
  EXPECT_EQ(names, (std::vector<std::string>{"G0Os", "E1OsA", "E1OsB", "G1OsTimer", "E2OsTimerStart", "E1OsC",
                                             "E1OsD", "E0Zed"}));
  EXPECT_EQ(t.Blocks.size(), 1u);
}

TEST_F(PrtTableTest, SortingOrdersTheRowsOnly) {
  const PrtTable t = Read(Build(ExportPrtText(Model({{'E', 0, "b", {}}, {'E', 0, "a", {}}, {'E', 0, "C", {}}}))));
  std::vector<PrtRow> rows = PrtRows(t);
  // Column 2 sorts names by plain character codes, so 'C' (0x43) precedes 'a' (0x61); column 0
  // sorts by number.
  SortPrtRows(rows, 2);
  EXPECT_EQ(rows[0].Name, "C") << "by character code";
  EXPECT_EQ(rows[1].Name, "a");
  SortPrtRows(rows, 0);
  EXPECT_EQ(rows[0].Number, 0);
  EXPECT_EQ(rows[2].Number, 2);
  // Only the row copy is reordered; the table's entries keep their order.
  EXPECT_EQ(t.Entries[0].Name, "b");
}

TEST_F(PrtTableTest, FilesThatBreakTheLayoutAreRefused) {
  struct Case {
    const char* what;
    std::function<void(Bytes&)> spoil;
  };
  // In SampleFile the root list is bytes 19 to 22, so byte 22 is the low byte of Set's offset.
  // Byte 43 is the low byte of Set's number. Byte 45 is the low byte of GetA's block offset, and 3
  // is past the 3-byte block area. Byte 7 is the block area length. Byte 29 is Get's second child
  // offset, and 4 is Get's own offset. Cutting at 13 leaves "Mai" without its zero.
  const Case cases[] = {
      {"shorter than the header", [](Bytes& b) { b.resize(9); }},
      {"names without their end", [](Bytes& b) { b.resize(13); }},
      {"more sections than names", [](Bytes& b) { b[1] = 2; }},
      {"child offset outside the file", [](Bytes& b) { b[22] = 0x7F; }},
      {"procedure number not below NumProcs", [](Bytes& b) { b[18 + 19 + 6] = 3; }},
      {"type code without a name", [](Bytes& b) { b.back() = 36; }},
      {"block offset outside the block area", [](Bytes& b) { b[45] = 3; }},
      {"block area past the end", [](Bytes& b) { b[7] = 9; }},
      {"a group that lists itself", [](Bytes& b) { b[29] = 4; }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    Bytes b = SampleFile();
    c.spoil(b);
    std::string error;
    EXPECT_FALSE(ReadPrt(b, error).has_value());
    EXPECT_FALSE(error.empty());
  }
}

TEST_F(PrtTableTest, EveryByteChangeAndCutOfAFileIsReadWithinItsBounds) {
  // Under the sanitizers: no read outside the file, whatever a byte holds.
  const Bytes sample = SampleFile();
  std::string error;
  int refused = 0;
  for (std::size_t i = 0; i < sample.size(); ++i) {
    // Every third value, 86 per byte, is tried; a table that reads must also give rows and text.
    for (int v = 0; v < 256; v += 3) {
      Bytes b = sample;
      b[i] = static_cast<std::uint8_t>(v);
      const auto t = ReadPrt(b, error);
      if (!t) {
        ++refused;
        continue;
      }
      PrtRows(*t);
      ExportPrtText(*t);
    }
    // Every proper prefix of the file is refused.
    EXPECT_FALSE(ReadPrt(std::span(sample).first(i), error).has_value()) << "cut at " << i;
  }
  EXPECT_GT(refused, 0);
}

TEST_F(PrtTableTest, TreesDeeperThanTenLevelsAreRefused) {
  // Nests groups g, gg and so on with a procedure at the bottom; with nine groups the procedure
  // sits at level 9, which still reads.
  auto chain = [](int groups) {
    std::vector<ModelEntry> m;
    std::string name;
    for (int l = 0; l < groups; ++l) m.push_back({'G', l, name += "g", {}});
    m.push_back({'E', groups, name + "p", {}});
    return Model(m);
  };
  std::string error;
  EXPECT_TRUE(ReadPrt(Build(ExportPrtText(chain(9))), error).has_value()) << error;
  // Ten groups put the procedure on level 10: build the file by hand from the nine-group one.
  Bytes deep = Build(ExportPrtText(chain(9)));
  const PrtTable ok = Read(deep);
  EXPECT_EQ(ok.Entries.back().Level, 9);
  // Make the procedure's label a group that lists a node at level 10 (itself).
  const std::size_t treeStart = 10 + 5 + 2 + 2;
  Bytes self = deep;
  // The procedure node is the tree's last: label, 0, number. Turn its 0 into a child list pointing at itself.
  const std::size_t zero = treeStart + ok.TreeLen - 3;
  const std::size_t labelAt = zero - 1;
  // Written like the file's child offsets: 0x80 with the high part, then the low byte, both
  // relative to the tree start.
  self[zero] = static_cast<std::uint8_t>(0x80 | ((labelAt - treeStart) >> 8));
  self[zero + 1] = static_cast<std::uint8_t>(labelAt - treeStart);
  EXPECT_FALSE(ReadPrt(self, error).has_value());
}

TEST_F(PrtTableTest, EveryCutLineOfATextIsReadWithinItsBounds) {
  const std::vector<std::string> lines = SplitLines(ExportPrtText(Read(SampleFile())));
  std::string error;
  // Each line is cut to each length in turn; any text that still builds must give a file ReadPrt
  // accepts.
  for (std::size_t i = 0; i < lines.size(); ++i)
    for (std::size_t cut = 0; cut <= lines[i].size(); ++cut) {
      std::vector<std::string> changed = lines;
      changed[i].resize(cut);
      std::string text;
      for (const std::string& l : changed) text += l + "\n";
      // A text that builds gives a file that reads.
      if (const auto b = BuildPrtFromText(text, error)) {
        EXPECT_TRUE(ReadPrt(*b, error).has_value()) << error;
      }
    }
}

TEST_F(PrtTableTest, TextsThatBreakTheLayoutAreRefused) {
  const std::string good = ExportPrtText(Read(SampleFile()));
  std::string error;
  ASSERT_TRUE(BuildPrtFromText(good, error).has_value()) << error;
  struct Case {
    const char* what;
    std::function<void(std::vector<std::string>&)> spoil;
  };
  const Case cases[] = {
      {"header number missing", [](auto& l) { l[2] = " Num Proc = x"; }},
      {"no sections", [](auto& l) { l[1] = " Num Sez. = 0"; }},
      {"section bound missing", [](auto& l) { l[7] = " Name Sect = Main"; }},
      // The file ends each section name with a line feed or a zero byte.
      {"zero byte in a section name", [](auto& l) { l[7][15] = '\0'; }},
      {"unknown kind", [](auto& l) { l[10][6] = 'X'; }},
      {"level jump", [](auto& l) { l[12][8] = '2'; }},
      {"name that does not continue its group", [](auto& l) { l[10].replace(10, 5, ".XetA"); }},
      {"group without procedures", [](auto& l) { l.erase(l.begin() + 10, l.begin() + 12); }},
      {"numbers not 0 .. n-1", [](auto& l) { l[12].replace(44, 4, "0007"); }},
      {"type code without a name", [](auto& l) { l[10].replace(55, 4, "  99"); }},
      {"type code that is not a number", [](auto& l) { l[10].replace(55, 4, "  1x"); }},
      // The export writes the level dots and the name into columns 11-44 and
      // the codes into columns 55-90: what would not fit there cannot come
      // back as it was (a name from column 10 pushed the number along, ten
      // two-digit codes lost the last).
      {"name from column 10 to 44", [](auto& l) { l[12].replace(9, 35, "$Set" + std::string(29, '.') + "00"); }},
      {"name deeper than its columns", [](auto& l) { l[11].replace(9, 35, ".Get" + std::string(31, 'B')); }},
      {"type codes wider than their columns",
       [](auto& l) { l[10] = l[10].substr(0, 48) + " [10]  10 11 12 13 14 15 16 17 18 19"; }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    std::vector<std::string> lines = SplitLines(good);
    c.spoil(lines);
    std::string text;
    // These texts use CR LF line ends where others use LF; the builder accepts both, as the good
    // text above shows.
    for (const std::string& l : lines) text += l + "\r\n";
    EXPECT_FALSE(BuildPrtFromText(text, error).has_value());
    EXPECT_FALSE(error.empty());
  }
}

// A section line edited by hand, its name not padded to its 20 columns:
// the name ends where the bound begins.
TEST_F(PrtTableTest, ASectionNameEndsAtItsBound) {
  std::vector<std::string> lines = SplitLines(ExportPrtText(Read(SampleFile())));
  // The name ends after "Main" with one blank, not padded to 20 columns.
  lines[7] = " Name Sect = Main > Dim = 3";
  std::string text;
  for (const std::string& l : lines) text += l + "\r\n";
  const PrtTable t = Read(Build(text));
  ASSERT_EQ(t.Sections.size(), 1u);
  EXPECT_EQ(t.Sections[0].Name, "Main");
  EXPECT_EQ(t.Sections[0].Bound, 3);
}

// Text, file, text: the text read back builds the same file, whatever the
// section line holds, and the name is the one the line gives.
TEST_F(PrtTableTest, ASectionLineBuildsTheSameFileThroughItsTextForm) {
  struct Case {
    const char* what;
    std::string line;
    std::string name;
  };
  const Case cases[] = {
      {"the bound before the name's columns", std::string(" \xFE\xFFm         > Dim = 3"), ""},
      {"no name", " Name Sect = > Dim = 3", ""},
      {"a short line", " Name Sect = Main > Dim = 3", "Main"},
      {"a name holding the bound's marker", " Name Sect = a > Dim = 5          > Dim = 3", "a > Dim = 5"},
  };
  // Each line goes text → bytes → table → text → bytes; the second build must equal the first.
  // With two markers, the last one is taken as the bound, so the name keeps the first.
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    std::vector<std::string> lines = SplitLines(ExportPrtText(Read(SampleFile())));
    lines[7] = c.line;
    std::string text;
    for (const std::string& l : lines) text += l + "\r\n";
    const std::vector<std::uint8_t> built = Build(text);
    const PrtTable t = Read(built);
    ASSERT_EQ(t.Sections.size(), 1u);
    EXPECT_EQ(t.Sections[0].Name, c.name);
    EXPECT_EQ(Build(ExportPrtText(t)), built);
  }
  // A file's section name with the marker in it comes back whole.
  const PrtTable model = Model({{'E', 0, "A", {}}}, {{"a > Dim = 5", 0}});
  EXPECT_EQ(Read(Build(ExportPrtText(model))).Sections[0].Name, "a > Dim = 5");
}

TEST_F(PrtTableTest, EditorOpensExportsImportsAndSaves) {
  TestDir dir("prt_editor");
  ScriptedPrompter prompter;
  ScopedPrompter scope(&prompter);
  const std::filesystem::path file = dir.path() / "table.prt";
  const Bytes sample = SampleFile();
  ASSERT_TRUE(WriteFileReplacing(file, std::string(sample.begin(), sample.end())));

  PrtEditor editor;
  // FileName gives the name without the directory.
  ASSERT_TRUE(editor.Open(file.string()));
  EXPECT_EQ(editor.FileName(), "table.prt");
  EXPECT_EQ(editor.Rows().size(), 3u);
  // Sorting by name gives GetA, GetB, Set.
  editor.Sort(2);
  EXPECT_EQ(editor.Rows()[2].Name, "Set");

  // A file that cannot be read: message 6, the table stays, its rows go.
  EXPECT_FALSE(editor.Open((dir.path() / "none.prt").string()));
  EXPECT_EQ(prompter.LastMessageId(), 6);
  EXPECT_TRUE(editor.HasTable());
  EXPECT_TRUE(editor.Rows().empty());

  // Export, import: the same rows; save as writes the rebuilt bytes.
  ASSERT_TRUE(editor.Open(file.string()));
  const std::filesystem::path text = dir.path() / "table.txt";
  ASSERT_TRUE(editor.Export(text.string()));
  EXPECT_EQ(prompter.asked.back().text, "Done!");
  ASSERT_TRUE(editor.Import(text.string()));
  EXPECT_EQ(editor.Rows().size(), 3u);
  EXPECT_EQ(editor.Rows()[0].Function, "GetA(Byte Word)");
  const std::filesystem::path copy = dir.path() / "copy.prt";
  ASSERT_TRUE(editor.SaveAs(copy.string()));
  std::string saved;
  ASSERT_TRUE(ReadWholeFile(copy, saved));
  // Export, import and SaveAs give back the original bytes.
  EXPECT_EQ(Bytes(saved.begin(), saved.end()), sample);

  // A file that breaks the layout: a clear message, no table, no rows.
  Bytes broken = sample;
  // Moves Set's offset outside the file.
  broken[22] = 0x7F;
  ASSERT_TRUE(WriteFileReplacing(file, std::string(broken.begin(), broken.end())));
  prompter.asked.clear();
  EXPECT_FALSE(editor.Open(file.string()));
  ASSERT_EQ(prompter.asked.size(), 1u);
  EXPECT_NE(prompter.asked[0].text.find("outside the file"), std::string::npos) << prompter.asked[0].text;
  EXPECT_FALSE(editor.HasTable());
  EXPECT_TRUE(editor.Rows().empty());
  // A broken text leaves the table as it was.
  ASSERT_TRUE(editor.Open(copy.string()));
  // A text holding only the header line cannot build.
  ASSERT_TRUE(WriteFileReplacing(text, "[HEADER]\r\n"));
  EXPECT_FALSE(editor.Import(text.string()));
  EXPECT_EQ(editor.Rows().size(), 3u);
}
