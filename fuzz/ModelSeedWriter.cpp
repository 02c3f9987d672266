// fuzz_model_seed_writer FOLDER: writes the seed corpora of the object,
// script, procedure-table, files-order and Zetra codec targets into
// FOLDER/<target>/, from the test builders of the models (objects, panels,
// generated scripts) and the models' own writers. Its output is committed
// under fuzz/corpus/; run it again when the builders change. Each seed is
// the target's selector byte followed by the object.
#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <random>
#include <string>
#include <vector>

#include "base/tables/InstructionTable.h"
#include "firmware/tools/PrtTable.h"
#include "objects/model/Palette.h"
#include "objects/model/Strings.h"
#include "objects/model/testing/GeneratedPanels.h"
#include "objects/model/testing/PanelBytes.h"
#include "objects/model/tests/Mpeg2StillWriter.h"
#include "objects/model/tests/ObjectBuilders.h"
#include "scripts/model/ApplicationFile.h"
#include "scripts/model/ClassFile.h"
#include "scripts/model/PCodeAssembler.h"
#include "scripts/model/testing/ScriptGenerator.h"

namespace {

namespace fs = std::filesystem;
using namespace vespera;
using Bytes = std::vector<std::uint8_t>;

// Cleared by any seed that fails to build or write; main turns it into exit status 1 after writing
// every seed it can, so one failure does not stop the others.
bool ok = true;

// Each call creates the target's folder if needed and overwrites any earlier file of that name, so
// a rerun replaces the committed seeds in place. The file holds exactly one selector byte before
// the object's bytes.
void Write(const fs::path& folder, const std::string& name, std::uint8_t selector, const Bytes& object) {
  fs::create_directories(folder);
  Bytes seed = {selector};
  seed.insert(seed.end(), object.begin(), object.end());
  std::ofstream out(folder / name, std::ios::binary | std::ios::trunc);
  out.write(reinterpret_cast<const char*>(seed.data()), static_cast<std::streamsize>(seed.size()));
  ok = ok && static_cast<bool>(out);
}

// Copies the characters as they are, with no terminating zero, so a seed's text ends where the
// string does.
Bytes TextBytes(const std::string& s) { return Bytes(s.begin(), s.end()); }

Bytes Icons() {
  using testobjects::TestIcon;
  return testobjects::IconLibraryBytes({TestIcon{"ARROW", 4, 2, {0x12, 0x34, 0x56, 0x78}},
                                        TestIcon{"DOT", 2, 2, {0xF0, 0x0F}}});
}

Bytes Image() { return testobjects::ImageBytes(6, 4, testobjects::PatternRows(3, 4)); }

// `wide` changes only the last entry's length, 300 characters against 30, and is passed on to the
// builder. The empty entry and the byte above 0x7F are in both tables.
Bytes StringsTable(bool wide) {
  return testobjects::StringsBytes({"Canal", "", "Programa \xe9", std::string(wide ? 300 : 30, 'x')}, wide);
}

Bytes Still() {
  testobjects::StillParams p;
  p.Width = 32;
  p.Height = 16;
  p.Left = {40, 100, 200};
  p.Right = {200, 128, 60};
  return testobjects::MakeMpeg2Still(p);
}

// The builder's `Count` is set to 3 by hand to match the three variables. If `Serialize` gives
// nothing, the result is empty and `ok` is left as it was, so the seed is just the selector byte.
Bytes ClassFile() {
  TMHWClass cls;
  cls.ClassName = "Gen";
  TVariables n, t, a;
  n.Name = "count";
  n.VarType = 2;
  n.Length = 10;
  t.Name = "title";
  t.VarType = 0;
  t.Length = 20;
  a.Name = "table";
  a.VarType = 2;
  a.Length = 5;
  a.ArrayKind = 2;
  a.Dim1 = 3;
  a.Dim2 = 4;
  cls.Variables = {n, t, a};
  cls.Count = 3;
  return cls.Serialize(nullptr).value_or(Bytes{});
}

// If `Serialize` fails, this also gives empty bytes and leaves `ok` alone.
Bytes Application() {
  TMHWApplication app;
  app.PanInit = "MENU.pan";
  app.CpiInit = "start.cpi";
  app.CpiEnd = "end.cpi";
  app.LutFile = "MENU.lut";
  app.Classes = {"Gen", "Basic"};
  app.SetComments({"first line", "second line"});
  return app.Serialize(nullptr).value_or(Bytes{});
}

// A script of the generated tree's module "gen", assembled from a generated listing.
Bytes Script(unsigned seed, int instructions) {
  script_testing::GeneratedTree t;
  script_testing::BuildGeneratedTree(t);
  TTreeNode* node = t.tree.AddChild(t.module, "fuzz.cpz");
  std::mt19937 rng(seed);
  std::vector<std::string> messages;
  const AssembleOutcome out =
      AssembleScript(node, "fuzz", script_testing::GenerateListing(rng, "fuzz", instructions), nullptr, messages);
  // The assembler's messages are printed only when nothing was assembled, to show why that seed is
  // missing.
  if (out.Bytes.empty())
    for (const std::string& m : messages) std::fprintf(stderr, "%s\n", m.c_str());
  ok = ok && !out.Bytes.empty();
  return out.Bytes;
}

// GetA (0) and GetB (1) in a group "Get" sharing the types 1 2, and Set (2).
Bytes PrtFile() {
  return {0, 1, 0, 3, 0, 25, 0, 3, 0x12, 0x34, 'M', 'a', 'i', 'n', 0, 0, 0, 0, 3, 0x80, 4, 0x80, 19, 'G', 'e', 't',
          0x80, 11, 0x80, 15, 'A', 0, 0, 0, 'B', 0, 0, 1, 'S', 'e', 't', 0, 0, 2, 0, 0, 0, 0, 0xFF, 0xFF, 2, 1, 2};
}

}  // namespace

