#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cctype>
#include <cstdlib>
#include <fstream>
#include <optional>
#include <random>
#include <sstream>
#include <utility>

#include "base/files/SafeFile.h"
#include "base/tables/InstructionTable.h"
#include "base/testing/TestDir.h"
#include "scripts/model/ApplicationFile.h"
#include "scripts/model/Compiler.h"
#include "scripts/model/PCodeAssembler.h"
#include "scripts/model/ScriptCode.h"
#include "scripts/model/ScriptStoreCheck.h"
#include "scripts/model/testing/ProgramGenerator.h"
#include "base/text/TextLines.h"
#include "scripts/model/testing/ScriptGenerator.h"
#include "scripts/model/testing/ScriptTree.h"
#include "scripts/model/testing/JobImage.h"
#include "scripts/tools/ScriptFamilyDump.h"
#include "zetra/core/testing/ListingMeaning.h"
#include "zetra/script/testing/ScriptBuilder.h"

namespace vespera {
namespace {

using namespace script_testing;

const std::filesystem::path kTable = VESPERA_TEST_SOURCE_DIR "/data/INIs/asm_inst.ini";

void WritePacked(const std::filesystem::path& path, const std::vector<std::uint8_t>& bytes) {
  const auto packed = PackBytes(bytes.data(), bytes.size());
  ASSERT_TRUE(WriteFileReplacing(path, std::string(packed.begin(), packed.end())));
}

std::vector<std::uint8_t> ReadUnpacked(const std::filesystem::path& path) {
  std::string bytes;
  EXPECT_TRUE(ReadWholeFile(path, bytes));
  return UnpackBytes(reinterpret_cast<const std::uint8_t*>(bytes.data()), bytes.size());
}

int RunTool(const std::vector<std::string>& args, std::string* printed = nullptr, std::string* errors = nullptr) {
  std::ostringstream out, err;
  const int status = RunMhwObjProgram(args, out, err, kTable);
  if (printed) *printed = out.str();
  if (errors) *errors = err.str();
  return status;
}

std::string ReadPacked(const std::filesystem::path& path) {
  std::string bytes;
  EXPECT_TRUE(ReadWholeFile(path, bytes));
  return bytes;
}

TEST(MhwObjScripts, ClassAndApplicationPrintAndWriteBackUnchanged) {
  TestDir dir("mhwobj_scripts");
  const auto cls = ClassBytes("Menu", {Variable("COUNT"), Variable("NAME", 0, 5)});
  WritePacked(dir.path() / "menu.cla", cls);
  std::string printed;
  ASSERT_EQ(
      RunTool({"class", (dir.path() / "menu.cla").string(), "--out", (dir.path() / "out.cla").string()}, &printed), 0);
  EXPECT_EQ(printed.substr(0, printed.find('\n')), "class 2");
  EXPECT_NE(printed.find("1 0 NAME 5 1 20 0"), std::string::npos) << printed;
  EXPECT_EQ(ReadUnpacked(dir.path() / "out.cla"), cls);

  TMHWApplication app;
  app.PanInit = "menu:main";
  app.CpiInit = "START_LONG_NAME";
  app.Classes = {"Menu"};
  app.CommentLists[7] = {"kept"};
  const auto appBytes = *app.Serialize(nullptr);
  WritePacked(dir.path() / "a.app", appBytes);
  ASSERT_EQ(RunTool({"app", (dir.path() / "a.app").string(), "--out", (dir.path() / "out.app").string()}, &printed), 0);
  EXPECT_EQ(printed.substr(0, printed.find('\n')), "app 1");
  EXPECT_NE(printed.find("comment 7 kept"), std::string::npos);
  EXPECT_EQ(ReadUnpacked(dir.path() / "out.app"), appBytes);
}

// A class as Zetra writes "INTEGER *SCORES[1]" (dimensions 0 and 1) and "INTEGER *GRID[3]"
// keeps its dimensions 0 when it is written back.
TEST(MhwObjScripts, AClassWithADimensionZeroIsWrittenBackUnchanged) {
  TestDir dir("mhwobj_scripts");
  // clang-format off
  const std::vector<std::uint8_t> cls = {
      0x00, 0x02, 0x01, 0x01, 0x00, 0x00, 0x00, 0x08, 0x00, 0x0C, 0x00, 0x05, 0x00, 0x0C,  // header
      0x82, 0x0A, 0x00, 0x00, 0x00, 0x01,  // INTEGER *SCORES[1]
      0x82, 0x0A, 0x00, 0x00, 0x00, 0x03,  // INTEGER *GRID[3]
      'G', 'a', 'm', 'e', 0, 'S', 'C', 'O', 'R', 'E', 'S', 0, 'G', 'R', 'I', 'D', 0, 0, 0};
  // clang-format on
  WritePacked(dir.path() / "game.cla", cls);
  std::string printed, errors;
  ASSERT_EQ(RunTool({"class", (dir.path() / "game.cla").string(), "--out", (dir.path() / "out.cla").string()}, &printed,
                    &errors),
            0)
      << errors;
  EXPECT_NE(printed.find("\n0 2 SCORES 0 1 10 0\n"), std::string::npos) << printed;
  EXPECT_NE(printed.find("\n1 2 GRID 0 3 10 0\n"), std::string::npos) << printed;
  EXPECT_EQ(ReadUnpacked(dir.path() / "out.cla"), cls);
}

TEST(MhwObjScripts, ScriptWritesBackFromListingAndFromSource) {
  ResetInstructionTable();
  ASSERT_TRUE(LoadInstructionTable(kTable).ok);
  GeneratedTree g;
  BuildGeneratedTree(g);
  TestDir dir("mhwobj_scripts");
  const std::filesystem::path module = dir.path() / "gen";
  std::filesystem::create_directories(module);
  WritePacked(module / "gen.cla", UnpackBytes(g.module->GetFirstChild()->Data()->Buffer.data(),
                                              static_cast<std::size_t>(g.module->GetFirstChild()->Data()->Size)));
  WritePacked(module / "basic.cla", ClassBytes("Basic", {Variable("SHARED")}));
  // A script of generated code.
  std::vector<std::string> messages;
  std::mt19937 rng(7);
  const auto generated = AssembleScript(g.module, "code", GenerateListing(rng, "code", 300), nullptr, messages).Bytes;
  ASSERT_FALSE(generated.empty());
  WritePacked(module / "code.cpi", generated);
  std::string printed;
  ASSERT_EQ(RunTool({"script", (module / "code.cpi").string(), "--out", (dir.path() / "again.cpi").string()}, &printed),
            0);
  EXPECT_EQ(printed.rfind("script ", 0), 0u);
  EXPECT_EQ(ReadUnpacked(dir.path() / "again.cpi"), generated);

  // A script the compiler made, written back from its decompiled source.
  const auto compiled = AssembleScript(g.module, "loop",
                                       {"#Script loop()", "{", "#Default Class Gen", "#Private Class Gen", "",
                                        "\tPUSHV\tCOUNT", "\tPUINT\t1", "\tADD", "\tPOPV\tCOUNT", "\tENDS\t0", "}"},
                                       nullptr, messages)
                            .Bytes;
  ASSERT_FALSE(compiled.empty());
  WritePacked(module / "loop.cpi", compiled);
  ASSERT_EQ(
      RunTool({"script", (module / "loop.cpi").string(), "--from-source", "--out", (dir.path() / "src.cpi").string()},
              &printed),
      0);
  EXPECT_NE(printed.find("gen.COUNT += 0x1;"), std::string::npos) << printed;
  EXPECT_EQ(ReadUnpacked(dir.path() / "src.cpi"), compiled);

  // Parameters, a method, loops and abs: the source declares the parameters
  // with their types and compiles back to the same bytes.
  const auto full =
      CompileScript(g.module->GetFirstChild(), "full",
                    {"#Script full(COUNT, *FLAG)", "{", "#Default Class Gen", "#Private Class Gen", "Method(12);",
                     "for (TOTAL = 0; TOTAL <= COUNT; TOTAL += 2) { if (FLAG) { Write_Trace(TOTAL, \"x\"); } "
                     "else { FLAG = abs(TOTAL - 3); } }",
                     "do { COUNT--; } while (!(COUNT < 1));", "EndMethod(12);", "}"});
  ASSERT_FALSE(full.Assembled.Bytes.empty()) << full.Messages.front();
  WritePacked(module / "full.cpi", full.Assembled.Bytes);
  ASSERT_EQ(
      RunTool({"script", (module / "full.cpi").string(), "--from-source", "--out", (dir.path() / "full.cpi").string()},
              &printed),
      0);
  EXPECT_NE(printed.find("#Script full(INTEGER gen.COUNT, INTEGER *gen.FLAG)\n"), std::string::npos) << printed;
  EXPECT_NE(printed.find("\t\tfor (gen.TOTAL = 0x0; gen.TOTAL <= gen.COUNT; gen.TOTAL += 0x2) {\n"), std::string::npos)
      << printed;
  EXPECT_EQ(ReadUnpacked(dir.path() / "full.cpi"), full.Assembled.Bytes);
}

// --source stores a whole text through the one store path: an edit of the
// decompiled source; exit 4, the reason on the error stream, when refused.
TEST(MhwObjScripts, ASourceIsStoredAsAnEditOrRefusedWithItsReason) {
  ResetInstructionTable();
  ASSERT_TRUE(LoadInstructionTable(kTable).ok);
  GeneratedTree g;
  BuildGeneratedTree(g);
  TestDir dir("mhwobj_scripts");
  // The script in a folder of its own, its classes in "gen" and "basic".
  const std::filesystem::path scripts = dir.path() / "scripts", gen = dir.path() / "gen", basic = dir.path() / "basic";
  for (const auto& folder : {scripts, gen, basic}) std::filesystem::create_directories(folder);
  WritePacked(gen / "gen.cla", UnpackBytes(g.module->GetFirstChild()->Data()->Buffer.data(),
                                           static_cast<std::size_t>(g.module->GetFirstChild()->Data()->Size)));
  WritePacked(basic / "basic.cla", ClassBytes("Basic", {Variable("SHARED")}));
  std::vector<std::string> messages;
  // PUSHT 5 where our compiler writes PUINT: an equivalent form the store keeps.
  auto code = [&](int total) {
    return AssembleScript(
               g.module, "main",
               {"#Script main()", "{", "#Default Class Gen", "#Private Class Gen", "#Public Class Basic", "",
                "\tPUSHT\t5", "\tPOPV\tCOUNT", "\tPUINT\t" + std::to_string(total), "\tPOPV\tTOTAL", "\tENDS\t0", "}"},
               nullptr, messages)
        .Bytes;
  };
  WritePacked(scripts / "main.cpi", code(7));
  const std::vector<std::string> classes = {"--classes", gen.string(), "--classes", basic.string()};
  // --source names the file that holds the text.
  const std::filesystem::path sourceFile = dir.path() / "edited.txt";
  auto run = [&](std::vector<std::string> options, std::string* printed = nullptr, std::string* errors = nullptr) {
    std::vector<std::string> args = {"script", (scripts / "main.cpi").string(), "--out",
                                     (dir.path() / "out.cpi").string()};
    args.insert(args.end(), classes.begin(), classes.end());
    args.insert(args.end(), options.begin(), options.end());
    return RunTool(args, printed, errors);
  };
  auto runSource = [&](const std::string& text, std::string* errors) {
    EXPECT_TRUE(WriteFileReplacing(sourceFile, text));
    return run({"--source", sourceFile.string()}, nullptr, errors);
  };
  std::string printed, errors;
  ASSERT_EQ(run({"--from-source"}, &printed, &errors), 0) << errors;
  EXPECT_EQ(ReadPacked(dir.path() / "out.cpi"), ReadPacked(scripts / "main.cpi"));  // the file's own bytes

  // The source as the editor shows it, one number edited, lines ended by LF.
  std::string source = printed.substr(printed.find('\n') + 1);
  const std::size_t at = source.find("gen.TOTAL = 0x7;");
  ASSERT_NE(at, std::string::npos) << source;
  source.replace(at, 16, "gen.TOTAL = 0x8;");
  ASSERT_EQ(runSource(source, &errors), 0) << errors;
  EXPECT_EQ(ReadUnpacked(dir.path() / "out.cpi"), code(8));

  std::filesystem::remove(dir.path() / "out.cpi");
  const std::string broken = std::string(source).replace(source.find("0x8;"), 4, "0x8");
  EXPECT_EQ(runSource(broken, &errors), 4);
  EXPECT_NE(errors.find("Error Message, Line "), std::string::npos) << errors;
  EXPECT_NE(errors.find("The script does not compile: "), std::string::npos) << errors;
  EXPECT_FALSE(std::filesystem::exists(dir.path() / "out.cpi"));
  std::filesystem::remove(sourceFile);
  EXPECT_EQ(run({"--source", (dir.path() / "missing.txt").string()}, nullptr, &errors), 1);
  EXPECT_NE(errors.find("missing.txt"), std::string::npos) << errors;
  EXPECT_FALSE(std::filesystem::exists(dir.path() / "out.cpi"));

  // A source that does not compile back to its script (bytes after its
  // end), or cannot say all of it (a short handed to a call), is not stored.
  struct Foreign {
    std::vector<std::string> code;
    std::vector<std::uint8_t> tail;
    std::string reason;
  };
  const std::vector<Foreign> foreign = {
      {{"\tPUINT\t3", "\tPOPV\tCOUNT"},
       {0x12, 0x34},
       "The source shown cannot be stored: its source compiles to other code: instruction 4 at code offset 0x0014, "
       "\"bytes after ENDS\""},
      {{"\tPUSHT\t0", "\tfunc_2A3"},
       {},
       "The source shown cannot be stored: its source cannot express func_2A3 at code offset 0x0004: "}};
  for (const Foreign& f : foreign) {
    std::vector<std::string> lines = {"#Script main()", "{", "#Default Class Gen", "#Private Class Gen", ""};
    lines.insert(lines.end(), f.code.begin(), f.code.end());
    lines.insert(lines.end(), {"\tENDS\t0", "}"});
    auto bytes = AssembleScript(g.module, "main", lines, nullptr, messages).Bytes;
    bytes.insert(bytes.end(), f.tail.begin(), f.tail.end());
    WritePacked(scripts / "main.cpi", bytes);
    std::filesystem::remove(dir.path() / "out.cpi");
    EXPECT_EQ(run({"--from-source"}, nullptr, &errors), 4);
    EXPECT_NE(errors.find(f.reason), std::string::npos) << errors;
    EXPECT_FALSE(std::filesystem::exists(dir.path() / "out.cpi"));
    if (!f.tail.empty()) {  // the listing does not carry the bytes after the end either
      EXPECT_EQ(run({}, nullptr, &errors), 4);
      EXPECT_NE(errors.find("\"bytes after ENDS\" becomes \"(end of the script)\"; nothing was stored."),
                std::string::npos)
          << errors;
      continue;
    }
    EXPECT_EQ(run({}, nullptr, &errors), 0) << errors;  // its code listing stores
    EXPECT_EQ(ReadPacked(dir.path() / "out.cpi"), ReadPacked(scripts / "main.cpi"));
  }
}

TEST(MhwObjScripts, UsageAndRefusals) {
  TestDir dir("mhwobj_scripts");
  EXPECT_EQ(RunTool({}), 2);
  EXPECT_EQ(RunTool({"font", "x"}), 2);
  EXPECT_EQ(RunTool({"panel", (dir.path() / "missing.pan").string()}), 1);  // the object families' side
  EXPECT_EQ(RunTool({"class", "x", "--from-source"}), 2);
  EXPECT_EQ(RunTool({"class", "x", "--classes", "y"}), 2);
  // Both stores read one set of options: a source without OUT, two
  // sources, a built-in option with Zetra are usage errors; a source file
  // that cannot be read is refused before anything is stored.
  for (const std::vector<std::string>& args :
       std::vector<std::vector<std::string>>{{"script", "x", "--out", "o", "--from-source", "--source", "text"},
                                             {"script", "x", "--source"},
                                             {"script", "x", "--source", "text"},
                                             {"script", "x", "--from-source"},
                                             {"script", "x", "--out", "o", "--zetra", "z", "--from-source"},
                                             {"script", "x", "--zetra", "z"},
                                             {"script", "x", "--out", "o", "--unknown"},
                                             {"class", "x", "--zetra", "z", "--out", "o"}})
    EXPECT_EQ(RunTool(args), 2) << args.back();
  // The usage names what each store takes: --classes on both.
  std::string usage;
  EXPECT_EQ(RunTool({"script", "x", "--zetra", "z"}, nullptr, &usage), 2);
  EXPECT_NE(usage.find("mhwobj script FILE [--classes DIR]... [--out OUT [--from-source | --source TEXTFILE]]\n"),
            std::string::npos)
      << usage;
  EXPECT_NE(usage.find("mhwobj script FILE --out OUT --zetra ZETRA [--classes DIR]... [--source TEXTFILE]\n"),
            std::string::npos)
      << usage;
  // With no family, or one it does not know, it names every form it takes: the object families'
  // and the script families', the same texts as theirs.
  for (const std::vector<std::string>& args : std::vector<std::vector<std::string>>{{}, {"font", "x"}}) {
    std::string all;
    EXPECT_EQ(RunTool(args, nullptr, &all), 2);
    EXPECT_NE(all.find("usage: mhwobj FAMILY FILE [--out OUT] [--bmp PICTURE]\n"), std::string::npos) << all;
    EXPECT_NE(all.find(usage.substr(usage.find("usage: mhwobj class|app|script"))), std::string::npos) << all;
  }
  EXPECT_EQ(RunTool({"class", (dir.path() / "missing.cla").string()}), 1);
  WritePacked(dir.path() / "bad.cla", {0, 9, 1});
  EXPECT_EQ(RunTool({"class", (dir.path() / "bad.cla").string(), "--out", (dir.path() / "o.cla").string()}), 1);
  EXPECT_FALSE(std::filesystem::exists(dir.path() / "o.cla"));
}

}  // namespace
}  // namespace vespera

