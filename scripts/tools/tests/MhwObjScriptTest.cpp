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

int RunTool(const std::vector<std::string>& args, std::string* printed = nullptr) {
  std::ostringstream out, err;
  const int status = RunMhwObjProgram(args, out, err, kTable);
  if (printed) *printed = out.str();
  return status;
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

TEST(MhwObjScripts, UsageAndRefusals) {
  TestDir dir("mhwobj_scripts");
  EXPECT_EQ(RunTool({}), 2);
  EXPECT_EQ(RunTool({"font", "x"}), 2);
  EXPECT_EQ(RunTool({"panel", (dir.path() / "missing.pan").string()}), 1);  // the object families' side
  EXPECT_EQ(RunTool({"class", "x", "--from-source"}), 2);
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
