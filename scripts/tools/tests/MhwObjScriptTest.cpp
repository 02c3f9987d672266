#include <gtest/gtest.h>

#include <fstream>
#include <random>
#include <sstream>

#include "base/files/SafeFile.h"
#include "base/tables/InstructionTable.h"
#include "base/testing/TestDir.h"
#include "scripts/model/ApplicationFile.h"
#include "scripts/model/Compiler.h"
#include "scripts/model/PCodeAssembler.h"
#include "scripts/model/testing/ScriptGenerator.h"
#include "scripts/model/testing/ScriptTree.h"
#include "scripts/model/testing/JobImage.h"
#include "scripts/tools/ScriptFamilyDump.h"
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
  ASSERT_EQ(RunTool({"class", (dir.path() / "menu.cla").string(), "--out", (dir.path() / "out.cla").string()}, &printed), 0);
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
  ASSERT_EQ(RunTool({"script", (module / "code.cpi").string(), "--out", (dir.path() / "again.cpi").string()}, &printed), 0);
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
  ASSERT_EQ(RunTool({"script", (module / "loop.cpi").string(), "--from-source", "--out", (dir.path() / "src.cpi").string()},
                    &printed),
            0);
  EXPECT_NE(printed.find("gen.COUNT += 0x1;"), std::string::npos) << printed;
  EXPECT_EQ(ReadUnpacked(dir.path() / "src.cpi"), compiled);

  // Parameters, a method, loops and abs: the source declares the parameters
  // with their types and compiles back to the same bytes.
  const auto full = CompileScript(g.module->GetFirstChild(), "full",
                                  {"#Script full(COUNT, *FLAG)", "{", "#Default Class Gen", "#Private Class Gen",
                                   "Method(12);",
                                   "for (TOTAL = 0; TOTAL <= COUNT; TOTAL += 2) { if (FLAG) { Write_Trace(TOTAL, \"x\"); } "
                                   "else { FLAG = abs(TOTAL - 3); } }",
                                   "do { COUNT--; } while (!(COUNT < 1));", "EndMethod(12);", "}"});
  ASSERT_FALSE(full.Assembled.Bytes.empty()) << full.Messages.front();
  WritePacked(module / "full.cpi", full.Assembled.Bytes);
  ASSERT_EQ(RunTool({"script", (module / "full.cpi").string(), "--from-source", "--out", (dir.path() / "full.cpi").string()},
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
  for (const std::vector<std::string>& args : std::vector<std::vector<std::string>>{
           {"script", "x", "--out", "o", "--from-source", "--source", "text"},
           {"script", "x", "--source"},
           {"script", "x", "--source", "text"},
           {"script", "x", "--from-source"},
           {"script", "x", "--out", "o", "--zetra", "z", "--from-source"},
           {"script", "x", "--out", "o", "--zetra", "z", "--classes", "d"},
           {"script", "x", "--zetra", "z"},
           {"script", "x", "--out", "o", "--unknown"},
           {"class", "x", "--zetra", "z", "--out", "o"}})
    EXPECT_EQ(RunTool(args), 2) << args.back();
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
  WritePacked(dir.path() / "basic.cla",
              script_testing::ClassBytes("Basic", {script_testing::Variable("COUNT"), script_testing::Variable("NAME", 0),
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

int RunZetraStore(const std::filesystem::path& file, const std::filesystem::path& out, const std::string& source,
                  std::string* printed, std::string* error) {
  std::vector<std::string> args = {"script", file.string(), "--out", out.string(), "--zetra", ZetraProgram()};
  if (!source.empty()) {
    const std::filesystem::path text = file.parent_path() / "edited.txt";
    EXPECT_TRUE(WriteFileReplacing(text, source));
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
  ASSERT_EQ(RunZetraStore(file, dir.path() / "out.cpi", "", &printed, &error), 0) << error;
  EXPECT_EQ(ReadUnpacked(dir.path() / "out.cpi"), stored);
  EXPECT_NE(printed.find("\tBasic.TOTAL = 0x7;\n"), std::string::npos) << printed;

  const std::string edited = Edited(printed, "Basic.TOTAL = 0x7;", "Basic.TOTAL = 9;");
  ASSERT_EQ(RunZetraStore(file, dir.path() / "edited.cpi", edited, &printed, &error), 0) << error;
  EXPECT_EQ(ReadUnpacked(dir.path() / "edited.cpi"), BasicScript(5, 9));

  const auto refused = ZetraFolder(dir, BasicScript(9, 0));  // TOTAL = PUADR COUNT
  ASSERT_EQ(RunZetraStore(refused, dir.path() / "r.cpi", "", &printed, &error), 0) << error;
  EXPECT_EQ(ReadUnpacked(dir.path() / "r.cpi"), BasicScript(9, 0));
  EXPECT_NE(printed.find("//#Refused "), std::string::npos) << printed;
  const std::string text = Edited(printed, "Basic.TOTAL = Basic.COUNT;", "Basic.TOTAL = Basic.COUNT + 1;");
  EXPECT_EQ(RunZetraStore(refused, dir.path() / "r2.cpi", text, &printed, &error), 4);
  EXPECT_NE(error.find("E0038"), std::string::npos) << error;
  EXPECT_NE(error.find("Refused: "), std::string::npos) << error;
  EXPECT_FALSE(std::filesystem::exists(dir.path() / "r2.cpi"));
}

}  // namespace
}  // namespace vespera