namespace vespera {
namespace {

using job_testing::ZetraProgram;

// `script` of the class Basic (COUNT, NAME, TOTAL) in a folder with its class; its path.
std::filesystem::path ZetraFolder(const TestDir& dir, const std::vector<std::uint8_t>& script) {
  WritePacked(dir.path() / "basic.cla", script_testing::ClassBytes("Basic", {script_testing::Variable("COUNT"),
                                                                             script_testing::Variable("NAME", 0),
                                                                             script_testing::Variable("TOTAL")}));
  WritePacked(dir.path() / "main.cpi", script);
  return dir.path() / "main.cpi";
}

// TOTAL = `from` pushed by `push` (PUINT: a number, PUADR and the like: a variable of Basic).
std::vector<std::uint8_t> BasicScript(std::uint16_t push, std::uint16_t from) {
  zetra_test::ScriptBuilder s;
  s.Default("Basic").Class("Basic");
  if (push == 5)
    s.Int(push, from);
  else
    s.Hnd(push, 0, from);
  s.Hnd(12, 0, 2);  // POPV TOTAL
  s.Op(17);         // RET
  s.Sht(0, 0);      // ENDS
  return s.Bytes();
}

// mhwobj's store of `file` through Zetra into `out`: with the text `source`
// (--source), or the decompiled text (none); `more` are further options.
int RunZetraStore(const std::filesystem::path& file, const std::filesystem::path& out,
                  const std::optional<std::string>& source, std::string* printed, std::string* error,
                  const std::vector<std::string>& more = {}) {
  std::vector<std::string> args = {"script", file.string(), "--out", out.string(), "--zetra", ZetraProgram()};
  args.insert(args.end(), more.begin(), more.end());
  if (source) {
    const std::filesystem::path text = file.parent_path() / "edited.txt";
    EXPECT_TRUE(WriteFileReplacing(text, *source));
    args.insert(args.end(), {"--source", text.string()});
  }
  std::ostringstream o, err;
  const int status = RunMhwObjProgram(args, o, err, kTable);
  *printed = o.str();
  *error = err.str();
  return status;
}

// The printed source with `from` replaced by `to` in its first line holding it.
std::string Edited(const std::string& printed, const std::string& from, const std::string& to) {
  std::string text = printed.substr(printed.find('\n') + 1);
  const std::size_t at = text.find(from);
  EXPECT_NE(at, std::string::npos) << text;
  if (at != std::string::npos) text.replace(at, from.size(), to);
  return text;
}

// mhwobj stores through Zetra as the script editor does: an unedited script comes back as it
// was, an edit comes back in its statement, and a script whose source Zetra refused is never
// stored from an edit of it (exit 4, with the reason).
TEST(MhwObjScripts, StoresThroughZetraAsTheEditorDoes) {
  TestDir dir("mhwobj_zetra");
  const auto stored = BasicScript(5, 7);  // TOTAL = 7;
  const auto file = ZetraFolder(dir, stored);
  std::string printed, error;
  ASSERT_EQ(RunZetraStore(file, dir.path() / "out.cpi", std::nullopt, &printed, &error), 0) << error;
  EXPECT_EQ(ReadUnpacked(dir.path() / "out.cpi"), stored);
  EXPECT_NE(printed.find("\tBasic.TOTAL = 0x7;\n"), std::string::npos) << printed;
  const std::string shown = printed;

  // A typo that leaves a value on the expression stack is refused by name: nothing is stored.
  const std::pair<const char*, const char*> typos[] = {
      {"Basic.TOTAL == 9;", "`Basic.TOTAL == 9;` leaves 1 value on the expression stack"},
      {"Basic.TOTAL = = 9;", "Basic.TOTAL = = 9;: no statement of the language"}};
  for (const auto& [typo, told] : typos) {
    EXPECT_EQ(RunZetraStore(file, dir.path() / "typo.cpi", Edited(shown, "Basic.TOTAL = 0x7;", typo), &printed, &error),
              4)
        << typo;
    EXPECT_NE(error.find(told), std::string::npos) << typo << ": " << error;
    EXPECT_FALSE(std::filesystem::exists(dir.path() / "typo.cpi")) << typo;
  }

  const std::string edited = Edited(shown, "Basic.TOTAL = 0x7;", "Basic.TOTAL = 9;");
  ASSERT_EQ(RunZetraStore(file, dir.path() / "edited.cpi", edited, &printed, &error), 0) << error;
  EXPECT_EQ(ReadUnpacked(dir.path() / "edited.cpi"), BasicScript(5, 9));

  const auto refused = ZetraFolder(dir, BasicScript(9, 0));  // TOTAL = PUADR COUNT
  ASSERT_EQ(RunZetraStore(refused, dir.path() / "r.cpi", std::nullopt, &printed, &error), 0) << error;
  EXPECT_EQ(ReadUnpacked(dir.path() / "r.cpi"), BasicScript(9, 0));
  EXPECT_NE(printed.find("//#Refused "), std::string::npos) << printed;
  const std::string text = Edited(printed, "Basic.TOTAL = Basic.COUNT;", "Basic.TOTAL = Basic.COUNT + 1;");
  EXPECT_EQ(RunZetraStore(refused, dir.path() / "r2.cpi", text, &printed, &error), 4);
  EXPECT_NE(error.find("E0038"), std::string::npos) << error;
  EXPECT_NE(error.find("Refused: "), std::string::npos) << error;
  EXPECT_FALSE(std::filesystem::exists(dir.path() / "r2.cpi"));
}

// A comment or a text is stored as its bytes, however it is written: with a quote, a ">", a
// backslash, a tab or a control byte as it is, or in Zetra's escapes; a tab added at the end of
// a comment alone is an edit, stored. The stored script holds exactly the bytes written out here.
TEST(MhwObjScripts, ZetraStoresCommentsAndTextsAsTheirBytes) {
  TestDir dir("mhwobj_zetra");
  const auto file = ZetraFolder(dir, BasicScript(5, 7));
  std::string printed, error;
  ASSERT_EQ(RunZetraStore(file, dir.path() / "out.cpi", std::nullopt, &printed, &error), 0) << error;
  const auto holds = [](const std::filesystem::path& script, const std::string& bytes) {
    const std::vector<std::uint8_t> stored = ReadUnpacked(script);
    std::string operand{static_cast<char>(bytes.size() >> 8), static_cast<char>(bytes.size() & 0xFF)};
    return std::string(stored.begin(), stored.end()).find(operand + bytes) != std::string::npos;
  };
  const std::string comment = " the \"start\" > C:\\dir\\ a\tb\x07\t";
  const std::string edited =
      Edited(printed, "Basic.TOTAL = 0x7;", "Basic.TOTAL = 0x7;\n\t//" + comment + "\n\t\"\\0x22q\\0x22 > \\n\t\";");
  ASSERT_EQ(RunZetraStore(file, dir.path() / "texts.cpi", edited, &printed, &error), 0) << error << edited;
  EXPECT_TRUE(holds(dir.path() / "texts.cpi", comment));
  EXPECT_TRUE(holds(dir.path() / "texts.cpi", "\"q\" > \n\t"));
  EXPECT_NE(printed.find("\t// the \\0x22start\\0x22 \\f C:\\dir\\ a\\0x09b\\0x07\\0x09\n"), std::string::npos)
      << printed;

  // From the script stored so: a tab added at the comment's end, and nothing else.
  std::filesystem::copy_file(dir.path() / "texts.cpi", file, std::filesystem::copy_options::overwrite_existing);
  const std::string tabbed = Edited(printed, "\\0x07\\0x09\n", "\\0x07\\0x09\t\n");
  ASSERT_EQ(RunZetraStore(file, dir.path() / "tabbed.cpi", tabbed, &printed, &error), 0) << error << tabbed;
  EXPECT_TRUE(holds(dir.path() / "tabbed.cpi", comment + "\t"));
}

// Zetra compiles what the text holds: a text without the script's source
// (an empty one too), or with anything beside it that its decompile does
// not hold (a second script, a statement or a comment after its end),
// stores nothing (exit 4), naming why.
TEST(MhwObjScripts, ZetraStoresNothingFromATextBesideTheScript) {
  TestDir dir("mhwobj_zetra");
  const auto file = ZetraFolder(dir, BasicScript(5, 7));
  std::string printed, error;
  ASSERT_EQ(RunZetraStore(file, dir.path() / "out.cpi", std::nullopt, &printed, &error), 0) << error;
  const std::string shown = printed.substr(printed.find('\n') + 1);
  const std::string edited = Edited(printed, "Basic.TOTAL = 0x7;", "Basic.TOTAL = 9;");
  const std::string block = edited.substr(edited.find("#Script "), edited.find("#ENDMOD") - edited.find("#Script "));
  struct Case {
    const char* what;
    std::string text;
    std::string told;
  };
  const std::vector<Case> cases = {
      {"an empty text", "", "the text holds no source of the script main.cpi"},
      {"a blank line", " ", "the text holds no source of the script main.cpi"},
      {"a comment alone", "// Basic.TOTAL = 9;\n", "the text holds no source of the script main.cpi"},
      {"a comment after the end", shown + "// later\n", "\"// later\", stands outside the source"},
      // Zetra's build refuses it first: no script holds the statement.
      {"a statement after the end", shown + "\tBasic.TOTAL = 9;\n",
       "Basic.TOTAL = 9;: a statement after the closing } of script <main.cpi>"},
      {"a second copy holding the edit", shown + block, "\"#Script main.cpi()\", stands outside the source"},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(RunZetraStore(file, dir.path() / "r.cpi", c.text, &printed, &error), 4) << c.what;
    EXPECT_NE(error.find(c.told), std::string::npos) << c.what << ": " << error;
    EXPECT_FALSE(std::filesystem::exists(dir.path() / "r.cpi")) << c.what;
  }
}

// An edit in another spelling than the decompile's is taken wherever it stands, as in the
// decompile's own: statements copied in decimal above like ones with a number changed, a case
// label, an if's condition, a negative number; the stored script decompiles with the edit in its
// place and every other statement as it was.
TEST(MhwObjScripts, ZetraTakesAnEditInAnySpellingAboveLinesLikeIt) {
  TestDir dir("mhwobj_zetra");
  const auto file = ZetraFolder(dir, BasicScript(5, 7));
  std::string printed, error;
  ASSERT_EQ(RunZetraStore(file, dir.path() / "out.cpi", std::nullopt, &printed, &error), 0) << error;
  // A script with a switch and an if, stored through Zetra itself, is where the edits begin.
  const std::string base =
      Edited(printed, "\tBasic.TOTAL = 0x7;\n",
             "\tBasic.TOTAL = 0x7;\n\tBasic.COUNT = 0x5;\n\tswitch(Basic.COUNT) {\n\tcase 0x1:\n"
             "\t\tBasic.TOTAL = 0x2;\n\t}\n\tif(Basic.COUNT == 0x5) {\n\t\tBasic.TOTAL = 0x3;\n\t}\n");
  ASSERT_EQ(RunZetraStore(file, dir.path() / "base.cpi", base, &printed, &error), 0) << error << base;
  std::filesystem::copy_file(dir.path() / "base.cpi", file, std::filesystem::copy_options::overwrite_existing);
  ASSERT_EQ(RunZetraStore(file, dir.path() / "out.cpi", std::nullopt, &printed, &error), 0) << error;
  const std::string shown = printed;
  const std::string ifLine =
      shown.substr(shown.find("\tif("), shown.find('\n', shown.find("\tif(")) - shown.find("\tif("));
  struct Case {
    const char* what;
    std::string before, user, back;  // the user's lines put before `before`, and how they read back
  };
  const Case cases[] = {
      {"two statements copied above themselves, a number changed, in decimal", "\tBasic.TOTAL = 0x7;\n",
       "\tBasic.TOTAL = 7;\n\tBasic.COUNT = 6;\n", "\tBasic.TOTAL = 0x7;\n\tBasic.COUNT = 0x6;\n"},
      {"a case in decimal above its like", "\tcase 0x1:\n", "\tcase 4:\n\t\tBasic.TOTAL = 2;\n",
       "\tcase 0x4:\n\t\tBasic.TOTAL = 0x2;\n"},
      {"an if in decimal above its like", ifLine + "\n", "\tif(Basic.COUNT == 5) {\n\t\tBasic.TOTAL = 4;\n\t}\n",
       ifLine + "\n\t\tBasic.TOTAL = 0x4;\n\t}\n"},
      {"a negative number above its like", "\tBasic.COUNT = 0x5;\n", "\tBasic.COUNT = -1;\n", ""},
      {"a negative number in hexadecimal above its like", "\tBasic.COUNT = 0x5;\n", "\tBasic.COUNT = 0xFFFFFFFF;\n",
       ""},
  };
  // The printed decompile without its first line, its "#CRC32" line and Zetra's stamp.
  auto statements = [](const std::string& text) {
    std::string out;
    for (const std::string& line : SplitLines(text.substr(text.find('\n') + 1)))
      if (!line.starts_with("#CRC32") && !line.starts_with("// Zetra ")) out += line + "\n";
    return out;
  };
  std::string negative;  // how -1 reads back
  for (const Case& c : cases) {
    const std::string edited = Edited(shown, c.before, c.user + c.before);
    ASSERT_EQ(RunZetraStore(file, dir.path() / "e.cpi", edited, &printed, &error), 0) << c.what << ": " << error;
    // The stored script decompiles with the user's lines in their place, the others as they were.
    std::string back = c.back;
    const std::size_t at = printed.find(c.before);
    ASSERT_NE(at, std::string::npos) << c.what << ": " << printed;
    if (back.empty()) {  // one line, read back as it reads back
      back = printed.substr(printed.rfind('\n', at - 2) + 1, at - printed.rfind('\n', at - 2) - 1);
      if (negative.empty()) negative = back;
      EXPECT_EQ(back, negative) << c.what;
    }
    const std::size_t from = printed.find(back + c.before);
    ASSERT_NE(from, std::string::npos) << c.what << ": " << printed;
    EXPECT_EQ(statements(std::string(printed).erase(from, back.size())), statements(shown)) << c.what;
  }
}

// The classes of a script stored through Zetra are looked for as on the
// built-in path: in the script's folder, then in each --classes folder. A
// class found in neither stops the store before Zetra runs (exit 1) and is
// told on the error stream with where it was looked for; nothing is written.
TEST(MhwObjScripts, ZetraFindsTheClassesOfOtherFoldersAndTellsOneItDidNotFind) {
  TestDir dir("mhwobj_zetra");
  std::filesystem::create_directories(dir.path() / "GAMES");
  std::filesystem::create_directories(dir.path() / "boot");
  ZetraFolder(dir, BasicScript(5, 7));
  std::filesystem::rename(dir.path() / "main.cpi", dir.path() / "GAMES" / "main.cpi");
  std::filesystem::rename(dir.path() / "basic.cla", dir.path() / "boot" / "basic.cla");
  const auto file = dir.path() / "GAMES" / "main.cpi";
  const std::string boot = (dir.path() / "boot").string();
  std::string printed, error;
  struct Case {
    const char* what;
    std::vector<std::string> options;
    int status;
    std::vector<std::string> told;  // on the error stream
  };
  const std::vector<Case> cases = {
      {"the class in another folder",
       {},
       1,
       {"The class \"Basic\" can't be found!", "The classes were looked for in the files of \"" +
                                                   (dir.path() / "GAMES").string() + "\" (the script's folder)."}},
      {"a --classes folder without it",
       {"--classes", (dir.path() / "GAMES").string()},
       1,
       {"The class \"Basic\" can't be found!", " and of \"" + (dir.path() / "GAMES").string() + "\" (--classes)."}},
      {"that folder given with --classes", {"--classes", boot}, 0, {}},
  };
  for (const Case& c : cases) {
    const auto out = dir.path() / "out.cpi";
    std::filesystem::remove(out);
    EXPECT_EQ(RunZetraStore(file, out, std::nullopt, &printed, &error, c.options), c.status) << c.what << error;
    for (const std::string& told : c.told) EXPECT_NE(error.find(told), std::string::npos) << c.what << ": " << error;
    EXPECT_EQ(std::filesystem::exists(out), c.status == 0) << c.what;
    if (c.status == 0) {
      EXPECT_EQ(ReadUnpacked(out), BasicScript(5, 7)) << c.what;
    }
  }
}

// Zetra refuses a number its operand cannot hold and a real past the
// double's range, large or small, as the built-in compiler does: exit 4,
// the number named, nothing written; a zero written as zero is stored.
TEST(MhwObjScripts, ZetraRefusesANumberPastItsOperandOrARealPastTheDouble) {
  TestDir dir("mhwobj_zetra");
  const auto file = ZetraFolder(dir, BasicScript(5, 7));
  std::string printed, error;
  ASSERT_EQ(RunZetraStore(file, dir.path() / "out.cpi", std::nullopt, &printed, &error), 0) << error;
  struct Case {
    const char* number;
    const char* told;  // nullptr: stored
  };
  const std::vector<Case> cases = {
      {"-4294967295", "-4294967295: not a number from -0x80000000 to 0xFFFFFFFF"},
      {"-0xFFFFFFFF", "-0xFFFFFFFF: not a number from -0x80000000 to 0xFFFFFFFF"},
      {"-2147483649", "-2147483649: not a number from -0x80000000 to 0xFFFFFFFF"},
      {"1e-400", "1e-400: not a real number within the range of a double"},
      {"1e400", "1e400: not a real number within the range of a double"},
      {"0e-999", nullptr},
  };
  for (const Case& c : cases) {
    const auto out = dir.path() / "r.cpi";
    std::filesystem::remove(out);
    const std::string text = Edited(printed, "Basic.TOTAL = 0x7;", std::string("Basic.TOTAL = ") + c.number + ";");
    std::string stored;
    EXPECT_EQ(RunZetraStore(file, out, text, &stored, &error), c.told ? 4 : 0) << c.number << ": " << error;
    EXPECT_EQ(std::filesystem::exists(out), !c.told) << c.number;
    if (c.told) {
      EXPECT_NE(error.find("E0039"), std::string::npos) << c.number << ": " << error;
      EXPECT_NE(error.find(c.told), std::string::npos) << c.number << ": " << error;
    }
  }
}

// A method's start tells in a note whether the panel names it, or warns by
// the words after it: an edit of the statement after it changes that note,
// not what the start compiles to. The edit is stored.
TEST(MhwObjScripts, ZetraStoresAnEditAfterAMethodsStart) {
  TestDir dir("mhwobj_zetra");
  zetra_test::ScriptBuilder s;
  s.Default("Basic").Class("Basic");
  s.Sht(3, 1);        // NOP 1: a method that only returns, so that
  s.Op(17);           // (RET)
  s.Sht(1, 1);        // the next starts two bytes past a multiple of four
  s.Sht(3, 2);        // NOP 2: the method's start
  s.Int(5, 0x10000);  // PUINT: its high word right after the opcode
  s.Hnd(12, 0, 2);    // POPV TOTAL
  s.Sht(1, 2);        // HLT 2: its end
  s.Sht(0, 0);        // ENDS
  const auto file = ZetraFolder(dir, s.Bytes());
  std::string printed, error;
  ASSERT_EQ(RunZetraStore(file, dir.path() / "out.cpi", std::nullopt, &printed, &error), 0) << error;
  const std::string edited = Edited(printed, "0x10000;", "0x0;");
  ASSERT_EQ(RunZetraStore(file, dir.path() / "edited.cpi", edited, &printed, &error), 0) << error << edited;
  EXPECT_NE(printed.find("= 0x0;"), std::string::npos) << printed;
}

// A switch the user nests in an if, an else, a loop or another switch's case, with statements
// after it, and a comment under a case label, are stored as the editor stores them, and listed
// again as written: every line at its depth (the unedited statement after the block too, and
// inside a method), every comment where it was put.
TEST(MhwObjScripts, ZetraStoresNestedSwitchesAndCommentsUnderLabels) {
  TestDir dir("mhwobj_zetra");
  const auto file = ZetraFolder(dir, BasicScript(5, 7));  // TOTAL = 7;
  std::string printed, error;
  ASSERT_EQ(RunZetraStore(file, dir.path() / "out.cpi", std::nullopt, &printed, &error), 0) << error;
  const std::string shown = printed;
  for (const job_testing::SourceEdit& edit : job_testing::NestedSwitchEdits()) {
    const std::string edited = Edited(shown, "\tBasic.TOTAL = 0x7;", edit.Typed + "\tBasic.TOTAL = 0x7;");
    EXPECT_EQ(RunZetraStore(file, dir.path() / "edited.cpi", edited, &printed, &error), 0) << edit.What << "\n"
                                                                                           << error;
    EXPECT_NE(printed.find(edit.Listed + "\tBasic.TOTAL = 0x7;\n"), std::string::npos) << edit.What << "\n" << printed;
  }

  zetra_test::ScriptBuilder s;  // a method: Start_Methode(1), TOTAL = 7, End_Methode(1)
  s.Default("Basic").Class("Basic");
  s.Sht(3, 1);      // NOP 1
  s.Int(5, 7);      // PUINT 7
  s.Hnd(12, 0, 2);  // POPV TOTAL
  s.Sht(1, 1);      // HLT 1
  s.Sht(0, 0);      // ENDS
  const auto method = ZetraFolder(dir, s.Bytes());
  ASSERT_EQ(RunZetraStore(method, dir.path() / "out.cpi", std::nullopt, &printed, &error), 0) << error;
  const std::string edit = job_testing::NestedSwitchEdits().front().Typed;
  const std::string edited = Edited(printed, "\t\tBasic.TOTAL = 0x7;", edit + "\t\tBasic.TOTAL = 0x7;");
  ASSERT_EQ(RunZetraStore(method, dir.path() / "edited.cpi", edited, &printed, &error), 0) << error << edited;
  EXPECT_NE(printed.find("\t\t\t}\n\t\t\tBasic.TOTAL = 0x3;\n\t\t}\n\t\tBasic.TOTAL = 0x7;\n\tEnd_Methode(0x0001); \n"),
            std::string::npos)
      << printed;
}

}  // namespace
}  // namespace vespera