// Exits with 2 on a wrong argument count and with 1 when the instruction table cannot be read; in
// both cases nothing is written.
int main(int argc, char** argv) {
  if (argc != 3) {
    std::fprintf(stderr, "usage: fuzz_model_seed_writer FOLDER INSTRUCTION-TABLE\n");
    return 2;
  }
  const fs::path root(argv[1]);
  // Resets the table before loading so only the named file's entries are present when the scripts
  // are assembled below.
  ResetInstructionTable();
  if (!LoadInstructionTable(argv[2]).ok) {
    std::fprintf(stderr, "cannot read the instruction table %s\n", argv[2]);
    return 1;
  }

  const fs::path objects = root / "fuzz_object_models";
  Write(objects, "panel-rich", 0, fixtures::RichPanel());
  Write(objects, "panel-generated", 0, fixtures::GeneratedPanel(7, fixtures::GeneratedPanelShape{6, false}));
  Write(objects, "image", 1, Image());
  Write(objects, "icons", 2, Icons());
  Write(objects, "palette", 3, testobjects::PaletteBytes());
  auto palette = TMHWPalette::FromBytes(testobjects::PaletteBytes());
  Write(objects, "jasc-text", 4, TextBytes(palette->JascPalText()));
  // The same builder at three depths (4, 8 and 24) gives one seed per depth, all under selector 5.
  Write(objects, "bmp-4bit", 5, testobjects::BmpBytes(5, 3, 4));
  Write(objects, "bmp-8bit", 5, testobjects::BmpBytes(4, 2, 8));
  Write(objects, "bmp-24bit", 5, testobjects::BmpBytes(3, 2, 24));
  Write(objects, "strings-short", 6, StringsTable(false));
  Write(objects, "strings-long", 6, StringsTable(true));
  Write(objects, "still", 7, Still());

  const fs::path scripts = root / "fuzz_script_models";
  Write(scripts, "class", 0, ClassFile());
  Write(scripts, "application", 1, Application());
  Write(scripts, "script-short", 2, Script(1, 12));
  Write(scripts, "script-long", 2, Script(2, 80));

  const fs::path prt = root / "fuzz_prt_table";
  Write(prt, "file", 0, PrtFile());
  // The table bytes are parsed back so the text seed comes from the table's own exporter. If
  // parsing fails, the binary seed is already written, the text seed is skipped and `ok` is
  // cleared.
  std::string error;
  const auto table = ReadPrt(PrtFile(), error);
  ok = ok && table.has_value();
  if (table) Write(prt, "text", 1, TextBytes(ExportPrtText(*table)));

  const fs::path order = root / "fuzz_files_order";
  // Uses CRLF line ends and both `\` and `~` in paths. The seed after it uses bare LF and `/`, so
  // both forms are in the corpus.
  const std::string list =
      "SECTION boot\r\nFILE    boot.cpz ~image\\boot\\boot.cpz\r\nSECTION MENUS\r\n"
      "FILE    menu1.paz menu1.paz\r\nFILE    logo.imz sub\\logo.imz\r\nFILE    gone.paz gone.paz\r\n";
  // Selectors 0 and 2 are used here; no seed is written for 1.
  Write(order, "def", 0, TextBytes(list));
  Write(order, "upg", 2, TextBytes("SECTION MENUS\nFILE menu1.paz sub/logo.imz\nSECTION NEW\nFILE boot.cpz boot.cpz\n"));

  // Zetra's codecs: the selector is the extension's row in the target.
  const fs::path zetra = root / "fuzz_zetra_codecs";
  Write(zetra, "panel", 0, fixtures::RichPanel());
  Write(zetra, "class", 1, ClassFile());
  Write(zetra, "application", 2, Application());
  Write(zetra, "script", 3, Script(3, 40));
  Write(zetra, "icons", 4, Icons());
  Write(zetra, "image", 5, Image());
  Write(zetra, "palette", 6, testobjects::PaletteBytes());
  Write(zetra, "strings", 7, StringsTable(false));
  Write(zetra, "text", 8, TextBytes("one\ntwo\r\nthree"));
  Write(zetra, "still", 11, Still());  // stored as its bytes, not packed

  // One message covers every failure; the messages printed earlier by `Script` say which assembly
  // failed.
  if (!ok) std::fprintf(stderr, "fuzz_model_seed_writer: a seed could not be made or written\n");
  return ok ? 0 : 1;
}