namespace vespera {
namespace {

std::uint32_t FromEnvironment(const char* name, std::uint32_t fallback) {
  const char* text = std::getenv(name);
  return text && std::atol(text) > 0 ? static_cast<std::uint32_t>(std::atol(text)) : fallback;
}

// Where a hexadecimal number stands in a source line, outside strings and
// comments: the column of its last digit.
std::vector<std::size_t> NumberDigits(const std::string& line) {
  std::vector<std::size_t> found;
  bool quoted = false;
  for (std::size_t i = 0; i < line.size(); ++i) {
    if (quoted) {
      if (line[i] == '\\')
        ++i;
      else if (line[i] == '"')
        quoted = false;
      continue;
    }
    if (line[i] == '"') quoted = true;
    if (line.compare(i, 2, "//") == 0 || line.compare(i, 2, "/*") == 0) break;
    const bool starts = line.compare(i, 2, "0x") == 0 &&
                        (i == 0 || !(std::isalnum(static_cast<unsigned char>(line[i - 1])) || line[i - 1] == '_'));
    if (!starts) continue;
    std::size_t end = i + 2;
    while (end < line.size() && std::isxdigit(static_cast<unsigned char>(line[end]))) ++end;
    if (end > i + 2) found.push_back(end - 1);
    i = end;
  }
  return found;
}

class StoredPrograms : public ::testing::Test {
 protected:
  void SetUp() override {
    ResetInstructionTable();
    ASSERT_TRUE(LoadInstructionTable(kTable).ok);
    BuildProgramTree(t);
    node = PackedFile(t.tree, t.scripts, "prog.cpi", {0});
    // The modules as folders: the default class's beside the script.
    for (const ProgramClass& c : ProgramClasses()) {
      std::filesystem::create_directories(dir.path() / c.Module);
      WritePacked(dir.path() / c.Module / c.File, ClassBytes(c.Name, c.Variables));
      if (c.Module != ProgramClasses().front().Module)
        classes.insert(classes.end(), {"--classes", (dir.path() / c.Module).string()});
    }
    file = dir.path() / ProgramClasses().front().Module / "prog.cpi";
  }

  // The one-statement script "prog.COUNT = 0x2;" stored, printed back as the editor shows it: the
  // printed text, where the statement stands in it and "Line N" of its line.
  struct PrintedStatement {
    std::string Shown;
    std::size_t At = std::string::npos;
    std::string Line;
  };
  PrintedStatement StoreOneStatement() {
    const CompileOutcome compiled = CompileScript(node, "prog", OneStatementSource());
    EXPECT_FALSE(compiled.Assembled.Bytes.empty()) << compiled.Messages.front();
    WritePacked(file, compiled.Assembled.Bytes);
    std::string printed, errors;
    EXPECT_EQ(Store({"--from-source"}, &printed, &errors), 0) << errors;
    PrintedStatement p;
    p.Shown = printed.substr(printed.find('\n') + 1);
    p.At = p.Shown.find("prog.COUNT = 0x2;");
    if (p.At != std::string::npos)
      p.Line = "Line " + std::to_string(std::count(p.Shown.begin(), p.Shown.begin() + p.At, '\n') + 1);
    return p;
  }
  static std::vector<std::string> OneStatementSource() {
    return {"#Script prog()", "{", "#Default Class prog", "#Private Class prog", "", "\tprog.COUNT = 0x2;", "}"};
  }

  int Store(const std::vector<std::string>& options, std::string* printed, std::string* errors) {
    std::filesystem::remove(out);
    std::vector<std::string> args = {"script", file.string(), "--out", out.string()};
    args.insert(args.end(), classes.begin(), classes.end());
    args.insert(args.end(), options.begin(), options.end());
    return RunTool(args, printed, errors);
  }

  // Program `seed` of `statements` through mhwobj: stored from its source
  // unchanged, then with one number edited. Empty when all went well.
  std::string Check(std::uint32_t seed, int statements) {
    const std::string what = "seed " + std::to_string(seed) + ", " + std::to_string(statements) + " statements: ";
    const CompileOutcome compiled = CompileScript(node, "prog", GenerateProgram(seed, "prog", statements));
    if (compiled.Assembled.Bytes.empty()) return what + "the program does not compile";
    const std::vector<std::uint8_t>& bytes = compiled.Assembled.Bytes;
    WritePacked(file, bytes);
    std::string printed, errors;
    if (Store({"--from-source"}, &printed, &errors) != 0) return what + "refused unchanged: " + errors;
    if (ReadUnpacked(out) != bytes) return what + "stored unchanged, the bytes differ";

    // One number of one statement changed, in a statement that compiles.
    std::vector<std::string> source = SplitLines(printed);
    source.erase(source.begin());
    std::vector<std::pair<std::size_t, std::size_t>> numbers;  // line, column
    for (std::size_t l = 0; l < source.size(); ++l)
      if (!source[l].starts_with("#"))
        for (std::size_t column : NumberDigits(source[l])) numbers.emplace_back(l, column);
    std::shuffle(numbers.begin(), numbers.end(), std::mt19937(seed));
    for (const auto& [line, column] : numbers) {
      std::vector<std::string> edited = source;
      char& digit = edited[line][column];
      digit = digit == '0' ? '1' : digit == '1' ? '0' : static_cast<char>(digit ^ 1);
      if (CompileScript(node, "prog", edited).Assembled.Bytes.empty()) continue;  // an index out of its array
      std::string text;
      for (const std::string& l : edited) text += l + "\n";
      const std::filesystem::path sourceFile = dir.path() / "edited.txt";
      if (!WriteFileReplacing(sourceFile, text)) return what + "cannot write the source";
      const std::string where = "line " + std::to_string(line + 1) + " \"" + edited[line] + "\": ";
      if (const auto header = zetra_test::ForHeaderOf(edited[line]); header && header->CountsDown()) {
        // Entered by CBLT only when its start is not above its limit: an edited loop counting down
        // is refused by its line, nothing stored; another number is tried.
        if (Store({"--source", sourceFile.string()}, nullptr, &errors) == 0 || std::filesystem::exists(out) ||
            errors.find("Line " + std::to_string(line + 1) + ", ") == std::string::npos ||
            errors.find("counts down") == std::string::npos)
          return what + where + "a loop counting down not refused by its line: " + errors;
        continue;
      }
      if (Store({"--source", sourceFile.string()}, nullptr, &errors) != 0) return what + where + "refused: " + errors;
      const std::string fault = OnlyLineChanged(bytes, ReadUnpacked(out), source, static_cast<int>(line) + 1);
      return fault.empty() ? fault : what + where + fault;
    }
    return {};  // no number to edit
  }

  // Empty when `after` differs from `before` in the instructions of the
  // statements on `line` of `source` alone, and differs there.
  std::string OnlyLineChanged(const std::vector<std::uint8_t>& before, const std::vector<std::uint8_t>& after,
                              const std::vector<std::string>& source, int line) {
    const SourceFidelity fidelity = CheckSourceFidelity(node, "prog", before, source);
    if (!fidelity.Faithful) return "the source is not faithful: " + fidelity.Reason;
    // The statements that begin on the line, and the one that ends there
    // (a do loop's "} while (...);").
    std::vector<int> own;
    const std::string& text = source[static_cast<std::size_t>(line) - 1];
    const std::string trimmed = text.substr(std::min(text.find_first_not_of(" \t"), text.size()));
    const CompiledStatement* ending = nullptr;
    for (const CompiledStatement& s : fidelity.Statements) {
      if (s.Line == line) own.insert(own.end(), s.Instructions.begin(), s.Instructions.end());
      if (s.Line < line && s.Text.find(trimmed) != std::string::npos) ending = &s;
    }
    if (ending) own.insert(own.end(), ending->Instructions.begin(), ending->Instructions.end());
    const auto a = ReadScriptCode(before, nullptr), b = ReadScriptCode(after, nullptr);
    if (!a || !b || a->Instructions.size() != b->Instructions.size() || !SameHeader(a->Header, b->Header))
      return "the stored script has other instructions or classes";
    bool changed = false;
    for (std::size_t i = 0; i < a->Instructions.size(); ++i) {
      if (SameInstruction(a->Instructions[i], b->Instructions[i])) continue;
      if (std::find(own.begin(), own.end(), static_cast<int>(i) + 1) == own.end())
        return "instruction " + std::to_string(i + 1) +
               " of another statement changed: " + InstructionText(a->Instructions[i]) + " / " +
               InstructionText(b->Instructions[i]);
      changed = true;
    }
    return changed ? std::string() : "the edit was not stored";
  }

  TestDir dir{"mhwobj_programs"};
  ProgramTree t;
  TTreeNode* node = nullptr;
  std::filesystem::path file, out = dir.path() / "out.cpi";
  std::vector<std::string> classes;
};

// Programs the built-in compiler wrote, through mhwobj as a user stores
// them: none is refused unchanged or with one number of a statement
// edited, and an edit changes the code of its statement alone. 30 programs
// of 6, 14 and 24 statements by default; VESPERA_PROPERTY_PROGRAMS=N tries
// N from seed VESPERA_PROPERTY_SEED, VESPERA_PROPERTY_STATEMENTS=S of S
// statements each.
TEST_F(StoredPrograms, AnEditChangesTheCodeOfItsStatementAlone) {
  const std::uint32_t count = FromEnvironment("VESPERA_PROPERTY_PROGRAMS", 30);
  const std::uint32_t start = FromEnvironment("VESPERA_PROPERTY_SEED", 1);
  const std::uint32_t statements = FromEnvironment("VESPERA_PROPERTY_STATEMENTS", 0);
  std::uint32_t failures = 0;
  for (std::uint32_t seed = start; seed < start + count; ++seed) {
    const int size = statements ? static_cast<int>(statements) : std::array{6, 14, 24}[seed % 3];
    const std::string fault = Check(seed, size);
    if (!fault.empty() && ++failures <= 3) ADD_FAILURE() << fault;
  }
  EXPECT_EQ(failures, 0u) << "of " << count << " programs";
  // Programs once refused, whatever the range: 134 calls with a not of a string as an argument.
  for (const std::uint32_t seed : {134u}) EXPECT_EQ(Check(seed, std::array{6, 14, 24}[seed % 3]), "");
}

// mhwobj reads the whole text it is given: text after the script's
// closing brace is refused (exit 4) naming its line, and nothing is
// written; a comment given blanks at its end is that comment edited.
TEST_F(StoredPrograms, TextAfterTheEndIsRefusedAndACommentEditIsStored) {
  const std::vector<std::string> source = {"#Script prog()",      "{", "#Default Class prog",
                                           "#Private Class prog", "",  "\t// a note",
                                           "\tprog.COUNT = 0x2;", "}"};
  const CompileOutcome compiled = CompileScript(node, "prog", source);
  ASSERT_FALSE(compiled.Assembled.Bytes.empty()) << compiled.Messages.front();
  WritePacked(file, compiled.Assembled.Bytes);
  std::string printed, errors;
  ASSERT_EQ(Store({"--from-source"}, &printed, &errors), 0) << errors;
  const std::string shown = printed.substr(printed.find('\n') + 1);
  const std::filesystem::path given = dir.path() / "given.txt";
  struct Case {
    const char* what;
    std::string text;
    int status;
    std::string told;  // on the error stream
  };
  const std::string edited = std::string(shown).replace(shown.find("0x2;"), 4, "0x3;");
  const std::vector<Case> cases = {
      {"a statement after the brace", shown + "\tprog.COUNT = 0x3;\n", 4,
       "Line 9, \"prog.COUNT = 0x3;\", stands after the end of the script"},
      {"a second copy holding the edit", shown + edited, 4, "Line 9, \"#Script prog()\", stands after the end"},
      {"garbage", shown + "\n#!%\n", 4, "Line 10, \"#!%\", stands after the end"},
      {"an empty text", "", 4, "Line 1:  #Script Expected"},
  };
  for (const Case& c : cases) {
    ASSERT_TRUE(WriteFileReplacing(given, c.text));
    EXPECT_EQ(Store({"--source", given.string()}, nullptr, &errors), c.status) << c.what;
    EXPECT_NE(errors.find(c.told), std::string::npos) << c.what << ": " << errors;
    EXPECT_FALSE(std::filesystem::exists(out)) << c.what;
  }
  const std::string blanks = std::string(shown).replace(shown.find("// a note"), 9, "// a note  ");
  ASSERT_TRUE(WriteFileReplacing(given, blanks));
  ASSERT_EQ(Store({"--source", given.string()}, nullptr, &errors), 0) << errors;
  std::vector<std::string> expected = source;
  expected[5] = "\t// a note  ";
  EXPECT_EQ(ReadUnpacked(out), CompileScript(node, "prog", expected).Assembled.Bytes);
}

// A number its operand cannot hold, negative or positive, and a real past
// the double's range, large or small, are refused (exit 4) naming the
// number and its line; nothing is written. A zero written as zero is zero.
TEST_F(StoredPrograms, ANumberPastItsOperandOrARealPastTheDoubleIsRefused) {
  const PrintedStatement printed = StoreOneStatement();
  ASSERT_NE(printed.At, std::string::npos) << printed.Shown;
  const std::string& shown = printed.Shown;
  const std::size_t at = printed.At + std::string("prog.COUNT = ").size();
  const std::string line = printed.Line + ":  ";
  std::string errors;
  const std::filesystem::path given = dir.path() / "given.txt";
  struct Case {
    const char* number;
    std::string told;  // on the error stream after the line; empty: stored
  };
  const std::vector<Case> cases = {
      {"-4294967295", "Number Too Large: -4294967295 is not a number from -0x80000000 to 0xFFFFFFFF"},
      {"-0xFFFFFFFF", "Number Too Large: -0xFFFFFFFF is not a number from -0x80000000 to 0xFFFFFFFF"},
      {"-2147483649", "Number Too Large: -2147483649 is not a number from -0x80000000 to 0xFFFFFFFF"},
      {"0x100000000", "Number Too Large: 0x100000000 is not a number from -0x80000000 to 0xFFFFFFFF"},
      {"1e-400", "Number Too Small: 1e-400 is past the range of a double"},
      {"1e400", "Number Too Large: 1e400 is past the range of a double"},
      {"-2147483648", ""},
      {"0e-999", ""},
  };
  for (const Case& c : cases) {
    ASSERT_TRUE(WriteFileReplacing(given, std::string(shown).replace(at, 3, c.number)));
    const int status = Store({"--source", given.string()}, nullptr, &errors);
    EXPECT_EQ(status, c.told.empty() ? 0 : 4) << c.number << ": " << errors;
    EXPECT_EQ(std::filesystem::exists(out), c.told.empty()) << c.number;
    if (!c.told.empty()) {
      EXPECT_NE(errors.find(line + c.told), std::string::npos) << c.number << ": " << errors;
    }
  }
}

// A statement through mhwobj as the editor stores it: one that leaves a
// value nothing takes, or takes one it did not push, is refused (exit 4)
// by its line and text, an operator given one argument more or fewer by
// its name and count; nothing is written. The right forms are stored as
// the compiler writes them.
TEST_F(StoredPrograms, AStatementIsHeldToItsArgumentsAndTheStack) {
  const std::vector<std::string> source = OneStatementSource();
  const PrintedStatement printed = StoreOneStatement();
  ASSERT_NE(printed.At, std::string::npos) << printed.Shown;
  const std::string& shown = printed.Shown;
  const std::size_t at = printed.At;
  const std::string& line = printed.Line;
  std::string errors;
  const std::filesystem::path given = dir.path() / "given.txt";
  struct Case {
    std::string statement;
    std::string told;  // on the error stream after the line; empty: stored
  };
  const std::vector<Case> cases = {
      {"prog.TAB[prog.COUNT] = ENT(prog.COUNT, 0xA);", ":  ENT Takes 1 Parameter, Not 2"},
      {"prog.TAB[prog.COUNT] = MIN(prog.COUNT);", ":  MIN Takes 2 Parameters, Not 1"},
      {"GTRIGO();", ", \"GTRIGO();\", leaves 1 value on the stack that nothing takes"},
      {"LEN(\"abc\");", ", \"LEN(\"abc\");\", leaves 1 value on the stack that nothing takes"},
      {"prog.TAB[prog.COUNT] = MIN(prog.COUNT, 0xA);", ""},
      {"prog.COUNT = ENT(prog.COUNT);", ""},
      {"abs(prog.COUNT);", ""},
  };
  for (const Case& c : cases) {
    std::vector<std::string> expected = source;
    expected[5] = "\t" + c.statement;
    ASSERT_TRUE(WriteFileReplacing(given, std::string(shown).replace(at, 17, c.statement)));
    const int status = Store({"--source", given.string()}, nullptr, &errors);
    EXPECT_EQ(status, c.told.empty() ? 0 : 4) << c.statement << ": " << errors;
    EXPECT_EQ(std::filesystem::exists(out), c.told.empty()) << c.statement;
    if (c.told.empty())
      EXPECT_EQ(ReadUnpacked(out), CompileScript(node, "prog", expected).Assembled.Bytes) << c.statement;
    else
      EXPECT_NE(errors.find(line + c.told), std::string::npos) << c.statement << ": " << errors;
  }
}

// Generated programs through mhwobj, each with one operator call given one
// argument more or fewer than it takes (OperatorArgumentEdit): every one is
// refused (exit 4) by the operator's name at its line, and nothing is
// written. 30 programs by default, as the property test above.
TEST_F(StoredPrograms, AnOperatorGivenOneArgumentMoreOrFewerIsRefusedByName) {
  const std::uint32_t count = FromEnvironment("VESPERA_PROPERTY_PROGRAMS", 30);
  const std::uint32_t start = FromEnvironment("VESPERA_PROPERTY_SEED", 1);
  const std::filesystem::path given = dir.path() / "given.txt";
  int edits = 0;
  for (std::uint32_t seed = start; seed < start + count; ++seed) {
    const CompileOutcome compiled = CompileScript(node, "prog", GenerateProgram(seed, "prog", 24));
    ASSERT_FALSE(compiled.Assembled.Bytes.empty()) << "seed " << seed << ": " << compiled.Messages.front();
    WritePacked(file, compiled.Assembled.Bytes);
    std::string printed, errors;
    ASSERT_EQ(Store({"--from-source"}, &printed, &errors), 0) << "seed " << seed << ": " << errors;
    std::vector<std::string> shown = SplitLines(printed);
    shown.erase(shown.begin());
    const std::optional<ArgumentEdit> edit = OperatorArgumentEdit(shown, seed);
    if (!edit) continue;
    ++edits;
    std::string text;
    for (const std::string& l : edit->Text) text += l + "\n";
    ASSERT_TRUE(WriteFileReplacing(given, text));
    const std::string what = "seed " + std::to_string(seed) + ", \"" + edit->Text[edit->Line] + "\": ";
    EXPECT_EQ(Store({"--source", given.string()}, nullptr, &errors), 4) << what << errors;
    EXPECT_FALSE(std::filesystem::exists(out)) << what;
    const std::string told = "Line " + std::to_string(edit->Line + 1) + ":  " + edit->Operator + " Takes ";
    EXPECT_NE(errors.find(told), std::string::npos) << what << errors;
    EXPECT_NE(errors.find(", Not " + std::to_string(edit->Arguments)), std::string::npos) << what << errors;
  }
  EXPECT_GT(edits, static_cast<int>(count) / 2) << "programs with an operator call";
}

// The printed source is the text the editor shows, byte for byte: given
// back unchanged with --source, a comment and a string holding Latin-1
// letters store the script as it was.
TEST_F(StoredPrograms, ThePrintedSourceGivenBackStoresTheScriptAsItWas) {
  const CompileOutcome compiled =
      CompileScript(node, "prog",
                    {"#Script prog()", "{", "#Default Class prog", "#Private Class prog", "", "\t// n\xE9 \xFC",
                     "\tprog.COUNT = 0x2;", "\tWrite_Trace(0x1, \"\xE9t\xE9\");", "}"});
  ASSERT_FALSE(compiled.Assembled.Bytes.empty()) << compiled.Messages.front();
  WritePacked(file, compiled.Assembled.Bytes);
  std::string printed, errors;
  ASSERT_EQ(Store({"--from-source"}, &printed, &errors), 0) << errors;
  EXPECT_NE(printed.find("// n\xE9 \xFC\n"), std::string::npos) << printed;
  ASSERT_TRUE(WriteFileReplacing(dir.path() / "given.txt", printed.substr(printed.find('\n') + 1)));
  ASSERT_EQ(Store({"--source", (dir.path() / "given.txt").string()}, nullptr, &errors), 0) << errors;
  EXPECT_EQ(ReadUnpacked(out), compiled.Assembled.Bytes);
}

}  // namespace
}  // namespace vespera
